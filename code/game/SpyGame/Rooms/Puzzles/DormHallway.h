#pragma once

// A dormitory hallway seen from above, over a grid path map. A left click on the floor walks the
// personage there along the searched path; a guard patrols between waypoints and sees the half of
// the hallway in front of him as far as walls allow. Caught, the personage talks with the guard
// ("DLG0", with "Custodian"; "DLG1" with "Dalvor" while he plays the guard) and the try-again item
// "#N_TRYAGAIN" puts both back to their start. Every door shows its number as a floating label when
// the personage reaches it. By day door "22" opens the way out ("GOTO_ROOM22"). At night ("IS_NIGHT")
// a scene comes first: a warning, Dalvor's door opens, he walks his path and fades out, a message
// comments on him, and the guard takes over; door "50" then opens Dalvor's room ("GOTO_DALVORROOM"),
// and once the personage is back from it door "23" ends the puzzle ("GOTO_ROOM23").
//
// room.ini [Path]: MapSize, CellSize, MapEditorRect; the map "PathMap/dormhallway.map". [Font] Name
// (the labels' font). [DoorInfo] Prefix, Items (door texts; item Prefix + text), Size (half width and
// height of a door's rectangle). [GuardRoute] WayPoints, WP<i> (cell), WS<i> (next waypoints).
// [Units] PersStartPos, PersRenderDelta, GuardRenderDelta, PersZoom, GuardZoom, PersSpeed,
// GuardSpeed, DalvorSpeed, PersBrisseAni, PersOrvelaAni (16 items each), GuardAni, GuardDalvorAni
// (8 each), DalvorWP, GuardStartWPDay, GuardStartWPNight, PersSound, GuardSound, DalvorSound.
// The three speeds (pixels a second, default 10) are taken from 1 to 1000 and "WayPoints" (default
// 0) from 0 up; a value outside or no number keeps the default with one log line (cPuzzleShared).
// Sounds "dormhall_door_short", "dormhall_door_long". Texts "MSG_ORVELA_WARNING",
// "MSG_ORVELA_ABOUT_DALVOR", "MSG_ORVELA_TRY23_1", "MSG_ORVELA_TRY23_2", "PUZ_HINT", "NOTEBOOK_TASK2",
// "NOTEBOOK_TASK3".
//
// Block after the base record: a shown byte per door (no count: a door list of another length
// refuses the block, which must end exactly at the record's end); the fader; the labels; the
// personage's and the guard's walker blocks; scene state, guard waypoint (int32); map flag, seen,
// dialog running, done, hold, night, Dalvor present, door 23 messages 1 and 2 pending, scene done,
// units reset pending (bytes); scene timer (float). A walker's curve that puts him at a place or a
// heading beyond a float's range, at once or a step on, refuses the block too.

#include <cstdint>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cPathWalker.h"
#include "Rooms/Kit/cItemFader.h"
#include "geom/a_pathfind.h"

class cRoomValues;
class aSound;

struct cDoorInfo {
    int16_t left = 0;
    int16_t top = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    std::u16string text;  // the door's number as written in "Items"
    bool shown = false;   // the door reacted since the personage entered its rectangle
};

struct cGuardWaypoint {
    int32_t number = 0;
    int32_t cellX = 0;
    int32_t cellY = 0;
    std::vector<int32_t> next;  // waypoints the guard may walk to from here, in a shuffled order
};

// Whether nothing blocked lies on the line of cells from (x0, y0) to (x1, y1); the start cell is not
// tested, the end cell is. Cells outside the map read as blocked.
bool HasLineOfSight(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const aPathfindMap& map, uint8_t blocked);

class CDormHallway : public CRoomBase {
public:
    // Walker states of this room.
    enum WalkerState : uint32_t {
        UNIT_IDLE = 0,
        UNIT_HELD = 1,
        UNIT_WAITING = 2,
        UNIT_READY = 3,
        UNIT_WALKING = 4,
        UNIT_SCRIPTED = 5,
    };
    static constexpr int32_t kFreePlay = 10;

    CDormHallway();
    ~CDormHallway() override;

