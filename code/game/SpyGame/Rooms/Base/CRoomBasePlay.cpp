// A playing room's frame and everything the mouse does in it: the item under the mouse, clicks,
// the item carried on the mouse, the timed pick animation and handing picked items over.

#include "Personages/CPersonage.h"
#include "Personages/CPersonagesManager.h"
#include "Dialogs/CInGameInterface.h"
#include "Rooms/Common/CInvCards.h"
#include "Rooms/Common/CInvDockets.h"
#include "Rooms/Base/CRoomBase.h"
#include "Rooms/CRoomsManager.h"
#include "a_application.h"
#include "a_input_server.h"
#include "items/CSpyItemDoor.h"
#include "items/CSpyItemZoomRoom.h"
#include "sound/a_sound.h"

namespace {

// A pick animation grows its timer by dt times this from 1.0; it fades from 2.0 and ends above 3.0.
constexpr float kPickSpeed = 1.3f;
// Starting at 1.0 and gaining 1.3 per second, a pick reaches the fade at 2.0 after about 0.77 s
// and passes 3.0, where it is handed over, after about 1.54 s.
constexpr float kPickStart = 1.0f;
constexpr float kPickFade = 2.0f;
constexpr float kPickEnd = 3.0f;
// Seconds a hint runs.
constexpr float kHintSeconds = 4.0f;

// A null result, when there is no application, is treated by every caller here as no mouse at all.
aInputServer* inputServer() { return g_application != nullptr ? g_application->getInputServer() : nullptr; }

using Widget = CRoomServices::PanelWidget;

}  // namespace

// ---- small helpers

void CRoomBase::PlayRoomSound(aSound* sound) {
    // An empty slot in the room's sound table is skipped, so callers pass table entries without
    // checking them.
    if (sound != nullptr) sound->play(false, -1.0f, -2.0f);
}

// GetItemUnderCursor uses this to keep disabled doors clickable, so a door the personage may not
// use still answers a click.
bool CRoomBase::IsDoorItem(const CSpyItem* item) { return item != nullptr && item->LeadsToRoom(); }

// Gives the room a door or zoom item leads to, trying the door type first. Any other item gives an
// empty name.
std::string CRoomBase::DoorTarget(CSpyItem* item) {
    if (const auto* door = dynamic_cast<const CSpyItemDoor*>(item)) return door->GetUseRoom();
    if (const auto* zoom = dynamic_cast<const CSpyItemZoomRoom*>(item)) return zoom->GetUseRoom();
    return std::string();
}

// Stores the mouse position and whether button 0 is pressed. With no input server it stores -1,-1
// and no click, so a frame without input never counts as a click.
void CRoomBase::ReadMouse() {
    const aInputServer* input = inputServer();
    if (input == nullptr) {
        m_mouseX = m_mouseY = -1;
        m_mouseClicked = false;
        return;
    }
    int x = 0;
    int y = 0;
    input->getMousePos(x, y);
    m_mouseX = x;
    m_mouseY = y;
    m_mouseClicked = input->getButtonState(0) == A_INPUT_PRESSED;
}

// Tests only the position ReadMouse last stored and reads nothing itself, so callers read the
// mouse first.
bool CRoomBase::MouseInView() const {
    return m_view.Contains(static_cast<int16_t>(m_mouseX), static_cast<int16_t>(m_mouseY));
}

// A linear search, since only a few picks are animating at any one time.
bool CRoomBase::IsPendingPick(const CSpyItem* item) const {
    for (const PendingPick& p : m_pendingPicks) {
        if (p.item == item) return true;
    }
    return false;
}

// ---- the frame

