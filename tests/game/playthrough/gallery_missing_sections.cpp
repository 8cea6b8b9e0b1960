#include "gallery_missing_sections.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "../Rooms/Puzzles/settings_text.h"
#include "Investigation/CSpyMain.h"
#include "Rooms/Base/CRoomBase.h"
#include "Shell/cMainShell.h"
#include "gallery_by_hand.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"
#include "source_text.h"

namespace playthrough {

namespace {

std::string gallery(const MissingSection& row) { return row.playedIn != nullptr ? row.playedIn : row.room; }

std::string sectionLine(const MissingSection& row) {
    return std::string("Room '") + row.room + "', no section [" + row.section + "]: the room " +
           (row.plays ? "plays on its defaults" : "cannot be played");
}

std::string keyLine(const MissingSection& row, const std::string& key) {
    return std::string("Room '") + row.room + "', section [" + row.section + "] has no key '" + key +
           "': the room plays on its default '";
}

std::vector<std::string> linesWith(const std::string& log, const std::string& text);

std::string blankKeyLine(const MissingSection& row, const std::string& key) {
    return std::string("Room '") + row.room + "', section [" + row.section + "] has no value for key '" + key +
           "': the room plays on its default '";
}

// Any line of a key left out of its section.
std::string noKeyLine(const MissingSection& row, const std::string& key) {
    return std::string("Room '") + row.room + "', section [" + row.section + "] has no key '" + key + "'";
}

// The line of a key given no value whose default is no value either.
std::string playsWithoutLine(const MissingSection& row, const std::string& key) {
    return std::string("Room '") + row.room + "', section [" + row.section + "] has no value for key '" + key +
           "': the room plays without it";
}

// The failures of the running test from the mark on: a walk reports and stops on its own failures,
// whatever an earlier walk of the same test reported.
class FailureMark {
public:
    FailureMark() : m_from(result()->total_part_count()) {}
    bool failed() const { return any([](const ::testing::TestPartResult& part) { return part.failed(); }); }
    bool fatal() const { return any([](const ::testing::TestPartResult& part) { return part.fatally_failed(); }); }

private:
    static const ::testing::TestResult* result() {
        return ::testing::UnitTest::GetInstance()->current_test_info()->result();
    }
    template <typename Test>
    bool any(Test test) const {
        const ::testing::TestResult* r = result();
        for (int i = m_from; i < r->total_part_count(); ++i) {
            if (test(r->GetTestPartResult(i))) return true;
        }
        return false;
    }
    int m_from;
};

// ---- the defaults a room plays on, as its code lists them
//
// A room that stands in for a key names its default in the list it hands to its section's read
// (cRoomValues::Section, or SelectRoomSection under it); a key the list leaves out is read with the
// default its typed read names (values.Sound("WinSound", "") in the section last selected above
// it). Both are read from the sources of the room's class (the header that names the class, and the
// sources beside it that share its name's start): each pair of a literal key and a value that is
// literal text (or a constant of the file given as literal text). Values the code computes are not
// known here, and their lines are only checked to agree from walk to walk.

const std::string kRoomsSources = std::string(ZENTHA_TEST_DATA) + "/../../code/game/SpyGame/Rooms/";

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// An expression made of string literals only ("a" "b"), joined; nothing for any other.
std::optional<std::string> literalText(const std::string& expression) {
    std::string out;
    std::size_t at = 0;
    bool any = false;
    while (true) {
        at = expression.find_first_not_of(" \t\r\n", at);
        if (at == std::string::npos) break;
        if (expression[at] != '"') return std::nullopt;
        const std::size_t end = expression.find('"', at + 1);
        if (end == std::string::npos || expression.find('\\', at) < end) return std::nullopt;
        out += expression.substr(at + 1, end - at - 1);
        at = end + 1;
        any = true;
    }
    if (!any) return std::nullopt;
    return out;
}

// The literal text a constant of the file is given ("kName = "…";", "kName[] = "…";").
std::optional<std::string> constantText(const std::string& source, const std::string& name) {
    for (std::size_t at = source.find(name); at != std::string::npos; at = source.find(name, at + 1)) {
        const bool startsWord = at == 0 || (std::isalnum(static_cast<unsigned char>(source[at - 1])) == 0 && source[at - 1] != '_');
        std::size_t after = at + name.size();
        if (!startsWord) continue;
        if (source.compare(after, 2, "[]") == 0) after += 2;
        after = source.find_first_not_of(" \t", after);
        if (after == std::string::npos || source[after] != '=') continue;
        const std::size_t end = source.find(';', after);
        if (end == std::string::npos) continue;
        if (auto text = literalText(source.substr(after + 1, end - after - 1))) return text;
    }
    return std::nullopt;
}

// The top-level brace groups of a list ("{a, b}, {c, d}"), each without its braces.
std::vector<std::string> braceGroups(const std::string& list) {
    std::vector<std::string> groups;
    for (std::size_t at = 0; at < list.size(); ++at) {
        if (list[at] == '"') {
            at = list.find('"', at + 1);
            if (at == std::string::npos) break;
        } else if (list[at] == '{') {
            const std::string inside = bracketedText(list, at, '{', '}');
            groups.push_back(inside);
            at += inside.size() + 1;
        }
    }
    return groups;
}

// The first top-level comma of an expression, literals and brackets skipped.
std::size_t topComma(const std::string& text) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            i = text.find('"', i + 1);
            if (i == std::string::npos) return std::string::npos;
        } else if (c == '(' || c == '{' || c == '[') {
            ++depth;
        } else if (c == ')' || c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 0) {
            return i;
        }
    }
    return std::string::npos;
}

