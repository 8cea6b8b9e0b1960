#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "Investigation/CSpyEventBase.h"
#include "Investigation/CSpyMain.h"
#include "Dialogs/CDialogSpyGamePanel.h"
#include "Rooms/Base/CRoomBase.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObject.h"
#include "Rooms/Puzzles/BowlOfBatter.h"
#include "Rooms/Puzzles/LockerNumber.h"
#include "a_resmanager.h"
#include "Shell/cMain.h"
#include "gfx/a_bmp_writer.h"
#include "gfx/a_image_decoders.h"
#include "gui_server.h"
#include "gui_slider.h"
#include "gui_widget.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"
#include "screen_reading.h"
#include "util/a_file.h"
#include "util/a_payload.h"
#include "util/a_save_load_codec.h"

namespace {

using namespace playthrough;

constexpr float kMusicVolume = 0.25f;  // where the script drags the music slider (from 0.5)

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The events of the story done, in the order the file lists them.
std::vector<const CSpyEventBase*> eventsDone(PlaythroughDriver& run) {
    CSpyEventsManager& events = spyMain(run).GetInvestigation().GetEventsManager();
    std::vector<const CSpyEventBase*> done;
    for (std::size_t i = 0; i < events.GetEventCount(); ++i) {
        if (const CSpyEventBase* event = events.GetEventAt(i); event != nullptr && event->IsCompleted()) {
            done.push_back(event);
        }
    }
    return done;
}

// Every window of the screen's root seen shown, across the starts of a run: a probe adds them
// each frame and describes nothing, so the trace does not change.
void watchWindows(PlaythroughDriver& run, std::set<std::string>& seen) {
    run.addProbe("windows", [&seen] {
        if (const GUI::Server* server = GUI::Server::getSingletonPtr(); server != nullptr && server->GetRoot() != nullptr) {
            for (const GUI::Widget* window : server->GetRoot()->GetChildren()) {
                if (window->IsVisible(true)) seen.insert(window->GetName());
            }
        }
        return std::string();
    });
}

// The classes of the events done, in the order the file lists them.
std::vector<std::string> eventClassesDone(PlaythroughDriver& run) {
    std::vector<std::string> classes;
    for (const CSpyEventBase* event : eventsDone(run)) classes.emplace_back(event->GetClassName());
    return classes;
}

// ---- the pictures drawn

// Pixels of the gold the end screen's banner is lettered and framed in, between two rows.
int goldPixels(const std::vector<uint32_t>& screen, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < PlaythroughDriver::kScreenWidth; ++x) {
            const Rgb p = pixelAt(screen, x, y);
            count += p.r > 190 && p.g > 150 && p.b < 150 && p.r > p.b + 80;
        }
    }
    return count;
}

// The notepad as the panel laid it out in the last frame: every line written in full inside its
// box and on the notepad, no two lines over each other and no task listed twice. Empty when all is
// well.
std::string notepadFaults(PlaythroughDriver& run) {
    CDialogSpyGamePanel& panel = spyMain(run).GetInterface().panel;
    const std::vector<CDialogSpyGamePanel::NotepadLine> lines = panel.GetNotepadLines();
    std::string faults;
    const GUI::Widget* notepad = run.findWidget("SpyGameInterface/PersonagesNotepads");
    const aRect sheet = notepad != nullptr ? notepad->GetScreenRect() : aRect{};
    const auto name = [](const CDialogSpyGamePanel::NotepadLine& l) {
        return "\"" + toUtf8(l.text) + "\" (" + std::to_string(static_cast<int>(l.y)) + "+" +
               std::to_string(static_cast<int>(l.height)) + ")";
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& a = lines[i];
        if (a.height < 1.0f) faults += name(a) + " has no height; ";
        if (a.y < a.boxY - 0.5f || a.y + a.height > a.boxY + a.boxHeight + 0.5f) faults += name(a) + " cut off by its box; ";
        if (a.y < sheet.y || a.y + a.height > sheet.y + sheet.height) faults += name(a) + " off the notepad; ";
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            const auto& b = lines[j];
            if (a.y < b.y + b.height - 0.5f && b.y < a.y + a.height - 0.5f && a.x < b.x + b.width && b.x < a.x + a.width) {
                faults += name(a) + " over " + name(b) + "; ";
            }
            if (!a.heading && !b.heading && a.text == b.text) faults += name(a) + " listed twice; ";
        }
    }
    return faults;
}

// The notepad's line of that text, as laid out in the last frame; null when there is none.
const CDialogSpyGamePanel::NotepadLine* notepadLine(const std::vector<CDialogSpyGamePanel::NotepadLine>& lines,
                                                    const std::u16string& text) {
    for (const auto& line : lines) {
        if (line.text == text) return &line;
    }
    return nullptr;
}

// Whether a dark stroke runs across the line on the screen: a row of its box dark over 80 % of
// its width.
bool struckThrough(const std::vector<uint32_t>& screen, const CDialogSpyGamePanel::NotepadLine& line) {
    for (int y = static_cast<int>(line.y); y < static_cast<int>(line.y + line.height); ++y) {
        int dark = 0;
        const int width = static_cast<int>(line.width);
        for (int x = static_cast<int>(line.x); x < static_cast<int>(line.x) + width; ++x) dark += pixelAt(screen, x, y).sum() < 150;
        if (dark * 5 > width * 4) return true;
    }
    return false;
}

// After the intro, the key: picked, identified by Quenna, and back in the study.
void playTheOpening(PlaythroughDriver& run) {
    playTheIntro(run);
    if (::testing::Test::HasFatalFailure()) return;
    CInvestigation& investigation = spyMain(run).GetInvestigation();

    // No message of the study came up over the movie; the key lies in the room, inside the room's
    // area.
    EXPECT_FALSE(investigation.IsMessageVisible()) << run.where();
    keepScreen(run, "study_after_movie");
    const CSpyItem* key = run.shownItem("Key");
    ASSERT_NE(key, nullptr) << run.where();
    const aRect r = key->GetObject()->GetRect();
    const aRect& area = investigation.GetRoomArea();
    EXPECT_TRUE(r.x >= area.x && r.y >= area.y && r.x + r.width <= area.x + area.width &&
                r.y + r.height <= area.y + area.height)
        << r.x << "," << r.y << " " << r.width << "x" << r.height;

    // A click on the key picks it; it has a text of its own, so the pick dialog shows it first, and
    // after "Continue" it is in the detective's inventory.
    run.clickAt(r.x + r.width / 2, r.y + r.height / 2);
    ASSERT_TRUE(run.waitUntil("the key's pick dialog",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_PICK_ITEM); }));
    ASSERT_TRUE(run.clickWidget("PickItem/Continue"));
    ASSERT_TRUE(run.waitUntil("the key in the inventory", [&] {
        CPersonage* detective = currentPersonage(run);
        return detective != nullptr && detective->GetInventory().HasItem("Key");
    }));
    // Quenna identifies the key; "Continue" goes back to the study.
    ASSERT_TRUE(run.waitUntil("the key identified",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_ITEM_IDENT); }));
    ASSERT_TRUE(run.clickWidget("ItemIdent/Continue"));
    ASSERT_TRUE(run.waitUntil("back in the study", [&] { return inInvestigationState(run, CInvestigation::STATE_PLAY); }));
}

// After the identification: the drawer Quenna pointed at holds the letter, an evidence.
void playTheDrawer(PlaythroughDriver& run) {
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(run.waitUntil("the drawer shown", [&] { return run.shownItem("Drawer") != nullptr; }));
    if (run.shownItem("Letter") == nullptr) {
        ASSERT_TRUE(clickShownItem(run, "Drawer"));
        ASSERT_TRUE(run.waitUntil("the letter shown", [&] { return run.shownItem("Letter") != nullptr; }));
    }
    ASSERT_TRUE(clickShownItem(run, "Letter"));
    ASSERT_TRUE(run.waitUntil("the letter's evidence dialog",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_PICK_EVIDENCE); }));
    ASSERT_TRUE(run.clickWidget("PickEvidence/Continue"));
    ASSERT_TRUE(run.waitUntil("back in the study after the letter",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_PLAY); }));
    EXPECT_EQ(run.shownItem("Letter"), nullptr) << run.where();
}

