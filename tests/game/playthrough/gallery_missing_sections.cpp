#include "gallery_missing_sections.h"

#include <algorithm>
#include <map>
#include <string>

#include "../Rooms/Puzzles/settings_text.h"
#include "gallery_by_hand.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"

namespace playthrough {

namespace {

std::string gallery(const MissingSection& row) { return row.playedIn != nullptr ? row.playedIn : row.room; }

std::string lineOf(const MissingSection& row) {
    return std::string("Room '") + row.room + "', no section [" + row.section + "]: the room " +
           (row.plays ? "plays on its defaults" : "cannot be played");
}

// One walk: the sections of `rows` dropped from a fresh home, the gallery entered and each room of
// the rows walked in the order a player walks the gallery.
void walk(const std::vector<MissingSection>& rows, bool plays) {
    PlaythroughWorld world;
    for (const MissingSection& row : rows) {
        ASSERT_TRUE(roomtest::dropSection(world.home() + "GameData/" + row.file, row.section))
            << row.file << " has no [" << row.section << "]";
    }
    PlaythroughDriver run(world);
    enterTheGallery(run);
    if (::testing::Test::HasFatalFailure()) return printLogTail(world);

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
        ASSERT_TRUE(intoTheRoom(run, room));
        if (plays) {
            ASSERT_TRUE(moves(run)) << shownItems(run);
            ASSERT_TRUE(won(run));
            ASSERT_TRUE(closeMessage(run));
        } else {
            // A player who finds nothing to play clicks about: nothing breaks, nothing is won.
            for (const auto& [x, y] : {std::pair{512, 384}, {200, 200}, {800, 500}, {300, 600}}) {
                run.clickAt(x, y);
                run.frames(10);
                ASSERT_TRUE(closeMessage(run));
            }
            EXPECT_FALSE(won(run)) << "won without its section";
        }
        ASSERT_TRUE(backToTheHub(run, room));
        ++walked;
    }
    std::map<std::string, int> named;
    for (const MissingSection& row : rows) named[gallery(row)] = 1;
    EXPECT_EQ(walked, named.size()) << "a row names a room the gallery does not have";
    for (const MissingSection& row : rows) {
        EXPECT_EQ(roomtest::countIn(world.log(), lineOf(row)), 1u) << lineOf(row);
    }
    if (::testing::Test::HasFailure()) printLogTail(world);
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
    if (!playing.empty()) {
        SCOPED_TRACE("rooms on their defaults");
        walk(playing, true);
    }
    for (std::size_t pass = 0; pass < content.size(); ++pass) {
        SCOPED_TRACE("rooms without their content, walk " + std::to_string(pass + 1));
        walk(content[pass], false);
    }
}

}  // namespace playthrough
