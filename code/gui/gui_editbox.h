#pragma once

#include <memory>

#include "gui_edit_names.h"
#include "gui_widget.h"

class aGDI;

namespace GUI {

// Key scan codes the editing widgets act on.
namespace Key {
enum : int32_t {
    Backspace = 14,
    Y = 21,
    Enter = 28,
    A = 30,
    Z = 44,
    X = 45,
    C = 46,
    V = 47,
    Home = 199,
    Up = 200,
    PageUp = 201,
    Left = 203,
    Right = 205,
    End = 207,
    Down = 208,
    PageDown = 209,
    Delete = 211,
};
}

// The single-line text entry: a blinking caret drawn as a character, a selection, editing keys with
// word jumps and Shift selection, clipboard copy, cut and paste, a filter of allowed characters
// with forced case, a length limit by count or by the widget width, and horizontal scrolling that
// keeps the caret in view. It measures and draws with its own font at its own font size.
//
// Text set from outside (Widget::SetText) pulls the caret and the selection into the new text.
class Editbox : public Widget {
public:
    enum : int32_t { CASE_UPPER = 0, CASE_LOWER = 1, CASE_AS_TYPED = 2 };

    explicit Editbox(std::string_view name);
    ~Editbox() override;

    void EndFillProperties() override;
    const char* GetTypeName() const override { return "Editbox"; }
    bool IsKindOf(std::string_view className) const override { return className == "Editbox"; }
    void Draw() override;
    void UpdateSelf(float seconds) override;
    bool IsFocusable() const override { return true; }
    void OnFocusGain(WidgetEventArgs& args) override;
    void OnKeyDown(KeybEventArgs& args) override;
    void OnTextChanged(WidgetEventArgs& args) override;

    virtual void SetCaretPos(int32_t index);
    // False when the box is full; a rejected character is ignored (true).
    virtual bool InsertChar(char16_t c);
    // Removes characters, nothing else (the range is cut to the text).
    virtual void EraseText(int32_t index, int32_t count);
    virtual void Paste();
    virtual void MoveHome(int32_t modifiers);
    virtual void MoveEnd(int32_t modifiers);
    virtual void OnPositionChanged(WidgetEventArgs& args);
    virtual void OnEditboxFull(WidgetEventArgs& args);

    void SetSelection(int32_t a, int32_t b);
    void DeleteSelection();
    void MoveLeft(int32_t modifiers);
    void MoveRight(int32_t modifiers);
    void DeleteBack(int32_t modifiers);
    void DeleteForward(int32_t modifiers);
    // The character after the forced case, or 0 when the table does not allow it.
    char16_t FilterChar(char16_t c) const;
    // The allowed characters become exactly the code points up to 255 of the text.
    void SetCharset(const std::u16string& chars);
    void SetNormalTextColor(uint32_t argb);
    void SetDisabledTextColor(uint32_t argb);
    void SetCursorColor(uint32_t argb);
    void SetSelectionColor(uint32_t argb);

