// The actions of the investigation's events.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CInvestigation.h"
#include "Personages/CPersonage.h"
#include "Personages/CPersonagesManager.h"
#include "CSpyEventBase.h"
#include "Dialogs/CInGameInterface.h"
#include "Rooms/Common/CGlobalMap.h"
#include "Rooms/Common/CInvCards.h"
#include "Rooms/Base/CRoomBase.h"
#include "Rooms/CRoomsManager.h"
#include "SpyEvents.h"
#include "a_resmanager.h"
#include "gfx/a_imagemanager.h"
#include "gui_widget.h"
#include "items/CItemKey.h"
#include "items/CSpyItem.h"
#include "sound/a_music_manager.h"
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"
#include "util/a_file.h"
#include "util/a_log.h"
#include "video/a_flash_player.h"

using namespace SpyEvents;

namespace {

// "list:track" as list and track; without a colon the whole value is the track.
void splitMusic(const std::string& value, std::string& list, std::string& track) {
    // Only the first colon splits: "menu:intro" gives list "menu" and track "intro", "a:b:c" gives
    // list "a" and track "b:c", and "intro" gives an empty list and track "intro".
    const std::size_t colon = value.find(':');
    if (colon == std::string::npos) {
        list.clear();
        track = value;
    } else {
        list = value.substr(0, colon);
        track = value.substr(colon + 1);
    }
}

// The sound of the global group, null (and nothing logged) when it is missing.
aSound* globalSound(CResManager* hub, const std::string& name) {
    // A null hub, a missing sound manager or an empty name also yields null, so event fields left
    // blank can be passed straight through to playOnce.
    aSoundManager* sounds = hub != nullptr ? hub->GetSoundManager() : nullptr;
    if (sounds == nullptr || name.empty() || !sounds->HasSound(name, "")) return nullptr;
    return sounds->GetSound(name, "");
}

// Unlike globalSound, there is no presence check before GetImage. Null comes back here only for a
// null hub, a missing image manager or an empty name, and what a missing image gives is up to the
// image manager.
const aImage* globalImage(CResManager* hub, const std::string& name) {
    aImageManager* images = hub != nullptr ? hub->GetImageManager() : nullptr;
    if (images == nullptr || name.empty()) return nullptr;
    return images->GetImage(name.c_str(), "");
}

// Null is skipped, so the result of globalSound can be passed in unchecked.
void playOnce(aSound* sound) {
    if (sound != nullptr) sound->play(false, -1.0f, -2.0f);
}

}  // namespace

