/*
 * Runs the secret drawer puzzle: the search ends once the SEARCH_END item turns visible, then a
 * click drops the finger-hole plate, the numbered "ROS" panels must be clicked in order, and a
 * tool dropped on the hole ends the puzzle if it is the wrench. The panels slide as queued
 * two-point curves stepped in FrameMove, while the plate accelerates down until it leaves the
 * view. The click handlers change flags that FrameMove, the hints and Solve all read. Saving snaps
 * moving panels to their targets, and loading reads the whole block into locals and takes it only
 * when it passes the checks.
 */
#include "Rooms/Puzzles/SecretDrawer.h"

#include <algorithm>
#include <limits>
#include <string>

#include "Dialogs/CInGameInterface.h"
#include "Personages/CPersonage.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "Rooms/Generic/cGenericRooms.h"
#include "a_resmanager.h"
#include "cConvert.h"
#include "items/CSpyItem.h"
#include "sound/a_sound.h"
#include "util/a_log.h"
#include "util/a_options_file.h"

namespace {

// The tool that opens the drawer; it is appended last to the tool list and is also the hint's
// fallback name when no tool is visible.
constexpr const char* kWrench = "WRENCH";
// More panels or tools than any drawer holds are taken for bad data.
constexpr int32_t kMaxCount = 99;
// The plate's start speed in pixels a second: without one it drops from rest; faster than this it
// leaves the picture in a frame.
constexpr int32_t kDefaultFallSpeed = 0;
// Upper bound of the "downspeed" option; a value above it keeps the default.
constexpr int32_t kMaxFallSpeed = 100000;

// The last n for which the room has an item "<prefix>n".
int32_t LastNumbered(CSpyItemManager& items, const char* prefix) {
    // Gaps do not stop the scan: with ROS1 and ROS3 only, the result is 3; with no such item it is
    // 0. The scan stops at the room's item count or 99, whichever is smaller.
    int32_t last = 0;
    const std::size_t count = std::min<std::size_t>(items.GetItemCount(), kMaxCount);
    for (std::size_t n = 1; n <= count; ++n) {
        if (items.HasItem(prefix + std::to_string(n))) last = static_cast<int32_t>(n);
    }
    return last;
}

}  // namespace

SecretDrawer::SecretDrawer() {
    // The transform reads the room's position and scale through these pointers, so PanelTarget's
    // screen points follow later changes to either.
    m_transform.Set(&m_pos, &m_scale);
    m_propertys.canSolve = true;
    m_fader.m_defaultSpeed = 1.0f;
    m_fader.m_defaultFadeOut = true;
}

SecretDrawer::~SecretDrawer() = default;

void SecretDrawer::Play(aSound* sound) {
    if (sound != nullptr) sound->play(false, -1.0f, -2.0f);
}

bool SecretDrawer::IsTool(const CSpyItem* item) const {
    // The list holds the numbered tools that exist plus the wrench, so any of them counts as a
    // tool here.
    return item != nullptr && std::find(m_tools.begin(), m_tools.end(), item) != m_tools.end();
}

bool SecretDrawer::PanelTarget(std::size_t i, aVector2& target) const {
    // Panel indices are 1-based: panel 1 slides to the finger hole's start position, and panel i
    // slides to the start position of panel i-1 (so i = 3 reads m_panels[1]). A null or missing
    // predecessor returns false and leaves the target untouched.
    const CSpyItem* before = i == 1 ? m_fingerHole : (i - 2 < m_panels.size() ? m_panels[i - 2] : nullptr);
    if (before == nullptr) return false;
    target = m_transform.ToScreen(before->GetStartPos());
    return true;
}

