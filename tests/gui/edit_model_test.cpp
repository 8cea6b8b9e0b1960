// Random keystrokes against a small model of the editing rules: after every step the widget's
// text, caret and selection must be what the model predicts, and always inside the text.
#include <algorithm>
#include <deque>
#include <random>
#include <string>

#include "edit_test_support.h"
#include "gui_memo.h"

using namespace guitest;

namespace {

// Modifier bits combined in mods. The test draws mods from rng() % 4, so none, Shift, Ctrl and
// both all occur.
constexpr int kShift = 1, kCtrl = 2;
// The model and the widget get the same codes through press, so the runs only agree where each
// value is the code the widget handles for that key.
enum Key { Backspace = 14, Y = 21, Enter = 28, A = 30, Z = 44, X = 45, C = 46, V = 47, Home = 199, Left = 203,
           Right = 205, End = 207, Delete = 211 };

// The editing rules, kept apart from the widgets.
struct Model {
    // Memo rules: Enter types a newline, Ctrl+Z and Ctrl+Y step through history, characters also
    // need a glyph in the test font, and Home and End are not modelled.
    bool memo = false;
    bool copyPaste = false;
    // Zero means no limit on the text's length.
    int maxLength = 0;
    std::u16string text;
    int caret = 0, selStart = 0, selEnd = 0;
    std::u16string clipboard;

    // The memo's history: (position, text, select after insert, present), newest first.
    struct Edit {
        int pos;
        std::u16string text;
        // Whether reinserting the text leaves it selected rather than the caret collapsed after
        // it.
        bool select;
        // True while the text is in the document: apply erases it then, and reinserts it
        // otherwise.
        bool present;
    };
    // Newest entry at the front of each. A new recorded edit empties redo, so redo only holds what
    // was undone since.
    std::deque<Edit> undo, redo;
    // Zero turns recording off; above zero it caps undo, the oldest entry dropping out first.
    int historySize = 0;

    int len() const { return static_cast<int>(text.size()); }
    // Orders the ends, so select(5, 2) gives 2..5 and selStart never exceeds selEnd.
    void select(int a, int b) {
        selStart = std::min(a, b);
        selEnd = std::max(a, b);
    }
    void collapse() { selStart = selEnd = caret; }

    // Only the space separates words; a tab or any other character counts as part of a word.
    static bool blank(char16_t c) { return c == u' '; }
    // Start of the word before i: skips blanks backwards from i - 1, then runs back to the word's
    // first character. In "ab  cd" from 4 it passes both blanks, lands on b and returns 0; with
    // only blanks before i it also returns 0.
    int wordBefore(int i) const {
        int k = i - 1;
        while (k >= 0 && blank(text[k])) --k;
        if (k < 0) return 0;
        while (k > 0 && !blank(text[k - 1])) --k;
        return k;
    }
    // Start of the next word: skips the rest of the current word, then the blanks. In "ab  cd"
    // from 0 it returns 4, and it never goes past len().
    int wordAfter(int i) const {
        int k = i;
        while (k < len() && !blank(text[k])) ++k;
        while (k < len() && blank(text[k])) ++k;
        return k;
    }

