#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../support/alloc_counter.h"
#include "Dialogs/CTipManager.h"
#include "Shell/ProfilesManager.h"
#include "dialogs_fixture.h"
#include "gui_window.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"

namespace {

// The balloon as laid out: arrow x 20, arrow height 30, width 200, minimum height 60; the text
// margin 8; the check box 16 high, 6 below the text, drawn by its box, its tick and its label.
const char* const kLayout =
    "style tip_style0\n{\n}\nstyle tip_style1\n{\n}\nstyle tip_style2\n{\n}\nstyle tip_style3\n{\n}\n"
    "window ToolTip\n{\n  AreaRect 0 0 1024 768\n"
    "  window balloon\n  {\n    AreaRect 20 30 200 60\n"
    "    statictext text\n    {\n      AreaRect 10 8 180 20\n      Font fake\n    }\n"
    "    widget close\n    {\n      AreaRect 180 0 16 16\n    }\n"
    "    widget dont_show\n    {\n      AreaRect 10 6 120 16\n"
    "      staticimage dont_show_box\n      {\n        AreaRect 0 0 16 16\n      }\n"
    "      statictext dont_show_auto_check\n      {\n        AreaRect 3 -2 12 20\n        Font fake\n"
    "        Text x\n      }\n"
    "      statictext dont_show_label\n      {\n        AreaRect 24 0 96 16\n        Font fake\n"
    "        Text Off\n      }\n    }\n"
    "  }\n}\n";

const char* const kTips =
    "[General]\nFadeTime = 0.5\nCloseAnywhereTime = 1\n"
    "[twice]\nTimesPerLevel = 2\nLevelsCount = 3\nX = 100\nY = 100\n"
    "[free]\nX = 600\nY = 500\n"
    "[corner]\nQuarter = 2\n";

class Tips : public dialogtest::DialogsFixture {
protected:
    void SetUp() override {
        DialogsFixture::SetUp();
        g_currentPlayer.showTips = 1;
        server->load(kLayout);
        server->InitializeWidgets();
        texts("tip.twice \"Twice\"\ntip.free \"Free\"\ntip.corner \"Corner\"\n");
    }
    void TearDown() override {
        g_currentPlayer.showTips = 1;
        DialogsFixture::TearDown();
    }
    void read(CTipManager& tips, const std::string& ini) {
        tips.Init(nullptr);
        aOptionsFile file;
        file.loadFromMemory(ini.data(), ini.size(), "tips.ini");
        tips.ReadTips(file);
        tips.ResetCounters(true);
    }
    // The balloon on the screen.
    aRect balloon() const {
        const GUI::Widget* b = widget("balloon");
        return aRect{static_cast<int16_t>(b->GetAbsoluteX()), static_cast<int16_t>(b->GetAbsoluteY()),
                     static_cast<uint16_t>(b->GetWidth()), static_cast<uint16_t>(b->GetHeight())};
    }
    void run(CTipManager& tips, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 100.0f + 0.5f); ++i) tips.Update(0.01f);
    }
};

TEST_F(Tips, CountsShowsPerLevelAndLevels) {
    CTipManager tips;
    read(tips, kTips);
    // Twice per level; the third ask is refused until the level changes.
    EXPECT_TRUE(tips.TryShowTip("twice", -1, -1, u""));
    EXPECT_TRUE(tips.TryShowTip("twice", -1, -1, u""));
    EXPECT_FALSE(tips.TryShowTip("twice", -1, -1, u""));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(tips.TryShowTip("free", -1, -1, u""));  // no limits
    tips.OnLevelChange();
    EXPECT_FALSE(tips.IsTipShown());
    EXPECT_EQ(tips.GetTips().at("twice").levelsLeft, 2);
    EXPECT_EQ(tips.GetTips().at("corner").levelsLeft, -1);  // not shown in that level: kept
    EXPECT_TRUE(tips.TryShowTip("twice", -1, -1, u""));
    // Switched off: the ask still uses up a show, and the level counts as one the tip appeared in.
    g_currentPlayer.showTips = 0;
    EXPECT_FALSE(tips.TryShowTip("twice", -1, -1, u""));
    EXPECT_EQ(tips.GetTips().at("twice").showsLeft, 0);
    tips.OnLevelChange();
    EXPECT_EQ(tips.GetTips().at("twice").levelsLeft, 1);
    g_currentPlayer.showTips = 1;
    tips.OnLevelChange();  // not asked in this level
    EXPECT_EQ(tips.GetTips().at("twice").levelsLeft, 1);
    EXPECT_TRUE(tips.TryShowTip("twice", -1, -1, u""));
    tips.OnLevelChange();
    EXPECT_FALSE(tips.TryShowTip("twice", -1, -1, u""));  // no levels left
}