// Each test compares the event's class name with one event type's static name, and the first match
// handles the event. The result is true when the event was consumed, even where nothing could
// change, such as an unknown personage or room. It is false for an unknown class or when a dialog
// or movie fails to start. FireNextEvent returns this value, and UpdatePlay ends its frame only on
// true.
bool CInvestigation::OnEvent(CSpyEventBase* event) {
    if (event == nullptr) return false;
    const char* className = event->GetClassName();
    // The static_cast after each test relies on this name match alone; no other type check is
    // made.
    auto is = [className](const char* name) { return std::strcmp(className, name) == 0; };
    CInGameInterface* ui = m_interface;
    CPersonage* current = GetCurrentPersonage();

    if (is(EChangePersonages::GetClassStaticName())) {
        auto* e = static_cast<EChangePersonages*>(event);
        bool started = false;
        // The call opens only with a text prefix, at least one new personage and an interface.
        // Otherwise the change is applied at once, with no phone dialog.
        if (!e->textIdPrefix.empty() && !e->newPersonages.empty() && ui != nullptr) {
            started = ui->phoneRing.StartPhoneSpeak(e->textIdPrefix, m_name, current != nullptr ? current->GetNameRef() : "",
                                                   e->newPersonages);
        }
        // On success, Update's STATE_PHONE case waits for the phone dialog to be hidden and then
        // calls FrameMove, which applies the change and stops the ringtone started here.
        if (started) {
            ShowBlockWidget(true);
            playOnce(globalSound(m_resManager, e->ringtone));
            OpenPhase(STATE_PHONE);
        } else {
            // The change happens now: the state it ends in is the one it started from.
            m_rememberedState = m_state;
            // FrameMove reads the event back through m_events.GetCurrentEvent() rather than taking
            // it as an argument. If that is not an EChangePersonages, it only returns to the
            // remembered state.
            FrameMove();
        }
        return true;
    }
    if (is(ENpcItemIdent::GetClassStaticName())) {
        auto* e = static_cast<ENpcItemIdent*>(event);
        ShowBlockWidget(true);
        if (ui != nullptr) {
            ui->itemIdent.SetText(e->textId, m_name);
            ui->itemIdent.SetNpcImage(globalImage(m_resManager, e->npcImage));
        }
        // The item leaves the current personage's inventory before the dialog shows.
        // CloseItemIdent clears m_identItem again and makes the event's openItem visible.
        if (e->deleteItem && current != nullptr) current->GetInventory().RemoveItem(e->item);
        m_identItem = !e->showItem.empty() && m_rooms != nullptr ? m_rooms->GetItemByKey(e->showItem) : nullptr;
        if (ui != nullptr) ui->itemIdent.Show();
        PlayDialogSound();
        OpenPhase(STATE_ITEM_IDENT);
        return true;
    }
    if (is(EChangePersonageInfo::GetClassStaticName())) {
        auto* e = static_cast<EChangePersonageInfo*>(event);
        // An empty personage name means the current personage. A name that is not found still
        // counts the event as handled, with no change made.
        CPersonage* personage = e->personage.empty() ? current : GetPersonage(e->personage);
        if (personage == nullptr) return true;
        const CItemKey key(e->item);
        // A key whose item name is "ROOM" changes the info of the room it names rather than an
        // item in it.
        if (key.GetItemName() == "ROOM") {
            personage->ChangeRoomInfo(key.GetRoomName(), e->typeInfo, e->newInfo);
        } else {
            personage->ChangeItemInfo(key, e->typeInfo, e->newInfo);
        }
        // Only the room on screen is refreshed, and only when the key's room is that room.
        if (m_currentRoom != nullptr && key.GetRoomName() == m_currentRoomName) m_currentRoom->RefreshForPersonage();
        return true;
    }
    if (is(EPersonagesDialog::GetClassStaticName())) {
        auto* e = static_cast<EPersonagesDialog*>(event);
        // Unlike the phone call, a dialog that cannot start returns false, so FireNextEvent
        // reports the event as not handled.
        if (ui == nullptr || !ui->speakPersonages.StartPersonagesDialog(
                                 e->textIdPrefix, m_name, current != nullptr ? current->GetNameRef() : "", e->personages)) {
            return false;
        }
        ShowBlockWidget(true);
        OpenPhase(STATE_PERSONAGES_DIALOG);
        return true;
    }
    if (is(EShowMessage::GetClassStaticName())) {
        auto* e = static_cast<EShowMessage*>(event);
        ShowMessage(e->textId);
        // AddScore adds nothing while the current room's solve count is nonzero, so the message
        // may show without any score change.
        AddScore(e->score);
        return true;
    }
    if (is(EEventForItem::GetClassStaticName())) {
        auto* e = static_cast<EEventForItem*>(event);
        // Without an NPC image the hide, show and score steps run at once. With one,
        // CloseEventForItem runs the same ApplyEventForItem when the dialog closes.
        if (e->npcImage.empty()) {
            ApplyEventForItem();
            return true;
        }
        ShowBlockWidget(true);
        if (ui != nullptr) {
            ui->eventForItem.SetText(e->textId, m_name);
            ui->eventForItem.SetNpcImage(globalImage(m_resManager, e->npcImage));
            ui->eventForItem.Show();
        }
        PlayDialogSound();
        OpenPhase(STATE_EVENT_FOR_ITEM);
        return true;
    }
    if (is(EEventForComics::GetClassStaticName())) {
        auto* e = static_cast<EEventForComics*>(event);
        // The room is left before the comic plays. Update's STATE_COMICS case enters it again when
        // the comic stops and then fires the next event.
        if (m_currentRoom != nullptr) m_currentRoom->Leave();
        std::string list;
        std::string track;
        splitMusic(e->comicsMusic, list, track);
        if (ui != nullptr) ui->comics.PlayScene(kComicsFolder, e->comicsName, true, track, list);
        OpenPhase(STATE_COMICS);
        return true;
    }
    if (is(EPlayFlash::GetClassStaticName())) {
        auto* e = static_cast<EPlayFlash*>(event);
        std::string list;
        std::string track;
        splitMusic(e->musicName, list, track);
        // The music is switched only when a track is given. When the movie ends, Update's
        // STATE_FLASH case calls ChangeToOwnMusic.
        aMusicManager* music = m_resManager != nullptr ? m_resManager->GetMusicManager() : nullptr;
        if (!track.empty() && music != nullptr) {
            music->Pause(true);
            music->Play(track, list, true);
        }
        // The player is created on the first movie and kept for later ones.
        if (!m_flashPlayer) m_flashPlayer = std::make_shared<aFlashPlayer>();
        const std::string path = "flash:" + e->flashFile;
        // The file name comes from data: one that leaves the game's folders is a missing movie.
        if (!file_isSafeDataPath(path.c_str()) || !m_flashPlayer->load(path.c_str(), 800, 600)) {
            log_printf("CInvestigation::OnEvent(). Error play flash '%s'!", path.c_str());
            return false;
        }
        // The room is left and the panel hidden only after a successful load, so a failed movie
        // leaves play untouched.
        if (m_currentRoom != nullptr) m_currentRoom->Leave();
        if (ui != nullptr) ui->panel.Hide();
        m_flashPlayer->setLoop(false);
        m_flashPlayer->play();
        OpenPhase(STATE_FLASH);
        return true;
    }
    if (is(EMagicStarsChanger::GetClassStaticName())) {
        auto* e = static_cast<EMagicStarsChanger*>(event);
        // Keys that match no item are skipped without a log entry.
        for (const std::string& key : e->items) {
            CSpyItem* item = m_rooms != nullptr ? m_rooms->GetItemByKey(key) : nullptr;
            if (item != nullptr) item->SetMagicStars(e->showStars);
        }
        AddScore(e->score);
        return true;
    }
    if (is(EAddScore::GetClassStaticName())) {
        AddScore(static_cast<EAddScore*>(event)->score);
        return true;
    }
    if (is(EDelFromInventory::GetClassStaticName())) {
        auto* e = static_cast<EDelFromInventory*>(event);
        if (current != nullptr) {
            for (const std::string& name : e->items) {
                // A name containing a colon is parsed as a CItemKey and removed by key; any other
                // name is removed by plain name.
                if (name.find(':') != std::string::npos) {
                    current->GetInventory().RemoveItem(CItemKey(name));
                } else {
                    current->GetInventory().RemoveItem(name);
                }
            }
        }
        return true;
    }
    if (is(ESetTaskCompleted::GetClassStaticName())) {
        auto* e = static_cast<ESetTaskCompleted*>(event);
        const CItemKey key(e->taskItem);
        if (current != nullptr) {
            // An action type other than these three records nothing, but the refresh, sound and
            // score below still happen.
            if (e->actionType == "Click") {
                current->NoteItemInFindLists(key);
            } else if (e->actionType == "Use") {
                current->NoteUseInFindLists(key);
            } else if (e->actionType == "Pick") {
                current->NotePickInFindLists(key);
            }
        }
        if (m_currentRoom != nullptr) m_currentRoom->RefreshForPersonage();
        playOnce(globalSound(m_resManager, e->sound));
        AddScore(e->score);
        return true;
    }
    if (is(EChangeVisibleTasks::GetClassStaticName())) {
        auto* e = static_cast<EChangeVisibleTasks*>(event);
        if (current != nullptr) {
            // Hides run before shows, so a task named in both lists ends up visible.
            for (const std::string& name : e->hideInvTasks) current->SetInvTaskVisible(name, false);
            for (const std::string& name : e->showInvTasks) current->SetInvTaskVisible(name, true);
            // Room tasks arrive as item keys, split into the room name and the task's item name.
            for (const std::string& entry : e->hideRoomTasks) {
                const CItemKey key(entry);
                current->SetRoomTaskVisible(key.GetRoomName(), key.GetItemName(), false);
            }
            for (const std::string& entry : e->showRoomTasks) {
                const CItemKey key(entry);
                current->SetRoomTaskVisible(key.GetRoomName(), key.GetItemName(), true);
            }
        }
        if (m_currentRoom != nullptr) m_currentRoom->RefreshForPersonage();
        return true;
    }
    if (is(EJumpToRoom::GetClassStaticName())) {
        auto* e = static_cast<EJumpToRoom*>(event);
        CRoomBase* target = LookUpRoom(e->roomName);
        // An unknown room name counts the event as handled and changes nothing.
        if (target == nullptr) return true;
        // backDisable wipes the history so Back cannot return. Otherwise the room being left is
        // pushed, so Back leads to it.
        if (e->backDisable) {
            m_history.clear();
        } else if (m_currentRoom != nullptr) {
            m_history.push_back(m_currentRoom);
        }
        if (ui != nullptr) ui->message.Hide();
        if (m_currentRoom != nullptr) m_currentRoom->Leave();
        SetCurrentRoom(target);
        target->Enter(nullptr);
        // m_mapAllowed is read again by FinishZoomOut and OnRoomCode whenever they re-enable the
        // map button.
        m_mapAllowed = !e->mapDisable;
        if (ui != nullptr && ui->panel.pMap != nullptr) ui->panel.pMap->SetEnabled(m_globalMap != nullptr && !e->mapDisable);
        UpdatePanelButtons();
        // The state is set directly rather than through OpenPhase, so the remembered state is not
        // changed.
        m_state = STATE_PLAY;
        return true;
    }
    if (is(ESearchFinish::GetClassStaticName())) {
        auto* e = static_cast<ESearchFinish*>(event);
        if (ui != nullptr) {
            // An empty textId clears the dialog's text rather than leaving the text of a previous
            // finish on it.
            if (!e->textId.empty()) {
                ui->searchFinish.SetText(e->textId, m_name);
            } else {
                ui->searchFinish.SetDialogText(std::u16string());
            }
            ui->searchFinish.Show();
        }
        ShowBlockWidget(true);
        PlayDialogSound();
        OpenPhase(STATE_SEARCH_FINISH);
        return true;
    }
    if (is(ELocationFinish::GetClassStaticName())) {
        auto* e = static_cast<ELocationFinish*>(event);
        if (ui != nullptr) {
            if (!e->textId.empty()) {
                ui->locFinish.SetText(e->textId, m_name);
            } else {
                ui->locFinish.SetDialogText(std::u16string());
            }
        }
        // The map changes apply to m_lastMapLocation, the room last entered from the global map,
        // as set in OnRoomCode. They apply only when the map is a CGlobalMap. With both flags set,
        // both calls are made.
        if (auto* map = dynamic_cast<CGlobalMap*>(m_globalMap)) {
            if (e->disableOnMap) map->DisableLocationForCurrPersonage(m_lastMapLocation, false);
            if (e->hideOnMap) map->DisableLocationForCurrPersonage(m_lastMapLocation, true);
        }
        if (ui != nullptr) ui->locFinish.Show();
        if (m_resManager != nullptr && m_resManager->GetSoundManager() != nullptr) {
            m_resManager->GetSoundManager()->PlaySound("location_completed", "", false);
        }
        ShowBlockWidget(true);
        PlayDialogSound();
        OpenPhase(STATE_LOCATION_FINISH);
        return true;
    }
    if (is(EInvestigationWin::GetClassStaticName())) {
        auto* e = static_cast<EInvestigationWin*>(event);
        // Without a global map the end screen shows over no room, as without "IsGoToMap".
        if (!e->goToMap || !SwitchToGlobalMap()) {
            if (m_currentRoom != nullptr) m_currentRoom->Leave();
        }
        ShowBlockWidget(true);
        if (ui != nullptr) ui->endScreen.Show(e->endGame);
        OpenPhase(STATE_INVESTIGATION_WIN);
        return true;
    }
    if (is(EInvestigationClose::GetClassStaticName())) {
        // Unopened items only cause a warning; the investigation closes in any case.
        if (m_invDockets != nullptr) {
            const int32_t hidden = m_invDockets->CountHiddenItems();
            if (hidden != 0) {
                log_printf("Warning, remain not opened '%u' items in evidence box!", static_cast<unsigned>(hidden));
            }
        }
        Stop();
        // Update returns STATE_FINISHED unchanged from now on, and its case for it does nothing.
        m_state = STATE_FINISHED;
        return true;
    }
    return false;
}

