/*
 * The multi-line edit box widget. RebuildLayout breaks the edit box's text into MemoLine records
 * at line feeds and, with word wrap, at the last blank before the widget width; caret line moves,
 * scrolling and drawing all read that cached layout. Setters and change handlers only mark the
 * layout dirty, and EnsureLayout rebuilds it before it is read. Edits made through InsertChar,
 * EraseText and Paste are recorded as HistoryInsertTextEvent records in an optional History, and
 * undo and redo feed them back through ApplyHistoryEdit. Most calls can raise events that delete
 * the memo, so a WidgetGuard is checked after each one, and the widget is not touched once the
 * guard reports it gone.
 */
#include "gui_memo.h"

#include <algorithm>
#include <cmath>

#include "a_application.h"
#include "gfx/a_font.h"
#include "gfx/a_gdi.h"
#include "gfx/a_graphserver.h"
#include "gui_clipboard.h"
#include "gui_color.h"
#include "gui_part_link.h"
#include "gui_scrollbar.h"

namespace GUI {

// ---- history ----

History::~History() = default;

// A null event is ignored. The newest edit goes to the front, and at most one entry, the oldest,
// is dropped per call: with the limit at 64, the 65th Add drops the back record. Any new edit
// makes the redo list meaningless, so it is emptied.
void History::Add(HistoryEvent* event) {
    if (event == nullptr) return;
    m_undo.emplace_front(event);
    if (static_cast<int64_t>(m_undo.size()) > m_limit) m_undo.pop_back();
    m_redo.clear();
}

// The edit is moved to the other list first and applied last: its events may delete the memo and
// this history with it, so nothing here is touched after the apply.
void History::Undo() {
    if (m_undo.empty()) return;
    m_redo.push_front(std::move(m_undo.front()));
    m_undo.pop_front();
    m_redo.front()->Apply();
}

// Mirror of Undo. The record is at the front of the undo list before it is applied, so the next
// Undo finds it there.
void History::Redo() {
    if (m_redo.empty()) return;
    m_undo.push_front(std::move(m_redo.front()));
    m_redo.pop_front();
    m_undo.front()->Apply();
}

void History::Clear() {
    m_undo.clear();
    m_redo.clear();
}

// A fresh record is present, so its first Apply takes its text out and the next one puts it back.
// For a record of "a" at 3, undo removes one character at 3 and redo inserts "a" at 3 again. The
// return value is true when the text is now in the memo.
bool HistoryInsertTextEvent::Apply() {
    // The state flips before the edit, and the record is not read after it: the edit's events may
    // clear the history that owns the record.
    const bool insert = !m_present;
    m_present = insert;
    // Without a memo, only the state toggles.
    if (m_memo != nullptr) m_memo->ApplyHistoryEdit(m_position, m_text, insert, m_selectAfterInsert);
    return insert;
}

// ---- memo ----

Memo::Memo(std::string_view name) : Editbox(name) {
    // Each registered value is read back in EndFillProperties.
    AddProperty(PropertyName::LineSpacing, &m_pLineSpacing);
    AddBoolProperty(PropertyName::WordWrap, &m_pWordWrap);
    AddProperty(PropertyName::HistorySize, &m_pHistorySize);
    AddEvent(EventName::RebuildLayout);
}

Memo::~Memo() {
    DropScrollbar(m_hbar, &m_hscrollBinder);
    DropScrollbar(m_vbar, &m_vscrollBinder);
}

void Memo::DropScrollbar(Scrollbar*& bar, SubscriberInterface* subscriber) {
    // Only a bar that still lies below the memo is touched; one deleted or moved elsewhere may be
    // gone already, so it is found by its address among the children, never read.
    UnsubscribePart(this, bar, EventName::PositionChanged, subscriber);
    bar = nullptr;
}

void Memo::EndFillProperties() {
    Editbox::EndFillProperties();
    // Only properties that were actually set replace the defaults. They go through the setters, so
    // any change marks the layout dirty.
    if (m_pLineSpacing.set) SetLineSpacing(m_pLineSpacing.AsFloat());
    if (m_pWordWrap.set) SetWordWrap(m_pWordWrap.AsBool());
    if (m_pHistorySize.set) SetHistorySize(m_pHistorySize.AsInt());
}

void Memo::SetWordWrap(bool wrap) {
    // The layout is marked dirty only on a real change, so setting the same value keeps the cached
    // lines.
    if (wrap != m_wordWrap) m_layoutDirty = true;
    m_wordWrap = wrap;
}

void Memo::SetLineSpacing(float spacing) {
    if (spacing != m_lineSpacing) m_layoutDirty = true;
    m_lineSpacing = spacing;
}

void Memo::SetHistorySize(int32_t size) {
    // A positive size creates the history once and then only changes its limit. Zero or a negative
    // size destroys it with every recorded edit, which turns off every m_history branch in this
    // file.
    if (size > 0) {
        if (!m_history) m_history = std::make_unique<History>();
        m_history->SetSize(size);
    } else {
        m_history.reset();
    }
}

void Memo::Initialize() {
    Widget::Initialize();
    // Looks up an optional child part by its name suffix, adopts it, routes its PositionChanged
    // events to the binder and gives it the memo's width or height as view size. If no part is
    // found, the pointer stays null and that scroll axis is off.
    auto take = [this](const char* suffix, Scrollbar*& bar, SubscriberInterface* binder, float view) {
        bar = dynamic_cast<Scrollbar*>(FindPart(this, suffix));
        if (bar == nullptr) return;
        bar->SetParent(this);
        bar->SubscribeEvent(EventName::PositionChanged, binder);
        bar->SetViewSize(view);
    };
    take("_auto_hscroll", m_hbar, &m_hscrollBinder, static_cast<float>(GetWidth()));
    take("_auto_vscroll", m_vbar, &m_vscrollBinder, static_cast<float>(GetHeight()));
    // The offsets start at zero whether or not bars were found.
    m_scrollX = m_scrollY = 0.0f;
}

// ---- scroll bars ----

float Memo::ScrollbarPosition(const Scrollbar* bar) const {
    // A missing bar reads as position 0.
    return bar != nullptr ? bar->GetPosition() : 0.0f;
}

void Memo::SetScrollbarPosition(Scrollbar* bar, float position) {
    if (bar != nullptr) bar->SetScrollPosition(position);
}

bool Memo::ScrollbarVisible(const Scrollbar* bar) const {
    return bar != nullptr && bar->IsVisible(false);
}

void Memo::UpdateScrollbarTotal(Scrollbar* bar, float total) {
    // The call does nothing when there is no bar or the total has not changed.
    if (bar == nullptr || bar->GetTotalSize() == total) return;
    float keep = bar->GetPosition();
    // The current position is normally kept across the resize. When the caret sits on the last
    // line and the bar already had a total, the position becomes the new total instead.
    if (bar->GetTotalSize() != 0.0f && !m_lines.empty() &&
        LineOfIndex(m_caret) == static_cast<int32_t>(m_lines.size()) - 1) {
        keep = total;  // the view follows text typed at the end
    }
    // SetTotalSize may raise events that delete the memo.
    const WidgetGuard alive(this);
    bar->SetTotalSize(total);
    if (alive) bar->SetScrollPosition(keep);
}

bool Memo::OnHScroll(const EventArgs&) {
    // The binder calls this when the bar moves. A negative position is clamped to 0 and written
    // back, so the bar and m_scrollX agree.
    m_scrollX = ScrollbarPosition(m_hbar);
    if (m_scrollX < 0.0f) {
        m_scrollX = 0.0f;
        SetScrollbarPosition(m_hbar, 0.0f);
    }
    return true;
}

bool Memo::OnVScroll(const EventArgs&) {
    m_scrollY = ScrollbarPosition(m_vbar);
    if (m_scrollY < 0.0f) {
        m_scrollY = 0.0f;
        SetScrollbarPosition(m_vbar, 0.0f);
    }
    return true;
}

void Memo::OnMouseWheel(MouseEventArgs& args) {
    // The bar's position events may delete the memo before the base handler runs.
    const WidgetGuard alive(this);
    if (m_vbar != nullptr) {
        // One wheel notch moves the position by exactly one line height, whatever the wheel amount
        // is.
        if (args.wheel < 0.0f) {
            SetScrollbarPosition(m_vbar, ScrollbarPosition(m_vbar) + GetLineHeight());
        } else if (args.wheel > 0.0f) {
            SetScrollbarPosition(m_vbar, ScrollbarPosition(m_vbar) - GetLineHeight());
        }
    }
    if (alive) Widget::OnMouseWheel(args);
}

void Memo::ScrollToLine(int32_t line) {
    // This works only with a shown vertical bar and a line index that exists.
    if (!ScrollbarVisible(m_vbar) || line < 0 || line >= static_cast<int32_t>(m_lines.size())) return;
    const float h = static_cast<float>(GetHeight());
    const float lh = GetLineHeight();
    const float d = static_cast<float>(line) * lh - ScrollbarPosition(m_vbar);
    if (d < 0.0f) {
        SetScrollbarPosition(m_vbar, static_cast<float>(line) * lh);
    } else if (d >= h - lh) {
        SetScrollbarPosition(m_vbar, static_cast<float>(line + 2) * lh - h);
    }
}

void Memo::ScrollToColumn(int32_t index) {
    if (!ScrollbarVisible(m_hbar)) return;
    // The line comes from the caret, not from index, and index is then clamped into that line.
    const int32_t line = LineOfIndex(m_caret);
    aFont* font = PrepareFont();
    if (line < 0 || font == nullptr) return;
    const MemoLine& l = m_lines[static_cast<std::size_t>(line)];
    index = std::clamp(index, l.start, l.end);
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(index - l.start), l.text.size());
    // e is the pixel width of the line text before index, that is, the caret's x inside the
    // content.
    const float e = font->getTextSize(std::u16string_view(l.text).substr(0, count)).x;
    const float p = ScrollbarPosition(m_hbar);
    const float nh = font->getNativeHeight();
    // Left of the view, the position scrolls to e. Within one native font height of the right
    // edge, it scrolls so that e stays one native height inside the view.
    if (e - p < 0.0f) {
        SetScrollbarPosition(m_hbar, e);
    } else if (e - p >= static_cast<float>(GetWidth()) - nh) {
        SetScrollbarPosition(m_hbar, e - m_hbar->GetViewSize() + nh);
    }
}