using SectionDefaults = std::map<std::string, std::optional<std::string>>;  // key -> default, when known

// Gives `key` the default `value` (nothing: not known); a key two reads give two values is not known
// for sure.
void giveDefault(SectionDefaults& defaults, const std::string& key, std::optional<std::string> value) {
    const auto given = defaults.find(key);
    if (given != defaults.end() && given->second != value) value.reset();
    defaults[key] = value;
}

// The literal text of an argument, or of the file's constant it names.
std::optional<std::string> argumentText(const std::string& source, const std::string& argument) {
    const std::string expression = trimmed(argument);
    if (std::optional<std::string> text = literalText(expression)) return text;
    if (!expression.empty() &&
        expression.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") ==
            std::string::npos) {
        return constantText(source, expression);
    }
    return std::nullopt;
}

// The first `count` top-level arguments of a call's argument text, and the rest after them.
std::vector<std::string> leadingArguments(std::string& arguments, int count) {
    std::vector<std::string> parts;
    for (int k = 0; k < count; ++k) {
        const std::size_t comma = topComma(arguments);
        if (comma == std::string::npos) break;
        parts.push_back(trimmed(arguments.substr(0, comma)));
        arguments = arguments.substr(comma + 1);
    }
    return parts;
}

// The defaults one source file gives: the lists handed to a section's read, by section, into
// `listed`; the defaults of the typed reads of a key, by the section selected last above them, into
// `readOnly`. A section whose list the code builds as it goes goes into `built`: its reads' defaults
// are not known to be the ones it plays on.
void readDefaults(const std::string& source, std::map<std::string, SectionDefaults>& listed,
                  std::map<std::string, SectionDefaults>& readOnly, std::set<std::string>& built) {
    // Calls that select a section, with the number of arguments before the section's name.
    static const std::vector<std::pair<std::string, int>> kSelecting = {
        {"SelectRoomSection(", 2}, {".Section(", 0}, {".Optional(", 0}, {".Content(", 0}};
    // The typed reads whose default is a text: key, default.
    static const std::vector<std::string> kReads = {".Word(",     ".Item(",     ".AnyItem(", ".ItemPrefix(",
                                                    ".ItemGroup(", ".Text(",     ".TextPrefix(", ".Sound(",
                                                    ".SoundName(", ".Picture(", ".Font(",    ".Room(",
                                                    ".Name("};
    std::vector<std::pair<std::size_t, const std::string*>> calls;
    for (const auto& [call, skipped] : kSelecting) {
        for (std::size_t at = source.find(call); at != std::string::npos; at = source.find(call, at + 1)) {
            calls.emplace_back(at, &call);
        }
    }
    for (const std::string& call : kReads) {
        for (std::size_t at = source.find(call); at != std::string::npos; at = source.find(call, at + 1)) {
            calls.emplace_back(at, &call);
        }
    }
    std::sort(calls.begin(), calls.end());
    std::optional<std::string> current;
    for (const auto& [at, call] : calls) {
        std::string arguments = bracketedText(source, at + call->size() - 1, '(', ')');
        const auto selecting = std::find_if(kSelecting.begin(), kSelecting.end(),
                                            [&](const auto& entry) { return entry.first == *call; });
        if (selecting != kSelecting.end()) {
            // [room, settings,] section[, defaults]
            const std::vector<std::string> before = leadingArguments(arguments, selecting->second);
            if (static_cast<int>(before.size()) != selecting->second) continue;
            const std::size_t comma = topComma(arguments);
            current = argumentText(source, arguments.substr(0, comma));
            if (!current || comma == std::string::npos) continue;
            const std::string list = trimmed(arguments.substr(comma + 1));
            if (!list.empty() && list.front() != '{') built.insert(*current);
            if (list.empty() || list.front() != '{') continue;
            SectionDefaults& defaults = listed[*current];
            for (const std::string& pair : braceGroups(bracketedText(list, 0, '{', '}'))) {
                const std::size_t pairComma = topComma(pair);
                if (pairComma == std::string::npos) continue;
                const std::optional<std::string> key = literalText(pair.substr(0, pairComma));
                if (key) giveDefault(defaults, *key, argumentText(source, pair.substr(pairComma + 1)));
            }
            continue;
        }
        // key, default[, ...]
        const std::vector<std::string> parts = leadingArguments(arguments, 1);
        if (parts.size() != 1 || !current) continue;
        const std::optional<std::string> key = literalText(parts[0]);
        const std::size_t comma = topComma(arguments);
        if (!key) continue;
        giveDefault(readOnly[*current], *key,
                    argumentText(source, comma == std::string::npos ? arguments : arguments.substr(0, comma)));
    }
}

