#include "refusals_by_play.h"

#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>

#include "Investigation/CInvestigation.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "cValueProbe.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"
#include "source_text.h"
#include "util/a_options_file.h"

namespace playthrough {

namespace {

// The rooms a hand-played room's moves go into besides itself: its close-ups.
const std::map<std::string, std::vector<std::string>>& closeUps() {
    static const std::map<std::string, std::vector<std::string>> rooms{
        {"DormHallwayNight", {"DormDalvorRoom"}},
    };
    return rooms;
}

// A name no room has.
constexpr const char* kNothing = "NoSuchName_42";
// Starts at most: each start but the last finds values the rooms cannot be played without.
constexpr int kMostStarts = 5;

// Values read as names, or as words: the ones a refusal is told of with what the room does next.
// Numbers, flags, colours and rectangles keep their defaults (another walk gives them bad values).
bool refusable(ValueKind kind) {
    switch (kind) {
        case ValueKind::Number:
        case ValueKind::Flag:
        case ValueKind::Colour:
        case ValueKind::Rect:
        case ValueKind::Point: return false;
        default: return true;
    }
}

struct KeyId {
    std::string owner, file, section, key;
    auto tie() const { return std::tie(owner, file, section, key); }
    bool operator<(const KeyId& o) const { return tie() < o.tie(); }
};

std::string describe(const KeyId& id) { return id.owner + " [" + id.section + "] " + id.key; }

struct Refused {
    ValueKind kind = ValueKind::Word;
    bool list = false;
    std::string shipped;  // the file's value
    std::string given;    // what the room read instead
};

std::vector<std::string> entriesOf(const std::string& value) {
    std::vector<std::string> entries;
    aOptionsFile::parseList(value, entries);
    return entries;
}

std::string joined(const std::vector<std::string>& entries, const char* between) {
    std::string out;
    for (const std::string& e : entries) out += (out.empty() ? "" : between) + e;
    return out;
}

// Every value the listed rooms read of a refusable kind that their files give is read refused;
// those in `kept` keep the file's value. The same key reads the same refusal each time it is read.
class RefusingProbe : public cValueProbe {
public:
    RefusingProbe(std::set<std::string> owners, Refusal refusal, const std::set<KeyId>& kept)
        : m_owners(std::move(owners)), m_refusal(refusal), m_kept(kept) {}

    void OnRead(const ValueRead& r) override {
        m_pending = nullptr;
        if (!refusable(r.kind) || m_owners.count(std::string(r.owner)) == 0) return;
        const KeyId id{std::string(r.owner), std::string(r.file), std::string(r.section), std::string(r.key)};
        if (m_kept.count(id) != 0) return;
        // A value read as one the room cannot be played without keeps the file's value from the first
        // start: refused, the room would only be told as one that cannot be played (the room-values
        // walk checks that line of each), and the game would start again to keep it.
        if (r.needed) {
            m_needed.insert(id);
            return;
        }
        auto found = m_refused.find(id);
        if (found == m_refused.end()) {
            const std::optional<std::string> shipped = fileValue(id);
            if (!shipped || shipped->find_first_not_of(" \t") == std::string::npos) return;
            std::string given;
            if (m_refusal == Refusal::FirstEntryNamingNothing) {
                // A list of names, whether the room reads it as a list or as one value.
                std::vector<std::string> entries = entriesOf(*shipped);
                if (r.kind == ValueKind::Word || shipped->find(',') == std::string::npos || entries.size() < 2) return;
                entries[0] = kNothing;
                given = joined(entries, ",");
            }
            found = m_refused.emplace(id, Refused{r.kind, r.list, *shipped, given}).first;
        }
        m_pending = &found->second.given;
    }
    // Asked right after OnRead, for the same read.
    const std::string* Replace(const ValueRead& /*read*/) override {
        const std::string* value = m_pending;
        m_pending = nullptr;
        return value;
    }
    const std::map<KeyId, Refused>& refused() const { return m_refused; }
    // The values read as needed, kept.
    const std::set<KeyId>& needed() const { return m_needed; }

private:
    std::optional<std::string> fileValue(const KeyId& id) {
        std::unique_ptr<aOptionsFile>& file = m_files[id.file];
        if (file == nullptr) {
            file = std::make_unique<aOptionsFile>();
            file->load(id.file.c_str());
        }
        if (!file->selectSection(id.section) || !file->hasKey(id.key)) return std::nullopt;
        return file->getKey(id.key);
    }

