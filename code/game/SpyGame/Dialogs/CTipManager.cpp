/*
 * Shows tip balloons in the "ToolTip" window and reads each tip's settings from an options file,
 * one section per tip. Init looks up the widgets once and measures the laid-out balloon, and
 * ShowTip uses those sizes to fit the balloon to its text and place its arrow at a point in one of
 * four quarters. One signed timer drives each shown balloon: from 0 upward it fades in and then
 * waits before clicks may close it. When it is negative it counts back to 0 while fading out, then
 * Hide clears it. Per-level and per-game show counters are kept per tip and go through the save
 * system.
 */
#include "CTipManager.h"

#include <limits>
#include <optional>

#include <vector>

#include "a_application.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "CDialogBase.h"
#include "Shell/ProfilesManager.h"
#include "DialogHelpers.h"
#include "Investigation/cStoryValues.h"
#include "gui_names.h"
#include "gui_server.h"
#include "gui_widget.h"
#include "gui_window.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"
#include "util/a_string.h"

namespace {

// Depth-first search that returns true when widget is node itself or any of its descendants.
bool widgetInTree(const GUI::Widget* node, const GUI::Widget* widget) {
    if (node == widget) {
        return true;
    }
    for (const GUI::Widget* child : node->GetChildren()) {
        if (widgetInTree(child, widget)) {
            return true;
        }
    }
    return false;
}

// The parts of a widget (a box, its tick, a label) only draw it: the hit test passes over them, so
// that a click on any of them is the widget's own.
void passClicksToOwner(GUI::Widget* owner) {
    // A null owner is a no-op.
    if (owner == nullptr) {
        return;
    }
    for (GUI::Widget* part : owner->GetChildren()) {
        // Only direct children are made static; deeper parts keep their own hit test.
        part->SetStatic(true);
    }
}

// The tips' ranges: the corner of the balloon (-1 automatic), how often a tip comes (-1 always),
// where it points and how wide its balloon is; the times of the fade.
constexpr int32_t kMaxCount = 1000000;
// kMaxCoord bounds X, Y and Width, kMaxCount bounds TimesPerLevel and LevelsCount, and kMaxTime
// bounds the two fade times.
constexpr int32_t kMaxCoord = 4096;
constexpr float kMaxTime = 1e6f;

// The value of a key of the section through the story's reader: none when it is not there.
std::optional<std::string> readValue(const cStoryValues& values, const aOptionsFile::Section& section, const char* key) {
    const std::string* found = nullptr;
    // The loop does not stop at the first match, so with a key given twice the last value wins.
    for (const auto& [k, v] : section.keys) {
        if (k == key) found = &v;
    }
    // Whether the key was found, and its text, go to the reader; raw.given decides whether a value
    // comes back.
    const cStoryValues::Raw raw =
        values.Read(key, ValueKind::Number, false, false, found != nullptr, found != nullptr ? *found : std::string());
    if (!raw.given) return std::nullopt;
    return raw.value;
}

int32_t readInt(const cStoryValues& values, const aOptionsFile::Section& section, const char* key, int32_t def,
                int32_t min, int32_t max) {
    const std::optional<std::string> value = readValue(values, section, key);
    // An absent key keeps the default. ReadTips passes the tip's current value for some keys, so
    // rereading a file leaves those keys as they were.
    if (!value) return def;
    if (const std::optional<int32_t> read = cStoryValues::Int(*value, min, max)) return *read;
    // Text that does not parse or lies outside [min, max] is reported, and the default is used.
    values.Tell("ReadTips", std::string(), key, *value, cStoryValues::NumberFault(def, min, max));
    return def;
}

// A time of [General], which every tips file gives.
float readTime(const cStoryValues& values, const aOptionsFile::Section& section, const char* key) {
    const std::optional<std::string> value = readValue(values, section, key);
    if (!value) {
        values.Tell("ReadTips", std::string(), key, std::string(), "is not given: kept its default 0");
        return 0.0f;
    }
    // Accepted range is 0 to kMaxTime. Anything else is reported and reads as 0.
    if (const std::optional<float> read = cStoryValues::Float(*value, 0.0f, kMaxTime)) return *read;
    values.Tell("ReadTips", std::string(), key, *value, cStoryValues::FloatFault(0.0f, 0.0f, kMaxTime));
    return 0.0f;
}

}  // namespace

