/*
 * Reads a room's path settings and grid into cPathMap and moves a walker figure over that grid
 * along a curve of straight segments. A walk searches from the target cell to the walker's cell,
 * turns the found cells into points offset by half the current item's size, and starts the curve.
 * Each frame UpdateWalk advances the curve and picks the animation by heading, and FollowPath
 * copies the curve's position back. SetAnim shows one animation item, hides the rest and starts or
 * stops the step-sound loop. Save writes the fields in the order ReadBlock reads them, and
 * ReadBlock checks a block whole before ApplyBlock takes it over.
 */
#include "Rooms/Kit/cPathWalker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cItemRefs.h"
#include "Rooms/Kit/cRoomValues.h"
#include "items/CSpyItem.h"
#include "sound/a_sound.h"
#include "util/a_options_file.h"
#include "util/a_saturate.h"
#include "util/a_string.h"

namespace {

// A float truncated toward zero into 32 bits; `fallback` for a value that is no number or does not
// fit (so a broken cell size never turns into undefined behaviour, and a cell far off the grid never
// lands on one of its edges).
int32_t truncTo32(float v, int32_t fallback) {
    const int32_t cut = a_saturateCast<int32_t>(v);
    // Saturation puts every value too large or too small at a limit, so a result on either limit
    // counts as not fitting. v != v holds only for NaN.
    if (v != v || cut == std::numeric_limits<int32_t>::min() || cut == std::numeric_limits<int32_t>::max()) {
        return fallback;
    }
    return cut;
}

// A grid size read as a float: truncated and cut to 16 bits.
uint16_t gridSize(float v) { return static_cast<uint16_t>(truncTo32(v, 0)); }

// Sector tables: the walking index of each sector, from a = 0 upward.
constexpr uint32_t kSectors4[5] = {3, 0, 1, 2, 3};
// Each table has one entry more than its sector count. The first and last slots cover the two
// halves of the sector around a = 0, so both hold the same index.
constexpr uint32_t kSectors8[9] = {3, 11, 0, 8, 1, 9, 2, 10, 3};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The path map

bool cPathMap::Read(cRoomValues& values, float defaultCellSize, const aVector2& defaultMapSize) {
    // Cleared first, so a section missing this time leaves no flag or cell size from an earlier
    // read.
    hasSection = false;
    readCellSize = 0.0f;
    // The floor is what a walk is made on: no default stands in for it.
    if (!values.Content("Path")) return false;
    hasSection = true;
    if (defaultMapSize.x >= 1.0f && defaultMapSize.y >= 1.0f) {
        mapSize = values.Point("MapSize", defaultMapSize);
    } else {
        // Without a usable default, the text itself must hold two numbers from 1 to 65535, split
        // by blanks or commas, with only blanks after them. "320, 240" gives 320 × 240, while
        // "320" fails on the second number.
        aVector2 read{0.0f, 0.0f};
        const auto size = [&read](const std::string& n) {
            const char* text = n.c_str();
            float v[2] = {};
            for (float& f : v) {
                while (*text == ' ' || *text == '\t' || *text == ',') ++text;
                const std::size_t used = string_readFloat(text, f);
                if (used == 0 || !(f >= 1.0f && f <= 65535.0f)) return false;
                text += used;
            }
            read = aVector2{v[0], v[1]};
            return std::string(text).find_first_not_of(" \t") == std::string::npos;
        };
        // An empty answer from Name means the value was refused; there is no fallback, so Read
        // fails.
        if (values.Name("MapSize", "", Need::Content, ValueKind::Point, "map size", size).empty()) return false;
        mapSize = read;
    }
    constexpr float kLargestCell = 4096.0f;
    if (defaultCellSize > 0.0f && std::isfinite(defaultCellSize)) {
        readCellSize = values.Float("CellSize", defaultCellSize, kAboveZero, kLargestCell);
    } else {
        float read = 0.0f;
        const auto size = [&read](const std::string& n) {
            const std::size_t used = string_readFloat(n.c_str(), read);
            return used > 0 && n.find_first_not_of(" \t", used) == std::string::npos && read > 0.0f &&
                   read <= kLargestCell;
        };
        // A refused cell size leaves readCellSize at 0, which makes Read return false below.
        if (!values.Name("CellSize", "", Need::Content, ValueKind::Number, "cell size", size).empty()) {
            readCellSize = read;
        }
    }
    editorRect = values.Rect("MapEditorRect", aRect{});
    return readCellSize > 0.0f;
}

void cPathMap::Load(const std::string& dataFolder, const char* mapFile) {
    // Cleared first, so a map without the section is never usable and no old cell size survives.
    bound = false;
    cellSize = 0.0f;
    if (!hasSection) return;
    cellSize = readCellSize;
    mapFlag = 0;
    // Creating the grid, loading the file and Presearch all come before Init, which binds the
    // searcher to this map object.
    map.Create(gridSize(mapSize.x), gridSize(mapSize.y), 4);
    map.Load((dataFolder + mapFile).c_str());
    map.Presearch();
    finder.Init(&map, 8, true, true, 1);
    bound = true;
}

bool cPathMap::CellAt(float x, float y, const aVector2& roomPos, int32_t& cx, int32_t& cy) const {
    if (!IsUsable()) return false;
    // Example: with the room at (100, 50), cell size 20 and point (145, 95), fx = fy = 2.25,
    // giving cell (2, 2).
    const float fx = (x - roomPos.x) / cellSize;
    const float fy = (y - roomPos.y) / cellSize;
    // These tests run before truncation, so −0.5 is refused rather than truncated to cell 0; NaN
    // is refused too.
    if (!(fx >= 0.0f) || !(fy >= 0.0f)) return false;
    cx = truncTo32(fx, -1);
    cy = truncTo32(fy, -1);
    return cx >= 0 && cy >= 0 && cx < map.GetWidth() && cy < map.GetHeight();
}

// ---------------------------------------------------------------------------------------------------
// The walker

cPathWalker::cPathWalker(Variant variant) : m_variant(variant) {
    path.SetType(2);
    // A leg is two points; routes read from the settings are longer and grow the room then.
    path.Reserve(8);
}

void cPathWalker::SetCellSize(float size) {
    cellSize = size;
    halfCell = size * 0.5f;
}

void cPathWalker::ReadPlacement(cRoomValues& values, const std::string& prefix) {
    renderDelta = values.Point((prefix + "RenderDelta").c_str(), aVector2{0.0f, 0.0f});
    // A figure of no size is none a player sees: without a zoom it is drawn at its own size.
    constexpr float kLargestZoom = 64.0f;
    const float z = values.Float((prefix + "Zoom").c_str(), 1.0f, kAboveZero, kLargestZoom);
    zoom = aVector2{z, z};
}

void cPathWalker::ResetPlacement(float size) {
    SetCellSize(size);
    path.Clear();
    path.SetType(2);
}

void cPathWalker::SetAnimItems(std::vector<CSpyItem*> items) {
    anims = std::move(items);
    for (CSpyItem* item : anims) {
        // The zoom is given here, so ReadPlacement must run before this call for the read zoom to
        // reach the items.
        if (item != nullptr) item->SetZoom(zoom, false, true);
    }
}

void cPathWalker::SetAnimItems(CRoomBase& room, const std::string& names) {
    std::vector<std::string> list;
    aOptionsFile::parseList(names, list);
    std::vector<CSpyItem*> items;
    items.reserve(list.size());
    // The nth name becomes animation index n, so the names must follow the enum's order.
    for (const std::string& name : list) items.push_back(room.GetItem(name));
    SetAnimItems(std::move(items));
}

void cPathWalker::PlaceItem(CSpyItem* item) const {
    item->SetPos(aVector2{pos.x + renderDelta.x, pos.y + renderDelta.y}, true);
}

void cPathWalker::SetCell(int32_t x, int32_t y) {
    cellX = x;
    cellY = y;
    // The cell centre comes first: cell size 20 and cell (3, 4) give (70, 90). An item 40 × 60
    // then moves pos to its top-left, (50, 60).
    pos.x = static_cast<float>(x) * cellSize + halfCell;
    pos.y = static_cast<float>(y) * cellSize + halfCell;
    if (m_variant == Variant::HALLWAY) {
        pos.x += roomOffset.x;
        pos.y += roomOffset.y;
    }
    if (currentItem != nullptr) {
        pos.x -= currentItem->GetWidth() * 0.5f;
        pos.y -= static_cast<float>(currentItem->GetRoundedHeight()) * 0.5f;
        PlaceItem(currentItem);
    }
}

namespace {

// The cell under the centre of `item` placed at `pos` (the room at `roomOffset`).
void cellUnder(const aVector2& pos, const aVector2& roomOffset, const CSpyItem* item, float cellSize, int32_t& x,
               int32_t& y) {
    const float w = item != nullptr ? item->GetWidth() : 0.0f;
    const float h = item != nullptr ? item->GetHeight() : 0.0f;
    // Without a usable cell size no cell is on any grid.
    if (!(cellSize > 0.0f)) {
        x = y = -1;
        return;
    }
    // This is the inverse of SetCell. With top-left (50, 60), item 40 × 60, offset 0 and cell size
    // 20, (50 + 20) / 20 = 3.5 and (60 + 30) / 20 = 4.5 truncate back to cell (3, 4).
    x = truncTo32((pos.x - roomOffset.x + w / 2.0f) / cellSize, -1);
    y = truncTo32((pos.y - roomOffset.y + h / 2.0f) / cellSize, -1);
}

}  // namespace

void cPathWalker::GetCell(int32_t& x, int32_t& y) const { cellUnder(pos, roomOffset, currentItem, cellSize, x, y); }

void cPathWalker::GetCell(const Block& block, int32_t& x, int32_t& y) {
    cellUnder(block.pos, block.roomOffset, block.currentItem, block.cellSize, x, y);
}

uint32_t cPathWalker::GetDirectionAnim(int32_t sectors) const {
    // Shifting by PI turns a heading in −PI..PI into 0..2PI.
    const float a = heading + PI;
    const uint32_t* table = sectors == 4 ? kSectors4 : sectors == 8 ? kSectors8 : nullptr;
    if (table != nullptr) {
        const float w = PI / static_cast<float>(sectors / 2);
        const float h = w * 0.5f;
        float s = 0.0f;
        // With 4 sectors, w = PI/2 and h = PI/4. Then a in [0, PI/4) gives table[0] and [PI/4,
        // 3PI/4) gives table[1]; the last slot, [7PI/4, 9PI/4), covers 2PI. A NaN a, or a sector
        // count other than 4 or 8, falls through to the log.
        for (int32_t i = 0; i <= sectors; ++i) {
            const float width = i == 0 ? h : w;
            if (a >= s && a < s + width) return table[i];
            s += width;
        }
    }
    log_printf("%s - Unknown direction %f", LogName(), static_cast<double>(a));
    return ANIM_NONE;
}

uint32_t cPathWalker::GetStandAnim() const {
    if (animIndex == ANIM_NONE) return ANIM_NONE;
    const uint32_t code = GetDirectionAnim();
    // A standing index is its walking index plus 4: walk up (0) becomes stand up (4), and walk
    // up-right (8) becomes stand up-right (12).
    return IsWalkingAnim(code) ? code + 4 : ANIM_NONE;
}

void cPathWalker::SetAnim(uint32_t index) {
    // ANIM_NONE changes nothing, not even the sound, so the current animation stays.
    if (index == ANIM_NONE) return;
    if (IsStandingAnim(index)) {
        if (stepSound != nullptr) stepSound->stop();
        stepSoundOn = 0;
    } else if (IsWalkingAnim(index)) {
        // A turn while the loop already plays keeps it going rather than starting it over.
        if (stepSound != nullptr && !(stepSoundOn != 0 && stepSound->isPlaying())) {
            stepSound->play(true, -1.0f, -2.0f);
        }
        stepSoundOn = 1;
    }
    if (currentItem != nullptr) currentItem->SetPaused(true, true);
    currentItem = nullptr;
    for (CSpyItem* item : anims) {
        if (item != nullptr) item->SetVisible(false);
    }
    // An index past the list or a null entry leaves every item hidden, currentItem null and
    // animIndex as it was; the sound has already changed above.
    if (index < anims.size() && anims[index] != nullptr) {
        currentItem = anims[index];
        currentItem->SetVisible(true);
        currentItem->SetPaused(false, true);
        PlaceItem(currentItem);
        animIndex = index;
    }
}

void cPathWalker::Pause(bool paused) {
    // The sound is paused or resumed only while the walking loop is marked on.
    if (stepSound != nullptr && stepSoundOn == 1) stepSound->pause(paused);
    if (currentItem != nullptr) currentItem->SetPaused(paused, true);
}

bool cPathWalker::WalkToCell(cPathMap& map, int32_t targetX, int32_t targetY, const aVector2& roomPos,
                             uint32_t walkingState, bool toDryer) {
    if (!map.IsUsable() || !(cellSize > 0.0f)) return false;
    map.finder.RefreshFromMap();
    int32_t wx = 0, wy = 0;
    GetCell(wx, wy);
    // The search runs from the target to the walker's cell. Its result stays in map.scratch, which
    // is read below.
    const bool found = map.finder.FindPath(&map.scratch, targetX, targetY, wx, wy, SEARCH_FOOTPRINT, SEARCH_LIMIT);
    const bool onTarget = m_variant == Variant::DRYERS && wx == targetX && wy == targetY;
    if (!found && !onTarget) return false;

    // The points go into the trajectory first and the curve is built once (each aCurve::AddPoint
    // would build it again); the storage of both stays from walk to walk.
    aTrajectory& points = path;
    points.Clear();
    points.AddPoint(pos.x, pos.y);
    // The repeated point gives the curve a two-point leg, so a walker already on the target ends
    // its walk at once.
    if (onTarget) points.AddPoint(pos.x, pos.y);
    if (found) {
        const float w = currentItem != nullptr ? currentItem->GetWidth() : 0.0f;
        const float h = currentItem != nullptr ? currentItem->GetHeight() : 0.0f;
        const int32_t offX = truncTo32(-0.5f * w, 0), offY = truncTo32(-0.5f * h, 0);
        auto add = [&](const aPathfindPath::Point& p, bool last) {
            // Example: cell size 20, room at (100, 50), path cell (3, 4) and item 40 × 60 give x =
            // 60 + 100 + 10 − 20 = 150 and y = 80 + 50 + 10 − 30 = 110. That is the item's
            // top-left over the cell centre.
            const int32_t x = truncTo32(static_cast<float>(p.x) * cellSize + roomPos.x + cellSize * 0.5f, 0) + offX;
            int32_t y = truncTo32(static_cast<float>(p.y) * cellSize + roomPos.y + cellSize * 0.5f, 0) + offY;
            if (last && toDryer && m_variant == Variant::DRYERS) y += DRYER_DROP;
            points.AddPoint(static_cast<float>(x), static_cast<float>(y));
        };
        // The straightened list runs from the search's start (the target) to its goal (the walker);
        // without straightening the plain list runs the other way.
        const auto& straight = map.scratch.GetStraightPoints();
        if (!straight.empty()) {
            // i runs from size − 2 down to 0, skipping the last entry, which is the walker's own
            // cell and already in as pos. With 4 entries it adds 2, 1 and 0, and marks 0 as the
            // end.
            for (std::size_t i = straight.size() - 1; i-- > 0;) add(straight[i], i == 0);
        } else {
            const auto& plain = map.scratch.GetPoints();
            // Index 0 is the walker's own cell and is skipped, since pos already starts the curve.
            for (std::size_t i = 1; i < plain.size(); ++i) add(plain[i], i + 1 == plain.size());
        }
    }
    path.Rebuild();
    // The state is set only once a curve exists; every failure above returns with the state
    // untouched.
    state = walkingState;
    path.Start();
    return true;
}

int cPathWalker::UpdateWalk(float dt) {
    const uint32_t d = GetDirectionAnim();
    if (d != animIndex) SetAnim(d);
    // Every item, hidden or not, follows pos, so the next SetAnim shows its item already in place.
    for (CSpyItem* item : anims) {
        if (item != nullptr) PlaceItem(item);
    }
    // speed turns the time step into curve distance; the result, such as aCurve::REACHED_END,
    // tells the room when the walk ended.
    return path.Update(dt * speed);
}

// The heading read here is what the next UpdateWalk turns into an animation.
void cPathWalker::FollowPath() { path.GetPosition(pos.x, pos.y, &heading); }

void cPathWalker::OnRoomPos(const aVector2& roomPos) {
    const float dx = roomPos.x - roomOffset.x, dy = roomPos.y - roomOffset.y;
    pos.x += dx;
    pos.y += dy;
    // The curve moves by the same delta, so a walk under way keeps its course relative to the
    // room.
    if (dx != 0.0f || dy != 0.0f) path.Move(dx, dy, true);
    roomOffset = roomPos;
}

// ---------------------------------------------------------------------------------------------------
// Save block

void cPathWalker::Save(aPayloadWriter& out, const CRoomBase& /*room*/) const {
    out.writeInt(cellX);
    out.writeInt(cellY);
    for (float v : {pos.x, pos.y, renderDelta.x, renderDelta.y, zoom.x, zoom.y, roomOffset.x, roomOffset.y}) {
        out.writeFloat(v);
    }
    out.writeUInt(state);
    for (float v : {speed, cellSize, halfCell, waitTimer, heading}) out.writeFloat(v);
    // A null buffer only asks for the size; the second call fills a buffer of that size.
    const uint32_t size = path.Save(nullptr);
    std::vector<uint8_t> bytes(size);
    path.Save(bytes.data());
    out.writeUInt(size);
    out.writeBytes(bytes.data(), bytes.size());
    out.writeUInt(animIndex);
    CRoomBase::SaveItemRef(out, currentItem);
    out.writeCount(anims.size());
    for (const CSpyItem* item : anims) CRoomBase::SaveItemRef(out, item);
    aSound* const sound = stepSound;
    SaveSoundState(out, &sound);
    out.writeByte(stepSoundOn);
}

namespace {

// A walk on the curve puts the walker at a place and a heading a float holds, a step on too (the
// curve's own state is kept in doubles).
bool walkable(const aCurve& path) {
    // A copy is stepped, so the block's own curve is left untouched.
    aCurve step = path;
    step.Update(0.0f);
    float x = 0.0f, y = 0.0f, heading = 0.0f;
    step.GetPosition(x, y, &heading);
    return AllFinite({x, y, heading});
}

}  // namespace

bool cPathWalker::ReadBlock(aPayloadReader& in, const CRoomBase& room, Block& block) {
    // Reset, so nothing from an earlier read is left in the block.
    block = Block{};
    block.cellX = in.readInt();
    block.cellY = in.readInt();
    for (float* v : {&block.pos.x, &block.pos.y, &block.renderDelta.x, &block.renderDelta.y, &block.zoom.x,
                     &block.zoom.y, &block.roomOffset.x, &block.roomOffset.y}) {
        *v = in.readFloat();
    }
    block.state = in.readUInt();
    for (float* v : {&block.speed, &block.cellSize, &block.halfCell, &block.waitTimer, &block.heading}) {
        *v = in.readFloat();
    }
    const uint32_t size = in.readUInt();
    // The size is checked against what is left before allocating, so a broken size cannot ask for
    // more memory than the input holds.
    if (!in.ok() || size > in.remaining()) {
        in.fail();
        return false;
    }
    std::vector<uint8_t> bytes(size);
    // A bad curve record does not stop the read: the later fields are still read, and valid
    // carries the failure.
    const bool curveOk = in.readBytes(bytes.data(), bytes.size()) && block.path.Load(bytes.data(), bytes.size());
    block.animIndex = in.readUInt();
    room.LoadItemRef(in, block.currentItem);
    const uint32_t count = in.readCount(itemrefs::REF_MIN_SIZE);
    block.anims.reserve(count);
    // The loop stops once the reader fails, so a broken count adds no more entries.
    for (uint32_t i = 0; i < count && in.ok(); ++i) {
        CSpyItem* item = nullptr;
        room.LoadItemRef(in, item);
        block.anims.push_back(item);
    }
    block.stepSound = ReadSoundBlock(in);
    block.stepSoundOn = in.readByte();
    // An animIndex of 16 is accepted; it means no animation.
    block.valid = in.ok() && curveOk && walkable(block.path) && block.animIndex <= ANIM_NONE &&
                  SoundBlockFinite(block.stepSound) &&
                  AllFinite({block.pos.x, block.pos.y, block.renderDelta.x, block.renderDelta.y, block.zoom.x,
                             block.zoom.y, block.roomOffset.x, block.roomOffset.y, block.speed, block.cellSize,
                             block.halfCell, block.waitTimer, block.heading});
    return block.valid;
}

// coinItem, stepSound, sectorCount and targetDryer are not in the block and keep their values.
void cPathWalker::ApplyBlock(Block& block) {
    cellX = block.cellX;
    cellY = block.cellY;
    pos = block.pos;
    renderDelta = block.renderDelta;
    zoom = block.zoom;
    roomOffset = block.roomOffset;
    state = block.state;
    speed = block.speed;
    cellSize = block.cellSize;
    halfCell = block.halfCell;
    waitTimer = block.waitTimer;
    heading = block.heading;
    // The curve is copied, but the animation lists are swapped, which leaves the block holding the
    // walker's old list.
    path = block.path;
    animIndex = block.animIndex;
    currentItem = block.currentItem;
    anims.swap(block.anims);
    // The sound state is applied only when the block has one and the walker has a sound to take
    // it.
    if (block.stepSound.present && stepSound != nullptr) sound_applyState(*stepSound, block.stepSound.state);
    stepSoundOn = block.stepSoundOn;
}

bool cPathWalker::Load(aPayloadReader& in, const CRoomBase& room) {
    Block block;
    // An invalid block is never applied, so the walker keeps its state.
    if (!ReadBlock(in, room, block)) return false;
    ApplyBlock(block);
    return true;
}