int32_t CRoomBase::FrameMove(float dt, bool frozen) {
    // An inactive room does no work and just reports its state.
    if (!IsActive()) return m_state;
    // 1.-3.
    ReadMouse();
    m_ambient.Update(dt);
    // Signs lose 2.0 life per second, so a sign started at 1.0 by ShowBadClickSign lasts 0.5 s.
    // Those at or below zero are removed next.
    for (BadClickSign& sign : m_badClickSigns) sign.life -= 2.0f * dt;
    for (auto it = m_badClickSigns.begin(); it != m_badClickSigns.end();) {
        it = it->life <= 0.0f ? m_badClickSigns.erase(it) : it + 1;
    }
    // 4. A change of the current personage binds the room anew.
    CPersonage* current = m_personagesManager != nullptr ? m_personagesManager->GetCurrentPersonage() : nullptr;
    // RefreshForPersonage is expected to bind m_personage, so this runs only on the frame the
    // current personage changes.
    if (current != m_personage) RefreshForPersonage();
    // 5. A locked door that opens itself once it can be unlocked.
    CSpyItem* autoDoor = nullptr;
    // Only the first door that qualifies is taken, so at most one door opens itself each frame.
    for (CSpyItem* door : m_doorItems) {
        if (door->IsLocked() && door->IsAutoActivateOnUnlock() && door->CanUnlock()) {
            autoDoor = door;
            break;
        }
    }
    // 6.-8.
    m_items.FrameMove(dt);
    if (m_cursorItem != nullptr) UpdateCursorItem(dt);
    // The door is clicked only when the services say its use is on itself. A successful click ends
    // the frame before picks and the mouse are handled, and the room may have moved to ROOM_EXIT
    // or ROOM_ZOOM.
    if (autoDoor != nullptr) {
        const std::string& name = autoDoor->GetKeyRef().GetItemName();
        m_services.SetFocusedItem(name);
        if (m_services.IsUseOnSelf(name)) {
            m_focusedItem = autoDoor;
            if (ClickFocusedItem()) return m_state;
        }
    }
    // 9.
    if (frozen) return m_state;
    // 10. Pick animations.
    for (auto it = m_pendingPicks.begin(); it != m_pendingPicks.end();) {
        CSpyItem* item = it->item;
        // The frame step is scaled by kPickSpeed; see the constants at the top.
        it->timer += dt * kPickSpeed;
        if (it->timer > kPickEnd) {
            // One item waits for the investigation at a time; another that ends in the same frame
            // is handed over in a later one.
            if (item->IsInventoryItem() && m_state == ROOM_PICKED) {
                // Its timer keeps growing past kPickEnd while it waits, so it is handed over on
                // the first frame after the room leaves ROOM_PICKED.
                ++it;
                continue;
            }
            // The entry is erased before the scripts run, and erase returns the next position, so
            // the loop goes on without skipping an entry.
            it = m_pendingPicks.erase(it);
            m_services.SetFocusedItem(item->GetKeyRef().GetItemName());
            m_services.ApplyFocusedItemScripts();
            if (item->IsInventoryItem()) {
                m_state = ROOM_PICKED;
                m_pickedItem = item;
                // The fade drove the alpha towards zero, so the start colour is put back before
                // the item is shown for investigation.
                item->SetColor(item->GetStartColor(), false);
                // Clears the block widget that PickItem may have shown when it set ROOM_PICKING.
                m_services.ShowWidget(Widget::BlockWidget, false);
            } else {
                item->SetInInventory(true);
            }
            continue;
        }
        if (it->timer >= kPickFade) {
            // Worked example: a start alpha of 255 at timer 2.5 gives 255 * 0.5 = 127.5, truncated
            // to 127. At 3.0 it reaches 0. Only the top byte changes and the RGB bytes are kept.
            const uint32_t startAlpha = item->GetStartColor() >> 24;
            const auto alpha = static_cast<uint32_t>(static_cast<float>(startAlpha) * (kPickEnd - it->timer));
            item->SetColor((item->GetColor() & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24), false);
        }
        ++it;
    }
    // 11. Hints age and stop after their time.
    for (auto& hint : m_activeHints) hint.second += dt;
    for (auto it = m_activeHints.begin(); it != m_activeHints.end();) {
        CSpyItem* item = it->first;
        const bool done = it->second >= kHintSeconds;
        // The iterator moves on before StopHintForItem runs, so the loop still holds a valid
        // position if stopping the hint removes its entry.
        ++it;
        if (done) StopHintForItem(item);
    }
    // 12. The mouse, unless it is over the message window or the panel.
    if (m_state == ROOM_ACTIVE) {
        // An automatic pick may switch the room to ROOM_PICKED or ROOM_PICKING, which is why the
        // state is tested again.
        ProcessAutoPickItems();
        if (m_state == ROOM_ACTIVE) {
            // Without an interface neither test holds, so the whole screen counts as the room.
            const bool overMessage = m_interface != nullptr && m_interface->message.IsPointInside(m_mouseX, m_mouseY);
            const bool overPanel = m_interface != nullptr && m_interface->panel.IsPointOverPanel(m_mouseX, m_mouseY);
            if (!overMessage && !overPanel) {
                // The focused item is computed afresh each frame. Over the message window or the
                // panel it is cleared instead, so no stale item takes a click there.
                m_focusedItem = GetItemUnderCursor();
                if (m_cursorItem != nullptr) {
                    // A right click puts an item taken from the strip back there, unless the
                    // room takes clicks as its own moves. The room's own tools go back by the
                    // room's own clicks (their place, or a right click where the room says so).
                    const aInputServer* input = inputServer();
                    // The && chain calls ReturnCursorItem only after every other test passes. If
                    // it fails, the right click falls through to the normal handling of the
                    // carried item.
                    const bool putBack = m_propertys.showBadClickSigns && !m_cursorItem->IsCursorItem() && input != nullptr &&
                                         input->getButtonState(1) == A_INPUT_PRESSED && MouseInView() &&
                                         ReturnCursorItem();
                    if (!putBack) OnClickWithCursorItem(dt);
                } else {
                    OnClick(dt);
                }
            } else {
                m_focusedItem = nullptr;
            }
        }
    }
    return m_state;
}