CTipManager::CTipManager() : SaveLoadEntity("<tip_manager>") {}

CTipManager::~CTipManager() {
    const GUI::Widget* root = CDialogBase::GetRoot();
    // Every subscriber is deleted. Unsubscribing happens only when its widget is still in the
    // root's tree and still has the event.
    for (const Connection& c : m_connections) {
        if (root != nullptr && widgetInTree(root, c.widget)) {
            if (GUI::Event* event = c.widget->GetEvent(c.event)) {
                event->Unsubscribe(c.subscriber);
            }
        }
        delete c.subscriber;
    }
}

void CTipManager::subscribe(GUI::Widget* widget, bool (CTipManager::*handler)(const GUI::EventArgs&)) {
    if (widget == nullptr) {
        return;
    }
    GUI::Event* event = widget->GetEvent(GUI::EventName::Click);
    if (event == nullptr) {
        return;
    }
    // The binder is kept in m_connections, and the destructor unsubscribes and deletes it.
    auto* subscriber = new GUI::_memberBinder<CTipManager>(this, handler);
    event->Subscribe(subscriber);
    m_connections.push_back(Connection{widget, GUI::EventName::Click, subscriber});
}

void CTipManager::Init(const char* tipsFile) {
    // A null file name becomes empty, and no tips are read.
    m_tipsFile = tipsFile != nullptr ? tipsFile : "";
    // Widgets, styles and measurements are taken on the first Init only. Later calls just reread
    // the tips file.
    if (m_window == nullptr) {
        m_window = CDialogBase::FindWidget(CDialogBase::GetRoot(), "ToolTip", "ToolTip");
        if (m_window != nullptr) {
            m_balloon = CDialogBase::FindWidget(m_window, "ToolTip", "balloon");
            m_close = CDialogBase::FindWidget(m_window, "ToolTip", "close");
            m_dontShow = CDialogBase::FindWidget(m_window, "ToolTip", "dont_show");
            m_text = CDialogBase::FindWidget(m_window, "ToolTip", "text");
            // Clicks on the check box's box, tick or label reach m_dontShow itself and so
            // OnCheckBox.
            passClicksToOwner(m_dontShow);
            if (m_text != nullptr) {
                m_text->SetStatic(true);  // a click on the words is a click on the balloon
            }
            // The window, balloon and close button share OnClick, which tells the close button
            // apart by the clicked widget.
            subscribe(m_window, &CTipManager::OnClick);
            subscribe(m_balloon, &CTipManager::OnClick);
            subscribe(m_close, &CTipManager::OnClick);
            subscribe(m_dontShow, &CTipManager::OnCheckBox);
            m_window->SetVisible(false);
            // The window's laid-out rectangle is the full area of a check-box tip and the origin
            // for a user tip's shrunk window.
            m_windowRect = m_window->GetAreaRect();
        }
        m_showSound = dialogs::FindSound("show_tip");
        if (GUI::Server* server = GUI::Server::getSingletonPtr()) {
            char name[] = "tip_style0";
            for (int i = 0; i < 4; ++i) {
                // Index 9 is the digit of "tip_style0", giving styles tip_style0 to tip_style3,
                // one per quarter.
                name[9] = static_cast<char>('0' + i);
                m_styles[i] = server->GetStyle(name);
            }
        }
        if (m_balloon != nullptr) {
            // The balloon's laid-out offsets serve as measurements: its width as default width,
            // its Y as arrow height, its height as minimum height and its X as the arrow's
            // distance from the edge.
            m_defaultWidth = m_balloon->GetWidth();
            m_arrowHeight = m_balloon->GetY();
            m_minHeight = m_balloon->GetHeight();
            m_arrowX = m_balloon->GetX();
        }
        if (m_text != nullptr) {
            // The text's Y is the margin kept around the text on each side.
            m_textMargin = m_text->GetY();
        }
        if (m_dontShow != nullptr) {
            m_checkBoxGap = m_dontShow->GetY();
        }
    }
    if (!m_tipsFile.empty()) {
        ReadTips(aOptionsFile(m_tipsFile.c_str()));
    }
}