// The keys of a room class no section's list gives, whose default is the typed read's: by section.
std::map<std::string, std::map<std::string, std::set<std::string>>> g_readersKeys;

// The defaults the sources of a room class list for each section, by section.
const std::map<std::string, SectionDefaults>& classDefaults(const std::string& roomClass) {
    static std::map<std::string, std::map<std::string, SectionDefaults>> read;
    const auto known = read.find(roomClass);
    if (known != read.end()) return known->second;
    std::map<std::string, SectionDefaults>& sections = read[roomClass];
    std::map<std::string, SectionDefaults> readOnly;
    std::set<std::string> built;
    namespace fs = std::filesystem;
    const std::string naming = "GetClassStaticName() { return \"" + roomClass + "\"; }";
    std::error_code error;
    for (const fs::directory_entry& header : fs::recursive_directory_iterator(kRoomsSources, error)) {
        if (header.path().extension() != ".h" || fileText(header.path()).find(naming) == std::string::npos) continue;
        const std::string stem = header.path().stem().string();
        for (const fs::directory_entry& file : fs::directory_iterator(header.path().parent_path(), error)) {
            if (file.path().extension() != ".cpp" || file.path().stem().string().rfind(stem, 0) != 0) continue;
            const std::string source = fileText(file.path());
            readDefaults(source, sections, readOnly, built);
        }
    }
    // A key its section's list gives is played on that default; the typed read's default stands
    // only for the keys no list gives.
    for (auto& [section, keys] : readOnly) {
        if (built.count(section) != 0) continue;
        SectionDefaults& defaults = sections[section];
        for (auto& [key, value] : keys) {
            if (defaults.emplace(key, value).second) g_readersKeys[roomClass][section].insert(key);
        }
    }
    return sections;
}

// True for a key of the class's section that no list gives: the reader tells it by its own rule.
bool toldByTheReader(const std::string& roomClass, const std::string& section, const std::string& key) {
    classDefaults(roomClass);
    const auto cls = g_readersKeys.find(roomClass);
    if (cls == g_readersKeys.end()) return false;
    const auto keys = cls->second.find(section);
    return keys != cls->second.end() && keys->second.count(key) != 0;
}

// The value a key line ends with ("…: the room plays on its default '<value>'"); nothing for another.
std::optional<std::string> lineDefault(const std::string& line) {
    static const std::string head = "the room plays on its default '";
    const std::size_t at = line.find(head);
    if (at == std::string::npos || line.empty() || line.back() != '\'') return std::nullopt;
    return line.substr(at + head.size(), line.size() - 1 - at - head.size());
}

// The log's lines that hold `text`, each without its time.
std::vector<std::string> linesWith(const std::string& log, const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(text) == std::string::npos) continue;
        const std::size_t tab = line.find('\t');
        lines.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
    }
    return lines;
}

// The class the game made the room of, by its name.
std::string classOf(PlaythroughDriver& run, const std::string& room) {
    cMainShell* shell = run.shell();
    if (shell == nullptr || shell->GetGame() == nullptr) return {};
    const CRoomBase* made = shell->GetGame()->GetRoomsManager().GetRoom(room);
    return made != nullptr ? made->GetClassName() : std::string();
}

