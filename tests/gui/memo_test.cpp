#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "edit_test_support.h"
#include "gui_memo.h"

using namespace guitest;
using GUI::Memo;

namespace {

constexpr int kCtrl = 2;

class MemoTest : public EditFixture {
protected:
    // A memo of the given size with the test font (glyphs 10 wide, lines 20 high).
    std::unique_ptr<Memo> make(int width = 100, int height = 100, int history = 0) {
        auto memo = std::make_unique<Memo>("memo");
        memo->SetSize(static_cast<int16_t>(width), static_cast<int16_t>(height));
        memo->SetFont(font.get());
        memo->SetHistorySize(history);
        return memo;
    }
    static std::vector<std::string> lines(Memo& m) {
        std::vector<std::string> out;
        for (const GUI::MemoLine& l : m.GetLines()) {
            out.push_back(std::to_string(l.start) + "-" + std::to_string(l.end) + ":" + narrow(l.text));
        }
        return out;
    }
    static void undo(Memo* m) { press(m, GUI::Key::Z, kCtrl, u'z'); }
    static void redo(Memo* m) { press(m, GUI::Key::Y, kCtrl, u'y'); }
};

using Lines = std::vector<std::string>;

TEST_F(MemoTest, Layout) {
    struct Case {
        const char* name;
        int width;
        bool wrap;
        std::u16string text;
        Lines expected;
    };
    // With 10-pixel glyphs "abcd " is 50 pixels and fits 80, while adding "efgh" would need 90, so
    // the line breaks after the blank. A word with no blank is cut where it overflows, a 1-pixel
    // width still takes one character per line, width 0 breaks only at line feeds, and characters
    // the font lacks are removed from the text.
    const Case cases[] = {
        {"final line feed adds a line", 100, true, u"ab\n", {"0-3:ab\n", "3-4:"}},
        {"wrap at a blank", 80, true, u"abcd efgh", {"0-5:abcd ", "5-9:efgh"}},
        {"long word broken", 50, true, u"abcdefghij", {"0-4:abcd", "4-8:efgh", "8-10:ij"}},
        {"no wrap", 50, false, u"abcdefghij", {"0-10:abcdefghij"}},
        {"one pixel wide", 1, true, u"ab c", {"0-1:a", "1-2:b", "2-3: ", "3-4:c"}},
        {"no width at all", 0, true, u"a\nb", {"0-2:a\n", "2-3:b"}},
        {"glyph-less characters leave", 100, true, u"a\u4E00b\u00E9", {"0-2:ab"}},
    };
    for (const Case& c : cases) {
        auto memo = make(c.width);
        memo->SetWordWrap(c.wrap);
        memo->SetText(c.text);
        EXPECT_EQ(lines(*memo), c.expected) << c.name;
    }
}

TEST_F(MemoTest, CodeMadeMemoWithDefaultSizeLaysOutLongText) {
    Memo memo("small");  // 1 x 1, as code makes it
    memo.SetFont(font.get());
    memo.SetText(std::u16string(300, u'x'));
    // Each 10-pixel x overflows the 1-pixel width, so every character gets its own line.
    EXPECT_EQ(memo.GetLines().size(), 300u);
}

TEST_F(MemoTest, PasteDropsCarriageReturnsAndGlyphlessCharacters) {
    auto memo = make(200, 100, 8);
    memo->SetAllowCopyPaste(true);
    // The carriage return and U+4E00, which the font cannot draw, are dropped, leaving 6
    // characters.
    clipboard.text = u"ab\r\ncd\u4E00e";
    press(memo.get(), GUI::Key::V, kCtrl, u'v');
    EXPECT_EQ(narrow(memo->GetText()), "ab\ncde");
    EXPECT_EQ(memo->GetCaretPos(), 6);
    // One step: undo takes all of it, redo brings it back selected.
    undo(memo.get());
    EXPECT_EQ(narrow(memo->GetText()), "");
    redo(memo.get());
    EXPECT_EQ(narrow(memo->GetText()), "ab\ncde");
    // Redo restores the pasted range 0..6 as the selection.
    EXPECT_EQ(memo->GetSelectionStart(), 0);
    EXPECT_EQ(memo->GetSelectionEnd(), 6);
    EXPECT_EQ(memo->GetCaretPos(), 6);
    undo(memo.get());
    undo(memo.get());  // nothing left: nothing happens
    EXPECT_EQ(narrow(memo->GetText()), "");
}

TEST_F(MemoTest, UndoAndRedoStepByStep) {
    auto memo = make(200, 100, 64);
    type(memo.get(), u"abc");
    undo(memo.get());
    // Each typed character is its own undo step.
    EXPECT_EQ(narrow(memo->GetText()), "ab");
    undo(memo.get());
    undo(memo.get());
    EXPECT_EQ(narrow(memo->GetText()), "");
    redo(memo.get());
    EXPECT_EQ(narrow(memo->GetText()), "a");
    redo(memo.get());
    EXPECT_EQ(narrow(memo->GetText()), "ab");
    type(memo.get(), u"x");
    // Typing after an undo empties the redo list, so the redo below does nothing.
    EXPECT_EQ(memo->GetHistory()->GetRedoCount(), 0u);
    redo(memo.get());
    EXPECT_EQ(narrow(memo->GetText()), "abx");

    // A four-character selection deleted, undone and redone.
    memo->SetAllowCopyPaste(true);
    memo->SetText(u"");
    type(memo.get(), u"123456");
    memo->SetCaretPos(1);
    // Selection 1..5 covers 2345; Delete removes it as one step.
    memo->SetSelection(1, 5);
    press(memo.get(), GUI::Key::Delete, 0);
    EXPECT_EQ(narrow(memo->GetText()), "16");
    undo(memo.get());
    EXPECT_EQ(narrow(memo->GetText()), "123456");
    // Undo brings back the deleted selection as well as the text.
    EXPECT_EQ(memo->GetSelectionStart(), 1);
    EXPECT_EQ(memo->GetSelectionEnd(), 5);
    redo(memo.get());
    EXPECT_EQ(narrow(memo->GetText()), "16");
    EXPECT_EQ(memo->GetCaretPos(), 1);
}

TEST_F(MemoTest, HistorySizeTwoKeepsTwoEdits) {
    auto memo = make(200, 100, 2);
    type(memo.get(), u"abcd");
    for (int i = 0; i < 4; ++i) undo(memo.get());
    // Only the last two characters are undone; older edits fell out of the 2-entry history.
    EXPECT_EQ(narrow(memo->GetText()), "ab");
}

TEST_F(MemoTest, TextFromOutsideDropsTheHistory) {
    auto memo = make(200, 100, 8);
    type(memo.get(), u"abcdef");
    memo->SetText(u"xy");
    EXPECT_EQ(memo->GetHistory()->GetUndoCount(), 0u);
    undo(memo.get());
    EXPECT_EQ(narrow(memo->GetText()), "xy");
    // The caret ends at 2, the end of the text set from outside.
    EXPECT_EQ(memo->GetCaretPos(), 2);
    type(memo.get(), u"z");
    EXPECT_EQ(narrow(memo->GetText()), "xyz");
}

// A font change that removes characters from the text drops the history: its positions no longer fit.
TEST_F(MemoTest, FontWithoutACharacterDropsTheHistory) {
    aFont noB(writeTestFont(dir.folder(), u"b", "edit_font_no_b.ini").c_str());
    auto memo = make(200, 100, 8);
    type(memo.get(), u"abcd");
    memo->SetFont(&noB);
    memo->GetLines();  // the layout of the next frame
    EXPECT_EQ(narrow(memo->GetText()), "acd");
    EXPECT_EQ(memo->GetHistory()->GetUndoCount(), 0u);
    for (int i = 0; i < 3; ++i) {
        undo(memo.get());
        // Nothing to undo: the history went with the removed b.
        EXPECT_EQ(narrow(memo->GetText()), "acd") << i;
    }
    type(memo.get(), u"e");
    // Typing after the drop is undoable again.
    undo(memo.get());
    EXPECT_EQ(narrow(memo->GetText()), "acd");

    // A font that keeps every character keeps the history.
    memo->SetFont(font.get());
    memo->GetLines();
    type(memo.get(), u"x");
    memo->SetFont(&noB);
    memo->GetLines();
    // acdx has no b, so the switch removes nothing and the one step for x stays.
    EXPECT_EQ(narrow(memo->GetText()), "acdx");
    EXPECT_EQ(memo->GetHistory()->GetUndoCount(), 1u);
    undo(memo.get());
    EXPECT_EQ(narrow(memo->GetText()), "acd");

    // Undone before the next layout: the last typed character goes, then the font's layout takes out
    // what it cannot draw, and nothing is left to redo at the old positions.
    memo->SetFont(font.get());
    memo->SetText(u"");
    type(memo.get(), u"abcd");
    memo->SetFont(&noB);
    undo(memo.get());
    // Undo takes d from abcd, then the layout removes b, leaving ac, and both lists are emptied.
    EXPECT_EQ(narrow(memo->GetText()), "ac");
    EXPECT_EQ(memo->GetHistory()->GetUndoCount(), 0u);
    EXPECT_EQ(memo->GetHistory()->GetRedoCount(), 0u);
    redo(memo.get());
    EXPECT_EQ(narrow(memo->GetText()), "ac");
}

TEST_F(MemoTest, PageDownKeepsTheColumn) {
    auto memo = make(100, 100);
    std::u16string text;
    for (int i = 0; i < 8; ++i) text += i == 5 ? u"ab\n" : u"abcdefg\n";
    memo->SetText(text);
    memo->SetCaretPos(3);  // line 0, column 3
    press(memo.get(), GUI::Key::PageDown, 0);
    EXPECT_EQ(memo->LineOfIndex(memo->GetCaretPos()), 5);
    EXPECT_EQ(memo->GetCaretPos(), 5 * 8 + 2);  // the short line: its end, before the line feed
    press(memo.get(), GUI::Key::Down, 0);
    EXPECT_EQ(memo->GetCaretPos(), 5 * 8 + 3 + 2);  // the column the short line left

    // A font size of 0 gives no line height; a page is then one line, not a division by zero.
    memo->SetFontSize(0.0f);
    memo->SetCaretPos(0);
    press(memo.get(), GUI::Key::PageDown, 0);
    EXPECT_GE(memo->LineOfIndex(memo->GetCaretPos()), 0);
    // Draw with the zero font size must run through as well.
    memo->Draw();
}

TEST_F(MemoTest, HomeAndEndWorkOnTheLine) {
    auto memo = make(100, 100);
    memo->SetText(u"abc\ndef");
    memo->SetCaretPos(5);
    press(memo.get(), GUI::Key::Home, 0);
    EXPECT_EQ(memo->GetCaretPos(), 4);
    press(memo.get(), GUI::Key::End, 0);
    EXPECT_EQ(memo->GetCaretPos(), 7);
    memo->SetCaretPos(1);
    memo->SetSelection(1, 1);
    press(memo.get(), GUI::Key::End, 1);
    EXPECT_EQ(memo->GetCaretPos(), 3);
    EXPECT_EQ(memo->GetSelectionStart(), 1);
    EXPECT_EQ(memo->GetSelectionEnd(), 3);
}

// A long paste equals inserting its characters one by one, and is one undo step.
TEST_F(MemoTest, LongPasteEqualsCharacterByCharacter) {
    // A fixed seed makes the 50000-character clipboard the same on every run.
    std::mt19937 rng(7);
    // The pool mixes letters, blanks, line feeds, carriage returns and characters outside the
    // plain letters, so the paste filtering has work to do.
    const char16_t pool[] = {u'a', u'b', u'c', u' ', u' ', u'\n', u'\r', 0x0436, 0x4E00, 0x0001, u'z'};
    std::u16string clip;
    while (clip.size() < 50000) clip.push_back(pool[rng() % (sizeof pool / sizeof pool[0])]);
    clipboard.text = clip;

    struct Setup {
        bool memo;
        int maxLength;
    };
    // Two memos, with max length 0 and 30000, and a plain Editbox with 20000.
    for (Setup s : {Setup{true, 0}, Setup{true, 30000}, Setup{false, 20000}}) {
        std::unique_ptr<GUI::Editbox> pasted, typed;
        if (s.memo) {
            pasted = make(300, 200, 16);
            typed = make(300, 200, 0);
        } else {
            pasted = std::make_unique<GUI::Editbox>("a");
            typed = std::make_unique<GUI::Editbox>("b");
        }
        for (GUI::Editbox* b : {pasted.get(), typed.get()}) {
            b->SetFont(font.get());
            b->SetMaxLength(s.maxLength);
            b->SetAllowCopyPaste(true);
            b->SetText(u"start end");
            b->SetCaretPos(6);
            // Both start with the blank between start and end selected and the caret after it, so
            // the first inserted character replaces it.
            b->SetSelection(5, 6);
        }
        press(pasted.get(), GUI::Key::V, kCtrl, u'v');
        for (char16_t c : clip) {
            // Typing stops at the first character InsertChar refuses.
            if (!typed->InsertChar(c)) break;
        }
        EXPECT_EQ(pasted->GetText(), typed->GetText());
        EXPECT_EQ(pasted->GetCaretPos(), typed->GetCaretPos());
        EXPECT_EQ(pasted->GetSelectionStart(), typed->GetSelectionStart());
        EXPECT_EQ(pasted->GetSelectionEnd(), typed->GetSelectionEnd());
        if (s.memo) {
            auto* m = static_cast<Memo*>(pasted.get());
            auto* t = static_cast<Memo*>(typed.get());
            EXPECT_EQ(m->GetLines().size(), t->GetLines().size());
            EXPECT_EQ(m->GetHistory()->GetUndoCount(), 2u);  // the selection, then the paste
            undo(m);
            // The paste is undone first, leaving the text with its blank removed; the second undo
            // restores the blank.
            EXPECT_EQ(narrow(m->GetText()), "startend");
            undo(m);
            EXPECT_EQ(narrow(m->GetText()), "start end");
        }
    }
}

}  // namespace

