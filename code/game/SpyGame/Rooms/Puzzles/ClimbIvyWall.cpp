#include "Rooms/Puzzles/ClimbIvyWall.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "Dialogs/CInGameInterface.h"
#include "Rooms/Generic/cGenericRooms.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "items/CSpyItem.h"
#include "sound/a_sound.h"
#include "util/a_log.h"
#include "util/a_saturate.h"

namespace {

// Alpha per second of the fades (a fade takes 0.3 seconds).
constexpr float kFadeSpeed = 10.0f / 3.0f;
// The falling hand's fade-out, in seconds.
constexpr float kFallFadeSeconds = 0.8f;
// Fall speed gained per second; the hand moves down by the speed each frame.
constexpr float kFallAcceleration = 10.0f;
constexpr const char* kDiagram = "#N_SPOTS_DIAGRAM";

void AddIfFound(std::vector<CSpyItem*>& hand, CSpyItem* item) {
    if (item != nullptr) hand.push_back(item);
}

}  // namespace

CClimbIvyWall::CClimbIvyWall() {
    m_fader.m_defaultSpeed = kFadeSpeed;
    m_fader.m_defaultFadeOut = false;
}

void CClimbIvyWall::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    if (m_state != ROOM_INITED) return;
    m_climbSound = GetSound("ivy_climb");
    m_fallSound = GetSound("ivy_almost_fall");
    LoadCells();
}

void CClimbIvyWall::LoadCells() {
    m_cells.clear();
    m_leftHand.clear();
    m_rightHand.clear();
    m_complete = m_items.FindItem("PUZZLE_COMPLETE");
    if (m_complete == nullptr) {
        log_printf("%s(). Room '%s', no item PUZZLE_COMPLETE: no hints, and the climb's end shows nothing",
                   "CClimbIvyWall::AfterLoadInit", m_name.c_str());
    }
    // Every cell has a section of its own: a count beyond the file's sections is data gone wrong
    // (and would only look for sections that are not there). Without a usable count the wall takes
    // the sections "Cell_1", "Cell_2", ... it has.
    cRoomValues values(*this, m_roomIni);
    const auto sections = static_cast<int32_t>(std::min<std::size_t>(values.SectionCount(), INT32_MAX));
    int32_t numbered = 0;
    while (numbered < sections && values.HasSection("Cell_" + std::to_string(numbered + 1))) {
        ++numbered;
    }
    // Without its options the wall takes its numbered cells and the hands its own items are made for.
    values.Section("CellOptions", {{"CellCount", std::to_string(std::max<int32_t>(numbered, 1))},
                                   {"HandPosDelta", "-24 -10"},
                                   {"HandLEFT_Free", "HandLeftFree"},
                                   {"HandLEFT_Busy", "HandLeftBusy"},
                                   {"HandRIGHT_Free", "HandRightFree"},
                                   {"HandRIGHT_Busy", "HandRightBusy"}});
    const int32_t count = values.Int("CellCount", numbered, 1, sections);
    m_handOffset = values.Point("HandPosDelta", aVector2{-24.0f, -10.0f});
    const auto hand = [this, &values](const char* key, const char* def) -> CSpyItem* {
        const std::string name = values.Item(key, def);
        return name.empty() ? nullptr : GetItem(name);
    };
    AddIfFound(m_leftHand, hand("HandLEFT_Free", "HandLeftFree"));
    AddIfFound(m_leftHand, hand("HandLEFT_Busy", "HandLeftBusy"));
    AddIfFound(m_rightHand, hand("HandRIGHT_Free", "HandRightFree"));
    AddIfFound(m_rightHand, hand("HandRIGHT_Busy", "HandRightBusy"));
    // The cells are the wall: without the first there is no climb at all. A later one the count names
    // and the file lacks is a spot the wall goes on without. A cell's spot and marker, and the
    // crumbling of a spot given one, are the way the player climbs (and the spots diagram shows):
    // a cell without them leaves a spot drawn on the wall that the climb does not take, and the wall
    // cannot be played.
    const bool hasCells = values.Content("Cell_1");
    for (int32_t n = 1; hasCells && n <= count; ++n) {
        const std::string section = "Cell_" + std::to_string(n);
        if (!values.HasSection(section)) {
            values.Section(section.c_str());
            continue;
        }
        values.Section(section.c_str());
        const std::vector<std::string> keys = values.Keys();
        const bool crumbles = std::find(keys.begin(), keys.end(), "CrushItem") != keys.end();
        Cell cell;
        const std::string detector = values.Item("Detector", "", Need::Content);
        const std::string marker = values.Item("MarkerCoord", "", Need::Content);
        const std::string crush = crumbles ? values.Item("CrushItem", "", Need::Content) : std::string();
        cell.trueWay = values.Flag("TrueWay", false);
        if (detector.empty() || marker.empty() || (crumbles && crush.empty())) continue;
        cell.detector = GetItem(detector);
        cell.marker = GetItem(marker);
        cell.crushItem = crush.empty() ? nullptr : GetItem(crush);
        m_cells.push_back(cell);
    }
    if (!values.Playable()) m_cells.clear();
    StackHands();
}