// ---- layout ----

float Memo::GetLineHeight() const {
    const aFont* font = GetFont(true);
    // Without a font, the line height is only the spacing.
    if (font == nullptr) return m_lineSpacing;
    // The scale the own size gives (a negative size is a height in pixels).
    font = PrepareFont();
    return font->getNativeHeight() * font->getScale() + m_lineSpacing;
}

bool Memo::HasWidth(const aFont* font, char16_t c) const {
    const aFontGlyph* glyph = font->getGlyph(c);
    // A missing glyph and a zero-width glyph both count as not drawable.
    return glyph != nullptr && glyph->width > 0;
}

const std::vector<MemoLine>& Memo::GetLines() {
    EnsureLayout();
    return m_lines;
}

void Memo::RebuildLayout() {
    // The flag clears before the font check, so a memo without a font keeps its old lines and is
    // not rebuilt until the next change.
    m_layoutDirty = false;
    aFont* font = PrepareFont();
    if (font == nullptr) return;

    // Characters the font cannot draw (text set from outside) leave the text.
    {
        const std::u16string& text = GetText();
        // Counting first means the common case, with nothing to drop, copies nothing.
        std::size_t bad = 0;
        for (char16_t c : text) {
            if (c != u'\n' && !HasWidth(font, c)) ++bad;
        }
        if (bad != 0) {
            std::u16string kept;
            kept.reserve(text.size() - bad);
            for (char16_t c : text) {
                if (c == u'\n' || HasWidth(font, c)) kept.push_back(c);
            }
            StoreText(kept);
            // The recorded edits name positions in the text as it was (say, before a font change).
            if (m_history) m_history->Clear();
        }
    }

    m_contentWidth = 0.0f;
    ClampToText();
    m_lines.clear();

    const std::u16string& text = GetText();
    const int32_t n = static_cast<int32_t>(text.size());
    // The wrap limit is the widget width in pixels.
    const float limit = static_cast<float>(GetWidth());
    int32_t at = 0;
    // Each pass of the outer loop builds one line.
    while (at < n) {
        MemoLine line;
        line.start = at;
        float width = 0.0f;
        int32_t lastBlank = -1;
        bool finalFeed = false;
        while (at < n) {
            const char16_t c = text[static_cast<std::size_t>(at)];
            // A line feed ends the line and belongs to it, so end lies past it.
            if (c == u'\n') {
                ++at;
                finalFeed = at == n;
                break;
            }
            if (c == u' ') lastBlank = at;
            const aFontGlyph* glyph = font->getGlyph(c);
            const float g = glyph != nullptr ? static_cast<float>(glyph->width) : 0.0f;
            // Every line takes at least one character, however narrow the memo.
            if (!m_wordWrap || width + g < limit || at == line.start) {
                width += g;
                ++at;
                continue;
            }
            // Rewinds to just after the last blank taken on this line. For "ab cd" with room for
            // four glyphs, 'd' at 4 fails and the blank at 2 is before 3, so the line is "ab "
            // [0,3) and "cd" starts the next line. With no such blank, the line breaks in the
            // middle of the word.
            if (lastBlank >= line.start && lastBlank < at - 1) {
                at = lastBlank + 1;  // the word after the blank starts the next line
            }
            break;
        }
        line.end = at;
        // The line text keeps its closing feed.
        line.text.assign(text, static_cast<std::size_t>(line.start), static_cast<std::size_t>(at - line.start));
        m_contentWidth = std::max(m_contentWidth, font->getTextSize(line.text).x);
        m_lines.push_back(std::move(line));
        // Text that ends in a feed gets an empty last line [n, n+1), so a caret after the feed has
        // a line. For "ab\n", the lines are [0,3) and [3,4).
        if (finalFeed) {
            MemoLine extra;
            extra.start = n;
            extra.end = n + 1;
            m_lines.push_back(std::move(extra));
            break;
        }
    }
    // The height reserves one line beyond the lines: three lines at a line height of 20 give 80.
    m_contentHeight = m_lines.empty() ? 0.0f : static_cast<float>(m_lines.size() + 1) * GetLineHeight();
    // The bars' events may delete the memo.
    const WidgetGuard alive(this);
    // The width is padded by one native height, the same margin ScrollToColumn keeps at the right
    // edge.
    UpdateScrollbarTotal(m_hbar, m_contentWidth + font->getNativeHeight());
    if (alive) UpdateScrollbarTotal(m_vbar, m_contentHeight);
    if (!alive) return;
    WidgetEventArgs args(this);
    LaunchEvent(EventName::RebuildLayout, args);
}