#include "alloc_counter.h"
#include "gui_scrollbar.h"
#include "quiet_device.h"

namespace {

TEST_F(MemoTest, ScrollBarsFollowTheCaretAndDrawingAllocatesNothing) {
    writeTestFont(dir.folder());
    // The scrollbar is declared inside holder, yet ends up a child of the memo, as the parent
    // check below shows.
    server->load("fontlist\n{\n  plain " + home("edit_font.ini") +
                 "\n}\nmemo notes\n{\n  AreaRect 0 0 100 100\n  Font plain\n  HistorySize 4\n  AllowCopyPaste 1\n"
                 "  widget holder\n  {\n    scrollbar notes_auto_vscroll\n    {\n      AreaRect 100 0 10 100\n"
                 "      Vertical 1\n    }\n  }\n}\n");
    server->InitializeWidgets();
    auto* memo = dynamic_cast<Memo*>(server->GetRoot()->FindChild("notes", true));
    ASSERT_NE(memo, nullptr);
    GUI::Scrollbar* bar = memo->GetVerticalScrollbar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetParent(), memo);
    server->SetFocus(memo);
    for (int i = 0; i < 12; ++i) {
        type(memo, u"line");
        press(memo, GUI::Key::Enter);
    }
    frame();
    EXPECT_FLOAT_EQ(bar->GetTotalSize(), 14 * 20.0f);  // 13 lines and a spare one
    EXPECT_GT(bar->GetPosition(), 0.0f);                  // the view followed the typing
    EXPECT_FLOAT_EQ(memo->GetScrollY(), bar->GetPosition());
    const float before = bar->GetPosition();
    GUI::MouseEventArgs wheel(memo);
    wheel.wheel = 1.0f;
    memo->OnMouseWheel(wheel);
    // One wheel step up scrolls back one 20-pixel line.
    EXPECT_FLOAT_EQ(bar->GetPosition(), before - 20.0f);

    graphics.reset();
    // The graphics server is rebuilt on QuietDevice before the drawing checks.
    graphics = std::make_unique<aGraphServer>(std::make_unique<QuietDevice>(), 1024, 768, false, true, true);
    memo->SetSelection(2, 30);
    // Drawn once before counting, so the counted Draw repeats work already done with the same
    // selection.
    memo->Draw();
    // Without the allocation counter the zero-allocation checks are skipped.
    if (alloc_counter::available()) {
        frame();
        alloc_counter::Scope scope;
        memo->Draw();
        EXPECT_EQ(scope.count(), 0u);
        alloc_counter::Scope update;
        memo->Update(0.01f);
        EXPECT_EQ(update.count(), 0u);
    }
}

}  // namespace