void CTipManager::ReadTips(const aOptionsFile& file) {
    cStoryValues values("CTipManager", file.path());
    // With no [General] section this empty one is read, so both times are reported missing and
    // become 0.
    const aOptionsFile::Section none{"General", {}};
    const aOptionsFile::Section* general = &none;
    for (const aOptionsFile::Section& section : file.sections()) {
        if (section.name == "General") general = &section;
    }
    values.SetSection("General");
    m_fadeTime = readTime(values, *general, "FadeTime");
    m_closeAnywhereTime = readTime(values, *general, "CloseAnywhereTime");
    // Every section, [General] included, becomes a tip entry.
    for (const aOptionsFile::Section& section : file.sections()) {
        values.SetSection(section.name);
        auto it = m_tips.find(std::string_view(section.name));
        // Tips already known are updated in place, so their enabled flag and counters survive a
        // reread.
        if (it == m_tips.end()) {
            it = m_tips.emplace(section.name, Tip{}).first;
            it->second.width = m_defaultWidth;
        }
        Tip& tip = it->second;
        tip.name = section.name;
        tip.quarter = readInt(values, section, "Quarter", tip.quarter, -1, 3);
        tip.timesPerLevel = readInt(values, section, "TimesPerLevel", tip.timesPerLevel, -1, kMaxCount);
        tip.levelsCount = readInt(values, section, "LevelsCount", tip.levelsCount, -1, kMaxCount);
        // Unlike Quarter and the counts, X, Y and Width fall back to 0, 0 and the default width
        // when absent.
        tip.x = readInt(values, section, "X", 0, -kMaxCoord, kMaxCoord);
        tip.y = readInt(values, section, "Y", 0, -kMaxCoord, kMaxCoord);
        tip.width = readInt(values, section, "Width", m_defaultWidth, 1, kMaxCoord);
    }
    // The shown tip is forgotten so that Update stops driving it.
    m_shown = nullptr;
}

CTipManager::Tip* CTipManager::FindTip(std::string_view name) {
    auto it = m_tips.find(name);
    if (it != m_tips.end()) {
        return &it->second;
    }
    // Each missing name is logged once only, through m_missingLogged.
    if (m_missingLogged.find(name) == m_missingLogged.end()) {
        m_missingLogged.emplace(name);
        const std::string line = "CTipManager::FindTip - tip '" + std::string(name) + "' not defined";
        log_puts(line.c_str());
    }
    return nullptr;
}

bool CTipManager::TryShowTip(std::string_view name, int32_t x, int32_t y, const std::u16string& text) {
    Tip* tip = FindTip(name);
    // A tip stops at a count of exactly 0. A count of -1 only moves further down and never reaches
    // 0, so it is unlimited. Example: TimesPerLevel 2 gives showsLeft 2, 1, 0, and a third call
    // returns false.
    if (tip == nullptr || tip->levelsLeft == 0 || tip->showsLeft == 0) {
        return false;
    }
    // The decrement stops at the lowest int32 so it cannot overflow.
    if (tip->showsLeft > std::numeric_limits<int32_t>::min()) {
        tip->showsLeft -= 1;
    }
    // The show is counted before this check, so a disabled tip or a player with tips off still
    // uses up its shows.
    if (!tip->enabled || g_currentPlayer.showTips == 0) {
        return false;
    }
    ShowTip(tip, x, y, true, text);
    return true;
}

void CTipManager::ShowUserTip(const std::u16string& text, int32_t x, int32_t y, int32_t width, int32_t quarter,
                              int32_t textFormatting) {
    // The user tip is kept in m_tips under kUserTip, created on first use, and is saved with the
    // others.
    auto it = m_tips.find(std::string_view(kUserTip));
    if (it == m_tips.end()) {
        it = m_tips.emplace(kUserTip, Tip{}).first;
        it->second.name = kUserTip;
    }
    Tip& tip = it->second;
    tip.quarter = quarter;
    // A width of -1 selects the balloon's laid-out width.
    tip.width = width == -1 ? m_defaultWidth : width;
    tip.textFormatting = textFormatting;
    ShowTip(&tip, x, y, false, text);
}

void CTipManager::setBalloonAlpha(float alpha) {
    if (m_balloon != nullptr) {
        m_balloon->SetAlpha(alpha);
    }
}

