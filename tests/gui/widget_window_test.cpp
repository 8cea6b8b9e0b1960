/*
 * Tests the GUI widget class, first on widgets built on the stack with no server, then inside a
 * fixture server loaded from script text. The stand-alone tests cover several areas: layout by
 * alignment, alpha and enabled state inherited from the parent, visibility and geometry events,
 * formatted text, the order of child search, the two draw-order layers, detaching on deletion, and
 * hit tests against a bitmap region. The server tests cover freeing the tree, dragging a window
 * within its parent, drawing styles with hover and disabled looks, click-sound clones, and an
 * always-on-top flag read from a script. Most checks turn lists of widgets into name lists with
 * names() and compare them whole.
 */
#include <string>
#include <vector>

#include "gui_region.h"
#include "gui_style.h"
#include "gui_test_support.h"
#include "gui_window.h"
#include "platform/pf_audio.h"
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"

using namespace guitest;
using GUI::Widget;
using GUI::Window;
using Lines = std::vector<std::string>;

namespace {

// Keeps the list's order, so children and draw order can be compared as plain string vectors.
std::vector<std::string> names(const std::vector<Widget*>& widgets) {
    std::vector<std::string> out;
    for (const Widget* w : widgets) out.push_back(w->GetName());
    return out;
}

// Tests under this fixture get the server, event log and render recorder from GuiFixture; the
// WidgetAloneTest tests use none of them.
class WidgetTest : public GuiFixture {};

}  // namespace

TEST(WidgetAloneTest, AlignmentAlphaVisibilityAndTree) {
    Widget parent("parent");
    parent.SetSize(800, 600);
    Widget child("child");
    parent.AddChild(&child);
    child.SetAreaRect(aRect{-100, 10, 50, 20});
    child.SetHorizontalAlign(GUI::ALIGN_RIGHT);
    child.SetVerticalAlign(GUI::ALIGN_VCENTER);
    // Right alignment counts x from the parent's right edge (800 + -100 = 700), and vertical
    // centring counts y from its middle (600 / 2 + 10 = 310).
    EXPECT_EQ(child.GetRelativeX(), 700);
    EXPECT_EQ(child.GetRelativeY(), 310);
    parent.SetPosition(5, 6);
    // Moving the parent to (5, 6) shifts the absolute position only: 700 + 5 = 705 and 310 + 6 =
    // 316.
    EXPECT_EQ(child.GetAbsoluteX(), 705);
    EXPECT_EQ(child.GetScreenRect(), (aRect{705, 316, 50, 20}));

    parent.SetAlpha(0.5f);
    child.SetAlpha(0.5f);
    // The effective alpha is the product of the chain (0.5 x 0.5); GetAlpha(true) gives the
    // widget's own value.
    EXPECT_FLOAT_EQ(child.GetAlpha(), 0.25f);
    EXPECT_FLOAT_EQ(child.GetAlpha(true), 0.5f);
    child.SetInheritsAlpha(false);
    EXPECT_FLOAT_EQ(child.GetAlpha(), 0.5f);

    EventLog log;
    log.watch(&child, {GUI::EventName::Hide, GUI::EventName::Show, GUI::EventName::Moved, GUI::EventName::Sized,
                       GUI::EventName::TextChanged});
    child.Set("Visible", "0");
    child.EndFillProperties();
    child.SetVisible(false);
    // The property set and the call together log a single Hide.
    EXPECT_EQ(log.take(), (Lines{"child Hide"}));
    parent.SetVisible(false);
    parent.SetVisible(true);
    child.SetVisible(true);
    // Hiding and showing the parent send the child no events; only the child's own
    // SetVisible(true) logs Show.
    EXPECT_EQ(log.take(), (Lines{"child Show"}));
    parent.SetEnabled(false);
    // IsEnabled() follows the disabled parent, while IsEnabled(true) reports the child's own flag.
    EXPECT_FALSE(child.IsEnabled());
    EXPECT_TRUE(child.IsEnabled(true));
    child.SetPosition(-100, 10);  // unchanged: no event
    child.SetSize(51, 20);
    child.SetAreaRect(aRect{0, 0, 1, 1});
    // The width change logs Sized; the new area rect changes both position and size, so it logs
    // Moved then Sized.
    EXPECT_EQ(log.take(), (Lines{"child Sized", "child Moved", "child Sized"}));

    // Formatted text from code, cut at 1999 characters.
    child.SetTextFormat(u"%s: %d%%, %.1f", u"score", 42, 2.5);
    EXPECT_EQ(child.GetText(), u"score: 42%, 2.5");
    child.SetTextFormat(u"%s%s", std::u16string(1500, u'x'), std::u16string(1500, u'y'));
    // Two 1500-character arguments would give 3000 characters, but the result stops at 1999.
    EXPECT_EQ(child.GetText().size(), 1999u);
    // Each SetTextFormat call logs one TextChanged.
    EXPECT_EQ(log.take().size(), 2u);

    // Fonts and sizes are inherited until one is set.
    parent.SetFontSize(2.0f);
    child.SetFontSize(0.0f);
    // A size of 0 means the child takes its parent's size; with no font set on either, GetFont()
    // stays null.
    EXPECT_FLOAT_EQ(child.GetFontSize(), 2.0f);
    EXPECT_EQ(child.GetFont(), nullptr);
}