    std::set<std::string> m_owners;
    Refusal m_refusal;
    const std::set<KeyId>& m_kept;
    std::set<KeyId> m_needed;
    std::map<KeyId, Refused> m_refused;
    std::map<std::string, std::unique_ptr<aOptionsFile>> m_files;
    const std::string* m_pending = nullptr;
};

struct ScopedProbe {
    explicit ScopedProbe(cValueProbe* probe) { SetValueProbe(probe); }
    ~ScopedProbe() { SetValueProbe(nullptr); }
    ScopedProbe(const ScopedProbe&) = delete;
    ScopedProbe& operator=(const ScopedProbe&) = delete;
};

// ---- the lines

enum class Outcome { Cannot, Default, Without, Other };

struct Told {
    Outcome outcome = Outcome::Other;
    std::string def;  // the default played on
};

Told toldIn(const std::string& line) {
    Told told;
    const std::string onDefault = ": the room plays on its default '";
    if (line.ends_with(std::string(": ") + kCannotBePlayed)) {
        told.outcome = Outcome::Cannot;
    } else if (line.ends_with(std::string(": ") + kPlaysWithoutIt)) {
        told.outcome = Outcome::Without;
    } else if (const std::size_t at = line.rfind(onDefault); at != std::string::npos && line.ends_with("'")) {
        told.outcome = Outcome::Default;
        told.def = line.substr(at + onDefault.size(), line.size() - 1 - at - onDefault.size());
    }
    return told;
}

std::vector<std::string> messageLines(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream in(logMessages(log));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The lines that tell a refused key: given empty, "... has no value for key '<K>': ...", a list with
// an entry naming nothing, "... key '<K>' = '<entries>' names no ...".
std::vector<std::string> linesOf(const std::vector<std::string>& lines, const KeyId& id, Refusal refusal) {
    const std::string head = "Room '" + id.owner + "', section [" + id.section + "] ";
    const std::string marker = refusal == Refusal::NoValue ? head + "has no value for key '" + id.key + "': "
                                                           : head + "key '" + id.key + "' = '";
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (line.find(marker) != std::string::npos) out.push_back(line);
    }
    return out;
}

// A line that tells a room cannot be played, naming the room.
bool toldUnplayable(const std::string& line, const std::string& room) {
    return line.find(". Room '" + room + "', ") != std::string::npos &&
           line.ends_with(std::string(": ") + kCannotBePlayed);
}

// What one start saw: every refused key's lines.
struct StartSeen {
    std::map<KeyId, Refused> refused;
    std::map<KeyId, std::vector<std::string>> lines;
};

// The rooms whose values a hand-played room's play reads.
std::vector<std::string> ownersOf(const HandPlayedRoom& room) {
    std::vector<std::string> owners{room.room};
    if (const auto found = closeUps().find(room.room); found != closeUps().end()) {
        owners.insert(owners.end(), found->second.begin(), found->second.end());
    }
    return owners;
}

}  // namespace

void playWithRefusals(const std::vector<HandPlayedRoom>& rooms, Refusal refusal, const char* label) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point began = Clock::now();
    std::set<std::string> owners;
    for (const HandPlayedRoom& room : rooms) {
        for (const std::string& owner : ownersOf(room)) owners.insert(owner);
    }
    // The keys a room cannot be played without, as their lines told them: they keep their value.
    std::set<KeyId> kept;
    for (int start = 1; start <= kMostStarts; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        PlaythroughWorld world;
        RefusingProbe probe(owners, refusal, kept);
        ScopedProbe scoped(&probe);
        PlaythroughDriver run(world);
        startANewGame(run);
        if (::testing::Test::HasFatalFailure()) return printLogTail(world);

        // Every room has read its settings by now: each refusal is told, and says what comes of it.
        const std::vector<std::string> lines = messageLines(world.log());
        std::map<std::string, std::vector<const KeyId*>> rowsOf;  // by room: the refusals it plays on
        std::size_t newlyKept = 0;
        std::size_t rows = 0;
        std::size_t sameAsFile = 0;
        std::set<std::string> unplayable;
        for (const auto& [id, refused] : probe.refused()) {
            const std::vector<std::string> told = linesOf(lines, id, refusal);
            if (told.empty()) {
                ADD_FAILURE() << describe(id) << " given '" << refused.given << "' in place of '" << refused.shipped
                              << "' is told in no line";
                continue;
            }
            bool cannot = false;
            bool row = false;
            for (const std::string& line : told) {
                const Told t = toldIn(line);
                switch (t.outcome) {
                    case Outcome::Cannot: cannot = true; break;
                    case Outcome::Without: row = true; break;
                    case Outcome::Default:
                        // A default the same as the file's value plays the game the file makes.
                        if (joined(entriesOf(t.def), ",") != joined(entriesOf(refused.shipped), ",")) row = true;
                        break;
                    case Outcome::Other: ADD_FAILURE() << describe(id) << " is told without what comes of it: " << line; break;
                }
            }
            if (cannot) {
                if (kept.insert(id).second) ++newlyKept;
                unplayable.insert(id.owner);
            } else if (row || refusal == Refusal::FirstEntryNamingNothing) {
                ++rows;
                rowsOf[id.owner].push_back(&id);
            } else {
                ++sameAsFile;
            }
        }
        if (newlyKept != 0) {
            std::cout << "[ " << label << " ] start " << start << ": " << newlyKept
                      << " refused values told as ones a room cannot be played without; started again with them kept\n";
            continue;
        }
        // No refusal told the room unplayable: no line may, then.
        for (const std::string& line : lines) {
            for (const std::string& owner : owners) {
                if (toldUnplayable(line, owner)) {
                    ADD_FAILURE() << "every refusal told as one the room plays on, yet: " << line;
                    unplayable.insert(owner);
                }
            }
        }

        playTheIntro(run);
        if (::testing::Test::HasFatalFailure()) return printLogTail(world);
        ASSERT_TRUE(closeMessage(run));
        ASSERT_TRUE(enterByButton(run, "SpyGameInterface/Map", "GlobalMap", CInvestigation::STATE_GLOBAL_MAP));
        ASSERT_TRUE(enterByItem(run, "LOC_PUZZLES", "PuzzleGallery")) << shownItems(run);
        ASSERT_TRUE(playOnClosingTips(run, "PuzzleGallery"));

        std::size_t played = 0;
        for (const HandPlayedRoom& room : rooms) {
            std::string refusals;
            bool blocked = false;
            for (const std::string& owner : ownersOf(room)) {
                blocked = blocked || unplayable.count(owner) != 0;
                for (const KeyId* id : rowsOf[owner]) {
                    refusals += "\n  " + describe(*id) + " = '" + probe.refused().at(*id).given + "' (the file's: '" +
                                probe.refused().at(*id).shipped + "')";
                }
            }
            if (refusals.empty() || blocked) continue;
            SCOPED_TRACE(std::string(room.room) + " with" + refusals);
            ASSERT_TRUE(intoTheRoom(run, room));
            EXPECT_TRUE(room.moves(run)) << shownItems(run);
            EXPECT_TRUE(room.won(run));
            EXPECT_TRUE(closeMessage(run));
            ASSERT_TRUE(backToTheHub(run, room));
            ++played;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
        std::cout << "[ " << label << " ] rooms played " << played << " of " << rooms.size() << ", rows played " << rows
                    << " (keys of " << rowsOf.size() << " rooms and close-ups), refused on the file's own value "
                    << sameAsFile << ", kept as needed " << probe.needed().size() << " read so and " << kept.size()
                    << " told so, starts " << start << ", "
                    << seconds << " s\n";
        if (::testing::Test::HasFailure()) printLogTail(world);
        return;
    }
    ADD_FAILURE() << "after " << kMostStarts << " starts the rooms still told new values they cannot be played without";
}

}  // namespace playthrough
