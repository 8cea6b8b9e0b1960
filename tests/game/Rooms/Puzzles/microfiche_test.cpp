// The microfiche room: its settings and set-up, the tile table sorted by swaps and hints, the
// streaks over placed tiles and the save block, on small rooms of the puzzle kit and on the
// gallery's two rooms.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "Rooms/Puzzles/Microfiche.h"
#include "alloc_counter.h"
#include "gallery_puzzle.h"
#include "gfx/a_font.h"
#include "gfx/a_particle.h"
#include "items/CSpyItem.h"
#include "settings_text.h"
#include "util/a_random.h"

namespace {

using namespace roomtest;

// The settings of a fixture room; a section left empty is left out.
struct FicheSettings {
    std::string options = "[Options]\nanswerscount = 2\ntrueanswerscount1 = 3\ntrueanswerscount2 = 1\nwinitem = WIN\n";
    std::string table = "[Table]\npreffix = T\nrows = 3\ncols = 3\n";
    std::string search = "[Search]\nsearchCount = 2\nfindReports1 = 1\nfindReports2 = 1\n";
    std::string proector = "[Proector]\nreports = 2\nfinalReport1 = R1\nwindata1 = 1950\nwinItem1 = FILM1\n"
                           "finalReport2 = R2\nwindata2 = 1960\nwinItem2 = FILM2\n";
    std::string boxesInfo = "[BOXesInfo]\nT11 = BOXITEM\n";
    bool report2 = false;
    bool particles = true;
    std::vector<std::string> missing;  // items left out of the room
    std::string texts;                 // extra room texts
    bool missingAnswer = false;        // no text for the second true answer
    std::string answers;               // the true answers' texts in place of the fixture's
    bool plainResults = false;         // "RESULTS" without a text object (no font)
};

class MicroficheTest : public GalleryPuzzleTest {
protected:
    // Tiles T<r><c> are 20 x 20 boxes at (20 c, 20 r) (room points) for rows and columns 1 to 3;
    // the terminal's items lie right of them, the projector and films below.
    Microfiche& fiche(const FicheSettings& s = FicheSettings(), const std::string& name = "Fiche") {
        std::vector<std::pair<std::string, std::string>> items;  // item, extra lines
        std::string objects;
        const auto add = [&](const std::string& item, const std::string& object, const std::string& extra = "") {
            if (std::find(s.missing.begin(), s.missing.end(), item) != s.missing.end()) return;
            objects += object;
            items.emplace_back(item, extra);
        };
        const auto obj = [](const std::string& item, int x, int y, int w, int h) {
            return "[" + item + "]\nClass = object\nX = " + std::to_string(x) + "\nY = " + std::to_string(y) +
                   "\nWidth = " + std::to_string(w) + "\nHeight = " + std::to_string(h) + "\n";
        };
        const auto text = [](const std::string& item, int x, int y, int w, int h) {
            return "[" + item + "]\nClass = text\nImage = " + item + "\nFont = F\nX = " + std::to_string(x) + "\nY = " + std::to_string(y) +
                   "\nWidth = " + std::to_string(w) + "\nHeight = " + std::to_string(h) + "\n";
        };
        for (int r = 1; r <= 3; ++r) {
            for (int c = 1; c <= 3; ++c) {
                const std::string t = "T" + std::to_string(r) + std::to_string(c);
                add(t, obj(t, 20 * c, 20 * r, 20, 20));
            }
        }
        for (int n = 1; n <= 4; ++n) add("EDITBOX" + std::to_string(n), text("EDITBOX" + std::to_string(n), 100, 20 * n, 100, 10));
        add("RESULTS", s.plainResults ? obj("RESULTS", 100, 120, 150, 40) : text("RESULTS", 100, 120, 150, 40));
        add("BTN_SUBMIT", obj("BTN_SUBMIT", 210, 20, 30, 10), "Visible = 0\n");
        add("MONIK_OFF", obj("MONIK_OFF", 90, 10, 5, 5));
        add("MONIK_ON", obj("MONIK_ON", 90, 10, 5, 5), "Visible = 0\n");
        for (int i = 1; i <= 3; ++i) {
            add("PRESET0" + std::to_string(i), obj("PRESET0" + std::to_string(i), 260 + 10 * i, 10, 5, 5), "Visible = 0\n");
        }
        add("PROECTOR", obj("PROECTOR", 20, 200, 40, 30));
        add("TARGET", obj("TARGET", 80, 180, 60, 50), "Visible = 0\n");
        add("FIGURE_OPEN", obj("FIGURE_OPEN", 60, 200, 10, 10), "Visible = 0\n");
        add("YEAR_NAME", text("YEAR_NAME", 80, 170, 60, 10));
        add("1950", obj("1950", 90, 190, 20, 20), "Visible = 0\n");
        add("1960", obj("1960", 90, 190, 20, 20), "Visible = 0\n");
        add("FILM1", obj("FILM1", 200, 200, 20, 30), "Visible = 0\nIsQuestItem = Cursor\n");
        add("FILM2", obj("FILM2", 230, 200, 20, 30), "Visible = 0\nIsQuestItem = Cursor\n");
        add("FILM1_Z", obj("FILM1_Z", 200, 200, 20, 30), "Visible = 0\n");
        add("R1", obj("R1", 300, 200, 20, 20), "Visible = 0\nIsQuestItem = Inventory\n");
        add("R2", obj("R2", 300, 200, 20, 20), "Visible = 0\nIsQuestItem = Inventory\n");
        add("WIN", obj("WIN", 300, 250, 20, 20), "Visible = 0\n");
        add("BOXITEM", obj("BOXITEM", 350, 250, 10, 10), "Visible = 0\nIsQuestItem = Inventory\n");
        if (s.report2) {
            add("REPORT2", obj("REPORT2", 350, 20, 10, 10));
            add("STICKERS_2", obj("STICKERS_2", 350, 40, 10, 10));
        }
        std::string itemsText;
        for (const auto& [item, extra] : items) itemsText += "[" + item + "]\nObject = " + item + "\n" + extra;
        const std::string ini = "[Room]\nClass = Microfiche\n" + s.options + s.table + s.search + s.proector + s.boxesInfo;
        std::string texts = "ANSWER1 \"No.\"\nANSWER2 \"Nothing.\"\n";
        texts += !s.answers.empty() ? s.answers
                                    : "TRUE_ANSWER1 \"\xD0\x94\xD0\xB0\"\nTRUE_ANSWER3 \"C\"\nTRUE_ANSWER4 \"D\"\n";
        for (const char* id : {"MSG_NOCANUSE", "MSG_CANNTUSEPROECTOR", "MSG_FILMSSORTED", "MSG_HINT1", "MSG_HINT2",
                               "MSG_HINT3", "MSG_HINT4", "ROOM_TASK2", "ROOM_TASK3"}) {
            texts += std::string(id) + " \"" + id + "\"\n";
        }
        if (!s.missingAnswer && s.answers.empty()) texts += "TRUE_ANSWER2 \"B\"\n";
        writePuzzleRoom(name, ini, objects, itemsText, "", texts + s.texts);
        const std::string pictures = root + "_Locations/Puzzles/" + name + "/Images/";
        // Each text object's picture is its size (clicks test the picture).
        std::string list = "background.png 8888 8888\n";
        for (const auto& [pic, w, h] : std::vector<std::tuple<std::string, int, int>>{
                 {"EDITBOX1", 100, 10}, {"EDITBOX2", 100, 10}, {"EDITBOX3", 100, 10}, {"EDITBOX4", 100, 10},
                 {"RESULTS", 150, 40}, {"YEAR_NAME", 60, 10}}) {
            picture(pictures + pic + ".png", w, h);
            list += pic + ".png 8888 8888\n";
        }
        writeText(pictures + "_images.list", list);
        sounds(name, {"microfiche_pick", "microfiche_swap", "microfiche_type_symbol", "microfiche_put", "microfiche_get",
                      "show_hint"});
        if (s.particles) {
            const std::string p = root + "_Locations/Puzzles/" + name + "/Particles/";
            writeText(p + "_particles.list", "#particle_diagonal\n");
            writeText(p + "#particle_diagonal.psys",
                      "max_particles 20\nfps 30\nemitter_life -1\nemit_per_sec 50\nparticle_life 0.5 0.5\nvelocity 10 10\n");
            file_forgetDiskCache();
        }
        addFont("F", u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .-|");
        panel();
        gametest::PersonageBuilder builder = game.personage(kHero, true);
        for (int r = 1; r <= 3; ++r) {
            for (int c = 1; c <= 3; ++c) builder.item(name + ":T" + std::to_string(r) + std::to_string(c)).useTo({"ONESELF"});
        }
        for (const char* item : {"PROECTOR", "TARGET", "BTN_SUBMIT", "EDITBOX1", "EDITBOX2", "EDITBOX3", "EDITBOX4"}) {
            builder.item(name + ":" + item).useTo({"ONESELF"});
        }
        const std::string projector = name + ":PROECTOR";
        for (const char* film : {"FILM1", "FILM2"}) builder.item(name + ":" + film).useTo({projector.c_str()});
        for (const char* report : {"R1", "R2"}) builder.item(name + ":" + report).useTo({"NONE"});
        Microfiche& room = addPuzzle<Microfiche>(name);
        ui.panel.pSolveBtnPanel->SetVisible(true);
        watch.watched.clear();
        watch.record.clear();
        for (const char* sound : {"microfiche_pick", "microfiche_swap", "show_hint"}) watch.add(sound, room.GetSound(sound));
        return room;
    }

    static CSpyItem* item(CRoomBase& room, const std::string& name) { return room.GetItemManager().FindItem(name); }
    int starts(const char* sound) const {
        return static_cast<int>(std::count(watch.record.begin(), watch.record.end(), std::string("start ") + sound));
    }
    std::string task(const std::string& room) { return personages.GetCurrentPersonage()->GetRoomInfo(room).roomTask; }

    // A click on the middle of the item's rectangle (screen pixels).
    void clickItem(Microfiche& room, const CSpyItem* it) {
        const aRect r = GetItemRect16(it);
        click(room, r.x + r.width / 2, r.y + r.height / 2);
    }
    void clickOn(Microfiche& room, const std::string& name) {
        const aRect r = GetItemRect16(item(room, name));
        frame(room, r.x + r.width / 2, r.y + r.height / 2);
        click(room, r.x + r.width / 2, r.y + r.height / 2);
    }
    // One key pressed for a frame and let go the next.
    static constexpr int kEnter = 28;
    void press(Microfiche& room, int key) {
        source.next.keys[key] = 0x80;
        frame(room, 0, 0);
        source.next.keys[key] = 0;
        frame(room, 0, 0);
    }
    void type(Microfiche& room, const std::string& text) {
        static const std::map<char, int> kCodes = {
            {'q', 16}, {'w', 17}, {'e', 18}, {'r', 19}, {'t', 20}, {'y', 21}, {'u', 22}, {'i', 23}, {'o', 24},
            {'p', 25}, {'a', 30}, {'s', 31}, {'d', 32}, {'f', 33}, {'g', 34}, {'h', 35}, {'j', 36}, {'k', 37},
            {'l', 38}, {'z', 44}, {'x', 45}, {'c', 46}, {'v', 47}, {'b', 48}, {'n', 49}, {'m', 50}, {' ', 57}};
        for (char ch : text) press(room, kCodes.at(ch));
    }
    // The film on the cursor (picked when none is), dropped with a click at the screen point.
    void drop(Microfiche& room, const std::string& film, int x, int y) {
        if (room.GetCursorItem() == nullptr) {
            ASSERT_TRUE(room.PickItemToCursor(item(room, film))) << film;
        }
        frame(room, x, y);
        click(room, x, y);
    }
    void onProjector(Microfiche& room, const std::string& film) {
        const aRect r = GetItemRect16(item(room, "PROECTOR"));
        drop(room, film, r.x + r.width / 2, r.y + r.height / 2);
    }
    // The tile now lying over the home slot of `tile`, or null.
    static CSpyItem* tileAtHomeOf(Microfiche& room, const CSpyItem* tile) {
        const aVector2 home = room.HomeOf(tile);
        for (CSpyItem* t : room.GetTiles()) {
            if (!t->IsDisabled() && t->GetPos().x == home.x && t->GetPos().y == home.y) return t;
        }
        return nullptr;
    }
    // Reshuffles with the seeds from `seed` on until the table holds two tiles that lie on each
    // other's home slots; gives them back.
    std::pair<CSpyItem*, CSpyItem*> shuffleToAPair(Microfiche& room, unsigned seed = 1) {
        for (unsigned s = seed; s < seed + 500; ++s) {
            a_srand(s);
            restart(room);
            for (CSpyItem* a : room.GetTiles()) {
                if (a->IsDisabled()) continue;
                CSpyItem* b = tileAtHomeOf(room, a);
                if (b != nullptr && b != a && tileAtHomeOf(room, b) == a) return {a, b};
            }
        }
        ADD_FAILURE() << "no seed gave a pair";
        return {nullptr, nullptr};
    }
    // Sorts the table by swaps: each unplaced tile is clicked, then the tile lying on its home.
    void sortBySwaps(Microfiche& room) {
        for (int guard = 0; guard < 20 && !room.IsTableSorted(); ++guard) {
            CSpyItem* a = nullptr;
            for (CSpyItem* t : room.GetTiles()) {
                if (!t->IsDisabled()) {
                    a = t;
                    break;
                }
            }
            ASSERT_NE(a, nullptr);
            CSpyItem* b = tileAtHomeOf(room, a);
            ASSERT_NE(b, nullptr);
            clickItem(room, a);
            clickItem(room, b);
        }
        ASSERT_TRUE(room.IsTableSorted());
    }
};

// ---- set-up

// Each section is read; a missing one is said once in a line naming it. Without the films the room
// cannot be played; the others play on the room's own values: the decoys and true answers its texts
// have (the second search on the last two), tiles "TILE" + row + column (none here), two searches
// sharing the films, no win item the room does not have, no inventory item taken away.
TEST_F(MicroficheTest, SetUpReadsEachSectionAndSaysAMissingOneOnce) {
    struct Case {
        const char* name;
        std::function<void(FicheSettings&)> change;
        const char* section;
    };
    const Case cases[] = {
        {"All", [](FicheSettings&) {}, nullptr},
        {"NoOptions", [](FicheSettings& s) { s.options.clear(); }, "Options"},
        {"NoTable", [](FicheSettings& s) { s.table.clear(); }, "Table"},
        {"NoSearch", [](FicheSettings& s) { s.search.clear(); }, "Search"},
        {"NoProector", [](FicheSettings& s) { s.proector.clear(); }, "Proector"},
        {"NoBOXesInfo", [](FicheSettings& s) { s.boxesInfo.clear(); }, "BOXesInfo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FicheSettings s;
        s.missingAnswer = true;
        c.change(s);
        log.clear();
        Microfiche& room = fiche(s, c.name);
        const std::string name = c.name;
        EXPECT_EQ(countIn(log, "no section ["), c.section != nullptr ? 1u : 0u) << log;
        if (c.section != nullptr) {
            const std::string line = "Microfiche. Room '" + name + "', no section [" + c.section + "]: the room " +
                                     (name == "NoProector" ? "cannot be played" : "plays on its defaults");
            EXPECT_EQ(countIn(log, line), 1u) << log;
        }
        EXPECT_EQ(room.IsPlayable(), name != "NoProector");
        // The boxes: added for 1 to 4, so listed 4, 3, 2, 1, each with a black caret.
        std::vector<std::string> order;
        for (cEditBox& box : room.GetEditBoxes().GetBoxes()) {
            order.push_back(box.GetItem() != nullptr ? box.GetItem()->GetKeyRef().GetItemName() : "");
            EXPECT_EQ(box.GetCaretColor(), 0xFF000000u);
        }
        EXPECT_EQ(order, (std::vector<std::string>{"EDITBOX4", "EDITBOX3", "EDITBOX2", "EDITBOX1"}));
        EXPECT_EQ(log.find("Cannot find key \"nExAnswers"), std::string::npos) << log;
        EXPECT_EQ(room.GetAlternateSets1(), 0);
        EXPECT_EQ(room.GetProjectorItem(), item(room, "PROECTOR"));
        if (name == "NoOptions") {
            EXPECT_EQ(room.GetResultLines(), (std::vector<std::u16string>{u"No.", u"Nothing."}));
            EXPECT_EQ(room.GetTrueAnswers1(), (std::vector<std::string>{"\xC4\xE0", ""}));
            EXPECT_EQ(room.GetTrueAnswers2(), (std::vector<std::string>{"C", "D"}));
            EXPECT_EQ(room.GetWinItem(), nullptr);
        } else {
            EXPECT_EQ(room.GetResultLines(), (std::vector<std::u16string>{u"No.", u"Nothing."}));
            // The Cyrillic answer as its Windows-1251 bytes, the missing one empty.
            EXPECT_EQ(room.GetTrueAnswers1(), (std::vector<std::string>{"\xC4\xE0", "", "C"}));
            EXPECT_NE(log.find("String [" + name + ":TRUE_ANSWER2] not found"), std::string::npos);
            EXPECT_EQ(room.GetTrueAnswers2(), (std::vector<std::string>{"D"}));
            EXPECT_EQ(room.GetWinItem(), item(room, "WIN"));
        }
        if (name == "NoTable") {
            EXPECT_TRUE(room.GetTiles().empty());
            EXPECT_TRUE(room.GetDiagonalFlags().empty());
            EXPECT_TRUE(room.IsTableSorted());
        } else {
            EXPECT_EQ(room.GetTiles().size(), 9u);
            EXPECT_EQ(room.GetDiagonalFlags(), std::vector<bool>(5, false));
        }
        // Without films no batch is kept (the batches are cut to the films there are).
        EXPECT_EQ(room.GetBatchSizes(), (name == "NoProector" ? std::vector<int32_t>{} : std::vector<int32_t>{1, 1}));
        EXPECT_EQ(room.GetFilms().size(), name == "NoProector" ? 0u : 2u);
        EXPECT_EQ(room.GetFinalReports().size(), name == "NoProector" ? 0u : 2u);
        // After Reset the projector, its screen and the submit button are disabled (until sorted).
        room.Reset();
        for (const char* id : {"TARGET", "PROECTOR", "BTN_SUBMIT"}) EXPECT_TRUE(item(room, id)->IsDisabled()) << id;
        EXPECT_EQ(room.GetPropertys().canSolve, name != "NoProector");
        // Read again, nothing more is said.
        room.Reset();
        EXPECT_EQ(countIn(log, "no section ["), c.section != nullptr ? 1u : 0u) << log;
    }
}

// A section there with its keys left out or misspelt plays as the room plays without it: each key is
// said once with the default it plays on, and the room has the same lines, answers, tiles, searches
// and win item as without the section. A box-list key that names no tile is said and takes nothing.
TEST_F(MicroficheTest, ASectionWithoutItsKeysPlaysAsWithoutIt) {
    struct Case {
        const char* section;
        std::string FicheSettings::*text;
        std::vector<const char*> said;  // the lines' ends, in the file's order of the keys
    };
    const Case cases[] = {
        {"Options", &FicheSettings::options,
         {"'answerscount': the room plays on its default '2'", "'trueanswerscount1': the room plays on its default '2'",
          "'trueanswerscount2': the room plays on its default '2'", "'winitem': the room plays on its default 'CASE_FOUND'",
          "'nExAnswers1': the room plays on its default '0'"}},
        {"Table", &FicheSettings::table,
         {"'preffix': the room plays on its default 'TILE'", "'rows': the room plays on its default '0'",
          "'cols': the room plays on its default '0'"}},
        {"Search", &FicheSettings::search,
         {"'searchCount': the room plays on its default '2'", "'findReports1': the room plays on its default '1'",
          "'findReports2': the room plays on its default '1'"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        FicheSettings without;
        without.missingAnswer = true;
        (without.*c.text).clear();
        Microfiche& plain = fiche(without, "Without" + std::to_string(n));
        for (const bool misspell : {false, true}) {
            SCOPED_TRACE(std::string(c.section) + (misspell ? " misspelt" : " emptied"));
            FicheSettings s;
            s.missingAnswer = true;
            std::string& text = s.*c.text;
            if (misspell) {
                std::string changed;
                std::istringstream lines(text);
                for (std::string line; std::getline(lines, line);) {
                    const std::size_t at = line.find(" = ");
                    changed += (at == std::string::npos ? line : misspelt(line.substr(0, at)) + line.substr(at)) + "\n";
                }
                text = changed;
            } else {
                text = std::string("[") + c.section + "]\n";
            }
            log.clear();
            const std::string name = "Keys" + std::to_string(n++);
            Microfiche& room = fiche(s, name);
            EXPECT_EQ(countIn(log, "no section ["), 0u) << log;
            EXPECT_EQ(countIn(log, "', section [" + std::string(c.section) + "] has no key "), c.said.size()) << log;
            for (const char* end : c.said) {
                EXPECT_EQ(countIn(log, "Microfiche. Room '" + name + "', section [" + c.section + "] has no key " + end), 1u)
                    << end << "\n" << log;
            }
            EXPECT_TRUE(room.IsPlayable());
            EXPECT_EQ(room.GetResultLines(), plain.GetResultLines());
            EXPECT_EQ(room.GetTrueAnswers1(), plain.GetTrueAnswers1());
            EXPECT_EQ(room.GetTrueAnswers2(), plain.GetTrueAnswers2());
            EXPECT_EQ(room.GetWinItem() == nullptr, plain.GetWinItem() == nullptr);
            EXPECT_EQ(room.GetTiles().size(), plain.GetTiles().size());
            EXPECT_EQ(room.GetBatchSizes(), plain.GetBatchSizes());
            room.Reset();
            EXPECT_EQ(countIn(log, "', section [" + std::string(c.section) + "] has no key "), c.said.size()) << log;
        }
    }
    FicheSettings boxes;
    boxes.boxesInfo = "[BOXesInfo]\nT111 = BOXITEM\n";
    log.clear();
    fiche(boxes, "Boxes");
    EXPECT_EQ(countIn(log, "Microfiche. Room 'Boxes', section [BOXesInfo] key 'T111' names no tile of the table: "
                           "the room plays without it"),
              1u)
        << log;
}

// A count of tiles, searches or films the room has none for (0, below 0, past the last, no number)
// keeps what the room has (3 rows and columns, 2 searches, 2 films, 2 decoy lines); a count of
// alternative answers that reads as no count keeps none. Each is said in one line naming the key and
// the value.
TEST_F(MicroficheTest, ACountOutOfRangeKeepsWhatTheRoomHas) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {{"Table", "rows", "0"},           {"Table", "rows", "4"},
                          {"Table", "cols", "-1"},          {"Table", "cols", "abc"},
                          {"Search", "searchCount", "3"},   {"Search", "searchCount", "nan"},
                          {"Proector", "reports", "0"},     {"Proector", "reports", "2147483647"},
                          {"Options", "nExAnswers1", "abc"}, {"Options", "answerscount", "1.5"},
                          {"Options", "answerscount", "100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        FicheSettings s;
        s.options += "nExAnswers1 = 0\n";
        for (std::string* section : {&s.options, &s.table, &s.search, &s.proector}) {
            const std::size_t at = section->find(std::string(c.key) + " = ");
            if (at == std::string::npos) continue;
            section->replace(at, section->find('\n', at) - at, std::string(c.key) + " = " + c.value);
        }
        log.clear();
        const std::string name = "Fiche" + std::to_string(&c - cases);
        Microfiche& room = fiche(s, name);
        const std::string key = c.key;
        EXPECT_NE(log.find("Microfiche. Room '" + name + "', section [" + c.section + "] key '" + key + "' = '" + c.value +
                           "' kept its default"),
                  std::string::npos)
            << log;
        EXPECT_EQ(room.GetRows(), 3);
        EXPECT_EQ(room.GetColumns(), 3);
        EXPECT_EQ(room.GetSearchCount(), 2);
        EXPECT_EQ(room.GetFilmCount(), 2);
        EXPECT_EQ(room.GetAlternateSets1(), 0);
        EXPECT_EQ(room.GetResultLines().size(), 2u);
    }
}

TEST_F(MicroficheTest, ShuffleKeepsRowsWholeAndEveryTileOnItsOwnSlot) {
    Microfiche& room = fiche();
    inventory().AddItem(item(room, "BOXITEM"));
    ASSERT_TRUE(carried("BOXITEM"));
    std::map<std::pair<float, float>, std::pair<int, int>> slotOf;  // home point -> row, column
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 3; ++c) {
            const aVector2 h = room.HomeOf(item(room, "T" + std::to_string(r) + std::to_string(c)));
            slotOf[{h.x, h.y}] = {r, c};
        }
    }
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        a_srand(seed);
        restart(room);
        EXPECT_FALSE(carried("BOXITEM"));
        std::set<std::pair<int, int>> taken;
        std::set<int> targetRows;
        for (int r = 1; r <= 3; ++r) {
            std::set<int> rowsOfThisRow;
            for (int c = 1; c <= 3; ++c) {
                const aVector2 p = item(room, "T" + std::to_string(r) + std::to_string(c))->GetPos();
                const auto slot = slotOf.find({p.x, p.y});
                ASSERT_NE(slot, slotOf.end());
                EXPECT_TRUE(taken.insert(slot->second).second);
                rowsOfThisRow.insert(slot->second.first);
            }
            ASSERT_EQ(rowsOfThisRow.size(), 1u) << "a row stays whole";
            targetRows.insert(*rowsOfThisRow.begin());
        }
        EXPECT_EQ(targetRows.size(), 3u);
        // Tiles the shuffle left at home are locked at once; the others are free.
        for (CSpyItem* t : room.GetTiles()) EXPECT_EQ(t->IsDisabled(), room.IsTileHome(t));
    }
    expectNoErrorLines();
}

// ---- play

TEST_F(MicroficheTest, ClicksSelectSwapAndRefuse) {
    Microfiche& room = fiche();
    const auto [a, b] = shuffleToAPair(room);
    ASSERT_NE(a, nullptr);
    watch.record.clear();

    // The same tile twice: selected, then not, the pick sound both times.
    clickItem(room, a);
    EXPECT_EQ(room.GetSelectedTile(), a);
    EXPECT_TRUE(a->IsHighlight());
    frame(room, 0, 0, false, 0.5f);
    clickItem(room, a);
    EXPECT_EQ(room.GetSelectedTile(), nullptr);
    EXPECT_FALSE(a->IsHighlight());
    EXPECT_EQ(starts("microfiche_pick"), 2);

    // Two tiles that reach home together: both locked and hidden, two streaks, one swap sound.
    const std::size_t lockedBefore = room.GetLockedItems().size();
    const std::size_t streaksBefore = room.GetStreaks().size();
    clickItem(room, a);
    clickItem(room, b);
    EXPECT_TRUE(a->IsDisabled() && !a->IsVisible());
    EXPECT_TRUE(b->IsDisabled() && !b->IsVisible());
    EXPECT_EQ(room.GetLockedItems().size(), lockedBefore + 2);
    EXPECT_GE(room.GetStreaks().size(), std::min<std::size_t>(streaksBefore, 1) + 2 - std::min<std::size_t>(streaksBefore, 1));
    EXPECT_EQ(starts("microfiche_swap"), 1);

    // A click over a placed tile's slot: "MSG_NOCANUSE", and the base still answers (a bad click).
    ui.message.Hide();
    const aRect slot = GetItemRect16(a);
    click(room, slot.x + 2, slot.y + 2);
    EXPECT_EQ(ui.message.GetTextId(), "MSG_NOCANUSE");

    // The projector before the table is sorted.
    if (!room.IsTableSorted()) {
        ui.message.Hide();
        clickItem(room, item(room, "PROECTOR"));
        EXPECT_EQ(ui.message.GetTextId(), "MSG_CANNTUSEPROECTOR");
    }

    // The last swap runs the sorted-table actions once.
    sortBySwaps(room);
    EXPECT_FALSE(item(room, "BTN_SUBMIT")->IsDisabled());
    EXPECT_TRUE(item(room, "BTN_SUBMIT")->IsVisible());
    EXPECT_TRUE(item(room, "MONIK_ON")->IsVisible());
    EXPECT_FALSE(item(room, "MONIK_OFF")->IsVisible());
    for (const char* preset : {"PRESET01", "PRESET02", "PRESET03"}) EXPECT_TRUE(item(room, preset)->IsVisible());
    EXPECT_EQ(ui.message.GetTextId(), "MSG_FILMSSORTED");
    EXPECT_EQ(task("Fiche"), "ROOM_TASK2");
    EXPECT_TRUE(room.GetHintLists()[0].empty());
    EXPECT_FALSE(room.IsHintAvailable());
    expectNoErrorLines();
}

TEST_F(MicroficheTest, ProjectorClickBeforeSortingIsRefusedWithoutTheBase) {
    Microfiche& room = fiche();
    a_srand(3);
    restart(room);
    ASSERT_FALSE(room.IsTableSorted());
    ui.message.Hide();
    clickItem(room, item(room, "PROECTOR"));
    EXPECT_EQ(ui.message.GetTextId(), "MSG_CANNTUSEPROECTOR");
}

TEST_F(MicroficheTest, HomeTestAndPlacedTiles) {
    FicheSettings s;
    s.table = "[Table]\npreffix = T\nrows = 1\ncols = 2\n";
    Microfiche& room = fiche(s);
    CSpyItem* t = item(room, "T11");
    const aVector2 home = room.HomeOf(t);
    // The home centre (home + 10) exactly on the rectangle's right edge is outside it.
    t->SetPos(aVector2{home.x - 10.0f, home.y}, false);
    EXPECT_FALSE(room.IsTileHome(t));
    t->SetPos(aVector2{home.x - 9.0f, home.y}, false);
    EXPECT_TRUE(room.IsTileHome(t));
}

TEST_F(MicroficheTest, EmptyTableIsSortedAndAPlacedTileGetsNoSecondStreak) {
    FicheSettings s;
    s.table = "[Table]\npreffix = T\nrows = 1\ncols = 1\n";
    Microfiche& room = fiche(s);
    // A 1 x 1 table is sorted at the first entry: locked, one streak, and the terminal on.
    EXPECT_TRUE(room.IsTableSorted());
    EXPECT_EQ(room.GetLockedItems(), std::vector<CSpyItem*>{item(room, "T11")});
    EXPECT_EQ(room.GetStreaks().size(), 1u);
    // A hint now finds no tile to place, shows "MSG_HINT4" and starts no second streak.
    for (int i = 0; i < 3; ++i) hint(room);
    EXPECT_EQ(ui.message.GetTextId(), "MSG_HINT4");
    EXPECT_LE(room.GetStreaks().size(), 1u);
    EXPECT_EQ(room.GetLockedItems().size(), 1u);
}

// ---- streaks

TEST_F(MicroficheTest, StreaksSpeedUpEachFrameAndEndWithTheirParticles) {
    for (bool particles : {true, false}) {
        SCOPED_TRACE(particles);
        FicheSettings s;
        s.particles = particles;
        s.table = "[Table]\npreffix = T\nrows = 1\ncols = 1\n";
        log.clear();
        Microfiche& room = fiche(s, particles ? "Sparks" : "Dark");
        ASSERT_EQ(room.GetStreaks().size(), 1u);
        auto streak = room.GetStreaks().front();
        EXPECT_EQ(streak->particles != nullptr, particles);
        if (!particles) {
            EXPECT_NE(log.find("Cannot find particle: #particle_diagonal"), std::string::npos) << log;
        }
        EXPECT_FLOAT_EQ(streak->speed, 3.0f);
        frame(room, 0, 0, false, 0.01f);
        EXPECT_FLOAT_EQ(streak->speed, 5.5f);
        frame(room, 0, 0, false, 0.01f);
        EXPECT_FLOAT_EQ(streak->speed, 8.0f);
        // The path (28 pixels) ends; live particles keep the streak and keep moving at its end.
        const bool ended = until(room, [&] { return !streak->path.IsPlaying(); }, 200, 0.01f);
        EXPECT_TRUE(ended);
        if (particles) {
            ASSERT_EQ(room.GetStreaks().size(), 1u);
            EXPECT_FALSE(streak->particles->IsRunning());
            EXPECT_GT(streak->particles->GetLiveCount(), 0u);
            frame(room, 0, 0, false, 0.01f);
            const aVector2 end = streak->particles->GetPosition();
            const std::size_t live = streak->particles->GetLiveCount();
            frame(room, 0, 0, false, 0.01f);
            EXPECT_EQ(streak->particles->GetPosition().x, end.x);
            EXPECT_EQ(streak->particles->GetPosition().y, end.y);
            EXPECT_NE(streak->particles->GetLiveCount() + streak->particles->GetClock(), live + 0.0f) << "still moving";
        } else {
            EXPECT_TRUE(room.GetStreaks().empty());
        }
    }
}

TEST_F(MicroficheTest, FramesWithStreaksRunningAllocateNothing) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    // A device that keeps no lines, so that only the room's frames and draws count.
    useQuietDevice();
    gui = std::make_unique<guitest::TestServer>(hub->GetImageManager(), hub->GetSoundManager());
    hub->GetParticleManager()->SetImageManager(hub->GetImageManager(), "Fiche");
    Microfiche& room = fiche();
    const auto [a, b] = shuffleToAPair(room);
    ASSERT_NE(a, nullptr);
    clickItem(room, a);
    clickItem(room, b);
    ASSERT_GE(room.GetStreaks().size(), 2u);
    // The particle systems fill their pools of particles (up to their cap of 20) in their first
    // emissions; the streaks still run after that.
    for (int i = 0; i < 40; ++i) {
        frame(room, 0, 0, false, 0.01f);
        room.Render();
    }
    ASSERT_GE(room.GetStreaks().size(), 2u);
    ASSERT_TRUE(room.GetStreaks().front()->path.IsPlaying());
    room.FrameMove(0.0001f, false);
    room.Render();
    alloc_counter::Scope scope;
    for (int i = 0; i < 1000; ++i) {
        room.FrameMove(0.0001f, false);
        room.Render();
    }
    EXPECT_EQ(scope.count(), 0u);
}

// ---- hints

TEST_F(MicroficheTest, HintStagesWithAndWithoutTheNote) {
    for (bool report2 : {false, true}) {
        SCOPED_TRACE(report2);
        FicheSettings s;
        s.report2 = report2;
        Microfiche& room = fiche(s, report2 ? "Notes" : "Plain");
        a_srand(5);
        restart(room);
        ASSERT_FALSE(room.IsTableSorted());
        EXPECT_EQ(room.GetHintLists()[0], std::vector<std::string>{"0"});
        hint(room);
        EXPECT_EQ(ui.message.GetTextId(), "MSG_HINT1");
        hint(room);
        EXPECT_EQ(ui.message.GetTextId(), "MSG_HINT2");
        if (report2) {
            CSpyItem* stickers = item(room, "STICKERS_2");
            EXPECT_EQ(room.GetHintList(), std::vector<CSpyItem*>{stickers});
            EXPECT_TRUE(stickers->IsHighlight());
            frame(room, 0, 0);
            EXPECT_TRUE(stickers->IsHighlight()) << "while the message shows";
            ui.message.Hide();
            frame(room, 0, 0);
            EXPECT_FALSE(stickers->IsHighlight());
            hint(room);
            EXPECT_EQ(ui.message.GetTextId(), "MSG_HINT3");
        }
        // The next hint places one tile.
        const std::size_t locked = room.GetLockedItems().size();
        hint(room);
        EXPECT_EQ(ui.message.GetTextId(), "MSG_HINT4");
        EXPECT_GT(room.GetLockedItems().size(), locked);
        EXPECT_EQ(room.GetHintList().size(), 1u);
        // Hints to the end: the table sorted, the sorted-table actions run, no hint offered.
        for (int i = 0; i < 12 && !room.IsTableSorted(); ++i) hint(room);
        EXPECT_TRUE(room.IsTableSorted());
        EXPECT_TRUE(room.GetHintLists()[0].empty());
        EXPECT_FALSE(item(room, "BTN_SUBMIT")->IsDisabled());
        EXPECT_EQ(task(report2 ? "Notes" : "Plain"), "ROOM_TASK2");
    }
    expectNoErrorLines();
}

// ---- bad data

// Without its films the room stays as drawn: clicks on the tiles and the projector and a typed
// search change nothing, and Solve neither wins nor counts.
TEST_F(MicroficheTest, WithoutFilmsNothingPlays) {
    FicheSettings s;
    s.proector.clear();
    Microfiche& room = fiche(s, "NoFilms");
    std::vector<aVector2> places;
    for (const CSpyItem* t : room.GetTiles()) places.push_back(t->GetPos());
    clickOn(room, "T11");
    clickOn(room, "T12");
    clickOn(room, "PROECTOR");
    clickOn(room, "EDITBOX1");
    type(room, "c d");
    press(room, kEnter);
    std::size_t k = 0;
    for (const CSpyItem* t : room.GetTiles()) {
        EXPECT_EQ(t->GetPos().x, places[k].x);
        EXPECT_EQ(t->GetPos().y, places[k++].y);
    }
    EXPECT_EQ(room.GetSelectedTile(), nullptr);
    EXPECT_FALSE(room.IsAnswerAccepted());
    EXPECT_FALSE(room.GetPropertys().canSolve);
    room.Solve();
    EXPECT_FALSE(room.IsWon());
    EXPECT_FALSE(room.IsTableSorted());
    EXPECT_EQ(room.GetSolveCount(), 0);
    EXPECT_EQ(countIn(log, "Microfiche. Room 'NoFilms', no section [Proector]: the room cannot be played"), 1u) << log;
}

TEST_F(MicroficheTest, MissingTileAndMissingResultsPlayWithoutACrash) {
    FicheSettings s;
    s.missing = {"T22", "RESULTS"};
    s.texts = "MSG_FAILDSEARCH \"Wrong.\"\n";
    Microfiche& room = fiche(s);
    EXPECT_EQ(room.GetTiles().size(), 8u);
    EXPECT_EQ(room.GetResultsItem(), nullptr);
    EXPECT_EQ(item(room, "T22"), nullptr);
    // Every shuffle leaves each tile on the slot of a tile there is: the pairs that named the
    // missing tile kept their tiles in place, and nothing goes to the missing tile's slot.
    const auto onASlot = [&](const CSpyItem* t) {
        return std::any_of(room.GetTiles().begin(), room.GetTiles().end(), [&](const CSpyItem* b) {
            const aVector2 home = room.HomeOf(b);
            return t->GetPos().x == home.x && t->GetPos().y == home.y;
        });
    };
    for (unsigned seed = 1; seed <= 20; ++seed) {
        a_srand(seed);
        restart(room);
        for (const CSpyItem* t : room.GetTiles()) EXPECT_TRUE(onASlot(t)) << seed << " " << t->GetKeyRef().GetItemName();
    }
    // Every hint is answered with its message (without the note the third is skipped; sorting by
    // hints may stop short of the end).
    for (int i = 0; i < 20 && !room.IsTableSorted(); ++i) {
        ui.message.Hide();
        hint(room);
        EXPECT_EQ(ui.message.GetTextId(), "MSG_HINT" + std::to_string(i < 2 ? i + 1 : 4));
    }
    for (int i = 0; i < 30; ++i) frame(room, 0, 0);
    // A failed search without the results item shows only its message.
    ui.message.Hide();
    room.OnSubmit(GUI::EventArgs());
    EXPECT_FALSE(room.IsAnswerAccepted());
    EXPECT_EQ(ui.message.GetTextId(), "MSG_FAILDSEARCH");
    // Solve still lays every tile on its own slot.
    ui.message.Hide();
    solve(room);
    EXPECT_TRUE(room.IsTableSorted());
    for (const CSpyItem* t : room.GetTiles()) {
        EXPECT_EQ(t->GetPos().x, room.HomeOf(t).x) << t->GetKeyRef().GetItemName();
        EXPECT_EQ(t->GetPos().y, room.HomeOf(t).y) << t->GetKeyRef().GetItemName();
    }
}

TEST_F(MicroficheTest, AShuffleThatLeavesEveryTileHomeSwitchesTheTerminalOn) {
    FicheSettings s;
    s.table = "[Table]\npreffix = T\nrows = 2\ncols = 2\n";
    Microfiche& room = fiche(s);
    unsigned seed = 1;
    for (; seed < 5000; ++seed) {
        a_srand(seed);
        restart(room);
        if (room.IsTableSorted()) break;
    }
    ASSERT_TRUE(room.IsTableSorted());
    ui.message.Hide();
    a_srand(seed);
    restart(room);
    EXPECT_FALSE(item(room, "BTN_SUBMIT")->IsDisabled());
    EXPECT_TRUE(item(room, "MONIK_ON")->IsVisible());
    EXPECT_EQ(ui.message.GetTextId(), "MSG_FILMSSORTED");
    EXPECT_EQ(task("Fiche"), "ROOM_TASK2");
}

// ---- saves

TEST_F(MicroficheTest, SaveMidSortComesBackAndPlayGoesOn) {
    Microfiche& room = fiche();
    const auto [a, b] = shuffleToAPair(room, 7);
    ASSERT_NE(a, nullptr);
    clickItem(room, a);
    clickItem(room, b);
    hint(room);
    hint(room);
    ui.message.Hide();
    ASSERT_FALSE(room.IsTableSorted());
    std::vector<std::string> locked;
    for (const CSpyItem* it : room.GetLockedItems()) locked.push_back(it->GetKeyRef().GetItemName());
    std::map<std::string, aVector2> positions;
    for (const CSpyItem* t : room.GetTiles()) positions[t->GetKeyRef().GetItemName()] = t->GetPos();
    const int32_t stage = room.GetHintStage();

    watch.watched.clear();
    Microfiche& loaded = expectSaveRoundTrip<Microfiche>();
    std::vector<std::string> lockedAfter;
    for (const CSpyItem* it : loaded.GetLockedItems()) lockedAfter.push_back(it->GetKeyRef().GetItemName());
    EXPECT_EQ(lockedAfter, locked);
    EXPECT_EQ(loaded.GetHintStage(), stage);
    EXPECT_EQ(loaded.GetDiagonalFlags(), std::vector<bool>(5, false));
    EXPECT_FALSE(loaded.IsSetupPending());
    EXPECT_EQ(loaded.GetYearItem()->GetText(), u"");
    for (const CSpyItem* t : loaded.GetTiles()) {
        const aVector2 p = positions[t->GetKeyRef().GetItemName()];
        EXPECT_EQ(t->GetPos().x, p.x);
        EXPECT_EQ(t->GetPos().y, p.y);
    }
    loaded.Enter(nullptr);
    sortBySwaps(loaded);
    EXPECT_EQ(task("Fiche"), "ROOM_TASK2");
    expectNoErrorLines();
}

// The tile selected when the game was saved is selected again after the load: the next click
// swaps the two. A hint's highlight saved while its message showed goes out once the message is
// closed.
TEST_F(MicroficheTest, ASelectionAndAHintHighlightComeBackAsTheyWere) {
    {
        SCOPED_TRACE("a selected tile");
        Microfiche& room = fiche();
        const auto [a, b] = shuffleToAPair(room, 7);
        ASSERT_NE(a, nullptr);
        const std::string an = a->GetKeyRef().GetItemName(), bn = b->GetKeyRef().GetItemName();
        clickItem(room, a);
        ASSERT_EQ(room.GetSelectedTile(), a);
        watch.watched.clear();
        Microfiche& loaded = expectSaveRoundTrip<Microfiche>();
        loaded.Enter(nullptr);
        EXPECT_EQ(loaded.GetSelectedTile(), item(loaded, an));
        clickItem(loaded, item(loaded, bn));
        EXPECT_EQ(loaded.GetSelectedTile(), nullptr);
        EXPECT_TRUE(item(loaded, an)->IsDisabled() && item(loaded, bn)->IsDisabled()) << "the pair swapped home";
        for (const CSpyItem* t : loaded.GetTiles()) EXPECT_FALSE(t->IsHighlight()) << t->GetKeyRef().GetItemName();
    }
    {
        SCOPED_TRACE("a hint's highlight");
        watch.watched.clear();
        rooms.ClearRooms();
        FicheSettings s;
        s.report2 = true;
        Microfiche& room = fiche(s, "Notes");
        a_srand(5);
        restart(room);
        hint(room);
        hint(room);
        ASSERT_TRUE(item(room, "STICKERS_2")->IsHighlight());
        watch.watched.clear();
        Microfiche& loaded = expectSaveRoundTrip<Microfiche>();
        loaded.Enter(nullptr);
        ui.message.Hide();
        frame(loaded, 0, 0);
        EXPECT_FALSE(item(loaded, "STICKERS_2")->IsHighlight());
    }
    expectNoErrorLines();
}

TEST_F(MicroficheTest, BlockOfARoomJustEntered) {
    Microfiche& room = fiche();
    const std::vector<uint8_t> all = recordOf(room);
    SaveLoadSystem system;
    aPayloadWriter base;
    room.CRoomBase::SaveSelf(system, base);
    const std::vector<uint8_t> block(all.begin() + static_cast<std::ptrdiff_t>(base.position()), all.end());
    // Four boxes of 42 + 10 bytes ("EDITBOX<n>", "Fiche") each are too long to spell out: the
    // fields around them are checked byte for byte.
    ASSERT_GT(block.size(), 2u + 4u);
    EXPECT_EQ(block[0], 0);  // answer accepted
    EXPECT_EQ(block[1], 0);  // reserved
    std::vector<uint8_t> tail;
    const std::vector<uint8_t> expectTail = {
        0,                     // set-up pending
        5, 0, 0, 0, 0, 0, 0, 0, 0,  // five diagonal flags
        0,                     // table sorted
    };
    aPayloadWriter boxes;
    room.GetEditBoxes().Save(boxes, &room);
    const std::size_t at = 2 + boxes.position();
    ASSERT_GE(block.size(), at + expectTail.size());
    tail.assign(block.begin() + static_cast<std::ptrdiff_t>(at), block.begin() + static_cast<std::ptrdiff_t>(at + expectTail.size()));
    EXPECT_EQ(tail, expectTail);
    // Then the locked tiles (count and references), and the fixed end of the block.
    const std::vector<uint8_t> end = {
        0, 0, 0, 0,              // batch films
        0, 0, 0, 0,              // viewed flags
        0, 0,                    // first batch done, second phase
        0xFF, 0xFF, 0xFF, 0xFF,  // projected film -1
        0, 0,                    // year text
        0, 0, 0, 0,              // batches done
        0, 0, 0, 0,              // auto film
        0, 0,                    // won, auto mode
        1, 0, 0, 0,              // hint stage
    };
    ASSERT_GE(block.size(), end.size());
    EXPECT_EQ(std::vector<uint8_t>(block.end() - static_cast<std::ptrdiff_t>(end.size()), block.end()), end);
}

TEST_F(MicroficheTest, DamagedBlocksAreRefusedAndTheRoomResets) {
    Microfiche& room = fiche();
    const auto [a, b] = shuffleToAPair(room);
    ASSERT_NE(a, nullptr);
    clickItem(room, a);
    clickItem(room, b);
    const std::vector<uint8_t> good = recordOf(room);
    SaveLoadSystem system;
    aPayloadWriter base;
    room.CRoomBase::SaveSelf(system, base);
    const std::size_t blockAt = base.position();
    aPayloadWriter boxes;
    room.GetEditBoxes().Save(boxes, &room);
    const std::size_t lockedAt = blockAt + 2 + boxes.position() + 1 + 4 + 5 + 1;  // the locked count
    ASSERT_GE(good[lockedAt], 2);
    const std::size_t firstRef = lockedAt + 4;

    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> bytes;
    };
    const auto withLockedRef = [&](const std::string& itemName) {
        std::vector<uint8_t> b(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(firstRef));
        b.insert(b.end(), itemName.begin(), itemName.end());
        b.push_back(0);
        // Skip the old first reference (its two names).
        std::size_t p = firstRef;
        while (good[p] != 0) ++p;
        ++p;
        b.insert(b.end(), good.begin() + static_cast<std::ptrdiff_t>(p), good.end());
        return b;
    };
    const std::size_t batchAt = [&] {
        std::size_t p = firstRef;
        for (uint8_t n = 0; n < good[lockedAt]; ++n) {
            for (int part = 0; part < 2; ++part) {
                while (good[p] != 0) ++p;
                ++p;
            }
        }
        return p;
    }();
    const Case cases[] = {
        {"a locked reference to a removed item", [&] { return withLockedRef("GONE"); }},
        {"a batch film index of 99",
         [&] {
             std::vector<uint8_t> b(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(batchAt));
             for (uint8_t v : {1, 0, 0, 0, 99, 0, 0, 0, 1, 0, 0, 0, 0}) b.push_back(v);
             b.insert(b.end(), good.begin() + static_cast<std::ptrdiff_t>(batchAt + 8), good.end());
             return b;
         }},
        {"a count of 0xFFFFFFFF",
         [&] {
             std::vector<uint8_t> b = good;
             for (int i = 0; i < 4; ++i) b[lockedAt + static_cast<std::size_t>(i)] = 0xFF;
             return b;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadRecord(room, good));
        ASSERT_FALSE(room.GetLockedItems().empty());
        log.clear();
        EXPECT_TRUE(loadRecord(room, c.bytes()));
        EXPECT_NE(log.find("Microfiche::LoadSelf(). Room 'Fiche', bad save block"), std::string::npos) << log;
        // The room's own Reset ran: nothing locked, the set-up pending again.
        EXPECT_TRUE(room.GetLockedItems().empty());
        EXPECT_TRUE(room.IsSetupPending());
    }
    // Every cut of the block and flipped bytes load without a crash.
    for (std::size_t cut = blockAt; cut < good.size(); ++cut) {
        loadRecord(room, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
    }
    for (std::size_t i = blockAt; i < good.size(); ++i) {
        std::vector<uint8_t> b = good;
        b[i] ^= 0xA5;
        loadRecord(room, b);
        room.FrameMove(0.01f, false);
    }
}

// ---- the gallery's rooms

// The kit's particles take their pictures from another list than the game's: the streaks' picture
// is missing there.
constexpr const char* kNoSparkle = "Cannot find image: sparkle";

class MicroficheGalleryTest : public MicroficheTest {
protected:
    // The fiche box is the hub's, carried in: the hub holds it.
    void hub() {
        if (rooms.GetRooms().count("PuzzleGallery") != 0) return;
        writePlayRoom("PuzzleGallery", boxes({{"fiche_box", 10, 250, 20, 20}}),
                      "[FICHE_BOX]\nObject = fiche_box\nIsQuestItem = Inventory\n");
        initRoom<CRoomBase>("PuzzleGallery").Reset();
    }
    Microfiche& gallery(const std::string& name) {
        globals();
        hub();
        gametest::PersonageBuilder builder = game.personage(kHero, true);
        for (int r = 1; r <= 3; ++r) {
            for (int c = 1; c <= 3; ++c) builder.item(name + ":TILE" + std::to_string(r) + std::to_string(c)).useTo({"ONESELF"});
        }
        for (const char* it : {"PROECTOR", "TARGET", "BTN_SUBMIT", "EDITBOX1", "EDITBOX2", "EDITBOX3", "EDITBOX4"}) {
            builder.item(name + ":" + it).useTo({"ONESELF"});
        }
        const std::string projector = name + ":PROECTOR";
        for (int k = 1; k <= 4; ++k) {
            builder.item(name + ":FILM" + std::to_string(k)).useTo({projector.c_str()});
            builder.item(name + ":FINAL" + std::to_string(k)).useTo({"NONE"});
        }
        return openGallery<Microfiche>(name);
    }
    void expectSorted(Microfiche& room, const std::string& name) {
        EXPECT_TRUE(room.IsTableSorted());
        for (const char* it : {"MONIK_ON", "BTN_SUBMIT", "PRESET01", "PRESET02", "PRESET03"}) {
            EXPECT_TRUE(item(room, it)->IsVisible()) << it;
        }
        EXPECT_EQ(task(name), "ROOM_TASK2");
    }
};

TEST_F(MicroficheGalleryTest, EachRoomIsSortedBySwapsAndByHints) {
    for (const char* name : {"Microfiche", "MicroficheNotes"}) {
        SCOPED_TRACE(name);
        Microfiche& room = gallery(name);
        ASSERT_EQ(room.GetTiles().size(), 9u);
        EXPECT_EQ(room.GetFilms().size(), 4u);
        a_srand(11);
        restart(room);
        sortBySwaps(room);
        expectSorted(room, name);
        // Again from a new shuffle, through hints only.
        a_srand(12);
        restart(room);
        ASSERT_FALSE(room.IsTableSorted());
        for (int i = 0; i < 20 && !room.IsTableSorted(); ++i) hint(room);
        expectSorted(room, name);
        watch.watched.clear();
        rooms.ClearRooms();
    }
    expectNoErrorLines({kNoSparkle});
}

TEST_F(MicroficheGalleryTest, MidSortSaveComesBack) {
    Microfiche& room = gallery("MicroficheNotes");
    const auto [a, b] = shuffleToAPair(room, 21);
    ASSERT_NE(a, nullptr);
    clickItem(room, a);
    clickItem(room, b);
    hint(room);
    ui.message.Hide();
    Microfiche& loaded = roundTripKeepingInventory<Microfiche>([this] { hub(); });
    loaded.Enter(nullptr);
    EXPECT_FALSE(loaded.IsSetupPending());
    sortBySwaps(loaded);
    expectSorted(loaded, "MicroficheNotes");
    expectNoErrorLines({kNoSparkle});
}

// ---- the search, the films and the win

// Rooms of one row of two tiles and two batches of one film each: the first search's answers A to
// E, the second's F and G, two alternate sets of the first search.
FicheSettings searchSettings(bool report2 = false) {
    FicheSettings s;
    s.table = "[Table]\npreffix = T\nrows = 1\ncols = 2\n";
    s.options = "[Options]\nanswerscount = 3\ntrueanswerscount1 = 5\ntrueanswerscount2 = 2\nnExAnswers1 = 2\n"
                "winitem = WIN\n";
    s.report2 = report2;
    s.texts = "ANSWER3 \"None.\"\nTRUE_ANSWER5 \"E\"\nTRUE_ANSWER6 \"F\"\nTRUE_ANSWER7 \"G\"\n"
              "TRUE_ANSWER2_1 \"P\"\nTRUE_ANSWER3_1 \"Q\"\nTRUE_ANSWER4_1 \"R\"\nTRUE_ANSWER5_1 \"S\"\n"
              "TRUE_ANSWER1_2 \"X Y\"\nTRUE_ANSWER2_2 \"Y\"\nTRUE_ANSWER3_2 \"Z\"\n"
              "TRUE_RESULT1 \"First.\"\nTRUE_RESULT2 \"Second.\"\nMSG_SEARCH_RIGHT \"Right.\"\nMSG_FAILDSEARCH \"Wrong.\"\n"
              "MSG_PROECTOR_NOT_EMPTY \"Busy.\"\nMSG_FINDFILM1 \"One.\"\nMSG_FINDFILM2 \"Two.\"\n";
    s.answers = "TRUE_ANSWER1 \"A\"\nTRUE_ANSWER2 \"B\"\nTRUE_ANSWER3 \"C\"\nTRUE_ANSWER4 \"D\"\n";
    return s;
}

class MicroficheSearchTest : public MicroficheTest {
protected:
    Microfiche& searchRoom(bool report2 = false, const std::string& name = "Fiche", FicheSettings s = searchSettings()) {
        s.report2 = report2;
        Microfiche& room = fiche(s, name);
        a_srand(1);
        restart(room);
        if (!room.IsTableSorted()) sortBySwaps(room);
        ui.message.Hide();
        return room;
    }
    // The texts put into the boxes in list order (4, 3, 2, 1), then submitted.
    bool submit(Microfiche& room, std::vector<std::string> texts) {
        texts.resize(4);
        auto box = room.GetEditBoxes().GetBoxes().begin();
        for (const std::string& t : texts) (box++)->SetText(t);
        room.OnSubmit(GUI::EventArgs());
        return room.IsAnswerAccepted();
    }
    // The first batch viewed; with no second report lying about the second search begins.
    void toSecondSearch(Microfiche& room) {
        ASSERT_TRUE(submit(room, {"A B C D"}));
        onProjector(room, "FILM1");
        ASSERT_TRUE(room.IsFirstBatchDone());
        frame(room, 0, 0);
        ASSERT_TRUE(room.IsSecondPhase());
    }
};

TEST_F(MicroficheSearchTest, TypedWordsAgainstTheAnswers) {
    struct Case {
        bool report2;
        bool second;
        std::vector<std::string> boxes;
        bool right;
    };
    const Case cases[] = {
        {false, false, {"A B C D"}, true},
        {false, false, {"a b", "c d"}, true},
        {false, false, {"A B C"}, false},
        {false, false, {"A B C E"}, false},
        {false, false, {"A B C D X"}, false},
        {false, false, {"A A A A"}, true},
        {false, false, {}, false},
        // The alternate set 1 lacks the text for 1: Q is its second entry and counts.
        {false, false, {"P Q R"}, true},
        {false, false, {"Q R S"}, false},
        // An entry holding a space never matches.
        {false, false, {"X Y Y Z"}, false},
        {true, false, {"B", "A"}, true},
        {true, false, {"A"}, false},
        {false, true, {"G"}, false},
        {false, true, {"F G"}, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.boxes) + (c.report2 ? " with the note" : "") + (c.second ? " second" : ""));
        Microfiche& room = searchRoom(c.report2, "Search" + std::to_string(n++));
        if (c.second) toSecondSearch(room);
        EXPECT_EQ(submit(room, c.boxes), c.right);
        EXPECT_EQ(ui.message.GetTextId(), c.right ? "MSG_SEARCH_RIGHT" : "MSG_FAILDSEARCH");
        if (c.right) {
            EXPECT_EQ(room.GetResultsItem()->GetText(), c.second ? u"Second." : u"First.");
        } else if (!c.report2) {
            EXPECT_EQ(room.GetResultsItem()->GetText(), u"No.");
        }
    }
}

TEST_F(MicroficheSearchTest, DecoyLinesAfterAFailedSearch) {
    // With the note: as many lines as the box holds in its font plus one, no two neighbours alike.
    Microfiche& room = searchRoom(true, "Notes");
    const aFont* font = room.GetResultsItem()->GetObject()->GetFont();
    ASSERT_NE(font, nullptr);
    const int lines = static_cast<int>(room.GetResultsItem()->GetRoundedHeight() / font->getNativeHeight() + 0.555f) + 1;
    ASSERT_GT(lines, 3);
    for (unsigned seed = 1; seed <= 20; ++seed) {
        a_srand(seed);
        submit(room, {"NOTHING"});
        std::vector<std::u16string> shown;
        std::u16string text = room.GetResultsItem()->GetText();
        for (std::size_t at; (at = text.find(u'\n')) != std::u16string::npos; text.erase(0, at + 1)) {
            shown.push_back(text.substr(0, at));
        }
        ASSERT_EQ(static_cast<int>(shown.size()), lines);
        for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i], shown[i - 1]);
    }
    // One line, no lines, a results item without a font: the draw ends at once.
    struct Case {
        const char* name;
        const char* count;
        bool font;
        std::u16string text;
    };
    const Case cases[] = {{"OneLine", "1", true, u"No.\n"}, {"NoLines", "0", true, u""}, {"NoFont", "3", false, u""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FicheSettings s = searchSettings(true);
        s.options = std::string("[Options]\nanswerscount = ") + c.count + "\ntrueanswerscount1 = 5\ntrueanswerscount2 = 2\n";
        s.plainResults = !c.font;
        Microfiche& r = searchRoom(true, c.name, s);
        submit(r, {"NOTHING"});
        EXPECT_EQ(ui.message.GetTextId(), "MSG_FAILDSEARCH");
        // (A results item of no text object shows no text.)
        if (c.font) {
            EXPECT_EQ(r.GetResultsItem()->GetText(), c.text);
        }
    }
}

