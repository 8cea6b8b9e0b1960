/*
 * Runs a strip-swapping puzzle: on entering, the strips are shuffled onto each other's start
 * places, and the player swaps two at a time until each is back home. AfterLoadInit reads the
 * strip prefix, count, win item and speeds from the room settings, together with the pairs that
 * tie each strip to a carried shred item; Enter lays the strips out and takes those shreds out of
 * the inventory. A click selects a strip, and a click on a second one starts two flights that
 * FrameMove advances at a changing speed. CheckStrips locks each strip standing over its home and
 * declares the win once all are locked. ShowHint and Solve reuse the swap and lock steps, and the
 * save block keeps the selection and any flights in progress.
 */
#include "Rooms/Puzzles/ShredderSwap.h"

#include <algorithm>
#include <cmath>

#include "Dialogs/CInGameInterface.h"
#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "Rooms/Kit/cPuzzleHelpers.h"
#include "items/CSpyItem.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"

namespace {

// Tint put on a strip once it is locked in place; Solve uses the same tint.
constexpr uint32_t kLockedColor = 0xFFC0C0C0u;

}  // namespace

// The transform maps room positions to screen points through the room's own position and scale;
// Home relies on it.
ShredderSwap::ShredderSwap() : m_transform(&m_pos, &m_scale) { m_propertys.canSolve = true; }

ShredderSwap::~ShredderSwap() = default;

void ShredderSwap::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    // Nothing below runs unless the room is initialized after the base call.
    if (m_state != ROOM_INITED) return;
    m_chooseSound = GetSound("piece_choose");
    m_startSound = GetSound("piece_start_move");
    m_endSound = GetSound("piece_end_move");
    // Without the pairs the strips are played all the same; the carried shreds then stay carried. A
    // pair given with no shred, or one of no item, is needed: its shred would be left carried for good.
    cRoomValues values(*this, m_roomIni);
    const bool pairsListed = values.Optional("ScreenInventaryPair");
    values.Section("ScreenInventaryPair");
    m_pairs = cScreenInventaryPair();
    // The pairs are rebuilt from scratch on each call, so a second initialization keeps no earlier
    // names.
    m_pairs.Init(values);
    // The strips are the room's items "prefix" + n (or + "0" + n); without a count the room takes
    // them all. Without the section, or a key of it: the shipped strips, whole note and speeds.
    const bool optionsListed = values.Optional("OPTIONS");
    values.Section("OPTIONS", {{"prefix", "STRIP"},
                               {"winitem", "WIN_NOTE"},
                               {"speed", std::to_string(kDefaultSpeed)},
                               {"dspeed", std::to_string(kDefaultSpeedStep)}});
    m_prefix = values.ItemPrefix("prefix", "STRIP");
    int32_t last = 0;
    const std::size_t itemCount = m_items.GetItemCount();
    // Finds the highest n for which prefix + n or prefix + "0" + n exists, so STRIP01..STRIP12
    // gives 12.
    for (std::size_t i = 1; i <= itemCount; ++i) {
        const std::string n = std::to_string(i);
        if (m_items.HasItem(m_prefix + n) || m_items.HasItem(m_prefix + "0" + n)) last = static_cast<int32_t>(i);
    }
    if (optionsListed) values.Section("OPTIONS", {{"count", std::to_string(last)}});
    // A count past the last strip names nothing more; a move slower than a pixel a second, or one
    // that crosses the screen in under a frame, is no move a player can follow.
    m_count = values.Int("count", last, std::min(1, last), last);
    m_winItem = m_items.FindItem(values.Item("winitem", "WIN_NOTE"));
    m_startSpeed = values.Int("speed", kDefaultSpeed, 1, kMaxSpeed);
    m_speedStep = values.Int("dspeed", kDefaultSpeedStep, 0, kMaxSpeed);
    m_strips.clear();
    // A number with neither spelling is skipped, so m_strips may hold fewer strips than m_count.
    for (int32_t i = 1; i <= m_count; ++i) {
        CSpyItem* strip = GetItem(m_prefix + std::to_string(i));
        if (strip == nullptr) strip = GetItem(m_prefix + "0" + std::to_string(i));
        if (strip != nullptr) m_strips.push_back(strip);
    }
    // A strip the pairs leave out (or name misspelt) is played all the same; its shred stays carried.
    for (const CSpyItem* strip : m_strips) {
        const std::string& name = strip->GetKeyRef().GetItemName();
        // Logs only while pairs are listed, and only for a strip with no paired name that Told has
        // not already reported.
        if (!pairsListed || !m_pairs.GetPairedName(name).empty() || m_pairs.Told(name)) continue;
        log_printf("%s. Room '%s', section [%s] has no key '%s': the strip is played without its shred", GetClassName(),
                   m_name.c_str(), "ScreenInventaryPair", name.c_str());
    }
}

