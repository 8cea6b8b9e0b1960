/*
 * Exercises script-built image buttons, static images, checkboxes, radio buttons and option
 * buttons through ControlFixture, which loads layout scripts into a GUI server and records draw
 * calls as text lines. Widgets are made from script text by layout and fetched by name with find.
 * Their drawing is read back either as raw draw lines or merged into words of the fake font. State
 * changes come from Update with a time step, the server's mouse-over widget, direct OnMouseDown,
 * OnMouseUp and OnClick calls, or click at screen coordinates. Events are read back in order with
 * events.take.
 */
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "control_test_support.h"
#include "gfx/a_image.h"
#include "gui_button.h"
#include "gui_checkbox.h"
#include "gui_static_image.h"
#include "gui_widget_factory.h"

using namespace guitest;
using GUI::ImageButton;
using Lines = std::vector<std::string>;

namespace {

class ButtonImageTest : public ControlFixture {
protected:
    // Clears the recorded calls first, so the lines returned come from this one Draw only.
    Lines drawLines(GUI::Widget* w) {
        rec->calls.clear();
        w->Draw();
        return rec->lines({"draw"});
    }
    // Like drawLines but merged into fake-font words; unlike the fixture's drawnWords, it calls
    // Draw rather than Render.
    Lines drawWords(GUI::Widget* w) {
        rec->calls.clear();
        w->Draw();
        return words();
    }
    // Builds mouse arguments aimed at w with the left button by default. Passing MOUSE_RIGHT gives
    // a right-button press despite the function's name.
    static GUI::MouseEventArgs left(GUI::Widget* w, int button = GUI::MOUSE_LEFT) {
        GUI::MouseEventArgs a(w);
        a.button = button;
        return a;
    }
};

// Each script class name must give a widget whose type name is the paired name and which reports
// itself as a kind of it; unique_ptr owns the created widget.
TEST_F(ButtonImageTest, FactoryMakesEveryClassByItsScriptName) {
    const char* classes[][2] = {{"statictext", "StaticText"},     {"staticimage", "StaticImage"},
                                {"imagebutton", "ImageButton"},   {"stylebutton", "StyleButton"},
                                {"checkbox", "Checkbox"},         {"radiobutton", "RadioButton"},
                                {"optionbutton", "OptionButton"}, {"slider", "Slider"},
                                {"scrollbar", "Scrollbar"},       {"listbox", "Listbox"}};
    for (const auto& c : classes) {
        std::unique_ptr<GUI::Widget> w(GUI::WidgetFactory::GetInstance().NewWidget(c[0], "w"));
        ASSERT_NE(w, nullptr) << c[0];
        EXPECT_STREQ(w->GetTypeName(), c[1]);
        EXPECT_TRUE(w->IsKindOf(c[1]));
    }
}

TEST_F(ButtonImageTest, StaticImageTintSizeDisabledAndRotation) {
    addImage("pic", 64, 32);
    addImage("gray", 8, 8);
    // An AreaRect size of 0 lets whole take its 64x32 size from the image, while part takes 16x16
    // from its NormalRect.
    layout(
        "staticimage whole\n{\n  AreaRect 100 50 0 0\n  NormalImage pic\n  Color 80ff0000\n}\n"
        "staticimage part\n{\n  AreaRect 100 50 0 0\n  NormalImage pic\n  NormalRect 0 0 16 16\n  RotAngle 90\n}\n"
        "staticimage off\n{\n  AreaRect 0 0 10 10\n  NormalImage pic\n  DisabledImage gray\n  Color ff00ff00\n"
        "  RotAngle 90\n  RotCenter 5 5\n}\n");
    auto* whole = find<GUI::StaticImage>("whole");
    auto* part = find<GUI::StaticImage>("part");
    auto* off = find<GUI::StaticImage>("off");
    EXPECT_EQ(whole->GetWidth(), 64);
    EXPECT_EQ(whole->GetHeight(), 32);
    EXPECT_EQ(part->GetWidth(), 16);
    EXPECT_EQ(part->GetHeight(), 16);
    // The tint's alpha is not the widget's: full alpha, red.
    EXPECT_EQ(drawLines(whole), (Lines{"draw 64x32 src 0,0 64x32 at 100,50 64x32 ffff0000 angle 0"}));
    // Widget alpha 0.5 scales the drawn alpha: 255 x 0.5 rounds to 0x80, and the red stays ff0000.
    whole->SetAlpha(0.5f);
    EXPECT_EQ(drawLines(whole), (Lines{"draw 64x32 src 0,0 64x32 at 100,50 64x32 80ff0000 angle 0"}));
    whole->SetEnabled(false);  // no disabled image: the normal one with its tint
    EXPECT_EQ(drawLines(whole), (Lines{"draw 64x32 src 0,0 64x32 at 100,50 64x32 80ff0000 angle 0"}));
    const Lines turned = drawLines(part);
    ASSERT_EQ(turned.size(), 1u);
    // RotAngle 90 from the script is drawn in radians, so 90 degrees shows as about 1.5708.
    EXPECT_NE(turned[0].find("16x16 ffffffff angle 1.5708"), std::string::npos) << turned[0];
    off->SetEnabled(false);  // the disabled image, untinted
    const Lines disabled = drawLines(off);
    ASSERT_EQ(disabled.size(), 1u);
    // rfind at 0 checks that the line starts with the 8x8 disabled image's draw. Its colour is
    // white despite the green tint, and the rotation still applies.
    EXPECT_EQ(disabled[0].rfind("draw 8x8 src 0,0 8x8", 0), 0u) << disabled[0];
    EXPECT_NE(disabled[0].find("ffffffff angle 1.5708"), std::string::npos) << disabled[0];
}

TEST_F(ButtonImageTest, GlyphStripsAndStateImages) {
    addImage("strip", 200, 50);
    // The strip is 200x50. Horizontal with the default glyph count cuts four 50x50 glyphs side by
    // side, in the order normal, pushed, hover, disabled, as the checks below show.
    layout(
        "imagebutton four\n{\n  AreaRect 10 10 0 0\n  Image strip\n  Layout Horizontal\n}\n"
        "imagebutton two\n{\n  Image strip\n  Layout diagonal\n  GlyphCount 2\n}\n"
        "imagebutton none\n{\n  Image strip\n  Layout horizontal\n  GlyphCount 0\n}\n"
        "imagebutton less\n{\n  Image strip\n  Layout horizontal\n  GlyphCount -1\n}\n");
    auto* four = find<ImageButton>("four");
    auto rect = [](const ImageButton* b, ImageButton::State s) {
        const aRect& r = b->GetStateRect(s);
        return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
               std::to_string(r.height);
    };
    EXPECT_EQ(rect(four, ImageButton::NORMAL), "0,0 50x50");
    EXPECT_EQ(rect(four, ImageButton::PUSHED), "50,0 50x50");
    EXPECT_EQ(rect(four, ImageButton::HOVER), "100,0 50x50");
    EXPECT_EQ(rect(four, ImageButton::DISABLED), "150,0 50x50");
    EXPECT_EQ(four->GetWidth(), 50);
    EXPECT_EQ(four->GetHeight(), 50);
    auto* two = find<ImageButton>("two");  // an unknown layout cuts top to bottom
    // With GlyphCount 2 and a height of 50, each glyph is 200x25. States past the second, such as
    // hover, get no image, and the bad layout name is logged.
    EXPECT_EQ(rect(two, ImageButton::NORMAL), "0,0 200x25");
    EXPECT_EQ(rect(two, ImageButton::PUSHED), "0,25 200x25");
    EXPECT_EQ(two->GetStateImage(ImageButton::HOVER), nullptr);
    EXPECT_TRUE(logged("ImageButton::EndFillProperties - invalid layout type 'diagonal'"));
    // A glyph count of zero or below leaves every state without an image.
    for (const char* name : {"none", "less"}) {
        auto* b = find<ImageButton>(name);
        for (auto s : {ImageButton::NORMAL, ImageButton::DISABLED, ImageButton::HOVER, ImageButton::PUSHED}) {
            EXPECT_EQ(b->GetStateImage(s), nullptr) << name;
        }
    }

    // Which image shows: hover only at level 1 without fade times, a cross-fade with them.
    auto src = [&](GUI::Widget* w) {
        Lines out;
        for (const std::string& l : drawLines(w)) {
            const std::size_t at = l.find("src "), to = l.find(" at "), angle = l.find(" angle");
            out.push_back(l.substr(at, to - at) + l.substr(angle - 9, 9));
        }
        return out;
    };
    server->SetMouseOverWidget(four);
    // With a fade-in time of 0, hover shows only after an Update raises the level, so the first
    // draw still uses the normal glyph.
    four->SetFadeInTime(0.0f);
    EXPECT_EQ(src(four), (Lines{"src 0,0 50x50 ffffffff"}));  // hovered, level still 0
    four->Update(0.01f);
    EXPECT_EQ(src(four), (Lines{"src 100,0 50x50 ffffffff"}));
    // The mouse leaves and one update passes before hover returns with a one-second fade-in.
    server->SetMouseOverWidget(nullptr);
    four->Update(0.01f);
    four->SetFadeInTime(1.0f);
    server->SetMouseOverWidget(four);
    // Half of the one-second fade gives level 0.5: the normal glyph is drawn opaque and the hover
    // glyph over it at alpha 0x80.
    four->Update(0.5f);
    EXPECT_EQ(src(four), (Lines{"src 0,0 50x50 ffffffff", "src 100,0 50x50 80ffffff"}));
    GUI::MouseEventArgs down = left(four);
    // A press shows the pushed glyph alone, with no cross-fade.
    four->OnMouseDown(down);
    EXPECT_EQ(src(four), (Lines{"src 50,0 50x50 ffffffff"}));
    GUI::MouseEventArgs up = left(four);
    four->OnMouseUp(up);
    // Once released and disabled, the button draws the disabled glyph at 150,0, opaque.
    four->SetEnabled(false);
    EXPECT_EQ(src(four), (Lines{"src 150,0 50x50 ffffffff"}));
}

TEST_F(ButtonImageTest, TextColoursAndLines) {
    layout(
        "imagebutton tb\n{\n  AreaRect 0 0 100 100\n  Font fake\n"
        "  TextColor ff000001 ff000002 ff000003 ff000004\n}\n");
    auto* b = find<ImageButton>("tb");
    b->SetText(u"a\nbb\nccc");
    // TextColor lists four colours, used in the order normal, hover, pushed and disabled, as the
    // following checks show.
    EXPECT_EQ(b->GetStateTextColor(), 0xff000001u);
    // Three lines of 20 centred as a block, each line centred on its own.
    EXPECT_EQ(drawWords(b), (Lines{"a@45,20#ff000001", "bb@40,40#ff000001", "ccc@35,60#ff000001"}));
    server->SetMouseOverWidget(b);
    b->Update(0.01f);
    EXPECT_EQ(b->GetStateTextColor(), 0xff000002u);
    GUI::MouseEventArgs down = left(b);
    b->OnMouseDown(down);
    EXPECT_EQ(b->GetStateTextColor(), 0xff000003u);
    GUI::MouseEventArgs right = left(b, GUI::MOUSE_RIGHT);
    b->OnMouseDown(right);  // another button's press ends the push
    EXPECT_FALSE(b->IsPushed());
    // Disabled wins over the other states: the fourth colour also goes to the drawn text.
    b->SetEnabled(false);
    EXPECT_EQ(b->GetStateTextColor(), 0xff000004u);
    EXPECT_EQ(drawWords(b).front(), "a@45,20#ff000004");
}

TEST_F(ButtonImageTest, ClicksFallThroughTheGlyphsTransparentPixels) {
    // 40 x 20: the glyph at (20, 0) is opaque on its left half, transparent on its right half; the
    // pixels left of it are transparent.
    aImage image(40, 20);
    aImage::LockInfo lock;
    ASSERT_TRUE(image.Lock(lock));
    for (int y = 0; y < 20; ++y) {
        // Columns 20 to 29 get alpha ff and every other column gets alpha 00, so the glyph rect 20
        // to 39 is opaque on its left half only.
        for (int x = 0; x < 40; ++x) lock.data[y * lock.pitch + x] = x >= 20 && x < 30 ? 0xff808080u : 0x00808080u;
    }
    image.Unlock();
    aRect glyph;
    glyph.Set(20, 0, 20, 20);
    ImageButton b("clicky");
    b.SetStateImage(ImageButton::NORMAL, &image, &glyph);
    b.SetSize(20, 20);
    EXPECT_FALSE(b.IsTransparentAt(15, 5));  // no threshold: never transparent
    // With threshold 128, a point is transparent where the glyph pixel's alpha is below it. Points
    // are scaled from the button size onto the 20x20 glyph: at 40x40, point 30,10 maps to glyph
    // 15,5, image column 35, which is transparent. Point 25,5 lies outside the 20-wide button and
    // also counts as transparent.
    b.SetTransparentAlpha(128);
    struct Case {
        int w, h, x, y;
        bool transparent;
    };
    for (const Case& c : {Case{20, 20, 5, 5, false}, Case{20, 20, 15, 5, true}, Case{40, 40, 10, 30, false},
                          Case{40, 40, 30, 10, true}, Case{40, 40, 39, 39, true}, Case{20, 20, 25, 5, true}}) {
        b.SetSize(static_cast<int16_t>(c.w), static_cast<int16_t>(c.h));
        EXPECT_EQ(b.IsTransparentAt(c.x, c.y), c.transparent) << c.w << " " << c.x << "," << c.y;
    }
    b.SetSize(20, 20);
    b.SetAlpha(0.4f);  // 255 x 0.4 = 102 < 128
    EXPECT_TRUE(b.IsTransparentAt(5, 5));
    b.SetRotation(10.0f);
    EXPECT_FALSE(b.IsTransparentAt(15, 5));  // a turned button never lets clicks through
}

TEST_F(ButtonImageTest, CheckboxTickBoxAndText) {
    addImage("box", 20, 20);
    // RightAlign puts the 20x20 box at the right of the 200x40 area, at x 180 and y (40 - 20) / 2
    // = 10. "hi", 20 wide, is centred in the remaining 180 at x 80.
    layout(
        "checkbox cb\n{\n  AreaRect 0 0 200 40\n  NormalImage box\n  RightAlign 1\n  Font fake\n  Text hi\n"
        "  widget cb_auto_check\n  {\n  }\n}\n"
        "checkbox lonely\n{\n}\n");
    // lonely has no child named lonely_auto_check, so the failure is logged. cb's check widget is
    // its child cb_auto_check.
    EXPECT_TRUE(logged("Checkbox::Initialize - Check widget for checkbox 'lonely' not found"));
    auto* cb = find<GUI::Checkbox>("cb");
    GUI::Widget* tick = cb->GetCheckWidget();
    ASSERT_NE(tick, nullptr);
    // The tick starts hidden because cb starts unchecked.
    EXPECT_FALSE(tick->IsVisible(true));
    rec->calls.clear();
    cb->Draw();
    EXPECT_EQ(rec->lines({"draw 20x20"}), (Lines{"draw 20x20 src 0,0 20x20 at 180,10 20x20 ffffffff angle 0"}));
    EXPECT_EQ(words(), (Lines{"hi@80,10#ffffffff"}));

    events.watch(cb, {GUI::EventName::CheckChanged, GUI::EventName::Click, GUI::EventName::DoubleClick});
    tick->SetVisible(true);
    cb->SetChecked(false);  // the same state: no event, the tick still follows
    EXPECT_FALSE(tick->IsVisible(true));
    EXPECT_TRUE(events.take().empty());
    GUI::MouseEventArgs click = left(cb);
    cb->OnClick(click);
    EXPECT_TRUE(cb->IsChecked());
    EXPECT_TRUE(tick->IsVisible(true));
    GUI::MouseEventArgs second = left(cb);
    cb->OnDoubleClick(second);  // a double click toggles twice in all
    EXPECT_FALSE(cb->IsChecked());
    // Events arrive in order: OnClick fires CheckChanged and then Click, and OnDoubleClick toggles
    // back with CheckChanged and then DoubleClick. "b0 0,0" reflects the arguments as built by
    // left.
    EXPECT_EQ(events.take(), (Lines{"cb CheckChanged", "cb Click b0 0,0", "cb CheckChanged", "cb DoubleClick b0 0,0"}));
}

// The tick lies over the box: clicked there by the mouse, on the tick or beside it, ticked or not,
// the box turns each time (a radio button only ticks).
TEST_F(ButtonImageTest, CheckboxTurnsByAClickOnItsBox) {
    addImage("box", 20, 20);
    // The window at 100,100 puts cb's area at x 110 to 309 and y 110 to 129, with its tick at 112
    // to 127; rb lies at y 150 to 169.
    layout(
        "window w\n{\n  AreaRect 100 100 400 200\n"
        "  checkbox cb\n  {\n    AreaRect 10 10 200 20\n    NormalImage box\n    Font fake\n    Text hi\n"
        "    staticimage cb_auto_check\n    {\n      AreaRect 2 2 16 16\n    }\n  }\n"
        "  radiobutton rb\n  {\n    AreaRect 10 50 200 20\n    NormalImage box\n"
        "    staticimage rb_auto_check\n    {\n      AreaRect 2 2 16 16\n    }\n  }\n}\n");
    struct Case {
        const char* name;
        int x, y;       // on the screen
        bool radio;
    };
    const Case cases[] = {
        {"cb", 120, 120, false},  // the tick's middle
        {"cb", 111, 111, false},  // the box's corner, beside the tick
        {"cb", 200, 120, false},  // the words
        {"rb", 120, 160, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        auto* box = find<GUI::Checkbox>(c.name);
        box->SetChecked(false);
        // Four clicks per case, starting unchecked: a checkbox alternates between ticked and
        // unticked, a radio button stays ticked from the first click on, and the tick's visibility
        // follows the state.
        for (int i = 1; i <= 4; ++i) {
            click(c.x, c.y);
            const bool ticked = c.radio || i % 2 == 1;
            EXPECT_EQ(box->IsChecked(), ticked) << "click " << i;
            EXPECT_EQ(box->GetCheckWidget()->IsVisible(true), ticked) << "click " << i;
        }
    }
}

// A count or a picture laid on a button only draws it: a click on them is the button's.
TEST_F(ButtonImageTest, ButtonTakesClicksOnItsLabelAndPicture) {
    layout(
        "imagebutton btn\n{\n  AreaRect 100 100 160 30\n"
        "  statictext btn_count\n  {\n    AreaRect 120 0 40 30\n  }\n"
        "  staticimage btn_icon\n  {\n    AreaRect 0 0 30 30\n  }\n}\n");
    GUI::Widget* b = find<GUI::ImageButton>("btn");
    ASSERT_NE(b, nullptr);
    events.watch(b, {GUI::EventName::Click});
    // The points fall on the count label (whose area starts at 100 + 120), on the icon, and on
    // bare button. Each must give one Click on btn relative to the button, so 240,115 gives
    // 140,15.
    for (const auto& [x, y] : {std::pair{240, 115}, std::pair{115, 115}, std::pair{170, 115}}) {
        click(x, y);
        EXPECT_EQ(events.take(), (Lines{"btn Click b0 " + std::to_string(x - 100) + "," + std::to_string(y - 100)}))
            << x << "," << y;
    }
}

TEST_F(ButtonImageTest, RadioGroupsAmongSiblings) {
    layout(
        "window w\n{\n"
        "  radiobutton r1\n  {\n    GroupID 1\n    Checked 1\n  }\n"
        "  radiobutton r2\n  {\n    GroupID 1\n  }\n"
        "  radiobutton r3\n  {\n    GroupID 1\n    Checked 1\n  }\n"
        "  radiobutton r0\n  {\n    Checked 1\n  }\n"
        "}\n");
    auto* r1 = find<GUI::RadioButton>("r1");
    auto* r2 = find<GUI::RadioButton>("r2");
    auto* r3 = find<GUI::RadioButton>("r3");
    auto* r0 = find<GUI::RadioButton>("r0");
    auto state = [&] {
        return std::string() + (r1->IsChecked() ? '1' : '.') + (r2->IsChecked() ? '2' : '.') +
               (r3->IsChecked() ? '3' : '.') + (r0->IsChecked() ? '0' : '.');
    };
    EXPECT_EQ(state(), "1.30");  // states from the script ignore the group
    for (auto* r : {r1, r2, r3, r0}) events.watch(r, {GUI::EventName::CheckChanged});
    GUI::MouseEventArgs click = left(r2);
    // Clicking r2 unchecks r1 and r3 of its group, while r0, which has no GroupID, keeps its
    // state.
    r2->OnClick(click);
    EXPECT_EQ(state(), ".2.0");  // group 0 is no group
    // A second click on a radio button that is already checked leaves it checked.
    r2->OnClick(click);
    EXPECT_EQ(state(), ".2.0");
    // r0 is unchecked by code and then clicked, and it ends checked again.
    r0->SetChecked(false);
    GUI::MouseEventArgs click0 = left(r0);
    r0->OnClick(click0);
    EXPECT_EQ(state(), ".2.0");
    EXPECT_TRUE(events.take().empty());  // radios fire no CheckChanged
}

TEST_F(ButtonImageTest, OptionButtonSteps) {
    layout("optionbutton ob\n{\n  AreaRect 0 0 200 20\n  Font fake\n  Text Mode\n}\n");
    auto* ob = find<GUI::OptionButton>("ob");
    events.watch(ob, {GUI::EventName::OptionChanged});
    GUI::MouseEventArgs click = left(ob);
    ob->OnClick(click);  // no options: nothing but Click
    EXPECT_EQ(ob->GetSelectedIndex(), -1);
    for (const char16_t* o : {u"A", u"B", u"C"}) ob->AddOption(o);
    std::string seen;
    // Each left click steps forward and wraps: 0, 1, 2, then back to 0.
    for (int i = 0; i < 4; ++i) {
        ob->OnClick(click);
        seen += std::to_string(ob->GetSelectedIndex());
    }
    EXPECT_EQ(seen, "0120");
    // A right click steps backward, wrapping from 0 to 2.
    GUI::MouseEventArgs back = left(ob, GUI::MOUSE_RIGHT);
    ob->OnClick(back);
    EXPECT_EQ(ob->GetSelectedIndex(), 2);
    // Five OptionChanged events: four forward steps and one back. The earlier click with no
    // options fired none.
    EXPECT_EQ(events.take().size(), 5u);
    // The label draws at the left, and the selected option "C", one 10-wide glyph, draws at x 190,
    // flush with the right edge of the 200-wide area.
    EXPECT_EQ(drawWords(ob), (Lines{"Mode@0,0#ffffffff", "C@190,0#ffffffff"}));
    // Out-of-range indexes are clamped: 10 becomes the last index, 2, and a negative index becomes
    // -1.
    ob->SetSelectedIndex(10);
    EXPECT_EQ(ob->GetSelectedIndex(), 2);
    ob->SetSelectedIndex(-5);
    EXPECT_EQ(ob->GetSelectedIndex(), -1);
    ob->SetSelectedIndex(1);
    // With only one option, index 1 becomes 0, and clearing gives -1. Neither change fires an
    // event.
    ob->SetOptions({u"X"});
    EXPECT_EQ(ob->GetSelectedIndex(), 0);
    ob->ClearOptions();
    EXPECT_EQ(ob->GetSelectedIndex(), -1);
    EXPECT_TRUE(events.take().empty());
}

}  // namespace
