#pragma once

// An ivy-covered wall with grip spots. The cursor is a hand, left and right in turn, drawn gripping
// over a free spot. Spots are taken in their order (a spot beyond the next safe one is refused with
// the refusal sign); a crumbling spot breaks away, a warning shows and the hand falls and fades, and
// the same hand tries again. When every spot is used the climb is complete: "PUZZLE_COMPLETE" shows
// and the spots diagram the player carried is taken.
//
// room.ini [CellOptions]: CellCount (1 .. the file's sections; without a usable one, the sections
// "Cell_1", "Cell_2", ... there are), HandPosDelta = "x y" (added to a marker's position),
// HandLEFT_Free, HandLEFT_Busy, HandRIGHT_Free, HandRIGHT_Busy = the hand items (each with its
// "CursorHotSpot"). [Cell_<n>], n = 1 .. CellCount: Detector, MarkerCoord = items (a cell needs
// both), CrushItem = the piece that crumbles (a crumbling spot), TrueWay = 1 on the correct route.
// Items: "PUZZLE_COMPLETE", "#N_SPOTS_DIAGRAM" (carried by the player). Texts: "MSG_WARNING1",
// "MSG_WARNING2", "PUZ_HINT1". Sounds: "ivy_climb", "ivy_almost_fall".
//
// Block after the base record: per cell in order its detector, marker and crush item references,
// true way and used (bytes); right active, input enabled, moved, fall fade started, first warning
// (bytes); the cursor hand; the fall state (int32); the crush item and the last hand; the fall
// speed (float); the fader's record; first hint (byte).

#include <cstdint>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cItemFader.h"

class CClimbIvyWall : public CRoomBase {
public:
    struct Cell {
        CSpyItem* detector = nullptr;
        CSpyItem* marker = nullptr;
        CSpyItem* crushItem = nullptr;  // a crumbling spot
        bool trueWay = false;
        bool used = false;
    };
    enum FallState : int32_t { FALL_NONE = 0, FALL_GRIP = 1, FALL_DOWN = 2 };

    CClimbIvyWall();

    static const char* GetClassStaticName() { return "ClimbIvyWall"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    int32_t FrameMove(float dt, bool frozen) override;
    void RenderCursorItem() override;
    void OnClick(float dt) override;
    void ShowHint() override;
    bool IsHintAvailable() override;
    void Solve() override;

    // What the tests read.
    const std::vector<Cell>& GetCells() const { return m_cells; }
    const std::vector<CSpyItem*>& GetLeftHand() const { return m_leftHand; }
    const std::vector<CSpyItem*>& GetRightHand() const { return m_rightHand; }
    bool IsRightActive() const { return m_rightActive; }
    bool IsInputEnabled() const { return m_inputEnabled; }
    CSpyItem* GetCursorHand() const { return m_cursorHand; }
    CSpyItem* GetLastHand() const { return m_lastHand; }
    int32_t GetFallState() const { return m_fallState; }
    float GetFallSpeed() const { return m_fallSpeed; }
    const cItemFader& GetFader() const { return m_fader; }

private:
    // The settings of "CellOptions" and the cells, read once after loading.
    void LoadCells();
    void Complete();
    // The hands drawn above the wall's other items, in their own order (left "Free", "Busy", right
    // "Free", "Busy"). A hand gripping a crumbling spot goes on top of them until its fall ends, so
    // the drawing order is always one that a load can rebuild from the room's block.
    void StackHands();
    bool IsHandItem(const CSpyItem* item) const;

    std::vector<Cell> m_cells;
    std::vector<CSpyItem*> m_leftHand;   // "Free", then "Busy"
    std::vector<CSpyItem*> m_rightHand;  // "Free", then "Busy"
    bool m_rightActive = false;
    bool m_inputEnabled = true;
    bool m_moved = false;
    bool m_fallFadeStarted = false;
    bool m_firstWarning = true;
    CSpyItem* m_cursorHand = nullptr;
    int32_t m_fallState = FALL_NONE;
    CSpyItem* m_crushItem = nullptr;
    CSpyItem* m_lastHand = nullptr;
    float m_fallSpeed = 0.0f;  // grows by 10 per second; the hand falls by it each frame
    cItemFader m_fader;
    bool m_firstHint = true;
    aVector2 m_handOffset{0.0f, 0.0f};
    aSound* m_climbSound = nullptr;
    aSound* m_fallSound = nullptr;
    CSpyItem* m_complete = nullptr;  // "PUZZLE_COMPLETE"
};
