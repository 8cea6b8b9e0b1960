/*
 * Implements the single-line edit box. OnKeyDown dispatches each key to a caret move, a deletion,
 * a clipboard action or InsertChar, then resets the blink, scrolls the caret into view and passes
 * the key on. Every edit copies the text through EditCopy and writes it back silently with
 * StoreText. Only then does it fire a single TextChanged through FireTextChanged, so handlers
 * never see a half-made edit. Caret and selection are plain indices into the text, pulled back
 * into range on each non-silent TextChanged. Any handler may delete the widget, so each method
 * that fires events holds a WidgetGuard and stops once the box is gone.
 */
#include "gui_editbox.h"

#include <algorithm>
#include <cmath>

#include "a_application.h"
#include "gfx/a_font.h"
#include "gfx/a_gdi.h"
#include "gfx/a_graphserver.h"
#include "gui_clipboard.h"
#include "gui_color.h"
#include "gui_style.h"
#include "util/a_string.h"
#include "util/a_string_less.h"

namespace GUI {

namespace {

// Word jumps treat only the space character as a separator; tabs and other whitespace count as
// word characters.
bool isBlank(char16_t c) {
    return c == u' ';
}

// The digit printed on a numeric-pad key, or 0.
char16_t padDigit(int32_t key) {
    // Numeric-pad scan codes: 71..73 give 7..9, 75..77 give 4..6, 79..81 give 1..3 and 82 gives 0.
    switch (key) {
        case 71: return u'7';
        case 72: return u'8';
        case 73: return u'9';
        case 75: return u'4';
        case 76: return u'5';
        case 77: return u'6';
        case 79: return u'1';
        case 80: return u'2';
        case 81: return u'3';
        case 82: return u'0';
        default: return 0;
    }
}

}  // namespace

Editbox::Editbox(std::string_view name) : Widget(name) {
    // The default allowed table covers codes 32 to 127 and 192 to 253; a Charset property later
    // replaces it entirely.
    for (int c = 32; c <= 127; ++c) m_allowed[c] = true;
    for (int c = 192; c <= 253; ++c) m_allowed[c] = true;
    namespace P = PropertyName;
    // Registration only records the raw values; EndFillProperties converts those that were set.
    AddBoolProperty(P::Centered, &m_pCentered);
    AddProperty(P::MaxLength, &m_pMaxLength);
    AddProperty(P::Charset, &m_pCharset);
    AddProperty(P::CharCase, &m_pCharCase);
    AddProperty(P::NormalTextColor, &m_pNormalTextColor);
    AddProperty(P::DisabledTextColor, &m_pDisabledTextColor);
    AddProperty(P::CursorOnTime, &m_pCursorOnTime);
    AddProperty(P::CursorOffTime, &m_pCursorOffTime);
    AddProperty(P::CursorChar, &m_pCursorChar);
    AddProperty(P::CursorColor, &m_pCursorColor);
    AddProperty(P::SelectionColor, &m_pSelectionColor);
    AddBoolProperty(P::AllowCopyPaste, &m_pAllowCopyPaste);
    AddBoolProperty(P::ForceIntXY, &m_pForceIntXY);
    AddBoolProperty(P::AllowCyrillic, &m_pAllowCyrillic);
    AddEvent(EventName::PositionChanged);
    AddEvent(EventName::EditboxFull);
}

Editbox::~Editbox() = default;

void Editbox::EndFillProperties() {
    Widget::EndFillProperties();
    // A MaxLength of 0 makes InsertChar and Paste limit by the rendered width instead of by a
    // count.
    if (m_pMaxLength.set) m_maxLength = m_pMaxLength.AsInt();
    if (m_pCursorOnTime.set) m_cursorOnTime = m_pCursorOnTime.AsFloat();
    if (m_pCursorOffTime.set) m_cursorOffTime = m_pCursorOffTime.AsFloat();
    if (m_pCursorChar.set) {
        // Scripts are UTF-8: the first character, not the first byte.
        const std::u16string chars = string_utf8ToWide(m_pCursorChar.value);
        if (!chars.empty()) m_cursorChar = chars[0];
    }
    if (m_pCursorColor.set) SetCursorColor(m_pCursorColor.AsColor());
    if (m_pCharset.set) SetCharset(string_utf8ToWide(m_pCharset.value));
    if (m_pCharCase.set) {
        // Matched without regard to case; any other value falls back to as-typed.
        if (a_equalsNoCase(m_pCharCase.value, "upper")) {
            m_charCase = CASE_UPPER;
        } else if (a_equalsNoCase(m_pCharCase.value, "lower")) {
            m_charCase = CASE_LOWER;
        } else {
            m_charCase = CASE_AS_TYPED;
        }
    }
    if (m_pNormalTextColor.set) SetNormalTextColor(m_pNormalTextColor.AsColor());
    if (m_pDisabledTextColor.set) SetDisabledTextColor(m_pDisabledTextColor.AsColor());
    if (m_pCentered.set) m_centered = m_pCentered.AsBool();
    if (m_pSelectionColor.set) SetSelectionColor(m_pSelectionColor.AsColor());
    if (m_pAllowCopyPaste.set) m_allowCopyPaste = m_pAllowCopyPaste.AsBool();
    // The value goes unchanged to every drawText call in Draw; when unset, the field keeps its
    // default of 16.
    if (m_pForceIntXY.set) m_fontFlags = m_pForceIntXY.AsBool() ? 16 : 0;
    if (m_pAllowCyrillic.set) m_allowCyrillic = m_pAllowCyrillic.AsBool();
}

// ---- colours ----

void Editbox::SetNormalTextColor(uint32_t argb) {
    UnpackColor(argb, m_normalColor);
}
void Editbox::SetDisabledTextColor(uint32_t argb) {
    UnpackColor(argb, m_disabledColor);
}
void Editbox::SetCursorColor(uint32_t argb) {
    UnpackColor(argb, m_cursorColor);
}
void Editbox::SetSelectionColor(uint32_t argb) {
    UnpackColor(argb, m_selectionColor);
}

void Editbox::SetCharset(const std::u16string& chars) {
    // Replaces the table rather than extending it: an empty Charset disallows every code up to
    // 255, while codes above 255 stay allowed through FilterChar.
    std::fill(std::begin(m_allowed), std::end(m_allowed), false);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        char16_t c = chars[i];
        if (c >= 0xD800 && c <= 0xDFFF) continue;  // beyond the table either way
        if (c <= 255) m_allowed[c] = true;
    }
}

