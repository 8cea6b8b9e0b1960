/*
 * Fits the evidence dialog around an item and its optional description. Init records every
 * widget's laid-out rectangle; Layout computes each new size from those home rectangles, not from
 * the current ones, so repeated calls do not add up; the destructor puts the home rectangles back.
 */
#include "CDialogPickEvidence.h"

#include "DialogHelpers.h"
#include "gui_widget.h"

namespace {

// Coordinates are cut to 16 bits; a null widget is skipped.
void place(GUI::Widget* widget, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (widget != nullptr) {
        aRect r;
        r.Set(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(width),
              static_cast<uint16_t>(height));
        widget->SetAreaRect(r);
    }
}

}  // namespace

CDialogPickEvidence::~CDialogPickEvidence() {
    // Restores only when the state is past STATE_NONE and the window is still alive.
    if (m_state == STATE_NONE || !WidgetAlive(m_window)) {
        return;
    }
    GUI::Widget* widgets[R_COUNT] = {m_window, m_itemBox, m_panel, m_overStyle, m_textWindow,
                                     m_textWindowOverStyle, m_text};
    for (int i = 0; i < R_COUNT; ++i) {
        if (widgets[i] != nullptr) {
            widgets[i]->SetAreaRect(m_home[i]);
        }
    }
}

void CDialogPickEvidence::Init() {
    if (!BeginInit("PickEvidence")) {
        return;
    }
    m_panel = Find("panel");
    m_itemBox = Find("item_box");
    m_overStyle = Find("over_style");
    m_textWindow = Find("text_window");
    m_textWindowOverStyle = Find("text_window_over_style");
    m_text = Find("text");
    const GUI::Widget* widgets[R_COUNT] = {m_window, m_itemBox, m_panel, m_overStyle, m_textWindow,
                                           m_textWindowOverStyle, m_text};
    for (int i = 0; i < R_COUNT; ++i) {
        // A missing widget gets an empty home rectangle.
        m_home[i] = widgets[i] != nullptr ? widgets[i]->GetAreaRect() : aRect{};
    }
    SubscribeButtons({{"Continue", RESULT_CONTINUE}});
    CDialogBase::Init();
}

void CDialogPickEvidence::Layout(int32_t itemWidth, int32_t itemHeight, const std::u16string& text) {
    if (m_state == STATE_NONE) {
        return;
    }
    const aRect& R = m_home[R_WINDOW];
    const aRect& B = m_home[R_ITEM_BOX];
    const aRect& P = m_home[R_PANEL];
    const aRect& TW = m_home[R_TEXT_WINDOW];
    const aRect& T = m_home[R_TEXT];
    // 1. the item box holds the item
    const int32_t boxW = itemWidth > B.width ? itemWidth : B.width;
    const int32_t boxH = itemHeight > B.height ? itemHeight : B.height;
    place(m_itemBox, B.x, B.y, boxW, boxH);
    // 2. the text, and its window only with a text
    const bool withText = !text.empty();
    if (m_text != nullptr) {
        m_text->SetText(text);
    }
    if (m_textWindow != nullptr) {
        m_textWindow->SetVisible(withText);
    }
    // 3. and 4. the panel and the text widen with the box
    int32_t panelW = P.width + (boxW - B.width);
    if (panelW < P.width) {
        panelW = P.width;
    }
    const int32_t textWindowW = TW.width + (panelW - P.width);
    const int32_t textW = T.width + (textWindowW - TW.width);
    // 5. the text's height
    int32_t textH = 0;
    int32_t textWindowH = 0;
    if (withText) {
        // The text is measured at a height of 1000 so it is not clipped, then rounded to the
        // nearest pixel; textWindowH keeps the home margin around the text.
        place(m_text, T.x, T.y, textW, 1000);
        if (m_text != nullptr) {
            m_text->SetText(text);
        }
        textH = static_cast<int32_t>(dialogs::TextHeight(m_text) + 0.5f);
        textWindowH = TW.height - T.height + textH;
    }
    // 6. the text window moves down with the box
    const int32_t textWindowY = TW.y + (boxH - B.height);
    // Without a text the text window is placed at zero height.
    place(m_textWindow, TW.x, textWindowY, textWindowW, textWindowH);
    if (m_textWindowOverStyle != nullptr) {
        const aRect o = m_textWindowOverStyle->GetAreaRect();
        place(m_textWindowOverStyle, o.x, o.y, textWindowW, textWindowH);
    }
    place(m_text, T.x, T.y, textW, textH);
    // 7. the panel ends below the text, or below the box without one
    const int32_t bottom = withText ? textWindowY + textWindowH : B.y + boxH;
    // Keeps the home gap between the text window's bottom and the panel's bottom.
    const int32_t panelH = P.height - (TW.y + TW.height) + bottom;
    place(m_panel, P.x, P.y, panelW, panelH);
    if (m_overStyle != nullptr) {
        const aRect o = m_overStyle->GetAreaRect();
        place(m_overStyle, o.x, o.y, panelW, panelH);
    }
    // 8. the window grows around its centre
    const int32_t width = R.width + (panelW - P.width);
    const int32_t height = R.height + (panelH - P.height);
    // Growth is split on both sides: 50 wider moves x left by 25; an odd 51 also moves it by 25,
    // by integer division.
    place(m_window, R.x - (width - R.width) / 2, R.y - (height - R.height) / 2, width, height);
}

aRect CDialogPickEvidence::GetItemBoxPos() const {
    if (m_itemBox == nullptr || m_window == nullptr) {
        return aRect{};
    }
    aRect r = m_itemBox->GetAreaRect();
    // The box's area rect is relative to the window; the sum is cut to 16 bits.
    r.x = static_cast<int16_t>(r.x + m_window->GetX());
    r.y = static_cast<int16_t>(r.y + m_window->GetY());
    return r;
}