// The bell rung: its line of the story is done and the ledger turns up; a click on it shows the
// ledger's card.
void playTheBell(PlaythroughDriver& run) {
    ASSERT_TRUE(closeMessage(run));
    EXPECT_EQ(run.shownItem("Ledger"), nullptr);
    ASSERT_TRUE(clickShownItem(run, "Bell"));
    ASSERT_TRUE(run.waitUntil("the ledger shown", [&] { return run.shownItem("Ledger") != nullptr; }));
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(waitForPlayIn(run, "Study"));
    ASSERT_TRUE(clickShownItem(run, "Ledger"));
    ASSERT_TRUE(run.waitUntil("the ledger's card",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_INV_CARD); }));
    ASSERT_TRUE(run.clickWidget("InvCard/Continue"));
    ASSERT_TRUE(run.waitUntil("back in the study after the card",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_PLAY); }));
}

// The desk's close-up from the study: both switches set, the alarm display answers, the lens
// taken; the panel's back button returns to the study.
void playTheDesk(PlaythroughDriver& run) {
    ASSERT_TRUE(closeMessage(run));
    // A point of the study outside the close-up's frame: the close-up darkens it to about 79/255.
    constexpr int kOutX = 250, kOutY = 120;
    keepScreen(run, "study");
    EXPECT_EQ(notepadFaults(run), "");
    const std::vector<uint32_t> study = run.readScreen();
    ASSERT_FALSE(study.empty());
    ASSERT_TRUE(enterByItem(run, "Desk", "DeskCU")) << shownItems(run);
    ASSERT_TRUE(closeMessage(run));
    {
        const std::vector<uint32_t> desk = run.readScreen();
        ASSERT_FALSE(desk.empty());
        const Rgb lit = pixelAt(study, kOutX, kOutY), dark = pixelAt(desk, kOutX, kOutY);
        keepScreen(run, "closeup_desk");
        ASSERT_GT(lit.sum(), 90);
        EXPECT_NEAR(dark.sum(), lit.sum() * 79 / 255, 12) << lit.sum();
        // The close-up itself shows as its picture: neither darkened nor under its frame.
        const aVector2 at = run.currentRoom()->GetPos();
        const aImageBuffer picture = demoPicture("_Locations/CloseUps/DeskCU/Images/background.png");
        ASSERT_GT(picture.width, 0);
        EXPECT_GT(pictureShown(desk, picture, static_cast<int>(at.x), static_cast<int>(at.y)), 0.75);
        EXPECT_EQ(notepadFaults(run), "");
    }
    CPersonage* detective = currentPersonage(run);
    ASSERT_NE(detective, nullptr);
    EXPECT_FALSE(detective->IsRoomFindListDone("DeskCU"));
    ASSERT_TRUE(clickShownItem(run, "SwitchA"));
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(clickShownItem(run, "SwitchB"));
    ASSERT_TRUE(closeMessage(run));
    run.frames(3);
    EXPECT_TRUE(detective->IsRoomFindListDone("DeskCU")) << shownItems(run);
    ASSERT_TRUE(clickShownItem(run, "Lens"));
    ASSERT_TRUE(run.waitUntil("the lens's pick dialog",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_PICK_ITEM); }));
    ASSERT_TRUE(run.clickWidget("PickItem/Continue"));
    ASSERT_TRUE(run.waitUntil("the lens in the inventory", [&] { return detective->GetInventory().HasItem("Lens"); }));
    ASSERT_TRUE(waitForPlayIn(run, "DeskCU"));
    ASSERT_TRUE(enterByButton(run, "BackBtnPanel/Back", "Study"));
}

// The evidence box from the panel: the letter found in the drawer lies there.
void playTheEvidenceBox(PlaythroughDriver& run) {
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(enterByButton(run, "SpyGameInterface/Evidences", "EvidenceBox", CInvestigation::STATE_INV_DOCKETS));
    EXPECT_NE(run.shownItem("Letter"), nullptr) << shownItems(run);
    EXPECT_EQ(run.shownItem("Photo"), nullptr) << shownItems(run);
    ASSERT_TRUE(enterByButton(run, "BackBtnPanel/Back", "Study"));
}

// The board of cards from the panel: the ledger's card page opened through its tab and shut.
void playTheCards(PlaythroughDriver& run) {
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(enterByButton(run, "SpyGameInterface/Clues", "InvCards", CInvestigation::STATE_INV_CARDS));
    EXPECT_EQ(run.shownItem("ICO_Ledger"), nullptr) << shownItems(run);
    ASSERT_TRUE(clickShownItem(run, "OPEN_PAGE1"));
    ASSERT_TRUE(run.waitUntil("the ledger's card page", [&] { return run.shownItem("ICO_Ledger") != nullptr; }))
        << shownItems(run);
    // The page's sheet opens with it, under the card's thumbnail.
    run.frames(2);
    {
        keepScreen(run, "cards");
        const CSpyItem* page = run.shownItem("PAGE1_OPENED");
        ASSERT_NE(page, nullptr) << shownItems(run);
        const aRect r = page->GetObject()->GetRect();
        const aImageBuffer picture = demoPicture("_Locations/Global/InvCards/Images/page_opened.png");
        ASSERT_GT(picture.width, 0);
        EXPECT_GT(pictureShown(run.readScreen(), picture, r.x, r.y), 0.75);
    }
    ASSERT_TRUE(clickShownItem(run, "CLOSE_PAGE1"));
    ASSERT_TRUE(run.waitUntil("the card page shut", [&] { return run.shownItem("ICO_Ledger") == nullptr; }))
        << shownItems(run);
    ASSERT_TRUE(enterByButton(run, "BackBtnPanel/Back", "Study"));
}

// The key taken from the inventory strip onto the mouse and used on the hall door: the door
// opens and the story jumps to the hall.
void playTheDoor(PlaythroughDriver& run) {
    ASSERT_TRUE(closeMessage(run));
    CInvestigation& investigation = spyMain(run).GetInvestigation();
    CPersonage* detective = currentPersonage(run);
    ASSERT_NE(detective, nullptr);
    CInventory& inventory = detective->GetInventory();
    const CSpyItem* key = inventory.GetItem("Key");
    ASSERT_NE(key, nullptr) << run.where();
    const aRect& strip = inventory.GetArea();
    run.clickAt(static_cast<int>(key->GetPos().x) + key->GetRoundedWidth() / 2, strip.y + strip.height / 2);
    ASSERT_TRUE(run.waitUntil("the key on the mouse", [&] { return carrying(run, "Key"); }));
    EXPECT_FALSE(inventory.HasItem("Key"));
    const int32_t scoreBefore = spyMain(run).GetInterface().panel.GetScore();
    ASSERT_TRUE(clickShownItem(run, "HallDoor"));
    ASSERT_TRUE(run.waitUntil("in the hall", [&] {
        return run.shellState() == cMainShell::STATE_GAME && investigation.GetCurrentRoomName() == "Hall";
    }));
    // The key's use and the opened door both scored.
    EXPECT_EQ(spyMain(run).GetInterface().panel.GetScore(), scoreBefore + 20 + 100);
    EXPECT_FALSE(inventory.HasItem("Key"));

    // The hall's word first; once it is closed Quenna's photo turns up; "Continue" goes on in the hall.
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(run.waitUntil("the photo's event",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_EVENT_FOR_ITEM); }));
    ASSERT_TRUE(run.clickWidget("EventForItem/Continue"));
    ASSERT_TRUE(playOnClosingTips(run, "Hall"));
    ASSERT_TRUE(closeMessage(run));
}

// The shelf's close-up from the hall: the cup taken onto the mouse and held over each mug until
// it is full; with both full the cup goes home by itself.
void playTheShelf(PlaythroughDriver& run) {
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(enterByItem(run, "ShelfZoom", "ShelfCU")) << shownItems(run);
    ASSERT_TRUE(closeMessage(run));
    {
        const aVector2 at = run.currentRoom()->GetPos();
        keepScreen(run, "closeup_shelf");
        const aImageBuffer picture = demoPicture("_Locations/CloseUps/ShelfCU/Images/background.png");
        ASSERT_GT(picture.width, 0);
        EXPECT_GT(pictureShown(run.readScreen(), picture, static_cast<int>(at.x), static_cast<int>(at.y)), 0.75);
        EXPECT_EQ(notepadFaults(run), "");
    }
    CPersonage* detective = currentPersonage(run);
    ASSERT_NE(detective, nullptr);
    EXPECT_FALSE(detective->IsRoomFindListDone("ShelfCU"));
    // A mug clicked before the cup is taken says what it wants.
    ASSERT_TRUE(clickShownItem(run, "MugA"));
    ASSERT_TRUE(run.waitUntil("the mug's word", [&] { return spyMain(run).GetInvestigation().IsMessageVisible(); }));
    EXPECT_EQ(toUtf8(widgetText(run, "Message/text")), "The mug is empty. I need something to fill it with.");
    takeTheCup(run);
    if (::testing::Test::HasFatalFailure()) return;
    for (const char* mug : {"MugA", "MugB"}) {
        const CSpyItem* target = run.shownItem(mug);
        ASSERT_NE(target, nullptr) << shownItems(run);
        const aRect r = target->GetObject()->GetRect();
        run.holdAt(r.x + r.width / 2, r.y + r.height / 2, 60);  // the fill time is 2 s
        ASSERT_TRUE(closeMessage(run));
    }
    ASSERT_TRUE(run.waitUntil("both mugs full", [&] {
        return run.shownItem("MugAFull") != nullptr && run.shownItem("MugBFull") != nullptr;
    })) << shownItems(run);
    EXPECT_NE(run.shownItem("Cup"), nullptr) << shownItems(run);
    run.frames(3);
    EXPECT_TRUE(detective->IsRoomFindListDone("ShelfCU")) << shownItems(run);
    ASSERT_TRUE(enterByButton(run, "BackBtnPanel/Back", "Hall"));
}