void CTipManager::ShowTip(Tip* tip, int32_t x, int32_t y, bool withCheckBox, const std::u16string& text) {
    if (tip == nullptr) {
        return;
    }
    m_shown = tip;
    int32_t q = tip->quarter;
    if (q == -1) {
        // Bit 0 is the right half (x from 512) and bit 1 the lower half (y above 384). Example:
        // (600, 500) gives 1 | 2 = 3.
        q = (x >= 512 ? 1 : 0) | (y > 384 ? 2 : 0);
    }
    // Masking keeps any quarter, including a caller's, in 0..3 for m_styles. Example: 5 becomes 1.
    q &= 3;
    if (m_balloon != nullptr) {
        m_balloon->SetWidth(static_cast<int16_t>(tip->width));
    }
    int32_t h = 0;
    if (m_text != nullptr) {
        dialogs::SetHorzFormatting(m_text, tip->textFormatting);
        // The text is laid out at the balloon's inner width with a large height, so measuring is
        // not clipped; its real height is set after.
        m_text->SetSize(static_cast<int16_t>(tip->width - 2 * m_textMargin), 10000);
        if (!text.empty()) {
            m_text->SetText(text);
        } else {
            // With no text given, the resource string "tip.<name>" is shown.
            std::u16string own;
            if (CResManager* hub = CResManager::getSingletonPtr()) {
                own = hub->GetString(("tip." + tip->name).c_str(), "");
            }
            m_text->SetText(own);
        }
        h = static_cast<int32_t>(dialogs::TextHeight(m_text) + 0.5f);
        m_text->SetHeight(static_cast<int16_t>(h));
    }
    // Example: text 40 high, margin 8 and arrow 12 give 68. A check box 20 high with gap 6 gives
    // 94, and without it the result is 68 + 3 = 71. Both are raised to m_minHeight when below it.
    int32_t height = h + 2 * m_textMargin + m_arrowHeight;
    if (withCheckBox) {
        height += (m_dontShow != nullptr ? m_dontShow->GetHeight() : 0) + m_checkBoxGap;
    } else {
        height += m_checkBoxGap / 2;
    }
    if (height < m_minHeight) {
        height = m_minHeight;
    }
    if (auto* window = dynamic_cast<GUI::Window*>(m_balloon)) {
        window->SetNormalStyle(m_styles[q]);
    }
    // A coordinate of -1 takes the tip's configured X or Y.
    const int32_t px = x == -1 ? tip->x : x;
    const int32_t py = y == -1 ? tip->y : y;
    const int32_t width = m_balloon != nullptr ? m_balloon->GetWidth() : tip->width;
    // Right quarters put the arrow m_arrowX from the balloon's right edge, left quarters the same
    // distance from its left. Example: width 200, arrow 20 and px 600 give 420 or 580.
    const int32_t bx = (q & 1) != 0 ? m_arrowX - width + px : px - m_arrowX;
    int32_t by = 0;
    int32_t textY = m_textMargin;
    // Lower quarters put the balloon above the point with the arrow at its bottom. Upper ones put
    // it below, so the text moves down past the arrow.
    if ((q & 2) != 0) {
        by = py - height;
    } else {
        by = py;
        textY = m_textMargin + m_arrowHeight;
    }
    if (m_text != nullptr) {
        m_text->SetPosition(static_cast<int16_t>(m_text->GetX()), static_cast<int16_t>(textY));
    }
    if (m_dontShow != nullptr) {
        // The check box sits one gap below the text.
        m_dontShow->SetPosition(static_cast<int16_t>(m_dontShow->GetX()),
                                static_cast<int16_t>(textY + m_checkBoxGap + h));
        if (GUI::Widget* tick = m_dontShow->FindChild("dont_show_auto_check", true)) {
            // The tick starts hidden on each show; OnCheckBox turns it on.
            tick->SetVisible(false);
        }
        m_dontShow->SetVisible(withCheckBox);
    }
    if (m_close != nullptr) {
        m_close->SetPosition(static_cast<int16_t>(m_close->GetX()),
                             static_cast<int16_t>(m_dontShow != nullptr ? m_dontShow->GetY() : m_close->GetY()));
        m_close->SetVisible(withCheckBox);
    }
    // Alpha starts at 0, and Update fades it in as the timer rises from 0.
    setBalloonAlpha(0.0f);
    // A tip with its check box holds the whole screen; a user tip only its balloon, so that a click
    // beside it reaches what lies there.
    m_userTip = !withCheckBox;
    aRect windowRect = m_windowRect;
    aRect balloonRect{static_cast<int16_t>(bx), static_cast<int16_t>(by), static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height)};
    if (m_userTip) {
        // For a user tip the window shrinks to the balloon, offset by the window's laid-out
        // origin, and the balloon sits at 0, 0 inside it.
        windowRect = aRect{static_cast<int16_t>(m_windowRect.x + bx), static_cast<int16_t>(m_windowRect.y + by),
                           balloonRect.width, balloonRect.height};
        balloonRect.x = 0;
        balloonRect.y = 0;
    }
    if (m_balloon != nullptr) {
        m_balloon->SetAreaRect(balloonRect);
    }
    if (m_window != nullptr) {
        m_window->SetAreaRect(windowRect);
        m_window->SetVisible(true);
        m_window->BringToFront();
    }
    dialogs::PlayOnce(m_showSound);
    m_timer = 0.0f;
}

