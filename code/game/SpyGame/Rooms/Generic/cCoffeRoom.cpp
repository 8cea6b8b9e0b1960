#include "Rooms/Generic/cCoffeRoom.h"

#include <algorithm>
#include <cmath>

#include "Rooms/Generic/cGenericRooms.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_resmanager.h"
#include "sound/a_sound.h"
#include "util/a_string.h"

namespace {

// The seconds still needed by a target's progress text (negative when full).
double remaining(const std::string& userData) { return string_atof(userData.c_str()); }

bool isFull(const std::string& userData) { return !userData.empty() && remaining(userData) < 0.0; }

// The longest fill a cup can take, in seconds (and the largest tilt step).
constexpr float kMaxSeconds = 3600.0f;

}  // namespace

cCoffeRoom::cCoffeRoom() { m_propertys.showBadClickSigns = false; }

bool cCoffeRoom::IsTarget(const CSpyItem* item) const {
    return item != nullptr && !m_cupGroup.empty() && item->GetGroupRef() == m_cupGroup;
}

void cCoffeRoom::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    m_cup = nullptr;
    m_fillSound = nullptr;
    m_cupGroup.clear();
    m_animSuffix.clear();
    m_fillTime = 1.0f;
    m_angleDelta = 1.0f;
    // Without a home list the cup goes home by a right click only.
    cRoomValues values(*this, m_roomExtIni);
    values.Section("AutoHotSpotAndReturn");
    m_autoHome.Load(*this, values);
    // A key left out or misspelt plays on as the shelf close-up ships it, with a line that names it.
    values.Section("Settings", {{"CoffeCup", "Cup"},
                                {"CupGroupName", "Mugs"},
                                {"FillCupTime", "2"},
                                {"AngleDelta", "0.4"},
                                {"snd_fill_cup", "pour"}});
    // The cup and the mugs must be the room's: a name of neither plays on the shelf's own.
    const std::string cup = values.Item("CoffeCup", "Cup");
    if (!cup.empty()) m_cup = GetItem(cup);
    m_cupGroup = values.ItemGroup("CupGroupName", "Mugs");
    m_fillTime = values.Float("FillCupTime", 2.0f, kAboveZero, kMaxSeconds);
    m_angleDelta = values.Float("AngleDelta", 0.4f, kAboveZero, kMaxSeconds);
    m_fillSound = values.Sound("snd_fill_cup", "pour");
    // The animation of a full mug is the item of the mug's name and the suffix (or it and "1").
    const auto animates = [this](const std::string& suffix) {
        for (std::size_t i = 0; i < m_items.GetItemCount(); ++i) {
            const CSpyItem* mug = m_items.GetItemAt(i);
            if (mug->GetGroupRef() != m_cupGroup) continue;
            const std::string name = mug->GetKeyRef().GetItemName() + suffix;
            if (m_items.HasItem(name) || m_items.HasItem(name + "1")) return true;
        }
        return false;
    };
    m_animSuffix = values.Name("Animation", "", Need::Optional, ValueKind::Other, "animation of a mug", animates);
}

void cCoffeRoom::ReturnCup() {
    if (m_cup == nullptr || m_cursorItem != m_cup) return;
    SetCursorItem(nullptr, nullptr, nullptr);
    const aVector2 start = m_cup->GetStartPos();
    m_cup->SetPos(aVector2{start.x + m_pos.x, start.y + m_pos.y}, false);
    m_cup->SetInInventory(false);
    m_cup->SetVisible(true);
    m_cup->SetShadowVisible(true);
}

void cCoffeRoom::SetCupFull(CSpyItem* target) {
    if (target == nullptr || target->GetUserData() == kFull) return;
    target->SetUserData(kFull);
    // A full target is done: its hint stops and the hints point at what is left.
    StopHintForItem(target);
    UpdateHints();
    if (m_animSuffix.empty()) return;
    const std::string name = target->GetKeyRef().GetItemName() + m_animSuffix;
    for (const std::string& animName : {name, name + "1"}) {
        if (!m_items.HasItem(animName)) continue;
        CSpyItem* anim = m_items.FindItem(animName);
        anim->SetVisible(true);
        anim->PlayAnim(true);
    }
}