void CClimbIvyWall::StackHands() {
    for (const std::vector<CSpyItem*>* hand : {&m_leftHand, &m_rightHand}) {
        for (CSpyItem* item : *hand) m_items.MoveItemToTop(item->GetKeyRef().GetItemName());
    }
}

void CClimbIvyWall::Reset() {
    if (m_state < ROOM_INITED) return;
    CRoomBase::Reset();
    m_rightActive = false;
    m_moved = false;
    m_firstWarning = true;
    m_inputEnabled = true;
    m_firstHint = true;
    m_fallState = FALL_NONE;
    m_fallSpeed = 0.0f;
    m_fallFadeStarted = false;
    m_cursorHand = nullptr;
    m_lastHand = nullptr;
    m_crushItem = nullptr;
    m_propertys.canSolve = true;
    m_fader.Clear();
    for (Cell& cell : m_cells) cell.used = false;
    StackHands();
}

// ---- the cursor and the clicks

void CClimbIvyWall::RenderCursorItem() {
    m_cursorHand = nullptr;
    m_systemCursorInView = true;
    ReadMouse();
    if (m_inputEnabled && m_cursorItem == nullptr && MouseInView()) {
        bool over = false;
        for (const Cell& cell : m_cells) {
            if (!cell.used && cell.detector == m_focusedItem && m_focusedItem != nullptr) over = true;
        }
        if (m_leftHand.size() == 2 && m_rightHand.size() == 2) {
            CSpyItem* hand = (m_rightActive ? m_rightHand : m_leftHand)[over ? 1 : 0];
            const aVector2 hot = hand->GetCursorHotSpot();
            hand->SetPos(aVector2{static_cast<float>(m_mouseX) - hot.x, static_cast<float>(m_mouseY) - hot.y}, false);
            hand->RenderIcon();
            m_cursorHand = hand;
        }
    }
    CRoomBase::RenderCursorItem();
}

void CClimbIvyWall::OnClick(float dt) {
    if (!m_mouseClicked || m_cursorHand == nullptr || m_focusedItem == nullptr || !m_inputEnabled ||
        m_leftHand.size() != 2 || m_rightHand.size() != 2) {
        CRoomBase::OnClick(dt);
        return;
    }
    // 1. The free safe spots up to the clicked one, the clicked one included.
    std::size_t clicked = m_cells.size();
    int32_t ahead = 0;
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        const Cell& cell = m_cells[i];
        if (!cell.used && cell.crushItem == nullptr) ++ahead;
        if (cell.detector == m_focusedItem) {
            clicked = i;
            break;
        }
    }
    if (clicked == m_cells.size()) {
        CRoomBase::OnClick(dt);
        return;
    }
    Cell& cell = m_cells[clicked];
    // 2. Beyond the next safe spot: refused.
    if (ahead >= 2) {
        const aVector2 p = m_focusedItem->GetPos();
        SetPickedItemTarget(static_cast<float>(a_saturateCast<int32_t>(p.x + m_focusedItem->GetWidth() * 0.5f)),
                            static_cast<float>(a_saturateCast<int32_t>(p.y + m_focusedItem->GetHeight() * 0.5f)));
        return;
    }
    // 3.-4.
    if (cell.used) return;
    cell.detector->SetVisible(false);
    // The hand that grips is the active hand's gripping one, whichever the last drawing showed: the
    // pointer may have come onto the spot in this very frame, after a free hand was drawn.
    m_cursorHand = (m_rightActive ? m_rightHand : m_leftHand)[1];
    const aVector2 marker = cell.marker->GetPos();
    const aVector2 place{marker.x + m_handOffset.x, marker.y + m_handOffset.y};
    if (cell.crushItem != nullptr) {
        // 5. The spot crumbles under the hand.
        m_crushItem = cell.crushItem;
        m_fallState = FALL_GRIP;
        m_inputEnabled = false;
        m_fader.Clear();
        m_cursorHand->SetPos(place, false);
        m_items.MoveItemToTop(m_cursorHand->GetKeyRef().GetItemName());
        m_fader.StartFade(m_cursorHand);
        cell.used = true;
        PlayRoomSound(m_fallSound);
    } else {
        // 6. A safe spot; the crumbling spots passed over count as used.
        for (std::size_t i = 0; i < clicked; ++i) {
            if (!m_cells[i].used && m_cells[i].crushItem != nullptr) m_cells[i].used = true;
        }
        m_fader.Clear();
        m_cursorHand->SetPos(place, false);
        m_fader.StartFade(m_cursorHand);
        m_rightActive = !m_rightActive;
        cell.used = true;
        // The hand that is to move next leaves the wall.
        const std::vector<CSpyItem*>& next = m_rightActive ? m_rightHand : m_leftHand;
        if (next.size() >= 2) next[1]->SetVisible(false);
        m_moved = true;
        PlayRoomSound(m_climbSound);
    }
    // 7.
    m_lastHand = m_cursorHand;
}