TEST_F(Tips, BalloonCornerAndHeight) {
    struct Case {
        const char* what;
        std::function<void(CTipManager&)> show;
        int x, y, height;
        int textY;
        bool checkBox;
    };
    // One line of text is 20 high: with the check box 20 + 2 * 8 + 30 + 16 + 6 = 88, without
    // 20 + 16 + 30 + 3 = 69; no text falls back to the minimum height 60.
    const Case cases[] = {
        {"quarter -1 at the lower right: up and left", [](CTipManager& t) { t.TryShowTip("free", 600, 500, u""); },
         20 - 200 + 600, 500 - 88, 88, 8, true},
        {"quarter 2: up and right", [](CTipManager& t) { t.TryShowTip("corner", 600, 500, u""); }, 600 - 20,
         500 - 88, 88, 8, true},
        {"quarter -1 at the upper left: below the point", [](CTipManager& t) { t.TryShowTip("twice", -1, -1, u""); },
         100 - 20, 100, 88, 8 + 30, true},
        {"a user tip has no check box",
         [](CTipManager& t) { t.ShowUserTip(u"Own", 100, 100, -1, -1, 1); }, 80, 100, 69, 38, false},
        {"an empty user text takes the minimum height",
         [](CTipManager& t) { t.ShowUserTip(u"", 100, 100, 300, 0, 1); }, 80, 100, 60, 38, false},
    };
    CTipManager tips;
    read(tips, kTips);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tips.Hide();
        c.show(tips);
        ASSERT_TRUE(tips.IsTipShown());
        EXPECT_EQ(balloon().x, c.x);
        EXPECT_EQ(balloon().y, c.y);
        EXPECT_EQ(balloon().height, c.height);
        EXPECT_EQ(widget("text")->GetY(), c.textY);
        EXPECT_EQ(widget("dont_show")->IsVisible(true), c.checkBox);
        EXPECT_EQ(widget("close")->IsVisible(true), c.checkBox);
        EXPECT_TRUE(widget("ToolTip")->IsVisible(true));
    }
    tips.TryShowTip("corner", 100, 100, u"");
    EXPECT_EQ(dynamic_cast<GUI::Window*>(widget("balloon"))->GetNormalStyle(), server->GetStyle("tip_style2"));
    EXPECT_EQ(widget("text")->GetText(), u"Corner");
}