    static const char* GetClassStaticName() { return "DormHallway"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    void Enter(CSpyItem* entryItem) override;
    int32_t FrameMove(float dt, bool frozen) override;
    void SetPos(const aVector2& pos, const aRect* view = nullptr) override;
    void PutPickedItemToInventory() override;
    void Solve() override;
    void ShowHint() override;
    bool IsHintAvailable() override;
    void OnClick(float dt) override;
    void RenderItems() override;
    void StopSounds() override;

    void LoadPathMap();
    void LoadDoors();
    // At the load: the doors' font, prefix, numbers and size; LoadDoors places them at every reset.
    void ReadDoors(cRoomValues& values);
    // At the load: the waypoints of the guard's route, the first `described` at most; LoadGuardRoute
    // takes them at every reset.
    void ReadGuardRoute(cRoomValues& values, int32_t described);
    void LoadGuardRoute();
    void LoadUnits();
    void ResetUnits(bool keepPersonage);
    void UpdateNightScene(float dt);
    void CheckDoors(int32_t x, int32_t y);
    bool CanSeePlayer();
    cGuardWaypoint* FindWaypoint(int32_t number);
    // Whether the route holds the two waypoints Dalvor walks between at night (16 up to 2).
    bool DalvorHasAWalk();

    // What the tests read.
    const cPathMap& GetPathMap() const { return m_path; }
    cPathMap& GetPathMap() { return m_path; }
    const std::vector<cDoorInfo>& GetDoors() const { return m_doors; }
    const std::vector<cGuardWaypoint>& GetWaypoints() const { return m_waypoints; }
    const std::string& GetLabelFont() const { return m_labelFont; }
    const cItemFader& GetFader() const { return m_fader; }
    const cTextLabels& GetLabels() const { return m_labels; }
    cPathWalker& GetPlayer() { return m_player; }
    cPathWalker& GetGuard() { return m_guard; }
    int32_t GetSceneState() const { return m_sceneState; }
    int32_t GetGuardWaypoint() const { return m_guardWaypoint; }
    bool IsSeen() const { return m_seen; }
    bool IsDialogRunning() const { return m_dialogRunning; }
    bool IsDone() const { return m_done; }
    bool IsNight() const { return m_night; }
    bool IsDalvorPresent() const { return m_dalvorPresent; }
    bool IsSceneDone() const { return m_sceneDone; }
    float GetSceneTimer() const { return m_sceneTimer; }

private:
    // Fills a walker's animation list from the named items (moved to the top, restarted, zoomed,
    // hidden); the guard's also get its position and full alpha.
    void FillAnims(cPathWalker& walker, const std::vector<std::string>& names, bool guard);
    // Stops the step sound, hides every item and shows the standing-up (personage) or standing-down
    // (guard) item at the walker's position.
    static void ShowStanding(cPathWalker& walker, uint32_t index);
    // The walker's walk along its path and its waits, each frame.
    void UpdateWalker(cPathWalker& walker, float dt);
    void UpdatePatrol();
    void Caught();
    // Turns `who` towards `other` (the walking, then the standing animation of that direction).
    void Face(cPathWalker& who, const cPathWalker& other);
    void BothStand();
    void OpenWayOut(CSpyItem* exit);
    void ResetAfterTryAgain();
    void ShowItem(CSpyItem* item, bool visible);
    bool MessageVisible() const;
    // A message shown by this room (or one restored by a load, which keeps no room) is visible: one
    // left from the room the player came from does not hold the room's start.
    bool OwnMessageVisible() const;
    bool TalkVisible() const;
    // The night's opening from its start again: Dalvor behind his door, the personage at his start.
    void RestartOpening();
    // The current item's half size (0 without one).
    static aVector2 HalfSize(const cPathWalker& walker);

    cPathMap m_path;  // the grid, its searcher and the cell size
    std::vector<cDoorInfo> m_doors;
    cItemFader m_fader;
    cTextLabels m_labels;
    cPathWalker m_player;
    cPathWalker m_guard;
    int32_t m_sceneState = kFreePlay;
    int32_t m_guardWaypoint = -1;
    bool m_seen = false;
    bool m_dialogRunning = false;
    bool m_done = false;
    bool m_hold = false;
    bool m_night = false;
    bool m_dalvorPresent = false;
    bool m_try23Pending1 = true;
    bool m_try23Pending2 = true;
    bool m_sceneDone = false;
    bool m_unitsResetPending = false;
    float m_sceneTimer = 0.0f;
    // "WayPoints", "PersSpeed", "GuardSpeed", "DalvorSpeed", read once after loading.
    int32_t m_wayPointCount = 0;
    float m_persSpeed = 10.0f;
    float m_guardSpeed = 10.0f;
    float m_dalvorSpeed = 10.0f;
    std::vector<cGuardWaypoint> m_waypoints;
    std::string m_labelFont;
    aSound* m_persSound = nullptr;
    aSound* m_guardSound = nullptr;
    aSound* m_dalvorSound = nullptr;
    aSound* m_doorShort = nullptr;
    aSound* m_doorLong = nullptr;

    // Items looked up once after loading (null when missing).
    CSpyItem* m_tryAgain = nullptr;
    CSpyItem* m_doorOpen = nullptr;
    CSpyItem* m_door22Open = nullptr;
    CSpyItem* m_door23Open = nullptr;
    CSpyItem* m_nightMark = nullptr;
    CSpyItem* m_gotoRoom22 = nullptr;
    CSpyItem* m_gotoRoom23 = nullptr;
    CSpyItem* m_gotoDalvor = nullptr;
    // The settings as read at the load: the personage's start cell, the figures of each walker, the
    // guard's route and starts, Dalvor's walk, the doors.
    aVector2 m_persStart{0.0f, 0.0f};
    std::vector<std::string> m_persFigures;
    std::vector<std::string> m_persNightFigures;
    std::vector<std::string> m_guardFigures;
    std::vector<std::string> m_dalvorFigures;
    std::vector<int32_t> m_dalvorRoute;
    std::vector<int32_t> m_guardStartsDay;
    std::vector<int32_t> m_guardStartsNight;
    std::vector<cGuardWaypoint> m_route;
    std::string m_doorPrefix;
    std::vector<std::string> m_doorTexts;
    aVector2 m_doorSize{10.0f, 10.0f};
    // The settings hold the floor and the figures: without either the hallway cannot be played.
    bool m_hasPath = false;
    bool m_hasUnits = false;
    // The curve that turns a walker towards another (kept for its storage).
    aCurve m_turn;
};