TEST(WidgetAloneTest, FindChildSearchesEachSubtreeBeforeTheNextSibling) {
    Widget root("root"), a("a"), b("b"), deep("target"), shallow("TARGET");
    root.AddChild(&a);
    root.AddChild(&b);
    a.AddChild(&deep);
    b.AddChild(&shallow);
    root.AddChild(new Widget("x"));  // deleted below with the tree
    // The match ignores case, and the first subtree is searched in full before b, so the deeper
    // "target" under a wins over "TARGET" under b.
    EXPECT_EQ(root.FindChild("Target", true), &deep);
    // A non-recursive search looks only at root's direct children, and both matches are
    // grandchildren.
    EXPECT_EQ(root.FindChild("target", false), nullptr);
    EXPECT_EQ(b.FindChild("target", false), &shallow);
    // Deleting the child is enough to take it out of root's list.
    delete root.FindChild("x", false);
    EXPECT_EQ(names(root.GetChildren()), (Lines{"a", "b"}));
}

TEST(WidgetAloneTest, DrawOrderHasAnOrdinaryAndAnAlwaysOnTopLayer) {
    Widget parent("parent");
    Widget a("a"), b("b"), top1("top1"), top2("top2"), c("c");
    top1.SetAlwaysOnTop(true);
    top2.SetAlwaysOnTop(true);
    for (Widget* w : {&a, &top1, &b, &top2, &c}) parent.AddChild(w);
    // The always-on-top children are drawn after all ordinary ones, while GetChildren keeps
    // insertion order.
    EXPECT_EQ(names(parent.GetDrawOrder()), (Lines{"a", "b", "c", "top1", "top2"}));
    EXPECT_EQ(names(parent.GetChildren()), (Lines{"a", "top1", "b", "top2", "c"}));
    a.BringToFront();
    // BringToFront moves a to the end of its own layer, which is still below the top layer.
    EXPECT_EQ(names(parent.GetDrawOrder()), (Lines{"b", "c", "a", "top1", "top2"}));
    top1.BringToFront();
    parent.RemoveFromDrawOrder(&c);
    parent.InsertIntoDrawOrder(&c, true);
    parent.RemoveFromDrawOrder(&top2);
    parent.InsertIntoDrawOrder(&top2, true);
    // Inserting with true puts the widget first in its layer: c first among the ordinary widgets,
    // top2 before top1.
    EXPECT_EQ(names(parent.GetDrawOrder()), (Lines{"c", "b", "a", "top2", "top1"}));
    // The flag counts at the next insertion.
    b.SetAlwaysOnTop(true);
    EXPECT_EQ(names(parent.GetDrawOrder()), (Lines{"c", "b", "a", "top2", "top1"}));
    b.SetRiseOnClick(true);
    Widget inner("inner");
    b.AddChild(&inner);
    Widget::RiseOnClick(&inner);
    // RiseOnClick on inner raises its rise-on-click ancestor b. Because b is reinserted, its new
    // always-on-top flag now counts and puts it last.
    EXPECT_EQ(names(parent.GetDrawOrder()), (Lines{"c", "a", "top2", "top1", "b"}));
    // Moving a child to another parent takes it out of the old one's lists.
    a.SetParent(&b);
    EXPECT_EQ(names(parent.GetDrawOrder()), (Lines{"c", "top2", "top1", "b"}));
    EXPECT_EQ(names(b.GetChildren()), (Lines{"inner", "a"}));
    a.SetParent(nullptr);
    EXPECT_EQ(a.GetParent(), nullptr);
    // Here parent is an ancestor of b, so the add is refused and parent stays without a parent.
    b.AddChild(&parent);  // a widget cannot hold its own ancestor
    EXPECT_EQ(parent.GetParent(), nullptr);
}

