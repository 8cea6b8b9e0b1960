/*
 * Runs the stained-table room. After loading, the stain count and the towel's wet stages come from
 * room.ini or from the numbered items present, each stain gets its own count of dabs left, and
 * each towel stage gets its drop place. A click with the towel on the bowl wets it fully. A click
 * on a stain spends one wet dab and one of that stain's dabs, puts the towel stage that matches
 * m_wetDabs on the cursor, and hides a stain with no dabs left before running CheckClean. When no
 * stain is visible the table is clean and the win item shows. Putting the towel back and its faint
 * copy use the recipe room's static helpers.
 */
#include "Rooms/Puzzles/CoffeeStainTable.h"

#include <algorithm>
#include <limits>
#include <string>

#include "Dialogs/CInGameInterface.h"
#include "Rooms/Puzzles/CoffeeStain.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_resmanager.h"
#include "items/CSpyItem.h"
#include "sound/a_sound.h"

namespace {

constexpr const char* kTowelDry = "MSG_TOWEL_DRY";

}  // namespace

CoffeeStainTable::CoffeeStainTable() { m_propertys.canSolve = true; }

void CoffeeStainTable::Play(aSound* sound) {
    if (sound != nullptr) sound->play(false, -1.0f, -2.0f);
}

// ---- loading

void CoffeeStainTable::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    // Acts only while the room is still loading and its resources are all in.
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    m_transform.Set(&m_pos, &m_scale);
    m_moistenSound = GetSound("cs_rag_moisten");
    m_workSound = GetSound("cs_rag_work");
    m_stainCount = m_dabsPerStain = m_dabsPerMoistening = 0;
    m_stains.clear();
    m_towels.clear();
    m_towelPlaces.clear();
    m_win = nullptr;

    // Without its options the table takes as many stains and wet stages as it has items, three dabs a
    // stain, and shows the cup its own items are made for when it is clean.
    const auto numbered = [this](const std::string& prefix) {
        int32_t n = 0;
        while (n < kMaxCount && m_items.FindItem(prefix + std::to_string(n + 1)) != nullptr) ++n;
        return n;
    };
    const int32_t stains = numbered("STAIN"), wetStages = numbered("TOWEL_WET");
    cRoomValues values(*this, m_roomIni);
    // The defaults written into the section are at least 1, even when no numbered items were
    // found.
    values.Section("OPTIONS", {{"staincount", std::to_string(std::max<int32_t>(stains, 1))},
                               {"dabtowel", std::to_string(std::max<int32_t>(wetStages, 1))},
                               {"dabstain", "3"},
                               {"winitem", "CLEAN_CUP"}});
    // Without a usable count the room takes as many stains and wet stages as it has items; a
    // stain may go at the first dab.
    m_stainCount = values.Int("staincount", stains, 1, kMaxCount);
    m_dabsPerMoistening = values.Int("dabtowel", wetStages, 1, kMaxCount);
    m_dabsPerStain = values.Int("dabstain", 0, 0, kMaxCount);
    if (const std::string win = values.Item("winitem", "CLEAN_CUP"); !win.empty()) m_win = GetItem(win);
    // Stains and towel stages by their numbers, so that a missing one never shifts the others.
    for (int32_t i = 1; i <= m_stainCount; ++i) m_stains.push_back(GetItem("STAIN" + std::to_string(i)));
    // The wet stages fill indices 0 to dabtowel - 1, from least to most wet, and TOWEL_DRY goes
    // last at index dabtowel; with dabtowel 3, m_towels holds four entries.
    for (int32_t i = 1; i <= m_dabsPerMoistening; ++i) m_towels.push_back(GetItem("TOWEL_WET" + std::to_string(i)));
    m_towels.push_back(GetItem("TOWEL_DRY"));
    for (const CSpyItem* towel : m_towels) {
        // Kept parallel to m_towels, so a stage index selects both; an entry is null when the
        // towel or its place is missing.
        m_towelPlaces.push_back(towel != nullptr ? m_items.FindItem("PLACE_" + towel->GetKeyRef().GetItemName()) : nullptr);
    }
    // Without its pair the room takes the note its own story hands over.
    // The note is an item carried in from another room, by its name.
    values.Section("Pair", {{"NOTE", "COFFEE_NOTE"}});
    m_hasPair = true;
    m_note = values.ItemByName("NOTE", "COFFEE_NOTE");
    m_bowl = GetItem("BOWL");
    m_anim = m_items.FindItem("ANIM");
    m_bubbles = m_items.FindItem("#H_BUBBLES1");
    // One dab count per stain, each starting at dabs per stain.
    m_dabsLeft.assign(static_cast<std::size_t>(m_stainCount), m_dabsPerStain);
    m_inited = true;
}

