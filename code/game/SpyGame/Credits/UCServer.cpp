/*
 * Builds the credits scene from an options-file script and runs it. LoadScript first gathers the
 * Loc, Fonts and Variables sections and every Trajectory and Style section. It then replays the
 * Main section's keys in order through HandleKey, which fills the current block and hands it to
 * FinishBlock whenever a block closes. The key handlers share the template settings, the current
 * trajectory copy and the element properties, and each of these persists from key to key until
 * changed. Once loading ends, Start clears the blocks and StartChain starts the first run; Update
 * starts further chains as blocks report that the next may begin.
 */
#include "Credits/UCServer.h"

#include <algorithm>

#include "Credits/UCParse.h"
#include "a_application.h"
#include "a_resmanager.h"
#include "gfx/a_font.h"
#include "gfx/a_graphserver.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "util/a_options_file.h"

namespace {

// Styles naming styles nest at most this deep.
constexpr int MAX_STYLE_DEPTH = 16;

// Null when there is no application; blocks built then hold no graphics server, and Render skips
// saving the blend mode.
aGraphServer* graphServer() {
    return g_application != nullptr ? g_application->getGraphServer() : nullptr;
}

}  // namespace

// A null path is kept as an empty string; the script is parsed and the scene started before the
// constructor returns.
UCServer::UCServer(const char* scriptPath, aImageManager* images)
    : m_path(scriptPath != nullptr ? scriptPath : ""), m_images(images) {
    aOptionsFile script;
    script.load(m_path.c_str());
    LoadScript(script);
}

UCServer::UCServer(const char* text, std::size_t length, const char* name, aImageManager* images)
    : m_path(name != nullptr ? name : ""), m_images(images) {
    aOptionsFile script;
    script.loadFromMemory(text, length, m_path.c_str());
    LoadScript(script);
}

UCServer::~UCServer() = default;

void UCServer::LoadScript(aOptionsFile& script) {
    // The index in this table is the keyword code, so its order must match the KEY_ enum that
    // HandleKey switches on.
    static const char* const kKeywords[] = {"Image",     "Text",     "FloatText",      "Style",
                                            "Trajectory", "BlockVert", "BlockHor",      "BlockEnd",
                                            "Label",     "StartFromLabel", "StartTime", "AlignH",
                                            "AlignV",    "Interval", "IntervalAsPix",  "BlendMode"};
    for (int32_t code = 0; code < 16; ++code) m_keywords[kKeywords[code]] = code;

    const aOptionsFile::Section* loc = nullptr;
    const aOptionsFile::Section* fonts = nullptr;
    const aOptionsFile::Section* variables = nullptr;
    const aOptionsFile::Section* main = nullptr;
    // Only the first section of each of these four names is used; later ones with the same name
    // are skipped.
    for (const aOptionsFile::Section& section : script.sections()) {
        if (section.name == "Loc" && loc == nullptr) loc = &section;
        if (section.name == "Fonts" && fonts == nullptr) fonts = &section;
        if (section.name == "Variables" && variables == nullptr) variables = &section;
        if (section.name == "Main" && main == nullptr) main = &section;
    }

    if (loc != nullptr) {
        // Only the first "File" key is loaded; the loop stops after it whether or not a locale
        // server exists.
        for (const auto& [key, value] : loc->keys) {
            if (key != "File") continue;
            CResManager* hub = CResManager::getSingletonPtr();
            if (aLocaleServer* locale = hub != nullptr ? hub->GetLocaleServer() : nullptr) {
                locale->loadFile(value.c_str());
            } else {
                log_printf("UC: no locale server for '%s'", value.c_str());
            }
            break;
        }
    }
    if (fonts != nullptr) {
        for (const auto& [key, value] : fonts->keys) {
            // A font name defined twice keeps its first file.
            if (m_fonts.count(key) == 0) m_fonts[key] = std::make_unique<aFont>(value.c_str());
        }
    }
    if (variables != nullptr) {
        // emplace keeps the first value when a variable name repeats.
        for (const auto& [key, value] : variables->keys) m_variables.emplace(key, value);
    }

    // Trajectory and Style sections are read in script order, so a later section with the same
    // Name replaces an earlier one; a trajectory of unknown Class is logged and left out.
    script.firstSection();
    while (!script.isSectionEnd()) {
        const std::string name = script.getSectionName();
        if (name == "Trajectory") {
            const std::string className = script.getKey("Class");
            std::unique_ptr<UC::TrajectoryBase> trajectory = UC::CreateTrajectory(className);
            if (trajectory == nullptr) {
                log_printf("UC: unknown trajectory class '%s'", className.c_str());
            } else {
                trajectory->Load(script);
                m_trajectories[script.getKey("Name")] = std::move(trajectory);
            }
        } else if (name == "Style") {
            UC::PropertyMap style;
            if (script.firstKey()) {
                do {
                    const std::string key = script.getKeyName();
                    // Name only files the style. Every other key is replayed later through
                    // HandleKey in the map's sorted key order rather than script order, and a key
                    // repeated within the style keeps its first value.
                    if (key != "Name") style.emplace(key, script.getKeyValue());
                } while (script.nextKey());
            }
            m_styles[script.getKey("Name")] = std::move(style);
        }
        script.nextSection();
    }

    // Loading state is reset before Main is replayed: no trajectory, outside any group, and an
    // empty block to fill.
    m_trajectory.reset();
    m_inGroup = false;
    m_current = std::make_unique<UC::Block>();
    if (main != nullptr) {
        for (const auto& [key, value] : main->keys) HandleKey(key, value, 0);
    } else {
        log_printf("UC: no \"Main\" section in '%s'", m_path.c_str());
    }
    // Flushes the last block, which has no closing key of its own.
    FinishBlock();
    m_current.reset();
    m_trajectory.reset();
    // One mark per block, and room for every push StartChain can make; StartChain never pushes
    // beyond this capacity.
    m_chainMark.assign(m_blocks.size(), 0);
    m_chainStack.reserve(m_blocks.size() * 2 + 2);
    Start();
}