// A strip's home is its start position on the screen; the layout, lock checks and hints all
// compare against it.
aVector2 ShredderSwap::Home(const CSpyItem* strip) const { return m_transform.ToScreen(strip->GetStartPos()); }

bool ShredderSwap::IsMoving(const CSpyItem* strip) const {
    return std::any_of(m_moves.begin(), m_moves.end(), [&](const auto& m) { return m->strip == strip; });
}

bool ShredderSwap::IsStrip(const CSpyItem* strip) const {
    return strip != nullptr && std::find(m_strips.begin(), m_strips.end(), strip) != m_strips.end();
}

void ShredderSwap::Reset() {
    // Before the room is initialized there are no strips to reset.
    if (m_state < ROOM_INITED) return;
    CRoomBase::Reset();
    // The layout is redone on the next Enter, not here, and any flight in progress is dropped.
    m_layoutPending = true;
    m_solved = false;
    m_selected = nullptr;
    if (!m_propertys.canSolve) {
        m_propertys.canSolve = true;
        Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, true);
    }
    m_moves.clear();
}

void ShredderSwap::Enter(CSpyItem* entryItem) {
    CRoomBase::Enter(entryItem);
    if (!m_layoutPending) return;
    std::vector<uint16_t> order;
    // order[p] names the strip whose home strip p is placed on; an entry out of range leaves the
    // strip where it stands.
    ShuffleNoRepeat(m_count, static_cast<int32_t>(m_strips.size()), order);
    CPersonage* personage = Services().Personage();
    for (std::size_t p = 0; p < m_strips.size(); ++p) {
        CSpyItem* strip = m_strips[p];
        const std::string& name = strip->GetKeyRef().GetItemName();
        // Registers each strip and its shred with the pairs; the shred pointer stays null when the
        // personage does not carry it, and a carried shred then leaves the inventory.
        m_pairs.m_screenItems[name] = strip;
        const std::string inventoryName = m_pairs.GetPairedName(name);
        CSpyItem* carried = personage != nullptr && !inventoryName.empty() ? personage->GetInventory().GetItem(inventoryName) : nullptr;
        if (!inventoryName.empty()) m_pairs.m_inventoryItems[inventoryName] = carried;
        strip->SetVisible(true);
        if (p < order.size() && order[p] < m_strips.size()) strip->SetPos(Home(m_strips[order[p]]), true);
        if (carried != nullptr) Services().RemoveFromInventory(inventoryName);
    }
    // A strip the shuffle left on its own home is locked at once.
    CheckStrips();
    m_layoutPending = false;
}

void ShredderSwap::Deselect() {
    if (m_selected != nullptr) m_selected->SetHighlight(false);
    m_selected = nullptr;
}