bool cCoffeRoom::CheckAllCupsFull() {
    for (std::size_t i = 0; i < m_items.GetItemCount(); ++i) {
        const CSpyItem* item = m_items.GetItemAt(i);
        if (IsTarget(item) && !isFull(item->GetUserData())) return false;
    }
    ReturnCup();
    if (m_cup != nullptr) m_cup->SetAngle(0.0f, false);
    if (m_fillSound != nullptr) m_fillSound->stop();
    return true;
}

void cCoffeRoom::OnClickWithCursorItem(float dt) {
    CRoomBase::OnClickWithCursorItem(dt);
    if (m_cup == nullptr) return;
    if (m_cursorItem != nullptr && m_autoHome.TryReturn(*this, m_cursorItem)) return;
    bool pouring = false;
    bool start = false;
    if (m_cursorItem != nullptr && m_cursorItem == m_cup) {
        const int right = genericrooms::ButtonState(1);
        if (right == A_INPUT_PRESSED || right == A_INPUT_HELD) {
            ReturnCup();
            return;
        }
        CSpyItem* target = m_focusedItem;
        pouring = IsTarget(target) && (genericrooms::ButtonDown(0) || genericrooms::ButtonPressed(0));
        if (pouring) {
            const float angle = m_cup->GetAngle();
            start = angle == 0.0f;
            // A target never poured needs the whole fill time, also when the tilted cup slides onto
            // it straight from another target.
            if (target->GetUserData().empty()) target->SetUserData(string_fromFloat(m_fillTime));
            double left = remaining(target->GetUserData());
            if (left < 0.0) {
                SetCupFull(target);
                const std::string used = target->GetUsedItem();
                if (CSpyItem* result = used.empty() ? nullptr : m_items.FindItem(used)) result->SetVisible(true);
                pouring = false;
                CheckAllCupsFull();
                if (genericrooms::ButtonPressed(0)) ShowMessage("MSG_FULLCUP");
            } else {
                left -= dt;
                m_cup->SetAngle(angle + dt / m_angleDelta / m_fillTime, false);
                target->SetUserData(string_fromDouble(left));
            }
        }
    }
    if (m_cursorItem == nullptr) return;
    if (pouring) {
        if (start && m_fillSound != nullptr) m_fillSound->play(false, -1.0f, -2.0f);
        return;
    }
    m_cursorItem->SetAngle(0.0f, false);
    if (m_fillSound != nullptr) m_fillSound->stop();
}

void cCoffeRoom::OnClick(float dt) {
    CRoomBase::OnClick(dt);
    if (m_cup == nullptr || !genericrooms::ButtonPressed(0) || !IsTarget(m_focusedItem)) return;
    ShowMessage(isFull(m_focusedItem->GetUserData()) ? "MSG_FULLCUP" : "MSG_NOCOFECUP");
}

void cCoffeRoom::Solve() {
    if (m_cup == nullptr) {
        CRoomBase::Solve();
        return;
    }
    if (m_state != ROOM_ACTIVE) return;
    for (std::size_t i = 0; i < m_items.GetItemCount(); ++i) {
        CSpyItem* target = m_items.GetItemAt(i);
        if (!IsTarget(target)) continue;
        SetCupFull(target);
        const std::string used = target->GetUsedItem();
        CSpyItem* result = used.empty() ? nullptr : m_items.FindItem(used);
        if (result != nullptr && !result->IsInInventory()) result->SetVisible(true);
    }
    if (CheckAllCupsFull()) return;
    CRoomBase::Solve();
}

void cCoffeRoom::UpdateHints() {
    CRoomBase::UpdateHints();
    if (m_cup == nullptr) return;
    std::vector<std::string>& quest = HintLists()[0];
    const auto cup = std::find(quest.begin(), quest.end(), m_cup->GetKeyRef().GetItemName());
    if (cup != quest.end()) quest.erase(cup);
    for (std::size_t i = 0; i < m_items.GetItemCount(); ++i) {
        const CSpyItem* target = m_items.GetItemAt(i);
        if (!IsTarget(target)) continue;
        // A full target has nothing left to do.
        if (isFull(target->GetUserData())) continue;
        const std::string used = target->GetUsedItem();
        const CSpyItem* result = used.empty() ? nullptr : m_items.FindItem(used);
        if (result != nullptr && !result->IsInInventory()) quest.push_back(target->GetKeyRef().GetItemName());
    }
}

void cCoffeRoom::RenderItems() {
    CRoomBase::RenderItems();
    m_autoHome.DrawHomePreview(*this, m_cursorItem);
}