void UCServer::HandleKey(const std::string& key, const std::string& given, int depth) {
    // A value that exactly names a variable is replaced by that variable's value; anything else is
    // used as written.
    const auto variable = m_variables.find(given);
    const std::string& value = variable != m_variables.end() ? variable->second : given;
    const auto keyword = m_keywords.find(key);
    if (keyword == m_keywords.end()) {
        // A dotted key such as "Tr.Speed" passes the text after the first dot ("Speed") to the
        // current trajectory copy. A plain unknown key becomes an element property that stays in
        // force for all later elements.
        const std::size_t dot = key.find('.');
        if (dot == std::string::npos) {
            m_properties[key] = value;
        } else if (m_trajectory != nullptr) {
            m_trajectory->SetParam(key.substr(dot + 1), value);
        } else {
            log_printf("UC: '%s' without a trajectory ignored", key.c_str());
        }
        return;
    }
    switch (keyword->second) {
        case KEY_IMAGE:
        case KEY_TEXT:
        case KEY_FLOAT_TEXT: {
            std::unique_ptr<UC::ElementBase> element;
            if (keyword->second == KEY_IMAGE) {
                element = std::make_unique<UC::ElementImage>(m_images);
            } else if (keyword->second == KEY_TEXT) {
                element = std::make_unique<UC::ElementText>(&m_fonts);
            } else {
                element = std::make_unique<UC::ElementFloatText>(&m_fonts);
            }
            // An element whose Init fails is dropped; outside a BlockVert/BlockHor group each
            // element is a block of its own.
            if (element->Init(value, m_properties)) m_current->elements.push_back(std::move(element));
            if (!m_inGroup) FinishBlock();
            break;
        }
        case KEY_STYLE: {
            const auto style = m_styles.find(value);
            if (style == m_styles.end()) {
                log_printf("UC: style '%s' not found!", value.c_str());
            } else if (depth >= MAX_STYLE_DEPTH) {
                log_printf("UC: style '%s' nested too deep", value.c_str());
            } else {
                for (const auto& [k, v] : style->second) HandleKey(k, v, depth + 1);
            }
            break;
        }
        case KEY_TRAJECTORY: {
            // Cleared first so that a missing name leaves no trajectory; FinishBlock then drops
            // the blocks that follow until a trajectory is found.
            m_trajectory.reset();
            const auto found = m_trajectories.find(value);
            if (found == m_trajectories.end()) {
                log_printf("UC: trajectory '%s' not found!", value.c_str());
            } else {
                // Each block clones this copy in FinishBlock, so dotted keys after this point
                // change only blocks closed later.
                m_trajectory = found->second->Clone();
            }
            break;
        }
        case KEY_BLOCK_VERT:
        case KEY_BLOCK_HOR:
            // Closes whatever was being gathered before the group. horizontal stays in the
            // template and applies to every later block until another group key changes it.
            FinishBlock();
            m_inGroup = true;
            m_template.horizontal = keyword->second == KEY_BLOCK_HOR;
            break;
        case KEY_BLOCK_END:
            FinishBlock();
            m_inGroup = false;
            break;
        case KEY_LABEL:
            // The label holds the index the next finished block will take.
            m_labels[value] = m_blocks.size();
            break;
        case KEY_START_FROM_LABEL: {
            const auto label = m_labels.find(value);
            if (label == m_labels.end()) {
                log_printf("UC: label '%s' not found!", value.c_str());
            } else if (label->second >= m_blocks.size()) {
                log_printf("UC: label '%s' names the block being built, ignored", value.c_str());
            } else {
                // startWith takes the index of the next block to be finished, so that block starts
                // in the same chain as the labelled one.
                m_blocks[label->second]->settings.startWith = static_cast<int32_t>(m_blocks.size());
            }
            break;
        }
        case KEY_START_TIME:
            // Timing, alignment and blend keys go into the template, which is copied into every
            // block finished from here on.
            m_template.startTime = UC::ParseFloat(value);
            break;
        case KEY_INTERVAL:
            m_template.interval = UC::ParseFloat(value);
            break;
        case KEY_ALIGN_H:
            m_template.alignH = UC::AlignmentCode(value);
            break;
        case KEY_ALIGN_V:
            m_template.alignV = UC::AlignmentCode(value);
            break;
        case KEY_INTERVAL_AS_PIX:
            m_template.intervalAsPix = UC::ParseInt(value) != 0;
            break;
        case KEY_BLEND_MODE:
            m_template.blendMode = UC::ParseInt(value);
            break;
        default:
            break;
    }
}

