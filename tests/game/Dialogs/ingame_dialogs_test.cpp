/*
 * Tests the in-game dialogs against small layouts built as text. Each fixture loads its layout
 * into the GUI server, initialises the widgets and fills the locale server and image lists. The
 * tests drive the dialogs through their own calls, fired clicks, simulated mouse input and timed
 * Update steps. They then read back widget texts, pictures, alphas, rectangles and the dialogs'
 * state codes. The suites cover phone calls and conversations, the small confirm and info dialogs,
 * the picked-evidence layout, the hint balloon, and a run of frames that must allocate nothing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../support/alloc_counter.h"
#include "Dialogs/CInGameInterface.h"
#include "dialogs_fixture.h"
#include "gui_static_image.h"
#include "gui_static_text.h"

namespace {

using dialogtest::DialogsFixture;

// Builds one layout block: the kind and name, the AreaRect line, then `more` (property lines, each
// ending in a newline) before `inside` (child blocks), then the closing brace. For example,
// box("widget", "Close", "0 0 10 10") gives "widget Close\n{\n  AreaRect 0 0 10 10\n}\n".
std::string box(const char* kind, const char* name, const char* rect, const std::string& inside = "",
                const char* more = "") {
    return std::string(kind) + " " + name + "\n{\n  AreaRect " + rect + "\n" + more + inside + "}\n";
}

// ---- phone call and conversation ----

const std::string kPhoneLayout =
    box("widget", "PhoneRing", "100 100 600 400",
        box("staticimage", "LeftPersBig", "0 0 100 100") + box("staticimage", "LeftPersSmall", "0 0 50 50") +
            box("staticimage", "LeftPersName", "0 100 100 20") + box("staticimage", "RightPersBig", "500 0 100 100") +
            box("staticimage", "RightPersSmall", "550 0 50 50") +
            box("staticimage", "RightPersName", "500 100 100 20") +
            box("statictext", "PhoneDialogText", "0 300 600 50", "", "  Font fake\n") +
            box("widget", "Continue", "500 350 80 30")) +
    box("widget", "PersDialog", "0 0 400 200",
        box("staticimage", "DlgPersFoto", "0 0 50 50", "", "  Visible 0\n") + box("widget", "NpcBox2", "0 0 10 10") +
            box("widget", "DlgPersPhrase", "100 0 300 100", box("statictext", "text", "0 0 300 100", "", "  Font fake\n")) +
            box("staticimage", "PersIcon", "0 100 50 50") + box("staticimage", "PersName", "0 150 50 20")) +
    box("widget", "CurrPers", "0 500 400 100",
        box("staticimage", "PersIcon", "0 0 50 50") + box("statictext", "text", "60 0 300 100", "", "  Font fake\n")) +
    box("widget", "Message", "0 300 200 100", box("widget", "Close", "0 0 10 10"));

// Exchange texts are named <exchange>_<speaker>_<page> in group "inv": exchange a has pages 1 to 4
// for Bob, Ann, Cid and Ann; b has Ann and Bob on page 1 and Ann on page 2; c has only Ann.
class Exchanges : public DialogsFixture {
protected:
    void SetUp() override {
        DialogsFixture::SetUp();
        server->load(kPhoneLayout);
        server->InitializeWidgets();
        texts("a_Bob_1 \"One\"\na_Ann_2 \"Two\"\na_Cid_3 \"Three\"\na_Ann_4 \"Four\"\n"
              "b_Ann_1 \"Own\"\nb_Bob_1 \"First\"\nb_Ann_2 \"Own two\"\n"
              "c_Ann_1 \"Alone\"\nc_Ann_2 \"Still\"\n",
              "inv");
        // Every picture of its own width, so that a widget's picture tells which it is.
        int w = 10;
        // Each of the three personages gets eight pictures (four phone portraits, a phone name,
        // and three conversation pictures), 24 in all. With w counting up from 10 they are 10 to
        // 33 pixels wide, so no two share a width.
        for (const char* who : {"Ann", "Bob", "Cid"}) {
            for (const char* side : {"left", "right"}) {
                for (const char* n : {"0", "1"}) picture(std::string(who) + "_" + side + "_" + n, "PhoneRings", w++, 20);
            }
            picture(std::string(who) + "_name", "PhoneRings", w++, 10);
            picture(who, "NpcDialogs", w++, 40);
            picture(std::string(who) + "_name", "NpcDialogs", w++, 10);
            picture(std::string(who) + "_dialog", "NpcDialogs", w++, 40);
        }
    }
    // The size of the picture a widget shows, "none" without one.
    static std::string shownBy(const GUI::Widget* widget) {
        // dynamic_cast of a null pointer or of a widget that is not a StaticImage gives null, so a
        // missing widget, a non-image widget and an image widget without a picture all read
        // "none".
        const auto* w = dynamic_cast<const GUI::StaticImage*>(widget);
        if (w == nullptr || w->GetImage() == nullptr) return "none";
        return std::to_string(w->GetImageRect().width) + "x" + std::to_string(w->GetImageRect().height);
    }
    std::string shows(const char* name) const { return shownBy(widget(name)); }
    // Formats an image-manager picture as "WxH", like shownBy, so comparing the two tells which
    // picture a widget shows by its unique width.
    std::string image(const std::string& name, const char* list) const {
        const aImage* i = hub->GetImageManager()->GetImage(name.c_str(), list);
        return i == nullptr ? "none" : std::to_string(i->GetWidth()) + "x" + std::to_string(i->GetHeight());
    }
    // Reads the horizontal formatting code of the phone text; the cases below read 1 when the
    // caller speaks and 2 when the right-hand personage speaks.
    int32_t formatting() const { return dynamic_cast<GUI::StaticText*>(widget("PhoneDialogText"))->GetHorzFormatting(); }
};

// Exchange a with Bob and Cid traces as "Bob2 Bob1 Cid2 Cid1". Bob owns page 1 and speaks on the
// right. Ann owns page 2, so Bob stays on the right but the caller formatting is used. Cid owns
// page 3, and Ann owns page 4.
TEST_F(Exchanges, PagesBelongToTheFirstParticipantWithTheText) {
    struct Case {
        const char* what;
        const char* exchange;
        std::vector<std::string> participants;
        bool opens;
        const char* pages;  // per page: the right-hand personage and the formatting code (1 caller, 2 right)
        const char* logged;
    };
    // Case b gives page 1 to Bob although b_Ann_1 exists too. In case c only Ann has texts, so Bob
    // stays on the right and both pages use the caller formatting. The last two starts are
    // refused.
    const Case cases[] = {
        {"pages in any order, the caller last", "a", {"Bob", "Cid"}, true, "Bob2 Bob1 Cid2 Cid1", nullptr},
        {"a page of two: the caller comes last", "b", {"Bob"}, true, "Bob2 Bob1", nullptr},
        {"only the caller speaks", "c", {"Bob"}, true, "Bob1 Bob1", nullptr},
        {"no first page", "x", {"Bob"}, false, "", nullptr},
        {"nobody to call", "a", {}, false, "", "CDialogPhoneRing::StartPhoneSpeak: !dialogWithPersonages.empty() "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        CDialogPhoneRing phone;
        phone.Init();
        EXPECT_EQ(phone.StartPhoneSpeak(c.exchange, "inv", "Ann", c.participants), c.opens);
        std::string pages;
        // State 2 holds while the call is open; every Continue click turns one page, so the loop
        // records one entry per page and ends when the call closes.
        while (phone.GetState() == 2) {
            pages += (pages.empty() ? "" : " ") + phone.GetRightPersonage() + std::to_string(formatting());
            fireClick(widget("Continue"));
        }
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(phone.GetState(), 1);
        // A refused start with no participants leaves exactly one log line of the failed check.
        if (c.logged != nullptr) {
            EXPECT_EQ(countLogged(c.logged), 1);
        }
    }
    // The conversation answers the same starts alike and names a missing exchange.
    CDialogSpeakPersonages talk;
    // Initialised without a message dialog; the conversation refuses the same bad starts with its
    // own log lines and never shows.
    talk.Init(nullptr);
    EXPECT_FALSE(talk.StartPersonagesDialog("x", "inv", "Ann", {"Bob"}));
    EXPECT_TRUE(logged("CDialogSpeakPersonages::StartPersonagesDialog(). Not find dialog 'x' in locale server"));
    EXPECT_FALSE(talk.StartPersonagesDialog("a", "inv", "Ann", {}));
    EXPECT_EQ(countLogged("CDialogSpeakPersonages::StartPersonagesDialog: !dialogWithPersonages.empty() "), 1);
    EXPECT_FALSE(talk.IsVisible());
}

// Portrait pictures follow the names <who>_<side>_1 for the large speaking one and <who>_<side>_0
// for the small listening one.
TEST_F(Exchanges, PhoneCallPortraitsFadeAndDim) {
    CDialogPhoneRing phone;
    phone.Init();
    ASSERT_TRUE(phone.StartPhoneSpeak("a", "inv", "Ann", {"Bob", "Cid"}));
    // Bob speaks (large, right), Ann listens (small, left); no fade on the first page.
    EXPECT_EQ(shows("RightPersBig"), image("Bob_right_1", "PhoneRings"));
    EXPECT_EQ(shows("LeftPersSmall"), image("Ann_left_0", "PhoneRings"));
    EXPECT_EQ(shows("LeftPersName"), image("Ann_name", "PhoneRings"));
    EXPECT_EQ(shows("RightPersName"), image("Bob_name", "PhoneRings"));
    EXPECT_EQ(shows("LeftPersBig"), "none");
    // On the first page the large and small right-hand portraits are already at their end alphas,
    // with no fade running.
    EXPECT_EQ(widget("RightPersBig")->GetAlpha(true), 1.0f);
    EXPECT_EQ(widget("RightPersSmall")->GetAlpha(true), 0.0f);
    EXPECT_EQ(widget("PhoneDialogText")->GetText(), u"One");
    EXPECT_EQ(formatting(), 2);

    // The dim reaches half black after half a second.
    phone.Update(0.25f);
    phone.Update(0.25f);
    EXPECT_EQ(phone.GetDim(), 1.0f);
    rec->calls.clear();
    render();
    bool dimmed = false;
    for (const std::string& line : rec->lines({"draw"})) dimmed = dimmed || line.find("7f000000") != std::string::npos;
    EXPECT_TRUE(dimmed);

    // Ann speaks: her large portrait fades in at 3 per second.
    fireClick(widget("Continue"));
    // Ann now speaks, so the text takes the caller formatting.
    EXPECT_EQ(formatting(), 1);
    EXPECT_EQ(shows("LeftPersBig"), image("Ann_left_1", "PhoneRings"));
    // Fading at 3 per second, 1/6 s brings the incoming portrait to 3 x 1/6 = 0.5, and the
    // outgoing small portraits meet it at 0.5.
    phone.Update(1.0f / 6.0f);
    EXPECT_NEAR(widget("LeftPersBig")->GetAlpha(true), 0.5f, 1e-4f);
    EXPECT_NEAR(widget("LeftPersSmall")->GetAlpha(true), 0.5f, 1e-4f);
    EXPECT_NEAR(widget("RightPersSmall")->GetAlpha(true), 0.5f, 1e-4f);
    // Continue in the middle of the fade finishes it before the next page starts its own.
    fireClick(widget("Continue"));
    // The half-run fade jumps to its end values (large 1, small 0) before page 3 with Cid begins.
    EXPECT_EQ(phone.GetRightPersonage(), "Cid");
    EXPECT_EQ(widget("LeftPersBig")->GetAlpha(true), 1.0f);
    EXPECT_EQ(widget("LeftPersSmall")->GetAlpha(true), 0.0f);
    EXPECT_EQ(shows("RightPersBig"), image("Cid_right_1", "PhoneRings"));
    // Page 4 is shown, and the next click ends the call: state 1, hidden.
    fireClick(widget("Continue"));
    fireClick(widget("Continue"));  // after the last page
    EXPECT_EQ(phone.GetState(), 1);
    EXPECT_FALSE(phone.IsVisible());
}

// The conversation hides a shown message dialog when another personage speaks. It shows
// DlgPersFoto although the layout hides it. It fills CurrPers's icon with the caller's "_dialog"
// picture while CurrPers stays hidden.
TEST_F(Exchanges, ConversationTurnsOnEachPress) {
    CDialogMessage message;
    message.Init();
    CDialogSpeakPersonages talk;
    talk.Init(&message);
    message.Show();
    ASSERT_TRUE(talk.StartPersonagesDialog("a", "inv", "Ann", {"Bob", "Cid"}));
    EXPECT_FALSE(message.IsVisible());  // another personage speaks
    EXPECT_TRUE(widget("DlgPersFoto")->IsVisible(true));
    EXPECT_EQ(widget("DlgPersPhrase")->FindChild("text", true)->GetText(), u"One");
    EXPECT_EQ(shows("PersIcon"), image("Bob", "NpcDialogs"));
    EXPECT_EQ(shows("PersName"), image("Bob_name", "NpcDialogs"));
    EXPECT_EQ(shownBy(widget("CurrPers")->FindChild("PersIcon", true)), image("Ann_dialog", "NpcDialogs"));
    EXPECT_FALSE(widget("CurrPers")->IsVisible(true));

    // One full click: a press read by CheckClick, whose result is kept, then a release read by a
    // second CheckClick. CheckClick reports true while the conversation stays open.
    auto press = [&] {
        button(0, true);
        input->update();
        const bool open = talk.CheckClick();
        button(0, false);
        input->update();
        talk.CheckClick();
        return open;
    };
    EXPECT_TRUE(talk.CheckClick());  // no press: nothing turns
    EXPECT_TRUE(press());
    // Page 2 is the caller's, so the phrase moves into CurrPers, which shows, while DlgPersPhrase
    // hides.
    EXPECT_EQ(widget("CurrPers")->FindChild("text", true)->GetText(), u"Two");
    EXPECT_TRUE(widget("CurrPers")->IsVisible(true));
    EXPECT_FALSE(widget("DlgPersPhrase")->IsVisible(true));
    EXPECT_EQ(talk.GetPage(), 2);
    // A button held over three input updates turns the page only once: page 2 becomes 3, not 5.
    button(0, true);  // a held button turns only once
    for (int i = 0; i < 3; ++i) {
        input->update();
        talk.CheckClick();
    }
    button(0, false);
    input->update();
    EXPECT_EQ(talk.GetPage(), 3);
    EXPECT_EQ(shows("PersIcon"), image("Cid", "NpcDialogs"));
    EXPECT_TRUE(press());
    // The message is shown again before the last press, so the check below proves that closing the
    // conversation hides it too.
    message.Show();
    EXPECT_FALSE(press());  // after the last phrase
    EXPECT_FALSE(talk.IsVisible());
    EXPECT_FALSE(widget("CurrPers")->IsVisible(true));
    EXPECT_FALSE(message.IsVisible());
    EXPECT_EQ(talk.GetState(), 1);
}

// ---- the small dialogs ----

const std::string kSmallLayout =
    box("widget", "ConfirmSaveExit", "0 0 100 100", box("widget", "btn_yes", "0 0 10 10") + box("widget", "btn_no", "0 0 10 10")) +
    box("widget", "EventForItem", "0 0 100 100",
        box("statictext", "text", "0 0 100 40", "", "  Font fake\n") + box("staticimage", "NPC", "0 50 20 20") +
            box("widget", "Continue", "0 0 10 10")) +
    box("widget", "PersonagesHelp", "0 0 100 100", box("widget", "Continue", "0 0 10 10")) +
    box("widget", "InGameMenu", "0 0 100 100",
        box("widget", "resume", "0 0 10 10") + box("widget", "options", "0 0 10 10") + box("widget", "help", "0 0 10 10") +
            box("widget", "exit", "0 0 10 10")) +
    box("widget", "InvCard", "0 0 100 100", box("widget", "Continue", "0 0 10 10") + box("staticimage", "InvCardArea", "5 6 10 10")) +
    box("widget", "ItemIdent", "40 50 300 200",
        box("widget", "DialogWindow", "0 0 300 100", box("statictext", "text", "0 0 300 40", "", "  Font fake\n")) +
            box("widget", "Continue", "0 0 10 10") + box("widget", "IdentItem", "10 120 80 60") +
            box("staticimage", "NPC", "0 50 20 20")) +
    box("widget", "LocFinish", "0 0 100 100", box("widget", "Ok", "0 0 10 10") + box("statictext", "text", "0 0 100 40", "", "  Font fake\n")) +
    box("widget", "PickItem", "100 100 300 200",
        box("widget", "inner", "10 20 200 100", box("widget", "ItemArea", "5 6 50 40")) + box("widget", "Continue", "0 0 10 10") +
            box("statictext", "text", "0 0 100 40", "", "  Font fake\n")) +
    box("widget", "SearchFinish", "0 0 100 100", box("widget", "Ok", "0 0 10 10") + box("statictext", "text", "0 0 100 40", "", "  Font fake\n")) +
    box("widget", "SolveConfirm", "0 0 100 100", box("widget", "Yes", "0 0 10 10") + box("widget", "No", "0 0 10 10")) +
    box("widget", "DialogYesNo", "0 0 200 100",
        box("statictext", "text", "0 0 100 40", "", "  Font fake\n") + box("widget", "Yes", "0 0 10 10") +
            box("widget", "No", "0 0 10 10"));

// Loads the layout of all the small dialogs and one "inv" text, then lets the interface's Init
// hook each dialog to its window.
class SmallDialogs : public DialogsFixture {
protected:
    void SetUp() override {
        DialogsFixture::SetUp();
        server->load(kSmallLayout);
        server->InitializeWidgets();
        texts("done \"Done\"\n", "inv");
        ui.Init();
    }
    void TearDown() override {
        DialogsFixture::TearDown();
    }
    // Searches only inside the dialog's own window, so the many children named Continue, text or
    // NPC in different windows are told apart.
    GUI::Widget* in(CDialogBase& d, const char* name) { return d.GetWindow()->FindChild(name, true); }

    CInGameInterface ui;
};

TEST_F(SmallDialogs, ButtonsReportTheirCodes) {
    struct Case {
        CDialogBase* dialog;
        const char* button;
        int32_t code;
    };
    const Case cases[] = {
        {&ui.inGameMenu, "resume", 3},       {&ui.inGameMenu, "options", 4},    {&ui.inGameMenu, "help", 6},
        {&ui.inGameMenu, "exit", 5},         {&ui.yesNo, "Yes", 3},             {&ui.yesNo, "No", 4},
        {&ui.solveConfirm, "Yes", 3},        {&ui.solveConfirm, "No", 4},       {&ui.confirmSaveExit, "btn_yes", 3},
        {&ui.confirmSaveExit, "btn_no", 4},  {&ui.locFinish, "Ok", 3},          {&ui.searchFinish, "Ok", 3},
        {&ui.eventForItem, "Continue", 3},   {&ui.helpPers, "Continue", 3},     {&ui.invCard, "Continue", 3},
        {&ui.itemIdent, "Continue", 3},      {&ui.pickItem, "Continue", 3},
    };
    // Each dialog is shown, its button's click fired directly, its state code read, and it is
    // hidden again before the next case, which may reuse the same dialog.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog->GetWindow()->GetName() + " " + c.button);
        c.dialog->Show();
        fireClick(in(*c.dialog, c.button));
        EXPECT_EQ(c.dialog->GetState(), c.code);
        c.dialog->Hide();
    }
}

TEST_F(SmallDialogs, TextsAndMissingTexts) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> set;
        CDialogBase* dialog;
    };
    const Case cases[] = {
        {"event for item", [&](const std::string& id) { ui.eventForItem.SetText(id, "inv"); }, &ui.eventForItem},
        {"item identification", [&](const std::string& id) { ui.itemIdent.SetText(id, "inv"); }, &ui.itemIdent},
        {"location finished", [&](const std::string& id) { ui.locFinish.SetText(id, "inv"); }, &ui.locFinish},
        {"search finished", [&](const std::string& id) { ui.searchFinish.SetText(id, "inv"); }, &ui.searchFinish},
        {"yes/no", [&](const std::string& id) { ui.yesNo.Ask(id, "inv"); }, &ui.yesNo},
    };
    // A known id shows its text; an unknown id shows the locale placeholder naming the id. Ask on
    // the yes/no dialog also leaves it visible.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set("done");
        EXPECT_EQ(in(*c.dialog, "text")->GetText(), u"Done");
        c.set("gone");
        EXPECT_EQ(in(*c.dialog, "text")->GetText(), u"String 'gone' not found!");
    }
    EXPECT_TRUE(ui.yesNo.IsVisible());
}

TEST_F(SmallDialogs, CardsRectanglesAndCentring) {
    picture("card", "", 120, 80);
    const aImage* card = hub->GetImageManager()->GetImage("card", "");
    // The card area takes the card's 120 x 80 size but keeps its layout position x = 5; hiding the
    // card dialog drops the picture.
    ui.invCard.SetCard(card);
    GUI::Widget* area = in(ui.invCard, "InvCardArea");
    EXPECT_EQ(area->GetAreaRect().width, 120);
    EXPECT_EQ(area->GetAreaRect().height, 80);
    EXPECT_EQ(area->GetAreaRect().x, 5);
    EXPECT_EQ(dynamic_cast<GUI::StaticImage*>(area)->GetImageRect().width, 120);
    ui.invCard.Hide();
    EXPECT_EQ(dynamic_cast<GUI::StaticImage*>(area)->GetImage(), nullptr);

    ui.itemIdent.SetNpcImage(card);
    EXPECT_NE(dynamic_cast<GUI::StaticImage*>(in(ui.itemIdent, "NPC"))->GetImage(), nullptr);
    ui.eventForItem.SetNpcImage(card);
    // Passing null clears the NPC picture set just before.
    ui.eventForItem.SetNpcImage(nullptr);
    EXPECT_EQ(dynamic_cast<GUI::StaticImage*>(in(ui.eventForItem, "NPC"))->GetImage(), nullptr);

    // Screen rectangle of IdentItem: the window at 40,50 plus the child at 10,120 gives 50,170.
    const aRect ident = ui.itemIdent.GetIdentItemRect();
    EXPECT_EQ(ident.x, 50);
    EXPECT_EQ(ident.y, 170);
    EXPECT_EQ(ident.width, 80);
    // The item area sits under two parents: 100 + 10 + 5 = 115 and 100 + 20 + 6 = 126.
    const aRect item = ui.pickItem.GetItemAreaRect();
    EXPECT_EQ(item.x, 115);
    EXPECT_EQ(item.y, 126);
    EXPECT_EQ(item.height, 40);

    // Null centres on the 1024 x 768 screen: (1024 - 200) / 2 = 412 and (768 - 100) / 2 = 334.
    ui.yesNo.CenterIn(nullptr);
    EXPECT_EQ(ui.yesNo.GetRect().x, (1024 - 200) / 2);
    EXPECT_EQ(ui.yesNo.GetRect().y, (768 - 100) / 2);
    aRect place;
    place.Set(100, 50, 300, 300);
    // Centred in 100,50 300x300, it lands at 100 + (300 - 200) / 2 = 150 and 50 + (300 - 100) / 2
    // = 150.
    ui.yesNo.CenterIn(&place);
    EXPECT_EQ(ui.yesNo.GetRect().x, 150);
    EXPECT_EQ(ui.yesNo.GetRect().y, 150);
}

// ---- the picked evidence ----

const std::string kEvidenceLayout = box(
    "widget", "PickEvidence", "300 200 400 300",
    box("widget", "panel", "20 20 360 260",
        box("widget", "over_style", "0 0 360 260") + box("widget", "item_box", "130 10 100 100") +
            box("widget", "text_window", "10 120 340 100",
                box("widget", "text_window_over_style", "0 0 340 100") +
                    box("statictext", "text", "10 10 320 80", "", "  Font fake\n"))) +
        box("widget", "Continue", "0 0 10 10"));

class Evidence : public DialogsFixture {
protected:
    void SetUp() override {
        DialogsFixture::SetUp();
        server->load(kEvidenceLayout);
        server->InitializeWidgets();
    }
    // Formats a widget's area as "x,y WxH" for whole-rectangle comparisons.
    std::string rect(const char* name) const {
        const aRect r = widget(name)->GetAreaRect();
        return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
               std::to_string(r.height);
    }
};

TEST_F(Evidence, LayoutGrowsAroundTheItemAndText) {
    // Five lines of three ten-letter words: 100 pixels of text.
    std::u16string longText;
    // Each ten-letter word is 100 pixels in the fake font. Three words and two 5-pixel blanks make
    // 310 of the text's 320 pixels, so 15 words wrap into 5 lines of 20.
    for (int i = 0; i < 15; ++i) longText += std::u16string(i == 0 ? u"" : u" ") + u"abcdefghij";
    struct Case {
        const char* what;
        int itemWidth, itemHeight;
        std::u16string text;
        const char* window;
        const char* panel;
        const char* itemBox;
        const char* textWindow;
        bool textShown;
    };
    // In every case the window keeps its centre. For example, 255 + 190 / 2 = 350 = 200 + 300 / 2,
    // and with the wider item 275 + 450 / 2 = 500 = 300 + 400 / 2. A 50-pixel wider item widens
    // box, panel, window and text window by 50 each.
    const Case cases[] = {
        {"no text: the panel ends below the item box", 50, 50, u"", "300,255 400x190", "20,20 360x150",
         "130,10 100x100", "10,120 340x0", false},
        {"a long text: as much up as down", 50, 50, longText, "300,190 400x320", "20,20 360x280", "130,10 100x100",
         "10,120 340x120", true},
        {"a larger item widens box, panel and window", 150, 130, u"", "275,240 450x220", "20,20 410x180",
         "130,10 150x130", "10,150 390x0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            CDialogPickEvidence evidence;
            evidence.Init();
            evidence.Layout(c.itemWidth, c.itemHeight, c.text);
            EXPECT_EQ(rect("PickEvidence"), c.window);
            EXPECT_EQ(rect("panel"), c.panel);
            EXPECT_EQ(rect("item_box"), c.itemBox);
            EXPECT_EQ(rect("text_window"), c.textWindow);
            EXPECT_EQ(widget("text_window")->IsVisible(true), c.textShown);
            EXPECT_EQ(widget("over_style")->GetAreaRect().height, widget("panel")->GetAreaRect().height);
            EXPECT_EQ(widget("text_window_over_style")->GetAreaRect().width,
                      widget("text_window")->GetAreaRect().width);
            const aRect pos = evidence.GetItemBoxPos();
            EXPECT_EQ(pos.x, widget("PickEvidence")->GetX() + 130);
        }
        // Destroyed: the rectangles as laid out.
        EXPECT_EQ(rect("PickEvidence"), "300,200 400x300");
        EXPECT_EQ(rect("panel"), "20,20 360x260");
        EXPECT_EQ(rect("over_style"), "0,0 360x260");
        EXPECT_EQ(rect("item_box"), "130,10 100x100");
        EXPECT_EQ(rect("text_window"), "10,120 340x100");
        EXPECT_EQ(rect("text_window_over_style"), "0,0 340x100");
        EXPECT_EQ(rect("text"), "10,10 320x80");
    }
}

// ---- the hint balloon ----

class Balloon : public DialogsFixture {
public:
    // The hint window is 100 x 40 with its text inset 6 pixels on each side; its one text is in
    // group "room".
    void SetUp() override {
        DialogsFixture::SetUp();
        server->load(box("widget", "Hint", "0 0 100 40", box("statictext", "text", "6 6 88 28", "", "  Font fake\n")));
        server->InitializeWidgets();
        texts("hint \"Hint\"\n", "room");
    }
    // One frame of the given length with the mouse at (x, y).
    void step(CDialogHint& hint, float seconds, int x = 0, int y = 0) {
        moveTo(x, y);
        input->update();
        hint.Update(seconds);
    }
    // Five 0.1 s frames with the mouse still make the half second of rest that CanShowAt needs, as
    // the 0.4 s and 0.5 s checks below show.
    void rest(CDialogHint& hint) {
        for (int i = 0; i < 5; ++i) step(hint, 0.1f);
    }
    void press(int n, bool down) { button(n, down); }
};

TEST_F(Balloon, PlacedAboveOrBelowAndInsideTheScreen) {
    struct Case {
        const char* what;
        int x, y, width;
        int left, top, windowWidth;
    };
    // One line of text: 20 + 2 * 6 = 32 high.
    const Case cases[] = {
        {"above the point, centred", 500, 400, 160, 420, 400 - 32 - 2, 160},
        {"near the top: 24 below", 300, 10, 0, 250, 34, 100},
        {"near the right edge: pushed left", 1000, 400, 0, 924, 366, 100},
        {"near the bottom left", 10, 760, 0, 0, 726, 100},
    };
    // Near the top it goes below instead (10 + 24 = 34). At x 1000, 950 is pushed back to 1024 -
    // 100 = 924. At x 10, -40 becomes 0, while y 760 still fits above at 726.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            CDialogHint hint;
            hint.Init();
            rest(hint);
            ASSERT_TRUE(hint.CanShowAt(c.x, c.y));
            hint.ShowAt(c.x, c.y, c.width, "hint", "room");
            const aRect r = hint.GetRect();
            EXPECT_EQ(r.x, c.left);
            EXPECT_EQ(r.y, c.top);
            EXPECT_EQ(r.width, c.windowWidth);
            EXPECT_EQ(r.height, 32);
            EXPECT_EQ(widget("text")->GetText(), u"Hint");
        }
        // Destroying the hint gives its window back the layout size.
        EXPECT_EQ(widget("Hint")->GetWidth(), 100);  // the home size is back
        EXPECT_EQ(widget("Hint")->GetHeight(), 40);
    }
}

TEST_F(Balloon, RestMoveAndTimeDecide) {
    struct Case {
        const char* what;
        std::function<void(Balloon&, CDialogHint&)> after;
        bool open;
    };
    // The timed case takes 201 frames of 0.1 s, just past 20 s; the resting case ends fully faded
    // in.
    const Case cases[] = {
        {"resting mouse: open, fading in", [](Balloon& f, CDialogHint& h) { for (int i = 0; i < 10; ++i) f.step(h, 0.1f); }, true},
        {"a move hides it", [](Balloon& f, CDialogHint& h) { f.step(h, 0.1f, 5, 0); }, false},
        {"a press hides it", [](Balloon& f, CDialogHint& h) { f.press(0, true); f.step(h, 0.1f); f.press(0, false); }, false},
        {"a right press too", [](Balloon& f, CDialogHint& h) { f.press(1, true); f.step(h, 0.1f); f.press(1, false); }, false},
        {"gone after 20 seconds", [](Balloon& f, CDialogHint& h) { for (int i = 0; i < 201; ++i) f.step(h, 0.1f); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDialogHint hint;
        hint.Init();
        step(hint, 0.4f);
        EXPECT_FALSE(hint.CanShowAt(200, 200));  // not yet rested half a second
        step(hint, 0.1f);
        ASSERT_TRUE(hint.CanShowAt(200, 200));
        hint.ShowAt(200, 200, 0, "hint", "room");
        EXPECT_FALSE(hint.CanShowAt(300, 300));  // one is up
        c.after(*this, hint);
        EXPECT_EQ(hint.IsVisible(), c.open);
        if (c.open) {
            EXPECT_EQ(widget("Hint")->GetAlpha(true), 1.0f);
        }
    }
    // After a hint is hidden, a rested mouse at the same point does not bring it back, but a point
    // one pixel away does.
    CDialogHint hint;
    hint.Init();
    rest(hint);
    hint.ShowAt(200, 200, 0, "hint", "room");
    hint.Hide();
    rest(hint);
    EXPECT_FALSE(hint.CanShowAt(200, 200));  // the same point
    EXPECT_TRUE(hint.CanShowAt(201, 200));
}

// ---- every dialog's frame with a tip and a balloon up ----

TEST_F(Exchanges, FramesWithEverythingUpAllocateNothing) {
    // A second layout file adds the Hint and the ToolTip windows to the phone layout, so that
    // every in-game dialog can be up together.
    server->load(box("widget", "Hint", "0 0 100 40", box("statictext", "text", "6 6 88 28", "", "  Font fake\n")) +
                 box("window", "ToolTip", "0 0 1024 768",
                     box("window", "balloon", "20 30 200 60",
                         box("statictext", "text", "10 8 180 20", "", "  Font fake\n") +
                             box("widget", "close", "180 0 16 16") + box("widget", "dont_show", "10 6 16 16"))),
                 "more.agui");
    server->InitializeWidgets();
    CInGameInterface ui;
    ui.Init();
    ui.tips.ShowUserTip(u"A tip", 100, 100, -1, -1, 1);
    for (int i = 0; i < 5; ++i) {
        input->update();
        ui.Update(0.1f);
    }
    ASSERT_TRUE(ui.phoneRing.StartPhoneSpeak("a", "inv", "Ann", {"Bob", "Cid"}));
    fireClick(widget("Continue"));  // a cross-fade runs
    ui.hint.ShowAt(300, 300, 0, "hint", "room");
    ASSERT_TRUE(ui.hint.IsVisible());
    input->update();
    // This first update lays out the newly shown texts; it runs before the counting scope so its
    // allocations are not counted.
    ui.Update(0.001f);  // the GUI settles what was just shown (lays the new texts out) once
    alloc_counter::Scope scope;
    // A thousand 1 ms frames with a tip, a balloon and a fading phone call up must allocate
    // nothing, and after that one second all three are still up.
    for (int i = 0; i < 1000; ++i) {
        input->update();
        ui.Update(0.001f);
    }
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_TRUE(ui.hint.IsVisible());
    EXPECT_TRUE(ui.tips.IsTipShown());
    EXPECT_EQ(ui.phoneRing.GetState(), 2);
}

}  // namespace