void CTipManager::Update(float seconds) {
    if (m_shown == nullptr) {
        return;
    }
    // A negative timer means fading out. Example: fade 0.5 closed at 0.3 runs from -0.3 with alpha
    // 0.6 down to 0, then hides.
    if (m_timer < 0.0f) {
        m_timer += seconds;
        // With no fade time a closing balloon is hidden at once.
        if (m_timer >= 0.0f || m_fadeTime <= 0.0f) {
            Hide();
            return;
        }
        setBalloonAlpha(-m_timer / m_fadeTime);
        return;
    }
    setBalloonAlpha(m_timer < m_fadeTime ? m_timer / m_fadeTime : 1.0f);
    // A user tip closes on any button press once fully faded in.
    if (m_userTip && m_timer >= m_fadeTime) {
        // The press is only watched, not taken: it goes on to what lies under the pointer.
        const aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr;
        if (input != nullptr && input->getButtonState(0) == A_INPUT_PRESSED) {
            close();
            return;
        }
    }
    // With both times 0 the timer still leaves 0 after the first frame, so that the close button
    // and the check box (which wait for a started balloon) answer.
    if (m_timer < m_fadeTime + m_closeAnywhereTime || m_timer == 0.0f) {
        m_timer += seconds;
    }
}

void CTipManager::Hide() {
    if (m_shown == nullptr) {
        return;
    }
    // The window's visibility is the only GUI change; alpha is set again on the next show.
    if (m_window != nullptr) {
        m_window->SetVisible(false);
    }
    m_shown = nullptr;
    m_timer = 0.0f;
}

void CTipManager::close() {
    if (m_fadeTime <= 0.0f) {
        // Nothing to fade: the balloon goes at once.
        Hide();
        return;
    }
    // During fade-in the fade-out starts from the current alpha: a timer t below the fade time
    // becomes -t. Once fully in, it becomes -m_fadeTime.
    m_timer = m_timer < m_fadeTime ? -m_timer : -m_fadeTime;
    if (m_timer >= 0.0f) {
        Hide();  // closed before the fade-in began: nothing to fade out
    }
}

bool CTipManager::OnClick(const GUI::EventArgs& args) {
    if (m_shown == nullptr || m_timer < 0.0f) {
        return true;  // closing already
    }
    const auto* widgetArgs = dynamic_cast<const GUI::WidgetEventArgs*>(&args);
    const GUI::Widget* clicked = widgetArgs != nullptr ? widgetArgs->widget : nullptr;
    // The close button works once the timer has left 0.
    if (clicked != nullptr && clicked == m_close) {
        if (m_timer > 0.0f) {
            close();
        }
        return true;
    }
    // Other clicks need the fade-in done, plus CloseAnywhereTime when the close button shows.
    // Example: 0.5 and 2 mean 2.5 seconds for a check-box tip, 0.5 for a user tip.
    float needed = m_fadeTime;
    if (m_close != nullptr && m_close->IsVisible()) {
        needed += m_closeAnywhereTime;
    }
    if (m_timer >= needed) {
        close();
    }
    return true;
}

bool CTipManager::OnCheckBox(const GUI::EventArgs& /*args*/) {
    // The player's tips setting flips only on a started balloon. The tick then shows when tips are
    // now off.
    if (m_timer > 0.0f) {
        g_currentPlayer.showTips = g_currentPlayer.showTips != 0 ? 0 : 1;
        if (m_dontShow != nullptr) {
            if (GUI::Widget* tick = m_dontShow->FindChild("dont_show_auto_check", true)) {
                tick->SetVisible(g_currentPlayer.showTips == 0);
            }
        }
    }
    return true;
}