// What a walk does in each room of its rows.
enum class InTheRoom {
    // Played with its moves to its win.
    Won,
    // Played with its moves all the same, no win.
    Unwon,
    // Only entered and left: the room is loaded and its lines told, nothing is played.
    Entered,
};

// The value a room's settings hold for `key` of the row's section (the file the row names: the
// room's own settings or its investigation's), as the room plays with it; nothing without the key.
std::optional<std::string> heldValue(PlaythroughDriver& run, const MissingSection& row, const std::string& key) {
    cMainShell* shell = run.shell();
    if (shell == nullptr || shell->GetGame() == nullptr) return std::nullopt;
    const CRoomBase* made = shell->GetGame()->GetRoomsManager().GetRoom(row.room);
    if (made == nullptr) return std::nullopt;
    const std::string file = row.file;
    static const std::string ext = "room_ext.ini";
    const bool inExt = file.size() >= ext.size() && file.compare(file.size() - ext.size(), ext.size(), ext) == 0;
    const aOptionsFile& settings = inExt ? made->GetRoomExtIni() : made->GetRoomIni();
    if (!settings.hasSectionKey(row.section, key)) return std::nullopt;
    return settings.getSectionKey(row.section, key);
}

// What one walk did: the keys each row's section had, by the row's place, the values the room's
// settings held for them once it was entered, the class the game made each row's room of (a room
// that tells nothing of a key still reads it by its class's rules), and the gallery rooms it got
// into (a failure stops the walk where it happens, and it reports it).
struct Walked {
    std::vector<std::vector<std::string>> keys;
    std::vector<std::vector<std::optional<std::string>>> held;
    std::vector<std::string> classes;
    std::set<std::string> rooms;
};

// One walk: the sections of `rows` damaged in a fresh home, the gallery entered and each room of the
// rows walked in the order a player walks the gallery: won, played unwon or only entered and left
// (`inTheRoom`), played with its own moves (the row's where it gives them).
Walked walk(const std::vector<MissingSection>& rows, SectionDamage damage, InTheRoom inTheRoom, PlaythroughWorld& world) {
    const FailureMark mark;
    Walked walked;
    std::vector<std::vector<std::string>>& keys = walked.keys;
    for (const MissingSection& row : rows) {
        const std::string path = world.home() + "GameData/" + row.file;
        switch (damage) {
            case SectionDamage::Dropped:
                EXPECT_TRUE(roomtest::dropSection(path, row.section)) << row.file << " has no [" << row.section << "]";
                keys.emplace_back();
                break;
            case SectionDamage::Emptied:
                keys.push_back(roomtest::emptySection(path, row.section));
                break;
            case SectionDamage::Misspelt:
                keys.push_back(roomtest::misspellSectionKeys(path, row.section));
                break;
            case SectionDamage::Blanked:
                keys.push_back(roomtest::changeSectionKeys(path, row.section, [](const std::string& key, const std::string&) {
                    return std::optional<std::string>(key + "=");
                }));
                break;
        }
        if (damage != SectionDamage::Dropped) {
            EXPECT_FALSE(keys.back().empty()) << row.file << " has no keys in [" << row.section << "]";
        }
    }
    if (mark.failed()) return walked;
    for (const std::vector<std::string>& rowKeys : keys) walked.held.emplace_back(rowKeys.size());
    walked.classes.resize(rows.size());
    PlaythroughDriver run(world);
    enterTheGallery(run);
    if (mark.fatal()) return walked;

    std::size_t count = 0;
    for (const HandPlayedRoom& room : handPlayedGallery()) {
        if (std::none_of(rows.begin(), rows.end(), [&](const MissingSection& row) { return gallery(row) == room.room; })) {
            continue;
        }
        SCOPED_TRACE(room.room);
        auto moves = room.moves;
        auto won = room.won;
        bool ownMoves = false;
        bool ownWon = false;
        for (const MissingSection& row : rows) {
            if (gallery(row) != room.room) continue;
            if (row.moves && !ownMoves) {
                moves = row.moves;
                ownMoves = true;
            }
            if (row.won && !ownWon) {
                won = row.won;
                ownWon = true;
            }
        }
        EXPECT_TRUE(intoTheRoom(run, room));
        if (mark.failed()) return walked;
        walked.rooms.insert(room.room);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (gallery(rows[i]) != room.room) continue;
            for (std::size_t k = 0; k < keys[i].size(); ++k) walked.held[i][k] = heldValue(run, rows[i], keys[i][k]);
            walked.classes[i] = classOf(run, rows[i].room);
        }
        HandPlayedRoom leaving = room;
        if (inTheRoom == InTheRoom::Won) {
            EXPECT_TRUE(moves(run)) << shownItems(run);
            EXPECT_TRUE(won(run));
            EXPECT_TRUE(closeMessage(run));
        } else if (inTheRoom == InTheRoom::Unwon) {
            // A player who finds nothing to play plays the room's moves all the same: nothing
            // breaks, nothing is won.
            EXPECT_TRUE(clickAtTheUnplayableRoom(run, moves, won));
            EXPECT_TRUE(closeMessage(run));
            EXPECT_FALSE(won(run)) << "won without its section";
        } else {
            // Nothing played: no close-up entered, one Back leaves.
            leaving.backs = 1;
        }
        // Every line is the room's own: it starts with the class the game made the room of.
        for (const MissingSection& row : rows) {
            if (gallery(row) != room.room) continue;
            const std::string cls = classOf(run, row.room);
            EXPECT_FALSE(cls.empty()) << "the game has no room " << row.room;
            const std::string named = damage == SectionDamage::Dropped ? sectionLine(row)
                                                                        : std::string("Room '") + row.room + "', section [";
            for (const std::string& line : linesWith(world.log(), named)) {
                EXPECT_EQ(line.rfind(cls + ". ", 0), 0u) << "not the room's class " << cls << ": " << line;
            }
        }
        if (mark.failed()) return walked;
        EXPECT_TRUE(backToTheHub(run, leaving));
        if (mark.failed()) return walked;
        ++count;
    }
    std::map<std::string, int> named;
    for (const MissingSection& row : rows) named[gallery(row)] = 1;
    EXPECT_EQ(count, named.size()) << "a row names a room the gallery does not have";
    return walked;
}

}  // namespace