// The hall's search: the coins, both halves of the spectacles and the hidden objects drawn for
// the detective; the coins are spent at once, and the finished search goes to the map.
void playTheHallSearch(PlaythroughDriver& run) {
    ASSERT_TRUE(closeMessage(run));
    CPersonage* detective = currentPersonage(run);
    ASSERT_NE(detective, nullptr);
    std::vector<std::string> hidden;
    for (const CFindItemsGroup& line : detective->GetRoomInfo("Hall").iSpyList) {
        for (const CFindItem& item : line.items) hidden.push_back(item.name);
    }
    ASSERT_EQ(hidden.size(), 4u);
    CInvestigation& investigation = spyMain(run).GetInvestigation();

    // The panel's hint button spends a hint: an item still to find sparkles.
    CDialogSpyGamePanel& panel = spyMain(run).GetInterface().panel;
    const int32_t hints = panel.GetHintsCount();
    ASSERT_GT(hints, 0);
    EXPECT_EQ(notepadFaults(run), "");
    const std::vector<uint32_t> before = run.readScreen();
    ASSERT_TRUE(run.clickWidget("SpyGameInterface/Hints"));
    ASSERT_TRUE(run.waitUntil("a hint shown", [&] { return !run.currentRoom()->GetActiveHints().empty(); }));
    EXPECT_EQ(panel.GetHintsCount(), hints - 1);
    // A second on, a ring of gold stars turns round the item: pixels of the room turned gold.
    run.frames(25);
    {
        const std::vector<uint32_t> after = run.readScreen();
        keepScreen(run, "hall_hint");
        ASSERT_FALSE(after.empty());
        ASSERT_FALSE(before.empty());
        const auto gold = [](Rgb p) { return p.r > 220 && p.g > 160 && p.b < 130; };
        const aRect& area = investigation.GetRoomArea();
        int turned = 0;
        for (int y = area.y; y < area.y + area.height; ++y) {
            for (int x = area.x; x < area.x + area.width; ++x) {
                turned += gold(pixelAt(after, x, y)) && !gold(pixelAt(before, x, y));
            }
        }
        EXPECT_GT(turned, 200);
    }

    // Quenna's photo is an evidence with a text: its dialog shows it, and it goes to the box.
    ASSERT_TRUE(clickShownItem(run, "Photo"));
    ASSERT_TRUE(run.waitUntil("the photo's evidence dialog",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_PICK_EVIDENCE); }));
    ASSERT_TRUE(run.clickWidget("PickEvidence/Continue"));
    ASSERT_TRUE(waitForPlayIn(run, "Hall"));

    for (const char* coin : {"Coin_1", "Coin_2"}) ASSERT_TRUE(pickShownItem(run, coin));
    ASSERT_TRUE(run.waitUntil("the coins spent", [&] {
        return !detective->GetInventory().HasItem("Coin_1") && !detective->GetInventory().HasItem("Coin_2");
    }));
    for (const char* half : {"SPECTACLES_L", "SPECTACLES_R"}) ASSERT_TRUE(pickShownItem(run, half));
    EXPECT_FALSE(detective->IsRoomFindListDone("Hall"));
    for (const std::string& name : hidden) ASSERT_TRUE(pickShownItem(run, name));
    ASSERT_TRUE(run.waitUntil("the search finished",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_SEARCH_FINISH); }))
        << shownItems(run);
    EXPECT_TRUE(detective->IsRoomFindListDone("Hall"));
    ASSERT_TRUE(run.clickWidget("SearchFinish/Ok"));
    ASSERT_TRUE(run.waitUntil("the map", [&] { return inInvestigationState(run, CInvestigation::STATE_GLOBAL_MAP); }));
    EXPECT_EQ(investigation.GetCurrentRoomName(), "GlobalMap");
}

// On the map Quenna calls: the phone rings, she takes over with the lens, and the map shows her
// place, Hestry-Vane, where she and the detective talk.
void playTheCall(PlaythroughDriver& run) {
    CInvestigation& investigation = spyMain(run).GetInvestigation();
    ASSERT_TRUE(run.waitUntil("the phone call", [&] { return inInvestigationState(run, CInvestigation::STATE_PHONE); }));
    run.frames(10);
    keepScreen(run, "phone_call");
    ASSERT_TRUE(readThrough(run, "PhoneRing/Continue", CInvestigation::STATE_PHONE));
    // The help on the new personage comes first.
    ASSERT_TRUE(run.waitUntil("the help on Quenna",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_HELP_PERS); }));
    ASSERT_TRUE(readThrough(run, "PersonagesHelp/Continue", CInvestigation::STATE_HELP_PERS));
    ASSERT_TRUE(run.waitUntil("the map for Quenna",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_GLOBAL_MAP); }));
    CPersonage* quenna = currentPersonage(run);
    ASSERT_NE(quenna, nullptr);
    EXPECT_EQ(quenna->GetName(), "Quenna");
    EXPECT_TRUE(quenna->GetInventory().HasItem("Lens"));
    EXPECT_EQ(run.shownItem("LOC_STUDY"), nullptr) << shownItems(run);
    // Resting over the place shows its name in the hint balloon.
    const aRect place = run.shownItem("LOC_HESTRY")->GetObject()->GetRect();
    run.moveTo(place.x + place.width / 2, place.y + place.height / 2);
    ASSERT_TRUE(run.waitUntil("the hint balloon over Hestry-Vane", [&] { return run.isShown("Hint"); }));
    ASSERT_TRUE(clickShownItem(run, "LOC_HESTRY"));
    ASSERT_TRUE(run.waitUntil("the talk in Hestry-Vane", [&] {
        return inInvestigationState(run, CInvestigation::STATE_PERSONAGES_DIALOG) &&
               investigation.GetCurrentRoomName() == "Hestry-Vane";
    }));
    // Each click shows the next phrase; after the last one the room plays.
    for (int phrase = 0; phrase < 12 && inInvestigationState(run, CInvestigation::STATE_PERSONAGES_DIALOG); ++phrase) {
        keepScreen(run, ("talk_" + std::to_string(phrase)).c_str());
        run.clickAt(600, 300);
    }
    ASSERT_TRUE(playOnClosingTips(run, "Hestry-Vane"));
}

// Whether the picture is drawn standing on the place: its foot in the place's rows, its middle over
// the place's columns.
bool standsOn(const std::vector<uint32_t>& screen, const aImageBuffer& picture, const aRect& place) {
    if (picture.width == 0) return false;
    for (int y = place.y; y <= place.y + place.height; ++y) {
        for (int x = place.x; x <= place.x + place.width; ++x) {
            if (pictureShown(screen, picture, x - picture.width / 2, y - picture.height, 4) > 0.9) return true;
        }
    }
    return false;
}

