/*
 * Each update offers the player at most one tip, chosen from the current room and personage, and
 * saves whether the help personage has been shown. Init binds the interface and the source of room
 * and personages and enables the object; before that, Update does nothing. Update tries the checks
 * in a fixed order: help personage, cards room, hints, inventory, disabled-hints click. The first
 * tip the interface accepts ends the update and makes it return true.
 */
#include "CTipEvents.h"

#include <cstring>

#include "Personages/CPersonage.h"
#include "Personages/CPersonagesManager.h"
#include "Dialogs/CInGameInterface.h"
#include "Shell/ProfilesManager.h"
#include "Rooms/Base/CRoomBase.h"
#include "gui_widget.h"
#include "util/a_payload.h"

namespace {

// The game panel's state after a click on its disabled hints button.
constexpr int32_t kPanelDisabledHintsClicked = 11;

// The class names of the investigation cards room, the evidence box and the global map.
constexpr const char* kCardsRoomClass = "InvCards";
constexpr const char* kEvidenceBoxClass = "EvidenceBox";
constexpr const char* kGlobalMapClass = "GlobalMap";

// A null class name never matches, so a room without one skips the class checks.
bool same(const char* a, const char* b) {
    return a != nullptr && std::strcmp(a, b) == 0;
}

}  // namespace

CTipEvents::CTipEvents() : SaveLoadEntity("<TipEvents>") {}

void CTipEvents::Init(CInGameInterface* interface, CTipEventsSource* source) {
    m_interface = interface;
    m_source = source;
    m_enabled = true;
}

// True only when the interface's tips accepted this tip. A refused tip lets Update go on to the
// next check.
bool CTipEvents::ask(const char* tip) {
    return m_interface->tips.TryShowTip(tip, -1, -1, std::u16string());
}

bool CTipEvents::Update(float /*seconds*/) {
    // Nothing is offered before Init, or while the current player has tips turned off.
    if (!m_enabled || m_interface == nullptr || m_source == nullptr || g_currentPlayer.showTips == 0) {
        return false;
    }
    CRoomBase* room = m_source->GetTipRoom();
    // The help personage's panel opens at most once. m_helpShown is what SaveSelf writes, so a
    // continued game does not open it again.
    if (!m_helpShown) {
        CPersonagesManager* personages = m_source->GetTipPersonages();
        const CPersonage* current = personages != nullptr ? personages->GetCurrentPersonage() : nullptr;
        // Without a current personage there is nobody to explain: the other steps still run.
        if (current != nullptr && current->GetNameRef() == kHelpPersonage) {
            if (GUI::Widget* panel = m_interface->panel.GetWindow()) {
                if (GUI::Widget* block = panel->FindChild("BlockWidget", true)) {
                    block->SetVisible(true);
                }
            }
            m_interface->helpPers.Show();
            m_helpShown = true;
            return true;
        }
    }
    if (room == nullptr) {
        return false;
    }
    const char* className = room->GetClassName();
    if (same(className, kCardsRoomClass) && ask("inv_cards")) {
        return true;
    }
    // use_hints is asked only when notepad was refused.
    if (room->IsHintAvailable() && (ask("notepad") || ask("use_hints"))) {
        return true;
    }
    if (room->GetName() == kInventoryRoom && ask("inventory")) {
        return true;
    }
    // The two disabled-hints tips are considered only while the panel is in the state left by that
    // click.
    if (m_interface->panel.GetState() == kPanelDisabledHintsClicked) {
        if (room->GetPropertys().canSolve && ask("click_disabled_hints")) {
            return true;
        }
        if ((same(className, kEvidenceBoxClass) || same(className, kCardsRoomClass) ||
             same(className, kGlobalMapClass)) &&
            ask("click_hints_on_map")) {
            return true;
        }
    }
    return false;
}

aPayloadWriter& CTipEvents::SaveSelf(SaveLoadSystem& /*system*/, aPayloadWriter& out) {
    out.writeByte(m_helpShown ? 1 : 0);
    return out;
}

aPayloadReader& CTipEvents::LoadSelf(SaveLoadSystem& /*system*/, aPayloadReader& in) {
    // When the read fails, m_helpShown keeps its value.
    const uint8_t shown = in.readByte();
    if (in.ok()) {
        m_helpShown = shown != 0;
    }
    return in;
}
