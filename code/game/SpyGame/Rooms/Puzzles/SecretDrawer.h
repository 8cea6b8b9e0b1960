#pragma once

// The secret drawer: a hidden-object search whose end shows "SEARCH_END" wakes the puzzle; a click
// pops the finger-hole plate "FINGER_HOLE" off and it falls out of the picture; the panels "ROS1" ..
// "ROS<n>", clicked in order, slide one by one into the place of the one before (panel 1 into the
// plate's); then the tools "TOOL1" .. "TOOL<m>" and "WRENCH" are tried in "HOLE" until the wrench
// opens the drawer. A carried tool can be laid on the tray item, a faint copy of it showing beside the
// cursor while it is held over the tray.
//
// room.ini:
//   [OPTIONS] downspeed = the plate's start speed (pixels per second, 10 more each frame);
//             countros = n; counttools = m; winitem = the item shown when open; itemForTool = the tray.
//             Without the section (or a key of it, said with the key): downspeed 0, n and m the last
//             panel and tool the room has, "OPEN_DRAWER", "TRAY".
//   [SOUND]   present: "drawer_tool_insert" and "drawer_move_panels" are played (without it too: the
//             room says it plays on its defaults, its own sounds)
// Texts: "ORVELA_PIECE_CLICK", "ORVELA_PIECE_POP_OFF", "ORVELA_FIND_HOLE", "ORVELA_TOOL_YES",
// "ORVELA_TOOL_NOT", "HINT_MSG1"; room tasks "ROOM_TASK2" (search over), "ROOM_TASK3" (panels moved).
//
// Block after the base record: solved, search ended, finger hole clicked, finger hole fallen (flags),
// fall speed (int32), panel moved (flag vector, one per panel), all panels moved (flag), tool count
// (int32), all panels moved again (flag), hint step (int32), the fader's record. Panels still sliding
// are saved at their targets.

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cItemFader.h"
#include "Rooms/Kit/cRoomTransform.h"
#include "geom/a_curve.h"

class aSound;
class CSpyItem;

class SecretDrawer : public CRoomBase {
public:
    // One sliding panel.
    struct RosMove {
        aCurve path;  // from where the panel was clicked to its target (screen points)
        float speed = 30.0f;
        CSpyItem* panel = nullptr;
    };

    SecretDrawer();
    ~SecretDrawer() override;

    static const char* GetClassStaticName() { return "SecretDrawer"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    // The items are saved before the room's own record: the panels still sliding are put at their
    // targets first, so that the items' saved places are the ends of the moves.
    void SaveChildren(SaveLoadSystem& system) override;
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    int32_t FrameMove(float dt, bool frozen) override;
    void Solve() override;
    void ShowHint() override;
    bool IsHintAvailable() override;
    void OnClickWithCursorItem(float dt) override;
    void OnClick(float dt) override;
    void RenderItems() override;

    // A panel slides from `from` to `to` (screen points) at 30 units per second.
    void StartRosMove(const aVector2& from, const aVector2& to, CSpyItem* panel);
    // The plate falls by the fall speed times dt, the speed then 10 higher; true once its top has
    // passed the bottom of the room's view.
    bool StepFallingPlate(float dt);
    void StepRosMoves(float dt);

    // Read-only views for the tests.
    bool IsSolved() const { return m_solved; }
    bool IsSearchEnded() const { return m_searchEnded; }
    bool IsFingerHoleClicked() const { return m_fingerHoleClicked; }
    bool IsFingerHoleFallen() const { return m_fingerHoleFallen; }
    int32_t GetFallStartSpeed() const { return m_fallStartSpeed; }
    int32_t GetFallSpeed() const { return m_fallSpeed; }
    const std::list<std::shared_ptr<RosMove>>& GetRosMoves() const { return m_moves; }
    const std::vector<bool>& GetPanelMoved() const { return m_panelMoved; }
    int32_t GetPanelCount() const { return m_panelCount; }
    bool AreAllPanelsMoved() const { return m_allPanelsMoved; }
    int32_t GetToolCount() const { return m_toolCount; }
    const std::vector<CSpyItem*>& GetTools() const { return m_tools; }
    const cItemFader& GetFader() const { return m_fader; }
    int32_t GetHintStep() const { return m_hintStep; }
    CSpyItem* GetWinItem() const { return m_winItem; }
    CSpyItem* GetToolTray() const { return m_toolTray; }

private:
    bool IsTool(const CSpyItem* item) const;
    // Where panel i (from 1) slides to: the plate's start place for panel 1, else panel i-1's, on
    // the screen; false when that item does not exist.
    bool PanelTarget(std::size_t i, aVector2& target) const;
    // Where a tool held on the cursor is laid on the tray: 10 pixels right of where it hangs.
    bool TrayPlace(const CSpyItem* tool, aVector2& place) const;
    // Every panel still sliding put at its target; the moves stay in the list.
    void SnapRosMoves();
    void SetRoomTask(const char* text);
    void EndPanelPhase();
    static void Play(aSound* sound);

    cRoomTransform m_transform;
    bool m_solved = false;
    CSpyItem* m_winItem = nullptr;
    CSpyItem* m_toolTray = nullptr;
    bool m_searchEnded = false;
    bool m_fingerHoleClicked = false;
    bool m_fingerHoleFallen = false;
    CSpyItem* m_fingerHole = nullptr;
    int32_t m_fallStartSpeed = 0;
    int32_t m_fallSpeed = 0;
    std::list<std::shared_ptr<RosMove>> m_moves;
    std::vector<bool> m_panelMoved;
    int32_t m_panelCount = 0;
    bool m_allPanelsMoved = false;
    int32_t m_toolCount = 0;
    std::vector<CSpyItem*> m_tools;
    cItemFader m_fader;
    aSound* m_toolInsertSound = nullptr;
    aSound* m_panelMoveSound = nullptr;
    int32_t m_hintStep = 1;

    // Looked up once after loading.
    bool m_inited = false;
    CSpyItem* m_searchEnd = nullptr;
    CSpyItem* m_hole = nullptr;
    CSpyItem* m_wrench = nullptr;
    std::vector<CSpyItem*> m_panels;  // panel i at i-1, null when missing
};
