// The microfiche room: its settings and set-up, the tile table sorted by swaps and hints, the
// streaks over placed tiles and the save block, on small rooms of the puzzle kit and on the
// gallery's two rooms.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "Rooms/Puzzles/Microfiche.h"
#include "alloc_counter.h"
#include "gallery_puzzle.h"
#include "gfx/a_particle.h"
#include "items/CSpyItem.h"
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
            return "[" + item + "]\nClass = text\nImage = pic\nFont = F\nX = " + std::to_string(x) + "\nY = " + std::to_string(y) +
                   "\nWidth = " + std::to_string(w) + "\nHeight = " + std::to_string(h) + "\n";
        };
        for (int r = 1; r <= 3; ++r) {
            for (int c = 1; c <= 3; ++c) {
                const std::string t = "T" + std::to_string(r) + std::to_string(c);
                add(t, obj(t, 20 * c, 20 * r, 20, 20));
            }
        }
        for (int n = 1; n <= 4; ++n) add("EDITBOX" + std::to_string(n), text("EDITBOX" + std::to_string(n), 100, 20 * n, 100, 10));
        add("RESULTS", text("RESULTS", 100, 120, 150, 40));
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
        std::string texts = "ANSWER1 \"No.\"\nANSWER2 \"Nothing.\"\nTRUE_ANSWER1 \"\xD0\x94\xD0\xB0\"\nTRUE_ANSWER3 \"C\"\n"
                            "TRUE_ANSWER4 \"D\"\n";
        for (const char* id : {"MSG_NOCANUSE", "MSG_CANNTUSEPROECTOR", "MSG_FILMSSORTED", "MSG_HINT1", "MSG_HINT2",
                               "MSG_HINT3", "MSG_HINT4", "ROOM_TASK2", "ROOM_TASK3"}) {
            texts += std::string(id) + " \"" + id + "\"\n";
        }
        if (!s.missingAnswer) texts += "TRUE_ANSWER2 \"B\"\n";
        writePuzzleRoom(name, ini, objects, itemsText, "", texts + s.texts);
        const std::string pictures = root + "_Locations/Puzzles/" + name + "/Images/";
        picture(pictures + "pic.png", 4, 4);
        writeText(pictures + "_images.list", "background.png 8888 8888\npic.png 8888 8888\n");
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

TEST_F(MicroficheTest, SetUpReadsEachSectionAndLeavesMissingOnesEmpty) {
    struct Case {
        const char* name;
        std::function<void(FicheSettings&)> change;
    };
    const Case cases[] = {
        {"All", [](FicheSettings&) {}},
        {"NoOptions", [](FicheSettings& s) { s.options.clear(); }},
        {"NoTable", [](FicheSettings& s) { s.table.clear(); }},
        {"NoSearch", [](FicheSettings& s) { s.search.clear(); }},
        {"NoProector", [](FicheSettings& s) { s.proector.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FicheSettings s;
        s.missingAnswer = true;
        c.change(s);
        log.clear();
        Microfiche& room = fiche(s, c.name);
        const std::string name = c.name;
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
            EXPECT_TRUE(room.GetResultLines().empty());
            EXPECT_TRUE(room.GetTrueAnswers1().empty());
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
        EXPECT_EQ(room.GetBatchSizes(), (name == "NoSearch" ? std::vector<int32_t>{} : std::vector<int32_t>{1, 1}));
        EXPECT_EQ(room.GetFilms().size(), name == "NoProector" ? 0u : 2u);
        EXPECT_EQ(room.GetFinalReports().size(), name == "NoProector" ? 0u : 2u);
        // After Reset the projector, its screen and the submit button are disabled (until sorted).
        room.Reset();
        for (const char* id : {"TARGET", "PROECTOR", "BTN_SUBMIT"}) EXPECT_TRUE(item(room, id)->IsDisabled()) << id;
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
    if (!alloc_counter::available()) GTEST_SKIP() << "needs the sanitizer allocator";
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

TEST_F(MicroficheTest, MissingTileAndMissingResultsPlayWithoutACrash) {
    FicheSettings s;
    s.missing = {"T22", "RESULTS"};
    Microfiche& room = fiche(s);
    EXPECT_EQ(room.GetTiles().size(), 8u);
    EXPECT_EQ(room.GetResultsItem(), nullptr);
    EXPECT_EQ(item(room, "T22"), nullptr);
    for (unsigned seed = 1; seed <= 20; ++seed) {
        a_srand(seed);
        restart(room);
    }
    for (int i = 0; i < 20 && !room.IsTableSorted(); ++i) hint(room);
    // The pairs that named the missing tile kept their tiles in place: sorting may stop short; the
    // room answers every hint without a crash either way.
    for (int i = 0; i < 30; ++i) frame(room, 0, 0);
    SUCCEED();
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
    Microfiche& gallery(const std::string& name) {
        gametest::PersonageBuilder builder = game.personage(kHero, true);
        for (int r = 1; r <= 3; ++r) {
            for (int c = 1; c <= 3; ++c) builder.item(name + ":TILE" + std::to_string(r) + std::to_string(c)).useTo({"ONESELF"});
        }
        for (const char* it : {"PROECTOR", "TARGET", "BTN_SUBMIT", "EDITBOX1", "EDITBOX2", "EDITBOX3", "EDITBOX4"}) {
            builder.item(name + ":" + it).useTo({"ONESELF"});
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
    Microfiche& loaded = roundTripKeepingInventory<Microfiche>();
    loaded.Enter(nullptr);
    EXPECT_FALSE(loaded.IsSetupPending());
    sortBySwaps(loaded);
    expectSorted(loaded, "MicroficheNotes");
    expectNoErrorLines({kNoSparkle});
}

}  // namespace