// Returns null outside ROOM_ACTIVE and reads the mouse again, so it can be called on its own.
CSpyItem* CRoomBase::GetItemUnderCursor() {
    if (m_state != ROOM_ACTIVE) return nullptr;
    ReadMouse();
    if (!MouseInView()) return nullptr;
    // The top-most visible item that its HitTest says is under the mouse (the carried one passed
    // over); the boxes spare asking the items far from the mouse.
    CSpyItem* top = m_hitBoxes.Pick(m_items, m_mouseX, m_mouseY, m_cursorItem);
    // A disabled item (a paper in flight, an item being picked) takes no click: the items below it
    // are asked on, from the top. A door the personage may not use is disabled but still answers.
    const auto takesNoClick = [](const CSpyItem* item) { return item->IsDisabled() && !IsDoorItem(item); };
    // Usual case: the top item takes the click, or nothing is under the mouse.
    if (top == nullptr || !takesNoClick(top)) return top;
    // Finds top's slot by scanning from the end. Example: with 5 items and top at index 3, the
    // scan stops at i = 4, the next step makes it 3, and indices 2, 1, 0 are then asked. If top is
    // not found, i reaches 0 and the result is null.
    std::size_t i = m_items.GetItemCount();
    while (i > 0 && m_items.GetItemAt(i - 1) != top) --i;
    if (i > 0) --i;  // top's slot: the items below it follow
    while (i > 0) {
        CSpyItem* item = m_items.GetItemAt(--i);
        // The same skips the hit boxes apply: the carried item and items that are not visible.
        if (item == m_cursorItem || !item->IsVisible()) continue;
        if (item->HitTest(m_mouseX, m_mouseY) && !takesNoClick(item)) return item;
    }
    return nullptr;
}

// ---- clicks