bool SecretDrawer::TrayPlace(const CSpyItem* tool, aVector2& place) const {
    int x = 0;
    int y = 0;
    if (tool == nullptr || !genericrooms::MousePos(x, y)) return false;
    const aVector2 hot = tool->GetCursorHotSpot();
    // The tool is placed 10 pixels right of the mouse, offset by its hot spot: mouse (200,150)
    // with hot spot (5,8) gives (205,142). RenderItems' ghost and the tray drop share this point.
    place = aVector2{static_cast<float>(x) + 10.0f - hot.x, static_cast<float>(y) - hot.y};
    return true;
}

void SecretDrawer::SetRoomTask(const char* text) {
    // Without a personage the task text is not stored, but the refresh still runs.
    if (CPersonage* personage = Services().Personage()) personage->ChangeRoomInfo(m_name, "RoomTask", text);
    RefreshForPersonage();
}

// ---- loading

void SecretDrawer::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    // Runs only while loading, once the resource manager is done; the fields are cleared first so
    // a repeated run does not stack tools or panels onto the lists.
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    m_tools.clear();
    m_panels.clear();
    m_winItem = m_toolTray = m_wrench = nullptr;
    m_fallStartSpeed = m_panelCount = m_toolCount = 0;
    m_toolInsertSound = m_panelMoveSound = nullptr;

    m_fingerHole = GetItem("FINGER_HOLE");
    m_hole = GetItem("HOLE");
    // Looked up once: the frames only read its visibility.
    m_searchEnd = m_items.FindItem("SEARCH_END");
    if (m_searchEnd == nullptr) {
        log_printf("SecretDrawer::AfterLoadInit(). Room '%s', no item 'SEARCH_END': the search lasts until Solve",
                   m_name.c_str());
    }
    // Without its options (or a key of them) the drawer plays on the panels and tools it has, the
    // plate dropping from rest, opening on the shipped drawer and tray items.
    const int32_t panels = LastNumbered(m_items, "ROS");
    const int32_t tools = LastNumbered(m_items, "TOOL");
    cRoomValues values(*this, m_roomIni);
    values.Section("OPTIONS", {{"downspeed", std::to_string(kDefaultFallSpeed)},
                               {"countros", std::to_string(panels)},
                               {"counttools", std::to_string(tools)},
                               {"winitem", "OPEN_DRAWER"},
                               {"itemForTool", "TRAY"}});
    // A count the room cannot hold takes the panels and tools it has; a drawer with no panels to
    // slide has no puzzle, while the wrench alone is tool enough.
    m_fallStartSpeed = values.Int("downspeed", kDefaultFallSpeed, 0, kMaxFallSpeed);
    // The lower bound is 1 when the room has ROS items and 0 when it has none: with 4 panels, a
    // "countros" of 0 falls outside 1..99 and keeps 4.
    m_panelCount = values.Int("countros", panels, std::min(panels, 1), kMaxCount);
    m_toolCount = values.Int("counttools", tools, 0, kMaxCount);
    // An empty option value leaves the win or tray item null, which every later use checks.
    if (const std::string win = values.Item("winitem", "OPEN_DRAWER"); !win.empty()) m_winItem = GetItem(win);
    if (const std::string tray = values.Item("itemForTool", "TRAY"); !tray.empty()) m_toolTray = GetItem(tray);
    for (int32_t i = 1; i <= m_toolCount; ++i) {
        // Numbered tools missing from the data are skipped, so the list can be shorter than
        // m_toolCount.
        if (CSpyItem* tool = GetItem("TOOL" + std::to_string(i))) m_tools.push_back(tool);
    }
    m_wrench = GetItem(kWrench);
    if (m_wrench != nullptr) m_tools.push_back(m_wrench);
    // Null panels are kept so index i-1 still matches ROS i; the users of m_panels check each
    // entry.
    for (int32_t i = 1; i <= m_panelCount; ++i) m_panels.push_back(GetItem("ROS" + std::to_string(i)));
    // The section says the room has its sounds; without it they are looked up all the same (a sound
    // the room lacks is simply not played).
    values.Section("SOUND");
    m_toolInsertSound = GetSound("drawer_tool_insert");
    m_panelMoveSound = GetSound("drawer_move_panels");
    // Reset does nothing of its own until this flag is set.
    m_inited = true;
}