void CInvestigation::FrameMove() {
    // The numbered steps apply the pending personage change. OnEvent calls this directly when no
    // phone call is shown, and Update calls it once the phone dialog has been hidden.
    auto* e = dynamic_cast<EChangePersonages*>(m_events.GetCurrentEvent());
    if (e == nullptr) {
        ReturnToRemembered();
        return;
    }
    // 1.-2.
    if (m_currentRoom != nullptr) m_currentRoom->Leave();
    // Quitting personages are deactivated before new ones are activated.
    if (m_personages != nullptr) {
        for (const std::string& name : e->quitPersonages) m_personages->DeactivatePersonage(name);
        for (const std::string& name : e->newPersonages) m_personages->ActivatePersonage(name);
    }
    // 3. Items handed from one personage to another.
    for (const EChangePersonages::Transfer& t : e->transfers) {
        CPersonage* from = GetPersonage(t.from);
        CPersonage* to = GetPersonage(t.to);
        // Both missing names are logged before the transfer is skipped.
        if (from == nullptr) log_printf("CInvestigation::OnEventChangePersonages(). Personage '%s' not exist!", t.from.c_str());
        if (to == nullptr) log_printf("CInvestigation::OnEventChangePersonages(). Personage '%s' not exist!", t.to.c_str());
        if (from == nullptr || to == nullptr) continue;
        // RemoveItem hands back the removed item, which the receiver then gets. Null means the
        // giver did not have it, and nothing is moved.
        if (CSpyItem* item = from->GetInventory().RemoveItem(t.item)) {
            to->GetInventory().AddItem(item);
        } else {
            log_printf("CInvestigation::FrameMove(). Change personage event, item '%s' not exist!", t.item.c_str());
        }
    }
    // 4. Tasks finished for other personages.
    for (const std::string& entry : e->finishedTasks) {
        // Here the key's room part names the personage, and the whole key is the task passed to
        // CompleteInvTask.
        const CItemKey key(entry);
        CPersonage* personage = GetPersonage(key.GetRoomName());
        if (personage == nullptr) {
            log_printf("CInvestigation::OnEventChangePersonages(). Personage '%s' not exist!", key.GetRoomName().c_str());
            continue;
        }
        if (!personage->CompleteInvTask(key)) {
            log_printf("CInvestigation::OnEventChangePersonages(). Personage '%s', task '%s' not exist!",
                       key.GetRoomName().c_str(), key.GetItemName().c_str());
        }
    }
    // 5.-6.
    if (aSound* ringtone = globalSound(m_resManager, e->ringtone)) ringtone->stop();
    if (!e->newPersonages.empty()) {
        // Only the first new personage becomes current, and SelectPersonage ignores a name that is
        // not active.
        SelectPersonage(e->newPersonages.front());
    } else {
        log_printf("CInvestigation::FrameMove(). Change personage event '%s' names no new personage, the current one stays.",
                   e->GetName().c_str());
    }
    // 7.
    if (e->goToMap && SwitchToGlobalMap()) return;
    if (m_currentRoom != nullptr) m_currentRoom->Enter(nullptr);
    ShowBlockWidget(false);
    ReturnToRemembered();
}

