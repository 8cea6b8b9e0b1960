/*
 * Drives the spy game's panel dialog through a GUI server whose device records draws. SetUp builds
 * the resource hub, a glyphless font and two pictures, then the layout, and only then does Init
 * find the panel's widgets. Clicks turn into state codes that the next render sets back to 2.
 * Choosing a personage picks the notepad, photo and title that are shown. Task lists are drawn as
 * words and strike-through lines in the notepad's texts. Glow, score formatting, the save block
 * and the panel's hit tests are checked as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "../../gui/control_test_support.h"
#include "../../support/alloc_counter.h"
#include "Personages/CFindItemsGroup.h"
#include "Dialogs/CDialogSpyGamePanel.h"
#include "a_resmanager.h"
#include "gui_static_text.h"
#include "platform/pf_audio.h"
#include "util/a_locale_server.h"
#include "util/a_payload.h"

using namespace guitest;

namespace {

// The panel's window as the game's layout has it, in small: buttons in a row at the top, the
// notepads on the right, the fake font everywhere.
const char* const kLayout =
    "window SpyGameInterface\n{\n  AreaRect 0 0 1024 768\n  Font fake\n"
    "  widget GamePanel\n  {\n    AreaRect 0 600 1024 168\n  }\n"
    "  widget BackBtnPanel\n  {\n    AreaRect 100 0 100 60\n"
    "    imagebutton Back\n    {\n      AreaRect 10 10 40 40\n      Image back_and_clues_glow\n    }\n  }\n"
    "  widget SolveBtnPanel\n  {\n    AreaRect 200 0 100 60\n"
    "    imagebutton Solve\n    {\n      AreaRect 10 10 40 40\n      Image plain\n    }\n  }\n"
    "  imagebutton Map\n  {\n    AreaRect 300 0 40 40\n    Image plain\n  }\n"
    "  imagebutton Menu\n  {\n    AreaRect 350 0 40 40\n    Image plain\n  }\n"
    "  imagebutton ArrowLeft\n  {\n    AreaRect 400 0 40 40\n    Image plain\n  }\n"
    "  imagebutton ArrowRight\n  {\n    AreaRect 450 0 40 40\n    Image plain\n  }\n"
    "  imagebutton Clues\n  {\n    AreaRect 500 0 40 40\n    Image back_and_clues_glow\n  }\n"
    "  imagebutton Evidences\n  {\n    AreaRect 550 0 40 40\n  }\n"
    "  imagebutton Hints\n  {\n    AreaRect 600 0 40 40\n    Image plain\n"
    "    statictext HintsCount\n    {\n      AreaRect 0 0 40 20\n    }\n  }\n"
    "  widget PersonagesFotos\n  {\n    widget Quenna\n    {\n    }\n    widget Bob\n    {\n    }\n  }\n"
    "  widget PersonagesTitles\n  {\n    widget Quenna\n    {\n    }\n    widget Bob\n    {\n    }\n  }\n"
    "  widget PersonagesNotepads\n  {\n    AreaRect 700 100 300 500\n"
    "    widget Quenna\n    {\n      AreaRect 0 0 300 500\n"
    "      statictext text\n      {\n        AreaRect 10 20 200 300\n        Font fake\n        TextNormalColor FF112233\n"
    "        LineSpacing 2\n      }\n"
    "      statictext text2\n      {\n        AreaRect 10 20 200 300\n        Font fake\n      }\n    }\n"
    "    widget Bob\n    {\n      statictext text\n      {\n        AreaRect 0 0 200 300\n        Font none\n      }\n    }\n"
    "    widget Ann\n    {\n      statictext text\n      {\n        AreaRect 0 0 200 300\n        Font empty\n      }\n    }\n  }\n"
    "  statictext LevelNumber\n  {\n    AreaRect 0 700 200 20\n  }\n"
    "  statictext GameScore\n  {\n    AreaRect 0 720 300 20\n  }\n"
    "  widget InventoryArea\n  {\n    AreaRect 100 650 600 80\n  }\n"
    "  widget BlockInventory\n  {\n    AreaRect 100 650 600 80\n    Visible 0\n  }\n"
    "  widget BlockWidget\n  {\n    AreaRect 0 0 1024 768\n    Visible 0\n  }\n"
    "}\n";

// Fixture that owns a resource hub and a shown panel over the panel layout; tests read texts
// through the hub's locale server.
class PanelTest : public ControlFixture {
protected:
    void SetUp() override {
        // Set before the base fixture starts, so nothing opens an audio device.
        platform::Audio::setOutput(platform::AudioOutput::None);
        ControlFixture::SetUp();
        hub = std::make_unique<CResManager>();
        std::ofstream(dir.folder() + "empty.ini", std::ios::binary) << "[General]\nFormat32 = 8888\n";
        // Dropped as writeFile does, so the file just written is read rather than a cached copy.
        file_forgetDiskCache();
        // Registers the ini as the font "empty" that the layout refers to.
        server->load("fontlist\n{\n  empty " + home("empty.ini") + "\n}\n", "empty.agui");
        addImage("back_and_clues_glow", 40, 50);  // a name too long to be copied without the heap
        addImage("plain", 40, 40);
        // The layout must be loaded before Init, which looks up the panel's widgets in the
        // server's tree.
        layout(kLayout);
        panel = std::make_unique<CDialogSpyGamePanel>();
        panel->Init();
        panel->Show();
        // Loaded after Show: the score text "Score: %d" is what SetScore formats in the later
        // tests.
        texts("game_score \"Score: %d\"\ninvestigation \"Case\"\n");
        // Cleared so countLogged counts only what a test itself causes.
        log.clear();
    }
    void TearDown() override {
        // Torn down in reverse order of creation: the panel, then the hub, then the base fixture's
        // server.
        panel.reset();
        hub.reset();
        ControlFixture::TearDown();
        platform::Audio::setOutput(platform::AudioOutput::Device);
    }
    void texts(const std::string& text, const char* group = "") {
        hub->GetLocaleServer()->parseText(text.data(), text.size(), "texts.txt", group);
    }
    GUI::Widget* w(const char* name) { return server->GetRoot()->FindChild(name, true); }
    // A left click in the middle of the widget: down in one frame, up in the next.
    void click(GUI::Widget* widget) {
        // The centre of the widget's screen rectangle, so a child's click lands inside it whatever
        // the parent's offset.
        const aRect r = widget->GetScreenRect();
        moveTo(r.x + r.width / 2, r.y + r.height / 2);
        frame();
        button(0, true);
        frame();
        button(0, false);
        frame();
    }
    // One frame of the game: input and widgets, the panel, then drawing.
    void gameFrame(float dt = 0.01f) {
        // Input and widgets first, then the panel's update, then a render. The recorder is cleared
        // just before, so it holds only this frame's draws.
        frame(dt);
        panel->Update(dt);
        rec->calls.clear();
        server->Render();
    }
    std::string text(const char* name) { return string_wideToUtf8(w(name)->GetText()); }

    std::unique_ptr<CResManager> hub;
    std::unique_ptr<CDialogSpyGamePanel> panel;
};

// Each click leaves the button's code in the state until the next render sets it back to 2. Three
// hints are given so that Hints is enabled.
TEST_F(PanelTest, ButtonsReportTheirCodes) {
    panel->SetHintsCount(3);
    const struct {
        const char* widget;
        int32_t code;
    } rows[] = {{"Back", 3}, {"Map", 4},       {"Menu", 5},  {"ArrowLeft", 6}, {"ArrowRight", 7},
                {"Clues", 8}, {"Evidences", 9}, {"Hints", 10}, {"Solve", 12}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.widget);
        click(w(r.widget));
        EXPECT_EQ(panel->GetState(), r.code);
        server->Render();
        // Rendering consumes the reported code.
        EXPECT_EQ(panel->GetState(), 2);
    }
    // Only the Hints click spends a hint: 3 becomes 2, and its counter text follows.
    EXPECT_EQ(panel->GetHintsCount(), 2);
    EXPECT_EQ(text("HintsCount"), "2");
}

TEST_F(PanelTest, PressOnDisabledHintsReportsOncePerPress) {
    // SetUp gave no hints, so the button starts disabled.
    ASSERT_FALSE(w("Hints")->IsEnabled());  // no hints left
    const aRect r = w("Hints")->GetScreenRect();
    moveTo(r.x + 5, r.y + 5);
    // One frame with the cursor already over the button, so the first press is not also the
    // cursor's arrival.
    gameFrame();
    int reports = 0;
    auto step = [&](bool down) {
        button(0, down);
        frame();
        panel->Update(0.01f);
        reports += panel->GetState() == 11;
        server->Render();
        EXPECT_EQ(panel->GetState(), 2);
    };
    // Three frames held down count as one press, then one more press after the release: two
    // reports of code 11.
    for (bool down : {true, true, true, false, true, false}) step(down);
    EXPECT_EQ(reports, 2);

    // With the full-screen block widget shown, presses report nothing and Update leaves the glow
    // phase where it was.
    w("BlockWidget")->SetVisible(true);
    const float phase = panel->GetGlowPhase();
    step(true);
    step(false);
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(panel->GetGlowPhase(), phase);
}

// A notepad without its two texts shows no tasks: each missing one is named in the log, once per
// choice of the personage; a whole notepad says nothing.
TEST_F(PanelTest, NotepadWithoutItsTextsIsReportedPerMissingText) {
    // Quenna's notepad has both texts, so nothing is logged.
    panel->SetPersonage("Quenna");
    EXPECT_EQ(countLogged("has no"), 0);
    panel->SetPersonage("Bob");
    EXPECT_EQ(panel->GetPersonage(), "Bob");
    // Bob's notepad has "text" but not "text2", so only the missing one is named.
    EXPECT_EQ(countLogged("Notepad of personage 'Bob' has no 'text2'"), 1);
    EXPECT_EQ(countLogged("Notepad of personage 'Bob' has no 'text'"), 0);
    EXPECT_EQ(countLogged("has no"), 1);
}

TEST_F(PanelTest, PersonageWithoutNotepadKeepsTheNotepad) {
    panel->SetPersonage("Quenna");
    // Zed has neither a notepad nor a photo: each is logged once and the personage stays Quenna.
    panel->SetPersonage("Zed");
    EXPECT_EQ(countLogged("Notepad for personage 'Zed' not exist"), 1);
    EXPECT_EQ(countLogged("Foto for personage 'Zed' not exist"), 1);
    EXPECT_EQ(panel->GetPersonage(), "Quenna");
    // The failed switch has still hidden the photos and Quenna's title.
    EXPECT_FALSE(w("PersonagesFotos")->FindChild("Quenna", false)->IsVisible(true));
    EXPECT_FALSE(w("PersonagesFotos")->FindChild("Bob", false)->IsVisible(true));
    EXPECT_FALSE(w("PersonagesTitles")->FindChild("Quenna", false)->IsVisible(true));
    panel->SetPersonage("Bob");
    EXPECT_EQ(panel->GetPersonage(), "Bob");
    EXPECT_TRUE(w("PersonagesTitles")->FindChild("Bob", false)->IsVisible(true));
}

}  // namespace

namespace {

// A task group: remaining count, visible as 1 or 0, and one item (the name with 1) only when item
// is not empty.
CFindItemsGroup Line(const char* name, int16_t remaining, bool visible = true, const char* item = "") {
    CFindItemsGroup g;
    g.name = name;
    g.remaining = remaining;
    g.visible = visible ? 1 : 0;
    if (*item != 0) g.items.emplace_back(item, 1);
    return g;
}

// Investigation tasks of Quenna's notepad ("text" at 710,120, colour 112233, line spacing 2: lines 22
// apart, 3 pixels between tasks), then the room's ("text2", white) right below them.
TEST_F(PanelTest, TaskListsDrawKeysLinesAndStrokes) {
    // Keys are the group name with a count: find_cup with 2 left reads find_cup_2, and lamp with 0
    // left reads lamp_1 and is drawn struck through.
    texts("find_cup_2 \"Find cup\"\nlamp_1 \"Light the lamp in the hall now\"\n", "case");
    std::vector<CFindItemsGroup> inv = {Line("find_cup", 2), Line("lamp", 0), Line("gone", 1, false),
                                        Line("", 1, true, "Key")};
    std::vector<CFindItemsGroup> room = {Line("vase", 1)};
    panel->SetPersonage("Quenna");
    panel->SetInvTasks("", &inv, "case");
    panel->SetRoomTasks("", &room, "hall");
    // The cursor is kept off every button, so no hover changes what is drawn.
    moveTo(0, 400);
    gameFrame();
    const std::vector<std::string> expected = {
        "- Find@710,120#ff112233", "cup@770,120#ff112233",                                    // "- " then the line
        "- Light@710,143#ff112233", "the@780,143#ff112233", "lamp@815,143#ff112233", "in@860,143#ff112233",
        "the@725,165#ff112233",    "hall@760,165#ff112233", "now@805,165#ff112233",           // its second line
        "- Key@@710,188#ff112233",                                                             // "@Key"
        "- vase_1@@710,211#ffffffff",                                                          // "@vase_1"
    };
    EXPECT_EQ(words(), expected);
    // The lamp's text wraps onto two lines, so it gets two strike-through lines.
    EXPECT_EQ(std::count(rec->calls.begin(), rec->calls.end(), "primitive lines 1"), 2);  // the lamp's two lines
    EXPECT_TRUE(w("PersonagesNotepads")->FindChild("text", true)->IsVisible(true));

    // The same frame again draws the same; a finished task changes its key.
    inv[0].remaining = 0;
    // At 0 left, find_cup reads find_cup_1: its new text and a third stroke.
    texts("find_cup_1 \"Cup found\"\n", "case");
    gameFrame();
    const std::vector<std::string> drawn = words();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0], "- Cup@710,120#ff112233");
    EXPECT_EQ(std::count(rec->calls.begin(), rec->calls.end(), "primitive lines 1"), 3);

    // Lines keep their text between frames; lists set again take the texts afresh.
    texts("find_cup_1 \"Mug found\"\n", "case");
    gameFrame();
    EXPECT_EQ(words()[0], "- Cup@710,120#ff112233");
    panel->SetInvTasks("", &inv, "case");
    gameFrame();
    EXPECT_EQ(words()[0], "- Mug@710,120#ff112233");

    // With every group invisible, the notepad's text is hidden; no panel message is logged along
    // the way.
    for (CFindItemsGroup& g : inv) g.visible = 0;
    for (CFindItemsGroup& g : room) g.visible = 0;
    gameFrame();
    EXPECT_FALSE(w("PersonagesNotepads")->FindChild("text", true)->IsVisible(true));
    EXPECT_EQ(countLogged("CDialogSpyGamePanel"), 0) << log;
}

// Bob's text has "Font none": no words over three frames and a single "has no font" message.
TEST_F(PanelTest, NotepadTextWithoutFontOrHeightDrawsNoTasksOrStrokes) {
    std::vector<CFindItemsGroup> inv = {Line("a", 0), Line("b", 1)};
    panel->SetPersonage("Bob");
    panel->SetInvTasks("", &inv, "case");
    for (int i = 0; i < 3; ++i) gameFrame();
    EXPECT_TRUE(words().empty());
    EXPECT_EQ(countLogged("has no font"), 1) << log;

    // Ann's font exists but has no glyphs: no strokes are drawn and no further font message
    // appears.
    panel->SetPersonage("Ann");  // a font without glyphs: lines 0 high
    panel->SetInvTasks("", &inv, "case");
    gameFrame();
    EXPECT_EQ(std::count(rec->calls.begin(), rec->calls.end(), "primitive lines 1"), 0);
    EXPECT_EQ(countLogged("has no font"), 1) << log;
}

TEST_F(PanelTest, GlowFollowsThePhaseAndSkipsHoveredButtons) {
    auto glows = [&] {
        std::vector<std::string> out;
        // The glow is the strip at 0,40, 40x10, of the 40x50 picture; other draws of that picture
        // are skipped.
        for (const std::string& c : rec->lines({"draw 40x50"})) {
            if (c.find("src 0,40 40x10") != std::string::npos) out.push_back(c);
        }
        return out;
    };
    panel->cluesGlow = true;
    panel->evidencesGlow = true;  // Evidences has no image: logged once, nothing drawn
    moveTo(0, 400);
    // The phase grows by 0.7 a second, so this frame reaches 0.5. Back (110,10 = its panel's 100
    // plus 10) and Clues (500,0) both glow at half alpha.
    gameFrame(0.5f / 0.7f);
    EXPECT_EQ(glows(), (std::vector<std::string>{"draw 40x50 src 0,40 40x10 at 110,10 40x10 7fffffff angle 0",
                                                 "draw 40x50 src 0,40 40x10 at 500,0 40x10 7fffffff angle 0"}));
    // Phase 1.5 gives the same half alpha again.
    gameFrame(1.0f / 0.7f);  // phase 1.5
    EXPECT_EQ(glows().size(), 2u);
    EXPECT_NE(glows()[0].find(" 7fffffff "), std::string::npos);
    // Over Clues, its glow is left out; a step of 0 keeps the phase.
    moveTo(510, 10);  // over Clues
    gameFrame(0.0f);
    EXPECT_EQ(glows(), (std::vector<std::string>{"draw 40x50 src 0,40 40x10 at 110,10 40x10 7fffffff angle 0"}));
    panel->cluesGlow = false;
    moveTo(0, 400);
    gameFrame(0.0f);
    EXPECT_EQ(glows().size(), 1u);
    // Logged once although several frames tried to draw the Evidences glow.
    EXPECT_EQ(countLogged("'Evidences' has no glow image"), 1) << log;
}

// A glow drawn frame after frame allocates only what the recorder keeps of its draw.
TEST_F(PanelTest, GlowFramesAllocateNothingOfTheirOwn) {
    if (!alloc_counter::available()) GTEST_SKIP() << "no allocation counter in this build";
    panel->cluesGlow = true;
    moveTo(0, 400);
    gameFrame(0.5f / 0.7f);
    rec->calls.clear();
    // Reserved ahead, so the recorder's own vector does not grow while allocations are counted.
    rec->calls.reserve(1000);
    GUI::WidgetEventArgs args;
    std::size_t allocations = 0;
    {
        alloc_counter::Scope scope;
        for (int i = 0; i < 200; ++i) {
            // Firing EndRender directly runs each button's glow draw without a full render: 200
            // rounds of two buttons give 400 recorded calls.
            for (const char* button : {"Back", "Clues"}) {
                args.widget = w(button);
                w(button)->GetEvent(GUI::EventName::EndRender)->Fire(args);
            }
        }
        allocations = scope.count();
    }
    ASSERT_EQ(rec->calls.size(), 400u);
    // At most one allocation per recorded call, which is the recorder keeping its copy of the
    // draw.
    EXPECT_LE(allocations, rec->calls.size());
}

TEST_F(PanelTest, ScoreTextTakesTheScoreOnlyThroughOneIntegerConversion) {
    const struct {
        const char* text;
        const char* shown;
        bool logged;
    } rows[] = {
        {"Score: %d", "Score: 42", false}, {"%d%%", "42%", false},        {"%05i pts", "00042 pts", false},
        {"%s", "%s 42", true},             {"100%", "100% 42", true},     {"Score", "Score 42", true},
        {"%d of %d", "%d of %d 42", true}, {"%.2d", "%.2d 42", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        texts(std::string("game_score \"") + r.text + "\"\n", "");
        log.clear();
        // Set twice to check that a bad format is logged once, not on each call.
        panel->SetScore(42);
        panel->SetScore(42);
        EXPECT_EQ(text("GameScore"), r.shown);
        EXPECT_EQ(panel->GetScore(), 42);
        EXPECT_EQ(countLogged("game_score"), r.logged ? 1 : 0) << log;
    }
}

TEST_F(PanelTest, SaveBlockAndRestore) {
    panel->SetHintsCount(3);
    panel->cluesGlow = true;
    panel->SetScore(1234);
    SaveLoadSystem system;
    aPayloadWriter out;
    panel->SaveSelf(system, out);
    const std::vector<uint8_t> bytes(out.data(), out.data() + out.position());
    // Bytes 4..7 hold the 3 hints, and bytes 12..15 hold 1234 as 0x04D2 little-endian.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 0, 3, 0, 0, 0, 1, 1, 0, 1, 0xD2, 4, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(panel->GetName(), "<SpyGameInterface>");

    panel->Hide();  // the back and solve buttons are saved hidden with their window
    aPayloadWriter hidden;
    panel->SaveSelf(system, hidden);
    panel->Show();
    panel->SetHintsCount(0);
    panel->SetScore(0);
    // Disabled before loading, to show that the load enables it again.
    w("Map")->SetEnabled(false);
    aPayloadReader in(hidden.data(), hidden.position());
    panel->LoadSelf(system, in);
    EXPECT_TRUE(in.ok());
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_FALSE(w("BackBtnPanel")->IsVisible(true));
    EXPECT_FALSE(w("SolveBtnPanel")->IsVisible(true));
    EXPECT_TRUE(w("Map")->IsEnabled(true));
    EXPECT_TRUE(w("Hints")->IsEnabled(true));
    EXPECT_EQ(text("HintsCount"), "3");
    EXPECT_EQ(text("GameScore"), "Score: 1234");
    EXPECT_TRUE(panel->cluesGlow);

    // One byte short of the 25: the reader fails and the hints count stays 3.
    aPayloadReader cut(bytes.data(), 24);
    panel->LoadSelf(system, cut);
    EXPECT_FALSE(cut.ok());
    EXPECT_EQ(panel->GetHintsCount(), 3);
}

TEST_F(PanelTest, PointsOverThePanelAndTheNumber) {
    EXPECT_TRUE(panel->IsPointOverPanel(10, 610));
    EXPECT_TRUE(panel->IsPointOverPanel(120, 30));  // back panel
    // The solve button counts, but its panel (205,5 is beside the button) does not, unlike the
    // back panel.
    EXPECT_TRUE(panel->IsPointOverPanel(215, 15));  // solve button
    EXPECT_FALSE(panel->IsPointOverPanel(205, 5));  // the solve panel beside its button
    EXPECT_FALSE(panel->IsPointOverPanel(500, 300));
    w("BackBtnPanel")->SetVisible(false);
    w("SolveBtnPanel")->SetVisible(false);
    // Hidden button panels no longer count.
    EXPECT_FALSE(panel->IsPointOverPanel(120, 30));
    EXPECT_FALSE(panel->IsPointOverPanel(215, 15));
    EXPECT_TRUE(panel->IsPointOverPanel(10 + 65536, 610));  // compared as 16-bit values

    // The number follows the "investigation" text: "Case 2".
    panel->SetInvestigationNumber(2);
    EXPECT_EQ(text("LevelNumber"), "Case 2");
    // Taken from the InventoryArea widget's rectangle.
    const aRect area = panel->GetInventoryAreaRect();
    EXPECT_EQ(std::vector<int>({area.x, area.y, area.width, area.height}), std::vector<int>({100, 650, 600, 80}));
}

}  // namespace