void SecretDrawer::Reset() {
    CRoomBase::Reset();
    if (!m_inited || m_state < ROOM_INITED) return;
    m_solved = m_searchEnded = m_fingerHoleClicked = m_fingerHoleFallen = false;
    m_fallSpeed = m_fallStartSpeed;
    // The saved vector must have this size for LoadSelf to accept it, so the count comes from the
    // options, not from the panels found.
    m_panelMoved.assign(static_cast<std::size_t>(m_panelCount), false);
    // Every clickable part starts disabled: the search end enables the finger hole, each click
    // enables the next panel, and the last panel enables the tools.
    for (CSpyItem* tool : m_tools) tool->SetDisabled(true);
    for (CSpyItem* panel : m_panels) {
        if (panel != nullptr) panel->SetDisabled(true);
    }
    if (m_fingerHole != nullptr) m_fingerHole->SetDisabled(true);
    m_allPanelsMoved = false;
    m_moves.clear();
    m_fader.Clear();
    m_propertys.canSolve = true;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, true);
    m_hintStep = 1;
}

// ---- play

int32_t SecretDrawer::FrameMove(float dt, bool frozen) {
    if (!m_solved) {
        // Checked each frame but acted on once, since m_searchEnded then stays set.
        if (!m_searchEnded && m_searchEnd != nullptr && m_searchEnd->IsVisible()) {
            m_searchEnded = true;
            if (m_fingerHole != nullptr) m_fingerHole->SetDisabled(false);
            UpdateHints();
            SetRoomTask("ROOM_TASK2");
        }
        // The plate falls only after its click and stops being stepped once it has left the view;
        // the pop-off message is shown that one time.
        if (m_fingerHoleClicked && !m_fingerHoleFallen && StepFallingPlate(dt)) {
            m_fingerHoleFallen = true;
            ShowMessage("ORVELA_PIECE_POP_OFF");
        }
        StepRosMoves(dt);
    }
    // The fader and the base frame run even after the puzzle is solved, so a tool's fade still
    // completes.
    m_fader.Update(dt);
    return CRoomBase::FrameMove(dt, frozen);
}

bool SecretDrawer::StepFallingPlate(float dt) {
    if (m_fingerHole == nullptr) return false;
    aVector2 p = m_fingerHole->GetPos();
    // The speed grows by 10 each frame, not each second: from 0 with dt 0.02 the plate moves 0
    // then 0.2 pixels while the speed reaches 20. The guard stops the growth before it can
    // overflow.
    p.y += static_cast<float>(m_fallSpeed) * dt;
    m_fingerHole->SetPos(p, true);
    if (m_fallSpeed <= std::numeric_limits<int32_t>::max() - 10) m_fallSpeed += 10;
    return p.y > m_pos.y + static_cast<float>(m_view.height);
}

void SecretDrawer::StepRosMoves(float dt) {
    // Erasing returns the next iterator, so a finished move is removed without skipping the one
    // after it.
    for (auto it = m_moves.begin(); it != m_moves.end();) {
        RosMove& move = **it;
        if (move.path.Update(move.speed * dt) != aCurve::MOVING) {
            // At its end the panel keeps the place of the frame before.
            it = m_moves.erase(it);
            continue;
        }
        aVector2 p;
        move.path.GetPosition(p.x, p.y, nullptr);
        if (move.panel != nullptr) move.panel->SetPos(p, true);
        ++it;
    }
}

// A straight line from the panel's current place to its target, stepped at 30 curve units a second
// by StepRosMoves.
void SecretDrawer::StartRosMove(const aVector2& from, const aVector2& to, CSpyItem* panel) {
    auto move = std::make_shared<RosMove>();
    move->path.Clear();
    move->path.AddPoint(from.x, from.y);
    move->path.AddPoint(to.x, to.y);
    move->path.Start();
    move->speed = 30.0f;
    move->panel = panel;
    m_moves.push_back(std::move(move));
}