bool ShredderSwap::ClickFocusedItem() {
    const bool result = CRoomBase::ClickFocusedItem();
    CSpyItem* strip = m_focusedItem;
    // For anything that is not a strip, or after the win, the base click result stands; a moving
    // or locked strip swallows the click.
    if (m_solved || !IsStrip(strip)) return result;
    if (IsMoving(strip) || strip->IsDisabled()) return true;
    // A first click selects and highlights a strip, a click on the same strip drops the selection,
    // and a different strip swaps with the selected one.
    if (m_selected == nullptr) {
        m_selected = strip;
        strip->SetHighlight(true);
        PlayRoomSound(m_chooseSound);
    } else if (m_selected == strip) {
        Deselect();
        PlayRoomSound(m_chooseSound);
    } else {
        CSpyItem* other = m_selected;
        Deselect();
        StartSwap(strip, other);
        // Both swapped strips are now in flight and skipped here; they are checked as each one
        // lands in FrameMove.
        CheckStrips();
        PlayRoomSound(m_startSound);
    }
    return true;
}

void ShredderSwap::StartSwap(CSpyItem* first, CSpyItem* second) {
    // Each strip flies to the other's current place, not to its home. Both are raised to the top
    // of the draw order so they pass over the rest.
    const aVector2 a = first->GetPos();
    const aVector2 b = second->GetPos();
    const int32_t speed = std::max(1, m_startSpeed);
    m_moves.push_back(std::make_shared<FlyItem>(FlyItem{b.x, b.y, first, speed}));
    m_items.MoveItemToTop(first->GetKeyRef().GetItemName());
    m_moves.push_back(std::make_shared<FlyItem>(FlyItem{a.x, a.y, second, speed}));
    m_items.MoveItemToTop(second->GetKeyRef().GetItemName());
}

int32_t ShredderSwap::FrameMove(float dt, bool frozen) {
    // After the win, no flight advances.
    if (!m_solved && !m_moves.empty()) {
        const std::size_t before = m_moves.size();
        for (auto it = m_moves.begin(); it != m_moves.end();) {
            FlyItem& m = **it;
            aVector2 p = m.strip->GetPos();
            // Only x advances: a strip steps by speed times dt toward targetX and snaps to it once
            // it reaches or passes it. At x 100, target 40, speed 30 and dt 0.5 it moves to 85.
            bool arrived = p.x == m.targetX;
            if (p.x > m.targetX) {
                p.x -= static_cast<float>(m.speed) * dt;
                arrived = p.x <= m.targetX;
            } else if (p.x < m.targetX) {
                p.x += static_cast<float>(m.speed) * dt;
                arrived = p.x >= m.targetX;
            }
            if (arrived) p.x = m.targetX;
            m.strip->SetPos(p, true);
            if (arrived) {
                // A landed flight is dropped and the lock check runs at once, so a strip landing
                // on its home locks in the same frame.
                it = m_moves.erase(it);
                CheckStrips();
                continue;
            }
            // A strip still flying changes speed by the step each frame, never falling below 1.
            m.speed = std::max(1, m.speed + m_speedStep);
            ++it;
        }
        // The end sound plays once per frame, however many flights landed.
        if (m_moves.size() < before) PlayRoomSound(m_endSound);
    }
    return CRoomBase::FrameMove(dt, frozen);
}

void ShredderSwap::CheckStrips() {
    for (CSpyItem* strip : m_strips) {
        if (IsMoving(strip)) continue;
        const aVector2 home = Home(strip);
        // A strip counts as home when its current rect covers the centre of its home rect, so it
        // need not sit on the exact pixel; the centre is truncated to int16 for Contains.
        const auto cx = static_cast<int16_t>(home.x + strip->GetWidth() / 2.0f);
        const auto cy = static_cast<int16_t>(home.y + strip->GetHeight() / 2.0f);
        if (!GetItemObjectRect(strip).Contains(cx, cy)) continue;
        strip->SetDisabled(true);
        strip->SetColor(kLockedColor, false);
    }
    if (m_solved) return;
    // The room wins when every strip is locked. With no strips at all, the loop finds none
    // unlocked and the room wins on the first check.
    for (const CSpyItem* strip : m_strips) {
        if (!strip->IsDisabled()) return;
    }
    m_solved = true;
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
    if (m_winItem != nullptr && !m_winItem->IsVisible()) m_winItem->SetVisible(true);
}