int32_t Memo::LineOfIndex(int32_t index) const {
    if (m_lines.empty()) return -1;
    if (index == m_lines.back().end) return static_cast<int32_t>(m_lines.size()) - 1;
    // Finds the last line whose start is at most index and accepts it only if index is below its
    // end. Negative indexes and indexes past the text give -1.
    auto it = std::upper_bound(m_lines.begin(), m_lines.end(), index,
                               [](int32_t i, const MemoLine& l) { return i < l.start; });
    if (it == m_lines.begin()) return -1;
    --it;
    return index < it->end ? static_cast<int32_t>(it - m_lines.begin()) : -1;
}

// ---- change notifications ----

void Memo::OnTextChanged(WidgetEventArgs& args) {
    // The layout goes dirty even for internal stores. Those then return before the base handler,
    // so they raise no notification.
    m_layoutDirty = true;
    if (IsStoringText()) return;
    // Text from outside: the recorded positions no longer fit it.
    if (!IsOwnEdit() && m_history) m_history->Clear();
    Editbox::OnTextChanged(args);
}

void Memo::OnFontChanged(WidgetEventArgs& args) {
    m_layoutDirty = true;
    Widget::OnFontChanged(args);
}

void Memo::OnSized(WidgetEventArgs& args) {
    // The bars' own events may delete the memo.
    const WidgetGuard alive(this);
    // SetViewSize may raise events that delete the memo, so the guard is checked before the second
    // bar.
    if (m_hbar != nullptr) m_hbar->SetViewSize(static_cast<float>(GetWidth()));
    if (alive && m_vbar != nullptr) m_vbar->SetViewSize(static_cast<float>(GetHeight()));
    if (!alive) return;
    m_layoutDirty = true;
    Widget::OnSized(args);
}

