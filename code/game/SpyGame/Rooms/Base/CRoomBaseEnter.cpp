// A room around the player's visit: reset, enter, leave, the targets of doors and close-ups, the
// binding to the current personage, and the Solve button.

#include <cstdio>
#include <set>

#include "Personages/CPersonage.h"
#include "Personages/CPersonagesManager.h"
#include "Dialogs/CInGameInterface.h"
#include "Rooms/Base/CRoomBase.h"
#include "a_application.h"
#include "a_input_server.h"
#include "sound/a_sound.h"
#include "util/a_log.h"
#include "util/a_random.h"

namespace {

// Solve's passes over the items.
constexpr int kSolvePasses = 16;

}  // namespace

// Does nothing before the room reaches ROOM_INITED; otherwise puts items, view, cursor and
// per-visit state back to their start and ends in ROOM_IDLE, the state Enter needs for a room that
// is not active.
void CRoomBase::Reset() {
    if (m_state < ROOM_INITED) return;
    StopSounds();
    StopRoomSounds();
    m_items.Reset();
    m_pos = aVector2{0.0f, 0.0f};
    m_scale = aVector2{1.0f, 1.0f};
    SetAlpha(1.0f);
    m_cursorItem = nullptr;
    m_cursorImage = nullptr;
    m_cursorHotspot.reset();
    m_systemCursorInView = true;
    m_systemCursorOutside = true;
    m_personage = nullptr;
    m_entryItem = nullptr;
    m_solveCount = 0;

    // Authoring check: an item that matters to a personage must be one the player can take.
    if (m_personagesManager != nullptr) {
        for (std::size_t i = 0; i < m_items.GetItemCount(); ++i) {
            const CSpyItem* item = m_items.GetItemAt(i);
            if (item->IsInventoryItem() || item->IsCursorItem() || item->IsISpyItem()) continue;
            for (const std::string& name : m_personagesManager->GetPersonageNames()) {
                const CPersonage* p = m_personagesManager->GetPersonage(name);
                if (p == nullptr || !p->IsItemActive(item->GetKeyRef())) continue;
                char text[512];
                std::snprintf(text, sizeof text, "error in %s.ai, item '%s' is not quest!", name.c_str(),
                              item->GetKeyRef().GetItemName().c_str());
                // Only logged: the item stays in the room and Reset goes on, once for each
                // personage that has the item active.
                log_printf("%s(). Room '%s', %s", "CRoomBase::Reset", m_name.c_str(), text);
            }
        }
    }

    // Shuffled groups swap their items' places.
    for (const std::string& groupName : m_shuffleGroups) {
        CSpyItemManager::Group* group = m_items.GetGroup(groupName);
        if (group == nullptr || group->empty()) continue;
        const std::size_t n = group->size();
        // Each slot swaps places with a random slot of the group, possibly itself; with n = 3 and
        // a_rand() = 7, slot 0 trades positions with slot 1.
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = static_cast<std::size_t>(a_rand()) % n;
            CSpyItem* a = (*group)[i];
            CSpyItem* b = (*group)[j];
            const aVector2 pa = a->GetPos();
            const aVector2 pb = b->GetPos();
            a->SetPos(pb, false);
            b->SetPos(pa, false);
        }
    }

    // Items the personages start with.
    for (const auto& [personageName, itemNames] : m_autoPickItems) {
        // A missing manager or personage is logged and skipped; an item name the room does not
        // have is skipped without a log.
        CPersonage* p = m_personagesManager != nullptr ? m_personagesManager->GetPersonage(personageName) : nullptr;
        if (p == nullptr) {
            log_printf("CRoomBase::Reset(). AutoPickItems - personage '%s' not exist!", personageName.c_str());
            continue;
        }
        for (const std::string& itemName : itemNames) {
            if (CSpyItem* item = m_items.GetItem(itemName)) p->GetInventory().AddItem(item);
        }
    }

    // Cleared last, so the reset room keeps no record of hinted names, flashing hints or queued
    // picks.
    m_hintedNames.clear();
    m_activeHints.clear();
    m_pendingPicks.clear();
    m_state = ROOM_IDLE;
}