void CInvestigation::ApplyEventForItem() {
    auto* e = dynamic_cast<EEventForItem*>(m_events.GetCurrentEvent());
    if (e == nullptr) return;
    // Hiding runs before showing, so a key named as both ends visible. The room is refreshed after
    // each change that finds its item.
    CSpyItem* hide = !e->hideItem.empty() && m_rooms != nullptr ? m_rooms->GetItemByKey(e->hideItem) : nullptr;
    if (hide != nullptr) {
        hide->SetVisible(false);
        if (m_currentRoom != nullptr) m_currentRoom->RefreshForPersonage();
    }
    CSpyItem* show = !e->showItem.empty() && m_rooms != nullptr ? m_rooms->GetItemByKey(e->showItem) : nullptr;
    if (show != nullptr) {
        show->SetVisible(true);
        if (m_currentRoom != nullptr) m_currentRoom->RefreshForPersonage();
    }
    // The score is added even when neither item was found.
    AddScore(e->score);
}

void CInvestigation::ShowMessage(const std::string& textId) {
    // An empty text id shows no message at all.
    if (textId.empty() || m_interface == nullptr) return;
    m_interface->ShowMessage(textId, m_name, true);
}

void CInvestigation::SelectPersonage(const std::string& name) {
    // Only an active personage can become current. The panel, inventory view, message icon and
    // task list are then all rebound to it.
    if (m_personages == nullptr) return;
    const std::vector<std::string>& active = m_personages->GetActiveNames();
    if (std::find(active.begin(), active.end(), name) == active.end()) {
        log_printf("CInvestigation:SelectPersonage: not find '%s' in active personages list!", name.c_str());
        return;
    }
    m_personages->SetCurrentPersonage(name);
    CPersonage* personage = m_personages->GetCurrentPersonage();
    if (personage == nullptr || m_interface == nullptr) return;
    CDialogSpyGamePanel& panel = m_interface->panel;
    panel.SetPersonage(name);
    CInventory& inventory = personage->GetInventory();
    panel.SetInventory(&inventory);
    m_interface->message.SetPersonageIcon(name);
    CPersonage::CInvestigationInfo& info = personage->GetInvestigationInfo();
    // The panel is given pointers into the personage's own inventory and task lines, not copies of
    // them.
    panel.SetInvTasks(info.invTask, &info.taskLines, m_name);
}

bool CInvestigation::ShowInvCard(const std::string& name) {
    // A card is found only when m_invCards is a CInvCards. On failure nothing opens, and
    // OnPickedItem hands the picked item over itself.
    auto* cards = dynamic_cast<CInvCards*>(m_invCards);
    std::shared_ptr<aImage> card = cards != nullptr ? cards->LoadCardImage(name) : nullptr;
    if (!card) {
        log_printf("CInvestigation:ShowInvCard(). Not find investigation card '%s'.", name.c_str());
        return false;
    }
    // m_cardImage keeps the image alive while the dialog holds its raw pointer; CloseInvCard
    // releases it.
    m_cardImage = std::move(card);
    ShowBlockWidget(true);
    if (m_interface != nullptr) {
        m_interface->invCard.SetCard(m_cardImage.get());
        m_interface->invCard.Show();
    }
    OpenPhase(STATE_INV_CARD);
    return true;
}