// Quenna puts the vase and the book back in their places; then the portrait shows, and a look at
// it finishes the place.
void playHestryVane(PlaythroughDriver& run) {
    ASSERT_TRUE(closeMessage(run));
    CPersonage* quenna = currentPersonage(run);
    ASSERT_NE(quenna, nullptr);
    EXPECT_EQ(run.shownItem("Portrait"), nullptr);
    // Where the empty places are drawn before the things are put on them.
    std::map<std::string, aRect> places;
    for (const char* spot : {"VaseSpot", "BookSpot"}) {
        const CSpyItem* place = run.shownItem(spot);
        ASSERT_NE(place, nullptr) << spot;
        places[spot] = drawnRect(*place);
    }
    for (const auto& [item, spot] : {std::pair{"Vase", "VaseSpot"}, std::pair{"Book", "BookSpot"}}) {
        ASSERT_TRUE(clickShownItem(run, item));
        ASSERT_TRUE(run.waitUntil(std::string(item) + " on the mouse", [&] { return carrying(run, item); }))
            << shownItems(run);
        ASSERT_TRUE(clickShownItem(run, spot));
        ASSERT_TRUE(run.waitUntil(std::string(item) + " put back", [&] {
            const CRoomBase* room = run.currentRoom();
            return room != nullptr && room->GetCursorItem() == nullptr;
        })) << shownItems(run);
        ASSERT_TRUE(closeMessage(run));
        EXPECT_EQ(notepadFaults(run), "") << item;
    }
    // The vase's line of her investigation's tasks is struck through.
    run.frames(2);
    {
        const std::vector<CDialogSpyGamePanel::NotepadLine> lines = spyMain(run).GetInterface().panel.GetNotepadLines();
        const CDialogSpyGamePanel::NotepadLine* vase = notepadLine(lines, u"Put the vase back");
        ASSERT_NE(vase, nullptr);
        EXPECT_TRUE(vase->done);
        keepScreen(run, "notepad_quenna");
        EXPECT_TRUE(struckThrough(run.readScreen(), *vase));
    }
    ASSERT_TRUE(run.waitUntil("the portrait shown", [&] { return run.shownItem("Portrait") != nullptr; }))
        << shownItems(run);
    // Each thing put back stands on its place, drawn as it was before it was taken.
    run.frames(2);
    {
        const std::vector<uint32_t> screen = run.readScreen();
        keepScreen(run, "hestry_vane_put");
        const char* folder = "_Locations/Rooms/Hestry-Vane/Images/";
        for (const auto& [picture, spot] : {std::pair{"vase", "VaseSpot"}, std::pair{"book", "BookSpot"}}) {
            EXPECT_TRUE(standsOn(screen, demoPicture(std::string(folder) + picture + ".png"), places[spot])) << picture;
        }
    }
    ASSERT_TRUE(clickShownItem(run, "Portrait"));
    ASSERT_TRUE(run.waitUntil("Hestry-Vane finished",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_LOCATION_FINISH); }));
    EXPECT_TRUE(quenna->IsRoomFindListDone("Hestry-Vane"));
    ASSERT_TRUE(run.clickWidget("LocFinish/Ok"));
}

// The investigation won: its end screen, then the credits, and back in the main menu. The classes
// of the events done are kept before the investigation is closed.
void playTheEnd(PlaythroughDriver& run, std::vector<std::string>& eventClasses) {
    const std::vector<uint32_t> map = run.readScreen();
    ASSERT_TRUE(run.waitUntil("the end screen",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_INVESTIGATION_WIN); }));
    // Two seconds on, the banner stands grown over the dimmed map.
    run.frames(50);
    {
        const std::vector<uint32_t> end = run.readScreen();
        ASSERT_FALSE(end.empty());
        ASSERT_FALSE(map.empty());
        const int banner = goldPixels(end, 300, 468);
        EXPECT_GT(banner, 2000);
        EXPECT_GT(banner, 3 * goldPixels(map, 300, 468));
        EXPECT_LT(pixelAt(end, 600, 30).sum(), pixelAt(map, 600, 30).sum());
    }
    EXPECT_EQ(spyMain(run).GetInvestigation().GetCurrentRoomName(), "GlobalMap");
    // The end screen runs its course by itself; the credits follow and roll until a click.
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_CREDITS, 500));
    EXPECT_EQ(spyMain(run).GetInvestigation().GetState(), CInvestigation::STATE_FINISHED);
    eventClasses = eventClassesDone(run);
    run.frames(25);
    ASSERT_EQ(run.shellState(), cMainShell::STATE_CREDITS) << run.where();
    run.clickAt(512, 384);
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
    ASSERT_TRUE(run.waitUntil("the main menu back", [&] { return run.isShown("MainMenu/Play"); }));
}

// Plays the steps of the story in turn; false at the first that fails fatally.
bool playSteps(PlaythroughDriver& run, std::initializer_list<void (*)(PlaythroughDriver&)> steps) {
    for (auto step : steps) {
        step(run);
        if (::testing::Test::HasFatalFailure()) return false;
    }
    return true;
}

// What the game held when it was saved and left.
struct SavedGame {
    int32_t score = -1;
    std::vector<std::string> inventory;  // the detective's quest items held
    std::string taskLines;               // every line of the detective's find lists, with its marks
    std::vector<std::string> events;     // the names of the events done, in file order
};

// What the game holds now, as the save must keep it.
SavedGame gameRecord(PlaythroughDriver& run) {
    static const char* const kQuestItems[] = {"Key",          "Lens",         "Coin_1", "Coin_2", "SPECTACLES_L",
                                              "SPECTACLES_R", "Letter",       "Ledger", "Photo",  "Cup"};
    SavedGame record;
    record.score = spyMain(run).GetInterface().panel.GetScore();
    CPersonage* detective = currentPersonage(run);
    if (detective == nullptr) return record;
    for (const char* item : kQuestItems) {
        if (detective->GetInventory().HasItem(item)) record.inventory.emplace_back(item);
    }
    for (auto& [room, info] : detective->GetRoomInfos()) {
        record.taskLines += room + ":";
        for (const CFindItemsGroup& line : info.findList) {
            for (const CFindItem& item : line.items) {
                record.taskLines += " " + item.name + "=" + std::to_string(item.picked) + std::to_string(item.clicked) +
                                    std::to_string(item.used);
            }
        }
        record.taskLines += "\n";
    }
    for (const CSpyEventBase* event : eventsDone(run)) record.events.push_back(event->GetName());
    return record;
}