void Memo::UpdateSelf(float seconds) {
    const WidgetGuard alive(this);
    // Any pending layout is rebuilt each frame, before the base update.
    EnsureLayout();
    if (alive) Editbox::UpdateSelf(seconds);
}

// ---- editing ----

void Memo::SetCaretPos(int32_t index) {
    const WidgetGuard alive(this);
    Editbox::SetCaretPos(index);
    // The layout is needed here only to scroll the caret into view.
    if (!alive || (m_hbar == nullptr && m_vbar == nullptr)) return;
    EnsureLayout();
    if (!alive) return;
    const int32_t line = LineOfIndex(m_caret);
    if (line >= 0) {
        ScrollToLine(line);
        if (alive) ScrollToColumn(m_caret);
    }
}

// A line feed skips both the filter and the font check.
bool Memo::InsertChar(char16_t c) {
    if (c != u'\n') {
        c = FilterChar(c);
        // A filtered or undrawable character counts as consumed. False comes only from the length
        // limit, and OnKeyDown then calls NotifyFull.
        if (c == 0) return true;
        // A character the font cannot draw would vanish at the next layout: it is never entered.
        const aFont* font = PrepareFont();
        if (font != nullptr && !HasWidth(font, c)) return true;
    }
    // The limit is checked before DeleteSelection, so when the text is full a selection is not
    // replaced.
    if (m_maxLength > 0 && static_cast<int32_t>(GetText().size()) >= m_maxLength) return false;
    // Each event may delete the memo: the character counts as taken then.
    const WidgetGuard alive(this);
    DeleteSelection();
    if (!alive) return true;
    std::u16string& text = EditCopy();
    const int32_t at = std::clamp(m_caret, 0, static_cast<int32_t>(text.size()));
    text.insert(text.begin() + at, c);
    StoreText(text);
    // Paste records its whole insertion once, so nothing is recorded while it runs.
    // selectAfterInsert is false, so redo leaves the caret after the character.
    if (m_history && !m_pasteInProgress) m_history->Add(new HistoryInsertTextEvent(at, std::u16string(1, c), this, false));
    FireTextChanged();
    if (!alive) return true;
    SetCaretPos(at + 1);
    if (!alive) return true;
    m_selStart = m_selEnd = m_caret;
    m_layoutDirty = true;
    return true;
}

