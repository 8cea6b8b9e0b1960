/*
 * Gives rooms one place to reach the current personage and the in-game panel's widgets. Each call
 * looks the personage up afresh through the personages manager, so a change of personage is seen
 * at once and no pointer is kept between calls. Without a personage, queries return neutral values
 * (empty string, false, 0, null or a default CItemKey) and actions do nothing. Widget calls go
 * through the interface's panel and do nothing when the interface or the widget is missing.
 */
#include "Rooms/CRoomServices.h"

#include "Personages/CPersonage.h"
#include "Personages/CPersonagesManager.h"
#include "Dialogs/CInGameInterface.h"
#include "gui_widget.h"
#include "util/a_log.h"

// Every forwarder goes through here. The missing-personage line is logged only on the first miss
// for this object, because m_missingLogged is never cleared in these methods. A null room name
// logs as an empty string.
CPersonage* CRoomServices::Personage() {
    CPersonage* p = m_personages != nullptr ? m_personages->GetCurrentPersonage() : nullptr;
    if (p == nullptr && !m_missingLogged) {
        m_missingLogged = true;
        log_printf("CRoomBase. Room '%s', no current personage: the room's items have no records",
                   m_roomName != nullptr ? m_roomName->c_str() : "");
    }
    return p;
}

// Returns null when there is no interface, and also for a value outside the listed enumerators,
// such as one made by a cast, since the switch then falls through. A listed case can still return
// null if the panel holds no widget there.
GUI::Widget* CRoomServices::Widget(PanelWidget which) const {
    if (m_interface == nullptr) return nullptr;
    const CDialogSpyGamePanel& panel = m_interface->panel;
    switch (which) {
        case PanelWidget::BlockWidget: return panel.pBlockWidget;
        case PanelWidget::Evidences: return panel.pEvidences;
        case PanelWidget::Map: return panel.pMap;
        case PanelWidget::BackBtnPanel: return panel.pBackBtnPanel;
        case PanelWidget::Clues: return panel.pClues;
        case PanelWidget::SolveBtnPanel: return panel.pSolveBtnPanel;
    }
    return nullptr;
}

// A missing widget is skipped silently, so the caller cannot tell whether visibility actually
// changed.
void CRoomServices::ShowWidget(PanelWidget which, bool visible) const {
    if (GUI::Widget* w = Widget(which)) w->SetVisible(visible);
}

void CRoomServices::EnableWidget(PanelWidget which, bool enabled) const {
    if (GUI::Widget* w = Widget(which)) w->SetEnabled(enabled);
}