TEST(WidgetAloneTest, DeletingAnAttachedWidgetLeavesItsParentClean) {
    Widget parent("parent");
    auto* child = new Widget("child");
    auto* grandchild = new Widget("grandchild");
    parent.AddChild(child);
    child->AddChild(grandchild);
    Widget sibling("sibling");
    parent.AddChild(&sibling);
    delete child;  // never removed by the caller
    // The destructor removed child from both of the parent's lists.
    EXPECT_EQ(names(parent.GetChildren()), (Lines{"sibling"}));
    EXPECT_EQ(names(parent.GetDrawOrder()), (Lines{"sibling"}));
    // The grandchild was detached, not deleted: it belongs to whoever made it.
    EXPECT_EQ(grandchild->GetParent(), nullptr);
    delete grandchild;
    // Children marked to go with their parent are deleted by it.
    auto* owned = new Widget("owned");
    owned->SetDeleteWithParent(true);
    sibling.AddChild(owned);
    sibling.DeleteChildren();
    // DeleteChildren freed owned, which was the only child, so the list is empty.
    EXPECT_TRUE(sibling.GetChildren().empty());
}

TEST(WidgetAloneTest, RegionsScaleToTheWidgetAndAZeroSizeContainsNothing) {
    // A 4 x 2 mask: the left half inside.
    std::string bmp(62 + 8, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[10] = 62;
    bmp[14] = 40;
    bmp[18] = 4;
    bmp[22] = 2;
    bmp[26] = 1;
    bmp[28] = 1;
    bmp[62] = bmp[66] = static_cast<char>(0xc0);
    GUI::Region region;
    ASSERT_TRUE(region.LoadFromMemory(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), "mem"));
    Widget w("w");
    w.SetRegion(&region);
    w.SetSize(40, 20);
    // The 4 x 2 mask stretched to 40 x 20 covers 10 x 10 pixels per mask pixel: x 19 falls in the
    // left half and x 20 in the right.
    EXPECT_TRUE(w.IsPointInside(19, 19));
    EXPECT_FALSE(w.IsPointInside(20, 0));
    EXPECT_FALSE(w.IsPointInside(-1, 0));
    w.SetSize(0, 20);
    // With either side zero the region is not consulted as scaled, and no point is inside.
    EXPECT_FALSE(w.IsPointInside(0, 0));
    w.SetSize(40, 0);
    EXPECT_FALSE(w.IsPointInside(0, 0));
}

// ---- with the server ----

TEST_F(WidgetTest, TheServerFreesItsTreeAndLeavesWidgetsMadeByCode) {
    server->load("widget a1\n{\n  widget b1\n  {\n    widget c1\n    {\n    }\n  }\n}\nwindow a2\n{\n}\n");
    Widget* b1 = server->GetRoot()->FindChild("b1", true);
    auto* mine = new Widget("mine");
    b1->AddChild(mine);
    // c1 is deleted while the server still holds the tree; server.reset() must not touch it again.
    delete server->GetRoot()->FindChild("c1", true);  // deleted early: it leaves the server's list
    server.reset();  // the leak checker sees the rest
    // The server's teardown detached mine from b1 without deleting it.
    EXPECT_EQ(mine->GetParent(), nullptr);
    delete mine;
}