void CTipManager::OnLevelChange() {
    Hide();
    for (auto& [name, tip] : m_tips) {
        // Only tips whose shows were used this level lose a level. Example: LevelsCount 2 and
        // TimesPerLevel 1, shown in two levels, reach levelsLeft 0.
        if (tip.showsLeft != tip.timesPerLevel) {
            tip.showsLeft = tip.timesPerLevel;
            if (tip.levelsLeft > std::numeric_limits<int32_t>::min()) {  // a saved count can be anything
                tip.levelsLeft -= 1;
            }
        }
    }
}

void CTipManager::ResetCounters(bool full) {
    for (auto& [name, tip] : m_tips) {
        tip.showsLeft = tip.timesPerLevel;
        // A full reset also restores the level count and enables the tip; otherwise only the
        // per-level shows refill.
        if (full) {
            tip.levelsLeft = tip.levelsCount;
            tip.enabled = true;
        }
    }
}

aPayloadWriter& CTipManager::SaveSelf(SaveLoadSystem& /*system*/, aPayloadWriter& out) {
    // Layout: the count, then for each tip its flag and two counters, then all names, both in the
    // map's order.
    out.writeUInt(static_cast<uint32_t>(m_tips.size()));
    for (const auto& [name, tip] : m_tips) {
        out.writeByte(tip.enabled ? 1 : 0);
        out.writeInt(tip.showsLeft);
        out.writeInt(tip.levelsLeft);
    }
    for (const auto& [name, tip] : m_tips) {
        out.writeString(name);
    }
    return out;
}

aPayloadReader& CTipManager::LoadSelf(SaveLoadSystem& /*system*/, aPayloadReader& in) {
    struct Saved {
        uint8_t enabled;
        int32_t showsLeft;
        int32_t levelsLeft;
    };
    const uint32_t n = in.readCount(9);
    // An empty block changes nothing.
    if (n == 0) {
        return in;
    }
    std::vector<Saved> saved;
    saved.reserve(n);
    for (uint32_t i = 0; i < n && in.ok(); ++i) {
        Saved s{};
        s.enabled = in.readByte();
        s.showsLeft = in.readInt();
        s.levelsLeft = in.readInt();
        saved.push_back(s);
    }
    // A short block applies nothing, so every tip keeps its counters.
    if (!in.ok()) {
        log_puts("CTipManager::LoadSelf - the tips block is cut short; counters kept");
        return in;
    }
    auto apply = [](Tip& tip, const Saved& s) {
        tip.enabled = s.enabled != 0;
        tip.showsLeft = s.showsLeft;
        tip.levelsLeft = s.levelsLeft;
    };
    // Blocks written with the names after the counters: apply them by name.
    if (!in.atEnd()) {
        std::vector<std::string> names;
        names.reserve(n);
        // The names are read from a copy, so a failed read leaves in where the counters ended.
        aPayloadReader probe = in;
        for (uint32_t i = 0; i < n && probe.ok(); ++i) {
            names.push_back(probe.readString());
        }
        if (probe.ok()) {
            in = probe;
            // Names in the same order as m_tips fall through to the positional loop, which gives
            // the same result.
            bool same = names.size() == m_tips.size();
            if (same) {
                auto it = m_tips.begin();
                for (const std::string& name : names) {
                    if (it->first != name) {
                        same = false;
                        break;
                    }
                    ++it;
                }
            }
            if (!same) {
                // Saved names with no tip are skipped, and tips missing from the save keep their
                // counters.
                for (uint32_t i = 0; i < n; ++i) {
                    auto it = m_tips.find(std::string_view(names[i]));
                    if (it != m_tips.end()) {
                        apply(it->second, saved[i]);
                    }
                }
                return in;
            }
        }
    }
    // Without readable names, the i-th saved entry goes to the i-th tip in map order. Extra
    // entries are dropped and extra tips are left as they are.
    uint32_t i = 0;
    for (auto& [name, tip] : m_tips) {
        if (i >= n) {
            break;
        }
        apply(tip, saved[i++]);
    }
    return in;
}
