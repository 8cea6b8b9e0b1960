#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Investigation/CSpyMain.h"
#include "Shell/ProfilesManager.h"
#include "Shell/cMain.h"
#include "Shell/cMainShell.h"
#include "gui_checkbox.h"
#include "gui_server.h"
#include "gui_widget.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"

namespace {

using namespace playthrough;

// What the game lays over a clickable widget while it is chosen: the profile list's frame over the
// selected name (laid out over the first).
const char* const kLaidOver[][2] = {{"FadeProfileList/slot1", "FadeProfileList/selection"}};

std::string pathOf(const GUI::Widget* w) {
    std::string path = w->GetName();
    for (const GUI::Widget* p = w->GetParent(); p != nullptr && p->GetParent() != nullptr; p = p->GetParent()) {
        path = p->GetName() + "/" + path;
    }
    return path;
}

void collect(GUI::Widget* w, std::vector<GUI::Widget*>& out) {
    for (GUI::Widget* child : w->GetChildren()) {
        out.push_back(child);
        collect(child, out);
    }
}

// What a player can click: the buttons (check boxes among them) and edit boxes, which take their
// clicks themselves, and every widget whose clicks the game subscribed to (a window that closes on
// a click on it, the tip's close and box, the profile list's names).
bool takesClicks(const GUI::Widget* w) {
    return w->IsKindOf("ButtonBase") || w->IsKindOf("Editbox") || w->HasClickSubscribers();
}

// The parts a clickable widget draws: its descendants, but for those that take clicks of their own
// (walked as clickables themselves) with everything they hold.
void collectParts(GUI::Widget* w, std::vector<GUI::Widget*>& out) {
    for (GUI::Widget* child : w->GetChildren()) {
        if (takesClicks(child)) continue;
        out.push_back(child);
        collectParts(child, out);
    }
}

aRect middlePoint(const aRect& r) {
    return aRect{static_cast<int16_t>(r.x + r.width / 2), static_cast<int16_t>(r.y + r.height / 2), 1, 1};
}

// Where a check box draws its box and its words on the screen (as its drawing places them).
aRect boxOf(const GUI::Checkbox& box) {
    const aRect r = box.GetScreenRect();
    const aRect& picture = box.GetStateRect(GUI::ImageButton::NORMAL);
    return aRect{static_cast<int16_t>(box.IsRightAligned() ? r.x + r.width - picture.width : r.x),
                 static_cast<int16_t>(r.y + (r.height - picture.height) / 2), picture.width, picture.height};
}

aRect wordsOf(const GUI::Checkbox& box) {
    const aRect r = box.GetScreenRect();
    const int bw = box.GetStateRect(GUI::ImageButton::NORMAL).width;
    return aRect{static_cast<int16_t>(box.IsRightAligned() ? r.x : r.x + bw), r.y,
                 static_cast<uint16_t>(r.width > bw ? r.width - bw : 0), r.height};
}

// The light pixels of a tick (gold or cream) inside a box on its dark ground, its frame left out.
int tickPixels(const std::vector<uint32_t>& screen, const aRect& box, int frame) {
    int light = 0;
    for (int y = box.y + frame; y < box.y + box.height - frame; ++y) {
        for (int x = box.x + frame; x < box.x + box.width - frame; ++x) {
            const Rgb p = pixelAt(screen, x, y);
            light += p.r > 180 && p.g > 150 && p.b > 90 && p.r > p.b + 40;
        }
    }
    return light;
}

// Every widget of the shipped layouts that a player can click (a button, an edit box, or any widget
// the game subscribed a click to), shown with its window alone, is what the GUI's hit test finds
// at the middle of everything it draws (a check box's box and its words, its tick, a button's
// label, a window's words and pictures), ticked and not.
TEST(ClickableWidgets, EachShippedWidgetTakesTheClicksOnWhatItDraws) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    toTheMainMenu(run);
    if (HasFatalFailure()) return printLogTail(world);
    GUI::Widget* root = GUI::Server::getSingletonPtr()->GetRoot();
    std::vector<GUI::Widget*> all;
    collect(root, all);
    std::vector<GUI::Widget*> clickables;
    std::string subscribed;
    for (GUI::Widget* w : all) {
        if (!takesClicks(w)) continue;
        clickables.push_back(w);
        if (!w->IsKindOf("ButtonBase") && !w->IsKindOf("Editbox")) subscribed += " " + pathOf(w);
    }
    // The layouts' buttons, the options' two check boxes and three thumbs, the name's edit box, and
    // what takes a click through the game: the message and the tip's window, balloon, close and
    // box, the profile list's three names.
    ASSERT_GT(clickables.size(), 60u);
    ASSERT_NE(run.findWidget("OptionsMenu/fullscreen"), nullptr);
    for (const char* path : {"Message", "ToolTip/dont_show", "ToolTip/close", "FadeProfileList/slot1"}) {
        const GUI::Widget* w = run.findWidget(path);
        ASSERT_NE(w, nullptr) << path;
        EXPECT_NE(std::find(clickables.begin(), clickables.end(), w), clickables.end())
            << path << " takes no click; the subscribed ones:" << subscribed;
    }

