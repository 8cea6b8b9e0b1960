/*
 * Runs the map room between locations. After loading it fetches its hover sound and back item;
 * entering and leaving disable and restore the panel's map widget. A refresh decides which
 * location doors are shown and enabled for the current personage and shows the backgrounds of the
 * last shown one. A click over a location plays the hover sound once per hover and shows the
 * location's balloon when a text exists for it. DisableLocationForCurrPersonage edits the
 * personage's item info, which the next refresh applies.
 */
#include "Rooms/Common/CGlobalMap.h"

#include "Personages/CPersonage.h"
#include "Dialogs/CInGameInterface.h"
#include "Rooms/CRoomsManager.h"
#include "a_application.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "items/CSpyItemDoor.h"
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"

namespace {

constexpr const char* kDefaultBackgrounds = "GLOBAL";
constexpr int32_t kBalloonMinWidth = 100;

// The location an item stands for, or null.
const CSpyItemDoor* AsLocation(const CSpyItem* item) {
    // The class name is compared first so the cast runs only on items reporting the door class.
    if (item == nullptr || std::string_view(item->GetClassName()) != CSpyItemDoor::GetClassStaticName()) {
        return nullptr;
    }
    return dynamic_cast<const CSpyItemDoor*>(item);
}

}  // namespace

CGlobalMap::CGlobalMap() { m_propertys.showInventory = false; }

CGlobalMap::~CGlobalMap() = default;

void CGlobalMap::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    // Runs once, while the room is still loading and its resources are done; later calls do
    // nothing.
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    m_hoverSound = Sounds()->GetSound("cursor_hover_icon", m_name);
    m_backItem = m_items.GetItem("BACK");
}

void CGlobalMap::Enter(CSpyItem* entryItem) {
    if (!IsActive() && m_state != ROOM_IDLE) return;
    CRoomBase::Enter(entryItem);
    Services().EnableWidget(CRoomServices::PanelWidget::Map, false);
    Services().ShowWidget(CRoomServices::PanelWidget::BackBtnPanel, false);
    // Clearing the hover lets the first hover after entry play the sound.
    m_hover = false;
}

void CGlobalMap::Leave() {
    if (!IsActive()) return;
    CRoomBase::Leave();
    // The balloon is hidden so it does not stay over the next room.
    if (m_interface != nullptr) m_interface->hint.Hide();
    Services().EnableWidget(CRoomServices::PanelWidget::Map, true);
}

void CGlobalMap::RefreshForPersonage() {
    CRoomBase::RefreshForPersonage();
    CPersonage* personage = Services().Personage();
    const CSpyItem* chosen = nullptr;
    for (std::size_t i = 0; i < m_items.GetItemCount(); ++i) {
        CSpyItem* item = m_items.GetItemAt(i);
        // Every item, door or not, is made the personage's focused item in turn, so after the loop
        // the last item stays focused.
        Services().SetFocusedItem(item->GetKeyRef().GetItemName());
        const CSpyItemDoor* location = AsLocation(item);
        if (location == nullptr) continue;
        // Hidden when there is no rooms manager or its room is not stored.
        item->SetVisible(m_roomsManager != nullptr && m_roomsManager->HasRoom(location->GetUseRoom()));
        if (item->IsVisible()) {
            const CItemKey& key = item->GetKeyRef();
            item->SetDisabled(personage != nullptr && personage->IsUseNone(key));
            // Without a personage every location is hidden, though its disabled flag is cleared
            // first.
            if (personage == nullptr || !personage->IsUseOnSelf(key)) item->SetVisible(false);
        }
        // The last shown location in item order is chosen; with two shown, the later one's group
        // picks the backgrounds.
        if (item->IsVisible()) chosen = item;
    }
    // No shown location, or one with an empty group, falls back to "GLOBAL".
    if (chosen != nullptr && !chosen->GetGroupRef().empty()) {
        ShowBackgroundGroup(chosen->GetGroupRef());
    } else {
        ShowBackgroundGroup(kDefaultBackgrounds);
    }
}

void CGlobalMap::OnClick(float dt) {
    CRoomBase::OnClick(dt);
    // The position stays 0, 0 when there is no input server.
    int32_t x = 0, y = 0;
    if (const aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr) {
        int mx = 0, my = 0;
        input->getMousePos(mx, my);
        x = mx;
        y = my;
    }
    const CSpyItemDoor* location = AsLocation(m_focusedItem);
    if (location == nullptr) {
        m_hover = false;
        return;
    }
    // The sound plays only on the step from not hovering to hovering; focusing a non-location
    // cleared the flag above.
    if (!m_hover && m_hoverSound != nullptr) m_hoverSound->play(false, -1.0f, -2.0f);
    m_hover = true;

    if (m_interface == nullptr || !m_interface->hint.CanShowAt(x, y)) return;
    const aLocaleServer* texts = m_resManager != nullptr ? m_resManager->GetLocaleServer() : nullptr;
    const std::string& textId = location->GetKeyRef().GetItemName();
    // The balloon appears only when the room's text group has a string whose id is the location's
    // name.
    if (texts != nullptr && texts->findString(textId.c_str(), m_name.c_str()) != nullptr) {
        m_interface->hint.ShowAt(x, y, kBalloonMinWidth, textId, m_name);
    }
}

void CGlobalMap::DisableLocationForCurrPersonage(const std::string& roomName, bool enable) {
    if (!IsActive() && m_state != ROOM_IDLE) return;
    const CSpyItem* location = FindLocation(roomName);
    if (location == nullptr) {
        log_printf("CGlobalMap::DisableLocationForCurrPersonage(). Not exist location with name '%s'",
                   roomName.c_str());
        return;
    }
    Services().ChangeItemInfo(location->GetKeyRef(), "UseTo", enable ? std::string() : std::string("NONE"));
}

bool CGlobalMap::HasLocation(const std::string& roomName) { return FindLocation(roomName) != nullptr; }

CSpyItem* CGlobalMap::FindLocation(const std::string& roomName) {
    for (std::size_t i = 0; i < m_items.GetItemCount(); ++i) {
        CSpyItem* item = m_items.GetItemAt(i);
        const CSpyItemDoor* location = AsLocation(item);
        // Exact match, first in item order.
        if (location != nullptr && location->GetUseRoom() == roomName) return item;
    }
    return nullptr;
}

void CGlobalMap::ShowBackgroundGroup(const std::string& group) {
    const std::size_t count = m_items.GetItemCount();
    for (std::size_t i = 0; i < count; ++i) {
        CSpyItem* item = m_items.GetItemAt(i);
        // Only backgrounds change; other items keep their visibility.
        if (item->GetUserData() == "BACKGROUND") item->SetVisible(item->GetGroupRef() == group);
    }
    // A second pass, after all visibility is settled, so every item's shadow follows it, not only
    // the backgrounds'.
    for (std::size_t i = 0; i < count; ++i) {
        CSpyItem* item = m_items.GetItemAt(i);
        item->SetShadowVisible(item->IsVisible());
    }
}