// From here on, a null personage never reaches the personage call. The result is then the neutral
// value shown in each return, so callers cannot tell "no personage" apart from a personage
// answering empty, false or 0.
std::string CRoomServices::PersonageName() {
    CPersonage* p = Personage();
    return p != nullptr ? p->GetName() : std::string();
}
bool CRoomServices::SetFocusedItem(const std::string& itemName) {
    CPersonage* p = Personage();
    return p != nullptr && p->SetFocusedItem(itemName);
}
bool CRoomServices::IsUseOnSelf(const std::string& itemName) {
    CPersonage* p = Personage();
    return p != nullptr && p->IsUseOnSelf(itemName);
}
bool CRoomServices::IsUseNone(const CItemKey& key) {
    CPersonage* p = Personage();
    return p != nullptr && p->IsUseNone(key);
}
bool CRoomServices::IsItemActive(const std::string& itemName) {
    CPersonage* p = Personage();
    return p != nullptr && p->IsItemActive(itemName);
}
bool CRoomServices::CanUseItemOn(const std::string& heldItemName, const CItemKey& target) {
    CPersonage* p = Personage();
    return p != nullptr && p->CanUseItemOn(heldItemName, target);
}
std::string CRoomServices::GetFocusedItemAbout() {
    CPersonage* p = Personage();
    return p != nullptr ? p->GetFocusedItemAbout() : std::string();
}
std::string CRoomServices::GetFocusedItemClickUse() {
    CPersonage* p = Personage();
    return p != nullptr ? p->GetFocusedItemClickUse() : std::string();
}
std::string CRoomServices::GetItemClickUseText(const CItemKey& key) {
    CPersonage* p = Personage();
    return p != nullptr ? p->GetItemClickUseText(key) : std::string();
}
std::string CRoomServices::OnItemBadUse(const std::string& itemName) {
    CPersonage* p = Personage();
    return p != nullptr ? p->OnItemBadUse(itemName) : std::string();
}
std::string CRoomServices::GetItemBadUseText(const CItemKey& key) {
    CPersonage* p = Personage();
    return p != nullptr ? p->GetItemBadUseText(key) : std::string();
}
std::string CRoomServices::GetItemSuccessApplyText(const CItemKey& key) {
    CPersonage* p = Personage();
    return p != nullptr ? p->GetItemSuccessApplyText(key) : std::string();
}
// With no personage the score is 0, so a pick adds nothing rather than failing.
int32_t CRoomServices::GetItemAddScoreOnPick(const CItemKey& key) {
    CPersonage* p = Personage();
    return p != nullptr ? p->GetItemAddScoreOnPick(key) : 0;
}
int32_t CRoomServices::GetItemAddScoreOnApply(const CItemKey& key) {
    CPersonage* p = Personage();
    return p != nullptr ? p->GetItemAddScoreOnApply(key) : 0;
}
// A default-constructed key stands for "no cursor item" when there is no personage.
CItemKey CRoomServices::GetItemCursorBigItem(const CItemKey& key) {
    CPersonage* p = Personage();
    return p != nullptr ? p->GetItemCursorBigItem(key) : CItemKey();
}
bool CRoomServices::GetItemHideCursorInRoom(const CItemKey& key) {
    CPersonage* p = Personage();
    return p != nullptr && p->GetItemHideCursorInRoom(key);
}
int32_t CRoomServices::GetItemUseCount(const CItemKey& key) {
    CPersonage* p = Personage();
    return p != nullptr ? p->GetItemUseCount(key) : 0;
}
int32_t CRoomServices::GetItemClickCount(const CItemKey& key) {
    CPersonage* p = Personage();
    return p != nullptr ? p->GetItemClickCount(key) : 0;
}
std::string CRoomServices::GetEnterRoomText() {
    CPersonage* p = Personage();
    return p != nullptr ? p->GetEnterRoomText() : std::string();
}
std::string CRoomServices::GetRoomTask() {
    CPersonage* p = Personage();
    return p != nullptr ? p->GetRoomTask() : std::string();
}
// Actions are dropped without a personage; only the first such miss is logged, by Personage.
void CRoomServices::OnEnterRoom(const std::string& roomName) {
    if (CPersonage* p = Personage()) p->OnEnterRoom(roomName);
}
void CRoomServices::ApplyFocusedItemScripts() {
    if (CPersonage* p = Personage()) p->ApplyFocusedItemScripts();
}
void CRoomServices::OnClickAtFocusedItem() {
    if (CPersonage* p = Personage()) p->OnClickAtFocusedItem();
}
void CRoomServices::OnApplyItemToFocusedItem(const std::string& heldItemName) {
    if (CPersonage* p = Personage()) p->OnApplyItemToFocusedItem(heldItemName);
}
void CRoomServices::ChangeItemInfo(const CItemKey& key, const std::string& part, const std::string& value) {
    if (CPersonage* p = Personage()) p->ChangeItemInfo(key, part, value);
}
void CRoomServices::ShowInventory(bool visible) {
    if (CPersonage* p = Personage()) p->GetInventory().Show(visible);
}
bool CRoomServices::InventoryHasItem(const std::string& itemName) {
    CPersonage* p = Personage();
    return p != nullptr && p->GetInventory().HasItem(itemName);
}
// With no personage the item is not added and nothing is reported, so the caller keeps
// responsibility for it.
void CRoomServices::AddToInventory(CSpyItem* item) {
    if (CPersonage* p = Personage()) p->GetInventory().AddItem(item);
}
// Null means either that there is no personage or whatever the inventory's RemoveItem returns for
// a name it does not hold.
CSpyItem* CRoomServices::RemoveFromInventory(const std::string& itemName) {
    CPersonage* p = Personage();
    return p != nullptr ? p->GetInventory().RemoveItem(itemName) : nullptr;
}