// The first start on the demo: past the splash screens, the player "Tester" is created; the script
// visits the options (moving the music slider and applying), the help and the credits, then
// "Play": the story from the study through both close-ups, the evidence box and the card board
// into the hall, where the game is saved and left through the in-game menu; "Exit" ends the
// program. Fatal failures end it; the caller checks.
void playFirstStart(PlaythroughDriver& run, const PlaythroughWorld& world, SavedGame& saved) {
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.skipSplash());

    // The menus come up with the create-profile dialog over them: the first start has no player.
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_PROFILES));
    ASSERT_EQ(run.game().getProfiles().GetDialogMode(), ProfilesManager::DIALOG_CREATE_FIRST);
    ASSERT_TRUE(run.isShown("create_new_profile/name")) << run.where();
    ASSERT_TRUE(run.typeText(u"Tester"));
    keepScreen(run, "create_profile");
    EXPECT_EQ(widgetText(run, "create_new_profile/name"), u"Tester");
    run.pressKey(playthrough::kEnter);
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
    EXPECT_EQ(g_currentPlayer.name, "Tester");
    EXPECT_EQ(widgetText(run, "MainMenu/UserName"), u"Tester");
    EXPECT_FALSE(run.isShown("create_new_profile"));
    EXPECT_TRUE(std::filesystem::exists(world.userDataPath("Zentha_profiles.dat")));

    // The menu is drawn over its moving background: a second later much of the screen changed.
    {
        const std::vector<uint32_t> before = run.readScreen();
        ASSERT_FALSE(before.empty());
        run.frames(25);
        const std::vector<uint32_t> after = run.readScreen();
        ASSERT_EQ(after.size(), before.size());
        std::size_t changed = 0;
        std::set<uint32_t> colours;
        for (std::size_t i = 0; i < after.size(); ++i) {
            changed += (after[i] & 0xFFFFFF) != (before[i] & 0xFFFFFF);
            if (i % 97 == 0) colours.insert(after[i] & 0xFFFFFF);
        }
        EXPECT_GT(changed, after.size() / 10);
        EXPECT_GT(colours.size(), 50u);
    }

    keepScreen(run, "main_menu");
    // Options: the music slider from the middle to a quarter, then "Apply".
    ASSERT_TRUE(run.clickWidget("MainMenu/Options"));
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_OPTIONS));
    ASSERT_TRUE(run.waitUntil("the options shown", [&] { return run.isShown("OptionsMenu"); }));
    const auto* music = dynamic_cast<const GUI::Slider*>(run.findWidget("OptionsMenu/music_vol"));
    ASSERT_NE(music, nullptr);
    EXPECT_FLOAT_EQ(music->GetSliderPosition(), 0.5f);
    // Every control is drawn on the dialog's panel: the sliders' knobs, the boxes and the buttons.
    run.frames(2);
    {
        const std::vector<uint32_t> options = run.readScreen();
        keepScreen(run, "options");
        ASSERT_FALSE(options.empty());
        const auto goldAt = [&](const char* path, int dx, int dy) {
            const aRect r = run.findWidget(path)->GetScreenRect();
            const Rgb p = pixelAt(options, r.x + dx, r.y + dy);
            return p.r > 150 && p.g > 100 && p.b < 130 && p.r > p.b + 60;
        };
        for (const char* thumb : {"OptionsMenu/sound_vol_auto_thumb", "OptionsMenu/ambient_vol_auto_thumb",
                                  "OptionsMenu/music_vol_auto_thumb"}) {
            EXPECT_TRUE(goldAt(thumb, 10, 10)) << thumb;
        }
        for (const char* box : {"OptionsMenu/fullscreen", "OptionsMenu/show_tips"}) EXPECT_TRUE(goldAt(box, 1, 15)) << box;
        for (const char* button : {"OptionsMenu/btn_apply", "OptionsMenu/btn_cancel"}) {
            EXPECT_TRUE(goldAt(button, 50, 1)) << button;
        }
        const aRect window = run.findWidget("OptionsMenu")->GetScreenRect();
        const Rgb panel = pixelAt(options, window.x + window.width / 2, window.y + 300);
        EXPECT_TRUE(panel.b > panel.r && panel.sum() < 200) << panel.r << "," << panel.g << "," << panel.b;
    }
    const int free = music->GetWidth() - run.findWidget("OptionsMenu/music_vol_auto_thumb")->GetWidth();
    ASSERT_TRUE(run.dragWidget("OptionsMenu/music_vol_auto_thumb", -free / 4, 0));
    EXPECT_NEAR(music->GetSliderPosition(), kMusicVolume, 0.01f);
    EXPECT_FLOAT_EQ(g_currentPlayer.musicVolume, 0.5f);  // not before "Apply"
    ASSERT_TRUE(run.clickWidget("OptionsMenu/btn_apply"));
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
    EXPECT_NEAR(g_currentPlayer.musicVolume, kMusicVolume, 0.01f);
    EXPECT_FALSE(run.isShown("OptionsMenu"));
    run.frames(5);
    ASSERT_EQ(run.shellState(), cMainShell::STATE_MAIN_MENU) << run.where();

    // Help: its picture until a click.
    ASSERT_TRUE(run.clickWidget("MainMenu/Help"));
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_HELP));
    run.frames(5);
    ASSERT_EQ(run.shellState(), cMainShell::STATE_HELP) << run.where();
    {
        // The help picture fills the screen.
        keepScreen(run, "help");
        const aImageBuffer help = demoPicture("Images/Help_screen.png");
        EXPECT_EQ(help.width, PlaythroughDriver::kScreenWidth);
        EXPECT_EQ(help.height, PlaythroughDriver::kScreenHeight);
        EXPECT_GT(pictureShown(run.readScreen(), help, 0, 0, 0), 0.9);
    }
    run.clickAt(512, 384);
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
    run.frames(5);
    ASSERT_EQ(run.shellState(), cMainShell::STATE_MAIN_MENU) << run.where();

    // Credits: they roll with the menu's buttons hidden until a click.
    ASSERT_TRUE(run.clickWidget("MainMenu/Credits"));
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_CREDITS));
    EXPECT_FALSE(run.isShown("MainMenu/Play"));
    run.frames(25);
    ASSERT_EQ(run.shellState(), cMainShell::STATE_CREDITS) << run.where();
    run.clickAt(512, 384);
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));

    // "Play": a new game of the demo investigation, loaded behind the loading screen, in its start
    // room; left again through the in-game menu's save and exit.
    ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
    ASSERT_TRUE(waitForPlayIn(run, "Study"));
    ASSERT_TRUE(playOnClosingTips(run, "Study"));
    EXPECT_EQ(spyMain(run).GetStartMode(), CSpyMain::START_NEW);
    EXPECT_EQ(spyMain(run).GetInvestigation().GetInvestigationName(), "Demo");
    EXPECT_FALSE(run.isShown("MainMenu/Play"));
    if (!playSteps(run, {playTheOpening, playTheDrawer, playTheBell, playTheDesk, playTheEvidenceBox, playTheCards,
                         playTheDoor, playTheShelf})) {
        return;
    }
    saved = gameRecord(run);
    EXPECT_EQ(saved.inventory, std::vector<std::string>{"Lens"});
    EXPECT_GT(saved.events.size(), 3u);  // the intro, the comics, the movie and what follows it
    ASSERT_TRUE(saveAndExit(run));
    EXPECT_TRUE(file_exists(spyMain(run).GetSaveFileName().c_str())) << spyMain(run).GetSaveFileName();
    EXPECT_EQ(spyMain(run).GetInvestigationName(), "Demo");

    ASSERT_TRUE(run.clickWidget("MainMenu/Exit"));
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(run.shellState(), cMainShell::STATE_QUIT);
}

// The figures of a run for the test's output: frames, wall time of the frames, the slowest frame.
void report(const char* what, const PlaythroughDriver& run) {
    std::printf("[ playthrough ] %s: %d frames, %.0f ms; slowest frame %d, %.1f ms\n", what, run.frameCount(),
                run.wallMs(), run.worstFrame(), run.worstFrameMs());
}

// The second start: the profile is back and "Play" continues the saved game in the hall, as it
// was saved; the story plays on to its end screen and the credits, and the program is left.
void playSecondStart(PlaythroughDriver& run, const SavedGame& saved, std::vector<std::string>& eventClasses) {
    ASSERT_TRUE(run.start());
    EXPECT_EQ(g_currentPlayer.name, "Tester");
    EXPECT_NEAR(g_currentPlayer.musicVolume, kMusicVolume, 0.01f);
    ASSERT_EQ(run.game().getProfiles().GetProfiles().size(), 1u);
    ASSERT_TRUE(run.skipSplash());
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
    EXPECT_EQ(run.game().getProfiles().GetDialogMode(), ProfilesManager::DIALOG_NONE);
    EXPECT_FALSE(run.isShown("create_new_profile"));
    EXPECT_EQ(widgetText(run, "MainMenu/UserName"), u"Tester");
    ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
    ASSERT_TRUE(waitForPlayIn(run, "Hall"));
    ASSERT_TRUE(playOnClosingTips(run, "Hall"));
    EXPECT_EQ(spyMain(run).GetStartMode(), CSpyMain::START_CONTINUE);
    EXPECT_EQ(spyMain(run).GetInvestigationName(), "Demo");
    EXPECT_EQ(spyMain(run).GetInvestigation().GetInvestigationName(), "Demo");
    // The same score, quest items, task lines and events done as when it was saved.
    const SavedGame continued = gameRecord(run);
    EXPECT_EQ(continued.score, saved.score);
    EXPECT_EQ(continued.inventory, saved.inventory);
    EXPECT_EQ(continued.taskLines, saved.taskLines);
    EXPECT_EQ(continued.events, saved.events);

    if (!playSteps(run, {playTheHallSearch, playTheCall, playHestryVane})) return;
    playTheEnd(run, eventClasses);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(run.clickWidget("MainMenu/Exit"));
    ASSERT_TRUE(run.waitForEnd());
    // The menus were never left for the profiles.
    for (const std::string& line : run.trace()) {
        EXPECT_EQ(line.find("shell profiles"), std::string::npos) << line;
    }
}

// The third start: the saved game ended the investigation, so "Play" starts it anew.
void playThirdStart(PlaythroughDriver& run) {
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.skipSplash());
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
    ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
    ASSERT_TRUE(waitForPlayIn(run, "Study"));
    ASSERT_TRUE(playOnClosingTips(run, "Study"));
    EXPECT_EQ(spyMain(run).GetStartMode(), CSpyMain::START_NEW);
    EXPECT_EQ(spyMain(run).GetInterface().panel.GetScore(), 0);
    EXPECT_EQ(eventsDone(run).size(), 1u);  // the intro's message, shown at the start
    ASSERT_TRUE(saveAndExit(run));
    ASSERT_TRUE(run.clickWidget("MainMenu/Exit"));
    ASSERT_TRUE(run.waitForEnd());
}

void printRun(const char* what, const PlaythroughDriver& run) {
    report(what, run);
    for (const std::string& milestone : run.milestones()) std::printf("[ playthrough ]   %s\n", milestone.c_str());
}