void SecretDrawer::EndPanelPhase() {
    m_allPanelsMoved = true;
    // This is the only place the tools are enabled; Reset and a win disable them again.
    for (CSpyItem* tool : m_tools) tool->SetDisabled(false);
    ShowMessage("ORVELA_FIND_HOLE");
    SetRoomTask("ROOM_TASK3");
}

void SecretDrawer::OnClick(float dt) {
    CSpyItem* focused = m_focusedItem;
    // Only a fresh click on a focused item after the search ended counts; the base handler still
    // runs for every click.
    if (!m_solved && focused != nullptr && m_mouseClicked && m_searchEnded) {
        if (focused == m_fingerHole && !m_fingerHoleClicked) {
            ShowMessage("ORVELA_PIECE_CLICK");
            m_fingerHoleClicked = true;
            // Raised to the top so the falling plate draws over the panels it uncovers.
            m_items.MoveItemToTop(m_fingerHole->GetKeyRef().GetItemName());
            m_fingerHole->SetDisabled(true);
            if (!m_panels.empty() && m_panels[0] != nullptr) m_panels[0]->SetDisabled(false);
            StopHintForItem(m_fingerHole);
            UpdateHints();
        } else {
            // Both sizes bound the loop, so indexing stays valid if the panel list and the moved
            // flags differ in length.
            for (std::size_t i = 1; i <= m_panels.size() && i <= m_panelMoved.size(); ++i) {
                if (m_panels[i - 1] != focused || m_panelMoved[i - 1]) continue;
                // A panel moves only after its predecessor: clicking ROS3 while ROS2 is unmoved
                // does nothing, and ROS1 waits for the finger-hole click.
                const bool ready = i == 1 ? m_fingerHoleClicked : static_cast<bool>(m_panelMoved[i - 2]);
                if (!ready) continue;
                m_panelMoved[i - 1] = true;
                aVector2 target;
                // Without a target the panel does not slide but still counts as moved and unlocks
                // the next one.
                if (PanelTarget(i, target)) StartRosMove(focused->GetPos(), target, focused);
                focused->SetDisabled(true);
                if (i < m_panels.size() && m_panels[i] != nullptr) m_panels[i]->SetDisabled(false);
                // The last panel ends the phase, a drawer of one panel as well.
                if (i == m_panels.size()) EndPanelPhase();
                StopHintForItem(focused);
                UpdateHints();
                Play(m_panelMoveSound);
            }
        }
    }
    CRoomBase::OnClick(dt);
}

void SecretDrawer::OnClickWithCursorItem(float dt) {
    CSpyItem* held = m_cursorItem;
    if (m_solved || !m_mouseClicked || !IsTool(held)) {
        CRoomBase::OnClickWithCursorItem(dt);
        return;
    }
    // The hole only accepts tools once every panel has moved; the object rectangles must overlap.
    if (m_hole != nullptr && m_allPanelsMoved && RectIntersects(GetItemObjectRect(held), GetItemObjectRect(m_hole))) {
        if (held->IsNamed(kWrench)) {
            m_solved = true;
            m_propertys.canSolve = false;
            Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
            if (m_winItem != nullptr) m_winItem->SetVisible(true);
            for (CSpyItem* tool : m_tools) tool->SetDisabled(true);
            ShowMessage("ORVELA_TOOL_YES");
        } else {
            ShowMessage("ORVELA_TOOL_NOT");
            Play(m_toolInsertSound);
        }
        // Right or wrong, the tool goes back into the room on top, is handed to the fader and
        // leaves the cursor.
        m_fader.StartFade(held, -1, 0.0f);
        held->SetVisible(true);
        m_items.MoveItemToTop(held->GetKeyRef().GetItemName());
        SetCursorItem(nullptr, nullptr, nullptr);
        return;
    }
    aVector2 place;
    // A click with a tool on the tray lays it at TrayPlace's point, on top of the other items.
    if (m_toolTray != nullptr && m_focusedItem == m_toolTray && TrayPlace(held, place)) {
        held->SetVisible(true);
        m_items.MoveItemToTop(held->GetKeyRef().GetItemName());
        held->SetPos(place, true);
        SetCursorItem(nullptr, nullptr, nullptr);
        return;
    }
    CRoomBase::OnClickWithCursorItem(dt);
}

