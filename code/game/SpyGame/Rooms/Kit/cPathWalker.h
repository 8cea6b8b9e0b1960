#pragma once

// A figure that walks over the floor of a puzzle room: one of a set of the room's animation items
// (one per direction, walking and standing) placed on the room's path grid and moved along a curve
// of cell centres, with a looped step sound while it walks. The hallway and the dryers room use it
// (Variant picks their few differences); the rooms' own state machines decide when it walks.
//
// How a room uses it
//
// - Load: cPathMap::Read (the room's "Path" section) and per walker ReadPlacement.
// - Reset: cPathMap::Load (its map file), then per walker the fields
//   (speed, cell size, render delta, zoom, sector count, the animation items via SetAnimItems), then
//   SetCell and SetAnim(GetStandAnim() or a standing index).
// - A click: WalkToCell (false: nothing starts). Each frame of a walking state: UpdateWalk; when it
//   gives aCurve::REACHED_END the room decides what follows (usually StopWalk).
// - RenderItems override: after the base, FollowPath for every walker in a walking state (the items
//   are thus placed one frame behind the curve).
// - SetPos override: after the base, OnRoomPos for every walker.
// - SaveSelf: Save. LoadSelf: ReadBlock for every walker into a cPathWalker::Block, check
//   Block::valid (and the room's own ranges, e.g. the state), AcceptPuzzleBlock, then ApplyBlock.
//
// The walker owns neither its items nor its sound. Every operation skips null entries of the
// animation list (a save naming an item that no longer exists loads as a null entry).

#include <cstdint>
#include <string>
#include <vector>

#include "Rooms/Kit/cPuzzleShared.h"
#include "geom/a_curve.h"
#include "geom/a_pathfind.h"
#include "geom/a_rect.h"
#include "util/a_log.h"
#include "util/a_payload.h"

class aOptionsFile;
class aSound;
class CRoomBase;
class cRoomValues;
class CSpyItem;
struct cDryerUnit;  // the dryers room's record of one dryer

// The path map of a room: its grid, the searcher bound to it and the cell size. Not copyable (the
// searcher points at the grid).
struct cPathMap {
    aPathfindMap map;
    aPathfinder finder;
    float cellSize = 0.0f;
    aRect editorRect;      // "MapEditorRect": read, not used
    uint8_t mapFlag = 0;   // saved by the hallway; nothing tests it
    bool bound = false;    // the searcher was bound (a "Path" section was found)
    aPathfindPath scratch; // the result of the last search, kept for its storage
    bool hasSection = false;       // Read found the "Path" section
    aVector2 mapSize;              // "MapSize" as read
    float readCellSize = 0.0f;     // "CellSize" as read (0: none of use)

    cPathMap() = default;
    cPathMap(const cPathMap&) = delete;
    cPathMap& operator=(const cPathMap&) = delete;

    // Reads the room's section "Path" once, at the room's load: "MapSize" (two floats, cut to 16-bit
    // sizes; a value of no use plays on `defaultMapSize` where that is a size, else the room cannot be
    // played), "CellSize" (above 0; a value of no use plays on `defaultCellSize` where that is above
    // 0, else the room cannot be played) and "MapEditorRect". Each value of no use is told by the
    // reader, in one line; a room without the section cannot be played (told too). True when a walk
    // can be made.
    bool Read(cRoomValues& values, float defaultCellSize = 0.0f, const aVector2& defaultMapSize = aVector2{0.0f, 0.0f});
    // At every reset: creates a 4-bit grid of the size read, loads dataFolder + mapFile into it, runs
    // Presearch and binds the searcher (eight directions, mask mode, straightening, weight 1). Without
    // the section nothing is set up (the searcher stays unbound, every walk fails). A map without a
    // cell size is not usable.
    void Load(const std::string& dataFolder, const char* mapFile);
    // A searcher bound and a positive cell size: clicks can start walks.
    bool IsUsable() const { return bound && cellSize > 0.0f; }
    // The cell under a screen point (point less the room's position, over the cell size, truncated
    // toward zero); false when the map is not usable or the cell lies outside the grid.
    bool CellAt(float x, float y, const aVector2& roomPos, int32_t& cx, int32_t& cy) const;
};