void CRoomBase::OnClick(float /*dt*/) {
    // Empty space gives only the bad-click sound, and only in a room that shows bad-click signs
    // and only for a click inside the view.
    CSpyItem* item = m_focusedItem;
    if (item == nullptr) {
        if (m_propertys.showBadClickSigns && m_mouseClicked && MouseInView()) PlayRoomSound(m_sounds[SOUND_BAD_CLICK]);
        return;
    }
    // Without an item, a click does nothing and the services' focus is left as it is.
    if (!m_mouseClicked) return;
    const std::string& name = item->GetKeyRef().GetItemName();
    m_services.SetFocusedItem(name);
    // A locked item shows the services' bad-use text and goes no further.
    if (item->IsLocked()) {
        ShowMessage(m_services.OnItemBadUse(name));
        return;
    }
    // For an active item, carrying it on the cursor is tried before picking. PickItem refuses
    // items that are neither inventory nor ISpy items, and those fall through to the use checks
    // below.
    if (m_services.IsItemActive(name)) {
        if (item->IsCursorItem() && PickItemToCursor(item)) return;
        if (PickItem(item, true)) return;
    }
    // An item used on itself is clicked. Any other item that is not an inventory item shows its
    // about text, and its hint is stopped and the hints updated.
    if (m_services.IsUseOnSelf(name)) {
        if (ClickFocusedItem()) return;
    } else if (!item->IsInventoryItem()) {
        ShowMessage(m_services.GetFocusedItemAbout());
        StopHintForItem(item);
        UpdateHints();
    }
    // A room that takes clicks as its own moves (its fourth flag cleared) answers them itself.
    if (!m_propertys.showBadClickSigns) return;
    // No failure sound plays over a message sound that is still playing. The item's own bad-click
    // sound comes before the room's.
    aSound* message = m_sounds[SOUND_MESSAGE];
    if (message != nullptr && message->isPlaying()) return;
    aSound* fail = item->GetBadClickUseSound();
    PlayRoomSound(fail != nullptr ? fail : m_sounds[SOUND_BAD_CLICK]);
}

// Used when an item is carried: hovering only moves the services' focus, and a click tries to
// apply the carried item to the focused one.
void CRoomBase::OnClickWithCursorItem(float /*dt*/) {
    if (m_cursorItem == nullptr) return;
    // The carried item's own failure sound is preferred and the room's bad-click sound is the
    // fallback.
    aSound* fail = m_cursorItem->GetBadApplySound();
    if (fail == nullptr) fail = m_sounds[SOUND_BAD_CLICK];
    if (m_focusedItem != nullptr) {
        m_services.SetFocusedItem(m_focusedItem->GetKeyRef().GetItemName());
        if (!m_mouseClicked) return;
        const std::string& held = m_cursorItem->GetKeyRef().GetItemName();
        // Applies only when the services allow the pair and the target accepts it. Otherwise the
        // bad-use text of the carried item, if there is one, is shown under that item's room.
        if (m_services.CanUseItemOn(held, m_focusedItem->GetKeyRef()) && ApplyCursorItem()) return;
        const std::string badUse = m_services.GetItemBadUseText(m_cursorItem->GetKeyRef());
        if (!badUse.empty() && m_interface != nullptr) {
            m_interface->ShowMessage(badUse, m_cursorItem->GetKeyRef().GetRoomName(), true);
        }
    } else if (!m_mouseClicked || !MouseInView()) {
        return;
    }
    // A room that takes clicks as its own moves (its fourth flag cleared) answers them itself.
    if (!m_propertys.showBadClickSigns) return;
    PlayRoomSound(fail);
    ShowBadClickSign(static_cast<float>(m_mouseX), static_cast<float>(m_mouseY));
}

// The target's ApplyItem decides whether the carried item works on it. Only after that do scripts,
// score, message, hint and refresh follow.
bool CRoomBase::ApplyCursorItem() {
    CSpyItem* target = m_focusedItem;
    CSpyItem* held = m_cursorItem;
    if (target == nullptr || held == nullptr) return false;
    const std::string& heldName = held->GetKeyRef().GetItemName();
    if (!target->ApplyItem(heldName)) return false;
    m_services.OnApplyItemToFocusedItem(heldName);
    // Score is added only while m_solveCount is 0.
    if (m_solveCount == 0 && m_interface != nullptr) {
        CDialogSpyGamePanel& panel = m_interface->panel;
        panel.SetScore(panel.GetScore() + m_services.GetItemAddScoreOnApply(held->GetKeyRef()));
    }
    ShowMessage(m_services.GetItemSuccessApplyText(held->GetKeyRef()));
    StopHintForItem(target);
    RefreshForPersonage();
    // A held item flagged not to vanish goes back into the inventory and is not used up.
    if (held->IsNotVanishOnApply()) m_services.AddToInventory(held);
    if (m_cursorImage != nullptr) {
        m_systemCursorInView = true;
        m_cursorImage = nullptr;
    }
    // Clearing the carried item also drops the hotspot and shows the system cursor again.
    SetCursorItem(nullptr, nullptr, nullptr);
    return true;
}

