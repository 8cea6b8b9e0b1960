/*
 * Runs the room of clue cards. Each card has a thumbnail item named "ICO_" plus the card name,
 * whose user data holds the card's owner, and a page group shown or hidden by clicks. OpenNewCard
 * marks a thumbnail owned and lights the panel's clues glow; entering clears the glow and the
 * unseen flag; ResetCards releases one owner's cards or resets the whole room. The three flags are
 * written after the base's data in the order unseen, reset, opened, and read back in that order.
 */
#include "Rooms/Common/CInvCards.h"

#include "Dialogs/CInGameInterface.h"
#include "a_application.h"
#include "a_input_server.h"
#include "gfx/a_image_pixels.h"
#include "util/a_file.h"
#include "util/a_log.h"
#include "util/a_payload.h"

namespace {

constexpr const char* kThumbPrefix = "ICO_";
constexpr std::size_t kThumbPrefixLength = 4;

}  // namespace

CInvCards::CInvCards() { m_propertys.showInventory = false; }

CInvCards::~CInvCards() = default;

aPayloadReader& CInvCards::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    const bool unseen = in.readFlag();
    const bool reset = in.readFlag();
    const bool opened = in.readFlag();
    // The flags change only when all three reads succeed; otherwise the old values stay.
    if (in.ok()) {
        m_unseenCard = unseen;
        m_reset = reset;
        m_cardOpened = opened;
    }
    return in;
}

aPayloadWriter& CInvCards::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    // The order must match LoadSelf.
    out.writeFlag(m_unseenCard);
    out.writeFlag(m_reset);
    out.writeFlag(m_cardOpened);
    return out;
}

void CInvCards::Enter(CSpyItem* entryItem) {
    if (!IsActive() && m_state != ROOM_IDLE) return;
    CRoomBase::Enter(entryItem);
    Services().EnableWidget(CRoomServices::PanelWidget::Clues, false);
    Services().ShowWidget(CRoomServices::PanelWidget::BackBtnPanel, true);
    if (m_interface != nullptr) m_interface->panel.cluesGlow = false;
    // Entering counts as having seen every new card.
    m_unseenCard = false;
}

void CInvCards::Leave() {
    if (!IsActive()) return;
    CRoomBase::Leave();
    Services().EnableWidget(CRoomServices::PanelWidget::Clues, true);
    m_reset = false;
}

void CInvCards::PutPickedItemToInventory() {
    // The picked item only returns the room to active; nothing is moved to the inventory.
    if (m_state == ROOM_PICKED) m_state = ROOM_ACTIVE;
}

void CInvCards::OnClick(float dt) {
    const aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr;
    CSpyItem* item = m_focusedItem;
    // A click on an unlocked focused item is handled here first; any other case goes to the base.
    if (item != nullptr && input != nullptr && input->getButtonState(0) == 2 && !item->IsLocked()) {
        // When picking fails, the item's click use is tried next.
        if (item->IsInventoryItem() && CRoomBase::PickItem(item, false)) return;
        if (item->OnClickUse()) {
            // An item named from "CLOSE", such as "CLOSE_P1" with user data "P1", hides page group
            // "P1"; any other clicked item shows the group its user data names.
            const bool closes = item->GetKeyRef().GetItemName().compare(0, 5, "CLOSE") == 0;
            ShowPage(item->GetUserData(), !closes);
            CRoomBase::RefreshForPersonage();
            return;
        }
    }
    CRoomBase::OnClick(dt);
}

void CInvCards::ResetCards(bool keep, const std::string& owner) {
    // Does nothing before the room is initialised.
    if (m_state < ROOM_INITED) return;
    m_unseenCard = false;
    // Keeping releases only the owner's cards: their user data is cleared, so ShowPage no longer
    // shows them, and the flags stay as they are.
    if (keep) {
        for (std::size_t i = 0; i < m_items.GetItemCount(); ++i) {
            CSpyItem* item = m_items.GetItemAt(i);
            if (item->IsInventoryItem() && item->GetUserData() == owner) item->SetUserData(std::string());
        }
        return;
    }
    CRoomBase::Reset();
    m_reset = true;
    m_cardOpened = false;
}

bool CInvCards::OpenNewCard(const std::string& cardName, const std::string& owner) {
    if (!IsActive() && m_state != ROOM_IDLE) return false;
    // A card "LETTER" has the thumbnail "ICO_LETTER".
    const std::string thumbName = kThumbPrefix + cardName;
    CSpyItem* thumb = m_items.FindItem(thumbName);
    if (thumb == nullptr) {
        log_printf("%s Not find thumbnail for card with name '%s'.", "CInvCards::OpenNewCard().", cardName.c_str());
        return false;
    }
    thumb->SetUserData(owner);
    // The thumbnail is shown only while its group's page is open: group "P1" looks for an item
    // "P1_OPENED".
    const CSpyItem* page = m_items.FindItem(thumb->GetGroupRef() + "_OPENED");
    if (page != nullptr && page->IsVisible()) thumb->SetVisible(true);
    if (m_interface != nullptr) m_interface->panel.cluesGlow = true;
    m_unseenCard = true;
    m_cardOpened = true;
    return true;
}

std::shared_ptr<aImage> CInvCards::LoadCardImage(const std::string& cardName) {
    if (!IsActive() && m_state != ROOM_IDLE) return nullptr;
    // Both folders are built once, on the first call.
    if (!m_cardFoldersSet) {
        m_dataCardsFolder = m_dataFolder + "Images/InvCards/";
        m_langCardsFolder = m_localisedFolder + "Images/InvCards/";
        m_cardFoldersSet = true;
    }
    // "ICO_" alone is a card's whole name; a longer name loses the thumbnail prefix.
    const bool thumbName = cardName.size() > kThumbPrefixLength && cardName.starts_with(kThumbPrefix);
    // "ICO_LETTER" loads "LETTER.jng", "LETTER" loads the same file, and "ICO_" loads "ICO_.jng".
    const std::string file = (thumbName ? cardName.substr(kThumbPrefixLength) : cardName) + ".jng";
    // The data folder is tried before the localised one; the first existing file is loaded.
    for (const std::string* folder : {&m_dataCardsFolder, &m_langCardsFolder}) {
        const std::string path = *folder + file;
        if (file_exists(path.c_str())) {
            return std::make_shared<aImage>(path.c_str(), A_FORMAT_A4R4G4B4, A_FORMAT_A8R8G8B8);
        }
    }
    return nullptr;
}

void CInvCards::ShowPage(const std::string& group, bool show) {
    if (group.empty()) return;
    for (std::size_t i = 0; i < m_items.GetItemCount(); ++i) {
        CSpyItem* item = m_items.GetItemAt(i);
        // Showing reveals only owned items of the group; hiding hides all of them.
        if (item->GetGroupRef() == group) item->SetVisible(show && !item->GetUserData().empty());
    }
}