class cPathWalker {
public:
    // Animation index: position in the animation list.
    enum : uint32_t {
        ANIM_WALK_UP = 0,
        ANIM_WALK_RIGHT = 1,
        ANIM_WALK_DOWN = 2,
        ANIM_WALK_LEFT = 3,
        ANIM_STAND_UP = 4,
        ANIM_STAND_RIGHT = 5,
        ANIM_STAND_DOWN = 6,
        ANIM_STAND_LEFT = 7,
        ANIM_WALK_UP_RIGHT = 8,
        ANIM_WALK_DOWN_RIGHT = 9,
        ANIM_WALK_DOWN_LEFT = 10,
        ANIM_WALK_UP_LEFT = 11,
        ANIM_STAND_UP_RIGHT = 12,
        ANIM_STAND_DOWN_RIGHT = 13,
        ANIM_STAND_DOWN_LEFT = 14,
        ANIM_STAND_UP_LEFT = 15,
        ANIM_NONE = 16,
        ANIM_COUNT = 16,  // entries a walker of 8 sectors needs (4 sectors: the first 8)
    };
    // Which room's copy: the hallway adds the room offset in SetCell and quantises with its own
    // sector count; the dryers room does neither but has a coin item and a target dryer.
    enum class Variant : uint8_t { HALLWAY, DRYERS };

    // The single-precision pi of headings and sector bounds.
    static constexpr float PI = 3.1415927f;
    // The search of a walk: footprint 1, distance limit 8000.
    static constexpr int SEARCH_FOOTPRINT = 1;
    static constexpr int SEARCH_LIMIT = 8000;
    // The dryers room lowers the last point of a walk to a dryer by this much.
    static constexpr int DRYER_DROP = 15;

    explicit cPathWalker(Variant variant = Variant::HALLWAY);

    // ---- fields, in record order
    int32_t cellX = 0;  // last SetCell
    int32_t cellY = 0;
    aVector2 pos;            // top-left of the current item, before the render delta
    aVector2 renderDelta;    // "PersRenderDelta", "GuardRenderDelta"
    aVector2 zoom{1.0f, 1.0f};  // "PersZoom", "GuardZoom"
    aVector2 roomOffset;     // the room's position as last applied by OnRoomPos
    uint32_t state = 0;      // the room's walking state
    float speed = 10.0f;     // path distance per second
    float cellSize = 0.0f;
    float halfCell = 0.0f;
    float waitTimer = 0.0f;  // seconds (the hallway's guard)
    float heading = 0.0f;    // radians, atan2 of the current segment (y down)
    aCurve path;             // type 2 (straight segments)
    uint32_t animIndex = ANIM_NONE;
    CSpyItem* currentItem = nullptr;
    CSpyItem* coinItem = nullptr;  // dryers copy: the coin drop animation
    std::vector<CSpyItem*> anims;  // the animation list
    aSound* stepSound = nullptr;
    uint8_t stepSoundOn = 0;
    int32_t sectorCount = 8;       // hallway copy: 4 or 8
    cDryerUnit* targetDryer = nullptr;  // dryers copy: the dryer a coin goes into

    Variant GetVariant() const { return m_variant; }
    // Sets cellSize and halfCell together.
    void SetCellSize(float size);
    // Placement from the settings' current section, read once at the room's load: "<prefix>RenderDelta"
    // (a point, none without it) and "<prefix>Zoom" (above 0; 1 without it or for a value of no use).
    void ReadPlacement(cRoomValues& values, const std::string& prefix);
    // At every reset: the cell size and an empty curve of type 2.
    void ResetPlacement(float cellSize);
    // Replaces the animation list (null entries stay as such) and gives every item the walker's zoom.
    void SetAnimItems(std::vector<CSpyItem*> items);
    // Looks up the comma/blank separated item names (a missing item is logged by the lookup and kept
    // as a null entry) and calls SetAnimItems.
    void SetAnimItems(CRoomBase& room, const std::string& names);