TEST_F(Tips, ClosingFadesAndClicksWait) {
    CTipManager tips;
    read(tips, kTips);
    // The close button closes as soon as the fade-in has begun; a click on the balloon only after
    // fade time + close-anywhere time (the close button is visible).
    tips.TryShowTip("free", -1, -1, u"");
    fireClick(widget("close"));  // timer 0: not yet
    run(tips, 0.01f);
    fireClick(widget("balloon"));
    EXPECT_GE(tips.GetTimer(), 0.0f);
    fireClick(widget("close"));
    EXPECT_LT(tips.GetTimer(), 0.0f);
    tips.Hide();

    tips.TryShowTip("free", -1, -1, u"");
    run(tips, 1.4f);
    fireClick(widget("balloon"));
    EXPECT_GE(tips.GetTimer(), 0.0f);  // 1.4 s < 1.5 s
    run(tips, 0.11f);
    fireClick(widget("balloon"));
    EXPECT_FLOAT_EQ(tips.GetTimer(), -0.5f);  // past the fade-in: a whole fade-out
    run(tips, 0.25f);
    EXPECT_NEAR(widget("balloon")->GetAlpha(true), 0.5f, 0.03f);
    run(tips, 0.26f);
    EXPECT_FALSE(tips.IsTipShown());
    EXPECT_FALSE(widget("ToolTip")->IsVisible(true));

    // Closing during the fade-in fades out from the alpha reached, as long as the fade-in took.
    tips.TryShowTip("free", -1, -1, u"");
    run(tips, 0.2f);
    fireClick(widget("close"));
    EXPECT_NEAR(tips.GetTimer(), -0.2f, 0.001f);
    run(tips, 0.01f);
    EXPECT_NEAR(widget("balloon")->GetAlpha(true), 0.38f, 0.03f);
    run(tips, 0.2f);
    EXPECT_FALSE(tips.IsTipShown());

    // A user tip (no close button) closes on any click once the fade time has passed.
    tips.ShowUserTip(u"Own", 100, 100, -1, -1, 1);
    run(tips, 0.51f);
    fireClick(widget("balloon"));
    EXPECT_LT(tips.GetTimer(), 0.0f);
}

TEST_F(Tips, UserTipLetsTheClickThroughAndCloses) {
    // A button elsewhere on the screen, below the tip's window.
    server->load("window hints\n{\n  AreaRect 900 700 80 40\n}\n");
    server->InitializeWidgets();
    widget("ToolTip")->BringToFront();
    GUI::Widget* hints = widget("hints");
    events.watch(hints, {GUI::EventName::Click});
    CTipManager tips;
    read(tips, kTips);
    // The game's frame: input, the GUI, then the tips.
    auto step = [&] {
        frame();
        tips.Update(0.01f);
    };
    tips.ShowUserTip(u"Own", 100, 100, -1, -1, 1);
    for (int i = 0; i < 60; ++i) step();  // past the fade-in
    moveTo(940, 720);
    step();
    button(0, true);
    step();
    EXPECT_LT(tips.GetTimer(), 0.0f);  // the press starts the fade-out
    button(0, false);
    step();
    EXPECT_EQ(events.take(), std::vector<std::string>{"hints Click b0 40,20"});
    for (int i = 0; i < 60; ++i) step();
    EXPECT_FALSE(tips.IsTipShown());
    EXPECT_FALSE(widget("ToolTip")->IsVisible(true));

    // A tip with its check box still holds the whole screen: the click stays with it.
    tips.TryShowTip("free", -1, -1, u"");
    for (int i = 0; i < 200; ++i) step();
    click(940, 720);
    EXPECT_TRUE(events.take().empty());
    EXPECT_LT(tips.GetTimer(), 0.0f);
}

