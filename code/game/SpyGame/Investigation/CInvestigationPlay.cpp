// The per-frame flow of the investigation, its modal phases and the room navigation.

#include <algorithm>
#include <string>

#include "Shell/CGameIni.h"
#include "CInvestigation.h"
#include "Personages/CPersonage.h"
#include "Personages/CPersonagesManager.h"
#include "CSpyEventBase.h"
#include "Dialogs/CInGameInterface.h"
#include "Shell/ProfilesManager.h"
#include "Rooms/Base/CRoomBase.h"
#include "Rooms/CRoomsManager.h"
#include "SpyEvents.h"
#include "a_application.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "gui_widget.h"
#include "items/CSpyItem.h"
#include "sound/a_sound.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "video/a_flash_player.h"

namespace {

// Zoom fades run at this many units per second; the highlight blink at its own speed.
constexpr float kFadeSpeed = 4.0f;
// The blink phase climbs by 3 per second and wraps to 0 past 1, so one blink takes about a third
// of a second. m_blinkPhase at -1 means no blinking.
constexpr float kBlinkSpeed = 3.0f;
// The window message of the developer tool and its three commands.
constexpr uint32_t kDebugMessage = 1024;
// DEBUG_CLEAR empties the command text, DEBUG_APPEND adds the character carried in lParam, and
// DEBUG_EXECUTE runs the text.
enum : uintptr_t { DEBUG_CLEAR = 0, DEBUG_APPEND = 1, DEBUG_EXECUTE = 2 };
// The Escape key's scan code.
constexpr int kEscapeKey = 1;

// Gives null when there is no application, and callers then skip input handling.
aInputServer* inputServer() { return g_application != nullptr ? g_application->getInputServer() : nullptr; }

void playSound(aSound* sound) {
    if (sound != nullptr) sound->play(false, -1.0f, -2.0f);
}

void setEnabled(GUI::Widget* widget, bool enabled) {
    if (widget != nullptr) widget->SetEnabled(enabled);
}

void setVisible(GUI::Widget* widget, bool visible) {
    if (widget != nullptr) widget->SetVisible(visible);
}

// A 16-bit centring offset: (area - size) / 2, dividing toward zero.
int32_t centreIn(int32_t areaStart, int32_t areaSize, int32_t size) { return areaStart + (areaSize - size) / 2; }

// The one command text of the developer tool.
std::string& debugText() {
    // One static buffer serves every investigation and keeps its text between messages until it is
    // cleared.
    static std::string text;
    return text;
}

template <class Event>
Event* currentEventAs(CSpyEventsManager& events) {
    // Gives null when there is no current event or it is of another type.
    return dynamic_cast<Event*>(events.GetCurrentEvent());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Small helpers

uint32_t CInvestigation::PlayStateFor(const CRoomBase* room) const {
    // The three special rooms map to their own play states; any other room, or null, gives
    // STATE_PLAY.
    if (room != nullptr && room == m_globalMap) return STATE_GLOBAL_MAP;
    if (room != nullptr && room == m_invDockets) return STATE_INV_DOCKETS;
    if (room != nullptr && room == m_invCards) return STATE_INV_CARDS;
    return STATE_PLAY;
}

void CInvestigation::ReturnToRemembered() {
    // This relies on the state values being ordered. Only a remembered state from STATE_PLAY up
    // to, but not including, STATE_MENU is restored, and never STATE_FINISHED. Anything else falls
    // back to the play state of the current room.
    if (m_rememberedState >= STATE_PLAY && m_rememberedState < STATE_MENU && m_rememberedState != STATE_FINISHED) {
        m_state = m_rememberedState;
    } else {
        log_printf("CInvestigation: no state to return to (%d), playing on", static_cast<int>(m_rememberedState));
        m_state = PlayStateFor(m_currentRoom);
    }
}

void CInvestigation::OpenPhase(uint32_t phase) {
    // The remembered state is overwritten, so opening a phase from inside another phase replaces
    // the first phase's return point.
    m_rememberedState = m_state;
    m_state = phase;
}

CRoomBase* CInvestigation::LookUpRoom(const std::string& name) const {
    return m_rooms != nullptr ? m_rooms->GetRoom(name) : nullptr;
}

bool CInvestigation::IsRoomHeld(const CRoomBase* room) const {
    if (room == nullptr || m_rooms == nullptr) return false;
    // A room counts as held only when the manager holds that very object under the room's own
    // name. A pointer to a room since replaced, or one held under a different name, does not
    // count.
    for (const auto& [name, held] : m_rooms->GetRooms()) {
        if (held.get() == room) return room->GetName() == name;
    }
    return false;
}

void CInvestigation::StayInCurrentRoom(const char* what, const std::string& target) {
    log_printf("CInvestigation::UpdatePlay(). %s room '%s' not exist, staying in '%s'.", what, target.c_str(),
               m_currentRoomName.c_str());
    // Entering the current room again undoes its exit request, so play goes on there.
    if (m_currentRoom != nullptr) m_currentRoom->Enter(nullptr);
}

void CInvestigation::ShowBlockWidget(bool visible) {
    if (m_interface != nullptr) setVisible(m_interface->panel.pBlockWidget, visible);
}

void CInvestigation::AddScore(int32_t value) {
    if (m_interface == nullptr) return;
    // Score changes are dropped while the current room's solve count is nonzero. Otherwise a panel
    // score of 120 with value 30 becomes 150, and a negative value lowers it.
    if (m_currentRoom != nullptr && m_currentRoom->GetSolveCount() != 0) return;
    CDialogSpyGamePanel& panel = m_interface->panel;
    panel.SetScore(panel.GetScore() + value);
}

void CInvestigation::PlayDialogSound() { playSound(m_dialogSound); }

void CInvestigation::FrameMoveFrozen(float dt) {
    // The true argument marks the room's frame as frozen, which is used while a dialog covers the
    // room.
    if (m_currentRoom != nullptr) m_currentRoom->FrameMove(dt, true);
}

// ---------------------------------------------------------------------------------------------
// The frame

uint32_t CInvestigation::Update(float dt) {
    // States outside STATE_PLAY to STATE_MENU are returned untouched. Otherwise one frame runs for
    // the current state, and the possibly changed state is returned to the caller.
    if (m_state < STATE_PLAY || m_state > STATE_MENU) return m_state;
    CInGameInterface* ui = m_interface;
    switch (m_state) {
    case STATE_PLAY:
    case STATE_INV_DOCKETS:
    case STATE_INV_CARDS:
    case STATE_GLOBAL_MAP:
        UpdatePlay(dt);
        break;
    case STATE_ZOOM_IN:
        if (ui != nullptr) ui->Update(dt);
        // At dt 0.05 s the fade rises by 0.2 per frame, so a zoom-in from 0 takes five frames, or
        // 0.25 s.
        m_fade = std::min(m_fade + dt * kFadeSpeed, 1.0f);
        if (m_currentRoom != nullptr) m_currentRoom->SetAlpha(m_fade);
        if (m_fade >= 1.0f) {
            UpdatePanelButtons();
            ShowBlockWidget(false);
            m_state = STATE_PLAY;
        }
        break;
    case STATE_ZOOM_OUT:
        if (ui != nullptr) ui->Update(dt);
        m_fade = std::max(m_fade - dt * kFadeSpeed, 0.0f);
        if (m_currentRoom != nullptr) m_currentRoom->SetAlpha(m_fade);
        // FinishZoomOut chooses where the zoom-out lands from the history.
        if (m_fade <= 0.0f) FinishZoomOut();
        break;
    case STATE_PHONE:
        if (ui != nullptr) ui->Update(dt);
        FrameMoveFrozen(dt);
        // Without an interface the change is applied at once. Otherwise it waits until the phone
        // dialog is hidden.
        if (ui == nullptr || ui->phoneRing.GetState() == CDialogBase::STATE_HIDDEN) {
            FrameMove();
            ShowBlockWidget(false);
        }
        break;
    case STATE_PICK_ITEM:
    case STATE_PICK_EVIDENCE: {
        if (ui != nullptr) ui->Update(dt);
        FrameMoveFrozen(dt);
        // Only the pick-item dialog animates the picked item; the evidence dialog does not.
        if (m_state == STATE_PICK_ITEM && m_pickedItem != nullptr) m_pickedItem->FrameMoveObject(dt);
        CDialogBase* dialog = ui == nullptr ? nullptr
                              : m_state == STATE_PICK_ITEM ? static_cast<CDialogBase*>(&ui->pickItem)
                                                           : static_cast<CDialogBase*>(&ui->pickEvidence);
        const int32_t result = dialog != nullptr ? dialog->GetState() : CDialogBase::STATE_HIDDEN;
        // The hidden state or result code 3 ends the phase. ClosePickDialog then hands the item to
        // the inventory and returns to the remembered state.
        if (result == CDialogBase::STATE_HIDDEN || result == 3) ClosePickDialog(dialog);
        break;
    }
    case STATE_INV_CARD:
        if (ui != nullptr) ui->Update(dt);
        FrameMoveFrozen(dt);
        if (ui == nullptr || ui->invCard.GetState() == 3) CloseInvCard();
        break;
    case STATE_ITEM_IDENT:
        if (ui != nullptr) ui->Update(dt);
        FrameMoveFrozen(dt);
        if (ui == nullptr || ui->itemIdent.GetState() == 3) CloseItemIdent();
        break;
    case STATE_EVENT_FOR_ITEM:
        if (ui != nullptr) ui->Update(dt);
        FrameMoveFrozen(dt);
        if (ui == nullptr || ui->eventForItem.GetState() == 3) CloseEventForItem();
        break;
    case STATE_PERSONAGES_DIALOG:
        if (ui != nullptr) ui->Update(dt);
        FrameMoveFrozen(dt);
        if (ui == nullptr || ui->speakPersonages.GetState() == CDialogBase::STATE_HIDDEN) {
            ShowBlockWidget(false);
            ReturnToRemembered();
        }
        break;
    case STATE_COMICS:
        if (ui != nullptr) ui->Update(dt);
        // The room left in OnEvent is entered again, and the next event may fire in the same
        // frame.
        if (ui == nullptr || !ui->comics.IsPlaying()) {
            if (m_currentRoom != nullptr) m_currentRoom->Enter(nullptr);
            ReturnToRemembered();
            FireNextEvent();
        }
        break;
    case STATE_FLASH: {
        const aInputServer* input = inputServer();
        // A press of mouse button 0 or Escape during a movie pauses it and asks whether to skip.
        // Without a player or an interface no question is asked.
        const bool asked = input != nullptr && (input->getButtonState(0) == A_INPUT_PRESSED ||
                                                input->getKeyState(kEscapeKey) == A_INPUT_PRESSED);
        if (asked && m_flashPlayer && ui != nullptr) {
            m_flashPlayer->pause(true);
            ui->yesNo.CenterIn(nullptr);
            ui->yesNo.Ask("skip_scene_confirm", "");
            m_state = STATE_FLASH_PAUSED;
        } else if (!m_flashPlayer || !m_flashPlayer->isPlaying()) {
            ChangeToOwnMusic();
            if (ui != nullptr) ui->ShowPanel();
            if (m_currentRoom != nullptr) m_currentRoom->Enter(nullptr);
            ReturnToRemembered();
            FireNextEvent();
        }
        break;
    }
    case STATE_FLASH_PAUSED: {
        if (ui != nullptr) ui->Update(dt);
        const int32_t result = ui != nullptr ? ui->yesNo.GetState() : 3;
        // Results 3 and 4 both return to STATE_FLASH, but only 4 unpauses the player. The
        // STATE_FLASH case ends the scene once isPlaying reports false.
        if (result == 3 || result == 4) {
            if (result == 4 && m_flashPlayer) m_flashPlayer->pause(false);
            ShowBlockWidget(false);
            if (ui != nullptr) ui->yesNo.Hide();
            m_state = STATE_FLASH;
        }
        break;
    }
    case STATE_TIP:
        if (ui != nullptr) ui->Update(dt);
        FrameMoveFrozen(dt);
        if (ui == nullptr || !ui->tips.IsTipShown()) {
            ShowBlockWidget(false);
            ReturnToRemembered();
        }
        break;
    case STATE_HELP_PERS:
        if (ui != nullptr) ui->Update(dt);
        FrameMoveFrozen(dt);
        if (ui == nullptr || ui->helpPers.GetState() == 3) {
            ShowBlockWidget(false);
            if (ui != nullptr) ui->helpPers.Hide();
            ReturnToRemembered();
        }
        break;
    case STATE_SEARCH_FINISH:
        if (ui != nullptr) ui->Update(dt);
        FrameMoveFrozen(dt);
        if (ui == nullptr || ui->searchFinish.GetState() == 3) CloseSearchFinish();
        break;
    case STATE_LOCATION_FINISH:
        if (ui != nullptr) ui->Update(dt);
        FrameMoveFrozen(dt);
        if (ui == nullptr || ui->locFinish.GetState() == 3) {
            if (ui != nullptr) ui->locFinish.Hide();
            ShowBlockWidget(false);
            // The finished location leads to the global map when there is one; otherwise play
            // returns to where the dialog opened. The next event then fires.
            if (!SwitchToGlobalMap()) ReturnToRemembered();
            FireNextEvent();
        }
        break;
    case STATE_SOLVE_CONFIRM: {
        if (ui != nullptr) ui->Update(dt);
        FrameMoveFrozen(dt);
        // Without an interface the result is taken as 4, which closes the question without
        // solving.
        const int32_t result = ui != nullptr ? ui->solveConfirm.GetState() : 4;
        if (result == 3 && m_currentRoom != nullptr) {
            m_currentRoom->Solve();
            // After solving, the Solve button is hidden when the room no longer allows solving.
            if (!m_currentRoom->GetPropertys().canSolve && ui != nullptr) setVisible(ui->panel.pSolveBtnPanel, false);
        }
        if (result == 3 || result == 4) {
            ShowBlockWidget(false);
            if (ui != nullptr) ui->solveConfirm.Hide();
            ReturnToRemembered();
        }
        break;
    }
    case STATE_INVESTIGATION_WIN:
        if (ui != nullptr) ui->Update(dt);
        FrameMoveFrozen(dt);
        if (ui == nullptr || !ui->endScreen.IsRunning()) {
            ShowBlockWidget(false);
            ReturnToRemembered();
            // The room is entered again only when no next event took over the frame.
            if (!FireNextEvent() && m_currentRoom != nullptr) m_currentRoom->Enter(nullptr);
        }
        break;
    case STATE_FINISHED:
        break;
    case STATE_MENU:
        // While the menu is open the room only runs frozen frames. ResumeFromMenu leaves this
        // state.
        FrameMoveFrozen(dt);
        break;
    default:
        break;
    }
    return m_state;
}

// The order of the steps matters. The message check comes before the interface update, and events
// come before the panel's buttons, so a fired event ends the frame before any button press or room
// frame.
void CInvestigation::UpdatePlay(float dt) {
    CInGameInterface* ui = m_interface;
    CRoomBase* room = m_currentRoom;
    // 1. Hints: with a free hand when the room has one to give. A room that takes clicks as its
    // own moves and hands out tools of its own (not items of the inventory) gives its hint with
    // such a tool in the hand too, and takes the tool back in it.
    if (ui != nullptr) {
        const CSpyItem* held = room != nullptr ? room->GetCursorItem() : nullptr;
        const bool handFree =
            held == nullptr || (!held->IsInventoryItem() && !room->GetPropertys().showBadClickSigns);
        ui->panel.SetHintsEnabled(room != nullptr && handFree && room->IsHintAvailable());
    }
    // A message slides up over Back as it comes (a win's, right after the last move), and the
    // interface gives the message a press the player aimed at Back: such a press goes back (step 5),
    // and the message goes with the room. Not while a picked item flies to its pick dialog: the
    // dialog comes first, as it would for a press that met no message.
    const bool messageComing = ui != nullptr && ui->message.IsVisible() &&
                               ui->message.GetFadeState() == CDialogMessage::FADE_APPEARING &&
                               (room == nullptr || room->GetState() != ROOM_PICKING);
    // 2. The interface and the inventory.
    if (ui != nullptr) ui->Update(dt);
    if (CPersonage* personage = GetCurrentPersonage()) personage->GetInventory().Update(dt);
    // 3. The developer highlight's blink.
    if (m_blinkPhase != -1.0f) {
        m_blinkPhase += dt * kBlinkSpeed;
        if (m_blinkPhase > 1.0f) m_blinkPhase = 0.0f;
    }
    // 4. At most one event; one that starts ends the frame.
    room = m_currentRoom;
    // No events fire inside the evidence room or the clue room, or while the room is picking an
    // item.
    const bool eventsAllowed = room == nullptr || (room != m_invDockets && room != m_invCards &&
                                                   room->GetState() != ROOM_PICKING);
    if (eventsAllowed && FireNextEvent()) return;
    // 5. The panel's buttons. With an item on the mouse "BlockWidget" covers the panel, but Back
    // and Solve still serve: the item goes back where it came from first (a room that cannot put
    // it back keeps them blocked). Hints serves while step 1 offers them.
    if (ui != nullptr) {
        CDialogSpyGamePanel& panel = ui->panel;
        int32_t code = panel.GetState();
        // With an item on the cursor only PressUnderBlock is read. Back and Solve act only once
        // ReturnCursorItem has put the item back.
        if (room != nullptr && room->GetCursorItem() != nullptr) {
            const int32_t press = panel.PressUnderBlock();
            if ((press == CDialogSpyGamePanel::RESULT_BACK || press == CDialogSpyGamePanel::RESULT_SOLVE) &&
                room->ReturnCursorItem()) {
                code = press;
            } else if (press == CDialogSpyGamePanel::RESULT_HINTS) {
                // As the button's own press: the hint is taken from the count first.
                panel.SetHintsCount(panel.GetHintsCount() - 1);
                code = press;
            }
        } else if (messageComing && code != CDialogSpyGamePanel::RESULT_BACK && panel.PressOnBack()) {
            code = CDialogSpyGamePanel::RESULT_BACK;
        }
        bool handled = true;
        switch (code) {
        case CDialogSpyGamePanel::RESULT_BACK:
            GoBack();
            break;
        case CDialogSpyGamePanel::RESULT_MAP:
            OpenGlobalMap();
            break;
        case CDialogSpyGamePanel::RESULT_MENU:
            panel.SetState(CDialogBase::STATE_SHOWN);
            OpenPhase(STATE_MENU);
            // The menu returns before the room's frame, so the room does not move in the frame
            // that opens it.
            return;
        case CDialogSpyGamePanel::RESULT_CLUES:
            OpenInvCards();
            break;
        case CDialogSpyGamePanel::RESULT_EVIDENCES:
            OpenInvDockets();
            break;
        case CDialogSpyGamePanel::RESULT_HINTS:
            if (m_currentRoom != nullptr) m_currentRoom->ShowHint();
            break;
        case CDialogSpyGamePanel::RESULT_SOLVE:
            ShowBlockWidget(true);
            ui->solveConfirm.Show();
            OpenPhase(STATE_SOLVE_CONFIRM);
            break;
        default:
            handled = false;
            break;
        }
        // A press acts once, also when frames are updated without being drawn in between.
        if (handled) panel.SetState(CDialogBase::STATE_SHOWN);
    }
    // 6.-7. The room's frame.
    room = m_currentRoom;
    if (room == nullptr) return;
    // The state is saved before the room's frame, so OnRoomCode can tell that an exit was taken
    // from the global map.
    const uint32_t stateBefore = m_state;
    const int32_t code = room->FrameMove(dt, false);
    OnRoomCode(code, dt, stateBefore);
}

void CInvestigation::FinishZoomOut() {
    CInGameInterface* ui = m_interface;
    ShowBlockWidget(false);
    // The newest history room that still exists; rooms gone meanwhile are skipped.
    CRoomBase* back = nullptr;
    // With a history of [A, B] where B is gone, B is popped, logged and skipped, and A becomes the
    // target.
    while (back == nullptr && !m_history.empty()) {
        CRoomBase* newest = m_history.back();
        m_history.pop_back();
        back = IsRoomHeld(newest) ? LookUpRoom(newest->GetName()) : nullptr;
        if (back == nullptr) log_puts("CInvestigation::Update(). A room of the history not exist, skipped.");
    }
    // With no usable history the player goes to the global map, or, without a map, stays in the
    // current room.
    if (back == nullptr) {
        if (!SwitchToGlobalMap()) {
            if (m_currentRoom != nullptr) m_currentRoom->Enter(nullptr);
            UpdatePanelButtons();
            m_state = PlayStateFor(m_currentRoom);
        }
    } else if (back == m_globalMap) {
        SetCurrentRoom(back);
        // OpenGlobalMap clears the history and sets up the panel for the map.
        OpenGlobalMap();
    } else {
        SetCurrentRoom(back);
        back->Enter(nullptr);
        UpdatePanelButtons();
        // The map button returns only once the history is empty, that is, back at a top-level
        // room.
        if (m_history.empty() && ui != nullptr) setEnabled(ui->panel.pMap, m_mapAllowed && m_globalMap != nullptr);
        m_state = PlayStateFor(back);
    }
}

// The closes the dialogs' own buttons and the window's close share.
void CInvestigation::ClosePickDialog(CDialogBase* dialog) {
    if (dialog != nullptr) dialog->Hide();
    ShowBlockWidget(false);
    // The picked item goes to the inventory whichever way the dialog was closed.
    if (m_currentRoom != nullptr) m_currentRoom->PutPickedItemToInventory();
    m_pickedItem = nullptr;
    ReturnToRemembered();
}

void CInvestigation::CloseInvCard() {
    if (m_interface != nullptr) m_interface->invCard.Hide();
    ShowBlockWidget(false);
    // ShowInvCard also serves picked cards from OnPickedItem. In that case the item is handed over
    // here when the card closes.
    if (m_pickedItem != nullptr && m_currentRoom != nullptr) m_currentRoom->PutPickedItemToInventory();
    m_pickedItem = nullptr;
    // The image is released only after the dialog has been hidden and no longer shows it.
    m_cardImage.reset();
    ReturnToRemembered();
}

void CInvestigation::CloseItemIdent() {
    if (m_interface != nullptr) m_interface->itemIdent.Hide();
    ShowBlockWidget(false);
    auto* event = currentEventAs<SpyEvents::ENpcItemIdent>(m_events);
    // The event's openItem becomes visible only once the dialog closes, not when it opens.
    if (event != nullptr && !event->openItem.empty() && m_rooms != nullptr) {
        if (CSpyItem* item = m_rooms->GetItemByKey(event->openItem)) item->SetVisible(true);
    }
    m_identItem = nullptr;
    ReturnToRemembered();
}

void CInvestigation::CloseEventForItem() {
    if (m_interface != nullptr) m_interface->eventForItem.Hide();
    ShowBlockWidget(false);
    ApplyEventForItem();
    ReturnToRemembered();
}

void CInvestigation::CloseSearchFinish() {
    if (m_interface != nullptr) m_interface->searchFinish.Hide();
    ShowBlockWidget(false);
    auto* event = currentEventAs<SpyEvents::ESearchFinish>(m_events);
    // Without a global map the player stays where the dialog was opened.
    if (event == nullptr || !event->goToMap || !SwitchToGlobalMap()) ReturnToRemembered();
}

// Gives false only for states it does not list, such as STATE_FINISHED or a value out of range.
// Play states and the menu return true at once and are left unchanged.
bool CInvestigation::EndPhaseForClose() {
    CInGameInterface* ui = m_interface;
    // Each phase ends as its dialog's plain close ends it in Update; what would fire next is left
    // to the events after the continue.
    switch (m_state) {
    case STATE_PLAY:
    case STATE_INV_DOCKETS:
    case STATE_INV_CARDS:
    case STATE_GLOBAL_MAP:
    case STATE_MENU:
        return true;
    case STATE_ZOOM_IN:
        UpdatePanelButtons();
        ShowBlockWidget(false);
        m_state = STATE_PLAY;
        return true;
    case STATE_ZOOM_OUT:
        // The fade jumps to its end instead of waiting the remaining frames.
        m_fade = 0.0f;
        if (m_currentRoom != nullptr) m_currentRoom->SetAlpha(m_fade);
        FinishZoomOut();
        return true;
    case STATE_PHONE:
        if (ui != nullptr) ui->phoneRing.Hide();
        // The pending personage change is applied without waiting for the call to finish.
        FrameMove();
        ShowBlockWidget(false);
        break;
    case STATE_PICK_ITEM:
    case STATE_PICK_EVIDENCE:
        ClosePickDialog(ui == nullptr ? nullptr
                        : m_state == STATE_PICK_ITEM ? static_cast<CDialogBase*>(&ui->pickItem)
                                                     : static_cast<CDialogBase*>(&ui->pickEvidence));
        break;
    case STATE_INV_CARD:
        CloseInvCard();
        break;
    case STATE_ITEM_IDENT:
        CloseItemIdent();
        break;
    case STATE_EVENT_FOR_ITEM:
        CloseEventForItem();
        break;
    case STATE_PERSONAGES_DIALOG:
        if (ui != nullptr) ui->speakPersonages.Hide();
        ShowBlockWidget(false);
        ReturnToRemembered();
        break;
    case STATE_COMICS:
    case STATE_FLASH:
    case STATE_FLASH_PAUSED:
        if (ui != nullptr) {
            ui->yesNo.Hide();
            ui->ShowPanel();
        }
        ShowBlockWidget(false);
        if (m_currentRoom != nullptr) m_currentRoom->Enter(nullptr);
        ReturnToRemembered();
        break;
    case STATE_TIP:
    case STATE_HELP_PERS:
        if (ui != nullptr) {
            ui->tips.Hide();
            ui->helpPers.Hide();
        }
        ShowBlockWidget(false);
        ReturnToRemembered();
        break;
    case STATE_SEARCH_FINISH:
        CloseSearchFinish();
        break;
    case STATE_LOCATION_FINISH:
        if (ui != nullptr) ui->locFinish.Hide();
        ShowBlockWidget(false);
        if (!SwitchToGlobalMap()) ReturnToRemembered();
        break;
    case STATE_SOLVE_CONFIRM:
        if (ui != nullptr) ui->solveConfirm.Hide();
        ShowBlockWidget(false);
        ReturnToRemembered();
        break;
    case STATE_INVESTIGATION_WIN:
        ShowBlockWidget(false);
        ReturnToRemembered();
        if (m_currentRoom != nullptr) m_currentRoom->Enter(nullptr);
        break;
    default:
        return false;
    }
    // Phases open from play, so the remembered state is one of play; should it be none, play goes
    // on in the current room.
    if (m_state != STATE_PLAY && m_state != STATE_INV_DOCKETS && m_state != STATE_INV_CARDS &&
        m_state != STATE_GLOBAL_MAP) {
        m_state = PlayStateFor(m_currentRoom);
    }
    return true;
}

void CInvestigation::OnRoomCode(int32_t code, float dt, uint32_t stateBefore) {
    CInGameInterface* ui = m_interface;
    CRoomBase* room = m_currentRoom;
    if (code == ROOM_EXIT) {
        CSpyItem* param = room->GetExitParam();
        const std::string target = room->GetExitRoomName();
        // "_BACK" as the exit target acts like the Back button.
        if (target == "_BACK") {
            GoBack();
            return;
        }
        CRoomBase* next = m_rooms != nullptr && m_rooms->HasRoom(target) ? m_rooms->GetRoom(target) : nullptr;
        if (next == nullptr) {
            LookUpRoom(target);
            // An exit to an unknown room is logged, and the current room is entered again.
            StayInCurrentRoom("Door", target);
            return;
        }
        SetCurrentRoom(next);
        next->Enter(param);
        UpdatePanelButtons();
        // An exit taken from the map records the location for ELocationFinish and re-enables the
        // map button when the map is allowed.
        if (stateBefore == STATE_GLOBAL_MAP) {
            m_lastMapLocation = m_currentRoomName;
            if (ui != nullptr) setEnabled(ui->panel.pMap, m_mapAllowed && m_globalMap != nullptr);
            m_state = STATE_PLAY;
        }
        return;
    }
    if (code == ROOM_ZOOM) {
        CSpyItem* param = room->GetExitParam();
        const std::string target = room->GetZoomRoomName();
        CRoomBase* closeUp = m_rooms != nullptr && m_rooms->HasRoom(target) ? m_rooms->GetRoom(target) : nullptr;
        if (closeUp == nullptr) {
            LookUpRoom(target);
            StayInCurrentRoom("Close-up", target);
            return;
        }
        if (ui != nullptr) setEnabled(ui->panel.pMap, false);
        // The room is pushed so Back returns to it. The close-up then fades in from alpha 0 under
        // the block widget in Update's STATE_ZOOM_IN case.
        m_history.push_back(room);
        SetCurrentRoom(closeUp);
        closeUp->Enter(param);
        // The zoom sound plays only when the close-up has no entry sound of its own.
        if (closeUp->GetEntrySound() == nullptr) playSound(m_zoomInSound);
        m_fade = 0.0f;
        closeUp->SetAlpha(0.0f);
        ShowBlockWidget(true);
        m_state = STATE_ZOOM_IN;
        return;
    }
    if (code == ROOM_PICKED) {
        OnPickedItem();
        return;
    }
    // Drag runs only in rooms that show the inventory, and not while picking. Tips are checked
    // after it.
    if (room->GetPropertys().showInventory && room->GetState() != ROOM_PICKING) UpdateInventoryDrag();
    if (m_tipEvents.Update(dt)) {
        // The tip phase becomes STATE_HELP_PERS while the personage help is visible, and STATE_TIP
        // otherwise.
        OpenPhase(ui != nullptr && ui->helpPers.IsVisible() ? STATE_HELP_PERS : STATE_TIP);
    }
}

// On a press, a held inventory item is dropped into the inventory when the mouse is over it, or
// the item under the mouse is taken onto the cursor. A room's own tools are never dropped into the
// inventory.
void CInvestigation::UpdateInventoryDrag() {
    const aInputServer* input = inputServer();
    CPersonage* personage = GetCurrentPersonage();
    if (input == nullptr || personage == nullptr || input->getButtonState(0) != A_INPUT_PRESSED) return;
    int x = 0;
    int y = 0;
    input->getMousePos(x, y);
    CInventory& inventory = personage->GetInventory();
    CSpyItem* held = m_currentRoom->GetCursorItem();
    if (held != nullptr) {
        if (held->IsInventoryItem() && inventory.IsPointInArea(x, y)) {
            inventory.InsertItem(x, y, held);
            m_currentRoom->SetCursorItem(nullptr, nullptr, nullptr);
        }
    } else if (CSpyItem* taken = inventory.TakeItemAt(x, y)) {
        m_currentRoom->SetCursorItem(taken, nullptr, nullptr);
    }
}

void CInvestigation::OnPickedItem() {
    CRoomBase* room = m_currentRoom;
    CSpyItem* item = room->GetPickedItem();
    CPersonage* personage = GetCurrentPersonage();
    m_pickedItem = item;
    // Without an item or a personage the pick completes at once, with no dialog.
    if (item == nullptr || personage == nullptr) {
        room->PutPickedItemToInventory();
        m_pickedItem = nullptr;
        return;
    }
    const std::string& itemName = item->GetKeyRef().GetItemName();
    personage->SetFocusedItem(itemName);
    const std::string about = personage->GetFocusedItemAbout();
    const std::string kind = personage->GetFocusedItemClickUse();
    CInGameInterface* ui = m_interface;

    // A picked item opens as a card in the clue room, or when its click-use is "INVCARD".
    if (room == m_invCards || kind == "INVCARD") {
        // A card that cannot be shown is handed over at once, so the room does not report it again.
        if (!ShowInvCard(itemName)) {
            room->PutPickedItemToInventory();
            m_pickedItem = nullptr;
        }
        return;
    }
    if (ui == nullptr) {
        room->PutPickedItemToInventory();
        m_pickedItem = nullptr;
        return;
    }
    if (kind == "EVIDENCE" || kind == "EVIDENCE_WT") {
        ShowBlockWidget(true);
        ui->pickEvidence.Show();
        std::u16string text;
        aLocaleServer* texts = m_resManager != nullptr ? m_resManager->GetLocaleServer() : nullptr;
        // Only "EVIDENCE_WT" shows text, and only when the locale holds the about string in the
        // current room's group.
        if (kind == "EVIDENCE_WT" && texts != nullptr && texts->findString(about.c_str(), m_currentRoomName.c_str())) {
            text = m_resManager->GetString(about.c_str(), m_currentRoomName.c_str());
        }
        const int32_t width = item->GetRoundedWidth();
        const int32_t height = item->GetRoundedHeight();
        // The box is 12 larger than the item each way, so an item of 100 by 80 gets a 112 by 92
        // box.
        ui->pickEvidence.Layout(width + 12, height + 12, text);
        item->SetZoom(item->GetStartZoom(), false, false);
        const aRect box = ui->pickEvidence.GetItemBoxPos();
        // With a box at x 300 and width 112, an item 100 wide is placed at 300 + 6 = 306.
        item->SetPosInt(static_cast<int16_t>(centreIn(box.x, box.width, width)),
                        static_cast<int16_t>(centreIn(box.y, box.height, height)), false);
        OpenPhase(STATE_PICK_EVIDENCE);
        return;
    }
    // Items with about text get the pick dialog and are hidden in the room meanwhile. Others go to
    // the inventory with no dialog.
    if (!about.empty()) {
        ui->pickItem.SetDialogText(m_resManager != nullptr ? m_resManager->GetString(about.c_str(), m_currentRoomName.c_str())
                                                           : std::u16string());
        ShowBlockWidget(true);
        ui->pickItem.Show();
        const aRect area = ui->pickItem.GetItemAreaRect();
        item->SetPos(aVector2{static_cast<float>(centreIn(area.x, area.width, item->GetRoundedWidth())),
                              static_cast<float>(centreIn(area.y, area.height, item->GetRoundedHeight()))},
                     false);
        item->SetVisible(false);
        OpenPhase(STATE_PICK_ITEM);
        return;
    }
    room->PutPickedItemToInventory();
    m_pickedItem = nullptr;
}

bool CInvestigation::FireNextEvent() {
    CSpyEventBase* event = m_events.GetNextEvent();
    if (event == nullptr) return false;
    // The event is marked completed before it is handled, so it stays completed even when OnEvent
    // returns false.
    event->SetCompleted();
    return OnEvent(event);
}

void CInvestigation::ResumeFromMenu() {
    if (m_state == STATE_MENU) {
        // Only the menu state is replaced, by the state remembered when the menu opened.
        m_state = m_rememberedState;
    }
    // A room that a load started afresh (its saved state was refused) is entered again, so that the
    // player goes on playing in it.
    if (m_currentRoom != nullptr && m_currentRoom->GetState() == ROOM_IDLE && IsRoomHeld(m_currentRoom)) {
        m_currentRoom->Enter(nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Navigation

void CInvestigation::GoBack() {
    // History rooms that no longer exist cannot be gone back to.
    m_history.erase(std::remove_if(m_history.begin(), m_history.end(),
                                   [this](const CRoomBase* r) {
                                       // Dropped rooms are logged one by one, and the remaining
                                       // history keeps its order.
                                       const bool held = IsRoomHeld(r);
                                       if (!held) log_puts("CInvestigation::GoBack(). A room of the history not exist, dropped.");
                                       return !held;
                                   }),
                    m_history.end());
    // With nowhere to go the player stays where he is.
    if (m_history.empty() && m_globalMap == nullptr) return;
    if (m_interface != nullptr) m_interface->message.Hide();
    CRoomBase* room = m_currentRoom;
    if (room != nullptr) room->Leave();
    aSound* back = room != nullptr ? room->GetBackSound() : nullptr;
    playSound(back != nullptr ? back : m_zoomOutSound);
    // Reaching here with an empty history means a global map exists, so the player goes to it.
    if (m_history.empty()) {
        OpenGlobalMap();
        return;
    }
    // The evidence and clue rooms start from alpha 0, so the next Update finishes the zoom-out at
    // once. Other rooms fade out from 1 over 0.25 s.
    m_fade = room != nullptr && (room == m_invCards || room == m_invDockets) ? 0.0f : 1.0f;
    if (room != nullptr) room->SetAlpha(m_fade);
    ShowBlockWidget(true);
    // Back is hidden when the last history entry is about to be used up.
    if (m_history.size() == 1 && m_interface != nullptr) setVisible(m_interface->panel.pBackBtnPanel, false);
    m_state = STATE_ZOOM_OUT;
}

bool CInvestigation::SwitchToGlobalMap() {
    if (m_globalMap == nullptr) return false;
    // The map is a top-level room, so the history is cleared and Back is hidden by
    // UpdatePanelButtons.
    m_history.clear();
    if (m_currentRoom != nullptr) m_currentRoom->Leave();
    SetCurrentRoom(m_globalMap);
    m_globalMap->Enter(nullptr);
    UpdatePanelButtons();
    if (m_interface != nullptr) {
        m_interface->message.Hide();
        CDialogSpyGamePanel& panel = m_interface->panel;
        setEnabled(panel.pMap, false);
        setEnabled(panel.pEvidences, m_invDockets != nullptr);
        setEnabled(panel.pClues, m_invCards != nullptr);
    }
    m_state = STATE_GLOBAL_MAP;
    return true;
}

void CInvestigation::OpenGlobalMap() { SwitchToGlobalMap(); }

bool CInvestigation::OpenInvDockets() {
    if (m_invDockets == nullptr) return false;
    // The evidence room opens only from reset, play, the clue room or the map. The history is
    // pushed only from play or the map, so switching between the evidence and clue rooms does not
    // stack them. Back then returns to the room they were opened from.
    if (m_state != STATE_RESET && m_state != STATE_PLAY && m_state != STATE_INV_CARDS && m_state != STATE_GLOBAL_MAP) {
        return false;
    }
    if ((m_state == STATE_PLAY || m_state == STATE_GLOBAL_MAP) && m_currentRoom != nullptr) m_history.push_back(m_currentRoom);
    if (m_currentRoom != nullptr) m_currentRoom->Leave();
    SetCurrentRoom(m_invDockets);
    m_invDockets->Enter(nullptr);
    UpdatePanelButtons();
    if (m_interface != nullptr) {
        setEnabled(m_interface->panel.pEvidences, false);
        setEnabled(m_interface->panel.pClues, m_invCards != nullptr);
    }
    m_state = STATE_INV_DOCKETS;
    return true;
}

bool CInvestigation::OpenInvCards() {
    if (m_invCards == nullptr) return false;
    // The same rules as OpenInvDockets apply, with the roles of the clue room and the evidence
    // room swapped.
    if (m_state != STATE_RESET && m_state != STATE_PLAY && m_state != STATE_INV_DOCKETS && m_state != STATE_GLOBAL_MAP) {
        return false;
    }
    if ((m_state == STATE_PLAY || m_state == STATE_GLOBAL_MAP) && m_currentRoom != nullptr) m_history.push_back(m_currentRoom);
    if (m_currentRoom != nullptr) m_currentRoom->Leave();
    SetCurrentRoom(m_invCards);
    m_invCards->Enter(nullptr);
    UpdatePanelButtons();
    if (m_interface != nullptr) setEnabled(m_interface->panel.pEvidences, m_invDockets != nullptr);
    m_state = STATE_INV_CARDS;
    return true;
}

void CInvestigation::UpdatePanelButtons() {
    if (m_interface != nullptr) {
        CDialogSpyGamePanel& panel = m_interface->panel;
        // Back shows whenever there is history to return to. Solve shows only for a room that
        // allows solving.
        setVisible(panel.pBackBtnPanel, !m_history.empty());
        setVisible(panel.pSolveBtnPanel, m_currentRoom != nullptr && m_currentRoom->GetPropertys().canSolve);
    }
    m_highlights.clear();
    // Any room switch goes through here, which drops the developer highlights and sets the fade to
    // fully shown.
    m_fade = 1.0f;
    if (m_currentRoom != nullptr) m_currentRoom->SetAlpha(1.0f);
}

// ---------------------------------------------------------------------------------------------
// The developer command

int32_t CInvestigation::OnDebugCommand(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    (void)window;
    const CGameIni* ini = CGameIni::getSingletonPtr();
    // Commands work only in STATE_PLAY, with the ini's cheat keys on and the expected message id.
    // Every path returns 0.
    if (m_state != STATE_PLAY || ini == nullptr || !ini->enableCheatKeys || message != kDebugMessage) return 0;
    std::string& text = debugText();
    if (wParam == DEBUG_CLEAR) {
        text.clear();
        return 0;
    }
    if (wParam == DEBUG_APPEND) {
        text.push_back(static_cast<char>(lParam));
        return 0;
    }
    if (wParam != DEBUG_EXECUTE) return 0;

    // "Hall.Lamp" gives room "Hall" and item "Lamp". Text without a dot, such as "Lamp", is used
    // as both room and item name.
    const std::size_t dot = text.find('.');
    const std::string roomName = dot == std::string::npos ? text : text.substr(0, dot);
    const std::string itemName = dot == std::string::npos ? text : text.substr(dot + 1);
    if (m_rooms != nullptr && m_rooms->HasRoom(roomName)) {
        CRoomBase* named = m_rooms->GetRoom(roomName);
        CRoomBase* before = m_currentRoom;
        // The special rooms open through their own openers. Any other named room is entered
        // directly, with the room left pushed onto the history.
        if (m_globalMap != nullptr && m_globalMap != m_currentRoom && m_globalMap == named) OpenGlobalMap();
        if (m_invDockets != nullptr && m_invDockets != m_currentRoom && m_invDockets == named) OpenInvDockets();
        if (m_invCards != nullptr && m_invCards != m_currentRoom && m_invCards == named) OpenInvCards();
        if (m_currentRoom == before && named != before) {
            if (before != nullptr) {
                m_history.push_back(before);
                before->Leave();
            }
            named->Enter(nullptr);
            SetCurrentRoom(named);
            UpdatePanelButtons();
        }
    }
    m_highlights.clear();
    if (m_currentRoom == nullptr) return 0;
    CSpyItemManager& items = m_currentRoom->GetItemManager();
    // An exact item name highlights that one item. A group name highlights the whole group and
    // starts the blink if it was off.
    if (CSpyItem* item = items.FindItem(itemName)) {
        m_highlights.push_back(item);
    } else if (const CSpyItemManager::Group* group = items.GetISpyGroup(itemName)) {
        m_highlights.insert(m_highlights.end(), group->begin(), group->end());
        if (m_blinkPhase == -1.0f) m_blinkPhase = 0.0f;
    }
    return 0;
}