// ---- text ----

void Editbox::StoreText(const std::u16string& text) {
    // While m_silentText is set, OnTextChanged returns at once, so SetText neither clamps the
    // caret nor launches the event; the caller fires it once the edit is whole.
    m_silentText = true;
    SetText(text);
    m_silentText = false;
}

void Editbox::FireTextChanged() {
    // Saving the outer flag lets a nested edit fired from a handler restore it; the member is
    // touched again only if the box survived.
    const bool outer = m_ownEdit;
    m_ownEdit = true;
    const WidgetGuard alive(this);
    WidgetEventArgs args(this);
    OnTextChanged(args);
    if (alive) m_ownEdit = outer;
}

void Editbox::OnTextChanged(WidgetEventArgs& args) {
    // Silent stores skip both the clamp and the base handler; every other TextChanged first pulls
    // caret and selection into the new length.
    if (m_silentText) return;
    const WidgetGuard alive(this);
    ClampToText();
    if (alive) Widget::OnTextChanged(args);
}

void Editbox::ClampToText() {
    const int32_t length = static_cast<int32_t>(GetText().size());
    m_selStart = std::clamp(m_selStart, 0, length);
    m_selEnd = std::clamp(m_selEnd, 0, length);
    // The qualified call bypasses overrides of SetCaretPos. It runs only when the caret is out of
    // range, which clamps it and fires PositionChanged.
    if (m_caret > length || m_caret < 0) Editbox::SetCaretPos(m_caret);
}