// Fails unless the item's OnClickUse accepts the click. Doors set ROOM_EXIT and zoom items set
// ROOM_ZOOM, both with the target room. Because ProcessAutoPickItems runs only in ROOM_ACTIVE,
// those two skip the automatic picks.
bool CRoomBase::ClickFocusedItem() {
    CSpyItem* item = m_focusedItem;
    if (item == nullptr || !item->OnClickUse()) return false;
    StopHintForItem(item);
    if (dynamic_cast<const CSpyItemDoor*>(item) != nullptr) {
        m_targetRoom = DoorTarget(item);
        m_state = ROOM_EXIT;
    } else if (dynamic_cast<const CSpyItemZoomRoom*>(item) != nullptr) {
        m_targetRoom = DoorTarget(item);
        m_state = ROOM_ZOOM;
    }
    ShowMessage(m_services.GetFocusedItemClickUse());
    m_services.OnClickAtFocusedItem();
    RefreshForPersonage();
    ProcessAutoPickItems();
    return true;
}

// ---- picking

bool CRoomBase::PickItem(CSpyItem* item, bool byClick) {
    // Picks only in ROOM_ACTIVE, and only inventory or ISpy items.
    if (m_state != ROOM_ACTIVE || item == nullptr) return false;
    if (!item->IsInventoryItem() && !item->IsISpyItem()) return false;
    const std::string& name = item->GetKeyRef().GetItemName();
    // Read before SetFocusedItem moves the focus, so it holds the click-use of the previously
    // focused item. It decides the message at the end.
    const std::string callerClickUse = m_services.GetFocusedItemClickUse();
    m_services.SetFocusedItem(name);
    const std::string clickUse = m_services.GetFocusedItemClickUse();
    const std::string about = m_services.GetFocusedItemAbout();

    // An inventory item that is not an ISpy item and is not picked by a click skips the animation
    // and goes straight to ROOM_PICKED.
    if (item->IsInventoryItem() && !item->IsISpyItem() && !byClick) {
        m_pickedItem = item;
        m_services.ApplyFocusedItemScripts();
        m_state = ROOM_PICKED;
    } else {
        // Disabled while animating, so GetItemUnderCursor passes over it. Its stars, shadow and
        // hint are removed before it joins the animated picks at timer 1.0.
        item->SetDisabled(true);
        item->SetMagicStars(false);
        item->SetShadowVisible(false);
        StopHintForItem(item);
        m_pendingPicks.push_back(PendingPick{item, kPickStart});
        if (item->IsInventoryItem()) {
            m_pickedItem = item;
            // An inventory item with no click-use but with about text blocks the room in
            // ROOM_PICKING. Otherwise the room stays active while the animation runs.
            if (clickUse.empty() && !about.empty()) {
                m_services.ShowWidget(Widget::BlockWidget, true);
                m_state = ROOM_PICKING;
            }
        }
    }

    // The item's own pick sound wins. Without one, an ISpy item plays the good-click sound, and an
    // inventory item plays a quest sound, or the clue or card sound for EVIDENCE or INVCARD when
    // those are loaded. An item of both kinds plays both.
    if (aSound* own = item->GetPickSound()) {
        PlayRoomSound(own);
    } else {
        if (item->IsISpyItem()) PlayRoomSound(m_sounds[SOUND_GOOD_CLICK]);
        if (item->IsInventoryItem()) {
            aSound* sound = m_sounds[SOUND_QUEST_PICK];
            if ((clickUse == "EVIDENCE" || clickUse == "EVIDENCE_WT") && m_sounds[SOUND_CLUE] != nullptr) {
                sound = m_sounds[SOUND_CLUE];
            } else if (clickUse == "INVCARD" && m_sounds[SOUND_CARD] != nullptr) {
                sound = m_sounds[SOUND_CARD];
            }
            PlayRoomSound(sound);
        }
    }
    if (callerClickUse == "EVIDENCE") ShowMessage(about);
    // Picking shows the system cursor both inside and outside the view.
    m_systemCursorInView = true;
    m_systemCursorOutside = true;
    UpdateHints();
    return true;
}

