/*
 * Runs the dormitory hallway room, where the personage walks a grid path map to clicked cells
 * while a guard walks a waypoint route and starts a talk when he sees the personage; at night an
 * opening scene with Dalvor plays first. AfterLoadInit reads the settings once: the floor, the
 * figures, the guard's route, the doors and the marker items. Reset, through LoadPathMap,
 * LoadDoors and LoadUnits, turns these into the working map, door boxes and walkers. FrameMove
 * then moves the walkers, picks the guard's next waypoint, checks doors, detects catches and steps
 * the night scene. SaveSelf and LoadSelf write and read one puzzle block in the same fixed order.
 */
#include "Rooms/Puzzles/DormHallway.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "Dialogs/CInGameInterface.h"
#include "Personages/CPersonage.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "items/CSpyItem.h"
#include "platform/pf_time.h"
#include "sound/a_sound.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_random.h"
#include "util/a_saturate.h"
#include "util/a_string.h"

namespace {

// Loaded from the room's data folder by LoadPathMap, and only when the settings gave a path.
constexpr const char* kMapFile = "PathMap/dormhallway.map";
// The hallway's own doors are its items "DOOR_<number>".
constexpr const char* kDoorPrefix = "DOOR_";
// The night-scene state that UpdateNightScene turns into the way out to room 23; LoadSelf also
// rejects any saved scene state above it.
constexpr int32_t kLastSceneState = 12;
// The room's upper edge stays this far above a door label's middle (half a line of the labels'
// font at the double size a label grows to).
constexpr float kLabelClearance = 24.0f;
// The searched neighbours of a blocked target cell, in the order ties are decided.
constexpr int32_t kNeighbours[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
// Walking speeds in pixels a second: below the slowest a walk across the hallway takes minutes, above
// the fastest the guard sweeps the hallway between two looks and a walker passes a door in one frame.
constexpr float kDefaultSpeed = 10.0f;
// The range handed to the reader for PersSpeed, GuardSpeed and DalvorSpeed, with kDefaultSpeed as
// the value when a key is left out.
constexpr float kSlowestWalk = 1.0f;
constexpr float kFastestWalk = 1000.0f;

// Sound lookups can come back null, so every stop goes through this check.
void StopSound(aSound* sound) {
    if (sound != nullptr) sound->stop();
}

// Converts with saturation, so a float beyond the int32_t range ends at the nearer limit instead
// of being undefined.
int32_t Trunc(float v) { return a_saturateCast<int32_t>(v); }

// Two truncated parts of a position added; a sum beyond 32 bits stays at the nearer limit.
int32_t AddSaturated(int32_t a, int32_t b) {
    // The sum is formed in 64 bits before clamping, e.g. INT32_MAX + 5 gives INT32_MAX rather than
    // wrapping to a negative value.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}

// One past the highest waypoint number of the section's "WP<n>" and "WS<n>" keys (n written as the
// room reads it: decimal, no leading zero); 0 without any.
int32_t DescribedWaypoints(const std::vector<std::string>& keys) {
    int32_t described = 0;
    for (const std::string& key : keys) {
        // Keys shorter than three characters or not starting with "WP" or "WS" are not waypoint
        // keys; "WP" alone is skipped here.
        if (key.size() < 3 || key[0] != 'W' || (key[1] != 'P' && key[1] != 'S')) continue;
        // A leading zero is refused except for the number 0 itself: "WP0" counts, "WP05" does not.
        if (key[2] == '0' && key.size() > 3) continue;
        int64_t n = 0;
        bool number = true;
        for (std::size_t i = 2; i < key.size() && number; ++i) {
            // The bound is checked before each multiplication, so n never exceeds about ten times
            // INT32_MAX and stays inside int64_t; any non-digit, such as in "WPx", marks the key
            // as not a number.
            number = key[i] >= '0' && key[i] <= '9' && n < INT32_MAX;
            n = n * 10 + (key[i] - '0');
        }
        // Keeps the largest number plus one, e.g. keys "WP0", "WS3" and "WP12" give 13; the final
        // check keeps n + 1 inside int32_t.
        if (number && n < INT32_MAX) described = std::max(described, static_cast<int32_t>(n) + 1);
    }
    return described;
}

}  // namespace

// Bresenham walk over cells with doubled deltas; the start cell is never tested and the end cell
// is, and GetCell takes the row first. From (0,0) to (4,1): dx 8, dy 2, e starts at -4, and the
// cells tested are (1,0), (2,0), (3,1) and (4,1), the step in y happening when e reaches 0.
bool HasLineOfSight(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const aPathfindMap& map, uint8_t blocked) {
    const int32_t sx = x1 >= x0 ? 1 : -1;
    const int32_t sy = y1 >= y0 ? 1 : -1;
    const int32_t dx = 2 * std::abs(x1 - x0);
    const int32_t dy = 2 * std::abs(y1 - y0);
    // GetCell reads the blocked code outside the grid: a line that leaves the map is blocked.
    if (dx > dy) {
        int32_t e = 2 * dy - dx;
        while (x0 != x1) {
            if (e >= 0) {
                y0 += sy;
                e -= dx;
            }
            x0 += sx;
            e += dy;
            if (map.GetCell(y0, x0) == blocked) return false;
        }
        return true;
    }
    // Here dx <= dy, so equal rows mean both deltas are 0: the guard and the target share a cell
    // and nothing lies between them.
    if (y0 == y1) return true;
    int32_t e = 2 * dx - dy;
    while (y0 != y1) {
        if (e >= 0) {
            x0 += sx;
            e -= dy;
        }
        y0 += sy;
        e += dx;
        if (map.GetCell(y0, x0) == blocked) return false;
    }
    return true;
}

// The personage gets 8 sectors and the guard 4; LoadUnits and ResetUnits set the same counts again
// on every reset.
CDormHallway::CDormHallway() : m_player(cPathWalker::Variant::HALLWAY), m_guard(cPathWalker::Variant::HALLWAY) {
    m_fader.m_defaultSpeed = 1.0f;
    m_fader.m_defaultFadeOut = true;
    m_player.sectorCount = 8;
    m_guard.sectorCount = 4;
    // Reset narrows this to rooms that have both a path and units.
    m_propertys.canSolve = true;
}

CDormHallway::~CDormHallway() = default;

// ---- loading

void CDormHallway::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    // Settings are read only while the base has left the room at ROOM_INITED.
    if (m_state != ROOM_INITED) return;
    // The floor and the figures are what the hallway is played with; without either it stays as
    // it is drawn. Each is looked for once a load.
    // A section there without the keys a walk starts from is as good as none.
    cRoomValues values(*this, m_roomIni);
    m_hasPath = m_path.Read(values);
    m_hasUnits = values.Content("Units");
    if (m_hasUnits) {
        // The start is where a walk begins: no default stands in for it.
        const auto cellOf = [this](const std::string& v) {
            float xy[2] = {};
            const char* text = v.c_str();
            for (float& f : xy) {
                while (*text == ' ' || *text == '\t' || *text == ',') ++text;
                // Each of the two numbers may be preceded by spaces, tabs or commas, so "3, 7" and
                // "3 7" both give the cell (3, 7); a part that reads as no float rejects the
                // value.
                const std::size_t used = string_readFloat(text, f);
                if (used == 0) return false;
                text += used;
            }
            m_persStart = aVector2{xy[0], xy[1]};
            // Text left over after the second number, other than spaces or tabs, rejects the
            // value.
            return std::string(text).find_first_not_of(" \t") == std::string::npos;
        };
        // An empty result from the reader leaves the room without units, so none of the walker
        // settings below are read.
        m_hasUnits = !values.Name("PersStartPos", "", Need::Content, ValueKind::Point, "start cell", cellOf).empty();
    }
    if (m_hasUnits) {
        m_persSound = values.Sound("PersSound", "");
        m_guardSound = values.Sound("GuardSound", "");
        m_dalvorSound = values.Sound("DalvorSound", "");
        m_doorShort = GetSound("dormhall_door_short");
        m_doorLong = GetSound("dormhall_door_long");
        // Read once: every reset of the units takes them again.
        m_persSpeed = values.Float("PersSpeed", kDefaultSpeed, kSlowestWalk, kFastestWalk);
        m_guardSpeed = values.Float("GuardSpeed", kDefaultSpeed, kSlowestWalk, kFastestWalk);
        m_dalvorSpeed = values.Float("DalvorSpeed", kDefaultSpeed, kSlowestWalk, kFastestWalk);
        m_player.ReadPlacement(values, "Pers");
        m_guard.ReadPlacement(values, "Guard");
        // The figures are the room's items, and what the player sees of every walk: a list given none,
        // or naming one the room has not, leaves the room with no one to watch, and it cannot be played.
        const auto figures = [&values](const char* key) { return values.ItemPlaces(key, "", Need::Content); };
        m_persFigures = figures("PersBrisseAni");
        m_persNightFigures = figures("PersOrvelaAni");
        m_guardFigures = figures("GuardAni");
        m_dalvorFigures = figures("GuardDalvorAni");
        // The reader's verdict on what has been read so far replaces m_hasUnits, which is how a
        // bad figure list makes the room unplayable.
        m_hasUnits = values.Playable();
        // Waypoint numbers are read as non-negative; FindWaypoint later drops any that the route
        // does not hold.
        const auto waypoints = [&values](const char* key) { return values.Ints(key, {}, 0, INT32_MAX); };
        m_dalvorRoute = waypoints("DalvorWP");
        m_guardStartsDay = waypoints("GuardStartWPDay");
        m_guardStartsNight = waypoints("GuardStartWPNight");
    }
    // Without a route the guard has no beat: he stays out of sight, and at night Dalvor leaves his
    // room unseen. A route without its count walks every waypoint it describes.
    const bool routeGiven = values.Optional("GuardRoute");
    // Counts waypoints from the keys present, e.g. WP0..WP4 and WS0..WS4 give 5, and that count
    // becomes the default for "WayPoints" just below.
    const int32_t described = routeGiven ? DescribedWaypoints(values.Keys()) : 0;
    values.Section("GuardRoute", {{"WayPoints", std::to_string(described)}});
    // With "WayPoints" = 8 and 5 described, ReadGuardRoute logs it and takes 5; without the
    // section, described is 0 and the route stays empty.
    m_wayPointCount = values.Int("WayPoints", 0, 0, INT32_MAX);
    ReadGuardRoute(values, routeGiven ? described : 0);
    ReadDoors(values);
    // Without this item FrameMove restarts the personage at once when a catch's talk ends, instead
    // of offering a pick.
    m_tryAgain = m_items.FindItem("#N_TRYAGAIN");
    if (m_tryAgain == nullptr) {
        log_printf("%s(). Room '%s', no item #N_TRYAGAIN: a caught personage starts again when the talk ends",
                   "CDormHallway::AfterLoadInit", m_name.c_str());
    }
    // These are looked up once a load; each may be null, and ShowItem and the door checks allow
    // for that.
    m_doorOpen = m_items.FindItem("#N_DOOROPEN");
    m_door22Open = m_items.FindItem("#N_DOOR22OPEN");
    m_door23Open = m_items.FindItem("#N_DOOR23OPEN");
    m_nightMark = m_items.FindItem("#N_NIGHT");
    m_gotoRoom22 = m_items.FindItem("GOTO_ROOM22");
    m_gotoRoom23 = m_items.FindItem("GOTO_ROOM23");
    m_gotoDalvor = m_items.FindItem("GOTO_DALVORROOM");
}

void CDormHallway::Reset() {
    // The base Reset is skipped too, not only the hallway's part.
    if (m_state < ROOM_INITED) return;
    CRoomBase::Reset();
    // While set, FrameMove does nothing as long as a message of this room (or one with no group)
    // is on screen; the first frame that gets past that check clears it.
    m_hold = true;
    m_done = false;
    m_try23Pending1 = true;
    m_try23Pending2 = true;
    m_unitsResetPending = true;
    m_propertys.canSolve = m_hasPath && m_hasUnits;  // Solve only where the room plays
    // Night is decided by the room holding the IS_NIGHT item at reset time.
    if (m_items.HasItem("IS_NIGHT")) {
        m_night = true;
        ShowItem(m_nightMark, true);
        m_dalvorPresent = true;
        // When the room has units, ResetUnits, reached through LoadUnits below, sets the scene
        // state to 0 again and the timer to 3 seconds.
        m_sceneTimer = 1.0f;
        m_sceneState = 0;
        m_sceneDone = false;
    } else {
        m_night = false;
        m_dalvorPresent = false;
    }
    m_labels.Clear();
    m_fader.Clear();
    // Reseeded on every reset, so route shuffles and the guard's start differ from one reset to
    // the next.
    a_srand(platform::tickMs());
    // The map is loaded before the units, which place the walkers with the path's cell size.
    LoadPathMap();
    LoadDoors();
    LoadUnits();
}

void CDormHallway::LoadPathMap() {
    if (m_hasPath) m_path.Load(m_dataFolder, kMapFile);
}

void CDormHallway::ReadDoors(cRoomValues& values) {
    // The door numbers in the game's main font, and the hallway's own doors, where the settings
    // name none. The doors are the room's items named by the prefix and their numbers: a prefix of
    // none of them plays on the hallway's own, a list of none of them on the hallway's own doors (a
    // number the room has no door for is left out).
    values.Section("Font", {{"Name", "main"}});
    m_labelFont = values.Font("Name", "main");
    values.Section("DoorInfo", {{"Prefix", kDoorPrefix}, {"Items", "21, 23, 22, 50, 24, 25"}, {"Size", "10 10"}});
    // The reader accepts a prefix only when some room item carries it; an empty result falls back
    // to "DOOR_" on the next line.
    m_doorPrefix = values.ItemPrefix("Prefix", kDoorPrefix);
    if (m_doorPrefix.empty()) m_doorPrefix = kDoorPrefix;
    const std::string prefix = m_doorPrefix;
    // Accepts an "Items" value when at least one of its entries names an existing door item;
    // otherwise the reader keeps the default list.
    const auto doors = [this, &prefix](const std::string& list) {
        std::vector<std::string> names;
        aOptionsFile::parseList(list, names);
        return std::any_of(names.begin(), names.end(),
                           [this, &prefix](const std::string& n) { return m_items.HasItem(prefix + n); });
    };
    m_doorTexts.clear();
    aOptionsFile::parseList(
        values.Name("Items", "21, 23, 22, 50, 24, 25", Need::Optional, ValueKind::Other, "door of the room", doors),
        m_doorTexts);
    // A list naming some doors plays on those: the entries naming none are told in one line.
    std::string unnamed;
    // Entries that name no door are removed and gathered for one log line, e.g. "21, 99, 22"
    // without a DOOR_99 item keeps 21 and 22 and logs "99".
    const auto kept = std::remove_if(m_doorTexts.begin(), m_doorTexts.end(), [&](const std::string& text) {
        if (m_items.HasItem(prefix + text)) return false;
        unnamed += (unnamed.empty() ? "" : ", ") + text;
        return true;
    });
    m_doorTexts.erase(kept, m_doorTexts.end());
    if (!unnamed.empty()) {
        log_printf("%s. Room '%s', section [DoorInfo] key 'Items' = '%s' names no door of the room: %s", GetClassName(),
                   m_name.c_str(), unnamed.c_str(), kPlaysWithoutIt);
    }
    // Size is a half extent: LoadDoors doubles it, so the default 10 by 10 makes a 20 by 20 pixel
    // box around each door's start position.
    m_doorSize = values.Point("Size", aVector2{10.0f, 10.0f});
}

void CDormHallway::LoadDoors() {
    m_doors.clear();
    const auto width = static_cast<uint16_t>(Trunc(m_doorSize.x * 2.0f));
    const auto height = static_cast<uint16_t>(Trunc(m_doorSize.y * 2.0f));
    for (const std::string& text : m_doorTexts) {
        const CSpyItem* item = m_items.FindItem(m_doorPrefix + text);
        if (item == nullptr) continue;
        const aVector2 start = item->GetStartPos();
        cDoorInfo door;
        // Door rectangles are 16-bit: a start far outside that range stays at its end.
        door.left = static_cast<int16_t>(a_saturateCast<int16_t>(start.x) - width / 2);
        door.top = static_cast<int16_t>(a_saturateCast<int16_t>(start.y) - height / 2);
        door.width = width;
        door.height = height;
        // Kept in UTF-16 so CheckDoors can compare it with the literals u"22", u"23" and u"50" and
        // hand it to the labels.
        door.text = string_toWide(text);
        m_doors.push_back(std::move(door));
    }
}

void CDormHallway::ReadGuardRoute(cRoomValues& values, int32_t described) {
    m_route.clear();
    int32_t count = m_wayPointCount;
    // Waypoints past the last one the section describes would all stand at cell 0, 0 leading
    // nowhere: a count beyond it is data gone wrong.
    if (count > described) {
        log_printf("%s(). Room '%s', \"WayPoints\" = %d beyond the %d the section describes, %d taken",
                   "CDormHallway::LoadGuardRoute", m_name.c_str(), count, described, described);
    }
    // WP keys left out would read as cell 0, 0, so the count never goes beyond what the keys
    // describe.
    count = std::min(count, described);
    m_route.reserve(static_cast<std::size_t>(std::max(count, 0)));
    // Fetched once, for the check below that tells a missing "WS<n>" key apart from a refused one.
    const std::vector<std::string> keys = values.Keys();
    for (int32_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        const aVector2 cell = values.Point(("WP" + n).c_str(), aVector2{0.0f, 0.0f});
        cGuardWaypoint wp;
        wp.number = i;
        wp.cellX = Trunc(cell.x);
        wp.cellY = Trunc(cell.y);
        const std::string next = "WS" + n;
        // WS<n> lists the waypoint numbers a guard may walk on to from waypoint n.
        wp.next = values.Ints(next.c_str(), {}, 0, INT32_MAX);
        // A list given and refused was told by the reader; one left out is told here.
        if (wp.next.empty() && std::find(keys.begin(), keys.end(), next) == keys.end()) {
            log_printf("%s(). Room '%s', waypoint %d leads nowhere: a guard there waits again",
                       "CDormHallway::LoadGuardRoute", m_name.c_str(), i);
        }
        // Waypoints are stored in number order from 0, so m_route[i].number is i, which is what
        // lets FindWaypoint index by number.
        m_route.push_back(std::move(wp));
    }
}

void CDormHallway::LoadGuardRoute() {
    // m_route stays as read; only the working copy is shuffled, so each reset starts from the
    // settings again.
    m_waypoints = m_route;
    for (cGuardWaypoint& wp : m_waypoints) RandomShuffle(wp.next);
}

cGuardWaypoint* CDormHallway::FindWaypoint(int32_t number) {
    // Route index and waypoint number coincide, so any number outside the route gives null;
    // m_guardWaypoint uses -1 for no waypoint.
    return IndexIn(number, m_waypoints.size()) ? &m_waypoints[static_cast<std::size_t>(number)] : nullptr;
}

// The night scene measures Dalvor's walk between waypoints 16 and 2, so both must exist for him to
// be shown walking.
bool CDormHallway::DalvorHasAWalk() { return FindWaypoint(16) != nullptr && FindWaypoint(2) != nullptr; }

// Each figure found is raised to the top of the room's items, stopped, zoomed to the walker's zoom
// and hidden; guard figures are also put at his position at full alpha. Names with no item are
// skipped.
void CDormHallway::FillAnims(cPathWalker& walker, const std::vector<std::string>& names, bool guard) {
    walker.anims.clear();
    for (const std::string& name : names) {
        CSpyItem* item = GetItem(name);
        if (item == nullptr) continue;
        m_items.MoveItemToTop(name);
        item->PlayAnim(false);
        item->SetZoom(walker.zoom, false, false);
        item->SetVisible(false);
        if (guard) {
            item->SetPos(aVector2{walker.pos.x + walker.renderDelta.x, walker.pos.y + walker.renderDelta.y}, false);
            item->SetAlpha(1.0f, false);
        }
        walker.anims.push_back(item);
    }
}

// Stops the step sound and hides every figure first; an index with no figure leaves the walker
// with no current item and the previous animIndex.
void CDormHallway::ShowStanding(cPathWalker& walker, uint32_t index) {
    StopSound(walker.stepSound);
    walker.stepSoundOn = 0;
    if (walker.currentItem != nullptr) walker.currentItem->SetPaused(true, false);
    walker.currentItem = nullptr;
    for (CSpyItem* item : walker.anims) {
        if (item != nullptr) item->SetVisible(false);
    }
    if (walker.anims.size() <= index || walker.anims[index] == nullptr) return;
    CSpyItem* item = walker.anims[index];
    walker.currentItem = item;
    item->SetVisible(true);
    item->SetPos(aVector2{walker.pos.x + walker.renderDelta.x, walker.pos.y + walker.renderDelta.y}, false);
    item->SetPaused(false, false);
    walker.animIndex = index;
}

void CDormHallway::LoadUnits() {
    LoadGuardRoute();
    // Zeroed offsets are the reference that SetPos shifts the door boxes from.
    m_player.roomOffset = aVector2{0.0f, 0.0f};
    m_guard.roomOffset = aVector2{0.0f, 0.0f};
    // The guard route is loaded even in a room without units.
    if (!m_hasUnits) return;
    m_guardWaypoint = -1;
    m_seen = false;
    m_dialogRunning = false;
    m_player.ResetPlacement(m_path.cellSize);
    m_player.stepSound = m_persSound;
    m_player.stepSoundOn = 0;
    StopSound(m_persSound);
    m_player.state = UNIT_IDLE;
    m_player.speed = m_persSpeed;
    FillAnims(m_player, m_night ? m_persNightFigures : m_persFigures, false);
    m_player.sectorCount = 8;
    ShowStanding(m_player, cPathWalker::ANIM_STAND_UP);
    m_player.SetCell(Trunc(m_persStart.x), Trunc(m_persStart.y));

    m_guard.ResetPlacement(m_path.cellSize);
    // The guard and the night opening are set up through the same path a caught personage takes
    // after trying again.
    ResetUnits(false);
}

void CDormHallway::ResetUnits(bool keepPersonage) {
    // Every restart reshuffles the next-waypoint lists, so the guard's choices change between
    // tries.
    for (cGuardWaypoint& wp : m_waypoints) RandomShuffle(wp.next);
    StopSound(m_guardSound);
    StopSound(m_persSound);
    StopSound(m_dalvorSound);
    m_try23Pending1 = true;
    m_try23Pending2 = true;
    m_guard.sectorCount = 4;
    ShowItem(m_doorOpen, false);
    if (m_hasUnits) {
        m_guardWaypoint = -1;
        m_seen = false;
        // keepPersonage is true only when the night scene ends, so the personage stays where
        // Dalvor's scene left them.
        if (!keepPersonage) {
            ShowStanding(m_player, cPathWalker::ANIM_STAND_UP);
            m_player.state = UNIT_IDLE;
            m_player.SetCell(Trunc(m_persStart.x), Trunc(m_persStart.y));
            m_player.speed = m_persSpeed;
        }
        m_guard.anims.clear();
        // Dalvor plays the guard's part only on a night whose scene is not done, and never when
        // the personage is kept.
        const bool dalvor = m_night && !m_sceneDone && !keepPersonage;
        if (dalvor) {
            m_dalvorPresent = true;
            m_guard.speed = m_dalvorSpeed;
            m_sceneState = 0;
            // Held until state 4 of the night scene makes him scripted; the 3 seconds count down
            // in state 0 before the warning message.
            m_guard.state = UNIT_HELD;
            m_sceneTimer = 3.0f;
        } else {
            m_dalvorPresent = false;
            m_guard.speed = m_guardSpeed;
            m_sceneState = kFreePlay;
            m_guard.state = UNIT_IDLE;
            m_sceneTimer = 0.0f;
        }
        // Hides the figure of the list being replaced before FillAnims switches to the other one.
        if (m_guard.currentItem != nullptr) m_guard.currentItem->SetVisible(false);
        FillAnims(m_guard, dalvor ? m_dalvorFigures : m_guardFigures, true);
        ShowStanding(m_guard, cPathWalker::ANIM_STAND_DOWN);
        if (dalvor) {
            m_guard.stepSound = m_dalvorSound;
            const std::vector<int32_t>& route = m_dalvorRoute;
            if (!route.empty()) {
                m_guard.path.Clear();
                // Each waypoint of Dalvor's route adds its position to the path; numbers the route
                // lacks are skipped.
                for (int32_t number : route) {
                    const cGuardWaypoint* wp = FindWaypoint(number);
                    if (wp == nullptr) continue;
                    m_guard.SetCell(wp->cellX, wp->cellY);
                    m_guard.path.AddPoint(m_guard.pos.x, m_guard.pos.y);
                }
                // Starting and updating by 0 puts Dalvor at the first point of his path; his
                // figure stays hidden until the scene fades it.
                m_guard.path.Start();
                m_guard.path.Update(0.0f);
                m_guard.path.GetPosition(m_guard.pos.x, m_guard.pos.y, nullptr);
                if (CSpyItem* item = m_guard.currentItem) {
                    item->SetVisible(false);
                    item->SetPos(aVector2{m_guard.pos.x + m_guard.renderDelta.x, m_guard.pos.y + m_guard.renderDelta.y},
                                 false);
                }
            }
            // Dalvor without a walk is never seen, so he catches nobody.
            if (!DalvorHasAWalk() && m_guard.currentItem != nullptr) m_guard.currentItem->SetVisible(false);
        } else {
            m_guard.stepSound = m_guardSound;
            const std::vector<int32_t>& starts = m_night ? m_guardStartsNight : m_guardStartsDay;
            // A random start from the day or night list; an empty list gives -1, which
            // FindWaypoint rejects.
            const int32_t start = starts.empty() ? -1 : starts[static_cast<std::size_t>(a_rand()) % starts.size()];
            // A start the route does not hold leaves the guard without a beat: he stays out of sight
            // (and his save block names no waypoint).
            if (const cGuardWaypoint* wp = FindWaypoint(start)) {
                m_guardWaypoint = start;
                m_guard.SetCell(wp->cellX, wp->cellY);
            }
            // The guard appears later: FrameMove fades his figure when he is idle, hidden and on a
            // waypoint.
            if (m_guard.currentItem != nullptr) m_guard.currentItem->SetVisible(false);
        }
    }
    m_unitsResetPending = false;
}

// ---- the frame

bool CDormHallway::MessageVisible() const { return m_interface != nullptr && m_interface->message.IsVisible(); }

bool CDormHallway::OwnMessageVisible() const {
    if (!MessageVisible()) return false;
    const std::string& group = m_interface->message.GetTextGroup();
    // A message with no text group counts as this room's own.
    return group.empty() || group == m_name;
}

bool CDormHallway::TalkVisible() const {
    return m_interface != nullptr && m_interface->speakPersonages.IsVisible();
}

void CDormHallway::ShowItem(CSpyItem* item, bool visible) {
    if (item != nullptr) item->SetVisible(visible);
}

aVector2 CDormHallway::HalfSize(const cPathWalker& walker) {
    if (walker.currentItem == nullptr) return aVector2{0.0f, 0.0f};
    // Used to take the centre of the personage's figure for the door checks.
    return aVector2{walker.currentItem->GetWidth() * 0.5f, walker.currentItem->GetHeight() * 0.5f};
}

int32_t CDormHallway::FrameMove(float dt, bool frozen) {
    const bool active = IsActive();
    // Both walkers follow the frozen flag whenever no message is up; the branch below decides the
    // rest.
    if (active && !MessageVisible()) {
        m_player.Pause(frozen);
        m_guard.Pause(frozen);
    }
    // A hallway without its floor or its figures stays as it is drawn.
    if (active && !frozen && m_hasPath && m_hasUnits && !(m_hold && OwnMessageVisible())) {
        m_hold = false;
        UpdateNightScene(dt);
        m_labels.Update(dt);
        m_fader.Update(dt);
        // Once a way out is open only the scene, labels and fades go on: walkers, patrol, doors
        // and catches stop.
        if (!m_done) {
            if (MessageVisible()) {
                m_player.Pause(true);
                m_guard.Pause(true);
            } else {
                m_player.Pause(false);
                m_guard.Pause(false);
                UpdateWalker(m_player, dt);
                UpdateWalker(m_guard, dt);
            }
            // Patrol runs before the idle check, so an idle guard waits first and picks his next
            // waypoint only after the wait.
            UpdatePatrol();
            if (m_guard.state == UNIT_IDLE) {
                // A wait from 1 to 3 seconds: a_rand() of 0 gives 1 second and A_RAND_MAX gives 3.
                m_guard.waitTimer = static_cast<float>(a_rand()) * 2.0f / static_cast<float>(A_RAND_MAX) + 1.0f;
                if (m_guard.currentItem != nullptr && !m_guard.currentItem->IsVisible() &&
                    FindWaypoint(m_guardWaypoint) != nullptr) {
                    m_fader.StartFade(m_guard.currentItem, 0);
                }
                m_guard.state = UNIT_WAITING;
            }
            const aVector2 half = HalfSize(m_player);
            // Door boxes are tested against the centre of the personage's figure in pixels.
            CheckDoors(Trunc(m_player.pos.x + half.x), Trunc(m_player.pos.y + half.y));
            const bool tryAgainHidden = m_tryAgain == nullptr || !m_tryAgain->IsVisible();
            // A catch needs no talk running, no try-again pick on screen, a line of sight and a
            // guard figure that is visible.
            if (!m_dialogRunning && tryAgainHidden && CanSeePlayer() && m_guard.currentItem != nullptr &&
                m_guard.currentItem->IsVisible()) {
                Caught();
            }
            // Caught sets the flag even without an interface; then no talk is ever visible and
            // this branch ends it on the next frame.
            if (m_dialogRunning && !TalkVisible()) {
                m_dialogRunning = false;
                if (m_tryAgain != nullptr) {
                    // The pick of an earlier catch left it disabled.
                    m_tryAgain->SetDisabled(false);
                    m_tryAgain->SetVisible(true);
                } else {
                    // Nothing to pick: the personage starts again at once.
                    ResetAfterTryAgain();
                }
            }
        }
    }
    return CRoomBase::FrameMove(dt, frozen);
}

void CDormHallway::UpdateWalker(cPathWalker& walker, float dt) {
    // WAITING counts down and turns READY on the first frame that finds the timer at or below
    // zero; other states wait for someone else to change them.
    switch (walker.state) {
        case UNIT_WAITING:
            if (walker.waitTimer > 0.0f) {
                walker.waitTimer -= dt;
            } else {
                walker.waitTimer = 0.0f;
                walker.state = UNIT_READY;
            }
            break;
        case UNIT_WALKING:
        case UNIT_SCRIPTED:
            if (walker.UpdateWalk(dt) == aCurve::REACHED_END) {
                // A scripted walk (Dalvor's) ends held for the night scene; a patrol or click walk
                // ends idle and stops walking.
                if (walker.state == UNIT_SCRIPTED) {
                    walker.state = UNIT_HELD;
                } else {
                    walker.state = UNIT_IDLE;
                    walker.StopWalk();
                }
            }
            break;
        default:
            break;
    }
}

void CDormHallway::UpdatePatrol() {
    if (m_guard.state != UNIT_READY) return;
    cGuardWaypoint* wp = FindWaypoint(m_guardWaypoint);
    if (wp == nullptr) return;
    // A waypoint that leads nowhere sends the guard back to idle, so he waits again at the same
    // place.
    if (wp->next.empty()) {
        m_guard.state = UNIT_IDLE;
        return;
    }
    m_guard.path.Clear();
    m_guard.path.AddPoint(m_guard.pos.x, m_guard.pos.y);
    const int32_t next = wp->next.front();
    // The list is rotated 1 to 4 places after its front is taken, e.g. {3, 5, 7} turned twice
    // becomes {7, 3, 5}, so the next pick varies.
    if (wp->next.size() >= 2) {
        const int turns = a_rand() % 4 + 1;
        for (int i = 0; i < turns; ++i) std::rotate(wp->next.begin(), wp->next.begin() + 1, wp->next.end());
    }
    const cGuardWaypoint* target = FindWaypoint(next);
    // With an unknown target the guard stays READY and this runs again on the next frame with the
    // rotated list.
    if (target == nullptr) return;
    const aVector2 room = GetPos();
    const float cell = m_path.cellSize;
    const float width = m_guard.currentItem != nullptr ? m_guard.currentItem->GetWidth() : 0.0f;
    const float height = m_guard.currentItem != nullptr ? m_guard.currentItem->GetHeight() : 0.0f;
    // Cell centre minus half the figure: cell size 32, target cell (4, 2), room at 0, 0 and a 40
    // by 60 figure give x = 16 + 128 - 20 = 124 and y = 16 + 64 - 30 = 50.
    const int32_t x = AddSaturated(Trunc(cell * 0.5f + (static_cast<float>(target->cellX) * cell + room.x)), Trunc(-0.5f * width));
    const int32_t y = AddSaturated(Trunc(cell * 0.5f + (static_cast<float>(target->cellY) * cell + room.y)), Trunc(-0.5f * height));
    m_guard.path.AddIntPoint(x, y);
    m_guard.path.Start();
    m_guard.state = UNIT_WALKING;
    m_guardWaypoint = next;
}

bool CDormHallway::CanSeePlayer() {
    int32_t px = 0, py = 0, gx = 0, gy = 0;
    m_player.GetCell(px, py);
    m_guard.GetCell(gx, gy);
    const aPathfindMap& map = m_path.map;
    const int32_t w = map.GetWidth(), h = map.GetHeight();
    // A guard off the map sees nothing (his line would start outside it, and his view's edges are
    // worked out from his cell).
    if (!(gx >= 0 && gy >= 0 && gx < w && gy < h)) {
        m_seen = false;
        return m_seen;
    }
    int32_t left = 0, top = 0, width = 0, height = 0;
    // The guard sees the map's part in front of him, three cells behind his own row or column
    // included, e.g. facing down from (5, 8) on a 20 by 30 map covers rows 5 to 29 across the full
    // width. A figure index outside these cases leaves an empty view.
    switch (m_guard.animIndex) {
        case cPathWalker::ANIM_WALK_UP:
        case cPathWalker::ANIM_STAND_UP:
            width = w;
            height = gy + 3;
            break;
        case cPathWalker::ANIM_WALK_DOWN:
        case cPathWalker::ANIM_STAND_DOWN:
            width = w;
            top = gy - 3;
            height = h - gy + 3;
            break;
        case cPathWalker::ANIM_WALK_LEFT:
        case cPathWalker::ANIM_STAND_LEFT:
            width = gx + 3;
            height = h;
            break;
        case cPathWalker::ANIM_WALK_RIGHT:
        case cPathWalker::ANIM_STAND_RIGHT:
            left = gx - 3;
            width = w - gx + 3;
            height = h;
            break;
        default:
            break;
    }
    const bool inside = px >= left && px < left + width && py >= top && py < top + height;
    // Inside the view the personage is seen only when the grid line between the two cells meets no
    // blocked cell.
    m_seen = inside && HasLineOfSight(gx, gy, px, py, map, map.GetBlockedCode());
    return m_seen;
}

void CDormHallway::Face(cPathWalker& who, const cPathWalker& other) {
    // The heading is read from a two-point curve from one walker to the other, then the walker is
    // set to the standing figure for that heading.
    m_turn.Clear();
    m_turn.SetType(0);
    m_turn.AddPoint(who.pos.x, who.pos.y);
    m_turn.AddPoint(other.pos.x, other.pos.y);
    m_turn.Start();
    float x = 0.0f, y = 0.0f, heading = who.heading;
    m_turn.GetPosition(x, y, &heading);
    who.heading = heading;
    who.SetAnim(who.GetDirectionAnim());
    who.SetAnim(who.GetStandAnim());
}

void CDormHallway::Caught() {
    // Any night opening stops here; both walkers are held until the talk ends.
    m_sceneState = kFreePlay;
    m_player.state = UNIT_HELD;
    m_guard.state = UNIT_HELD;
    m_player.SetAnim(m_player.GetStandAnim());
    Face(m_guard, m_player);
    Face(m_player, m_guard);
    // Dalvor speaks "DLG1", the custodian "DLG0".
    const std::vector<std::string> speakers{m_dalvorPresent ? "Dalvor" : "Custodian"};
    if (m_interface != nullptr) {
        m_interface->speakPersonages.StartPersonagesDialog(m_dalvorPresent ? "DLG1" : "DLG0", m_name,
                                                           Services().PersonageName(), speakers);
    }
    m_dialogRunning = true;
}

void CDormHallway::ResetAfterTryAgain() {
    ResetUnits(false);
    m_labels.Clear();
}

void CDormHallway::PutPickedItemToInventory() {
    // Only the try-again item is handled here; any other pick takes the base path into the
    // inventory.
    if (m_state != ROOM_PICKED || m_pickedItem == nullptr || m_pickedItem != m_tryAgain) {
        CRoomBase::PutPickedItemToInventory();
        return;
    }
    // The try-again item is not kept: it leaves the inventory, is hidden and re-enabled for the
    // next catch, and the units restart.
    m_tryAgain->SetInInventory(false);
    m_tryAgain->SetVisible(false);
    m_tryAgain->SetDisabled(false);
    ResetAfterTryAgain();
    m_state = ROOM_ACTIVE;
    UpdateHints();
}

// ---- clicks and doors

void CDormHallway::OnClick(float dt) {
    const bool tryAgainShown = m_tryAgain != nullptr && m_tryAgain->IsVisible();
    // A way out shown on the floor (Dalvor's door) is used by a click on it, not walked onto.
    const bool onExit = m_focusedItem != nullptr && IsDoorItem(m_focusedItem);
    // Clicks go to the base room whenever the walk should not move: done, no units, a message or
    // talk up, a pick offered, a door item focused or the mouse outside the view.
    if (m_done || !m_mouseClicked || !m_hasUnits || MessageVisible() || TalkVisible() || m_dialogRunning ||
        tryAgainShown || onExit || !MouseInView()) {
        CRoomBase::OnClick(dt);
        return;
    }
    int32_t tx = 0, ty = 0, px = 0, py = 0;
    // Outside the grid, or a map never set up: the click is the base room's.
    if (!m_path.CellAt(static_cast<float>(m_mouseX), static_cast<float>(m_mouseY), GetPos(), tx, ty)) {
        CRoomBase::OnClick(dt);
        return;
    }
    m_player.GetCell(px, py);
    // A click on the personage's own cell starts no walk.
    if (tx == px && ty == py) {
        CRoomBase::OnClick(dt);
        return;
    }
    const aPathfindMap& map = m_path.map;
    const uint8_t blocked = map.GetBlockedCode();
    // A blocked target is moved to the nearest free neighbour, by straight distance from the
    // personage's cell; strict less-than keeps the earlier kNeighbours entry on a tie. From (2,
    // 5), a blocked (5, 5) with free (5, 4) at about 3.16 and (4, 5) at 2 picks (4, 5).
    if (map.GetCell(ty, tx) == blocked) {
        bool found = false;
        float best = 0.0f;
        int32_t bx = 0, by = 0;
        for (const auto& step : kNeighbours) {
            const int32_t nx = tx + step[0], ny = ty + step[1];
            if (nx < 0 || ny < 0 || nx >= map.GetWidth() || ny >= map.GetHeight()) continue;
            if (map.GetCell(ny, nx) == blocked) continue;
            const float ddx = static_cast<float>(nx - px), ddy = static_cast<float>(ny - py);
            const float d = std::sqrt(ddx * ddx + ddy * ddy);
            if (!found || d < best) {
                found = true;
                best = d;
                bx = nx;
                by = ny;
            }
        }
        if (!found) {
            CRoomBase::OnClick(dt);
            return;
        }
        tx = bx;
        ty = by;
    }
    // If no walk can be built the click falls back to the base room.
    if (!m_player.WalkToCell(m_path, tx, ty, GetPos(), UNIT_WALKING)) CRoomBase::OnClick(dt);
}

void CDormHallway::BothStand() {
    m_player.SetAnim(m_player.GetStandAnim());
    // A guard out of sight (one without a beat, Dalvor without a walk) stays out of sight.
    if (m_guard.currentItem != nullptr && m_guard.currentItem->IsVisible()) m_guard.SetAnim(m_guard.GetStandAnim());
}

// Ends play in the hallway: the exit is shown, Solve is switched off and hidden, and both walkers
// stand.
void CDormHallway::OpenWayOut(CSpyItem* exit) {
    ShowItem(exit, true);
    m_done = true;
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
    BothStand();
}

void CDormHallway::CheckDoors(int32_t x, int32_t y) {
    // A door fires once for each entry into its box: leaving the box clears the shown flag, and a
    // label already on screen for that door marks it shown with no action.
    for (cDoorInfo& door : m_doors) {
        const bool inside = x >= door.left && x < door.left + door.width && y >= door.top && y < door.top + door.height;
        if (!inside) {
            door.shown = false;
            continue;
        }
        if (door.shown) continue;
        if (m_labels.Has(door.text)) {
            door.shown = true;
            continue;
        }
        // 50 pixels above the door's middle, but never so near the room's upper edge that the
        // number, centred there and growing to twice its size as it fades, is cut by it.
        const float labelY = std::max(static_cast<float>(door.top + door.height / 2 - 50),
                                      static_cast<float>(m_view.y) + kLabelClearance);
        m_labels.Add(m_labelFont, door.text, static_cast<float>(door.left + door.width / 2), labelY, 0, 5);
        if (m_done) {
            door.shown = true;
            continue;
        }
        // By day only door 22 acts, opening the way out to room 22.
        if (!m_night) {
            if (door.text == u"22") {
                ShowItem(m_door22Open, true);
                PlayRoomSound(m_doorLong);
                OpenWayOut(m_gotoRoom22);
            }
        } else if (door.text == u"23") {
            // Door 23 at night: with Dalvor out it gives the first warning once; after he is gone
            // but before door 50 it gives the second once; after the scene it opens and state 12
            // opens the way out on the next frame.
            if (m_dalvorPresent) {
                if (m_try23Pending1) {
                    m_try23Pending1 = false;
                    ShowMessage("MSG_ORVELA_TRY23_1");
                }
            } else if (m_try23Pending2 && !m_sceneDone) {
                m_try23Pending2 = false;
                ShowMessage("MSG_ORVELA_TRY23_2");
            } else if (m_sceneDone && (m_door23Open == nullptr || !m_door23Open->IsVisible())) {
                // A missing open door is taken as closed, as door 50's is: the way out still opens.
                ShowItem(m_door23Open, true);
                PlayRoomSound(m_doorLong);
                m_sceneState = kLastSceneState;
            }
        } else if (door.text == u"50") {
            // Door 50 acts once Dalvor is gone and before the scene is done; state 11 then shows
            // the way into his room.
            if (!m_dalvorPresent && (m_doorOpen == nullptr || !m_doorOpen->IsVisible()) && !m_sceneDone) {
                ShowItem(m_doorOpen, true);
                PlayRoomSound(m_doorLong);
                m_sceneState = 11;
                m_sceneDone = true;
                BothStand();
            }
        }
        door.shown = true;
    }
}

// ---- the night scene

void CDormHallway::UpdateNightScene(float dt) {
    // The night opening runs one state per frame: wait, warning, wait for the warning to close
    // plus 3 seconds, fades for the door and Dalvor, his walk, a closing message and a reset to
    // the normal guard.
    if (!m_night) return;
    switch (m_sceneState) {
        case 0:
            if (m_sceneTimer > 0.0f) {
                m_sceneTimer -= dt;
            } else {
                m_sceneState = 1;
            }
            break;
        case 1:
            ShowMessage("MSG_ORVELA_WARNING");
            m_sceneTimer = 3.0f;
            m_sceneState = 2;
            break;
        case 2:
            if (MessageVisible()) break;
            if (m_sceneTimer > 0.0f) {
                m_sceneTimer -= dt;
            } else {
                m_sceneState = 3;
            }
            break;
        case 3:
            if (m_doorOpen != nullptr) m_fader.StartFade(m_doorOpen, 0);
            // Without a way to walk Dalvor leaves his room unseen.
            if (m_guard.currentItem != nullptr && DalvorHasAWalk()) m_fader.StartFade(m_guard.currentItem, 0);
            PlayRoomSound(m_doorShort);
            m_sceneState = 4;
            break;
        case 4:
            // Waits for every running fade to finish before Dalvor starts walking.
            if (m_fader.GetCount() != 0) break;
            m_sceneState = 5;
            // Dalvor walks his path; without one he stays where nobody sees him.
            m_guard.state = DalvorHasAWalk() ? UNIT_SCRIPTED : UNIT_HELD;
            if (m_doorOpen != nullptr) m_fader.StartFade(m_doorOpen, 1);
            PlayRoomSound(m_doorShort);
            break;
        case 5: {
            if (!DalvorHasAWalk()) {
                m_sceneState = 6;
                break;
            }
            const cGuardWaypoint* wp16 = FindWaypoint(16);
            const cGuardWaypoint* wp2 = FindWaypoint(2);
            const float roomY = GetPos().y;
            const float y16 = static_cast<float>(wp16->cellY) * m_path.cellSize + roomY;
            const float y2 = static_cast<float>(wp2->cellY) * m_path.cellSize + roomY;
            // Reached when Dalvor passes three quarters of the way from waypoint 16's row toward
            // waypoint 2's: rows at y 400 and 80 give a threshold of 80 + 320 * 0.75 = 320.
            if (m_guard.pos.y < y2 + (y16 - y2) * 0.75f) {
                if (m_guard.currentItem != nullptr) m_fader.StartFade(m_guard.currentItem, 1);
                m_sceneState = 6;
            }
            break;
        }
        case 6:
            if (m_fader.GetCount() != 0) break;
            m_sceneState = 7;
            m_guard.state = UNIT_HELD;
            break;
        case 7:
            ShowMessage("MSG_ORVELA_ABOUT_DALVOR");
            m_sceneState = 8;
            break;
        case 8:
            if (!MessageVisible()) m_sceneState = 9;
            break;
        case 9:
            m_dalvorPresent = false;
            // Keeps the personage where they are and brings in the normal guard; ResetUnits also
            // sets the free-play state, so this step runs once.
            ResetUnits(true);
            if (CPersonage* personage = Services().Personage()) personage->ChangeRoomInfo(m_name, "RoomTask", "NOTEBOOK_TASK2");
            RefreshForPersonage();
            m_labels.Clear();
            // Cleared so a door the personage is already standing on counts again.
            for (cDoorInfo& door : m_doors) door.shown = false;
            break;
        case 11:
            ShowItem(m_gotoDalvor, true);
            m_sceneState = kFreePlay;
            break;
        case kLastSceneState:
            OpenWayOut(m_gotoRoom23);
            m_sceneState = kFreePlay;
            break;
        default:
            break;
    }
}

void CDormHallway::Enter(CSpyItem* entryItem) {
    // An opening the player left before its end (its warning shown, Dalvor out or walking) was not
    // seen through: it plays again from its start.
    const bool openingLeft = m_night && m_dalvorPresent && !m_sceneDone && m_sceneState >= 1 && m_sceneState < kFreePlay;
    CRoomBase::Enter(entryItem);
    if (openingLeft) RestartOpening();
    for (cPathWalker* walker : {&m_player, &m_guard}) {
        // Only step sounds that were playing when the room was left start again.
        if (walker->stepSound != nullptr && walker->stepSoundOn != 0) walker->stepSound->play(true, -1.0f, -2.0f);
    }
    // After the scene, coming back with door 50 open fades that door and moves the room task on.
    if (m_night && !m_dalvorPresent && m_sceneDone && m_doorOpen != nullptr && m_doorOpen->IsVisible()) {
        m_fader.StartFade(m_doorOpen);
        if (CPersonage* personage = Services().Personage()) personage->ChangeRoomInfo(m_name, "RoomTask", "NOTEBOOK_TASK3");
        RefreshForPersonage();
    }
}

void CDormHallway::RestartOpening() {
    m_fader.Clear();
    ResetUnits(false);
    // The restarted opening waits while this room's own message is on screen.
    m_hold = true;
}

// ---- solve and hints

void CDormHallway::Solve() {
    // Without its floor or its figures the hallway cannot be played: nothing to solve.
    if (!m_hasPath || !m_hasUnits) return;
    CRoomBase::Solve();
    BothStand();
    // Solve after the way out is open only makes both stand.
    if (m_done) return;
    if (!m_night) {
        m_done = true;
        m_propertys.canSolve = false;
        ShowItem(m_gotoRoom22, true);
    } else if (m_sceneDone) {
        m_done = true;
        m_propertys.canSolve = false;
        ShowItem(m_gotoRoom23, true);
    } else {
        // At night before the scene, Solve skips Dalvor's part: the scene counts as done, the
        // normal guard comes in and Dalvor's door is shown; a second Solve then opens the way to
        // room 23.
        m_dalvorPresent = false;
        m_sceneDone = true;
        ResetUnits(false);
        if (m_interface != nullptr) m_interface->message.Close();
        ShowItem(m_gotoDalvor, true);
    }
}

void CDormHallway::ShowHint() {
    for (auto& list : HintLists()) list.clear();
    // The hint points at room 22 by day, at room 23 once Dalvor is out or the scene is done, and
    // at the door-open marker otherwise.
    const char* target = !m_night ? "#N_R22" : (m_sceneDone || m_dalvorPresent ? "#N_R23" : "#N_DOOROPEN");
    HintLists()[0].push_back(target);
    // The tip is centred on the hinted item when it exists and an interface is present.
    if (const CSpyItem* item = m_items.FindItem(target); item != nullptr && m_interface != nullptr) {
        const aVector2 p = item->GetPos();
        m_interface->tips.ShowUserTip(GetText("PUZ_HINT"), Trunc(p.x + item->GetWidth() * 0.5f),
                                      Trunc(p.y + item->GetHeight() * 0.5f), -1, -1, 1);
    }
    CRoomBase::ShowHint();
}

// No hint while another one is still active.
bool CDormHallway::IsHintAvailable() { return !m_done && m_activeHints.empty(); }

// ---- placement, drawing, sounds

void CDormHallway::SetPos(const aVector2& pos, const aRect* view) {
    CRoomBase::SetPos(pos, view);
    const aVector2 room = GetPos();
    // The doors were placed for the walkers' last room offset (0 after a reset).
    const int64_t dx = int64_t{Trunc(room.x)} - Trunc(m_player.roomOffset.x);
    const int64_t dy = int64_t{Trunc(room.y)} - Trunc(m_player.roomOffset.y);
    m_player.OnRoomPos(room);
    m_guard.OnRoomPos(room);
    for (cDoorInfo& door : m_doors) {
        door.left = static_cast<int16_t>(door.left + dx);
        door.top = static_cast<int16_t>(door.top + dy);
    }
    if (m_guard.currentItem != nullptr) {
        m_guard.currentItem->SetPos(aVector2{m_guard.pos.x + m_guard.renderDelta.x, m_guard.pos.y + m_guard.renderDelta.y},
                                    false);
    }
}

void CDormHallway::RenderItems() {
    CRoomBase::RenderItems();
    for (cPathWalker* walker : {&m_player, &m_guard}) {
        // Walkers on a path follow it once a drawn frame, after the base room's items.
        if (walker->state == UNIT_WALKING || walker->state == UNIT_SCRIPTED) walker->FollowPath();
    }
    m_labels.Draw();
}

void CDormHallway::StopSounds() {
    CRoomBase::StopSounds();
    StopSound(m_player.stepSound);
    StopSound(m_guard.stepSound);
}

// ---- saves

aPayloadWriter& CDormHallway::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    // Writes one flag per current door without a count, so LoadSelf must find the same number of
    // doors; the rest follows in the order LoadSelf reads it.
    for (const cDoorInfo& door : m_doors) out.writeFlag(door.shown);
    m_fader.Save(out, this);
    m_labels.Save(out, this);
    m_player.Save(out, *this);
    m_guard.Save(out, *this);
    out.writeInt(m_sceneState);
    out.writeInt(m_guardWaypoint);
    // These eleven flags are read back by index in this order: flag 6 is m_dalvorPresent and flag
    // 10 is m_unitsResetPending.
    for (bool flag : {m_path.mapFlag != 0, m_seen, m_dialogRunning, m_done, m_hold, m_night, m_dalvorPresent,
                      m_try23Pending1, m_try23Pending2, m_sceneDone, m_unitsResetPending}) {
        out.writeFlag(flag);
    }
    out.writeFloat(m_sceneTimer);
    return out;
}