void CRoomBase::Enter(CSpyItem* entryItem) {
    // Goes on when the room is idle or already active, so entering an active room again repeats
    // the entry steps.
    if (!IsActive() && m_state != ROOM_IDLE) return;
    m_ambient.Play();
    m_entryItem = entryItem;
    m_badClickSigns.clear();
    m_services.NewEntry();
    RefreshForPersonage();
    ShowMessage(m_services.GetEnterRoomText());
    m_services.ShowInventory(m_propertys.showInventory);
    // The entry sound is started only when it is not still playing.
    if (aSound* entry = m_sounds[SOUND_ENTRY]; entry != nullptr && !entry->isPlaying()) PlayRoomSound(entry);
    for (std::size_t i = 0; i < m_items.GetItemCount(); ++i) m_items.GetItemAt(i)->EmptyHook();
    m_hitBoxes.Prepare(m_items);
    m_state = ROOM_ACTIVE;
}

void CRoomBase::Leave() {
    // Only an active room is left; Leave ends in ROOM_IDLE, so a second call does nothing.
    if (!IsActive()) return;
    StopSounds();
    StopRoomSounds();
    while (!m_activeHints.empty()) {
        const std::size_t before = m_activeHints.size();
        CSpyItem* item = m_activeHints.begin()->first;
        StopHintForItem(item);
        // Erasing here when StopHintForItem removed nothing keeps the loop from spinning on the
        // same entry.
        if (m_activeHints.size() == before) m_activeHints.erase(item);
    }
    aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr;
    if (input != nullptr && !input->isNonExclusive()) input->initMouse(true, false);
    FlushPendingPicks();
    m_focusedItem = nullptr;
    for (std::size_t i = 0; i < m_items.GetItemCount(); ++i) m_items.GetItemAt(i)->Deactivate();
    // An inventory item still on the cursor is put back: a cursor item returns to its start point
    // in the room, any other goes to the inventory, and the cursor is emptied.
    if (CSpyItem* held = m_cursorItem; held != nullptr && held->IsInventoryItem()) {
        if (held->IsCursorItem()) {
            held->SetInInventory(false);
            if (CScrAdapter<CSpyItem>* adapter = held->GetScrAdapter()) PlaceAtRoomPoint(*adapter, held->GetStartPos());
        } else {
            m_services.AddToInventory(held);
        }
        SetCursorItem(nullptr, nullptr, nullptr);
    }
    m_services.OnEnterRoom(std::string());
    m_state = ROOM_IDLE;
}

// The base room names no exit item.
CSpyItem* CRoomBase::GetExitParam() { return nullptr; }

// Returns the target only in ROOM_EXIT, leaving the room first; because Leave makes the room idle,
// a second call returns an empty string.
std::string CRoomBase::GetExitRoomName() {
    if (m_state != ROOM_EXIT) return std::string();
    Leave();
    return m_targetRoom;
}

std::string CRoomBase::GetZoomRoomName() {
    if (m_state != ROOM_ZOOM) return std::string();
    Leave();
    return m_targetRoom;
}

void CRoomBase::RefreshForPersonage() {
    m_personage = m_services.Personage();
    // The personage is told of the room only when its current room differs, so repeated refreshes
    // do not enter it again.
    if (m_personage != nullptr && m_personage->GetCurrentRoomName() != m_name) m_personage->OnEnterRoom(m_name);
    if (m_interface != nullptr) {
        std::vector<CFindItemsGroup>* tasks = nullptr;
        if (m_personage != nullptr) {
            auto& roomInfos = m_personage->GetRoomInfos();
            auto it = roomInfos.find(m_personage->GetCurrentRoomName());
            // With no personage, or no record for its current room, the panel gets a null task
            // list.
            if (it != roomInfos.end()) tasks = &it->second.findList;
        }
        m_interface->panel.SetRoomTasks(m_services.GetRoomTask(), tasks, m_name);
    }
    for (std::size_t i = 0; i < m_items.GetItemCount(); ++i) {
        CSpyItem* item = m_items.GetItemAt(i);
        const std::string& name = item->GetKeyRef().GetItemName();
        // Focus moves to each item in turn before its door check and is left on the last item.
        m_services.SetFocusedItem(name);
        if (IsDoorItem(item)) item->SetDisabled(!m_services.IsUseOnSelf(name));
    }
    UpdateHints();
}