void ShredderSwap::ShowHint() {
    // Looks for the first free strip p whose home is held exactly by another free strip q and
    // swaps them, which sends p home and q to p's place.
    for (CSpyItem* p : m_strips) {
        if (p->IsDisabled() || IsMoving(p)) continue;
        const aVector2 home = Home(p);
        CSpyItem* q = nullptr;
        for (CSpyItem* s : m_strips) {
            const aVector2 at = s->GetPos();
            if (!s->IsDisabled() && at.x == home.x && at.y == home.y) {
                q = s;
                break;
            }
        }
        // If no such q exists, or q is in flight, the next strip is tried.
        if (q == nullptr || IsMoving(q)) continue;
        StartSwap(p, q);
        CheckStrips();
        // Clears any selection, which may be one of the swapped strips.
        Deselect();
        UpdateHints();
        ++m_hintCounter;
        return;
    }
    // With no swap to make, the hint is handed back by adding one to the panel's hint count before
    // the usual hint bookkeeping.
    if (m_interface != nullptr) m_interface->panel.SetHintsCount(m_interface->panel.GetHintsCount() + 1);
    UpdateHints();
    ++m_hintCounter;
}

void ShredderSwap::Solve() {
    // Every strip is put home and locked, including those in flight. Their flights stay listed,
    // but FrameMove stops advancing them once CheckStrips declares the win.
    ++m_solveCount;
    for (CSpyItem* strip : m_strips) {
        strip->SetDisabled(true);
        strip->SetColor(kLockedColor, false);
        strip->SetPos(Home(strip), true);
    }
    CheckStrips();
}

// ---- the save block

aPayloadWriter& ShredderSwap::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    // The solved flag is written only when the layout is done, and LoadSelf reads it under the
    // same condition; a pending layout loads as unsolved.
    out.writeFlag(m_layoutPending);
    if (!m_layoutPending) out.writeFlag(m_solved);
    SaveItemRef(out, m_selected);
    out.writeCount(m_moves.size());
    for (const std::shared_ptr<FlyItem>& m : m_moves) {
        // Each flight is written as strip reference, target x, target y and speed, the order
        // LoadSelf reads them in.
        SaveItemRef(out, m->strip);
        out.writeFloat(m->targetX);
        out.writeFloat(m->targetY);
        out.writeInt(m->speed);
    }
    out.writeInt(m_hintCounter);
    return out;
}

aPayloadReader& ShredderSwap::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    aPayloadReader block = TakePuzzleBlock(in);
    const bool layoutPending = block.readFlag();
    const bool solved = layoutPending ? false : block.readFlag();
    CSpyItem* selected = nullptr;
    LoadItemRef(block, selected);
    // The selection must be null or one of this room's strips.
    bool valid = selected == nullptr || IsStrip(selected);
    // A move: its strip reference (at least a closing zero), two floats and the speed.
    const uint32_t count = block.readCount(13);
    std::vector<FlyItem> moves;
    // Flights are read into a local list and committed only when the whole block is accepted, so a
    // rejected block leaves the room as it was.
    for (uint32_t i = 0; i < count && block.ok(); ++i) {
        FlyItem m;
        LoadItemRef(block, m.strip);
        m.targetX = block.readFloat();
        m.targetY = block.readFloat();
        m.speed = block.readInt();
        // A flight needs a strip of this room and finite targets.
        valid = valid && IsStrip(m.strip) && AllFinite({m.targetX, m.targetY});
        moves.push_back(m);
    }
    const int32_t hints = block.readInt();
    if (!AcceptPuzzleBlock(*this, "ShredderSwap::LoadSelf", block, valid)) return in;
    m_layoutPending = layoutPending;
    m_solved = solved;
    m_selected = selected;
    m_moves.clear();
    for (const FlyItem& m : moves) {
        // Speed is raised to at least 1, and each flying strip is moved to the top again so it
        // draws over the others, as it did during the flight.
        m_moves.push_back(std::make_shared<FlyItem>(FlyItem{m.targetX, m.targetY, m.strip, std::max(1, m.speed)}));
        m_items.MoveItemToTop(m.strip->GetKeyRef().GetItemName());
    }
    m_hintCounter = hints;
    return in;
}
