/*
 * Checks the single-line edit box against fixed scenarios: the width limit and its full event,
 * character filters and case, selection and word keys, the rules for cut, copy and paste, focus
 * and text set from outside, remapping of keys by keyboard layout, and building from a layout
 * script. Each test makes boxes through EditboxTest::make with the fixture's test font, whose
 * glyphs are 10 pixels wide. It drives them with press, type and focus, which call the widget's
 * key and focus handlers directly.
 */
#include <string>
#include <vector>

#include "edit_test_support.h"
#include "gui_widget_factory.h"

using namespace guitest;
using GUI::Editbox;

namespace {

constexpr int kShift = 1, kCtrl = 2;

// Layout queries for GUI::SetKeyboardLayoutQuery; each returns the identifier of the layout it is
// named after.
std::string russian() {
    return "00000419";
}
std::string german() {
    return "00000407";
}
std::string usInternational() {
    return "00020409";
}

class EditboxTest : public EditFixture {
protected:
    // An edit box 200 wide with the test font (10 pixels a glyph).
    std::unique_ptr<Editbox> make(const std::u16string& text = u"", int width = 200) {
        auto box = std::make_unique<Editbox>("edit");
        // The height is fixed at 30; the width decides how many 10-pixel glyphs fit.
        box->SetSize(static_cast<int16_t>(width), 30);
        box->SetFont(font.get());
        box->SetText(text);
        return box;
    }
};

TEST_F(EditboxTest, WidthLimitStopsTypingAndPaste) {
    // 95 pixels: the text, the caret character and the new one must fit, so 8 characters do.
    auto box = make(u"", 95);
    int full = 0;
    EventLog log;
    log.watch(box.get(), {GUI::EventName::EditboxFull});
    // Typing the i would need 80 for the text, 10 for the caret and 10 for the i: 100 pixels, over
    // 95.
    type(box.get(), u"abcdefghi");
    EXPECT_EQ(narrow(box->GetText()), "abcdefgh");
    // The single event counted below comes from the typed i, so this direct refusal raises none.
    EXPECT_FALSE(box->InsertChar(u'x'));
    full += static_cast<int>(log.take().size());
    EXPECT_EQ(full, 1);  // the typed i

    box->SetText(u"ab");
    box->SetAllowCopyPaste(true);
    focus(box.get());
    box->SetSelection(2, 2);
    clipboard.text = u"1234567890";
    // After "ab", six digits fill the eight places that fit and the rest are dropped, with one
    // full event for the whole paste.
    press(box.get(), GUI::Key::V, kCtrl, u'v');
    EXPECT_EQ(narrow(box->GetText()), "ab123456");
    EXPECT_EQ(box->GetCaretPos(), 8);
    EXPECT_EQ(log.take().size(), 1u);
}

TEST_F(EditboxTest, FilterAndCase) {
    auto box = make();
    // The property takes effect once EndFillProperties runs, and the typed a is dropped.
    box->Set(GUI::PropertyName::Charset, "0123456789");
    box->EndFillProperties();
    type(box.get(), u"1a2\u4E00");
    EXPECT_EQ(narrow(box->GetText()), "12\u4E00");

    auto upper = make();
    upper->Set(GUI::PropertyName::CharCase, "UPPER");
    upper->EndFillProperties();
    // Upper case applies to Cyrillic too: 0x431 becomes 0x411.
    type(upper.get(), u"a\u0431z");
    EXPECT_EQ(narrow(upper->GetText()), "A\u0411Z");

    // A UTF-8 charset and caret character: code points, not bytes.
    auto accented = make();
    accented->Set(GUI::PropertyName::Charset, "é");
    accented->Set(GUI::PropertyName::CursorChar, "é_");
    accented->EndFillProperties();
    // Only é is in the charset, so the other two are dropped.
    type(accented.get(), u"\u00E9\u00C3a");
    EXPECT_EQ(narrow(accented->GetText()), "é");
    EXPECT_EQ(accented->GetCursorChar(), u'\u00E9');
}

TEST_F(EditboxTest, SelectionKeys) {
    struct Case {
        const char* name;
        std::u16string text;
        int caret;
        std::vector<std::pair<int, int>> keys;  // key, modifiers
        std::string text2;
        int caret2, selStart, selEnd;
    };
    using GUI::Key::Backspace, GUI::Key::Left, GUI::Key::Home, GUI::Key::Right, GUI::Key::Delete;
    const Case cases[] = {
        {"shift left, shift home", u"abcdefg", 5, {{Left, kShift}}, "abcdefg", 4, 4, 5},
        {"then home", u"abcdefg", 5, {{Left, kShift}, {Home, kShift}}, "abcdefg", 0, 0, 5},
        {"ctrl backspace", u"ab cd", 5, {{Backspace, kCtrl}}, "ab ", 3, 3, 3},
        {"ctrl left over blanks", u"ab  cd", 4, {{Left, kCtrl}}, "ab  cd", 0, 0, 0},
        {"ctrl right", u"ab  cd", 0, {{Right, kCtrl}}, "ab  cd", 4, 4, 4},
        {"ctrl delete", u"ab  cd", 0, {{Delete, kCtrl}}, "cd", 0, 0, 0},
        {"selection deleted", u"abcdef", 2, {{Right, kShift}, {Right, kShift}, {Delete, 0}}, "abef", 2, 2, 2},
    };
    for (const Case& c : cases) {
        auto box = make(c.text);
        // The selection is set as well, so Shift keys start from an empty one.
        box->SetCaretPos(c.caret);
        box->SetSelection(c.caret, c.caret);
        // The keys carry no character, so nothing is typed.
        for (auto [k, m] : c.keys) press(box.get(), k, m);
        EXPECT_EQ(narrow(box->GetText()), c.text2) << c.name;
        EXPECT_EQ(box->GetCaretPos(), c.caret2) << c.name;
        EXPECT_EQ(box->GetSelectionStart(), c.selStart) << c.name;
        EXPECT_EQ(box->GetSelectionEnd(), c.selEnd) << c.name;
    }
}

TEST_F(EditboxTest, CutAndCopyNeedASelection) {
    auto box = make(u"hello world");
    box->SetAllowCopyPaste(true);
    focus(box.get());  // all selected, caret at the end
    EXPECT_EQ(box->GetSelectionEnd(), 11);
    press(box.get(), GUI::Key::Left, 0);
    // After Left puts the caret at 10, two Shift+Left presses select 8..10, the "rl" of "hello
    // world".
    press(box.get(), GUI::Key::Left, kShift);
    press(box.get(), GUI::Key::Left, kShift);
    press(box.get(), GUI::Key::X, kCtrl, u'x');
    EXPECT_EQ(narrow(clipboard.text), "rl");
    EXPECT_EQ(narrow(box->GetText()), "hello wod");

    // Without a selection neither cut nor copy touches the text or the clipboard.
    box->SetCaretPos(2);
    box->SetSelection(2, 2);
    // sets counts every SetText on the clipboard, so even rewriting the same text would show.
    const int sets = clipboard.sets;
    press(box.get(), GUI::Key::X, kCtrl, u'x');
    press(box.get(), GUI::Key::C, kCtrl, u'c');
    EXPECT_EQ(narrow(box->GetText()), "hello wod");
    EXPECT_EQ(narrow(clipboard.text), "rl");
    EXPECT_EQ(clipboard.sets, sets);

    // Without copy and paste, Ctrl+X types an x.
    auto plain = make(u"ab");
    // Without copy and paste, focus collapses at the end, so the x is appended.
    focus(plain.get());
    press(plain.get(), GUI::Key::X, kCtrl, u'x');
    EXPECT_EQ(narrow(plain->GetText()), "abx");
}

TEST_F(EditboxTest, FocusGainWithoutCopyPasteKeepsNoSelection) {
    auto box = make(u"");
    box->SetSelection(0, 0);
    box->SetText(u"important");
    // Focus puts the caret at 9 and collapses; Shift+Left then selects 8..9, so the ! replaces the
    // t.
    focus(box.get());
    press(box.get(), GUI::Key::Left, kShift);
    type(box.get(), u"!");
    // Only the last character was selected (a stale selection from 0 would have taken all but it).
    EXPECT_EQ(narrow(box->GetText()), "importan!");
}

TEST_F(EditboxTest, ShorterTextFromOutsideClampsCaretAndSelection) {
    auto box = make(u"abcdefgh");
    box->SetAllowCopyPaste(true);
    // Focus selects 0..8 with the caret at 8.
    focus(box.get());
    EventLog log;
    log.watch(box.get(), {GUI::EventName::PositionChanged});
    // Shrinking clamps all three positions to the new length and raises one PositionChanged.
    box->SetText(u"ab");
    EXPECT_EQ(box->GetCaretPos(), 2);
    EXPECT_EQ(box->GetSelectionStart(), 0);
    EXPECT_EQ(box->GetSelectionEnd(), 2);
    EXPECT_EQ(log.take().size(), 1u);
    // Backspace removes the clamped 0..2 selection.
    press(box.get(), GUI::Key::Backspace, 0);
    EXPECT_EQ(narrow(box->GetText()), "");
    box->SetText(u"xyz");
    // The caret stays at 0 through the new text, so Delete removes the x and the 1 goes in front.
    press(box.get(), GUI::Key::Delete, 0);
    type(box.get(), u"1");
    EXPECT_EQ(narrow(box->GetText()), "1yz");
}

TEST_F(EditboxTest, KeysOfTheNumericPadAndLayouts) {
    struct Case {
        const char* name;
        GUI::KeyboardLayoutQuery layout;
        bool cyrillic;
        int key;
        char16_t c;
        bool fromKeyTable;
        std::u16string expected;
    };
    // A character with fromKeyTable false already follows the layout and is kept. Remapping needs
    // both AllowCyrillic and the Russian query.
    const Case cases[] = {
        {"pad 5, num lock off", russian, false, 76, 0, true, u"5"},
        {"pad minus keeps its character", russian, false, 74, u'-', true, u"-"},
        {"q on Russian", russian, true, 16, u'q', true, u"\u0439"},
        {"~ on Russian", russian, true, 41, u'~', true, u"\u0401"},
        {"# on Russian", russian, true, 4, u'#', true, u"\u2116"},
        {"q without AllowCyrillic", russian, false, 16, u'q', true, u"q"},
        {"q on German", german, true, 16, u'q', true, u"q"},
        {"q on US International", usInternational, true, 16, u'q', true, u"q"},
        {"text input already follows the layout", russian, true, 16, u'q', false, u"q"},
        {"р is no key of the map", russian, true, 0, u'\u0440', true, u"\u0440"},
    };
    for (const Case& c : cases) {
        // The query stays set across cases until the fixture clears it in TearDown.
        GUI::SetKeyboardLayoutQuery(c.layout);
        auto box = make();
        box->SetAllowCyrillic(c.cyrillic);
        press(box.get(), c.key, 0, c.c, c.fromKeyTable);
        EXPECT_EQ(narrow(box->GetText()), narrow(c.expected)) << c.name;
    }
}

TEST_F(EditboxTest, ScriptSectionMakesAnEditbox) {
    // The section is loaded from memory, and its properties show up through the getters, CharCase
    // lower as CASE_LOWER.
    server->load("editbox name\n{\n  AreaRect 0 0 100 20\n  MaxLength 3\n  AllowCopyPaste 1\n  CharCase lower\n}\n");
    auto* box = dynamic_cast<Editbox*>(server->GetRoot()->FindChild("name", true));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetMaxLength(), 3);
    EXPECT_TRUE(box->GetAllowCopyPaste());
    EXPECT_EQ(box->GetCharCase(), Editbox::CASE_LOWER);
    // An edit box built from a script can take focus.
    EXPECT_TRUE(box->IsFocusable());
}

}  // namespace