void UCServer::FinishBlock() {
    // An empty block is kept for further elements rather than replaced.
    if (m_current->elements.empty()) return;
    // Without a trajectory, the gathered elements are discarded and a fresh block is begun.
    if (m_trajectory == nullptr) {
        log_printf("UC: block of %d elements without a trajectory dropped", static_cast<int>(m_current->elements.size()));
        m_current = std::make_unique<UC::Block>();
        return;
    }
    m_current->settings = m_template;
    // Each block owns its own clone, so blocks made from one script trajectory run independently.
    m_current->trajectory = m_trajectory->Clone();
    m_current->graphics = graphServer();
    m_blocks.push_back(std::move(m_current));
    m_current = std::make_unique<UC::Block>();
}

void UCServer::Start() {
    for (auto& block : m_blocks) block->Clear();
    if (m_blocks.empty()) {
        log_printf("UC: '%s' has no blocks", m_path.c_str());
        return;
    }
    // Block 0 and whatever is chained to it start now; the rest wait for Update.
    StartChain(0);
}

void UCServer::StartChain(std::size_t first) {
    // Each block starts at most once per chain, whatever the script's references say.
    if (++m_chain == 0) {
        std::fill(m_chainMark.begin(), m_chainMark.end(), 0u);
        m_chain = 1;
    }
    m_chainStack.clear();
    m_chainStack.push_back(first);
    const std::size_t count = m_blocks.size();
    while (!m_chainStack.empty()) {
        std::size_t i = m_chainStack.back();
        m_chainStack.pop_back();
        // Walks forward from the popped index, starting each block not yet reached in this chain.
        while (i < count && m_chainMark[i] != m_chain) {
            m_chainMark[i] = m_chain;
            UC::Block& block = *m_blocks[i];
            block.Start();
            const int32_t with = block.settings.startWith;
            // The block's startWith target is queued to start in the same chain; the capacity
            // check keeps the stack from growing.
            if (with >= 0 && static_cast<std::size_t>(with) < count && m_chainMark[static_cast<std::size_t>(with)] != m_chain &&
                m_chainStack.size() < m_chainStack.capacity()) {
                m_chainStack.push_back(static_cast<std::size_t>(with));
            }
            // The run stops at a block with a positive start time, whose successor waits for its
            // delay, or when the next block's start time is negative or NaN. Example: start times
            // 0, 0, 2, 0 from block 0 start blocks 0, 1 and 2, while block 3 waits.
            if (block.settings.startTime > 0.0f || i + 1 >= count) break;
            if (!(m_blocks[i + 1]->settings.startTime >= 0.0f)) break;
            ++i;
        }
    }
}

bool UCServer::Update(float dt) {
    bool idle = true;
    const std::size_t count = m_blocks.size();
    for (std::size_t i = 0; i < count; ++i) {
        const int32_t flags = m_blocks[i]->Update(dt);
        if (i + 1 < count) {
            // UPDATE_DONE_NEXT also carries the UPDATE_NEXT bit. Blocks started here have higher
            // indices, so this same pass updates them with the same dt. A delay's end starts the
            // next block only when that block's start time is not negative.
            if ((flags & UC::UPDATE_NEXT) != 0) {
                StartChain(i + 1);
            } else if ((flags & UC::UPDATE_DELAY_END) != 0 && m_blocks[i + 1]->settings.startTime >= 0.0f) {
                StartChain(i + 1);
            }
        }
        // The scene is idle only when every block reports exactly UPDATE_IDLE.
        if (flags != UC::UPDATE_IDLE) idle = false;
    }
    return idle;
}

void UCServer::Render() {
    aGraphServer* graphics = graphServer();
    // The blend mode in force before the blocks draw is put back after them.
    const uint32_t blend = graphics != nullptr ? graphics->getBlendMode() : 0;
    for (const auto& block : m_blocks) block->Render();
    if (graphics != nullptr) graphics->setBlendMode(blend);
}