TEST_F(MicroficheSearchTest, TypingSubmitsAndTheSecondSearchWaitsForTheSecondReport) {
    FicheSettings s = searchSettings();
    s.search = "[Search]\nsearchCount = 2\nfindReports1 = 1\nfindReports2 = 1\n";
    Microfiche& room = searchRoom(false, "Fiche", s);
    // Keys into the second box, focused by a click; Enter submits.
    clickOn(room, "EDITBOX2");
    ASSERT_NE(room.GetEditBoxes().GetCurrent(), nullptr);
    EXPECT_EQ(room.GetEditBoxes().GetCurrent()->GetItem(), item(room, "EDITBOX2"));
    type(room, "a b c d");
    EXPECT_EQ(item(room, "EDITBOX2")->GetText(), u"a b c d");
    press(room, kEnter);
    EXPECT_TRUE(room.IsAnswerAccepted());
    EXPECT_TRUE(item(room, "BTN_SUBMIT")->IsDisabled());
    EXPECT_TRUE(item(room, "FILM1")->IsVisible());
    EXPECT_FALSE(item(room, "FILM2")->IsVisible());
    // Typing is off now: keys and Enter do nothing (wrong words put in the box are not checked).
    type(room, "x");
    EXPECT_EQ(item(room, "EDITBOX2")->GetText(), u"a b c d");
    room.GetEditBoxes().GetCurrent()->SetText("zzz");
    press(room, kEnter);
    EXPECT_TRUE(room.IsAnswerAccepted());
    EXPECT_EQ(room.GetResultsItem()->GetText(), u"First.");

    // The first batch done: the second search waits until the second report (lying there) is
    // picked up.
    item(room, "R2")->SetVisible(true);
    onProjector(room, "FILM1");
    ASSERT_TRUE(room.IsFirstBatchDone());
    frame(room, 0, 0);
    EXPECT_FALSE(room.IsSecondPhase());
    item(room, "R2")->SetVisible(false);
    frame(room, 0, 0);
    EXPECT_TRUE(room.IsSecondPhase());
    EXPECT_EQ(task("Fiche"), "ROOM_TASK3");
    for (const cEditBox& box : room.GetEditBoxes().GetBoxes()) EXPECT_EQ(box.GetText(), "");
    EXPECT_EQ(room.GetEditBoxes().GetCurrent(), nullptr);
    EXPECT_EQ(room.GetResultsItem()->GetText(), u"");
    EXPECT_FALSE(item(room, "BTN_SUBMIT")->IsDisabled());
    EXPECT_FALSE(room.IsAnswerAccepted());
    // The submit item's click checks the words as Enter does.
    room.GetEditBoxes().GetBoxes().front().SetText("f");
    clickOn(room, "BTN_SUBMIT");
    EXPECT_TRUE(room.IsAnswerAccepted());
    expectNoErrorLines();
}