void Editbox::SetCaretPos(int32_t index) {
    const int32_t length = static_cast<int32_t>(GetText().size());
    // Index 10 in a 3-character text becomes 3; no PositionChanged fires when the clamped index
    // equals the current caret.
    index = std::clamp(index, 0, length);
    if (index == m_caret) return;
    m_caret = index;
    WidgetEventArgs args(this);
    OnPositionChanged(args);
}

void Editbox::SetSelection(int32_t a, int32_t b) {
    // Stores the pair ordered, so SetSelection(5, 2) gives start 2 and end 5; no event fires.
    SetSelectionRaw(a, b);
}

void Editbox::EraseText(int32_t index, int32_t count) {
    const int32_t length = static_cast<int32_t>(GetText().size());
    index = std::clamp(index, 0, length);
    // Length 5, index 3, count 10 erases 2 characters; an empty range stores nothing.
    count = std::clamp(count, 0, length - index);
    if (count == 0) return;
    std::u16string& text = EditCopy();
    text.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
    // Silent: EraseText never fires TextChanged itself, its callers do.
    StoreText(text);
}

void Editbox::DeleteSelection() {
    if (m_selStart == m_selEnd) return;
    const int32_t start = m_selStart;
    const WidgetGuard alive(this);
    // Erasing may fire events too (a memo's history applies the edit).
    EraseText(start, m_selEnd - start);
    if (!alive) return;
    // The selection collapses at its old start and the caret moves there, which may fire
    // PositionChanged; only then does the single TextChanged fire.
    m_selEnd = m_selStart = start;
    SetCaretPos(start);
    if (alive) FireTextChanged();
}

char16_t Editbox::FilterChar(char16_t c) const {
    // Setting bit 0x20 folds A–Z and the Cyrillic capitals 1040..1071 onto their lowercase forms,
    // so one range test catches both cases; clearing the bit gives the capital.
    const char16_t lower = static_cast<char16_t>(c | 0x20);
    if ((lower >= 97 && lower <= 122) || (lower >= 1072 && lower <= 1103)) {
        if (m_charCase == CASE_UPPER) c = static_cast<char16_t>(c & ~0x20);
        if (m_charCase == CASE_LOWER) c = lower;
    }
    // Characters above 255 bypass the table; 0 means rejected.
    if (c > 255) return c;
    return m_allowed[c] ? c : 0;
}

aFont* Editbox::PrepareFont() const {
    aFont* font = GetFont(true);
    if (font != nullptr) font->setSize(GetFontSize(true));
    return font;
}

bool Editbox::InsertChar(char16_t c) {
    c = FilterChar(c);
    // A filtered-out character is consumed silently: true tells the caller the box is not full.
    if (c == 0) return true;
    const std::u16string& text = GetText();
    if (m_maxLength == 0) {
        if (aFont* font = PrepareFont()) {
            // Width limit: the text plus the caret character plus the new one must fit the widget
            // width. Without a font there is no limit.
            std::u16string probe = text;
            probe.push_back(m_cursorChar);
            probe.push_back(c);
            if (font->getTextSize(probe).x > static_cast<float>(GetWidth())) return false;
        }
    } else if (static_cast<int32_t>(text.size()) >= m_maxLength) {
        return false;
    }
    // Each event may delete the box: the character counts as taken then.
    const WidgetGuard alive(this);
    DeleteSelection();
    if (!alive) return true;
    std::u16string& edited = EditCopy();
    // Clamped again because DeleteSelection's handlers may have changed the text.
    const int32_t at = std::clamp(m_caret, 0, static_cast<int32_t>(edited.size()));
    edited.insert(edited.begin() + at, c);
    StoreText(edited);
    FireTextChanged();
    if (!alive) return true;
    SetCaretPos(at + 1);
    // The selection collapses onto the caret only if the box survived the PositionChanged
    // handlers.
    if (alive) m_selStart = m_selEnd = m_caret;
    return true;
}

