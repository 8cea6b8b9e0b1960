/*
 * Shows a picked item; Init finds the item area and the text and ties "Continue" to its result.
 */
#include "CDialogPickItem.h"

#include "gui_widget.h"

void CDialogPickItem::Init() {
    if (!BeginInit("PickItem")) {
        return;
    }
    m_itemArea = Find("ItemArea");
    m_text = Find("text");
    SubscribeButtons({{"Continue", RESULT_CONTINUE}});
    CDialogBase::Init();
}

aRect CDialogPickItem::GetItemAreaRect() const {
    if (m_itemArea == nullptr) {
        return aRect{};
    }
    aRect r;
    // Absolute position with its own size, cut to 16 bits.
    r.Set(static_cast<int16_t>(m_itemArea->GetAbsoluteX()), static_cast<int16_t>(m_itemArea->GetAbsoluteY()),
          static_cast<uint16_t>(m_itemArea->GetWidth()), static_cast<uint16_t>(m_itemArea->GetHeight()));
    return r;
}