void Memo::EraseText(int32_t index, int32_t count) {
    const int32_t length = static_cast<int32_t>(GetText().size());
    // The range is clamped into the text: with length 5, index 3 and count 10, count becomes 2.
    index = std::clamp(index, 0, length);
    count = std::clamp(count, 0, length - index);
    if (count == 0) return;
    // Without a history, or during a paste, this is a plain base erase with no record.
    if (!m_history || m_pasteInProgress) {
        Editbox::EraseText(index, count);
        m_layoutDirty = true;
        return;
    }
    // The record starts present, so Apply takes the piece out through ApplyHistoryEdit. An undo
    // later puts it back, selected when more than one character was removed.
    auto event = std::make_unique<HistoryInsertTextEvent>(
        index, GetText().substr(static_cast<std::size_t>(index), static_cast<std::size_t>(count)), this, count > 1);
    const WidgetGuard alive(this);
    event->Apply();
    // If the memo is gone or its history was dropped meanwhile, the unique_ptr frees the
    // unrecorded event.
    if (alive && m_history) m_history->Add(event.release());
}

void Memo::ApplyHistoryEdit(int32_t position, const std::u16string& piece, bool insert, bool selectAfterInsert) {
    // The piece belongs to a history record that the events below may free: it is read before them.
    const WidgetGuard alive(this);
    // The length is read before the events, for the same reason.
    const auto pieceLength = static_cast<int32_t>(piece.size());
    std::u16string& text = EditCopy();
    // A stale position is clamped into the current text.
    const int32_t at = std::clamp(position, 0, static_cast<int32_t>(text.size()));
    if (insert) {
        text.insert(static_cast<std::size_t>(at), piece);
        StoreText(text);
        // The layout is rebuilt at once rather than lazily, so SetCaretPos scrolls against the new
        // lines.
        RebuildLayout();
        if (!alive) return;
        // The end is clamped because the layout may have dropped undrawable characters.
        const int32_t end = std::min(at + pieceLength, static_cast<int32_t>(GetText().size()));
        if (selectAfterInsert) {
            SetSelectionRaw(at, end);
        } else {
            m_selStart = m_selEnd = end;
        }
        SetCaretPos(end);
    } else {
        text.erase(static_cast<std::size_t>(at), piece.size());
        StoreText(text);
        RebuildLayout();
        if (!alive) return;
        m_selStart = m_selEnd = std::min(at, static_cast<int32_t>(GetText().size()));
        SetCaretPos(at);
    }
    if (!alive) return;
    WidgetEventArgs args(this);
    // Calls Widget's handler directly, so the memo and edit box overrides, which could clear the
    // history, do not run.
    Widget::OnTextChanged(args);
}

