/*
 * Item remark dialog. Init finds the text and picture widgets and the "Continue" button; SetText
 * and SetNpcImage fill them after Init has run.
 */
#include "CDialogEventForItem.h"

#include "DialogHelpers.h"
#include "gui_widget.h"

void CDialogEventForItem::Init() {
    if (!BeginInit("EventForItem")) {
        return;
    }
    m_text = Find("text");
    m_npc = Find("NPC");
    SubscribeButtons({{"Continue", RESULT_CONTINUE}});
    CDialogBase::Init();
}

void CDialogEventForItem::SetText(const std::string& textId, const std::string& group) {
    if (m_text != nullptr) {
        m_text->SetText(dialogs::LocalText(textId, group));
        // Laid out at once, so the new text's size is known before it is drawn.
        m_text->Update(0.0f);
    }
}

void CDialogEventForItem::SetNpcImage(const aImage* image) {
    if (m_window != nullptr) {
        dialogs::SetWidgetImage(m_window->FindChild("NPC", true), image);
    }
}