// Puts a cursor item on the mouse: it is hidden in the room with its shadow and stars, and its
// pick sound or the cursor-pick sound plays.
bool CRoomBase::PickItemToCursor(CSpyItem* item) {
    if (m_state != ROOM_ACTIVE || item == nullptr || !item->IsCursorItem()) return false;
    m_services.SetFocusedItem(item->GetKeyRef().GetItemName());
    m_services.ApplyFocusedItemScripts();
    aSound* own = item->GetPickSound();
    PlayRoomSound(own != nullptr ? own : m_sounds[SOUND_CURSOR_PICK]);
    item->SetVisible(false);
    item->SetShadowVisible(false);
    item->SetMagicStars(false);
    SetCursorItem(item, nullptr, nullptr);
    StopHintForItem(item);
    return true;
}

// Runs only in ROOM_PICKED and always leaves the room in ROOM_ACTIVE, even with no picked item.
void CRoomBase::PutPickedItemToInventory() {
    if (m_state != ROOM_PICKED) return;
    if (CSpyItem* item = m_pickedItem) {
        item->SetVisible(false);
        item->SetDisabled(false);
        item->SetInInventory(true);
        const std::string& name = item->GetKeyRef().GetItemName();
        if (m_evidenceBox != nullptr) m_evidenceBox->RevealEvidence(name);
        // An investigation card opens on the board and goes into no inventory.
        if (m_invCards != nullptr && m_services.GetItemClickUseText(item->GetKeyRef()) == "INVCARD") {
            if (!m_invCards->OpenNewCard(name, m_investigationName)) {
                log_printf("CRoomBase::PutPickedItemToInventory(). Not open investigation card '%s'.", name.c_str());
            }
        } else if (!m_services.IsUseNone(item->GetKeyRef())) {
            m_services.AddToInventory(item);
        }
        // Pick score counts only while m_solveCount is 0, as with apply score.
        if (m_solveCount == 0 && m_interface != nullptr) {
            CDialogSpyGamePanel& panel = m_interface->panel;
            panel.SetScore(panel.GetScore() + m_services.GetItemAddScoreOnPick(item->GetKeyRef()));
        }
    }
    RefreshForPersonage();
    m_state = ROOM_ACTIVE;
}

// Finishes a pick at once. An inventory item is put into ROOM_PICKED first, because
// PutPickedItemToInventory does nothing in any other state.
void CRoomBase::CompletePick(CSpyItem* item) {
    m_services.SetFocusedItem(item->GetKeyRef().GetItemName());
    m_services.ApplyFocusedItemScripts();
    if (item->IsInventoryItem()) {
        m_pickedItem = item;
        item->SetColor(item->GetStartColor(), false);
        m_state = ROOM_PICKED;
        PutPickedItemToInventory();
    } else {
        item->SetInInventory(true);
    }
}

// Each entry is removed before it is completed, in the order the picks began.
void CRoomBase::FlushPendingPicks() {
    while (!m_pendingPicks.empty()) {
        CSpyItem* item = m_pendingPicks.front().item;
        m_pendingPicks.pop_front();
        CompletePick(item);
    }
}

// Picks at most one item per call: the first in slot order that can auto-pick and is active. The
// services' focus is left on the last item checked.
bool CRoomBase::ProcessAutoPickItems() {
    if (m_state != ROOM_ACTIVE) return false;
    for (std::size_t i = 0; i < m_items.GetItemCount(); ++i) {
        CSpyItem* item = m_items.GetItemAt(i);
        if (!item->CanAutoPick()) continue;
        const std::string& name = item->GetKeyRef().GetItemName();
        m_services.SetFocusedItem(name);
        if (m_services.IsItemActive(name)) return PickItem(item, false);
    }
    return false;
}

// ---- the item on the mouse