// The check box is clicked with the mouse on what it draws: its box, its tick (shown once tips are
// off) and its label each take the click for it.
TEST_F(Tips, CheckBoxFlipsTheTipsOption) {
    CTipManager tips;
    read(tips, kTips);
    auto step = [&] {
        frame();
        tips.Update(0.01f);
    };
    auto clickOn = [&](const char* part) {
        const GUI::Widget* w = widget(part);
        moveTo(w->GetAbsoluteX() + w->GetWidth() / 2, w->GetAbsoluteY() + w->GetHeight() / 2);
        step();
        button(0, true);
        step();
        button(0, false);
        step();
    };
    tips.TryShowTip("free", -1, -1, u"");
    fireClick(widget("dont_show"));  // timer 0: ignored
    EXPECT_EQ(g_currentPlayer.showTips, 1);
    run(tips, 0.1f);
    struct Case {
        const char* part;
        int showTips;  // after the click
    };
    const Case cases[] = {{"dont_show_box", 0}, {"dont_show_auto_check", 1}, {"dont_show_label", 0},
                          {"dont_show_label", 1}, {"dont_show_box", 0}, {"dont_show_auto_check", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        clickOn(c.part);
        EXPECT_EQ(g_currentPlayer.showTips, c.showTips);
        EXPECT_EQ(widget("dont_show_auto_check")->IsVisible(true), c.showTips == 0);
        EXPECT_TRUE(tips.IsTipShown());
    }
}

TEST_F(Tips, FadeTimeZeroClosesAtOnce) {
    CTipManager tips;
    read(tips, "[General]\n[free]\n");
    EXPECT_TRUE(logged("CTipManager::ReadTips(). file 'tips.ini' [General]: FadeTime '' is not given: kept its default 0."));
    EXPECT_EQ(tips.GetFadeTime(), 0.0f);
    ASSERT_TRUE(tips.TryShowTip("free", 10, 10, u"Text"));
    run(tips, 0.02f);
    EXPECT_EQ(widget("balloon")->GetAlpha(true), 1.0f);
    fireClick(widget("close"));  // the first frame has passed: the close button works
    EXPECT_FALSE(tips.IsTipShown());  // closed, not left waiting at -0
    EXPECT_FALSE(widget("ToolTip")->IsVisible(true));
}

TEST_F(Tips, SavedCountersFollowTheirNames) {
    aPayloadWriter out;
    SaveLoadSystem none;
    {
        CTipManager tips;
        read(tips, kTips);
        tips.TryShowTip("twice", -1, -1, u"");
        tips.OnLevelChange();
        tips.TryShowTip("twice", -1, -1, u"");
        tips.SaveSelf(none, out);
    }
    // A tip added before the others in name order: the counters still reach "twice".
    {
    CTipManager tips;
    read(tips, std::string(kTips) + "[added]\nTimesPerLevel = 1\nLevelsCount = 1\n");
    aPayloadReader in(out.data(), out.position());
    tips.LoadSelf(none, in);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(tips.GetTips().at("twice").showsLeft, 1);
    EXPECT_EQ(tips.GetTips().at("twice").levelsLeft, 2);
    EXPECT_EQ(tips.GetTips().at("added").showsLeft, 1);  // no saved entry: its reset values
    EXPECT_EQ(tips.GetTips().at("added").levelsLeft, 1);
    }

    // A block without names loads in map order: General, corner, free, twice.
    aPayloadWriter old;
    old.writeUInt(4);
    for (int i = 0; i < 4; ++i) {
        old.writeByte(i == 1 ? 0 : 1);
        old.writeInt(10 + i);
        old.writeInt(20 + i);
    }
    CTipManager plain;
    read(plain, kTips);
    aPayloadReader oldIn(old.data(), old.position());
    plain.LoadSelf(none, oldIn);
    EXPECT_EQ(plain.GetTips().at("twice").showsLeft, 13);
    EXPECT_FALSE(plain.GetTips().at("corner").enabled);
    // A disabled tip still uses up a show.
    EXPECT_FALSE(plain.TryShowTip("corner", -1, -1, u""));
    EXPECT_EQ(plain.GetTips().at("corner").showsLeft, 10);
}

TEST_F(Tips, MissingTipLoggedOnce) {
    CTipManager tips;
    read(tips, kTips);
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(tips.TryShowTip("notepad", -1, -1, u""));
    EXPECT_EQ(countLogged("CTipManager::FindTip - tip 'notepad' not defined"), 1);
}

TEST_F(Tips, UpdateWithATipShownAllocatesNothing) {
    CTipManager tips;
    read(tips, kTips);
    tips.TryShowTip("twice", -1, -1, u"");
    tips.TryShowTip("twice", -1, -1, u"");  // the last show of the level
    alloc_counter::Scope scope;
    for (int i = 0; i < 1000; ++i) {
        tips.Update(0.001f);
        tips.TryShowTip("twice", -1, -1, u"");  // used up: refused
    }
    EXPECT_EQ(scope.count(), 0u);
}

}  // namespace