// The demo from the first start to its end, over three starts of the program with only the files
// kept between them. At the end every event class has fired once, every window of the game was
// shown, and the log holds no error line.
TEST(Playthrough, TheDemoIsPlayedFromTheFirstStartToItsEndAndStartedAnew) {
    PlaythroughWorld world;
    SavedGame saved;
    std::set<std::string> windows;
    std::vector<std::string> eventClasses;
    {
        PlaythroughDriver run(world);
        watchWindows(run, windows);
        playFirstStart(run, world, saved);
        if (HasFatalFailure()) return printLogTail(world);
        EXPECT_EQ(run.finish(), 0);
        printRun("first start", run);
    }
    {
        PlaythroughDriver run(world);
        watchWindows(run, windows);
        playSecondStart(run, saved, eventClasses);
        if (HasFatalFailure()) return printLogTail(world);
        EXPECT_EQ(run.finish(), 0);
        printRun("second start", run);
    }
    {
        PlaythroughDriver run(world);
        playThirdStart(run);
        if (HasFatalFailure()) return printLogTail(world);
        EXPECT_EQ(run.finish(), 0);
        printRun("third start", run);
    }

    // The events done, each once, in the story's order: one of each class, and a second task line
    // marked done (the shelf's mugs', after the bell's).
    const std::vector<std::string> story = {
        "ShowMessage",       "EventForComics",    "PlayFlash",     "ChangeVisibleTasks", "EventBase",
        "NpcItemIdent",      "MagicStarsChanger", "SetTaskCompleted", "AddScore",       "JumpToRoom",
        "EventForItem",      "ChangePersonageInfo", "DelFromInventory", "SetTaskCompleted", "SearchFinish",
        "ChangePersonages",  "PersonagesDialog",  "LocationFinish",    "InvestigationWin", "InvestigationClose"};
    EXPECT_EQ(eventClasses, story);
    // Every window the game has, but the puzzle rooms' solve question (the demo has no puzzle).
    for (const char* window :
         {"create_new_profile", "MainMenu",    "OptionsMenu",  "SpyGameInterface", "Message",      "ItemIdent",
          "PickItem",           "PickEvidence", "InvCard",     "EventForItem",     "InGameMenu",   "ConfirmSaveExit",
          "Comics",             "SearchFinish", "LocFinish",   "ToolTip",          "PersonagesHelp", "PersDialog",
          "PhoneRing",          "DialogYesNo",  "Hint",        "CurrPers"}) {
        EXPECT_EQ(windows.count(window), 1u) << window << " never shown; shown: " << ::testing::PrintToString(windows);
    }
    EXPECT_TRUE(playthrough::errorLines(world.log()).empty())
        << ::testing::PrintToString(playthrough::errorLines(world.log()));
}

// A close while a game is played (the system's quit, as a logout or a SIGTERM gives it) saves the
// game as save and leave does, and the profiles with the options, before the engine stops: the
// next start continues where the close came.
TEST(Playthrough, CloseDuringPlaySavesAndTheNextStartGoesOnThere) {
    PlaythroughWorld world;
    SavedGame closed;
    {
        PlaythroughDriver run(world);
        startANewGame(run);
        if (HasFatalFailure()) return printLogTail(world);
        playTheOpening(run);
        if (HasFatalFailure()) return printLogTail(world);
        closed = gameRecord(run);
        ASSERT_EQ(closed.inventory, std::vector<std::string>{"Key"});
        const std::string save = spyMain(run).GetSaveFileName();
        ASSERT_FALSE(file_exists(save.c_str()));
        const std::string profiles = readFile(world.userDataPath("Zentha_profiles.dat"));
        g_currentPlayer.musicVolume = kMusicVolume;  // an option the player changed in play

        SDL_Event quit{};
        quit.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&quit), 1) << SDL_GetError();
        ASSERT_TRUE(run.pumpMessages());
        // Written at the close, not at the shutdown.
        EXPECT_TRUE(file_exists(save.c_str())) << save;
        EXPECT_NE(readFile(world.userDataPath("Zentha_profiles.dat")), profiles);
        EXPECT_TRUE(logged(world, "CSpyMain: the game was saved as the program closed"));
        EXPECT_EQ(run.finish(), 0);
    }
    PlaythroughDriver run(world);
    ASSERT_TRUE(run.start());
    EXPECT_NEAR(g_currentPlayer.musicVolume, kMusicVolume, 0.01f);
    ASSERT_TRUE(run.skipSplash());
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
    ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
    ASSERT_TRUE(waitForPlayIn(run, "Study"));
    EXPECT_EQ(spyMain(run).GetStartMode(), CSpyMain::START_CONTINUE);
    const SavedGame continued = gameRecord(run);
    EXPECT_EQ(continued.score, closed.score);
    EXPECT_EQ(continued.inventory, closed.inventory);
    EXPECT_EQ(continued.taskLines, closed.taskLines);
    EXPECT_EQ(continued.events, closed.events);
    EXPECT_EQ(run.finish(), 1);
    EXPECT_TRUE(playthrough::errorLines(world.log()).empty())
        << ::testing::PrintToString(playthrough::errorLines(world.log()));
}

// With the splash screens on, Escape cuts the showing of each short: the demo's one screen (fade in
// 0.5 s, show 1 s, fade out 0.5 s: 50 frames) is over after its fade-in and fade-out.
TEST(Playthrough, SplashScreensOnAreSkipped) {
    PlaythroughWorld world;
    ASSERT_TRUE(world.setGameIni("SplashScrEnabled", "1"));
    PlaythroughDriver run(world);
    ASSERT_TRUE(run.start());
    ASSERT_EQ(run.shellState(), cMainShell::STATE_SPLASH);
    ASSERT_TRUE(run.skipSplash());
    EXPECT_LE(run.frameCount(), 30);
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_PROFILES));
    EXPECT_TRUE(run.isShown("create_new_profile/name"));
    EXPECT_EQ(run.finish(), 1);  // not ended by the game: shut down from outside
    EXPECT_TRUE(playthrough::errorLines(world.log()).empty())
        << ::testing::PrintToString(playthrough::errorLines(world.log()));
}

// The input of the first start, recorded by the input server, replayed into a fresh start on fresh
// files: the same states change at the same frames, the same player is created and the program
// ends at the same frame.
TEST(Playthrough, RecordedFirstStartReplaysFrameForFrame) {
    std::vector<uint8_t> recording;
    std::vector<std::string> trace;
    int frames = 0;
    {
        PlaythroughWorld world;
        PlaythroughDriver run(world, {.recordInput = true});
        SavedGame saved;
        playFirstStart(run, world, saved);
        if (HasFatalFailure()) return;
        recording = run.recording();
        trace = run.trace();
        frames = run.frameCount();
        EXPECT_EQ(run.finish(), 0);
        EXPECT_FALSE(logged(world, "Input log not saved"));
    }
    ASSERT_FALSE(recording.empty());
    // The benchmark of the whole game replays this recording: the variable names where to keep it.
    if (const char* keep = std::getenv("ZENTHA_PLAYTHROUGH_RECORDING"); keep != nullptr && *keep != '\0') {
        std::FILE* file = std::fopen(keep, "wb");
        ASSERT_NE(file, nullptr) << keep;
        const bool written = std::fwrite(recording.data(), 1, recording.size(), file) == recording.size();
        EXPECT_EQ(std::fclose(file), 0) << keep;
        EXPECT_TRUE(written) << keep;
    }

    PlaythroughWorld world;
    PlaythroughDriver replay(world, {.replay = &recording});
    ASSERT_TRUE(replay.start());
    ASSERT_TRUE(replay.waitForEnd(frames + 10));
    EXPECT_EQ(replay.frameCount(), frames);
    EXPECT_EQ(replay.trace(), trace);
    EXPECT_EQ(g_currentPlayer.name, "Tester");
    EXPECT_NEAR(g_currentPlayer.musicVolume, kMusicVolume, 0.01f);
    EXPECT_EQ(replay.finish(), 0);
    report("replay", replay);
    EXPECT_TRUE(std::filesystem::exists(world.userDataPath("Zentha_profiles.dat")));
    EXPECT_TRUE(playthrough::errorLines(world.log()).empty())
        << ::testing::PrintToString(playthrough::errorLines(world.log()));
}