// ---- the frame

int32_t CClimbIvyWall::FrameMove(float dt, bool frozen) {
    if (IsActive()) {
        m_fader.Update(dt);
        if (m_fallState == FALL_GRIP && m_fader.GetCount() == 0) {
            m_fallState = FALL_DOWN;
            m_fader.StartFade(m_crushItem, 1);
            m_fallSpeed = 0.0f;
            m_fallFadeStarted = false;
            ShowMessage(m_firstWarning ? "MSG_WARNING1" : "MSG_WARNING2");
            m_firstWarning = false;
        }
        if (m_fallState == FALL_DOWN && m_lastHand != nullptr) {
            m_fallSpeed += kFallAcceleration * dt;
            const aVector2 p = m_lastHand->GetPos();
            m_lastHand->SetPos(aVector2{p.x, p.y + m_fallSpeed}, false);
            if (!m_fallFadeStarted && m_fallSpeed > 1.0f) {
                m_fader.StartFade(m_lastHand, 1, kFallFadeSeconds);
                m_fallFadeStarted = true;
            }
            if (!m_lastHand->IsVisible()) {
                m_fallState = FALL_NONE;
                m_inputEnabled = true;
                StackHands();
            }
        }
        if (m_moved && m_fader.GetCount() == 0) {
            m_moved = false;
            bool all = true;
            for (const Cell& cell : m_cells) all = all && cell.used;
            if (all) Complete();
        }
    }
    return CRoomBase::FrameMove(dt, frozen);
}

void CClimbIvyWall::Complete() {
    m_inputEnabled = false;
    if (m_lastHand != nullptr && m_lastHand->IsVisible()) m_fader.StartFade(m_lastHand, 1);
    if (Services().InventoryHasItem(kDiagram)) {
        Services().RemoveFromInventory(kDiagram);
    } else if (m_cursorItem != nullptr && m_cursorItem->IsNamed(kDiagram)) {
        SetCursorItem(nullptr, nullptr, nullptr);
    }
    if (m_complete != nullptr) m_complete->SetVisible(true);
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
}

// ---- hints and solve

void CClimbIvyWall::ShowHint() {
    for (auto& list : HintLists()) list.clear();
    if (m_firstHint) {
        m_firstHint = false;
        ShowMessage("PUZ_HINT1");
        return;
    }
    for (const Cell& cell : m_cells) {
        if (!cell.trueWay || !cell.detector->IsVisible()) continue;
        HintLists()[0].push_back(cell.detector->GetKeyRef().GetItemName());
        CRoomBase::ShowHint();
        return;
    }
    // Nothing to point at: the hint the panel took is given back.
    if (m_interface != nullptr) m_interface->panel.SetHintsCount(m_interface->panel.GetHintsCount() + 1);
}

bool CClimbIvyWall::IsHintAvailable() { return m_complete != nullptr && !m_complete->IsVisible(); }

void CClimbIvyWall::Solve() {
    // A wall without cells has no climb to finish.
    if (m_cells.empty()) return;
    CRoomBase::Solve();
    if (m_complete != nullptr && !m_complete->IsVisible()) {
        for (Cell& cell : m_cells) cell.used = true;
        m_moved = true;
    }
    for (const std::vector<CSpyItem*>* hand : {&m_leftHand, &m_rightHand}) {
        for (CSpyItem* item : *hand) item->SetVisible(false);
    }
}

// ---- saves

bool CClimbIvyWall::IsHandItem(const CSpyItem* item) const {
    for (const std::vector<CSpyItem*>* hand : {&m_leftHand, &m_rightHand}) {
        for (const CSpyItem* h : *hand) {
            if (h == item) return true;
        }
    }
    return false;
}