void Editbox::Paste() {
    // One pass over the clipboard: the characters InsertChar would take, one after another, until
    // the limit stops them; then one insertion.
    const std::u16string clip = GetClipboardText();
    std::u16string accepted;
    bool full = false;
    // Deleting the selection waits for the first accepted character, so a paste that takes nothing
    // leaves the selection in place.
    bool selectionGone = m_selStart == m_selEnd;
    // Only the width limit needs the font, so none is fetched under a count limit.
    aFont* font = m_maxLength == 0 ? PrepareFont() : nullptr;
    std::u16string probe;
    const WidgetGuard alive(this);
    for (char16_t raw : clip) {
        const char16_t c = FilterChar(raw);
        if (c == 0) continue;
        const std::u16string& text = GetText();
        if (m_maxLength == 0) {
            if (font != nullptr) {
                // The text as it would be, then the caret character and the new one.
                const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(m_caret), text.size());
                // The probe is the text before the caret, the characters accepted so far, the rest
                // of the text, the caret character and the candidate. Text "ab", caret 1, accepted
                // "x", candidate 'y' gives "axb|y".
                probe.assign(text, 0, at);
                probe += accepted;
                probe.append(text, at, std::u16string::npos);
                probe.push_back(m_cursorChar);
                probe.push_back(c);
                if (font->getTextSize(probe).x > static_cast<float>(GetWidth())) {
                    full = true;
                    break;
                }
            }
        } else if (static_cast<int32_t>(text.size() + accepted.size()) >= m_maxLength) {
            full = true;
            break;
        }
        if (!selectionGone) {
            DeleteSelection();
            if (!alive) return;
            selectionGone = true;
        }
        accepted.push_back(c);
    }
    // All accepted characters go in as one edit with one TextChanged; false means a handler
    // deleted the box, so NotifyFull must not run.
    if (!accepted.empty() && !InsertAtCaret(accepted)) return;
    // EditboxFull fires once when the limit cut the paste short, even if some characters were
    // taken.
    if (full) NotifyFull();
}

bool Editbox::InsertAtCaret(const std::u16string& chars) {
    const WidgetGuard alive(this);
    std::u16string& edited = EditCopy();
    const int32_t at = std::clamp(m_caret, 0, static_cast<int32_t>(edited.size()));
    edited.insert(static_cast<std::size_t>(at), chars);
    StoreText(edited);
    FireTextChanged();
    if (!alive) return false;
    SetCaretPos(at + static_cast<int32_t>(chars.size()));
    if (!alive) return false;
    m_selStart = m_selEnd = m_caret;
    return true;
}

// ---- caret moves ----

int32_t Editbox::WordStartBefore(int32_t index) const {
    const std::u16string& text = GetText();
    // Skips blanks left of the index, then runs back to the start of that word. For "ab  cd",
    // index 6 gives 4 and index 4 gives 0; with no word before the index, 0.
    int32_t i = std::min(index, static_cast<int32_t>(text.size())) - 1;
    while (i >= 0 && isBlank(text[static_cast<std::size_t>(i)])) --i;
    if (i < 0) return 0;
    while (i > 0 && !isBlank(text[static_cast<std::size_t>(i - 1)])) --i;
    return i;
}

int32_t Editbox::WordStartAfter(int32_t index) const {
    const std::u16string& text = GetText();
    const int32_t length = static_cast<int32_t>(text.size());
    // Skips the rest of the current word, then the blanks after it. For "ab  cd", index 0 gives 4;
    // with no word following, the text length.
    int32_t i = std::max(index, 0);
    while (i < length && !isBlank(text[static_cast<std::size_t>(i)])) ++i;
    while (i < length && isBlank(text[static_cast<std::size_t>(i)])) ++i;
    return i;
}