// The puzzle gallery on a new game, right after the intro: the panel's map shows its place beside
// the study's, below the rows the end screen's banner is checked in, with its balloon; the place
// leads into the hub, drawn with its title and notice, where the map is the way out (the history
// is empty, so there is no back button); the map leads back into the study, where the story goes
// on. No line of the log reports an error.
TEST(Playthrough, TheMapLeadsIntoThePuzzleGalleryAndBack) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    startANewGame(run);
    if (HasFatalFailure()) return printLogTail(world);
    playTheIntro(run);
    if (HasFatalFailure()) return printLogTail(world);
    ASSERT_TRUE(closeMessage(run));

    ASSERT_TRUE(enterByButton(run, "SpyGameInterface/Map", "GlobalMap", CInvestigation::STATE_GLOBAL_MAP));
    const CSpyItem* place = run.shownItem("LOC_PUZZLES");
    ASSERT_NE(place, nullptr) << shownItems(run);
    EXPECT_NE(run.shownItem("LOC_STUDY"), nullptr) << shownItems(run);
    EXPECT_EQ(run.shownItem("LOC_HESTRY"), nullptr) << shownItems(run);
    const aRect r = place->GetObject()->GetRect();
    EXPECT_GE(r.y, 500);
    run.moveTo(r.x + r.width / 2, r.y + r.height / 2);
    ASSERT_TRUE(run.waitUntil("the gallery's balloon", [&] { return run.isShown("Hint"); }));
    EXPECT_EQ(widgetText(run, "Hint/text"), u"The puzzle gallery");
    keepScreen(run, "map_gallery_place");

    ASSERT_TRUE(enterByItem(run, "LOC_PUZZLES", "PuzzleGallery")) << shownItems(run);
    ASSERT_TRUE(playOnClosingTips(run, "PuzzleGallery"));
    EXPECT_TRUE(run.currentRoom()->HasBackground());
    EXPECT_NE(run.shownItem("TITLE"), nullptr) << shownItems(run);
    EXPECT_NE(run.shownItem("NOTICE"), nullptr) << shownItems(run);
    EXPECT_FALSE(run.isShown("BackBtnPanel/Back"));
    keepScreen(run, "gallery_hub");

    ASSERT_TRUE(enterByButton(run, "SpyGameInterface/Map", "GlobalMap", CInvestigation::STATE_GLOBAL_MAP));
    ASSERT_TRUE(enterByItem(run, "LOC_STUDY", "Study")) << shownItems(run);
    ASSERT_TRUE(playOnClosingTips(run, "Study"));
    EXPECT_NE(run.shownItem("Key"), nullptr) << shownItems(run);
    EXPECT_EQ(run.finish(), 1);
    EXPECT_TRUE(playthrough::errorLines(world.log()).empty())
        << ::testing::PrintToString(playthrough::errorLines(world.log()));
}


// The record of a saved game of that name, made one byte longer (a room's own block is then refused,
// the rest of the game loads); a failure names the records the file holds.
::testing::AssertionResult lengthenSavedRecord(const std::string& path, const std::string& recordName) {
    const std::string raw = readFile(path);
    std::vector<uint8_t> bytes(raw.begin(), raw.end());
    if (bytes.size() < 12 || !save_openImage(bytes.data(), bytes.size())) {
        return ::testing::AssertionFailure() << "no save image of " << raw.size() << " bytes";
    }
    std::string names;
    const uint32_t count = payload_getU32(bytes.data() + 4);
    size_t at = 8;
    for (uint32_t i = 0; i < count && at + 4 < bytes.size(); ++i) {
        const std::string name(reinterpret_cast<const char*>(bytes.data() + at));
        at += name.size() + 1;
        const uint32_t length = payload_getU32(bytes.data() + at);
        names += " '" + name + "'";
        if (name == recordName) {
            payload_putU32(bytes.data() + at, length + 1);
            bytes.insert(bytes.begin() + static_cast<long>(at + 4 + length), uint8_t{0});
            save_sealImage(bytes.data(), bytes.size());
            std::ofstream(path, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            file_forgetDiskCache();
            return ::testing::AssertionSuccess();
        }
        at += 4 + length;
    }
    return ::testing::AssertionFailure() << "no record '" << recordName << "' among" << names;
}

// A game closed in the bowl of batter after a stir, its room block refused at the next start (one
// byte too long): "Play" continues in the bowl, started afresh where it stands in play (place and
// view as before the close), and the whisk takes a click.
TEST(Playthrough, ARefusedPuzzleBlockContinuesInTheRoomAtItsPlace) {
    PlaythroughWorld world;
    aVector2 place{};
    aRect view;
    std::string save;
    {
        PlaythroughDriver run(world);
        enterTheGallery(run);
        if (HasFatalFailure()) return printLogTail(world);
        ASSERT_TRUE(enterByItem(run, "Plaque_BowlOfBatter", "BowlOfBatter")) << shownItems(run);
        ASSERT_TRUE(playOnClosingTips(run, "BowlOfBatter"));
        ASSERT_TRUE(closeMessage(run));
        auto* bowl = dynamic_cast<CBowlOfBatter*>(run.currentRoom());
        ASSERT_NE(bowl, nullptr);
        ASSERT_TRUE(clickShownItem(run, "#N_MESH"));
        ASSERT_TRUE(run.waitUntil("a stir", [&] { return bowl->IsStirring(); }));
        ASSERT_TRUE(closeMessage(run));
        ASSERT_TRUE(playOnClosingTips(run, "BowlOfBatter", 5));
        place = bowl->GetPos();
        view = bowl->GetViewRect();
        save = file_resolvePath(spyMain(run).GetSaveFileName().c_str());
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&quit), 1) << SDL_GetError();
        ASSERT_TRUE(run.pumpMessages());
        ASSERT_TRUE(file_exists(save.c_str())) << "saved at the close";
        EXPECT_EQ(run.finish(), 0);
    }
    ASSERT_TRUE(lengthenSavedRecord(save, std::string(CBowlOfBatter::GetClassStaticName()) + " : BowlOfBatter"));
    PlaythroughDriver run(world);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.skipSplash());
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
    ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
    ASSERT_TRUE(waitForPlayIn(run, "BowlOfBatter"));
    EXPECT_EQ(spyMain(run).GetStartMode(), CSpyMain::START_CONTINUE);
    EXPECT_TRUE(logged(world, "Room 'BowlOfBatter', bad save block"));
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(playOnClosingTips(run, "BowlOfBatter"));
    auto* bowl = dynamic_cast<CBowlOfBatter*>(run.currentRoom());
    ASSERT_NE(bowl, nullptr);
    EXPECT_EQ(bowl->GetState(), ROOM_ACTIVE);
    EXPECT_EQ(bowl->GetPos().x, place.x);
    EXPECT_EQ(bowl->GetPos().y, place.y);
    EXPECT_EQ(bowl->GetViewRect(), view);
    EXPECT_FALSE(bowl->IsStirring()) << "the bowl starts afresh";
    ASSERT_TRUE(clickShownItem(run, "#N_MESH"));
    EXPECT_TRUE(run.waitUntil("a stir after the continue", [&] { return bowl->IsStirring(); }));
    EXPECT_EQ(run.finish(), 1);
}

// The puzzle rooms hung in the gallery: the hub's plaque item and the room it leads into. Each
// puzzle room adds its row here.
struct GalleryPuzzle {
    const char* plaque;
    const char* room;
    // What the confirmed Solve counts: none for a room that clears its solve switch before the base
    // room's Solve runs (the room is then solved once that switch is clear).
    int32_t solveCount = 1;
    bool solveButton = true;  // false: the room offers no Solve; it is entered and left
    // true: the room ends some frames after its Solve (it clears its solve switch then); the loop
    // waits for that too.
    bool endsAfterSolve = false;
    // A close-up entered from the room through this item, where Solve is offered instead; Back then
    // returns through the room.
    const char* through = nullptr;
    const char* closeUp = nullptr;
    // A room solved in steps: Solve is confirmed this many times (each counted).
    int32_t solves = 1;
};
const std::vector<GalleryPuzzle> kGalleryPuzzles = {
    {"Plaque_BowlOfBatter", "BowlOfBatter"},
    {"Plaque_ClimbIvyWall", "ClimbIvyWall"},
    {"Plaque_CoffeeStain", "CoffeeStain", 0},
    {"Plaque_CoffeeStainTable", "CoffeeStainTable", 0},
    {"Plaque_LetterBoxSlider", "LetterBoxSlider"},
    {"Plaque_LaundrySortPuzzle", "LaundrySortPuzzle"},
    {"Plaque_MorseCode", "MorseCode"},
    {"Plaque_FlowerNameMatch", "FlowerNameMatch"},
    {"Plaque_FixingIntercom", "FixingIntercom"},
    {"Plaque_AtticPuzzle", "AtticPuzzle", 0, false},
    {"Plaque_Decipher", "Decipher"},
    {"Plaque_LockerNumber", "LockerNumber"},
    {"Plaque_MakeCaseSheriff", "MakeCaseSheriff"},
    {"Plaque_MakeCaseTarrow", "MakeCaseTarrow"},
    {"Plaque_SelectNames", "SelectNames", 0},
    {"Plaque_SecretDrawer", "SecretDrawer"},
    {"Plaque_TheQuestionsGame", "TheQuestionsGame"},
    {"Plaque_MorseQuestionAnagram", "MorseQuestionAnagram"},
    {"Plaque_HonorsBoard", "HonorsBoard"},
    {"Plaque_SortBalls", "SortBalls", 1, true, true},
    {"Plaque_IvyWall", "IvyWall"},
    {"Plaque_UnlockingTrunk", "UnlockingTrunk", 0, false},
    {"Plaque_BlueBombardier", "BlueBombardier"},
    {"Plaque_ShredderSwap", "ShredderSwap"},
    {"Plaque_PickingLock", "PickingLock", 1, false},
    {"Plaque_PresidioBarrack4", "PresidioBarrack4", 1, true, false, "BUNK_4", "PresidioBarrack4_Bunks"},
    {"Plaque_SpiderSpray", "SpiderSpray"},
    {"Plaque_CommanderOffice", "CommanderOffice", 0},
    {"Plaque_Microfiche", "Microfiche"},
    {"Plaque_MicroficheNotes", "MicroficheNotes"},
    {"Plaque_JigsawBluePaper", "JigsawBluePaper"},
    {"Plaque_BloodTyping", "BloodTyping"},
    {"Plaque_BloodTypingInv3", "BloodTypingInv3"},
    {"Plaque_VideoPuzzle", "VideoPuzzle"},
    {"Plaque_DormHallway", "DormHallway"},
    {"Plaque_DormHallwayNight", "DormHallwayNight", 2, true, false, nullptr, nullptr, 2},
    {"Plaque_RestoreName", "RestoreName"},
    // Solve is offered from the dryers' phase on (after the notice and the token search): entered and left.
    {"Plaque_Dryer", "Dryer", 0, false},
};