void walkWithoutSections(const std::vector<MissingSection>& rows) {
    std::vector<MissingSection> playing;
    std::vector<std::vector<MissingSection>> content;
    std::map<std::string, std::size_t> contentOf;
    for (const MissingSection& row : rows) {
        if (row.plays) {
            playing.push_back(row);
            continue;
        }
        const std::size_t pass = contentOf[gallery(row)]++;
        if (content.size() <= pass) content.resize(pass + 1);
        content[pass].push_back(row);
    }
    const auto check = [](const std::vector<MissingSection>& walked, bool plays, const char* trace) {
        SCOPED_TRACE(trace);
        const FailureMark mark;
        PlaythroughWorld world;
        walk(walked, SectionDamage::Dropped, plays ? InTheRoom::Won : InTheRoom::Unwon, world);
        // Each row's line once, and no section told missing but theirs.
        for (const MissingSection& row : walked) {
            EXPECT_EQ(roomtest::countIn(world.log(), sectionLine(row)), 1u) << sectionLine(row);
        }
        EXPECT_EQ(roomtest::countIn(world.log(), "', no section ["), walked.size()) << "another section told missing";
        if (mark.failed()) printLogTail(world);
    };
    if (!playing.empty()) check(playing, true, "rooms on their defaults");
    for (std::size_t pass = 0; pass < content.size(); ++pass) {
        check(content[pass], false, ("rooms without their content, walk " + std::to_string(pass + 1)).c_str());
    }
}

std::vector<MissingSection> playedOnDefaults(const std::vector<MissingSection>& rows,
                                             std::initializer_list<const char*> without) {
    std::vector<MissingSection> played;
    for (const MissingSection& row : rows) {
        const bool left = std::any_of(without.begin(), without.end(),
                                      [&](const char* section) { return std::string(section) == row.section; });
        if (row.plays && !left) played.push_back(row);
    }
    return played;
}