TEST_F(WidgetTest, WindowsDragInsideTheirParent) {
    server->load(
        "widget desk\n{\n  AreaRect 100 100 300 200\n"
        "  window dlg\n  {\n    AreaRect 20 20 100 50\n    Drag 1\n  }\n}\n");
    Widget* dlg = server->GetRoot()->FindChild("dlg", true);
    events.watch(dlg, {GUI::EventName::DragStarted, GUI::EventName::Dragging, GUI::EventName::DragFinished});
    auto at = [&](int x, int y) {
        moveTo(x, y);
        frame();
        return events.take();
    };
    at(130, 130);  // (10, 10) in the window
    button(0, true);
    // The press is seen on the next frame, and the drag starts at once without movement.
    EXPECT_EQ(at(130, 130), (Lines{"dlg DragStarted"}));
    EXPECT_EQ(at(135, 130), (Lines{"dlg Dragging"}));
    // A 5-pixel move from 130 to 135 takes the window from x 20 to x 25.
    EXPECT_EQ(dlg->GetX(), 25);
    EXPECT_EQ(dlg->GetY(), 20);
    // The point is held at the parent's edge: the window stops following.
    EXPECT_EQ(at(600, 130), (Lines{"dlg Dragging"}));
    // The point is held at the desk's last column, 100 + 299 = 399, which is 264 past 135, so x
    // becomes 25 + 264 = 289.
    EXPECT_EQ(dlg->GetX(), 25 + 299 - 35);
    at(700, 130);
    EXPECT_EQ(dlg->GetX(), 25 + 299 - 35);
    button(0, false);
    // The release is only noticed on the next frame, which ends the drag.
    EXPECT_EQ(at(700, 130), (Lines{"dlg DragFinished"}));

    // The right button never drags.
    const int x = dlg->GetX();
    at(dlg->GetAbsoluteX() + 5, 135);
    button(1, true);
    at(dlg->GetAbsoluteX() + 5, 135);
    // A right-button press followed by movement logs no drag events and leaves x where it was.
    EXPECT_EQ(at(dlg->GetAbsoluteX() + 15, 135), Lines{});
    EXPECT_EQ(dlg->GetX(), x);
}

TEST_F(WidgetTest, WindowsDrawTheirStylesWithHoverAndDisabledLooks) {
    addImage("skin", 90, 60);
    server->load(
        "style normal\n{\n  Image skin\n  TopLeft 0 0 10 10\n  FillType none\n  EdgeGlobal none\n}\n"
        "style hover\n{\n  Image skin\n  TopLeft 10 0 10 10\n  FillType none\n  EdgeGlobal none\n}\n"
        "style off\n{\n  Image skin\n  TopLeft 20 0 10 10\n  FillType none\n  EdgeGlobal none\n}\n"
        "window outer\n{\n  AreaRect 100 100 200 100\n  NormalStyle normal\n  HoverStyle hover\n  FadeInTime 1\n"
        "  window inner\n  {\n    AreaRect 10 10 300 20\n    NormalStyle normal\n    Alpha 0.5\n  }\n"
        "  window loose\n  {\n    AreaRect 20 20 20 20\n    ClipByParent 0\n  }\n"
        "}\n");
    // Both tiles come from the 90 x 60 skin at 10-pixel steps: normal at x 0, hover at x 10 and
    // off at x 20.
    Window* outer = static_cast<Window*>(server->GetRoot()->FindChild("outer", false));
    Widget* inner = outer->FindChild("inner", false);
    outer->SetAlpha(0.5f);
    server->SetMouseOverWidget(outer);
    server->GetRoot()->Update(0.5f);  // hover level 0.5
    EXPECT_FLOAT_EQ(outer->GetHoverLevel(), 0.5f);
    auto render = [&] {
        rec->calls.clear();
        server->Render();
        return rec->lines();
    };
    // The hover style is drawn over the normal one with alpha times hover level. At 0.5 x 0.5 that
    // gives the 40 in 40ffffff, and inner gets its 0.5 inside outer's 0.5 for the same value.
    EXPECT_EQ(render(), (Lines{
                            "clip 0,0 1024x768",                                            // the root clips outer
                            "draw 90x60 src 0,0 10x10 at 100,100 10x10 80ffffff angle 0",   // normal at alpha 0.5
                            "draw 90x60 src 10,0 10x10 at 100,100 10x10 40ffffff angle 0",  // hover at 0.5 x 0.5
                            "clip 100,100 200x100",                                         // outer clips inner
                            "draw 90x60 src 0,0 10x10 at 110,110 10x10 40ffffff angle 0",   // 0.5 in 0.5
                            "clip 0,0 1024x768",                                            // loose does not clip
                            "clip 0,0 1024x768",
                        }));
    outer->SetAlpha(1.0f);
    inner->SetVisible(false);
    const Lines hovered = render();
    ASSERT_GE(hovered.size(), 3u);
    EXPECT_EQ(hovered[1], "draw 90x60 src 0,0 10x10 at 100,100 10x10 ffffffff angle 0");
    // At full alpha the normal tile is drawn opaque (ff) and the hover tile at the hover level
    // alone, 0.5 (80).
    EXPECT_EQ(hovered[2], "draw 90x60 src 10,0 10x10 at 100,100 10x10 80ffffff angle 0");

    // Disabled without a disabled style: the usual looks; with one: that style alone.
    outer->SetEnabled(false);
    EXPECT_EQ(render(), hovered);
    outer->Set("DisabledStyle", "off");
    outer->EndFillProperties();
    render();
    // Only the off tile, src 20,0, is drawn: the disabled style replaces both the normal and the
    // hover looks.
    EXPECT_EQ(rec->lines({"draw"}), (Lines{"draw 90x60 src 20,0 10x10 at 100,100 10x10 ffffffff angle 0"}));
}