    // Whether the widget takes the character (after the case rule, which is "as typed" here).
    bool accepts(char16_t c) const {
        // A newline passes only in a memo.
        if (memo && c == u'\n') return true;
        // Code points above 255 always pass the table; below that only 32..127 and 192..253 do, so
        // 0x7F passes while 0xFE, tab and 0x01 do not.
        const bool inTable = c > 255 || (c >= 32 && c <= 127) || (c >= 192 && c <= 253);
        if (!inTable) return false;
        // A memo also needs a glyph, so 0x7F, 0x4E00, 0x20AC and 0xE9 go into an edit box but not
        // into a memo.
        return !memo || testFontHasGlyph(c);
    }
    // Only with a history: the newest entry goes to the front, the oldest beyond historySize falls
    // off, and redo is emptied.
    void record(Edit e) {
        if (historySize <= 0) return;
        undo.push_front(std::move(e));
        if (static_cast<int>(undo.size()) > historySize) undo.pop_back();
        redo.clear();
    }
    // Does or undoes an entry by its present flag: erasing puts the caret at pos, inserting puts
    // it after the text, selected when select is set. Undo and redo both call it on the same
    // entry.
    void apply(Edit& e) {
        if (e.present) {
            text.erase(e.pos, e.text.size());
            caret = e.pos;
            collapse();
        } else {
            text.insert(e.pos, e.text);
            caret = e.pos + static_cast<int>(e.text.size());
            if (e.select) {
                select(e.pos, caret);
            } else {
                collapse();
            }
        }
        // Flipped so the next apply on this entry reverses this one.
        e.present = !e.present;
    }
    // Memo erase: recorded and applied at once when there is a history.
    void erase(int at, int count) {
        // The entry is built with present set, so apply erases now and leaves it ready to reinsert
        // on undo. Erasing more than one character reselects it when undone.
        if (historySize > 0) {
            Edit e{at, text.substr(at, count), count > 1, true};
            apply(e);
            record(e);
        } else {
            // Without a history the caret and selection are left to the caller.
            text.erase(at, count);
        }
    }
    void deleteSelection() {
        if (selStart == selEnd) return;
        const int s = selStart;
        erase(s, selEnd - s);
        // Needed when erase ran without a history, which moves nothing.
        caret = selStart = selEnd = s;
    }
    bool insert(char16_t c) {
        // A refused character is dropped silently; false only reports that maxLength is reached.
        if (!accepts(c)) return true;
        // Checked before the selection goes, so a full text keeps its selection: with maxLength
        // 12, twelve characters and a 3-character selection, typing changes nothing.
        if (maxLength > 0 && len() >= maxLength) return false;
        deleteSelection();
        text.insert(text.begin() + caret, c);
        // Each typed character is its own undo step, recorded as present since it is already in.
        record({caret, std::u16string(1, c), false, true});
        ++caret;
        collapse();
        return true;
    }
    void paste() {
        const int keep = historySize;
        const bool recorded = memo && keep > 0;
        // With a memo history, erasing the selection is its own step before the paste. Otherwise
        // the first accepted insert replaces it, so a paste with nothing acceptable or no room
        // leaves the selection.
        if (recorded) deleteSelection();
        const int p = caret;
        // With the history off, the inserts below record nothing.
        historySize = 0;  // the whole paste is one step
        std::u16string collected;
        for (char16_t c : clipboard) {
            if (!accepts(c)) continue;
            // Stops at the limit: an edit box holding "abcdefgh" with limit 12 and clipboard
            // "12345" ends as "abcdefgh1234".
            if (maxLength > 0 && len() >= maxLength) break;
            insert(c);
            collected.push_back(c);
        }
        historySize = keep;
        // One entry for all inserted characters, selected on redo; collected only holds what
        // insert took.
        if (recorded) record({p, collected, true, true});
    }