void Memo::Paste() {
    // Only an outermost paste with a history records, and it records as one edit.
    const bool record = m_history && !m_pasteInProgress;
    int32_t position = m_caret;
    const WidgetGuard alive(this);
    if (record) {
        DeleteSelection();
        if (!alive) return;
        // The record's position is taken after the selection is gone, where the text will go.
        position = m_caret;
        m_pasteInProgress = true;
    }
    // One pass over the clipboard: what InsertChar would take, one after another, until the limit
    // stops it; then one insertion and one layout.
    // Kept apart from the edit box's pass on purpose: newlines pass, glyphs without width are
    // dropped, and only the length limit stops it (lines wrap or scroll, so the width never fills).
    const std::u16string clip = GetClipboardText();
    const aFont* font = PrepareFont();
    std::u16string accepted;
    accepted.reserve(clip.size());
    bool full = false;
    // Without recording, a selection is deleted only once a character is accepted, so a clipboard
    // with nothing usable leaves it alone.
    bool selectionGone = m_selStart == m_selEnd;
    for (char16_t c : clip) {
        if (c != u'\n') {
            c = FilterChar(c);
            if (c == 0) continue;
            if (font != nullptr && !HasWidth(font, c)) continue;
        }
        // With a limit of 10, 8 characters in the text and "abcd" on the clipboard, "ab" is
        // accepted and NotifyFull follows.
        if (m_maxLength > 0 && static_cast<int64_t>(GetText().size() + accepted.size()) >= m_maxLength) {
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
    if (!accepted.empty()) {
        if (!InsertAtCaret(accepted)) return;
        m_layoutDirty = true;
    }
    if (record) {
        m_pasteInProgress = false;
        m_history->Add(new HistoryInsertTextEvent(position, std::move(accepted), this, true));
    }
    if (full) NotifyFull();
}

void Memo::MoveCaretKeepingAnchor(int32_t target, int32_t modifiers) {
    // The anchor is whichever selection end the caret is not on.
    const int32_t anchor = m_caret == m_selStart ? m_selEnd : m_selStart;
    const WidgetGuard alive(this);
    SetCaretPos(target);
    if (!alive) return;
    // With Shift, the selection spans from the anchor to the new caret. Otherwise it collapses
    // onto the caret.
    if ((modifiers & MOD_SHIFT) != 0) {
        SetSelection(m_caret, anchor);
    } else {
        m_selStart = m_selEnd = m_caret;
    }
}

void Memo::MoveLines(int32_t modifiers, int32_t delta) {
    if (GetText().empty()) return;
    const WidgetGuard alive(this);
    EnsureLayout();
    if (!alive || m_lines.empty()) return;
    const int32_t d = std::max(LineOfIndex(m_caret), 0);
    const int32_t last = static_cast<int32_t>(m_lines.size()) - 1;
    // The sum is clamped in 64 bits, so a page delta near 1e9 cannot overflow.
    const int32_t f = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(d) + delta, 0, last));
    if (f == d) return;
    const int32_t column = m_caret - m_lines[static_cast<std::size_t>(d)].start;
    const MemoLine& to = m_lines[static_cast<std::size_t>(f)];
    // The column is kept but capped just before the target line's closing feed. With lines [0,6)
    // "hello\n" and [6,9) "ab\n", a caret at 4 moving down gives min(10, 8), which is 8.
    const int32_t target = to.start + column < to.end - 1 ? to.start + column : to.end - 1;
    MoveCaretKeepingAnchor(target, modifiers);
}