TEST_F(MicroficheSearchTest, DroppingFilms) {
    struct Case {
        const char* name;
        std::function<void(Microfiche&)> play;
    };
    const auto home = [](Microfiche& room, const char* film) { return room.HomeOf(item(room, film)); };
    const Case cases[] = {
        {"on the projector",
         [&](Microfiche& room) {
             onProjector(room, "FILM1");
             EXPECT_EQ(room.GetCursorItem(), nullptr);
             EXPECT_EQ(room.GetProjectedFilm(), 0);
             EXPECT_EQ(room.GetYearItem()->GetText(), u"1950");
             EXPECT_TRUE(item(room, "1950")->IsVisible());
             EXPECT_TRUE(item(room, "TARGET")->IsVisible() && item(room, "FIGURE_OPEN")->IsVisible());
             EXPECT_FALSE(item(room, "FILM1")->IsVisible());
             EXPECT_TRUE(item(room, "R1")->IsVisible());
             EXPECT_EQ(room.GetViewedFlags(), (std::vector<bool>{true, false}));
             EXPECT_EQ(starts("microfiche_put"), 1);
         }},
        {"on the busy projector",
         [&](Microfiche& room) {
             onProjector(room, "FILM1");
             ui.message.Hide();
             onProjector(room, "FILM2");
             EXPECT_EQ(ui.message.GetTextId(), "MSG_PROECTOR_NOT_EMPTY");
             EXPECT_EQ(room.GetCursorItem(), item(room, "FILM2"));
         }},
        {"30 pixels above its slot, never projected",
         [&](Microfiche& room) {
             const aVector2 h = home(room, "FILM1");
             drop(room, "FILM1", static_cast<int>(h.x) + 5, static_cast<int>(h.y) - 30);
             EXPECT_EQ(room.GetCursorItem(), nullptr);
             EXPECT_EQ(item(room, "FILM1")->GetPos().y, h.y);
             EXPECT_FALSE(item(room, "FILM1")->IsDisabled());
             EXPECT_TRUE(item(room, "FILM1")->IsVisible());
             EXPECT_FALSE(item(room, "FILM1_Z")->IsVisible());
         }},
        {"50 pixels above its slot",
         [&](Microfiche& room) {
             const aVector2 h = home(room, "FILM1");
             drop(room, "FILM1", static_cast<int>(h.x) + 5, static_cast<int>(h.y) - 50);
             EXPECT_EQ(room.GetCursorItem(), item(room, "FILM1"));
         }},
        {"viewed, taken back and put in its slot",
         [&](Microfiche& room) {
             onProjector(room, "FILM1");
             clickOn(room, "TARGET");
             EXPECT_EQ(room.GetCursorItem(), item(room, "FILM1"));
             EXPECT_EQ(room.GetProjectedFilm(), -1);
             EXPECT_FALSE(item(room, "TARGET")->IsVisible());
             EXPECT_EQ(room.GetYearItem()->GetText(), u"");
             // On the projector again: viewed already, it stays on the cursor.
             onProjector(room, "FILM1");
             EXPECT_EQ(room.GetCursorItem(), item(room, "FILM1"));
             EXPECT_EQ(room.GetProjectedFilm(), -1);
             const aVector2 h = home(room, "FILM1");
             drop(room, "FILM1", static_cast<int>(h.x) + 2, static_cast<int>(h.y) + 2);
             EXPECT_TRUE(item(room, "FILM1")->IsDisabled());
             EXPECT_TRUE(item(room, "FILM1_Z")->IsVisible());
         }},
    };
    FicheSettings s = searchSettings();
    s.search = "[Search]\nsearchCount = 1\nfindReports1 = 2\n";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Microfiche& room = searchRoom(false, "Drop" + std::to_string(n++), s);
        watch.add("microfiche_put", room.GetSound("microfiche_put"));
        ASSERT_TRUE(submit(room, {"A B C D"}));
        watch.record.clear();
        c.play(room);
    }
    expectNoErrorLines();
}