// Every puzzle of the gallery on one new game: entered from the hub through its plaque, solved
// through the panel's Solve and its confirmation (counted once), a message it shows closed, and
// left through the panel's Back into the hub again. No line of the log reports an error.
// The gallery's locker opened in play, the program closed by the system's quit (the game is saved
// then) and started again: "Play" continues in the room with the locker still open, the cadets gone
// and Solve not offered; a click on a number crosses nothing.
TEST(LockerContinue, AnOpenedLockerIsStillOpenAfterACloseAndAStart) {
    PlaythroughWorld world;
    const auto lockers = [](PlaythroughDriver& run) { return dynamic_cast<CLockerNumber*>(run.currentRoom()); };
    {
        PlaythroughDriver run(world);
        enterTheGallery(run);
        if (HasFatalFailure()) return printLogTail(world);
        ASSERT_TRUE(enterByItem(run, "Plaque_LockerNumber", "LockerNumber")) << shownItems(run);
        ASSERT_TRUE(playOnClosingTips(run, "LockerNumber"));
        ASSERT_TRUE(run.waitUntil("the cadets in their places", [&] { return lockers(run)->AreCadetsSettled(); }));
        for (const char* number : {"LOCKER_101", "LOCKER_102", "LOCKER_103", "LOCKER_105", "LOCKER_106"}) {
            ASSERT_TRUE(clickShownItem(run, number));
        }
        ASSERT_TRUE(lockers(run)->IsOneLeft());
        ASSERT_TRUE(clickShownItem(run, "LOCKER_104"));
        ASSERT_TRUE(run.waitUntil("the locker open", [&] { return lockers(run) != nullptr && lockers(run)->IsOpened(); }));
        ASSERT_TRUE(closeMessage(run));
        ASSERT_TRUE(playOnClosingTips(run, "LockerNumber"));
        ASSERT_FALSE(run.isShown("SolveBtnPanel"));

        SDL_Event quit{};
        quit.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&quit), 1) << SDL_GetError();
        ASSERT_TRUE(run.pumpMessages());
        EXPECT_EQ(run.finish(), 0);
    }
    PlaythroughDriver run(world);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.skipSplash());
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
    ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
    ASSERT_TRUE(waitForPlayIn(run, "LockerNumber"));
    ASSERT_EQ(spyMain(run).GetStartMode(), CSpyMain::START_CONTINUE);
    ASSERT_TRUE(playOnClosingTips(run, "LockerNumber", 100));
    CLockerNumber* room = lockers(run);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->IsOpened());
    EXPECT_FALSE(room->GetPropertys().canSolve);
    EXPECT_FALSE(run.isShown("SolveBtnPanel"));
    EXPECT_NE(run.shownItem("LOCKER_104_OPEN"), nullptr);
    for (const auto& [name, cadet] : room->GetCadets()) EXPECT_EQ(run.shownItem(name), nullptr) << name;
    ASSERT_TRUE(clickShownItem(run, "LOCKER_101"));
    run.frames(2);
    for (const auto& [name, number] : room->GetNumbers()) EXPECT_FALSE(number.crossed) << name;
    EXPECT_EQ(world.log().find("bad save block"), std::string::npos);
    EXPECT_EQ(run.finish(), 1);
    EXPECT_TRUE(playthrough::errorLines(world.log()).empty())
        << ::testing::PrintToString(playthrough::errorLines(world.log()));
}

TEST(Playthrough, EachGalleryPuzzleIsEnteredSolvedAndLeft) {
    if (kGalleryPuzzles.empty()) GTEST_SKIP() << "no puzzle hangs in the gallery yet";
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    enterTheGallery(run);
    if (HasFatalFailure()) return printLogTail(world);

    for (const GalleryPuzzle& puzzle : kGalleryPuzzles) {
        SCOPED_TRACE(puzzle.room);
        ASSERT_TRUE(enterByItem(run, puzzle.plaque, puzzle.room)) << shownItems(run);
        ASSERT_TRUE(playOnClosingTips(run, puzzle.room));
        keepScreen(run, puzzle.room);
        const char* played = puzzle.room;
        if (puzzle.through != nullptr) {
            ASSERT_TRUE(enterByItem(run, puzzle.through, puzzle.closeUp)) << shownItems(run);
            ASSERT_TRUE(playOnClosingTips(run, puzzle.closeUp));
            keepScreen(run, puzzle.closeUp);
            played = puzzle.closeUp;
        }
        if (!puzzle.solveButton) {
            EXPECT_FALSE(run.isShown("SolveBtnPanel"));
            ASSERT_TRUE(run.clickWidget("BackBtnPanel/Back"));
            ASSERT_TRUE(playOnClosingTips(run, "PuzzleGallery"));
            continue;
        }
        ASSERT_TRUE(run.isShown("SolveBtnPanel"));
        for (int32_t step = 1; step < puzzle.solves; ++step) {
            ASSERT_TRUE(run.clickWidget("SpyGameInterface/Solve"));
            ASSERT_TRUE(run.waitUntil("the solve question", [&] { return run.isShown("SolveConfirm"); }));
            ASSERT_TRUE(run.clickWidget("SolveConfirm/Yes"));
            ASSERT_TRUE(run.waitUntil("a step solved", [&] { return run.currentRoom()->GetSolveCount() == step; }));
            ASSERT_TRUE(closeMessage(run));
            ASSERT_TRUE(playOnClosingTips(run, played));
            ASSERT_TRUE(run.isShown("SolveBtnPanel"));
        }
        ASSERT_TRUE(run.clickWidget("SpyGameInterface/Solve"));
        ASSERT_TRUE(run.waitUntil("the solve question", [&] { return run.isShown("SolveConfirm"); }));
        ASSERT_TRUE(run.clickWidget("SolveConfirm/Yes"));
        ASSERT_TRUE(run.waitUntil("the room solved", [&] {
            const bool switchClear = !run.currentRoom()->GetPropertys().canSolve;
            if (puzzle.endsAfterSolve && !switchClear) return false;
            return puzzle.solveCount != 0 ? run.currentRoom()->GetSolveCount() == puzzle.solveCount : switchClear;
        }));
        ASSERT_TRUE(run.waitUntil("the message or play", [&] {
            return spyMain(run).GetInvestigation().IsMessageVisible() ||
                   inInvestigationState(run, CInvestigation::STATE_PLAY);
        }));
        ASSERT_TRUE(closeMessage(run));
        ASSERT_TRUE(playOnClosingTips(run, played));
        EXPECT_EQ(run.currentRoom()->GetSolveCount(), puzzle.solveCount);
        std::string solved = std::string(played) + "_solved";
        keepScreen(run, solved.c_str());
        ASSERT_TRUE(run.clickWidget("BackBtnPanel/Back"));
        if (puzzle.through != nullptr) {
            ASSERT_TRUE(playOnClosingTips(run, puzzle.room));
            ASSERT_TRUE(run.clickWidget("BackBtnPanel/Back"));
        }
        ASSERT_TRUE(playOnClosingTips(run, "PuzzleGallery"));
    }
    EXPECT_TRUE(playthrough::errorLines(world.log()).empty())
        << ::testing::PrintToString(playthrough::errorLines(world.log()));
}

}  // namespace