void CoffeeStainTable::Reset() {
    // Does nothing until AfterLoadInit has run and the room has reached ROOM_INITED; the towel
    // starts dry again.
    if (!m_inited || m_state < ROOM_INITED) return;
    m_clean = false;
    m_wetDabs = 0;
    m_dabsLeft.assign(static_cast<std::size_t>(m_stainCount), m_dabsPerStain);
    m_propertys.canSolve = true;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, true);
    m_hintStage = 1;
    CRoomBase::Reset();
}

void CoffeeStainTable::Enter(CSpyItem* entryItem) {
    CRoomBase::Enter(entryItem);
    // Runs on every entry, so the note is removed again if the player is carrying it.
    if (m_hasPair && !m_note.empty()) Services().RemoveFromInventory(m_note);
    if (m_bubbles != nullptr && m_anim != nullptr) m_bubbles->SetPos(m_anim->GetPos(), true);
}

// ---- play

int32_t CoffeeStainTable::TowelStage(const CSpyItem* item) const {
    if (item == nullptr) return -1;
    for (std::size_t i = 0; i < m_towels.size(); ++i) {
        if (m_towels[i] == item) return static_cast<int32_t>(i);
    }
    return -1;
}

void CoffeeStainTable::SwapTowel(CSpyItem* held, int32_t stage) {
    // An out-of-range stage or a missing towel item leaves the held towel on the cursor unchanged.
    if (stage < 0 || static_cast<std::size_t>(stage) >= m_towels.size()) return;
    CSpyItem* towel = m_towels[static_cast<std::size_t>(stage)];
    if (towel == nullptr) return;
    held->SetVisible(false);
    towel->SetVisible(true);
    SetCursorItem(towel, nullptr, nullptr);
}

void CoffeeStainTable::OnClickWithCursorItem(float dt) {
    CSpyItem* held = m_cursorItem;
    if (held == nullptr || m_clean) {
        CRoomBase::OnClickWithCursorItem(dt);
        return;
    }
    const int32_t stage = TowelStage(held);
    // A held item that is not a towel stage is neither used nor passed to the base class.
    if (stage < 0) return;
    if (m_focusedItem != nullptr && m_mouseClicked) {
        if (m_bowl != nullptr && m_focusedItem == m_bowl) {
            // The towel gets all its wet dabs; with dabtowel 3 the cursor takes index 2,
            // TOWEL_WET3, the wettest stage.
            m_wetDabs = m_dabsPerMoistening;
            SwapTowel(held, m_wetDabs - 1);
            Play(m_moistenSound);
            return;
        }
        if (m_wetDabs <= 0) {
            ShowMessage(kTowelDry);
        } else {
            for (std::size_t i = 0; i < m_stains.size(); ++i) {
                CSpyItem* stain = m_stains[i];
                // Only the focused stain, if it is not locked, takes the dab.
                if (stain == nullptr || stain != m_focusedItem || stain->IsLocked()) continue;
                Play(m_workSound);
                int32_t& left = m_dabsLeft[i];
                if (left > 0) --left;
                --m_wetDabs;
                // With dabtowel 3, a full towel goes to TOWEL_WET2, then TOWEL_WET1, and after the
                // third dab TOWEL_DRY at index 3 together with the dry message.
                if (m_wetDabs > 0) {
                    SwapTowel(held, m_wetDabs - 1);
                } else {
                    SwapTowel(held, m_dabsPerMoistening);
                    ShowMessage(kTowelDry);
                }
                if (left > 0 && m_dabsPerStain > 0) {
                    // The stain fades step by step: with dabstain 3, each step is 255 / 3 = 85, so
                    // 2 dabs left gives alpha 170 and 1 gives 85. With dabstain 0 the stain goes
                    // at the first dab.
                    stain->SetColor(ColorWithAlpha(0x00FFFFFFu, static_cast<uint32_t>((255 / m_dabsPerStain) * left)), false);
                } else {
                    stain->SetVisible(false);
                    stain->SetDisabled(true);
                    CheckClean();
                }
                return;
            }
        }
    }
    // A click on nothing usable puts the towel back only when it is over its drop place; otherwise
    // the click is consumed without effect.
    if (m_mouseClicked) {
        if (CoffeeStain::IsOverDropPlace(held, m_towelPlaces[static_cast<std::size_t>(stage)], m_transform)) {
            SetCursorItem(nullptr, nullptr, nullptr);
            held->SetPos(m_transform.ToScreen(held->GetStartPos()), true);
            held->SetVisible(true);
            m_systemCursorInView = true;
        }
        return;
    }
    CRoomBase::OnClickWithCursorItem(dt);
}