void SecretDrawer::RenderItems() {
    CRoomBase::RenderItems();
    CSpyItem* held = m_cursorItem;
    aVector2 place;
    // These are the conditions of the tray drop in OnClickWithCursorItem, so the ghost appears
    // exactly where a click would place the tool.
    if (m_toolTray == nullptr || m_focusedItem != m_toolTray || !IsTool(held) || !TrayPlace(held, place)) return;
    // A faint copy where the tool would lie; the tool itself is left as it is.
    held->RenderAt(place, c_colorWithAlpha(held->GetColor(), m_alpha * 0.25f));
}

// ---- hints and solving

void SecretDrawer::ShowHint() {
    // Before the plate is clicked, the hint points at the finger hole, and from the second such
    // hint on one is added to the panel's hint count. Once the panels are done it points at the
    // visible tools, or at the wrench name if none is visible. During the panel phase only the
    // base hint runs.
    if (!m_fingerHoleClicked && m_searchEnded) {
        ShowMessage("HINT_MSG1");
        if (m_hintStep > 1 && m_interface != nullptr) {
            m_interface->panel.SetHintsCount(m_interface->panel.GetHintsCount() + 1);
        }
        std::vector<std::string>& quest = HintLists()[0];
        quest.clear();
        if (m_fingerHole != nullptr) quest.push_back(m_fingerHole->GetKeyRef().GetItemName());
        if (m_hintStep < std::numeric_limits<int32_t>::max()) ++m_hintStep;
    } else if (m_fingerHoleClicked && m_allPanelsMoved) {
        std::vector<std::string>& quest = HintLists()[0];
        quest.clear();
        for (CSpyItem* tool : m_tools) {
            if (tool->IsVisible()) quest.push_back(tool->GetKeyRef().GetItemName());
        }
        if (quest.empty()) quest.push_back(kWrench);
        if (m_hintStep < std::numeric_limits<int32_t>::max()) ++m_hintStep;
    }
    CRoomBase::ShowHint();
    UpdateHints();
}

// No hint once the drawer is open.
bool SecretDrawer::IsHintAvailable() { return !m_solved && CRoomBase::IsHintAvailable(); }

// Skips the play: it forces the search end, hides the plate and puts each panel at its target at
// once, without a slide.
void SecretDrawer::Solve() {
    if (m_solveCount < std::numeric_limits<int32_t>::max()) ++m_solveCount;
    if (m_searchEnd != nullptr) m_searchEnd->SetVisible(true);
    m_searchEnded = true;
    SetRoomTask("ROOM_TASK3");
    if (m_fingerHole != nullptr) m_fingerHole->SetVisible(false);
    for (std::size_t i = 1; i <= m_panels.size(); ++i) {
        aVector2 target;
        if (m_panels[i - 1] != nullptr && PanelTarget(i, target)) m_panels[i - 1]->SetPos(target, true);
    }
    m_allPanelsMoved = true;
    for (CSpyItem* tool : m_tools) tool->SetDisabled(true);
    // The wrench by itself: a numbered tool missing from the data or a saved tool count of other
    // data would put another tool at its place in the list.
    if (m_wrench != nullptr) m_wrench->SetVisible(false);
    ShowMessage("ORVELA_TOOL_YES");
    m_solved = true;
    if (m_winItem != nullptr) m_winItem->SetVisible(true);
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
}

