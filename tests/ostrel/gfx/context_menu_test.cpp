/*
 * Drives aContextMenu through scripted input frames and checks its layout, hovering, choices,
 * check and radio items, submenus and drawing. Each step feeds one input frame to the ScriptedUi
 * fixture, then calls the menu's Update with the mouse position read back from the input server,
 * so the menu and the input agree on where the mouse is. Submenus are reached only through the
 * parent: the tests call the parent's Update and read the chosen id through GetActiveMenu. The
 * last test draws a menu through PixelUi and samples the grabbed pixels.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gfx/a_context_menu.h"
#include "gfx/a_curves_editor.h"
#include "platform/pf_render_device.h"
#include "ui_fixture.h"

namespace {

// Init is given 255 as a separator id, so 255 in an item list becomes a separator row and its
// empty text is never drawn; 20 becomes the submenu row in SubmenuTest, and 30 is the widest text,
// which sets the menu's width.
const std::map<int32_t, std::u16string> kTexts = {
    {1, u"Первый"},           {2, u"Второй пункт"}, {3, u"Третий"},   {10, u"Альфа"},
    {11, u"Бета"},            {12, u"Гамма"},       {13, u"Дельта"},  {20, u"Подменю"},
    {30, u"Очень длинный пункт меню"}, {255, u""},
};

class ContextMenuTest : public ScriptedUi {
protected:
    // A frame of input, then the menu's update with the same mouse.
    int step(aContextMenu& menu, int x, int y, bool left = false, float dt = 0.05f) {
        // The scripted frame takes its time in milliseconds while Update takes seconds, hence the
        // scaling by 1000.
        frame(x, y, left, false, dt * 1000.0);
        int mx, my;
        // Reads the position back instead of passing x and y on, so Update sees what the input
        // server reports for this frame.
        input->getMousePos(mx, my);
        return menu.Update(dt, static_cast<float>(mx), static_cast<float>(my));
    }
    // Press and release on a point: the result of the release frame.
    int click(aContextMenu& menu, int x, int y) {
        // A choice is reported on the release frame, not the press, so the press result is
        // dropped.
        step(menu, x, y, true);
        return step(menu, x, y, false);
    }
    static int rowMiddle(const aContextMenu& menu, int row) {
        // Row y is relative to the menu's top. For example, with the menu at 100 and row 1 at 23,
        // the middle is 100 + 23 + 19 / 2 = 132.
        return static_cast<int>(menu.GetY() + menu.GetRows()[static_cast<std::size_t>(row)].y) +
               aContextMenu::GetLineHeight() / 2;
    }
    static int inside(const aContextMenu& menu) { return static_cast<int>(menu.GetX() + menu.GetWidth() / 2); }
};

TEST_F(ContextMenuTest, LayoutAndPlacementOnScreen) {
    aContextMenu menu;
    ASSERT_NE(aContextMenu::GetFont(), nullptr);
    menu.Init(kTexts, 255, 0, 0);
    menu.SetItems({1, 255, 30, 2, -1, 3});  // -1 ends the list
    ASSERT_EQ(menu.GetRows().size(), 4u);
    EXPECT_EQ(aContextMenu::GetLineHeight(), 19);
    EXPECT_EQ(menu.GetRows()[1].y, 23.0f);
    EXPECT_EQ(menu.GetRows()[2].y, 32.0f);  // a separator is 9 pixels high
    EXPECT_EQ(menu.GetRows()[3].y, 51.0f);
    // The rows stack from a top margin of 4: 4 + 19 = 23, then the 9-pixel separator gives 32,
    // then 32 + 19 = 51, and 51 + 19 plus a bottom margin of 4 gives 74.
    EXPECT_EQ(menu.GetHeight(), 74.0f);
    const std::u16string& longest = kTexts.at(30);
    // The width is the widest text plus 40 pixels.
    EXPECT_EQ(menu.GetWidth(), static_cast<float>(aContextMenu::GetFont()->measure(longest.data(), longest.size()) + 40));

    menu.Show(500, 300);
    EXPECT_EQ(menu.GetX(), 500);
    EXPECT_EQ(menu.GetY(), 300);
    // Here the menu is shifted left so that its right edge sits on the requested point; the same
    // shift upward applies near the bottom edge below.
    menu.Show(1014, 300);  // 10 pixels from the right edge: opens to the left
    EXPECT_EQ(menu.GetX(), 1014 - menu.GetWidth());
    menu.Show(100, 760);
    EXPECT_EQ(menu.GetY(), 760 - menu.GetHeight());
    EXPECT_TRUE(menu.IsVisible());
}

TEST_F(ContextMenuTest, SeparatorsAreNeverHovered) {
    aContextMenu menu;
    menu.Init(kTexts, 255, 0, 0);
    menu.SetItems({1, 255, 2});
    menu.Show(100, 100);
    const int x = inside(menu);
    for (int y = 100; y < 100 + static_cast<int>(menu.GetHeight()); ++y) {
        step(menu, x, y);
        const int hovered = menu.GetHoveredRow();
        EXPECT_NE(hovered, 1) << y;
        // With the menu at 100, row 0 covers 104 to 122 and row 2 starts at 100 + 32. The 4-pixel
        // margins and the separator's 123 to 131 hover nothing (-1).
        const int expected = y >= 104 && y < 123 ? 0 : (y >= 132 && y < 151 ? 2 : -1);
        EXPECT_EQ(hovered, expected) << y;
    }
    EXPECT_EQ(step(menu, 90, 90), aContextMenu::MOUSE_OUTSIDE);
    // A mouse outside the box gives -2, which differs from the -1 of a point inside the menu but
    // on no row.
    EXPECT_EQ(menu.GetHoveredRow(), -2);
}

TEST_F(ContextMenuTest, ChoicesChecksAndDisabledRows) {
    aContextMenu menu;
    menu.Init(kTexts, 255, 0, 0);
    menu.SetItemType(2, aContextMenu::ITEM_CHECK);
    menu.SetItems({1, 2, 3});
    menu.SetItemState(3, aContextMenu::PROP_ENABLED, 0);
    menu.Show(100, 100);
    const int x = inside(menu);

    // A disabled row neither hovers nor chooses, so its click only reports MOUSE_OVER.
    EXPECT_EQ(click(menu, x, rowMiddle(menu, 2)), aContextMenu::MOUSE_OVER);  // disabled: nothing
    EXPECT_EQ(menu.GetHoveredRow(), -1);
    // Row 1 is id 2, a check item: choosing it flips checked to 1 and, by default, closes the
    // menu.
    EXPECT_EQ(click(menu, x, rowMiddle(menu, 1)), aContextMenu::CHOSEN);
    EXPECT_FALSE(menu.IsVisible());
    EXPECT_EQ(menu.GetChosenId(), 2);
    EXPECT_EQ(menu.FindRow(2)->checked, 1);
    EXPECT_EQ(step(menu, x, rowMiddle(menu, 1)), aContextMenu::NOT_VISIBLE);

    menu.SetCloseOnChoice(false);
    menu.Show(100, 100);
    // With closing turned off, the same choice flips the check back to 0 and the menu stays shown.
    EXPECT_EQ(click(menu, x, rowMiddle(menu, 1)), aContextMenu::CHOSEN);
    EXPECT_TRUE(menu.IsVisible());
    EXPECT_EQ(menu.FindRow(2)->checked, 0);

    // A pointer-sized user value survives whole.
    static int anchor;
    // The value is stored as intptr_t, so a full pointer round-trips.
    menu.SetItemState(1, aContextMenu::PROP_VALUE, reinterpret_cast<intptr_t>(&anchor));
    EXPECT_EQ(reinterpret_cast<int*>(menu.FindRow(1)->value), &anchor);
}

TEST_F(ContextMenuTest, RadioRunsAreSeparate) {
    aContextMenu menu;
    menu.Init(kTexts, 255, 0, 0);
    for (int id : {10, 11, 12, 13}) {
        menu.SetItemType(id, aContextMenu::ITEM_RADIO);
    }
    // The separator splits the radio items into the runs {10, 11} and {12, 13}. Checking one item
    // clears only the others in its own run, whether it is chosen by a click or set through
    // SetItemState.
    menu.SetItems({10, 11, 255, 12, 13, 1});
    menu.SetItemState(11, aContextMenu::PROP_CHECKED, 1);
    menu.SetItemState(13, aContextMenu::PROP_CHECKED, 1);
    menu.Show(100, 100);
    EXPECT_EQ(click(menu, inside(menu), rowMiddle(menu, 0)), aContextMenu::CHOSEN);
    auto checked = [&](int id) { return menu.FindRow(id)->checked; };
    EXPECT_EQ(checked(10), 1);
    EXPECT_EQ(checked(11), 0);
    EXPECT_EQ(checked(12), 0);
    EXPECT_EQ(checked(13), 1);
    menu.SetItemState(12, aContextMenu::PROP_CHECKED, 1);
    EXPECT_EQ(checked(12), 1);
    EXPECT_EQ(checked(13), 0);
    EXPECT_EQ(checked(10), 1);
}

TEST_F(ContextMenuTest, PressOutsideCloses) {
    aContextMenu menu;
    menu.Init(kTexts, 255, 0, 0);
    menu.SetItems({1, 2});
    menu.Show(100, 100);
    EXPECT_EQ(step(menu, 50, 50), aContextMenu::MOUSE_OUTSIDE);
    EXPECT_EQ(step(menu, 50, 50, true), aContextMenu::CLOSED);
    EXPECT_FALSE(menu.IsVisible());
}

class SubmenuTest : public ContextMenuTest {
protected:
    // The submenu is set on id 20 before SetItems, and id 20 becomes row 1 of the parent.
    void build(aContextMenu& menu, aContextMenu& sub) {
        sub.Init(kTexts, 255, 0, 0);
        sub.SetItems({10, 11});
        menu.Init(kTexts, 255, 0, 0);
        menu.SetSubmenu(20, &sub);
        menu.SetItems({1, 20, 2});
        menu.Show(100, 100);
    }
};

TEST_F(SubmenuTest, OpensAfterTheDelayAtTheParentsRightSide) {
    aContextMenu menu, sub;
    build(menu, sub);
    const int x = inside(menu);
    const int subRow = rowMiddle(menu, 1);
    // 0.3 s on the submenu row, then away: nothing opens.
    for (int i = 0; i < 3; ++i) {
        step(menu, x, subRow, false, 0.1f);
    }
    // Leaving the row restarts the submenu wait, so the earlier 0.3 s does not count toward the
    // next hover.
    step(menu, x, rowMiddle(menu, 0), false, 0.1f);
    step(menu, x, rowMiddle(menu, 0), false, 0.1f);
    EXPECT_FALSE(menu.IsSubmenuShown());
    // Back for 0.3 s: still nothing (the wait starts again); a little more opens it.
    for (int i = 0; i < 3; ++i) {
        step(menu, x, subRow, false, 0.1f);
        EXPECT_FALSE(menu.IsSubmenuShown());
    }
    // After this step the row has been hovered for about 0.41 s, which passes the wait; the 0.3 s
    // above did not.
    step(menu, x, subRow, false, 0.11f);
    ASSERT_TRUE(menu.IsSubmenuShown());
    EXPECT_TRUE(sub.IsVisible());
    EXPECT_TRUE(sub.IsSubmenu());
    // The submenu overlaps the parent by 4 pixels. Its top is 4 pixels above the row, so its first
    // row, which sits 4 pixels down, lines up with the parent's row.
    EXPECT_EQ(sub.GetX(), menu.GetX() + menu.GetWidth() - 4);
    EXPECT_EQ(sub.GetY(), menu.GetY() + menu.GetRows()[1].y - 4);
    EXPECT_EQ(menu.GetActiveMenu(), &sub);

    // A choice in the submenu closes both and is found through the active menu.
    const int sx = static_cast<int>(sub.GetX() + sub.GetWidth() / 2);
    // The press inside the submenu gives MOUSE_OVER and only the release gives CHOSEN, both
    // through the parent's Update.
    EXPECT_EQ(step(menu, sx, rowMiddle(sub, 1)), aContextMenu::MOUSE_OVER);
    EXPECT_EQ(step(menu, sx, rowMiddle(sub, 1), true), aContextMenu::MOUSE_OVER);
    EXPECT_EQ(step(menu, sx, rowMiddle(sub, 1)), aContextMenu::CHOSEN);
    EXPECT_FALSE(menu.IsVisible());
    EXPECT_FALSE(sub.IsVisible());
    EXPECT_EQ(menu.GetActiveMenu()->GetChosenId(), 11);
}

// Pressed inside the open submenu and released over another row of the parent in the first frame the
// mouse is there: that row is the choice, and no submenu is left shown.
TEST_F(SubmenuTest, ReleaseOverAParentRowWhileASubmenuIsShown) {
    aContextMenu menu, sub;
    build(menu, sub);
    const int x = inside(menu);
    // A long hover frame and then a short one are what show the submenu in these tests.
    step(menu, x, rowMiddle(menu, 1), false, 0.5f);
    step(menu, x, rowMiddle(menu, 1), false, 0.01f);
    ASSERT_TRUE(menu.IsSubmenuShown());
    const int sx = static_cast<int>(sub.GetX() + sub.GetWidth() / 2);
    EXPECT_EQ(step(menu, sx, rowMiddle(sub, 0), true), aContextMenu::MOUSE_OVER);
    // The release over a parent row counts as that row's choice, although the press was in the
    // submenu.
    EXPECT_EQ(step(menu, x, rowMiddle(menu, 2)), aContextMenu::CHOSEN);
    EXPECT_FALSE(menu.IsVisible());
    EXPECT_FALSE(sub.IsVisible());
    EXPECT_FALSE(menu.IsSubmenuShown());
    // The active menu falls back to the parent once the parent's own row is the choice.
    EXPECT_EQ(menu.GetActiveMenu(), &menu);
    EXPECT_EQ(menu.GetActiveMenu()->GetChosenId(), 2);

    // Shown again, a choice inside the submenu is still found through the active menu.
    menu.Show(100, 100);
    step(menu, x, rowMiddle(menu, 1), false, 0.5f);
    step(menu, x, rowMiddle(menu, 1), false, 0.01f);
    ASSERT_TRUE(sub.IsVisible());
    step(menu, sx, rowMiddle(sub, 0), true);
    EXPECT_EQ(step(menu, sx, rowMiddle(sub, 0)), aContextMenu::CHOSEN);
    EXPECT_EQ(menu.GetActiveMenu()->GetChosenId(), 10);
    menu.Hide();
    EXPECT_FALSE(menu.IsSubmenuShown());
}

TEST_F(SubmenuTest, PressesWhileASubmenuIsShown) {
    aContextMenu menu, sub;
    build(menu, sub);
    const int x = inside(menu);
    step(menu, x, rowMiddle(menu, 1), false, 0.5f);
    step(menu, x, rowMiddle(menu, 1), false, 0.01f);
    ASSERT_TRUE(menu.IsSubmenuShown());
    // A press inside the submenu lies outside the menu, and closes nothing.
    const int sx = static_cast<int>(sub.GetX() + sub.GetWidth() / 2);
    // The parent still answers MOUSE_OVER for a point outside its own box while the point is
    // inside its shown submenu.
    EXPECT_EQ(step(menu, sx, static_cast<int>(sub.GetY()) + 2, true), aContextMenu::MOUSE_OVER);
    EXPECT_TRUE(menu.IsVisible());
    EXPECT_TRUE(sub.IsVisible());
    step(menu, sx, static_cast<int>(sub.GetY()) + 2, false);
    // A press on no menu closes them all.
    EXPECT_EQ(step(menu, 20, 700, true), aContextMenu::CLOSED);
    EXPECT_FALSE(menu.IsVisible());
    EXPECT_FALSE(sub.IsVisible());
}

TEST_F(SubmenuTest, NearTheRightEdgeTheSubmenuOpensOnTheLeft) {
    aContextMenu menu, sub;
    build(menu, sub);
    // The parent is already pushed left of 1020, so the submenu has to open on its left as well.
    menu.Show(1020, 100);
    const int x = inside(menu);
    step(menu, x, rowMiddle(menu, 1), false, 0.5f);
    step(menu, x, rowMiddle(menu, 1), false, 0.01f);
    ASSERT_TRUE(sub.IsVisible());
    // The mirrored placement still overlaps by 4 pixels, so the submenu's right edge is
    // menu.GetX() + 4.
    EXPECT_EQ(sub.GetX(), menu.GetX() - sub.GetWidth() + 4);
    EXPECT_LE(sub.GetX() + sub.GetWidth(), menu.GetX() + 8);
}

// The menu and the editor without the engine's services: logged, and they go on.
TEST(ContextMenuAlone, MissingServicesAreLogged) {
    std::string log;
    // The log is gathered into a string, and capturing is switched off before it is searched.
    log_setCapture(&log);
    {
        aContextMenu menu;
        menu.Init(kTexts, 255, 0, 0);
        menu.SetItems({1, 2});
        menu.Show(10, 10);
        menu.Draw();
        // Without an aApplication the menu logs the error but still reports the mouse inside its
        // box at 10,10.
        EXPECT_EQ(menu.Update(0.1f, 20, 20), aContextMenu::MOUSE_OVER);
    }
    EXPECT_NE(log.find("aContextMenu. Error, aApplication object not created!"), std::string::npos);
    {
        // Only aApplication exists here, so the editor logs both the graphics server and the input
        // server as absent and returns RESULT_NONE.
        aApplication app;
        aCurvesEditor editor;
        EXPECT_EQ(editor.Update(0.1f), aCurvesEditor::RESULT_NONE);
        editor.Draw();
    }
    log_setCapture(nullptr);
    EXPECT_NE(log.find("aCurvesEditor. Error, aGraphServer object not created!"), std::string::npos);
    EXPECT_NE(log.find("aCurvesEditor. Error, aInputServer object not created!"), std::string::npos);
}

}  // namespace

namespace {

using ContextMenuPixels = PixelUi;

// The menu on the screen: box, frame, the hovered row, dark Cyrillic text, a grey disabled row, a
// check mark and a separator line.
TEST_F(ContextMenuPixels, DrawsItsRows) {
    aContextMenu menu;
    ASSERT_NE(aContextMenu::GetFont(), nullptr);
    menu.Init(kTexts, 255, 0, 0);
    menu.SetItemType(3, aContextMenu::ITEM_CHECK);
    menu.SetItems({1, 2, 255, 3});
    menu.SetItemState(2, aContextMenu::PROP_ENABLED, 0);
    menu.SetItemState(3, aContextMenu::PROP_CHECKED, 1);
    menu.Show(20, 30);
    const int x = 20;
    const int y = 30;
    const int w = static_cast<int>(menu.GetWidth());
    const int h = static_cast<int>(menu.GetHeight());
    const int lh = aContextMenu::GetLineHeight();
    // The mouse is put on row 0's middle before drawing, so the row is drawn hovered.
    frame(x + w / 2, y + 4 + lh / 2);
    menu.Update(0.016f, static_cast<float>(x + w / 2), static_cast<float>(y + 4 + lh / 2));
    ASSERT_EQ(menu.GetHoveredRow(), 0);

    ASSERT_TRUE(graph->beginScene());
    menu.Draw();
    graph->endScene();
    const std::vector<uint32_t> pixels = grab();

    // The samples are the background inside the top edge, the frame on the left edge, the opaque
    // black screen 2 pixels right of the menu, and the hover colour at the left end of row 0.
    EXPECT_EQ(at(pixels, x + w / 2, y + 1), menu.m_backColor);
    EXPECT_EQ(at(pixels, x, y + h / 2), menu.m_frameColor);
    EXPECT_EQ(at(pixels, x + w + 2, y + h / 2), 0xFF000000u);
    EXPECT_EQ(at(pixels, x + 3, y + 4 + lh / 2), menu.m_hoverColor);

    // The text is sampled only between the side margins of FONT_HEIGHT + 4; the check mark sits in
    // the left margin.
    const int textX0 = x + aContextMenu::FONT_HEIGHT + 4;
    const int textX1 = x + w - aContextMenu::FONT_HEIGHT - 4;
    auto rowTop = [&](int row) { return y + static_cast<int>(menu.GetRows()[static_cast<std::size_t>(row)].y); };
    // Row 0 hovered: light text on the highlight.
    EXPECT_GT(count(pixels, textX0, rowTop(0), textX1, rowTop(0) + lh,
                    [](uint32_t c) { return brightness(c) > 200; }),
              10);
    // Row 1 disabled: grey text, nothing dark.
    EXPECT_GT(count(pixels, textX0, rowTop(1), textX1, rowTop(1) + lh,
                    [](uint32_t c) { return brightness(c) < 225 && brightness(c) > 120; }),
              10);
    // A disabled row is drawn all in grey, so no pixel in it is darker than 100.
    EXPECT_EQ(count(pixels, textX0, rowTop(1), textX1, rowTop(1) + lh, [](uint32_t c) { return brightness(c) < 100; }),
              0);
    // Row 3: dark text and a dark tick left of it.
    EXPECT_GT(count(pixels, textX0, rowTop(3), textX1, rowTop(3) + lh, [](uint32_t c) { return brightness(c) < 80; }),
              10);
    EXPECT_GT(count(pixels, x + 4, rowTop(3), x + 4 + aContextMenu::FONT_HEIGHT, rowTop(3) + lh,
                    [](uint32_t c) { return brightness(c) < 80; }),
              4);
    // The separator's line.
    const int sepLine = rowTop(2) + static_cast<int>(aContextMenu::FONT_HEIGHT * 0.3f);
    EXPECT_EQ(at(pixels, x + w / 2, sepLine), menu.m_frameColor);
}

}  // namespace
