#pragma once

// A small puzzle room that exists for the tests and the fuzz target only (the room factory never
// makes it): a row of tiles in shuffled order, put in order by clicking two tiles to swap them. It
// follows the puzzle rules of Rooms/Kit/cPuzzleShared.h, so the kit's tests check them on it.
//
// room.ini [KitPuzzle]: Tiles = the tile items in their solved order; Ghost = an item name looked
// up once and used every frame when present (a missing one shows the one log line).
// Items: the tiles, "WINPUZZLE" (shown when solved). Sounds: "tile_click", "tile_right" (a tile
// reached its own slot). Slot s lies at room point (10 + 30 s, 10).
//
// Block after the base record: tile names (string vector), order (int vector: the tile in each
// slot), selected slot (int32, -1 none), solved (flag).

#include <algorithm>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/CRoomServices.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "items/CSpyItem.h"
#include "sound/a_sound.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"

class CKitPuzzle : public CRoomBase {
public:
    static const char* GetClassStaticName() { return "KitPuzzle"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override {
        CRoomBase::AfterLoadInit(evidenceBox, invCards);
        if (m_state != ROOM_INITED) return;
        m_tileNames.clear();
        m_tiles.clear();
        if (!m_roomIni.selectSection("KitPuzzle")) {
            log_printf("%s(). Room '%s', %s", "KitPuzzle::AfterLoadInit", m_name.c_str(), "Don't find SETTINGS!");
            return;
        }
        m_roomIni.getKeyList("Tiles", m_tileNames);
        const std::string ghost = m_roomIni.getKeyDef("Ghost", "");
        for (const std::string& name : m_tileNames) m_tiles.push_back(GetItem(name));
        m_ghost = ghost.empty() ? nullptr : GetItem(ghost);
        m_win = GetItem("WINPUZZLE");
        m_click = GetSound("tile_click");
        m_right = GetSound("tile_right");
    }

    void Reset() override {
        CRoomBase::Reset();
        if (m_state < ROOM_IDLE) return;
        m_order.resize(m_tiles.size());
        for (size_t i = 0; i < m_order.size(); ++i) m_order[i] = static_cast<int32_t>(i);
        RandomShuffle(m_order);
        m_selected = -1;
        m_solved = false;
        m_propertys.canSolve = true;
        if (m_win != nullptr) m_win->SetVisible(false);
        Place();
    }

    int32_t FrameMove(float dt, bool frozen) override {
        if (IsActive() && m_ghost != nullptr) m_ghost->SetAlpha(0.5f, false);
        return CRoomBase::FrameMove(dt, frozen);
    }

    void OnClick(float dt) override {
        ++clickSlotCalls;
        const int32_t slot = m_mouseClicked && !m_solved ? SlotOf(m_focusedItem) : -1;
        if (slot < 0) {
            CRoomBase::OnClick(dt);
            return;
        }
        if (m_selected < 0) {
            m_selected = slot;
        } else {
            std::swap(m_order[static_cast<size_t>(m_selected)], m_order[static_cast<size_t>(slot)]);
            const bool right = m_order[static_cast<size_t>(slot)] == slot;
            m_selected = -1;
            Place();
            if (aSound* s = right ? m_right : m_click) s->play(false, -1.0f, -2.0f);
            if (std::is_sorted(m_order.begin(), m_order.end())) Finish();
            return;
        }
        if (m_click != nullptr) m_click->play(false, -1.0f, -2.0f);
    }

    void Solve() override {
        CRoomBase::Solve();
        if (m_solved || m_state != ROOM_ACTIVE) return;
        std::sort(m_order.begin(), m_order.end());
        m_selected = -1;
        Place();
        Finish();
    }

    void ShowHint() override { ShowHintText(); }

    void RenderItems() override {
        CRoomBase::RenderItems();
        // A faint copy of the selected tile, a little below and to the right.
        if (m_selected < 0) return;
        CSpyItem* tile = m_tiles[static_cast<size_t>(m_order[static_cast<size_t>(m_selected)])];
        if (tile == nullptr) return;
        const aVector2 p = tile->GetPos();
        tile->RenderAt(aVector2{p.x + 4.0f, p.y + 4.0f}, 0x40FFFFFFu);
    }

    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override {
        CRoomBase::SaveSelf(system, out);
        SaveStringVector(out, m_tileNames);
        SaveIntVector(out, m_order);
        out.writeInt(m_selected);
        out.writeFlag(m_solved);
        return out;
    }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override {
        CRoomBase::LoadSelf(system, in);
        if (!in.ok()) return in;
        aPayloadReader block = TakePuzzleBlock(in);
        std::vector<std::string> names;
        std::vector<int32_t> order;
        LoadStringVector(block, names);
        LoadIntVector(block, order);
        const int32_t selected = block.readInt();
        const bool solved = block.readFlag();
        std::vector<int32_t> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        bool valid = names == m_tileNames && order.size() == m_tiles.size() && (selected == -1 || IndexIn(selected, order.size()));
        for (size_t i = 0; valid && i < sorted.size(); ++i) valid = sorted[i] == static_cast<int32_t>(i);
        if (!AcceptPuzzleBlock(*this, "KitPuzzle::LoadSelf", block, valid)) return in;
        m_order = std::move(order);
        m_selected = selected;
        m_solved = solved;
        Place();
        return in;
    }

    const std::vector<int32_t>& Order() const { return m_order; }
    int32_t Selected() const { return m_selected; }
    bool Solved() const { return m_solved; }
    // How often the base frame reached the click slot.
    int clickSlotCalls = 0;

private:
    int32_t SlotOf(const CSpyItem* item) const {
        if (item == nullptr) return -1;
        for (size_t s = 0; s < m_order.size(); ++s) {
            if (m_tiles[static_cast<size_t>(m_order[s])] == item) return static_cast<int32_t>(s);
        }
        return -1;
    }
    void Place() {
        for (size_t s = 0; s < m_order.size(); ++s) {
            CSpyItem* tile = m_tiles[static_cast<size_t>(m_order[s])];
            if (tile == nullptr) continue;
            const aVector2 room{10.0f + 30.0f * static_cast<float>(s), 10.0f};
            tile->SetPos(aVector2{m_pos.x + m_scale.x * room.x, m_pos.y + m_scale.y * room.y}, true);
        }
    }
    void Finish() {
        m_solved = true;
        m_propertys.canSolve = false;
        Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
        if (m_win != nullptr) m_win->SetVisible(true);
    }

    std::vector<std::string> m_tileNames;
    std::vector<CSpyItem*> m_tiles;
    CSpyItem* m_ghost = nullptr;
    CSpyItem* m_win = nullptr;
    aSound* m_click = nullptr;
    aSound* m_right = nullptr;
    std::vector<int32_t> m_order;
    int32_t m_selected = -1;
    bool m_solved = false;
};
