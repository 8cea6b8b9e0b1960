#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "gui_editbox.h"

namespace GUI {

class Memo;
class Scrollbar;

// One laid-out line: [start, end) of the memo text, a closing line feed included.
struct MemoLine {
    int32_t start = 0;
    int32_t end = 0;
    std::u16string text;
};

// Undo and redo lists of edits, newest first. The history owns its events.
class History {
public:
    class HistoryEvent {
    public:
        virtual ~HistoryEvent() = default;
        // Does or undoes the edit; the result says whether it is now done.
        virtual bool Apply() = 0;
    };

    History() = default;
    virtual ~History();
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // The limit applies at the next Add.
    void SetSize(int32_t size) { m_limit = size; }
    int32_t GetSize() const { return m_limit; }
    // Takes the event: to the front of the undo list (the oldest beyond the limit goes), and the
    // redo list is emptied.
    void Add(HistoryEvent* event);
    // An edit whose application empties the history (the memo drops it when its layout takes
    // characters out) is not kept for the other direction either.
    void Undo();
    void Redo();
    // Both lists emptied.
    void Clear();
    std::size_t GetUndoCount() const { return m_undo.size(); }
    std::size_t GetRedoCount() const { return m_redo.size(); }

private:
    std::deque<std::unique_ptr<HistoryEvent>> m_undo;
    std::deque<std::unique_ptr<HistoryEvent>> m_redo;
    int32_t m_limit = 64;
};

// Text inserted into a memo (present) or taken out of it; applying toggles it.
class HistoryInsertTextEvent : public History::HistoryEvent {
public:
    HistoryInsertTextEvent(int32_t position, std::u16string text, Memo* memo, bool selectAfterInsert)
        : m_position(position), m_text(std::move(text)), m_memo(memo), m_selectAfterInsert(selectAfterInsert) {}
    bool Apply() override;

    int32_t GetPosition() const { return m_position; }
    const std::u16string& GetText() const { return m_text; }
    bool IsPresent() const { return m_present; }

private:
    int32_t m_position;
    std::u16string m_text;
    Memo* m_memo;
    bool m_selectAfterInsert;
    bool m_present = true;
};

// The multi-line edit box: its text laid out into lines (at line feeds and, with word wrap, at
// blanks before the right edge), scrolled by optional scroll bar children, edited with line keys,
// and optionally backed by an undo and redo history. The layout is a cache rebuilt when it is
// needed after a change.
class Memo : public Editbox {
public:
    explicit Memo(std::string_view name);
    ~Memo() override;

    void EndFillProperties() override;
    const char* GetTypeName() const override { return "Memo"; }
    bool IsKindOf(std::string_view className) const override {
        return className == "Memo" || className == "Editbox";
    }
    void Initialize() override;
    void Draw() override;
    void UpdateSelf(float seconds) override;
    void OnMouseWheel(MouseEventArgs& args) override;
    void OnKeyDown(KeybEventArgs& args) override;
    void OnTextChanged(WidgetEventArgs& args) override;
    void OnFontChanged(WidgetEventArgs& args) override;
    void OnSized(WidgetEventArgs& args) override;
    void SetCaretPos(int32_t index) override;
    bool InsertChar(char16_t c) override;
    void EraseText(int32_t index, int32_t count) override;
    void Paste() override;
    void MoveHome(int32_t modifiers) override;
    void MoveEnd(int32_t modifiers) override;
    virtual bool OnHScroll(const EventArgs& args);
    virtual bool OnVScroll(const EventArgs& args);

    void RebuildLayout();
    float GetLineHeight() const;
    int32_t LineOfIndex(int32_t index) const;
    void ScrollToLine(int32_t line);
    void ScrollToColumn(int32_t index);
    void MoveLines(int32_t modifiers, int32_t delta);
    void SetHistorySize(int32_t size);
    void UpdateScrollbarTotal(Scrollbar* bar, float total);

    // The lines, laid out first when the layout is out of date.
    const std::vector<MemoLine>& GetLines();
    bool IsLayoutDirty() const { return m_layoutDirty; }
    float GetContentWidth() const { return m_contentWidth; }
    float GetContentHeight() const { return m_contentHeight; }
    bool GetWordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool wrap);
    float GetLineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(float spacing);
    History* GetHistory() const { return m_history.get(); }
    float GetScrollX() const { return m_scrollX; }
    float GetScrollY() const { return m_scrollY; }
    Scrollbar* GetHorizontalScrollbar() const { return m_hbar; }
    Scrollbar* GetVerticalScrollbar() const { return m_vbar; }

    // The history's edit: text put in at (or taken out from) a position.
    void ApplyHistoryEdit(int32_t position, const std::u16string& text, bool insert, bool selectAfterInsert);

private:
    void EnsureLayout() {
        if (m_layoutDirty) RebuildLayout();
    }
    // The own font at the own size when it draws the character, and the glyph's width.
    bool HasWidth(const aFont* font, char16_t c) const;
    // Caret and selection after a line move: the selection runs from the new caret to the anchor.
    void MoveCaretKeepingAnchor(int32_t target, int32_t modifiers);
    void DropScrollbar(Scrollbar*& bar, SubscriberInterface* subscriber);
    float ScrollbarPosition(const Scrollbar* bar) const;
    void SetScrollbarPosition(Scrollbar* bar, float position);
    bool ScrollbarVisible(const Scrollbar* bar) const;

    std::vector<MemoLine> m_lines;
    float m_contentHeight = 0.0f;
    float m_contentWidth = 0.0f;
    bool m_layoutDirty = false;
    bool m_pasteInProgress = false;
    float m_scrollX = 0.0f;
    float m_scrollY = 0.0f;
    Scrollbar* m_hbar = nullptr;
    Scrollbar* m_vbar = nullptr;
    bool m_wordWrap = true;
    float m_lineSpacing = 0.0f;
    std::unique_ptr<History> m_history;

    _memberBinder<Memo> m_hscrollBinder{this, &Memo::OnHScroll};
    _memberBinder<Memo> m_vscrollBinder{this, &Memo::OnVScroll};
    PropertyValue m_pLineSpacing, m_pWordWrap, m_pHistorySize;
};

}  // namespace GUI