void Memo::MoveHome(int32_t modifiers) {
    const WidgetGuard alive(this);
    EnsureLayout();
    if (!alive) return;
    const int32_t line = LineOfIndex(m_caret);
    // The caret goes to the start of its laid-out line, or to 0 when no line holds it.
    MoveCaretKeepingAnchor(line >= 0 ? m_lines[static_cast<std::size_t>(line)].start : 0, modifiers);
}

void Memo::MoveEnd(int32_t modifiers) {
    const WidgetGuard alive(this);
    EnsureLayout();
    if (!alive) return;
    const int32_t line = LineOfIndex(m_caret);
    const int32_t length = static_cast<int32_t>(GetText().size());
    int32_t target = length;
    // On any line but the last, the caret stops before the closing feed. On the last line, or with
    // no line, it goes to the text end.
    if (line >= 0 && line < static_cast<int32_t>(m_lines.size()) - 1) target = m_lines[static_cast<std::size_t>(line)].end - 1;
    MoveCaretKeepingAnchor(target, modifiers);
}

void Memo::OnKeyDown(KeybEventArgs& args) {
    const int32_t mods = args.modifiers;
    const bool ctrl = (mods & MOD_CTRL) != 0;
    const WidgetGuard alive(this);
    // Ctrl+Z and Ctrl+Y with a history are handled entirely here, and the edit box's own key
    // handling is skipped.
    if (ctrl && m_history && (args.key == Key::Z || args.key == Key::Y)) {
        if (args.key == Key::Z) {
            m_history->Undo();
        } else {
            m_history->Redo();
        }
        if (alive) Widget::OnKeyDown(args);
        return;
    }
    // Lines a page holds; a line height below one pixel counts as one.
    const auto page = [this]() {
        // The cap keeps the cast defined when the page count is huge. A height of 300 with a line
        // height of 20 gives 15.
        const float lh = std::max(GetLineHeight(), 1.0f);
        const float lines = static_cast<float>(GetHeight()) / lh;
        return lines < 1e9f ? static_cast<int32_t>(lines) : 1000000000;
    };
    switch (args.key) {
        case Key::Enter:
            // InsertChar returns false only at the length limit.
            if (!InsertChar(u'\n') && alive) NotifyFull();
            break;
        case Key::Home:
            // Without Ctrl, Home and End fall through to the edit box handler below.
            if (ctrl) Editbox::MoveHome(mods);
            break;
        case Key::End:
            if (ctrl) Editbox::MoveEnd(mods);
            break;
        case Key::Up:
            if (ctrl) {
                SetScrollbarPosition(m_vbar, ScrollbarPosition(m_vbar) + GetLineHeight());
            } else {
                MoveLines(mods, -1);
            }
            break;
        case Key::Down:
            if (ctrl) {
                SetScrollbarPosition(m_vbar, ScrollbarPosition(m_vbar) - GetLineHeight());
            } else {
                MoveLines(mods, 1);
            }
            break;
        case Key::PageUp:
            MoveLines(mods, -page());
            break;
        case Key::PageDown:
            MoveLines(mods, page());
            break;
        // Keys whose base handling may change the text mark the layout dirty before that handler
        // runs.
        case Key::Backspace:
        case Key::C:
        case Key::V:
        case Key::Delete:
            m_layoutDirty = true;
            break;
        default:
            break;
    }
    if (alive) Editbox::OnKeyDown(args);
}

// ---- drawing ----