    void key(int k, int mods, char16_t ch) {
        const bool shift = mods & kShift, ctrl = mods & kCtrl;
        // History keys only act in a memo with a history. Elsewhere Ctrl+Z and Ctrl+Y fall through
        // and type their letter.
        if (memo && ctrl && historySize > 0 && (k == Z || k == Y)) {
            auto& from = k == Z ? undo : redo;
            auto& to = k == Z ? redo : undo;
            // An empty stack makes the key do nothing.
            if (from.empty()) return;
            Edit e = from.front();
            from.pop_front();
            apply(e);
            to.push_front(e);
            return;
        }
        // The newline goes in here, and the last branch excludes Enter in a memo, so it is not
        // inserted twice.
        if (memo && k == Enter) insert(u'\n');
        if (k == Backspace) {
            // A selection is deleted whole, with Ctrl or without.
            if (selStart != selEnd) return deleteSelection();
            if (caret == 0) return;
            // Ctrl takes the word before: "ab cd" with the caret at 5 has wordBefore 3, so two
            // characters go and "ab " remains.
            const int n = ctrl ? caret - wordBefore(caret) : 1;
            // The caret moves first so erase starts at the new position.
            caret -= n;
            collapse();
            erase(caret, n);
        } else if (k == Delete) {
            if (selStart != selEnd) return deleteSelection();
            if (caret == len()) return;
            // From 0 in "ab  cd", wordAfter is 4, so "ab  " goes and "cd" is left.
            const int n = ctrl ? wordAfter(caret) - caret : 1;
            erase(caret, n);
        } else if (k == Left) {
            if (caret == 0) return;
            caret = ctrl ? wordBefore(caret) : caret - 1;
            if (!shift) return collapse();
            // With Shift, while the caret stays at or after the start the end follows it; reaching
            // 0 or passing the start moves the start instead. Collapsed at 5, Shift+Left gives
            // 4..5.
            if (caret > 0 && caret >= selStart) select(selStart, caret);
            else select(caret, selEnd);
        } else if (k == Right) {
            // Right has no early return at the end, so it still collapses a selection there; the
            // caret is clamped to len().
            caret = std::min(ctrl ? wordAfter(caret) : caret + 1, len());
            if (!shift) return collapse();
            // Mirror of Left: while the caret stays before the end and short of len() the start
            // follows it, else the end does.
            if (caret != len() && selEnd >= caret) select(caret, selEnd);
            else select(selStart, caret);
        } else if (k == Home && !memo) {
            const int old = caret;
            caret = 0;
            if (!shift) return collapse();
            // Shift+Home anchors on the end the caret was not on: 4..5 with the caret at 4 becomes
            // 0..5, while 2..5 with the caret at 5 becomes 0..2.
            select(0, old != selStart ? selStart : selEnd);
        } else if (k == End && !memo) {
            const int old = caret;
            caret = len();
            if (!shift) return collapse();
            // Shift+End likewise anchors on the end the caret was not on.
            select(old == selEnd ? selStart : selEnd, len());
        } else if (ctrl && copyPaste && (k == A || k == X || k == C || k == V)) {
            if (k == A) {
                select(0, len());
                caret = len();
            } else if (k == V) {
                paste();
            } else if (selStart != selEnd) {
                clipboard = text.substr(selStart, selEnd - selStart);
                if (k == X) deleteSelection();
            }
        } else if (k != Enter || !memo) {
            insert(ch);
        }
    }
    // Caret to the end, with everything selected when copyPaste is on and any old selection
    // dropped otherwise.
    void focusGain() {
        caret = len();
        if (copyPaste) select(0, len());
        else collapse();
    }
    void setText(const std::u16string& t) {
        // Caret and both ends are clamped, not reset. The history is cleared so no entry refers to
        // the old text.
        text = t;
        caret = std::min(caret, len());
        selStart = std::min(selStart, len());
        selEnd = std::min(selEnd, len());
        undo.clear();
        redo.clear();
    }
};

// One run's settings: a zero maxLength or historySize turns that feature off, and name labels the
// instance and each failure.
struct Config {
    const char* name;
    bool memo;
    bool copyPaste;
    int maxLength;
    int historySize;
};

class EditModelTest : public EditFixture, public ::testing::WithParamInterface<Config> {};

// Mixes characters the test font draws, ones only an edit box takes (0x4E00, 0x20AC, 0xE9, 0x7F)
// and ones neither takes (tab, 0x01, 0xFE). The doubled space makes word moves meet blanks.
char16_t randomChar(std::mt19937& rng) {
    static const char16_t pool[] = {u'a', u'b', u'Q', u'z', u' ', u' ', u'.', u'7', 0x0431, 0x0416, 0x0451,
                                    0x4E00, 0x20AC, 0x00E9, 0x0009, 0x0001, 0x007F, 0x00FE};
    return pool[rng() % (sizeof pool / sizeof pool[0])];
}

TEST_P(EditModelTest, WidgetFollowsTheModel) {
    const Config cfg = GetParam();
    // Fixed seeds make each failure repeatable, since it is reported with its seed and step.
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        std::mt19937 rng(seed);
        std::unique_ptr<GUI::Editbox> box;
        if (cfg.memo) {
            auto memo = std::make_unique<GUI::Memo>("m");
            // Only a memo gets the history; every edit box config has historySize 0, matching the
            // model.
            memo->SetHistorySize(cfg.historySize);
            box = std::move(memo);
        } else {
            box = std::make_unique<GUI::Editbox>("e");
        }
        box->SetSize(2000, 30);
        box->SetFont(font.get());
        box->SetAllowCopyPaste(cfg.copyPaste);
        box->SetMaxLength(cfg.maxLength);
        Model m;
        m.memo = cfg.memo;
        m.copyPaste = cfg.copyPaste;
        m.maxLength = cfg.maxLength;
        m.historySize = cfg.historySize;
        // The fake clipboard belongs to the fixture and so outlives each seed; emptying it keeps a
        // paste from reading a previous seed's copy.
        clipboard.text.clear();

        static const int keys[] = {Backspace, Delete, Left, Right, Home, End, A, X, C, V, Z, Y, Enter};
        for (int step = 0; step < 1500; ++step) {
            // Roughly 40% typed characters, 52% keys, 4% focus, 2% shorter text and 2% a new
            // clipboard.
            const unsigned r = rng() % 100;
            std::string what;
            if (r < 40) {
                const char16_t c = randomChar(rng);
                // Key 0 matches no branch of Model::key, so the character is simply typed.
                m.key(0, 0, c);
                press(box.get(), 0, 0, c);
                what = "type " + std::to_string(c);
            } else if (r < 92) {
                int k = keys[rng() % (sizeof keys / sizeof keys[0])];
                if (cfg.memo && (k == Home || k == End)) k = Left;  // line keys: see the memo tests
                int mods = static_cast<int>(rng() % 4);
                // These always get Ctrl, while Shift stays random.
                if (k == A || k == X || k == C || k == V || k == Z || k == Y) mods |= kCtrl;
                // The letter travels with the key so that, where the key has no Ctrl action, both
                // sides type it.
                const char16_t letter = k == A ? u'a' : k == X ? u'x' : k == C ? u'c' : k == V ? u'v'
                                        : k == Z ? u'z' : k == Y ? u'y' : 0;
                m.key(k, mods, letter);
                press(box.get(), k, mods, letter);
                what = "key " + std::to_string(k) + " mods " + std::to_string(mods);
            } else if (r < 96) {
                m.focusGain();
                focus(box.get());
                what = "focus";
            } else if (r < 98) {
                // Half the text, so that setText has to clamp the caret and selection.
                const std::u16string shorter = m.text.substr(0, m.text.size() / 2);
                m.setText(shorter);
                box->SetText(shorter);
                what = "set text";
            } else {
                std::u16string clip;
                for (int i = static_cast<int>(rng() % 8); i > 0; --i) clip.push_back(randomChar(rng));
                // \r is always refused and \n only taken by a memo.
                if (rng() % 3 == 0) clip += u"\r\n";
                m.clipboard = clip;
                clipboard.text = clip;
                what = "clipboard";
            }
            // A copy or cut by the widget lands in the fake clipboard, so the model reads it from
            // there before the next paste.
            m.clipboard = clipboard.text;  // a copy may have changed it on both sides
            const int length = static_cast<int>(box->GetText().size());
            ASSERT_EQ(narrow(box->GetText()), narrow(m.text)) << cfg.name << " seed " << seed << " step " << step << " " << what;
            ASSERT_EQ(box->GetCaretPos(), m.caret) << cfg.name << " seed " << seed << " step " << step << " " << what;
            ASSERT_EQ(box->GetSelectionStart(), m.selStart) << cfg.name << " seed " << seed << " step " << step << " " << what;
            ASSERT_EQ(box->GetSelectionEnd(), m.selEnd) << cfg.name << " seed " << seed << " step " << step << " " << what;
            // These bounds are checked apart from the model.
            ASSERT_TRUE(box->GetCaretPos() >= 0 && box->GetCaretPos() <= length);
            ASSERT_TRUE(0 <= box->GetSelectionStart() && box->GetSelectionStart() <= box->GetSelectionEnd() &&
                        box->GetSelectionEnd() <= length);
            if (cfg.maxLength > 0) {
                ASSERT_LE(length, cfg.maxLength);
            }
        }
    }
}

// Length limits of 12 and 40. The memo histories of 64 and 3 let undo run both well inside its cap
// and at it.
INSTANTIATE_TEST_SUITE_P(Configs, EditModelTest,
                         ::testing::Values(Config{"editbox", false, true, 12, 0},
                                           Config{"editbox_nocopy", false, false, 12, 0},
                                           Config{"memo_history", true, true, 40, 64},
                                           Config{"memo_short_history", true, true, 40, 3},
                                           Config{"memo_nocopy", true, false, 40, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