    std::vector<bool> shown(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) shown[i] = all[i]->IsVisible(true);
    std::vector<std::string> wrong;
    int points = 0;
    for (GUI::Widget* w : clickables) {
        // Its window alone on the screen, it and its parents shown.
        for (GUI::Widget* top : root->GetChildren()) top->SetVisible(false);
        for (GUI::Widget* p = w; p != root; p = p->GetParent()) p->SetVisible(true);
        // A widget laid exactly where this one is (the comic's "next" and "finish") is the other
        // of a pair the game shows one at a time.
        const aRect own = w->GetScreenRect();
        for (GUI::Widget* other : clickables) {
            const aRect r = other->GetScreenRect();
            if (other != w && r.x == own.x && r.y == own.y && r.width == own.width && r.height == own.height) {
                other->SetVisible(false);
            }
        }
        // What it holds that takes clicks of its own is walked on its own: the tip's balloon, as the
        // layout has it before a tip lays it out, holds its box over its words.
        std::vector<GUI::Widget*> held;
        collect(w, held);
        for (GUI::Widget* d : held) {
            if (takesClicks(d)) d->SetVisible(false);
        }
        for (const auto& [under, over] : kLaidOver) {
            if (w == run.findWidget(under)) run.findWidget(over)->SetVisible(true);
        }
        auto* box = dynamic_cast<GUI::Checkbox*>(w);
        GUI::Widget* tick = w->FindChild(w->GetName() + "_auto_check", true);
        for (const bool ticked : {false, true}) {
            if (box != nullptr) {
                box->SetChecked(ticked);
            } else if (tick != nullptr) {
                tick->SetVisible(ticked);
            } else if (ticked) {
                continue;  // one state only
            }
            std::vector<std::pair<std::string, aRect>> parts{{"its middle", middlePoint(w->GetScreenRect())}};
            if (box != nullptr) {
                parts.emplace_back("its box", middlePoint(boxOf(*box)));
                parts.emplace_back("its words", middlePoint(wordsOf(*box)));
            }
            std::vector<GUI::Widget*> below;
            collectParts(w, below);
            for (GUI::Widget* part : below) {
                if (part->IsVisible()) parts.emplace_back(part->GetName(), middlePoint(part->GetScreenRect()));
            }
            for (const auto& [what, at] : parts) {
                ++points;
                const GUI::Widget* hit =
                    root->GetChildAt(at.x - root->GetAbsoluteX(), at.y - root->GetAbsoluteY(), true, true);
                if (hit != w) {
                    wrong.push_back(pathOf(w) + (ticked ? " (ticked)" : "") + ": " + what + " at " +
                                    std::to_string(at.x) + "," + std::to_string(at.y) + " finds " +
                                    (hit != nullptr ? pathOf(hit) : std::string("nothing")));
                }
            }
        }
        if (box != nullptr) box->SetChecked(false);
        for (std::size_t i = 0; i < all.size(); ++i) all[i]->SetVisible(shown[i]);
    }
    EXPECT_GT(points, 70);
    std::string list;
    for (const std::string& line : wrong) list += "  " + line + "\n";
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " clicks miss their widget:\n" << list;
}

