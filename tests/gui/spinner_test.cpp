/*
 * Tests a spinner built from a layout script. Every step first reads the value back from the edit
 * box text, then adds or subtracts the step, clamps the result and rewrites the text in the
 * current input mode. ValueChanged fires only when the value really changes. Parsing saturates at
 * the range of each mode, and holding the increment button repeats through the server's frame
 * loop.
 */
#include <string>
#include <vector>

#include "edit_test_support.h"
#include "gui_spinner.h"

using namespace guitest;
using GUI::Spinner;

namespace {

class SpinnerTest : public EditFixture {
protected:
    // A spinner with its three parts; the buttons are plain widgets.
    Spinner* load(const std::string& properties) {
        // The spinner sits at 100,100, so the increment button, local x 60 to 80, covers screen x
        // 160 to 180. Only that button carries a repeat delay of 0.3 and a repeat rate of 0.1.
        server->load("spinner sp\n{\n  AreaRect 100 100 100 20\n" + properties +
                     "  editbox sp_auto_editbox\n  {\n    AreaRect 0 0 60 20\n  }\n"
                     "  widget sp_auto_incbtn\n  {\n    AreaRect 60 0 20 20\n    AutoRepeatDelay 0.3\n"
                     "    AutoRepeatRate 0.1\n  }\n"
                     "  widget sp_auto_decbtn\n  {\n    AreaRect 80 0 20 20\n  }\n}\n");
        server->InitializeWidgets();
        auto* sp = dynamic_cast<Spinner*>(server->GetRoot()->FindChild("sp", true));
        // Watching starts after initialization, so any event fired while loading is not counted.
        if (sp != nullptr) events.watch(sp, {GUI::EventName::ValueChanged});
        return sp;
    }
    std::string text(Spinner* sp) { return narrow(sp->GetEditbox()->GetText()); }
    void increment(Spinner* sp) {
        GUI::MouseEventArgs args(sp->GetIncrementButton());
        sp->GetIncrementButton()->OnMouseDown(args);
    }
};

TEST_F(SpinnerTest, StepsFromTheTextAndClamps) {
    Spinner* sp = load("");
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->GetValue(), 0.0f);  // the minimum until set
    EXPECT_EQ(text(sp), "0");          // shown from the start
    sp->GetEditbox()->SetText(u"7");
    // The value is read from the text, so 7 steps to 8 and fires one event.
    increment(sp);
    EXPECT_EQ(text(sp), "8");
    EXPECT_EQ(events.take().size(), 1u);

    sp->SetValue(100.0f);
    events.take();
    sp->GetEditbox()->SetText(u"100abc");
    // 100abc reads as 100 and the step of 101 clamps back to 100. The value is unchanged, so
    // nothing fires, yet the text is still rewritten.
    increment(sp);
    EXPECT_EQ(text(sp), "100");  // rewritten though the value stayed
    EXPECT_TRUE(events.take().empty());

    // A typed text above the maximum is corrected by the next step.
    sp->SetValue(50.0f);
    events.take();
    sp->GetEditbox()->SetText(u"150");
    GUI::MouseEventArgs args(sp->GetDecrementButton());
    // The step is applied before the clamp: 150 - 1 = 149, which clamps to the bound of 100.
    sp->GetDecrementButton()->OnMouseDown(args);
    EXPECT_EQ(text(sp), "100");
    EXPECT_EQ(sp->GetValue(), 100.0f);

    // Crossed bounds: the minimum wins.
    sp->SetMaximum(5.0f);
    sp->SetMinimum(20.0f);
    sp->SetValue(10.0f);
    EXPECT_EQ(sp->GetValue(), 20.0f);
}

TEST_F(SpinnerTest, InputModesAndScriptProperties) {
    // InputMode 1 shows hexadecimal: 255 reads FF, and one step gives 256, which reads 100.
    Spinner* sp = load("  Maximum 1000000\n  InputMode 1\n  Value 255\n");
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(text(sp), "FF");
    increment(sp);
    EXPECT_EQ(text(sp), "100");
    sp->SetInputMode(Spinner::MODE_FLOAT);
    sp->SetValue(0.5f);
    EXPECT_EQ(text(sp), "0.5");
    sp->SetValue(1234.5678f);
    // Float mode rounds the shown text to six significant digits.
    EXPECT_EQ(text(sp), "1234.57");

    GUI::Widget* root = server->GetRoot();
    server->load("spinner sp2\n{\n  Maximum 10\n  Value 20\n  editbox sp2_auto_editbox\n  {\n  }\n}\n");
    server->InitializeWidgets();
    auto* sp2 = dynamic_cast<Spinner*>(root->FindChild("sp2", true));
    ASSERT_NE(sp2, nullptr);
    // A Value of 20 above the Maximum of 10 clamps to 10. The spinner is still built without its
    // increment button, and the missing button is only logged.
    EXPECT_EQ(sp2->GetValue(), 10.0f);
    EXPECT_EQ(text(sp2), "10");
    EXPECT_TRUE(logged("Increment button for spinner 'sp2' not found"));
}

TEST_F(SpinnerTest, TypedNumbersBeyondTheirRangeSaturate) {
    // The bounds of plus and minus 1e10 keep the clamp from hiding the saturation. A step of 0
    // makes increment only reparse the text.
    Spinner* sp = load("  Minimum -10000000000\n  Maximum 10000000000\n  Step 0\n");
    ASSERT_NE(sp, nullptr);
    struct Case {
        int32_t mode;
        const char16_t* typed;
        float value;
    };
    // Decimal saturates to the 32-bit signed range, and hex saturates to the unsigned maximum.
    // Leading blanks, a sign and an 0x prefix are accepted, trailing text is ignored, and text
    // with no digits gives 0. A float beyond the float range gives 0.
    const Case cases[] = {
        {Spinner::MODE_DECIMAL, u"99999999999", 2147483647.0f},
        {Spinner::MODE_DECIMAL, u"-99999999999", -2147483648.0f},
        {Spinner::MODE_DECIMAL, u"  +42 apples", 42.0f},
        {Spinner::MODE_DECIMAL, u"apples", 0.0f},
        {Spinner::MODE_HEX, u"123456789AB", 4294967295.0f},
        {Spinner::MODE_HEX, u"0x1f", 31.0f},
        {Spinner::MODE_FLOAT, u"1e39", 0.0f},
        {Spinner::MODE_FLOAT, u"-2.5", -2.5f},
    };
    for (const Case& c : cases) {
        sp->SetInputMode(c.mode);
        sp->GetEditbox()->SetText(c.typed);
        increment(sp);
        EXPECT_EQ(sp->GetValue(), c.value) << narrow(c.typed);
    }
}

TEST_F(SpinnerTest, HeldButtonRepeatsThroughTheServer) {
    Spinner* sp = load("");
    ASSERT_NE(sp, nullptr);
    moveTo(165, 105);  // over the increment button
    frame();
    // The times add up as follows: the press comes at 0.01, 0.21 is still short of the 0.3 delay,
    // and 0.36 passes it. Each further 0.1 repeats once more. After the release, 0.6 more seconds
    // add nothing, so four steps give 4 and four events.
    button(0, true);
    frame(0.01f);   // the press: 1
    frame(0.2f);    // before the delay
    frame(0.15f);   // the delay reached: 2
    frame(0.1f);    // 3
    frame(0.1f);    // 4
    button(0, false);
    frame(0.1f);
    frame(0.5f);
    EXPECT_EQ(text(sp), "4");
    EXPECT_EQ(events.take().size(), 4u);
}

}  // namespace
