/*
 * Item identification dialog. Its text widget lives inside "DialogWindow". GetIdentItemRect
 * offsets the "IdentItem" rectangle by the window's position.
 */
#include "CDialogItemIdent.h"

#include "DialogHelpers.h"
#include "gui_widget.h"

void CDialogItemIdent::Init() {
    if (!BeginInit("ItemIdent")) {
        return;
    }
    m_box = Find("DialogWindow");
    // The window's name is passed only so that a missing "text" is logged against it; a missing
    // box also logs, since its parent is then null.
    m_text = FindWidget(m_box, "ItemIdent", "text");
    m_identItem = Find("IdentItem");
    m_npc = Find("NPC");
    SubscribeButtons({{"Continue", RESULT_CONTINUE}});
    CDialogBase::Init();
}

void CDialogItemIdent::SetText(const std::string& textId, const std::string& group) {
    if (m_text != nullptr) {
        m_text->SetText(dialogs::LocalText(textId, group));
        m_text->Update(0.0f);
    }
}

void CDialogItemIdent::SetNpcImage(const aImage* image) {
    if (m_window != nullptr) {
        // "NPC" is looked up again on each call.
        dialogs::SetWidgetImage(m_window->FindChild("NPC", true), image);
    }
}

aRect CDialogItemIdent::GetIdentItemRect() const {
    if (m_identItem == nullptr || m_window == nullptr) {
        return aRect{};
    }
    aRect r = m_identItem->GetAreaRect();
    // For example, an item rectangle at (20, 30) in a window at (100, 50) gives (120, 80).
    r.x = static_cast<int16_t>(r.x + m_window->GetX());
    r.y = static_cast<int16_t>(r.y + m_window->GetY());
    return r;
}
