#include "gallery_missing_sections.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "../Rooms/Puzzles/settings_text.h"
#include "Investigation/CSpyMain.h"
#include "Rooms/Base/CRoomBase.h"
#include "Shell/cMainShell.h"
#include "gallery_by_hand.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"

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

// One walk: the sections of `rows` damaged in a fresh home, the gallery entered and each room of the
// rows walked in the order a player walks the gallery, played with its own moves (the row's where it
// gives them). Where the rooms play, each is won; where they cannot, none is. Gives the keys each
// row's section had, by the row's place.
std::vector<std::vector<std::string>> walk(const std::vector<MissingSection>& rows, SectionDamage damage, bool plays,
                                           PlaythroughWorld& world) {
    std::vector<std::vector<std::string>> keys;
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
        }
        if (damage != SectionDamage::Dropped) {
            EXPECT_FALSE(keys.back().empty()) << row.file << " has no keys in [" << row.section << "]";
        }
    }
    if (::testing::Test::HasFailure()) return keys;
    PlaythroughDriver run(world);
    enterTheGallery(run);
    if (::testing::Test::HasFatalFailure()) return keys;

    std::size_t walked = 0;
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
        if (::testing::Test::HasFailure()) return keys;
        if (plays) {
            EXPECT_TRUE(moves(run)) << shownItems(run);
            EXPECT_TRUE(won(run));
            EXPECT_TRUE(closeMessage(run));
        } else {
            // A player who finds nothing to play plays the room's moves all the same: nothing
            // breaks, nothing is won.
            (void)moves(run);
            EXPECT_TRUE(closeMessage(run));
            EXPECT_FALSE(won(run)) << "won without its section";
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
        if (::testing::Test::HasFailure()) return keys;
        EXPECT_TRUE(backToTheHub(run, room));
        if (::testing::Test::HasFailure()) return keys;
        ++walked;
    }
    std::map<std::string, int> named;
    for (const MissingSection& row : rows) named[gallery(row)] = 1;
    EXPECT_EQ(walked, named.size()) << "a row names a room the gallery does not have";
    return keys;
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
        PlaythroughWorld world;
        walk(walked, SectionDamage::Dropped, plays, world);
        // Each row's line once, and no section told missing but theirs.
        for (const MissingSection& row : walked) {
            EXPECT_EQ(roomtest::countIn(world.log(), sectionLine(row)), 1u) << sectionLine(row);
        }
        EXPECT_EQ(roomtest::countIn(world.log(), "', no section ["), walked.size()) << "another section told missing";
        if (::testing::Test::HasFailure()) printLogTail(world);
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
    for (const SectionDamage damage : {SectionDamage::Emptied, SectionDamage::Misspelt}) {
        SCOPED_TRACE(damage == SectionDamage::Emptied ? "sections emptied" : "keys misspelt");
        PlaythroughWorld world;
        const std::vector<std::vector<std::string>> keys = walk(rows, damage, true, world);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            for (const std::string& key : keys[i]) {
                EXPECT_EQ(roomtest::countIn(world.log(), keyLine(rows[i], key)), 1u) << keyLine(rows[i], key);
            }
        }
        EXPECT_EQ(roomtest::countIn(world.log(), "', no section ["), 0u) << "a section told missing";
        EXPECT_EQ(roomtest::countIn(world.log(), "the room cannot be played"), 0u);
        if (::testing::Test::HasFailure()) printLogTail(world);
    }
}

}  // namespace playthrough