void Editbox::MoveLeft(int32_t modifiers) {
    if (m_caret <= 0) return;
    const int32_t target = (modifiers & MOD_CTRL) != 0 ? WordStartBefore(m_caret) : m_caret - 1;
    const WidgetGuard alive(this);
    SetCaretPos(target);
    if (!alive) return;
    // With Shift the selection is rebuilt from the new caret and one end of the old selection;
    // without it, it collapses onto the caret.
    if ((modifiers & MOD_SHIFT) != 0) {
        if (m_caret > 0 && m_caret >= m_selStart) {
            SetSelection(m_selStart, m_caret);
        } else {
            SetSelection(m_caret, m_selEnd);
        }
    } else {
        m_selStart = m_selEnd = m_caret;
    }
}

void Editbox::MoveRight(int32_t modifiers) {
    // Past the end, SetCaretPos clamps the target back to the length, so the caret stays put.
    const int32_t target = (modifiers & MOD_CTRL) != 0 ? WordStartAfter(m_caret) : m_caret + 1;
    const WidgetGuard alive(this);
    SetCaretPos(target);
    if (!alive) return;
    if ((modifiers & MOD_SHIFT) != 0) {
        if (m_caret != static_cast<int32_t>(GetText().size()) && m_selEnd >= m_caret) {
            SetSelection(m_caret, m_selEnd);
        } else {
            SetSelection(m_selStart, m_caret);
        }
    } else {
        m_selStart = m_selEnd = m_caret;
    }
}

void Editbox::MoveHome(int32_t modifiers) {
    const int32_t old = m_caret;
    const WidgetGuard alive(this);
    SetCaretPos(0);
    if (!alive) return;
    if ((modifiers & MOD_SHIFT) != 0) {
        // If the caret was not at the selection start, the selection becomes 0 to the old start;
        // otherwise it spans 0 to the old end.
        if (old != m_selStart) {
            SetSelection(0, m_selStart);
        } else {
            SetSelection(0, m_selEnd);
        }
    } else {
        m_selStart = m_selEnd = 0;
    }
}

void Editbox::MoveEnd(int32_t modifiers) {
    const int32_t old = m_caret;
    const int32_t length = static_cast<int32_t>(GetText().size());
    const WidgetGuard alive(this);
    SetCaretPos(length);
    if (!alive) return;
    if ((modifiers & MOD_SHIFT) != 0) {
        // A caret that was at the selection end extends the selection to the length; otherwise it
        // runs from the old end to the length.
        if (old == m_selEnd) {
            SetSelection(m_selStart, length);
        } else {
            SetSelection(m_selEnd, length);
        }
    } else {
        m_selStart = m_selEnd = length;
    }
}

void Editbox::DeleteBack(int32_t modifiers) {
    if (m_selStart != m_selEnd) {
        DeleteSelection();
        return;
    }
    if (m_caret <= 0) return;
    // Ctrl erases back to the word start: "ab cd" with the caret at 5 gives WordStartBefore 3, so
    // 2 characters go.
    const int32_t count = (modifiers & MOD_CTRL) != 0 ? m_caret - WordStartBefore(m_caret) : 1;
    const int32_t at = m_caret - count;
    const WidgetGuard alive(this);
    // The caret moves before the erase, so it never points past the shortened text.
    SetCaretPos(at);
    if (!alive) return;
    m_selStart = m_selEnd = at;
    EraseText(at, count);
    if (alive) FireTextChanged();
}

void Editbox::DeleteForward(int32_t modifiers) {
    if (m_selStart != m_selEnd) {
        DeleteSelection();
        return;
    }
    const int32_t length = static_cast<int32_t>(GetText().size());
    if (m_caret >= length) return;
    // Ctrl erases to the start of the next word; max keeps at least one character.
    const int32_t count = (modifiers & MOD_CTRL) != 0 ? WordStartAfter(m_caret) - m_caret : 1;
    const WidgetGuard alive(this);
    EraseText(m_caret, std::max(count, 1));
    if (alive) FireTextChanged();
}

// ---- keys ----