void CRoomBase::StopSounds() {
    m_ambient.Stop();
    if (aSound* entry = m_sounds[SOUND_ENTRY]; entry != nullptr && entry->isPlaying()) entry->stop();
}

void CRoomBase::Solve() {
    // Runs up to kSolvePasses passes; each pass stops at the first item that makes progress (a
    // click use or an accepted key), and the next pass starts again from the first item, so at
    // most 16 such steps happen per call.
    if (m_state != ROOM_ACTIVE) return;
    FlushPendingPicks();
    // Items clicked, and items whose scripts ran, during this call.
    std::set<const CSpyItem*> clicked;
    std::set<const CSpyItem*> scripted;
    for (int pass = 0; pass < kSolvePasses; ++pass) {
        bool progress = false;
        for (std::size_t i = 0; i < m_items.GetItemCount() && !progress; ++i) {
            CSpyItem* item = m_items.GetItemAt(i);
            if (item->IsDisableCheat()) continue;
            const std::string& name = item->GetKeyRef().GetItemName();
            item->FrameMove(0.0f);
            m_services.SetFocusedItem(name);
            if (!item->IsVisible()) continue;
            // Items already being picked, or disabled, are not taken twice; an item the pick did not
            // take has its scripts run once per call.
            if (m_services.IsItemActive(name) && !item->IsDisabled() && !IsPendingPick(item)) {
                // A failed pick runs the item's focused scripts, at most once per item per call,
                // because of the scripted set.
                if (!PickItem(item, false) && scripted.insert(item).second) m_services.ApplyFocusedItemScripts();
                PutPickedItemToInventory();
                m_services.SetFocusedItem(name);
            }
            // Each non-door item is click-used at most once per call; a rejected click does not
            // enter the set and may be tried in later passes.
            if (clicked.count(item) == 0 && !IsDoorItem(item)) {
                if (m_services.IsUseOnSelf(name)) {
                    if (item->OnClickUse()) {
                        clicked.insert(item);
                        m_services.OnClickAtFocusedItem();
                        progress = true;
                    }
                } else {
                    m_services.GetFocusedItemAbout();
                }
            }
            if (progress) break;
            const std::string used = item->GetUsedItem();
            // Only a use the target accepts spends the key and counts as progress.
            if (item->IsLocked() && !used.empty() && m_services.InventoryHasItem(used) &&
                m_services.CanUseItemOn(used, item->GetKeyRef()) && item->ApplyItem(used)) {
                // The key leaves the inventory and comes back only when it is marked not to vanish
                // on apply.
                CSpyItem* key = m_services.RemoveFromInventory(used);
                m_services.OnApplyItemToFocusedItem(used);
                if (key != nullptr && key->IsNotVanishOnApply()) m_services.AddToInventory(key);
                progress = true;
            }
        }
        // A pass with no progress ends the loop early.
        if (!progress) break;
    }
    RefreshForPersonage();
    // Counted on each call that gets this far, whether or not anything was solved.
    if (m_propertys.canSolve) ++m_solveCount;
}

// True when each item of the group sits at its start position shifted by the room offset, compared
// exactly; an empty group gives true and an unknown group is logged and gives false.
bool CRoomBase::CheckItemsFoundInOrigPlace(const std::string& group) {
    const CSpyItemManager::Group* items = m_items.GetGroup(group);
    if (items == nullptr) {
        log_printf("%s: %s %s", "CRoomBase::CheckItemsFoundInOrigPlace", "&listItems != NULL",
                   log_fileLine(__FILE__, __LINE__));
        return false;
    }
    for (const CSpyItem* item : *items) {
        const aVector2 start = item->GetStartPos();
        const aVector2 pos = item->GetPos();
        if (start.x + m_pos.x != pos.x || start.y + m_pos.y != pos.y) return false;
    }
    return true;
}