aPayloadReader& CDormHallway::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    // Everything is read into locals first and applied only once the whole block is accepted, so a
    // rejected block leaves the room unchanged.
    aPayloadReader block = TakePuzzleBlock(in);
    std::vector<bool> shown(m_doors.size(), false);
    for (std::size_t i = 0; i < shown.size(); ++i) shown[i] = block.readFlag();
    const cItemRefReader refs(m_items);
    cItemFader fader = m_fader;
    fader.Load(block, refs);
    cTextLabels labels = m_labels;
    labels.Load(block, refs);
    cPathWalker::Block player, guard;
    cPathWalker::ReadBlock(block, *this, player);
    cPathWalker::ReadBlock(block, *this, guard);
    const int32_t sceneState = block.readInt();
    const int32_t guardWaypoint = block.readInt();
    bool flags[11] = {};
    for (bool& flag : flags) flag = block.readFlag();
    const float sceneTimer = block.readFloat();
    // A walker state beyond UNIT_SCRIPTED has no case in UpdateWalker and is refused.
    const auto unitState = [](uint32_t state) { return state <= UNIT_SCRIPTED; };
    // Walks start from the personage's cell: one saved off the grid could never move again.
    int32_t px = 0, py = 0;
    cPathWalker::GetCell(player, px, py);
    const bool playerOnMap =
        !m_path.IsUsable() || (px >= 0 && py >= 0 && px < m_path.map.GetWidth() && py < m_path.map.GetHeight());
    const bool valid = player.valid && guard.valid && playerOnMap &&
                       unitState(player.state) && unitState(guard.state) &&
                       sceneState >= 0 && sceneState <= kLastSceneState &&
                       (guardWaypoint == -1 || IndexIn(guardWaypoint, m_waypoints.size())) && AllFinite({sceneTimer});
    if (!AcceptPuzzleBlock(*this, "CDormHallway::LoadSelf", block, valid)) return in;
    for (std::size_t i = 0; i < shown.size(); ++i) m_doors[i].shown = shown[i];
    m_fader = std::move(fader);
    m_labels = std::move(labels);
    // The step sounds are not in the block: the guard's follows who he plays.
    m_player.stepSound = m_persSound;
    // The guard's step sound follows the saved Dalvor flag, since the sounds themselves are not
    // saved.
    m_guard.stepSound = flags[6] ? m_dalvorSound : m_guardSound;
    m_player.ApplyBlock(player);
    m_guard.ApplyBlock(guard);
    m_sceneState = sceneState;
    m_guardWaypoint = guardWaypoint;
    m_path.mapFlag = flags[0] ? 1 : 0;
    m_seen = flags[1];
    m_dialogRunning = flags[2];
    m_done = flags[3];
    m_hold = flags[4];
    m_night = flags[5];
    m_dalvorPresent = flags[6];
    m_try23Pending1 = flags[7];
    m_try23Pending2 = flags[8];
    m_sceneDone = flags[9];
    m_unitsResetPending = flags[10];
    m_sceneTimer = sceneTimer;
    return in;
}