char16_t Editbox::EntryChar(const KeybEventArgs& args) const {
    char16_t c = args.character;
    // Numeric-pad digits override the event's character. With AllowCyrillic, a character from the
    // US key table is mapped to the Russian-layout key, then from Windows-1251 to UTF-16, in that
    // order.
    if (const char16_t digit = padDigit(args.key)) c = digit;
    if (m_allowCyrillic && args.fromKeyTable) c = Cp1251ToWide(MapKeyToLayoutChar(c));
    return c;
}

void Editbox::NotifyFull() {
    WidgetEventArgs args(this);
    OnEditboxFull(args);
}

void Editbox::OnKeyDown(KeybEventArgs& args) {
    const WidgetGuard alive(this);
    const int32_t mods = args.modifiers;
    // Ctrl+A, X, C and V act on the clipboard only when AllowCopyPaste is on; otherwise they fall
    // through to character entry.
    const bool clipboardKey = (mods & MOD_CTRL) != 0 && m_allowCopyPaste &&
                              (args.key == Key::A || args.key == Key::X || args.key == Key::C || args.key == Key::V);
    if (args.key == Key::Backspace) {
        DeleteBack(mods);
    } else if (args.key == Key::Delete) {
        DeleteForward(mods);
    } else if (args.key == Key::Home) {
        MoveHome(mods);
    } else if (args.key == Key::End) {
        MoveEnd(mods);
    } else if (args.key == Key::Left) {
        MoveLeft(mods);
    } else if (args.key == Key::Right) {
        MoveRight(mods);
    } else if (clipboardKey) {
        const std::u16string& text = GetText();
        if (args.key == Key::A) {
            SetSelection(0, static_cast<int32_t>(text.size()));
            SetCaretPos(static_cast<int32_t>(text.size()));
        } else if (args.key == Key::V) {
            Paste();
        } else if (m_selStart != m_selEnd) {
            // Copy and cut act on a selection only: without one there is nothing to keep.
            CopyTextToClipboard(text.substr(static_cast<std::size_t>(m_selStart),
                                            static_cast<std::size_t>(m_selEnd - m_selStart)));
            if (args.key == Key::X) DeleteSelection();
        }
    } else {
        // EditboxFull fires only if InsertChar's handlers left the box alive.
        if (!InsertChar(EntryChar(args)) && alive) NotifyFull();
    }
    // Every edit above fires events whose handlers may delete the box.
    if (!alive) return;
    // After any key the caret shows at once, and the view scrolls to keep it visible before the
    // base handler runs.
    ResetBlink();
    CorrectScroll();
    Widget::OnKeyDown(args);
}

void Editbox::CorrectScroll() {
    aFont* font = PrepareFont();
    if (font == nullptr) return;
    const std::u16string& text = GetText();
    // t is the caret character's width and l the width of the text before the caret, drawn at
    // offset plus l. With width 100, t 5, l 120 and offset 0, 125 exceeds 100, so the offset
    // becomes -25 and the caret ends at the right edge.
    const float t = font->getTextSize(std::u16string_view(&m_cursorChar, 1)).x;
    const std::size_t caret = std::min<std::size_t>(static_cast<std::size_t>(std::max(m_caret, 0)), text.size());
    const float l = font->getTextSize(std::u16string_view(text).substr(0, caret)).x;
    const float w = static_cast<float>(GetWidth());
    const float m = m_scrollOffset + l;
    if (m + t > w) {
        m_scrollOffset = w - l - t;
    } else if (m < 0.0f) {
        // A caret left of the box scrolls to sit at the left edge.
        m_scrollOffset = -l;
    }
}

void Editbox::OnFocusGain(WidgetEventArgs& args) {
    const int32_t length = static_cast<int32_t>(GetText().size());
    ResetBlink();
    const WidgetGuard alive(this);
    // Focus puts the caret at the end and selects everything when copy and paste are allowed.
    SetCaretPos(length);
    if (!alive) return;
    if (m_allowCopyPaste) {
        SetSelection(0, length);
    } else {
        // No selection can be seen or used without copy and paste: none is kept.
        m_selStart = m_selEnd = m_caret;
    }
    Widget::OnFocusGain(args);
}