aPayloadWriter& CClimbIvyWall::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    for (const Cell& cell : m_cells) {
        SaveItemRef(out, cell.detector);
        SaveItemRef(out, cell.marker);
        SaveItemRef(out, cell.crushItem);
        out.writeFlag(cell.trueWay);
        out.writeFlag(cell.used);
    }
    out.writeFlag(m_rightActive);
    out.writeFlag(m_inputEnabled);
    out.writeFlag(m_moved);
    out.writeFlag(m_fallFadeStarted);
    out.writeFlag(m_firstWarning);
    SaveItemRef(out, m_cursorHand);
    out.writeInt(m_fallState);
    SaveItemRef(out, m_crushItem);
    SaveItemRef(out, m_lastHand);
    out.writeFloat(m_fallSpeed);
    m_fader.Save(out, this);
    out.writeFlag(m_firstHint);
    return out;
}

aPayloadReader& CClimbIvyWall::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    aPayloadReader block = TakePuzzleBlock(in);
    // A reference names the item (none for none).
    const auto names = [](const ItemRefNames& ref, const CSpyItem* item) {
        if (item == nullptr) return ref.item.empty() && ref.room.empty();
        return ref.item == item->GetKeyRef().GetItemName() && ref.room == item->GetKeyRef().GetRoomName();
    };
    // A reference to a hand item of the room, or none; null when it names anything else.
    const auto hand = [this](const ItemRefNames& ref, bool& valid) -> CSpyItem* {
        if (ref.item.empty() && ref.room.empty()) return nullptr;
        CSpyItem* item = ref.room == m_name ? m_items.FindItem(ref.item) : nullptr;
        if (!IsHandItem(item)) valid = false;
        return item;
    };
    bool valid = true;
    std::vector<Cell> cells = m_cells;
    for (Cell& cell : cells) {
        ItemRefNames detector, marker, crush;
        ReadItemRef(block, detector);
        ReadItemRef(block, marker);
        ReadItemRef(block, crush);
        cell.trueWay = block.readFlag();
        cell.used = block.readFlag();
        valid = valid && names(detector, cell.detector) && names(marker, cell.marker) && names(crush, cell.crushItem);
    }
    const bool rightActive = block.readFlag();
    const bool inputEnabled = block.readFlag();
    const bool moved = block.readFlag();
    const bool fallFadeStarted = block.readFlag();
    const bool firstWarning = block.readFlag();
    ItemRefNames ref;
    ReadItemRef(block, ref);
    CSpyItem* cursorHand = hand(ref, valid);
    const int32_t fallState = block.readInt();
    ReadItemRef(block, ref);
    CSpyItem* crushItem = nullptr;
    if (!ref.item.empty() || !ref.room.empty()) {
        bool found = false;
        for (const Cell& cell : m_cells) {
            if (cell.crushItem != nullptr && names(ref, cell.crushItem)) {
                crushItem = cell.crushItem;
                found = true;
            }
        }
        valid = valid && found;
    }
    ReadItemRef(block, ref);
    CSpyItem* lastHand = hand(ref, valid);
    const float fallSpeed = block.readFloat();
    cItemFader fader = m_fader;
    fader.Load(block, cItemRefReader(m_items));
    const bool firstHint = block.readFlag();
    // A hand grips and falls only when there is one, and the input is off only for a fall or a
    // finished climb: anything else would keep the wall deaf to clicks for good.
    bool allUsed = true;
    for (const Cell& cell : cells) allUsed = allUsed && cell.used;
    valid = valid && fallState >= FALL_NONE && fallState <= FALL_DOWN && AllFinite({fallSpeed}) &&
            !(fallState != FALL_NONE && lastHand == nullptr) && (inputEnabled || fallState != FALL_NONE || allUsed);
    if (!AcceptPuzzleBlock(*this, "CClimbIvyWall::LoadSelf", block, valid)) return in;
    m_cells = std::move(cells);
    m_rightActive = rightActive;
    m_inputEnabled = inputEnabled;
    m_moved = moved;
    m_fallFadeStarted = fallFadeStarted;
    m_firstWarning = firstWarning;
    m_cursorHand = cursorHand;
    m_fallState = fallState;
    m_crushItem = crushItem;
    m_lastHand = lastHand;
    m_fallSpeed = fallSpeed;
    m_fader = std::move(fader);
    m_firstHint = firstHint;
    // The saved game does not keep the drawing order: the hands go back to theirs, and a hand on a
    // crumbling spot on top again.
    StackHands();
    if (m_fallState != FALL_NONE && m_lastHand != nullptr) m_items.MoveItemToTop(m_lastHand->GetKeyRef().GetItemName());
    return in;
}