    int32_t GetCaretPos() const { return m_caret; }
    int32_t GetSelectionStart() const { return m_selStart; }
    int32_t GetSelectionEnd() const { return m_selEnd; }
    int32_t GetMaxLength() const { return m_maxLength; }
    void SetMaxLength(int32_t length) { m_maxLength = length; }
    bool GetAllowCopyPaste() const { return m_allowCopyPaste; }
    void SetAllowCopyPaste(bool allow) { m_allowCopyPaste = allow; }
    bool GetAllowCyrillic() const { return m_allowCyrillic; }
    void SetAllowCyrillic(bool allow) { m_allowCyrillic = allow; }
    int32_t GetCharCase() const { return m_charCase; }
    void SetCharCase(int32_t c) { m_charCase = c; }
    char16_t GetCursorChar() const { return m_cursorChar; }
    void SetCursorChar(char16_t c) { m_cursorChar = c; }
    bool IsCentered() const { return m_centered; }
    void SetCentered(bool centered) { m_centered = centered; }
    bool IsCharAllowed(uint32_t code) const { return code > 255 || m_allowed[code]; }
    float GetScrollOffset() const { return m_scrollOffset; }
    bool IsCaretShown() const { return m_caretShown; }
    float GetCursorOnTime() const { return m_cursorOnTime; }
    float GetCursorOffTime() const { return m_cursorOffTime; }
    int32_t GetFontFlags() const { return m_fontFlags; }
    const float* GetNormalTextColor() const { return m_normalColor; }
    const float* GetSelectionColor() const { return m_selectionColor; }

protected:
    // Replaces the text without a "TextChanged" (the caller fires it when the edit is whole).
    void StoreText(const std::u16string& text);
    // A copy of the text to edit in place; its storage is kept, so edits allocate nothing once it
    // has grown.
    std::u16string& EditCopy() {
        m_scratch = GetText();
        return m_scratch;
    }
    // Fires "TextChanged" for an edit of the widget's own.
    void FireTextChanged();
    // Inserts the characters at the caret in one edit, fires "TextChanged", puts the caret after
    // them and clears the selection. False when a handler deleted the widget meanwhile.
    bool InsertAtCaret(const std::u16string& chars);
    bool IsOwnEdit() const { return m_ownEdit; }
    // Inside StoreText: the text changes without an event.
    bool IsStoringText() const { return m_silentText; }
    // Caret and selection pulled into the text (the caret move fires "PositionChanged").
    void ClampToText();
    // The character a key enters: numeric-pad digits, and the Cyrillic key map for characters of
    // the US key table.
    char16_t EntryChar(const KeybEventArgs& args) const;
    void CorrectScroll();
    // The own font at the own size, or null.
    aFont* PrepareFont() const;
    aGDI& Gdi();
    // Fires "EditboxFull".
    void NotifyFull();
    void ResetBlink() {
        m_blinkClock = 0.0f;
        m_caretShown = true;
    }
    // Word boundaries for Ctrl moves.
    int32_t WordStartBefore(int32_t index) const;
    int32_t WordStartAfter(int32_t index) const;

    void SetCaretRaw(int32_t index) { m_caret = index; }
    void SetSelectionRaw(int32_t a, int32_t b) {
        m_selStart = a < b ? a : b;
        m_selEnd = a < b ? b : a;
    }


    char16_t m_cursorChar = u'|';
    float m_normalColor[4] = {1, 1, 1, 1};
    float m_disabledColor[4] = {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1};
    float m_cursorColor[4] = {1, 1, 1, 1};
    float m_selectionColor[4] = {0, 0, 1, 128 / 255.0f};
    bool m_centered = false;
    int32_t m_maxLength = 0;
    int32_t m_caret = 0;
    float m_cursorOnTime = 0.7f;
    float m_cursorOffTime = 0.7f;
    float m_blinkClock = 0.0f;
    bool m_caretShown = false;
    bool m_allowed[256] = {};
    int32_t m_charCase = CASE_AS_TYPED;
    int32_t m_selStart = 0;
    int32_t m_selEnd = 0;
    bool m_allowCopyPaste = false;
    float m_scrollOffset = 0.0f;
    int32_t m_fontFlags = 16;
    bool m_allowCyrillic = false;

private:
    bool m_silentText = false;
    bool m_ownEdit = false;
    std::unique_ptr<aGDI> m_gdi;
    std::u16string m_scratch;

    PropertyValue m_pCentered, m_pMaxLength, m_pCharset, m_pCharCase, m_pNormalTextColor, m_pDisabledTextColor,
        m_pCursorOnTime, m_pCursorOffTime, m_pCursorChar, m_pCursorColor, m_pSelectionColor, m_pAllowCopyPaste,
        m_pForceIntXY, m_pAllowCyrillic;
};

}  // namespace GUI