bool CRoomBase::ReturnCursorItem() {
    CSpyItem* held = m_cursorItem;
    // Only inventory items go back. The room's own cursor items go to their start position with
    // their shadow, and the rest go through the personage's inventory.
    if (held == nullptr || !held->IsInventoryItem()) return false;
    if (held->IsCursorItem()) {
        // One of the room's own, taken from its place: back there, as leaving the room puts it.
        held->SetInInventory(false);
        if (CScrAdapter<CSpyItem>* adapter = held->GetScrAdapter()) PlaceAtRoomPoint(*adapter, held->GetStartPos());
        held->SetShadowVisible(true);
    } else {
        CPersonage* personage = m_services.Personage();
        // When there is no personage or PutBack refuses, the item stays on the mouse and the call
        // fails.
        if (personage == nullptr || !personage->GetInventory().PutBack(held)) return false;
    }
    SetCursorItem(nullptr, nullptr, nullptr);
    return true;
}

// The block widget is shown exactly while an item is carried.
void CRoomBase::SetCursorItem(CSpyItem* item, CSpyItem* cursorImage, std::shared_ptr<aVector2> hotspot) {
    m_services.ShowWidget(Widget::BlockWidget, item != nullptr);
    m_cursorItem = item;
    m_cursorImage = cursorImage;
    // Without a given image, the services may name a larger item to stand for this one on the
    // cursor. An empty room name in that key means the carried item's room.
    if (item != nullptr && cursorImage == nullptr) {
        const CItemKey key(m_name, item->GetKeyRef().GetItemName());
        const CItemKey big = m_services.GetItemCursorBigItem(key);
        if (!big.GetItemName().empty() && m_roomsManager != nullptr) {
            const std::string& room = big.GetRoomName().empty() ? item->GetKeyRef().GetRoomName() : big.GetRoomName();
            m_cursorImage = m_roomsManager->GetItem(room, big.GetItemName());
        }
        // The services decide whether the system cursor stays visible inside the view while this
        // item is carried.
        m_systemCursorInView = !m_services.GetItemHideCursorInRoom(key);
    } else if (item == nullptr) {
        m_systemCursorInView = true;
        m_systemCursorOutside = true;
    }
    // The hotspot is copied, so later changes by the caller do not move the cursor.
    if (hotspot) {
        m_cursorHotspot = std::make_shared<aVector2>(*hotspot);
    } else {
        m_cursorHotspot.reset();
    }
    // A zero step places the item at the mouse at once, without advancing its animation.
    UpdateCursorItem(0.0f);
}

void CRoomBase::UpdateCursorItem(float dt) {
    if (m_cursorItem == nullptr) return;
    ReadMouse();
    const aVector2 mouse{static_cast<float>(m_mouseX), static_cast<float>(m_mouseY)};
    // With an image and the mouse inside the view, the image follows instead. A given hotspot is
    // added, while the image's own hotspot is subtracted. Example: mouse at 400,300 with its own
    // hotspot 16,16 puts the image at 384,284.
    if (m_cursorImage != nullptr && MouseInView()) {
        // The image moves and animates while hidden; only the cursor drawing shows it.
        aVector2 at{mouse.x, mouse.y};
        if (m_cursorHotspot) {
            at.x += m_cursorHotspot->x;
            at.y += m_cursorHotspot->y;
        } else {
            const aVector2 hot = m_cursorImage->GetCursorHotSpot();
            at.x -= hot.x;
            at.y -= hot.y;
        }
        m_cursorImage->SetPos(at, false);
        m_cursorImage->FrameMoveAsCursorImage(dt);
        return;
    }
    // Otherwise the item itself follows, with its hotspot under the mouse.
    const aVector2 hot = m_cursorItem->GetCursorHotSpot();
    m_cursorItem->SetPos(aVector2{mouse.x - hot.x, mouse.y - hot.y}, false);
    m_cursorItem->FrameMoveObject(dt);
}

// Centres the sign on the point, with life 1.0, which fades out over 0.5 s in FrameMove.
void CRoomBase::ShowBadClickSign(float x, float y) {
    const int halfW = m_badClickImage.GetWidth() / 2;
    const int halfH = m_badClickImage.GetHeight() / 2;
    m_badClickSigns.push_back(BadClickSign{x - static_cast<float>(halfW), y - static_cast<float>(halfH), 1.0f});
}