void walkWithSectionKeysLost(const std::vector<MissingSection>& rows) {
    for (const MissingSection& row : rows) {
        ASSERT_TRUE(row.plays) << row.room << " [" << row.section << "] is the room's content";
    }
    // The default each line named, by row and key, for the passes to agree on.
    std::map<std::pair<std::size_t, std::string>, std::string> told;
    // Every walk leaves each room's settings holding the same defaults (the check below), the
    // defaults the room plays on without the section: the walk without the sections wins each such
    // room by hand on them, so these walks enter each room, check its lines and what it holds, and
    // leave it.
    for (const SectionDamage damage : {SectionDamage::Emptied, SectionDamage::Misspelt, SectionDamage::Blanked}) {
        const bool blanked = damage == SectionDamage::Blanked;
        SCOPED_TRACE(damage == SectionDamage::Emptied ? "sections emptied" : blanked ? "keys given no value" : "keys misspelt");
        const FailureMark mark;
        PlaythroughWorld world;
        const Walked walked = walk(rows, damage, InTheRoom::Entered, world);
        std::size_t unchecked = 0;
        std::size_t checked = 0;  // keys whose default was read from the room's list
        for (std::size_t i = 0; i < walked.keys.size(); ++i) {
            const MissingSection& row = rows[i];
            // A room the walk did not get into has its failure told already.
            if (walked.rooms.count(gallery(row)) == 0) {
                ++unchecked;
                continue;
            }
            for (std::size_t k = 0; k < walked.keys[i].size(); ++k) {
                const std::string& key = walked.keys[i][k];
                const std::optional<std::string>& held = walked.held[i][k];
                const std::string head = blanked ? blankKeyLine(row, key) : keyLine(row, key);
                const std::vector<std::string> lines = linesWith(world.log(), head);
                // The default as the room's sources list it, else as an earlier walk's line told it.
                const std::string& roomClass = walked.classes[i];
                // (A list the code builds as it goes, or a value it computes, is not known here.)
                std::optional<std::string> listed;
                const auto& sections = classDefaults(roomClass);
                if (const auto section = sections.find(row.section); section != sections.end()) {
                    if (const auto given = section->second.find(key); given != section->second.end()) listed = given->second;
                }
                if (listed) ++checked;
                const auto earlier = told.find({i, key});
                const std::optional<std::string> known =
                    listed ? listed : earlier != told.end() ? std::optional<std::string>(earlier->second) : std::nullopt;
                // A key given no value whose section's list gives no value either: the list has
                // nothing to tell (the read of a number list tells it as a number kept).
                if (blanked && known && trimmed(*known).empty() && !toldByTheReader(roomClass, row.section, key)) {
                    EXPECT_TRUE(lines.empty()) << head << " (its default is no value too)";
                    EXPECT_TRUE(held && trimmed(*held).empty()) << "[" << row.section << "] " << key
                                                                << " holds another value than no value";
                    continue;
                }
                // A key no list gives whose default is no value: left out, the room plays without it
                // and says nothing; given no value, it says it plays without it. Either way its
                // settings hold no value for it.
                if (known && trimmed(*known).empty() && toldByTheReader(roomClass, row.section, key)) {
                    const std::vector<std::string> without = linesWith(world.log(), playsWithoutLine(row, key));
                    if (blanked) {
                        EXPECT_EQ(without.size(), 1u) << playsWithoutLine(row, key);
                    } else {
                        EXPECT_TRUE(linesWith(world.log(), noKeyLine(row, key)).empty())
                            << noKeyLine(row, key) << " (its default is no value)";
                    }
                    EXPECT_TRUE(lines.empty()) << head << " (its default is no value)";
                    EXPECT_TRUE(!held || trimmed(*held).empty()) << "[" << row.section << "] " << key
                                                                 << " holds another value than no value";
                    continue;
                }
                if (lines.size() != 1) {
                    ADD_FAILURE() << lines.size() << " lines " << head;
                    continue;
                }
                const std::optional<std::string> value = lineDefault(lines.front());
                if (!value) {
                    ADD_FAILURE() << "no default in the line: " << lines.front();
                    continue;
                }
                if (listed) EXPECT_EQ(*value, *listed) << "not the default the room lists: " << lines.front();
                // The room plays on what it told: its settings hold the default.
                EXPECT_EQ(held, value) << "the room's [" << row.section << "] does not hold the default it told: "
                                       << lines.front();
                if (earlier == told.end()) {
                    told[{i, key}] = *value;
                } else {
                    EXPECT_EQ(*value, earlier->second) << "another default than the earlier walk's: " << lines.front();
                }
            }
        }
        if (unchecked != 0) ADD_FAILURE() << unchecked << " rows' keys unchecked: the walk did not reach their rooms";
        if (unchecked == 0 && !walked.keys.empty()) {
            EXPECT_GT(checked, 0u) << "no key's default read from the rooms' sources: the check sees nothing";
        }
        EXPECT_EQ(roomtest::countIn(world.log(), "', no section ["), 0u) << "a section told missing";
        EXPECT_EQ(roomtest::countIn(world.log(), "the room cannot be played"), 0u);
        if (mark.failed()) printLogTail(world);
    }
}

}  // namespace playthrough