void Memo::Draw() {
    aFont* font = PrepareFont();
    aGraphServer* graphics = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    if (font == nullptr || graphics == nullptr) return;
    const WidgetGuard alive(this);
    EnsureLayout();
    if (!alive) return;
    font = PrepareFont();
    const aRect area = GetScreenRect();
    const aRect saved = graphics->getViewport();
    aRect clip;
    // The view is clipped to the widget only along the axes that have a bar. An axis without one
    // uses the whole screen.
    clip.Set(m_hbar != nullptr ? area.x : 0, m_vbar != nullptr ? area.y : 0,
             m_hbar != nullptr ? area.width : static_cast<uint16_t>(graphics->getWidth()),
             m_vbar != nullptr ? area.height : static_cast<uint16_t>(graphics->getHeight()));
    graphics->setViewport(saved.Intersect(clip));
    font->setAngle(0.0f);

    const float alpha = GetAlpha(false);
    const bool enabled = IsEnabled(false);
    const float (&color)[4] = enabled ? m_normalColor : m_disabledColor;
    // Every line keeps the text colour with the widget alpha applied once.
    const uint32_t textColor = PackColor(color, alpha);
    const bool showCaret = IsFocused() && enabled && m_caretShown;
    const bool showSelection = m_allowCopyPaste && m_selStart != m_selEnd && IsFocused() && enabled;
    const float x0 = static_cast<float>(area.x) - m_scrollX;
    const float top = static_cast<float>(area.y);
    const float height = static_cast<float>(GetHeight());
    const float lh = GetLineHeight();
    const float step = std::max(lh, 1.0f);
    const float selectionHeight = font->getNativeHeight() * font->getScale();
    const std::u16string_view cursor(&m_cursorChar, 1);
    const auto drawCaret = [&](float x, float y) {
        font->setColor(PackColor(m_cursorColor, m_cursorColor[3]));
        font->drawText(x, y, cursor, 16);
        font->setColor(textColor);
    };

    font->setColor(textColor);
    if (m_lines.empty()) {
        if (showCaret) drawCaret(x0, top);
    } else {
        const float firstF = std::max(m_scrollY, 0.0f) / step;
        const std::size_t first = firstF < static_cast<float>(m_lines.size()) ? static_cast<std::size_t>(firstF)
                                                                               : m_lines.size();
        // The loop draws at most the lines a page holds plus two, and stops early once offset
        // passes the height.
        const std::size_t visible = static_cast<std::size_t>(std::min(height / step, 1e6f)) + 2;
        float offset = 0.0f;
        for (std::size_t i = first; i < m_lines.size() && i - first < visible && offset < height; ++i, offset += lh) {
            const MemoLine& line = m_lines[i];
            const bool last = i + 1 == m_lines.size();
            const float y = top + offset;
            const std::u16string_view lineText(line.text);
            font->drawText(x0, y, lineText, 16);
            // The caret belongs to a line from start up to but not including end. On the last line
            // it may also sit at end.
            if (showCaret && line.start <= m_caret && (m_caret < line.end || (last && m_caret <= line.end))) {
                const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(m_caret - line.start), lineText.size());
                drawCaret(x0 + font->getTextSize(lineText.substr(0, n)).x, y);
            }
            if (showSelection) {
                const int32_t a = std::max(m_selStart, line.start);
                // On the last line, the selection may reach one past end.
                const int32_t b = std::min(m_selEnd, last ? line.end + 1 : line.end);
                if (a < b) {
                    const std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(a - line.start), lineText.size());
                    const std::size_t to = std::min<std::size_t>(static_cast<std::size_t>(b - line.start), lineText.size());
                    aGDI& gdi = Gdi();
                    // The selection colour's own alpha is scaled by the widget alpha.
                    gdi.m_color = PackColor(m_selectionColor, m_selectionColor[3] * alpha);
                    gdi.drawRect(x0 + font->getTextSize(lineText.substr(0, from)).x, y,
                                 font->getTextSize(lineText.substr(from, to - from)).x, selectionHeight, true);
                }
            }
        }
    }
    // The caller's viewport is restored.
    graphics->setViewport(saved);
}

}  // namespace GUI