// In Options, each check box clicked with the mouse on its box turns each time, ticked or not,
// as the screen shows; "Apply" keeps the tips switched off.
TEST(ClickableWidgets, OptionsBoxesTurnByAClickOnTheirBox) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    toTheMainMenu(run);
    if (HasFatalFailure()) return printLogTail(world);
    ASSERT_EQ(g_currentPlayer.showTips, 1);
    ASSERT_TRUE(run.clickWidget("MainMenu/Options"));
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_OPTIONS));
    ASSERT_TRUE(run.waitUntil("the options shown", [&] { return run.isShown("OptionsMenu"); }));
    run.frames(10);
    struct Case {
        const char* box;
        int clicks;
    };
    // Each box starts as the profile has it; full screen ends as it began, the tips off.
    const Case cases[] = {{"OptionsMenu/fullscreen", 6}, {"OptionsMenu/show_tips", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        const auto* widget = dynamic_cast<const GUI::Checkbox*>(run.findWidget(c.box));
        ASSERT_NE(widget, nullptr);
        const aRect box = boxOf(*widget);
        const int x = box.x + box.width / 2, y = box.y + box.height / 2;
        run.moveTo(x, y);
        run.frames(1);
        const auto tickShown = [&] {
            const std::vector<uint32_t> screen = run.readScreen();
            return !screen.empty() && tickPixels(screen, box, 6) > 10;
        };
        bool ticked = tickShown();
        for (int i = 1; i <= c.clicks; ++i) {
            run.clickAt(x, y);
            run.frames(1);
            ticked = !ticked;
            EXPECT_EQ(tickShown(), ticked) << "click " << i;
            if (i == 1) keepScreen(run, ("options_" + widget->GetName() + "_clicked").c_str());
        }
    }
    ASSERT_TRUE(run.clickWidget("OptionsMenu/btn_apply"));
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
    EXPECT_EQ(g_currentPlayer.showTips, 0);
}

// The first tip of a new game: a click on its box switches the tips off and shows its tick; the
// balloon closed, no further tip comes while the study plays on.
TEST(ClickableWidgets, TipBoxSwitchesTipsOff) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    toTheMainMenu(run);
    if (HasFatalFailure()) return printLogTail(world);
    ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
    ASSERT_TRUE(run.waitUntil("a tip", [&] { return run.isShown("ToolTip/dont_show"); }, kLoadWait));
    run.frames(15);  // faded in
    const aRect box = run.findWidget("ToolTip/dont_show_box")->GetScreenRect();
    const int before = tickPixels(run.readScreen(), box, 3);
    run.clickAt(box.x + box.width / 2, box.y + box.height / 2);
    run.frames(1);
    EXPECT_EQ(g_currentPlayer.showTips, 0);
    EXPECT_TRUE(run.isShown("ToolTip/dont_show"));
    EXPECT_GT(tickPixels(run.readScreen(), box, 3), before + 8) << "no tick in the box";
    keepScreen(run, "tip_box_ticked");
    ASSERT_TRUE(run.clickWidget("ToolTip/close"));
    ASSERT_TRUE(run.waitUntil("the tip closed", [&] { return !run.isShown("ToolTip"); }));
    for (int i = 0; i < 200; ++i) {
        run.frame();
        ASSERT_FALSE(run.isShown("ToolTip")) << "a tip after the tips were switched off, frame " << i;
    }
    EXPECT_EQ(g_currentPlayer.showTips, 0);
}

// The story's opening message, standing in front of the study, closes by a click on its words as
// by a click on its margin or its close button: the story goes on to the comics.
TEST(ClickableWidgets, TheOpeningMessageClosesByAClickOnItsWords) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    startANewGame(run);
    if (HasFatalFailure()) return printLogTail(world);
    const GUI::Widget* window = run.findWidget("Message");
    const GUI::Widget* words = run.findWidget("Message/text");
    ASSERT_TRUE(window != nullptr && words != nullptr);
    ASSERT_TRUE(run.waitUntil("the opening message standing",
                              [&] { return run.isShown("Message") && window->GetAlpha(true) >= 1.0f; }));
    ASSERT_FALSE(words->GetText().empty());
    run.frames(2);
    const aRect at = middlePoint(words->GetScreenRect());
    const aRect own = window->GetScreenRect();
    ASSERT_TRUE(at.x >= own.x && at.x < own.x + own.width && at.y >= own.y && at.y < own.y + own.height)
        << "the words at " << at.x << "," << at.y << " lie outside the message";
    keepScreen(run, "message_before_the_click_on_its_words");
    run.clickAt(at.x, at.y);
    run.frames(2);
    keepScreen(run, "message_after_the_click_on_its_words");
    EXPECT_FALSE(run.isShown("Message")) << "a click on the words at " << at.x << "," << at.y << " left it open";
    EXPECT_TRUE(run.waitUntil("the comics", [&] { return inInvestigationState(run, CInvestigation::STATE_COMICS); }));
}

}  // namespace
