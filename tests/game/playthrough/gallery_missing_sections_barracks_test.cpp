// The barracks' rooms of the gallery with their settings sections left out, one walk for the
// sections they play on without and one for each section that is what a room is played with; then
// those sections there with their keys gone, one walk with them emptied and one with their keys
// misspelt.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gallery_missing_sections.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"
#include "screen_reading_b.h"

namespace {

using namespace playthrough;
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

AssertionResult press(PlaythroughDriver& run, const std::string& item) {
    if (auto r = clickShownItem(run, item.c_str()); !r) return r;
    run.frames(1);
    return AssertionSuccess();
}

void clickCentre(PlaythroughDriver& run, const aRect& r) { run.clickAt(r.x + r.width / 2, r.y + r.height / 2); }

// ---- the microfiche tables without their box list: the same game, the fiche box kept

// The tiles the reading table shows ("TILE" + row + column).
std::vector<CSpyItem*> shownTiles(PlaythroughDriver& run) {
    std::vector<CSpyItem*> tiles;
    for (int r = 1; r <= 9; ++r) {
        for (int c = 1; c <= 9; ++c) {
            const std::string name = "TILE" + std::to_string(r) + std::to_string(c);
            if (shownIfAny(run, name)) tiles.push_back(run.shownItem(name));
        }
    }
    return tiles;
}

// The tiles swapped by pairs as the player sees them lock; the message of the sorted table closed.
AssertionResult sortTheTiles(PlaythroughDriver& run) {
    run.frames(5);
    const std::size_t n = shownTiles(run).size();
    if (n == 0) return AssertionFailure() << "no tile on the table";
    const auto swap = [&](CSpyItem& a, CSpyItem& b) -> AssertionResult {
        clickCentre(run, drawnRect(a));
        run.frames(1);
        clickCentre(run, drawnRect(b));
        run.frames(5);
        return AssertionSuccess();
    };
    if (auto r = swapUntilEachLocks([&] { return shownTiles(run); }, swap, static_cast<int>(n * n)); !r) return r;
    run.frames(5);
    if (shownMessage(run).empty()) return AssertionFailure() << "the sorted table says nothing";
    return closeMessage(run);
}

// Words typed into the boxes, one each, then Enter; the search's films then show.
AssertionResult search(PlaythroughDriver& run, const std::vector<std::u16string>& words, const char* film) {
    int n = 1;
    for (const std::u16string& w : words) {
        if (auto r = press(run, "EDITBOX" + std::to_string(n++)); !r) return r;
        if (auto r = run.typeText(w); !r) return r;
    }
    run.pressKey(kEnter);
    run.frames(2);
    const std::string said = shownMessage(run);
    if (auto r = closeMessage(run); !r) return r;
    if (!shownIfAny(run, film)) return AssertionFailure() << "the search found no film: \"" << said << "\"";
    return AssertionSuccess();
}

// A film put on the projector; unless the room is then won, taken back from the screen, put in
// its slot, and its report picked up.
AssertionResult viewFilm(PlaythroughDriver& run, int k) {
    const std::string film = "FILM" + std::to_string(k);
    const CSpyItem* inSlot = run.shownItem(film);
    if (inSlot == nullptr) return AssertionFailure() << film << " not shown";
    const aRect slot = drawnRect(*inSlot);
    if (auto r = press(run, film); !r) return r;
    if (!carrying(run, film.c_str())) return AssertionFailure() << film << " not on the mouse";
    if (auto r = press(run, "PROECTOR"); !r) return r;
    if (carrying(run, film.c_str())) return AssertionFailure() << film << " not put on the projector";
    if (auto r = closeMessage(run); !r) return r;
    if (shownIfAny(run, "CASE_FOUND")) return AssertionSuccess();
    const CSpyItem* screen = run.shownItem("TARGET");
    if (screen == nullptr) return AssertionFailure() << "the projector's screen does not show";
    const aRect r = drawnRect(*screen);
    run.clickAt(r.x + 10, r.y + r.height - 8);
    if (!carrying(run, film.c_str())) return AssertionFailure() << film << " not taken back";
    run.moveTo(slot.x + 5, slot.y + 5);
    run.frames(2);
    run.clickAt(slot.x + 5, slot.y + 5);
    if (carrying(run, film.c_str())) return AssertionFailure() << film << " not put back";
    return pickShownItem(run, "FINAL" + std::to_string(k));
}

// The first search's words are drawn into the pictures, not written as text: the caption along
// the sorted picture's bottom row ("HARBOUR LIGHTHOUSE / KEEPER STORM"), or for the notes' table
// the two stickers on the terminal ("harbour", "lighthouse"). The screen gives them back only as
// pixels, so they are typed here as those pictures show them. The second search's word is read:
// the last word of the task the first search sets, as the notepad shows it.
AssertionResult playTheFiche(PlaythroughDriver& run, bool notes) {
    if (auto r = sortTheTiles(run); !r) return r;
    const std::vector<std::u16string> caption = notes ? std::vector<std::u16string>{u"harbour", u"lighthouse"}
                                                      : std::vector<std::u16string>{u"harbour", u"lighthouse", u"keeper", u"storm"};
    if (auto r = search(run, caption, "FILM1"); !r) return r;
    const std::string firstTask = shownTask(run);
    for (int k : {1, 2}) {
        if (auto r = viewFilm(run, k); !r) return r;
    }
    if (auto r = run.waitUntil("the second search's task", [&] { return shownTask(run) != firstTask; }); !r) return r;
    std::string task = lowered(shownTask(run));
    while (!task.empty() && (task.back() < 'a' || task.back() > 'z')) task.pop_back();
    const std::size_t space = task.rfind(' ');
    const std::string word = space == std::string::npos ? task : task.substr(space + 1);
    if (auto r = search(run, {std::u16string(word.begin(), word.end())}, "FILM3"); !r) return r;
    for (int k : {3, 4}) {
        if (auto r = viewFilm(run, k); !r) return r;
    }
    return pickShownItem(run, "FINAL4");
}

AssertionResult ficheWon(PlaythroughDriver& run) {
    if (run.shownItem("CASE_FOUND") == nullptr) return AssertionFailure() << "the case is not shown found";
    return solveGone(run);
}

constexpr const char* kBarrack = "_Locations/Puzzles/PresidioBarrack4/room.ini";
constexpr const char* kBunks = "_Locations/Puzzles/PresidioBarrack4_Bunks/room.ini";
constexpr const char* kOffice = "_Investigations/Demo/CommanderOffice/room_ext.ini";
constexpr const char* kFiche = "_Locations/Puzzles/Microfiche/room.ini";
constexpr const char* kNotes = "_Locations/Puzzles/MicroficheNotes/room.ini";
constexpr const char* kLab = "_Locations/Puzzles/BloodTyping/room.ini";
constexpr const char* kLab3 = "_Locations/Puzzles/BloodTypingInv3/room.ini";
constexpr const char* kVideo = "_Locations/Puzzles/VideoPuzzle/room.ini";

std::vector<MissingSection> rows() {
    const auto fiche = [](PlaythroughDriver& run) { return playTheFiche(run, false); };
    const auto notes = [](PlaythroughDriver& run) { return playTheFiche(run, true); };
    std::vector<MissingSection> rows = {
        {"PresidioBarrack4", kBarrack, "Settings", true},
        {"PresidioBarrack4_Bunks", kBunks, "Settings", false, "PresidioBarrack4"},
        {"PresidioBarrack4_Bunks", kBunks, "Schemas", false, "PresidioBarrack4"},
        {"PresidioBarrack4_Bunks", kBunks, "Bunk1", false, "PresidioBarrack4"},
        {"PresidioBarrack4_Bunks", kBunks, "Bunk2", false, "PresidioBarrack4"},
        {"PresidioBarrack4_Bunks", kBunks, "Bunk3", false, "PresidioBarrack4"},
        {"PresidioBarrack4_Bunks", kBunks, "Bunk4", false, "PresidioBarrack4"},
        {"CommanderOffice", kOffice, "ElectroPanel", true},
        {"CommanderOffice", kOffice, "DevicesControl", true},
        {"CommanderOffice", kOffice, "DevicesSound", true},
        {"CommanderOffice", kOffice, "ElectroLogic", true},
        // Without the box list the fiche box stays in the inventory.
        {"Microfiche", kFiche, "Options", true, nullptr, fiche, ficheWon},
        {"Microfiche", kFiche, "Table", true},
        {"Microfiche", kFiche, "Search", true},
        {"Microfiche", kFiche, "BOXesInfo", true},
        {"Microfiche", kFiche, "Proector", false},
        {"MicroficheNotes", kNotes, "Options", true, nullptr, notes, ficheWon},
        {"MicroficheNotes", kNotes, "Table", true},
        {"MicroficheNotes", kNotes, "Search", true},
        {"MicroficheNotes", kNotes, "BOXesInfo", true},
        {"MicroficheNotes", kNotes, "Proector", false},
        {"VideoPuzzle", kVideo, "TapeSettings", true},
    };
    for (const auto& [room, file] : {std::pair{"BloodTyping", kLab}, {"BloodTypingInv3", kLab3}}) {
        for (const char* section : {"Settings", "SHELF1", "SHELF2", "SHELF3", "NAME1", "NAME2", "ColorSet"}) {
            rows.push_back({room, file, section, true});
        }
    }
    return rows;
}

TEST(GalleryMissingSectionsBarracks, EveryRoomWithoutEachSection) { walkWithoutSections(rows()); }

// The sections the rooms play on without, there but with every key gone: each room takes the
// defaults it plays on without the section, and the player wins the same game by hand.
TEST(GalleryMissingSectionsBarracks, EveryRoomWithItsSectionsKeysLost) {
    std::vector<MissingSection> rows = {
        {"PresidioBarrack4", kBarrack, "Settings", true},
        {"CommanderOffice", kOffice, "ElectroPanel", true},
        {"Microfiche", kFiche, "Options", true},
        {"Microfiche", kFiche, "Table", true},
        {"Microfiche", kFiche, "Search", true},
        {"MicroficheNotes", kNotes, "Options", true},
        {"MicroficheNotes", kNotes, "Table", true},
        {"MicroficheNotes", kNotes, "Search", true},
        {"VideoPuzzle", kVideo, "TapeSettings", true},
    };
    for (const auto& [room, file] : {std::pair{"BloodTyping", kLab}, {"BloodTypingInv3", kLab3}}) {
        for (const char* section : {"Settings", "NAME1", "NAME2", "ColorSet"}) rows.push_back({room, file, section, true});
    }
    walkWithSectionKeysLost(rows);
}

}  // namespace