void Editbox::OnPositionChanged(WidgetEventArgs& args) {
    LaunchEvent(EventName::PositionChanged, args);
}

void Editbox::OnEditboxFull(WidgetEventArgs& args) {
    LaunchEvent(EventName::EditboxFull, args);
}

// ---- update and drawing ----

void Editbox::UpdateSelf(float seconds) {
    if (IsFocused()) {
        // The clock wraps at on plus off time, and the caret shows during the first m_cursorOnTime
        // of each period. With 0.7 and 0.7, a clock of 1.0 plus 0.5 seconds wraps to 0.1, so the
        // caret shows. A zero period holds the clock at 0.
        const float period = m_cursorOnTime + m_cursorOffTime;
        m_blinkClock = period > 0.0f ? std::fmod(m_blinkClock + seconds, period) : 0.0f;
        if (!std::isfinite(m_blinkClock)) m_blinkClock = 0.0f;
        m_caretShown = m_blinkClock < m_cursorOnTime;
    }
    Widget::UpdateSelf(seconds);
}

aGDI& Editbox::Gdi() {
    // Created on first use, which is drawing a selection.
    if (!m_gdi) m_gdi = std::make_unique<aGDI>();
    return *m_gdi;
}

void Editbox::Draw() {
    aFont* font = PrepareFont();
    aGraphServer* graphics = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    if (font == nullptr || graphics == nullptr) return;
    const aRect area = GetScreenRect();
    const aRect saved = graphics->getViewport();
    // Drawing is clipped to the part of the box inside the current viewport, which is restored at
    // the end.
    graphics->setViewport(saved.Intersect(area));

    const std::u16string& text = GetText();
    const float alpha = GetAlpha(false);
    const bool enabled = IsEnabled(false);
    const aVector2 size = font->getTextSize(text);
    const float y = static_cast<float>(area.y) + (static_cast<float>(area.height) - size.y) / 2.0f;
    // Centring applies only while nothing is scrolled left; with a negative offset the text starts
    // at the offset so the caret stays visible.
    const float x = m_centered && m_scrollOffset >= 0.0f
                        ? static_cast<float>(area.x) + (static_cast<float>(area.width) - size.x) / 2.0f
                        : static_cast<float>(area.x) + m_scrollOffset;
    const std::u16string_view view(text);
    // Width of text[from, to) with both ends cut to the text; an empty or reversed range gives 0.
    const auto widthOf = [&](std::size_t from, std::size_t to) {
        from = std::min(from, view.size());
        to = std::min(to, view.size());
        return to > from ? font->getTextSize(view.substr(from, to - from)).x : 0.0f;
    };
    // The selection is drawn under the text at the font's scaled native height, only while
    // focused, enabled and with copy and paste allowed.
    if (m_allowCopyPaste && m_selStart != m_selEnd && IsFocused() && enabled) {
        aGDI& gdi = Gdi();
        gdi.m_color = PackColor(m_selectionColor, m_selectionColor[3] * alpha);
        gdi.drawRect(x + widthOf(0, static_cast<std::size_t>(m_selStart)), y,
                     widthOf(static_cast<std::size_t>(m_selStart), static_cast<std::size_t>(m_selEnd)),
                     font->getNativeHeight() * font->getScale(), true);
    }
    // Each colour's own alpha is multiplied by the widget alpha before packing.
    const float (&color)[4] = enabled ? m_normalColor : m_disabledColor;
    font->setColor(PackColor(color, color[3] * alpha));
    font->drawText(x, y, text, static_cast<uint32_t>(m_fontFlags));
    if (IsFocused() && enabled && m_caretShown) {
        font->setColor(PackColor(m_cursorColor, m_cursorColor[3] * alpha));
        // The caret character is drawn at the width of everything before the caret.
        font->drawText(x + widthOf(0, static_cast<std::size_t>(std::max(m_caret, 0))), y,
                       std::u16string_view(&m_cursorChar, 1), static_cast<uint32_t>(m_fontFlags));
    }
    graphics->setViewport(saved);
}

}  // namespace GUI