void CoffeeStainTable::CheckClean() {
    // A missing stain counts as gone; any visible stain keeps the table unclean.
    for (const CSpyItem* stain : m_stains) {
        if (stain != nullptr && stain->IsVisible()) return;
    }
    m_clean = true;
    CSpyItem* held = m_cursorItem;
    SetCursorItem(nullptr, nullptr, nullptr);
    // A towel on the cursor returns to its start position but stays hidden.
    if (held != nullptr && TowelStage(held) >= 0) {
        held->SetPos(m_transform.ToScreen(held->GetStartPos()), true);
        held->SetVisible(false);
        m_systemCursorInView = true;
    }
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
    if (m_win != nullptr) m_win->SetVisible(true);
}

void CoffeeStainTable::RenderItems() {
    CRoomBase::RenderItems();
    CSpyItem* held = m_cursorItem;
    const int32_t stage = TowelStage(held);
    // With nothing held, TowelStage returns -1, so the drop-place list is indexed only for a real
    // stage.
    if (stage < 0) return;
    if (CoffeeStain::IsOverDropPlace(held, m_towelPlaces[static_cast<std::size_t>(stage)], m_transform)) {
        CoffeeStain::DrawDropGhost(held, m_transform, m_alpha, 0.3f);
    }
}

// ---- hints and solving

void CoffeeStainTable::ShowHint() {
    // The first call only shows the message; later calls also raise the hint count. UpdateHints
    // runs every time, and the stage stops at the largest int32.
    ShowMessage("HINT_MSG");
    if (m_hintStage > 1 && m_interface != nullptr) {
        m_interface->panel.SetHintsCount(m_interface->panel.GetHintsCount() + 1);
    }
    UpdateHints();
    if (m_hintStage < std::numeric_limits<int32_t>::max()) ++m_hintStage;
}

void CoffeeStainTable::Solve() {
    // Hides and disables every stain and towel stage, so CheckClean finds nothing visible and
    // finishes the table; an already clean or not-ready room is left alone.
    if (!m_inited || m_state < ROOM_IDLE || m_clean) return;
    for (CSpyItem* stain : m_stains) {
        if (stain == nullptr) continue;
        stain->SetVisible(false);
        stain->SetDisabled(true);
    }
    for (CSpyItem* towel : m_towels) {
        if (towel == nullptr) continue;
        towel->SetVisible(false);
        towel->SetDisabled(true);
    }
    CheckClean();
}

// ---- saving

aPayloadWriter& CoffeeStainTable::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    out.writeFlag(m_clean);
    // No count is written, so LoadSelf relies on the stain count of the current settings.
    for (int32_t left : m_dabsLeft) out.writeInt(left);
    out.writeInt(m_wetDabs);
    return out;
}

aPayloadReader& CoffeeStainTable::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    aPayloadReader block = TakePuzzleBlock(in);
    const bool clean = block.readFlag();
    // The values fill the list the settings size; a block made for another count is refused.
    std::vector<int32_t> left(m_dabsLeft.size(), 0);
    bool valid = true;
    for (int32_t& value : left) {
        value = block.readInt();
        // Each value must lie between 0 and the dabs per stain, and the wet dabs between 0 and the
        // dabs per moistening; otherwise nothing is stored and the room keeps its current state.
        valid = valid && value >= 0 && value <= m_dabsPerStain;
    }
    const int32_t wet = block.readInt();
    valid = valid && wet >= 0 && wet <= m_dabsPerMoistening;
    if (!AcceptPuzzleBlock(*this, "CoffeeStainTable::LoadSelf", block, valid)) return in;
    m_clean = clean;
    m_dabsLeft = std::move(left);
    m_wetDabs = wet;
    return in;
}