// ---- saving

void SecretDrawer::SnapRosMoves() {
    // Each sliding panel is set at the target of its own index in the list; a panel not in the
    // list is left where it is.
    for (const auto& move : m_moves) {
        const auto at = std::find(m_panels.begin(), m_panels.end(), move->panel);
        aVector2 target;
        if (move->panel != nullptr && at != m_panels.end() &&
            PanelTarget(static_cast<std::size_t>(at - m_panels.begin()) + 1, target)) {
            move->panel->SetPos(target, true);
        }
    }
}

void SecretDrawer::SaveChildren(SaveLoadSystem& system) {
    // Snapped before the children are saved, so the items are written at their final places.
    SnapRosMoves();
    CRoomBase::SaveChildren(system);
}

aPayloadWriter& SecretDrawer::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    // Moves are not saved: the panels still sliding are saved at their targets.
    SnapRosMoves();
    CRoomBase::SaveSelf(system, out);
    // LoadSelf reads these fields in this exact order, including the flag written twice; the two
    // must change together.
    out.writeFlag(m_solved);
    out.writeFlag(m_searchEnded);
    out.writeFlag(m_fingerHoleClicked);
    out.writeFlag(m_fingerHoleFallen);
    out.writeInt(m_fallSpeed);
    SaveBoolVector(out, m_panelMoved);
    out.writeFlag(m_allPanelsMoved);
    out.writeInt(m_toolCount);
    out.writeFlag(m_allPanelsMoved);
    out.writeInt(m_hintStep);
    m_fader.Save(out, this);
    return out;
}

aPayloadReader& SecretDrawer::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    // Nothing of the block is read if the base record already failed.
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    // All values go into locals first, so a rejected block leaves the room's state as it was.
    aPayloadReader block = TakePuzzleBlock(in);
    const bool solved = block.readFlag();
    const bool searchEnded = block.readFlag();
    const bool clicked = block.readFlag();
    const bool fallen = block.readFlag();
    const int32_t fallSpeed = block.readInt();
    std::vector<bool> moved;
    LoadBoolVector(block, moved);
    block.readFlag();  // the first copy of all panels moved; the second one holds
    const int32_t toolCount = block.readInt();
    const bool allMoved = block.readFlag();
    const int32_t hintStep = block.readInt();
    // The fader's entries must name items of this room.
    bool miss = false;
    // Fader entries may only name items of this room; any other room or an unknown item marks the
    // block as bad.
    const cItemRefReader refs([this, &miss](const std::string& room, const std::string& item) -> CSpyItem* {
        CSpyItem* found = room == m_name ? m_items.FindItem(item) : nullptr;
        if (found == nullptr) miss = true;
        return found;
    });
    cItemFader fader;
    fader.Load(block, refs);
    bool finite = AllFinite({fader.m_defaultSpeed});
    for (const cItemFader::Entry& e : fader.GetEntries()) finite = finite && AllFinite({e.speed});
    // Accepted only with as many moved flags as this room has panels, every fader item found,
    // finite fader speeds, a hint step of at least 1 and a tool count within 0..99.
    const bool valid = moved.size() == m_panelMoved.size() && !miss && finite && hintStep >= 1 && toolCount >= 0 &&
                       toolCount <= kMaxCount;
    if (!AcceptPuzzleBlock(*this, "SecretDrawer::LoadSelf", block, valid)) return in;
    m_solved = solved;
    m_searchEnded = searchEnded;
    m_fingerHoleClicked = clicked;
    m_fingerHoleFallen = fallen;
    m_fallSpeed = fallSpeed;
    m_panelMoved = std::move(moved);
    m_toolCount = toolCount;
    m_allPanelsMoved = allMoved;
    m_hintStep = hintStep;
    m_fader = std::move(fader);
    // No slides are restored: the panels were saved at their targets.
    m_moves.clear();
    return in;
}