TEST_F(WidgetTest, ClickSoundsAreClonesThatPlayOnClickAndGoWithTheWidget) {
    platform::Audio::setOutput(platform::AudioOutput::None, "");
    // A short silent WAV: 16-bit mono, 8000 Hz.
    std::string wav = "RIFF....WAVEfmt ";
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        wav.push_back(static_cast<char>(v));
        wav.push_back(static_cast<char>(v >> 8));
    };
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    put32(16000);
    put16(2);
    put16(16);
    wav += "data";
    put32(1600);
    wav.append(1600, '\0');
    // The RIFF size counts every byte after its own 8-byte header and is written over the "...."
    // placeholder.
    const uint32_t riff = static_cast<uint32_t>(wav.size() - 8);
    for (int i = 0; i < 4; ++i) wav[4 + i] = static_cast<char>(riff >> (8 * i));
    std::ofstream(dir.folder() + "click.wav", std::ios::binary) << wav;

    aSoundManager sounds;
    sounds.LoadFile(dir.folder().c_str(), "click.wav 1.0", "");
    ASSERT_TRUE(sounds.HasSound("click", ""));
    server.reset();
    // The server is rebuilt with this sound manager so that the script's sound names can be
    // resolved.
    server = std::make_unique<TestServer>(images.get(), &sounds);
    server->load("widget button\n{\n  AreaRect 0 0 50 50\n  SoundClick click\n  SoundMove Click\n}\n");
    // Each sound property gives the widget its own clone, so one click and one move sound make
    // two.
    EXPECT_EQ(sounds.GetCloneCount(), 2u);
    Widget* button = server->GetRoot()->FindChild("button", false);
    ASSERT_NE(button->GetClickSound(), nullptr);
    EXPECT_FALSE(button->GetClickSound()->isPlaying());
    // Setting the sound again gives the old clone back first.
    button->Set("SoundClick", "click");
    button->EndFillProperties();
    // The count stays at 2 because the old clone is returned before a new one is made.
    EXPECT_EQ(sounds.GetCloneCount(), 2u);
    GUI::MouseEventArgs args(button);
    button->OnClick(args);
    EXPECT_TRUE(button->GetClickSound()->isPlaying());
    EXPECT_FALSE(button->GetMoveSound()->isPlaying());  // the library never plays the move sound
    delete button;
    // Deleting the widget returns both of its clones to the manager.
    EXPECT_EQ(sounds.GetCloneCount(), 0u);
    server.reset();
    // Audio output is switched back to the device for the tests that follow.
    platform::Audio::setOutput(platform::AudioOutput::Device, "");
}

TEST_F(WidgetTest, AlwaysOnTopFromAScriptCountsFromTheNextInsertion) {
    Widget overlay("overlay");
    overlay.SetAlwaysOnTop(true);
    server->GetRoot()->AddChild(&overlay);
    server->load("widget pinned\n{\n  AlwaysOnTop 1\n}\n");
    Widget* pinned = server->GetRoot()->FindChild("pinned", false);
    EXPECT_TRUE(pinned->IsAlwaysOnTop());
    // Inserted before its flag was read: in the ordinary layer, below the overlay.
    EXPECT_EQ(names(server->GetRoot()->GetDrawOrder()), (Lines{"pinned", "overlay"}));
    pinned->BringToFront();
    // BringToFront reinserts pinned with its flag now counted, so it lands in the top layer after
    // overlay.
    EXPECT_EQ(names(server->GetRoot()->GetDrawOrder()), (Lines{"overlay", "pinned"}));
    server->GetRoot()->RemoveChild(&overlay);
}