TEST_F(MicroficheSearchTest, BothBatchesWinTheRoom) {
    Microfiche& room = searchRoom();
    toSecondSearch(room);
    EXPECT_EQ(room.GetBatchesDone(), 1);
    ASSERT_TRUE(submit(room, {"F G"}));
    EXPECT_EQ(room.GetBatchFilms(), std::vector<int32_t>{1});
    ASSERT_TRUE(item(room, "FILM2")->IsVisible());
    onProjector(room, "FILM2");
    EXPECT_TRUE(room.IsWon());
    EXPECT_EQ(room.GetBatchesDone(), 2);
    EXPECT_TRUE(item(room, "WIN")->IsVisible());
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    EXPECT_TRUE(item(room, "PROECTOR")->IsDisabled());
    EXPECT_TRUE(item(room, "TARGET")->IsDisabled());
    expectNoErrorLines();
}

TEST_F(MicroficheSearchTest, Solve) {
    struct Case {
        const char* name;
        std::function<void(Microfiche&)> before;
        std::function<void(Microfiche&)> check;
    };
    const Case cases[] = {
        {"no batch revealed",
         [](Microfiche&) {},
         [&](Microfiche& room) {
             EXPECT_TRUE(room.IsTableSorted());
             EXPECT_EQ(room.GetProjectedFilm(), 0);
             EXPECT_EQ(ui.message.GetTextId(), "MSG_FINDFILM1");
             EXPECT_FALSE(room.IsAnswerAccepted());
             // The next film only once the report is picked up, the message closed first.
             for (int i = 0; i < 5; ++i) frame(room, 0, 0);
             EXPECT_EQ(room.GetProjectedFilm(), 0);
             item(room, "R1")->SetVisible(false);
             frame(room, 0, 0);
             EXPECT_EQ(room.GetProjectedFilm(), 1);
             EXPECT_EQ(ui.message.GetTextId(), "MSG_FINDFILM2");
             EXPECT_TRUE(item(room, "FILM1")->IsDisabled());
             EXPECT_TRUE(item(room, "FILM1_Z")->IsVisible());
             EXPECT_TRUE(room.IsWon());
         }},
        {"a film on the projector",
         [&](Microfiche& room) {
             // The projector takes films once the table is sorted.
             sortBySwaps(room);
             ui.message.Hide();
             ASSERT_TRUE(submit(room, {"A B C D"}));
             onProjector(room, "FILM1");
             ASSERT_EQ(room.GetProjectedFilm(), 0);
         },
         [&](Microfiche& room) {
             // The projected film went home locked; the first batch is all viewed, so the next
             // batch comes up.
             EXPECT_TRUE(item(room, "FILM1")->IsDisabled());
             EXPECT_TRUE(item(room, "FILM1_Z")->IsVisible());
             EXPECT_EQ(room.GetProjectedFilm(), 1);
             EXPECT_TRUE(room.IsWon());
         }},
        {"a won room",
         [&](Microfiche& room) {
             room.Solve();
             item(room, "R1")->SetVisible(false);
             frame(room, 0, 0);
             ASSERT_TRUE(room.IsWon());
         },
         [&](Microfiche& room) {
             EXPECT_EQ(room.GetSolveCount(), 2);
             EXPECT_EQ(room.GetProjectedFilm(), 1);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Microfiche& room = fiche(searchSettings(), "Solve" + std::to_string(n++));
        for (unsigned seed = 1; seed < 50 && (seed == 1 || room.IsTableSorted()); ++seed) {
            a_srand(seed);
            restart(room);
        }
        ASSERT_FALSE(room.IsTableSorted());
        c.before(room);
        const int32_t count = room.GetSolveCount();
        const std::string taskBefore = task(room.GetName());
        // A won room offers no Solve button; its Solve, called all the same, only counts.
        solve(room);
        if (room.GetSolveCount() == count) room.Solve();
        EXPECT_EQ(task(room.GetName()), taskBefore) << "Solve sets no room task";
        EXPECT_EQ(room.GetSolveCount(), count + 1);
        EXPECT_TRUE(room.GetStreaks().empty() || c.name != std::string("no batch revealed"));
        EXPECT_FALSE(solveShown());
        c.check(room);
    }
    expectNoErrorLines();
}

// The settings' limits: each broken one is cut at set-up (logged) and play reads no list past its end.
TEST_F(MicroficheSearchTest, SettingsPastTheListsAreCut) {
    struct Case {
        const char* name;
        const char* search;
        const char* proector;  // null: the fixture's
        std::vector<int32_t> batches;
    };
    const Case cases[] = {
        {"SizesPastTheFilms", "[Search]\nsearchCount = 2\nfindReports1 = 1\nfindReports2 = 5\n", nullptr, {1, 1}},
        {"ABatchOfNoFilmTakesItsShare", "[Search]\nsearchCount = 2\nfindReports1 = 0\nfindReports2 = 1\n", nullptr, {1, 1}},
        {"ABatchThatDoesNotRead", "[Search]\nsearchCount = 2\nfindReports1 = abc\nfindReports2 = -1\n", nullptr, {1, 1}},
        {"OneBatchPastAll", "[Search]\nsearchCount = 3\nfindReports1 = 1\nfindReports2 = 1\nfindReports3 = 1\n", nullptr,
         {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FicheSettings s = searchSettings();
        s.search = c.search;
        if (c.proector != nullptr) s.proector = c.proector;
        log.clear();
        Microfiche& room = fiche(s, c.name);
        EXPECT_EQ(room.GetBatchSizes(), c.batches);
        EXPECT_EQ(room.GetSearchCount(), static_cast<int32_t>(c.batches.size()));
        // Solve plays to the end; the reports are picked up as they come.
        solve(room);
        for (int i = 0; i < 10 && !room.IsWon(); ++i) {
            item(room, "R1")->SetVisible(false);
            item(room, "R2")->SetVisible(false);
            frame(room, 0, 0);
        }
        EXPECT_TRUE(room.IsWon());
    }
}

// A film, its date, its final report and a box the table lists are what the search is played with:
// each given empty is told once and the room cannot be played (Solve wins nothing).
TEST_F(MicroficheSearchTest, AFilmsValuesAndTheBoxAreNeeded) {
    const struct {
        const char* key;
        std::string FicheSettings::*text;
        const char* section;
        const char* value;  // the value given empty
    } cases[] = {
        {"finalReport2", &FicheSettings::proector, "Proector", "R2"},
        {"windata2", &FicheSettings::proector, "Proector", "1960"},
        {"winItem2", &FicheSettings::proector, "Proector", "FILM2"},
        {"T11", &FicheSettings::boxesInfo, "BOXesInfo", "BOXITEM"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        FicheSettings s = searchSettings();
        std::string& text = s.*c.text;
        const std::string given = std::string(c.key) + " = " + c.value + "\n";
        const std::size_t at = text.find(given);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, given.size(), std::string(c.key) + " =\n");
        log.clear();
        const std::string name = "Needed" + std::to_string(n++);
        Microfiche& room = fiche(s, name);
        EXPECT_EQ(countIn(log, "Microfiche. Room '" + name + "', section [" + c.section + "] has no value for key '" +
                                   c.key + "': the room cannot be played"),
                  1u)
            << log;
        EXPECT_FALSE(room.IsPlayable());
        solve(room);
        for (int i = 0; i < 10; ++i) frame(room, 0, 0);
        EXPECT_FALSE(room.IsWon());
    }
}

// A room placed far beyond the integers (a position a save may hold): the tiles' home test, the
// hints and a film's drop zone work on the nearest integers instead of casting out of range, and
// the room answers as one whose tiles and films lie out of reach.
TEST_F(MicroficheSearchTest, ARoomFarBeyondTheIntegersPlaysOn) {
    for (const float far : {3e9f, -3e9f}) {
        SCOPED_TRACE(far);
        {
            Microfiche& room = fiche(FicheSettings(), "Table");
            room.Reset();
            room.SetPos(aVector2{far, far});
            room.Enter(nullptr);
            for (int i = 0; i < 4; ++i) hint(room);
            EXPECT_EQ(ui.message.GetTextId(), "MSG_HINT4");
            for (int i = 0; i < 5; ++i) frame(room, 0, 0);
        }
        Microfiche& room = searchRoom(false, "Films");
        ASSERT_TRUE(submit(room, {"A B C D"}));
        clickOn(room, "FILM1");
        ASSERT_EQ(room.GetCursorItem(), item(room, "FILM1"));
        room.SetPos(aVector2{far, far});
        frame(room, 10, 10);
        click(room, 10, 10);
        EXPECT_EQ(room.GetCursorItem(), item(room, "FILM1")) << "dropped outside its slot";
        watch.watched.clear();
        rooms.ClearRooms();
    }
}

TEST_F(MicroficheSearchTest, FocusedBoxWithoutKeysAllocatesNothing) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    useQuietDevice();
    gui = std::make_unique<guitest::TestServer>(hub->GetImageManager(), hub->GetSoundManager());
    hub->GetParticleManager()->SetImageManager(hub->GetImageManager(), "Fiche");
    Microfiche& room = searchRoom();
    clickOn(room, "EDITBOX1");
    ASSERT_NE(room.GetEditBoxes().GetCurrent(), nullptr);
    for (int i = 0; i < 200; ++i) frame(room, 0, 0, false, 0.01f);
    alloc_counter::Scope scope;
    for (int i = 0; i < 1000; ++i) room.FrameMove(0.01f, false);
    EXPECT_EQ(scope.count(), 0u);
}

// ---- the gallery's rooms played to their win

class MicroficheGalleryPlayTest : public MicroficheGalleryTest {
protected:
    // A film: picked from its slot, dropped on the projector, taken back from the screen and put
    // in its slot, its report picked up (the last film wins at the projector).
    void viewFilm(Microfiche& room, int k) {
        const std::string film = "FILM" + std::to_string(k);
        clickOn(room, film);
        ASSERT_EQ(room.GetCursorItem(), item(room, film)) << film;
        clickOn(room, "PROECTOR");
        ASSERT_EQ(room.GetProjectedFilm(), k - 1) << film;
        ui.message.Hide();
        if (room.IsWon()) return;
        clickScreen(room);
        ASSERT_EQ(room.GetCursorItem(), item(room, film));
        const aVector2 home = room.HomeOf(item(room, film));
        frame(room, static_cast<int>(home.x) + 5, static_cast<int>(home.y) + 5);
        click(room, static_cast<int>(home.x) + 5, static_cast<int>(home.y) + 5);
        ASSERT_EQ(room.GetCursorItem(), nullptr);
        EXPECT_TRUE(item(room, film + "_Z")->IsVisible());
        pickReport(room, k);
    }
    // The screen's lower left corner, which the year text and the picture leave free.
    void clickScreen(Microfiche& room) {
        const aRect r = GetItemRect16(item(room, "TARGET"));
        frame(room, r.x + 10, r.y + r.height - 8);
        click(room, r.x + 10, r.y + r.height - 8);
    }
    void pickReport(Microfiche& room, int k) {
        const std::string report = "FINAL" + std::to_string(k);
        ASSERT_TRUE(item(room, report)->IsVisible()) << report;
        clickOn(room, report);
        // A picked item waits for the investigation to put it into the inventory.
        until(room, [&] { return room.GetPickedItem() != nullptr || !item(room, report)->IsVisible(); }, 200);
        if (room.GetPickedItem() != nullptr) room.PutPickedItemToInventory();
        ASSERT_FALSE(item(room, report)->IsVisible()) << report;
        frame(room, 0, 0);
    }
    // Words typed key by key, one box each, then Enter.
    void search(Microfiche& room, std::initializer_list<const char*> words) {
        int n = 1;
        for (const char* w : words) {
            clickOn(room, "EDITBOX" + std::to_string(n++));
            type(room, w);
        }
        press(room, kEnter);
    }
    void playFilms(Microfiche& room, bool notes) {
        search(room, notes ? std::initializer_list<const char*>{"harbour", "lighthouse"}
                           : std::initializer_list<const char*>{"harbour", "lighthouse", "keeper", "storm"});
        ASSERT_TRUE(room.IsAnswerAccepted());
        ui.message.Hide();
        viewFilm(room, 1);
        viewFilm(room, 2);
        frame(room, 0, 0);
        ASSERT_TRUE(room.IsSecondPhase());
        EXPECT_EQ(task(room.GetName()), "ROOM_TASK3");
        search(room, {"wreck"});
        ASSERT_TRUE(room.IsAnswerAccepted());
        ui.message.Hide();
        viewFilm(room, 3);
        viewFilm(room, 4);
        EXPECT_TRUE(room.IsWon());
        EXPECT_TRUE(item(room, "CASE_FOUND")->IsVisible());
        EXPECT_FALSE(solveShown());
        // The last film's report, shown by the winning projection, is picked up after the win.
        pickReport(room, 4);
    }
};

TEST_F(MicroficheGalleryPlayTest, EachRoomPlaysToItsWinBySwapsTypingAndFilms) {
    for (const char* name : {"Microfiche", "MicroficheNotes"}) {
        SCOPED_TRACE(name);
        Microfiche& room = gallery(name);
        a_srand(31);
        restart(room);
        sortBySwaps(room);
        ui.message.Hide();
        playFilms(room, std::string(name) == "MicroficheNotes");
        watch.watched.clear();
        rooms.ClearRooms();
    }
    expectNoErrorLines({kNoSparkle});
}

TEST_F(MicroficheGalleryPlayTest, EachRoomIsSolvedRightAfterEntering) {
    for (const char* name : {"Microfiche", "MicroficheNotes"}) {
        SCOPED_TRACE(name);
        Microfiche& room = gallery(name);
        solve(room);
        EXPECT_FALSE(solveShown());
        for (int k = 1; k <= 4 && !room.IsWon(); ++k) {
            ASSERT_TRUE(until(room, [&] { return room.GetProjectedFilm() == k - 1; }, 10));
            pickReport(room, k);
        }
        EXPECT_TRUE(room.IsWon());
        EXPECT_TRUE(item(room, "CASE_FOUND")->IsVisible());
        pickReport(room, 4);
        watch.watched.clear();
        rooms.ClearRooms();
    }
    expectNoErrorLines({kNoSparkle});
}

TEST_F(MicroficheGalleryPlayTest, HintsAWrongSearchFirstThenTheWin) {
    Microfiche& room = gallery("Microfiche");
    a_srand(41);
    restart(room);
    for (int i = 0; i < 20 && !room.IsTableSorted(); ++i) hint(room);
    ASSERT_TRUE(room.IsTableSorted());
    ui.message.Hide();
    search(room, {"fog"});
    EXPECT_FALSE(room.IsAnswerAccepted());
    EXPECT_EQ(room.GetResultsItem()->GetText(), u"No record found.");
    for (int n = 1; n <= 4; ++n) room.GetEditBoxes().GetBoxes().front().SetText("");
    room.GetEditBoxes().Reset();
    ui.message.Hide();
    playFilms(room, false);
    expectNoErrorLines({kNoSparkle});
}

// The year text and the film's picture lie on the screen: a click on them, like one on the bare
// screen, takes the film back onto the cursor.
TEST_F(MicroficheGalleryPlayTest, AClickAnywhereOnTheScreenTakesTheFilmBack) {
    const auto middleOf = [](const CSpyItem* shown) {
        const aRect r = GetItemRect16(shown);
        return std::pair<int, int>{r.x + r.width / 2, r.y + r.height / 2};
    };
    struct Case {
        const char* where;
        std::function<std::pair<int, int>(Microfiche&)> at;
    };
    const Case cases[] = {
        {"the year", [&](Microfiche& room) { return middleOf(room.GetYearItem()); }},
        {"the film's picture (the screen's middle)", [&](Microfiche& room) { return middleOf(item(room, "1952")); }},
        {"the lower left corner",
         [](Microfiche& room) {
             const aRect r = GetItemRect16(room.GetTargetItem());
             return std::pair<int, int>{r.x + 10, r.y + r.height - 8};
         }},
    };
    Microfiche& room = gallery("Microfiche");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        a_srand(61);
        restart(room);
        sortBySwaps(room);
        ui.message.Hide();
        search(room, {"harbour", "lighthouse", "keeper", "storm"});
        ASSERT_TRUE(room.IsAnswerAccepted());
        ui.message.Hide();
        clickOn(room, "FILM1");
        clickOn(room, "PROECTOR");
        ASSERT_EQ(room.GetProjectedFilm(), 0);
        ui.message.Hide();
        const auto [x, y] = c.at(room);
        ASSERT_TRUE(GetItemRect16(room.GetTargetItem()).Contains(static_cast<int16_t>(x), static_cast<int16_t>(y)));
        frame(room, x, y);
        click(room, x, y);
        EXPECT_EQ(room.GetCursorItem(), item(room, "FILM1"));
        EXPECT_EQ(room.GetProjectedFilm(), -1);
        EXPECT_FALSE(room.GetTargetItem()->IsVisible());
    }
    expectNoErrorLines({kNoSparkle});
}

TEST_F(MicroficheGalleryPlayTest, SaveInTheSecondSearchComesBack) {
    Microfiche& room = gallery("Microfiche");
    a_srand(51);
    restart(room);
    sortBySwaps(room);
    ui.message.Hide();
    search(room, {"harbour", "lighthouse", "keeper", "storm"});
    ui.message.Hide();
    viewFilm(room, 1);
    viewFilm(room, 2);
    frame(room, 0, 0);
    ASSERT_TRUE(room.IsSecondPhase());
    search(room, {"wreck", "salvage"});
    ASSERT_TRUE(room.IsAnswerAccepted());
    ui.message.Hide();
    clickOn(room, "FILM3");
    clickOn(room, "PROECTOR");
    ASSERT_EQ(room.GetProjectedFilm(), 2);
    ui.message.Hide();
    // Saved, built again from the files and loaded: the room's record and the whole game come back
    // byte for byte, and the boxes show their typed words.
    const std::vector<uint8_t> record = recordOf(room);
    const std::vector<uint8_t> game = saveGame();
    watch.watched.clear();
    Microfiche& loaded = rebuild<Microfiche>([this] { hub(); });
    ASSERT_TRUE(loadGame(game)) << log;
    EXPECT_EQ(recordOf(loaded), record);
    EXPECT_EQ(saveGame(), game) << "a loaded game saves the same bytes";
    std::vector<std::string> texts;
    std::vector<std::u16string> shown;
    for (const cEditBox& box : loaded.GetEditBoxes().GetBoxes()) {
        texts.push_back(box.GetText());
        shown.push_back(box.GetItem()->GetText());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"", "", "salvage", "wreck"}));
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"", u"", u"salvage", u"wreck"}));
    ASSERT_NE(loaded.GetEditBoxes().GetCurrent(), nullptr);
    EXPECT_EQ(loaded.GetEditBoxes().GetCurrent()->GetItem(), item(loaded, "EDITBOX2"));
    EXPECT_EQ(loaded.GetYearItem()->GetText(), u"1968");
    EXPECT_EQ(loaded.GetViewedFlags(), (std::vector<bool>{true, false}));
    EXPECT_EQ(loaded.GetProjectedFilm(), 2);
    for (const char* film : {"FILM1", "FILM2"}) {
        EXPECT_NE(std::find(loaded.GetLockedItems().begin(), loaded.GetLockedItems().end(), item(loaded, film)),
                  loaded.GetLockedItems().end())
            << film;
    }
    loaded.Enter(nullptr);
    clickScreen(loaded);
    ASSERT_EQ(loaded.GetCursorItem(), item(loaded, "FILM3"));
    const aVector2 home = loaded.HomeOf(item(loaded, "FILM3"));
    frame(loaded, static_cast<int>(home.x) + 5, static_cast<int>(home.y) + 5);
    click(loaded, static_cast<int>(home.x) + 5, static_cast<int>(home.y) + 5);
    pickReport(loaded, 3);
    viewFilm(loaded, 4);
    EXPECT_TRUE(loaded.IsWon());
    expectNoErrorLines({kNoSparkle});
}

}  // namespace