    // ---- placement
    void SetCell(int32_t x, int32_t y);
    // The cell under the centre of the current item (truncated toward zero).
    void GetCell(int32_t& x, int32_t& y) const;

    // ---- animation
    // Walking index for the heading quantised into `sectors` (4 or 8) sectors; 16 with the log line
    // "<DormHallway|Dryer> - Unknown direction %f" when no sector holds it.
    uint32_t GetDirectionAnim(int32_t sectors) const;
    // The hallway copy's form: its own sector count.
    uint32_t GetDirectionAnim() const { return GetDirectionAnim(sectorCount); }
    // Standing index for the heading; 16 while the animation index is 16.
    uint32_t GetStandAnim() const;
    void SetAnim(uint32_t index);
    void Pause(bool paused);
    static bool IsWalkingAnim(uint32_t index) { return index < ANIM_NONE && (index & 4u) == 0; }
    static bool IsStandingAnim(uint32_t index) { return index < ANIM_NONE && (index & 4u) != 0; }

    // ---- walking
    // Searches from the target cell to the walker's cell and, when a path is found, makes the curve
    // from the walker's position through the cell centres (less half the item's size) to the target,
    // sets `walkingState` and starts the curve. roomPos is the room's position (CRoomBase::GetPos).
    // False, with nothing started, when the map is not usable or the search fails. Dryers copy: a
    // walker already on the target cell gets a curve of its own position twice (ending at once), and
    // toDryer lowers the last point by DRYER_DROP.
    bool WalkToCell(cPathMap& map, int32_t targetX, int32_t targetY, const aVector2& roomPos,
                    uint32_t walkingState, bool toDryer = false);
    // One frame of a walking state: shows the direction's animation when it changed, moves every
    // animation item to the position, advances the curve by dt x speed; aCurve::Update's result.
    int UpdateWalk(float dt);
    // The usual end of a walk: the standing animation of the heading.
    void StopWalk() { SetAnim(GetStandAnim()); }
    // Position and heading from the curve (the room's RenderItems, for walkers in a walking state).
    void FollowPath();
    // The room moved to roomPos: the position and the curve follow, the room offset becomes roomPos.
    void OnRoomPos(const aVector2& roomPos);

    // ---- save block
    void Save(aPayloadWriter& out, const CRoomBase& room) const;

    // A walker's block read but not applied.
    struct Block {
        int32_t cellX = 0, cellY = 0;
        aVector2 pos, renderDelta, zoom, roomOffset;
        uint32_t state = 0;
        float speed = 0.0f, cellSize = 0.0f, halfCell = 0.0f, waitTimer = 0.0f, heading = 0.0f;
        aCurve path;
        uint32_t animIndex = ANIM_NONE;
        CSpyItem* currentItem = nullptr;
        std::vector<CSpyItem*> anims;
        SoundBlock stepSound;
        uint8_t stepSoundOn = 0;
        // Read whole (the reader still good), every float finite, the curve record taken whole and
        // putting the walker at a place and heading a float holds (at once and a step on), and
        // the animation index 0 to 16. The room checks its own ranges (the state) itself.
        bool valid = false;
    };
    // Reads one walker block; item references resolve through the room. Returns block.valid.
    static bool ReadBlock(aPayloadReader& in, const CRoomBase& room, Block& block);
    // The cell a walker of the block would stand on (GetCell's answer after ApplyBlock).
    static void GetCell(const Block& block, int32_t& x, int32_t& y);
    // Takes over a read block (the items are not moved: they restore their own state).
    void ApplyBlock(Block& block);
    // ReadBlock and, when valid, ApplyBlock; returns whether it applied.
    bool Load(aPayloadReader& in, const CRoomBase& room);

private:
    void PlaceItem(CSpyItem* item) const;
    const char* LogName() const { return m_variant == Variant::DRYERS ? "Dryer" : "DormHallway"; }

    Variant m_variant = Variant::HALLWAY;
};
