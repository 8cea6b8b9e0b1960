/*
 * Lets the player restore a broken name by painting over its letters with a marker tool and wiping
 * paint away with an eraser, on a canvas layer as large as the room's background. Each letter
 * LET_<n> has a mask item and at least two point items. When a marker stroke ends with the mouse
 * over a letter's mask, that letter is restored if its paint stays on the mask's opaque pixels and
 * painted pixels join its first point to each later point in turn. Once every letter is visible,
 * the whole-name item replaces the broken one and both tools leave the inventory. AfterLoadInit
 * reads the settings, Reset clears the canvas, and the drawer's state travels through the save
 * block after a checking pass.
 */
#include "Rooms/Puzzles/RestoreName.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Dialogs/CInGameInterface.h"
#include "Rooms/CRoomsManager.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_application.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "cConvert.h"
#include "gfx/a_imagemanager.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObjImage.h"
#include "sound/a_sound.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"
#include "util/a_random.h"
#include "util/a_string.h"

namespace {

// Fallback for MarkerColor, packed like the canvas pixels: alpha in the top byte, the colour in
// the low three bytes.
constexpr uint32_t kDefaultMarkerColour = 0xFF0000FFu;
// Paint strength a second: below the lower bound a stroke never grows dark enough to start a
// trace; above the upper one a single stamp is already fully opaque.
constexpr float kDefaultSaturation = 5.0f;
// Lower and upper bounds handed to the value reader together with MarkerSaturation.
constexpr float kMinSaturation = 1.0f;
constexpr float kMaxSaturation = 1000.0f;
// Pixels around a letter's mask that must stay clean: a wide border leaves the canvas.
constexpr int32_t kDefaultMaskBorder = 1;
// Upper bound handed with ExtPixelsOnCheckMask; the lower bound is 0.
constexpr int32_t kMaxMaskBorder = 32;
// Upper bound for PauseToStopDrawSound, in the units of the dt that FrameMove counts down.
constexpr float kMaxDrawSoundPause = 60.0f;
// Canvas alpha above this starts a trace.
constexpr uint32_t kStartAlpha = 128;
// Passed as the last argument of each path search, for each of the up to three goals per point.
constexpr int kSearchLimit = 8000;

// The jittered offset: -range + r * 2 * range / 32767 for one draw r, truncated toward zero.
int32_t JitterOffset(float range) {
    // Example: range 3 and r a quarter of A_RAND_MAX give -3 + 1.5 = -1.5, truncated to -1; r = 0
    // gives -3 and r = A_RAND_MAX gives +3.
    const double r = static_cast<double>(a_rand());
    return c_truncSat<int32_t>(-static_cast<double>(range) + r * 2.0 * static_cast<double>(range) / A_RAND_MAX);
}

// An item's rectangle in room units: its start position truncated, its size divided by its zoom.
aRect GetItemStartRect(const CSpyItem* item) {
    // A null item yields the default rectangle.
    aRect r;
    if (item == nullptr) return r;
    const aVector2 at = item->GetStartPos();
    const aVector2 zoom = item->GetZoom();
    // A zero zoom gives a zero size instead of a division by zero; a width of 60 at zoom 2 gives
    // 30 room units.
    const float w = zoom.x != 0.0f ? item->GetWidth() / zoom.x : 0.0f;
    const float h = zoom.y != 0.0f ? item->GetHeight() / zoom.y : 0.0f;
    r.Set(c_truncSat<int16_t>(at.x), c_truncSat<int16_t>(at.y), c_truncSat<uint16_t>(w), c_truncSat<uint16_t>(h));
    return r;
}

// The first pixel of the rectangle (inside the locked area) whose alpha is above 128, rows from the
// top, each row from the left.
bool FindFirstPaintedPixel(const aImage::LockInfo& area, const aRect& rect, aPointL& found) {
    // The rectangle must already lie inside the locked area, because rows and columns are read
    // without bounds checks; ClipTo supplies such a rectangle.
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        // The pitch is counted in 32-bit pixels, not bytes, since it is added to a uint32_t
        // pointer.
        const uint32_t* row = area.data + static_cast<std::ptrdiff_t>(y) * area.pitch;
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            // The top byte is the alpha, and it must be strictly above 128, so 128 itself does not
            // start a trace.
            if ((row[x] >> 24) > kStartAlpha) {
                found = {x, y};
                return true;
            }
        }
    }
    return false;
}

// The rectangle moved by (-dx, -dy) and cut to 0..width, 0..height (empty when outside).
aRect ClipTo(const aRect& r, int32_t dx, int32_t dy, int32_t width, int32_t height) {
    // Example: r = (50, 40, 20, 10), dx = 45, dy = 35, width 22, height 30 gives x0 = 5, y0 = 5,
    // x1 = 22, y1 = 15, so the result is (5, 5, 17, 10).
    const int32_t x0 = std::max<int32_t>(r.x - dx, 0), y0 = std::max<int32_t>(r.y - dy, 0);
    const int32_t x1 = std::min<int32_t>(r.x - dx + r.width, width), y1 = std::min<int32_t>(r.y - dy + r.height, height);
    aRect out;
    // A rectangle wholly outside leaves the default, empty rectangle, which callers detect by its
    // zero width.
    if (x1 > x0 && y1 > y0) {
        out.Set(static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<uint16_t>(x1 - x0),
                static_cast<uint16_t>(y1 - y0));
    }
    return out;
}

// Whether the rectangle (32-bit corners) lies inside an image of that size.
bool FitsIn(int32_t x, int32_t y, int32_t w, int32_t h, const aImage& image) {
    // The corners are checked as 32-bit values before they are narrowed into an aRect, whose width
    // and height hold at most 0xFFFF.
    return x >= 0 && y >= 0 && w > 0 && h > 0 && w <= 0xFFFF && h <= 0xFFFF && x + w <= image.GetWidth() &&
           y + h <= image.GetHeight();
}

// The picture behind a mask item, found only when its object is an image object; otherwise null.
aImage* MaskImage(const CSpyItem* mask) {
    const auto* object = mask != nullptr ? dynamic_cast<const CSpyObjImage*>(mask->GetObject()) : nullptr;
    return object != nullptr ? object->GetImage() : nullptr;
}

}  // namespace

// ---- the drawer

void CRestoreName::CDrawer::Stamp(int32_t atX, int32_t atY, float dt) {
    // Both draws are made whatever follows, so that a missing brush leaves the sequence as it was.
    const int64_t x = int64_t{atX} + JitterOffset(m_jitterX);
    // The stamp lands at the given point shifted by one jitter draw per axis, both taken before
    // any early return.
    const int64_t y = int64_t{atY} + JitterOffset(m_jitterY);
    if (m_brush == nullptr) return;
    aImage::LockInfo brush;
    if (!m_brush->Lock(brush, nullptr, true)) return;
    // Paint added per brush alpha unit: strength 5 with dt 0.02 gives 0.1, so a brush pixel of
    // alpha 200 adds 20.
    const float amount = m_strength * dt;

    const int64_t cx = m_layerRect.x, cy = m_layerRect.y;
    // The canvas is the layer rectangle cut to the layer image's real size.
    const int64_t cw = std::min<int64_t>(m_layerRect.width, m_layer.GetWidth());
    const int64_t ch = std::min<int64_t>(m_layerRect.height, m_layer.GetHeight());
    const int64_t bw = std::min<int64_t>(m_brushW, brush.rect.width);
    const int64_t bh = std::min<int64_t>(m_brushH, brush.rect.height);
    // Rows from the top while the row's first point lies on the canvas.
    int64_t rows = 0;
    // Only a stamp whose top-left point lies on the canvas paints; rows are counted down until the
    // first that leaves the canvas.
    if (x >= cx && x < cx + cw) {
        while (rows < bh && y + rows >= cy && y + rows < cy + ch) ++rows;
    }
    const int64_t c0 = x - cx, y0 = y - cy;
    // Columns up to the canvas's right edge, at most the brush width: cw 100, c0 95 and bw 16 give
    // 5.
    const int64_t span = c0 + bw < cw ? bw : cw - c0;
    aImage::LockInfo canvas;
    aRect area;
    if (rows > 0 && span > 0) {
        // The locked area is measured from the layer rectangle's origin, not from the room.
        area.Set(static_cast<int16_t>(c0), static_cast<int16_t>(y0), static_cast<uint16_t>(span), static_cast<uint16_t>(rows));
    }
    // Every exit after the brush lock unlocks it, so the lock calls stay balanced.
    if (rows == 0 || span <= 0 || !m_layer.Lock(canvas, &area, false)) {
        m_brush->Unlock();
        return;
    }
    const uint32_t rgb = m_colour & 0x00FFFFFFu;
    const float maxAlpha = static_cast<float>(m_maxAlpha);
    int32_t gained = 0;
    for (int64_t r = 0; r < rows; ++r) {
        const uint32_t* b = brush.data + r * brush.pitch;
        uint32_t* d = canvas.data + r * canvas.pitch;
        for (int64_t c = 0; c < span; ++c) {
            const uint32_t old = d[c] >> 24;
            uint32_t alpha = 0;
            // A zero colour (the eraser's) sets alpha to 0; otherwise the brush alpha times amount
            // is added to the old alpha, capped at 255 and at the drawer's maximum alpha. Old 100
            // plus 20 gives 120.
            if (m_colour != 0) {
                const float v = std::min(static_cast<float>(b[c] >> 24) * amount + static_cast<float>(old), 255.0f);
                const float capped = std::min(v, maxAlpha);
                alpha = capped > 0.0f ? static_cast<uint32_t>(capped) : 0u;
            }
            // The net change per pixel, negative when erasing or when the maximum alpha caps an
            // existing pixel lower.
            gained += static_cast<int32_t>(alpha) - static_cast<int32_t>(old);
            d[c] = alpha << 24 | rgb;
        }
    }
    // The running painted amount grows by twice the net alpha change of this stamp.
    m_painted += 2.0f * static_cast<float>(gained);
    m_layer.Unlock();
    m_brush->Unlock();
}

// Returns whether anything was painted this call, by the press stamp or by the ongoing stroke.
bool CRestoreName::CDrawer::UpdateStroke(float dt) {
    const aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr;
    if (input == nullptr) return false;
    const int left = input->getButtonState(0);
    int dx = 0, dy = 0;
    input->getMouseMove(dx, dy);
    // Button states 2 and 3 both count as held; only state 2 records a press.
    const bool held = left == 2 || left == 3, moved = dx != 0 || dy != 0;
    bool painted = false;
    if (held && !moved && left == 2 && !IsStroking()) {
        int mx = 0, my = 0;
        input->getMousePos(mx, my);
        const aVector2 pos = m_roomPos != nullptr ? *m_roomPos : aVector2{};
        const aVector2 scale = m_roomScale != nullptr ? *m_roomScale : aVector2{1.0f, 1.0f};
        // The press point in room units: the mouse minus the room position, divided by the room
        // scale. Mouse x 300, position 100 and scale 2 give 100.
        m_pressX = c_truncSat<int32_t>((static_cast<float>(mx) - pos.x) / scale.x);
        m_pressY = c_truncSat<int32_t>((static_cast<float>(my) - pos.y) / scale.y);
        m_pressed = true;
    } else if (held && moved && m_pressed && !IsStroking()) {
        // The first movement after a still press stamps the press point with doubled dt and makes
        // it the stroke's start.
        Stamp(m_pressX, m_pressY, dt * 2.0f);
        m_strokeX = m_pressX;
        m_strokeY = m_pressY;
        painted = true;
    }
    // The press is forgotten once the button is released or the mouse has moved, so the press
    // stamp happens on one frame at most.
    if (!held || moved) m_pressed = false;
    return Stroke(dt) || painted;
}

// Resets the selection, the painted amount and the eraser mode, then rebuilds the layer at its
// current size with every pixel alpha 0 and the low three bytes of m_value.
void CRestoreName::CDrawer::Clear() {
    ClearSelection();
    m_painted = 0.0f;
    m_eraser = false;
    const int w = m_layer.GetWidth(), h = m_layer.GetHeight();
    // A layer without size keeps only the reset state.
    if (w <= 0 || h <= 0) return;
    m_layer.CreateEmpty(w, h);
    aImage::LockInfo info;
    if (!m_layer.Lock(info, nullptr, false)) return;
    const uint32_t fill = static_cast<uint32_t>(m_value) & 0x00FFFFFFu;
    for (int r = 0; r < info.rect.height; ++r) {
        std::fill_n(info.data + static_cast<std::ptrdiff_t>(r) * info.pitch, info.rect.width, fill);
    }
    m_layer.Unlock();
}

// ---- letters

bool CRestoreName::CRestoreLetter::Create(CRestoreName* room, uint32_t number) {
    // Items are named LET_<n>, LET_<n>_MASK and LET_<n>_PT_0, _PT_1 and so on; the points are read
    // until the first missing number, so a gap ends the list.
    m_room = room;
    m_number = number;
    CSpyItemManager& items = room->GetItemManager();
    const std::string name = "LET_" + string_fromUInt(number);
    if (!items.HasItem(name)) return false;
    m_letter = room->GetItem(name);
    if (!items.HasItem(name + "_MASK")) return false;
    m_mask = room->GetItem(name + "_MASK");
    m_points.clear();
    for (uint32_t j = 0;; ++j) {
        const std::string pointName = name + "_PT_" + string_fromUInt(j);
        if (!items.HasItem(pointName)) break;
        CSpyItem* point = room->GetItem(pointName);
        m_points.push_back(point);
    }
    // A letter takes part only with both items and at least two points: the first is where a trace
    // starts, each later one is a goal.
    return m_letter != nullptr && m_mask != nullptr && m_points.size() >= 2;
}

void CRestoreName::CRestoreLetter::CheckPoints() const {
    const aRect maskRect = GetItemStartRect(m_mask);
    for (const CSpyItem* point : m_points) {
        // A point is inside when joining its rectangle to the mask's leaves the mask's rectangle
        // unchanged; the check is made on start positions.
        if (point != nullptr && !(RectUnion(GetItemStartRect(point), maskRect) == maskRect)) {
            log_printf("CRestoreLetter::Create(). Point item '%s' stand out of mask!", point->GetKeyRef().GetItemName().c_str());
        }
    }
}

// The letter item shows and its mask hides; the points keep their visibility.
void CRestoreName::CRestoreLetter::Restore() {
    if (m_letter != nullptr) m_letter->SetVisible(true);
    if (m_mask != nullptr) m_mask->SetVisible(false);
}

void CRestoreName::CRestoreLetter::ShowParts(bool visible) {
    if (m_mask != nullptr) m_mask->SetVisible(visible);
    for (CSpyItem* point : m_points) {
        if (point != nullptr) point->SetVisible(visible);
    }
}

void CRestoreName::CRestoreLetter::Hide() {
    ShowParts(false);
    if (m_letter != nullptr) m_letter->SetVisible(false);
}

// Unlike GetItemStartRect, built from the mask's current position and its rounded on-screen size.
aRect CRestoreName::CRestoreLetter::GetMaskRect() const {
    aRect r;
    if (m_mask == nullptr) return r;
    const aVector2 at = m_mask->GetPos();
    r.Set(c_truncSat<int16_t>(at.x), c_truncSat<int16_t>(at.y), m_mask->GetRoundedWidth(), m_mask->GetRoundedHeight());
    return r;
}

// Logs at most once per letter, whatever the method or cause, so a test failing every frame does
// not flood the log.
void CRestoreName::CRestoreLetter::LogUnreadable(const char* method, const char* what) const {
    if (m_unreadableLogged) return;
    m_unreadableLogged = true;
    log_printf("%s(). Room '%s', letter %u: %s", method, m_room != nullptr ? m_room->GetName().c_str() : "",
               static_cast<unsigned>(m_number), what);
}

bool CRestoreName::CRestoreLetter::IsPaintInsideMask(aImage& canvas, int32_t border, int32_t threshold) const {
    constexpr const char* kMethod = "CRestoreName::CRestoreLetter::IsPaintInsideMask";
    aImage* maskImage = MaskImage(m_mask);
    if (maskImage == nullptr) {
        LogUnreadable(kMethod, "the mask has no picture");
        return false;
    }
    // The checked area is the mask's start rectangle grown by the border on every side: a 30 by 40
    // mask with border 1 gives 32 by 42.
    const aRect m = GetItemStartRect(m_mask);
    const int32_t e = std::max<int32_t>(border, 0);
    const int32_t rx = m.x - e, ry = m.y - e, rw = m.width + 2 * e, rh = m.height + 2 * e;
    // Any failure below logs once and answers false, so the letter is not restored.
    if (!FitsIn(rx, ry, rw, rh, canvas)) {
        LogUnreadable(kMethod, "the mask's rectangle and border do not lie on the canvas");
        return false;
    }
    aRect r;
    r.Set(static_cast<int16_t>(rx), static_cast<int16_t>(ry), static_cast<uint16_t>(rw), static_cast<uint16_t>(rh));
    aImage::LockInfo paint;
    if (!canvas.Lock(paint, &r, true)) {
        LogUnreadable(kMethod, "the canvas cannot be locked");
        return false;
    }
    aImage::LockInfo mask;
    if (!maskImage->Lock(mask, nullptr, true)) {
        canvas.Unlock();
        LogUnreadable(kMethod, "the mask's picture cannot be locked");
        return false;
    }
    // Mask pixels beyond the mask's picture count as outside the shape.
    const int32_t mw = std::min<int32_t>(m.width, mask.rect.width), mh = std::min<int32_t>(m.height, mask.rect.height);
    // Painted means alpha at least threshold + 1: threshold 40 ignores alphas up to 40, threshold
    // -1 counts every pixel, and 255 counts none.
    const uint32_t t = static_cast<uint32_t>(std::clamp<int32_t>(threshold, -1, 255) + 1);  // painted: alpha >= t
    bool inside = true;
    for (int32_t row = 0; row < rh && inside; ++row) {
        const uint32_t* p = paint.data + static_cast<std::ptrdiff_t>(row) * paint.pitch;
        const int32_t mr = row - e;
        const bool maskRow = mr >= 0 && mr < m.height;
        const uint32_t* q = maskRow && mr < mh ? mask.data + static_cast<std::ptrdiff_t>(mr) * mask.pitch : nullptr;
        // A painted pixel fails the test when it falls in the border ring, beyond the mask's
        // picture, or over a mask pixel of alpha 0.
        for (int32_t col = 0; col < rw; ++col) {
            if ((p[col] >> 24) < t) continue;
            const int32_t mc = col - e;
            const bool inMaskArea = maskRow && mc >= 0 && mc < m.width;
            const bool opaque = inMaskArea && q != nullptr && mc < mw && (q[mc] >> 24) != 0;
            if (!opaque) {
                inside = false;
                break;
            }
        }
    }
    // Both locks are released before returning, in the reverse order of taking them.
    maskImage->Unlock();
    canvas.Unlock();
    return inside;
}

// The grid is as large as the locked area; cells whose whole pixel word is zero get the value 1,
// the others keep the value the grid was created with.
void CRestoreName::CRestoreLetter::BuildGrid(const aImage::LockInfo& area, TraceGrid& grid) {
    const int w = area.rect.width, h = area.rect.height;
    grid.map.Create(static_cast<uint16_t>(w), static_cast<uint16_t>(h), 1);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = area.data + static_cast<std::ptrdiff_t>(y) * area.pitch;
        for (int x = 0; x < w; ++x) {
            if (row[x] == 0) grid.map.SetCell(y, x, 1);
        }
    }
    grid.map.Presearch();
    grid.finder.Init(&grid.map, 8, true, false, 1);
}

// Builds a grid for this single search; IsTraced passes one grid to the overload below instead.
bool CRestoreName::CRestoreLetter::FindPathToControlPoint(const aImage::LockInfo& area, const aRect& target,
                                                          aPointL& start) const {
    TraceGrid grid;
    BuildGrid(area, grid);
    return FindPathToControlPoint(area, target, start, grid);
}

bool CRestoreName::CRestoreLetter::FindPathToControlPoint(const aImage::LockInfo& area, const aRect& target,
                                                          aPointL& start, TraceGrid& grid) const {
    // The start must lie on the area and on a nonzero pixel, or the search is not tried.
    const bool onArea = start.x >= 0 && start.y >= 0 && start.x < area.rect.width && start.y < area.rect.height;
    if (!onArea || area.data[static_cast<std::ptrdiff_t>(start.x) + static_cast<std::ptrdiff_t>(start.y) * area.pitch] == 0) {
        // A start is a pixel above the start alpha or the end of a path over painted pixels: this
        // cannot come from the trace, and the test fails rather than reading on.
        log_printf("%s: %s %s", "CRestoreName::CRestoreLetter::FindPathToControlPoint",
                   "paintAreaInMask.GetColorAt(point.x, point.y)", log_fileLine(__FILE__, __LINE__));
        return false;
    }
    const int32_t tx = target.x, ty = target.y, tw = target.width, th = target.height;
    // Goals are tried in order: the target's centre, its top-left corner, then the corner one past
    // its bottom-right. Target (10, 20, 6, 4) gives (13, 22), (10, 20) and (16, 24).
    const aPointL targets[3] = {{tx + tw / 2, ty + th / 2}, {tx, ty}, {tx + tw, ty + th}};
    for (const aPointL& goal : targets) {
        // A start on the target has reached it already (the search answers no for an empty path).
        const bool onGoal = goal.x == start.x && goal.y == start.y;
        if (onGoal || grid.finder.FindPath(&grid.path, start.x, start.y, goal.x, goal.y, 1, kSearchLimit)) {
            if (!onGoal && !grid.path.GetPoints().empty()) {
                // On success the start becomes the found path's first stored point, which the next
                // point's search begins from.
                start = {grid.path.GetPoints().front().x, grid.path.GetPoints().front().y};
            }
            return true;
        }
    }
    return false;
}

// A letter is traced when the first point's rectangle holds a pixel of alpha above 128 and painted
// pixels lead from it to each later point in order, each search starting where the previous one
// ended.
bool CRestoreName::CRestoreLetter::IsTraced(aImage& canvas) const {
    constexpr const char* kMethod = "CRestoreName::CRestoreLetter::IsTraced";
    if (m_points.empty()) return false;
    const aRect m = GetItemStartRect(m_mask);
    if (!FitsIn(m.x, m.y, m.width, m.height, canvas)) {
        LogUnreadable(kMethod, "the mask's rectangle does not lie on the canvas");
        return false;
    }
    aImage::LockInfo area;
    if (!canvas.Lock(area, &m, true)) {
        LogUnreadable(kMethod, "the canvas cannot be locked");
        return false;
    }
    aPointL s;
    // The first point's rectangle is moved into the locked area's coordinates and cut to it; a
    // rectangle wholly outside fails the test.
    const aRect first = ClipTo(GetItemStartRect(m_points[0]), m.x, m.y, area.rect.width, area.rect.height);
    if (first.width == 0 || !FindFirstPaintedPixel(area, first, s)) {
        canvas.Unlock();
        return false;
    }
    TraceGrid grid;
    // One grid is built from the locked area and reused for every point.
    BuildGrid(area, grid);
    bool traced = true;
    for (std::size_t i = 1; i < m_points.size() && traced; ++i) {
        aRect target = GetItemStartRect(m_points[i]);
        // Later targets are moved into area coordinates but not cut to it.
        target.x = static_cast<int16_t>(target.x - m.x);
        target.y = static_cast<int16_t>(target.y - m.y);
        traced = FindPathToControlPoint(area, target, s, grid);
    }
    canvas.Unlock();
    return traced;
}

// ---- the room

CRestoreName::CRestoreName() : m_drawer(&m_pos, &m_scale) { m_propertys.canSolve = true; }

CRestoreName::~CRestoreName() = default;

void CRestoreName::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    // Letters and settings are read only in the inited state.
    if (m_state != ROOM_INITED) return;
    m_letters.clear();
    m_pointsChecked = false;
    // Numbers 0 to 99 are each tried, so gaps in the numbering are allowed; each letter that
    // passes Create is copied into the list.
    for (uint32_t n = 0; n < 100; ++n) {
        CRestoreLetter letter;
        if (letter.Create(this, n)) m_letters.push_back(letter);
    }
    // Without the section, or a key of it, the tools, their brushes and ink, the check of the
    // letters and the two names are the room's own.
    cRoomValues values(*this, m_roomIni);
    values.Section("RestoreName", {{"MarkerItem", "MARKER"},
                                   {"EraserItem", "ERASER"},
                                   {"MarkerDrawTexture", "brush_marker"},
                                   {"EraserDrawTexture", "brush_eraser"},
                                   {"MarkerColor", "FF1E2C78"},
                                   {"MarkerSaturation", "6"},
                                   {"ExtPixelsOnCheckMask", "1"},
                                   {"SkipAlphaInMaskCheck", "40"},
                                   {"BrokenItem", "BROKEN_NAME"},
                                   {"EntireItem", "ENTIRE_NAME"}});
    // The tools come onto the cursor from the inventory and are known by their item name: one of
    // the room's items or of any room of the investigation.
    const auto heldItem = [this](const std::string& n) {
        if (m_items.HasItem(n)) return true;
        const CRoomsManager* rooms = GetRoomsManager();
        if (rooms == nullptr) return false;
        for (const auto& [roomName, room] : rooms->GetRooms()) {
            if (rooms->HasItem(roomName, n)) return true;
        }
        return false;
    };
    m_markerName = values.Name("MarkerItem", "MARKER", Need::Optional, ValueKind::ItemByName, "item", heldItem);
    m_eraserName = values.Name("EraserItem", "ERASER", Need::Optional, ValueKind::ItemByName, "item", heldItem);
    aImageManager* images = Images();
    const std::string markerBrush = values.Picture("MarkerDrawTexture", "brush_marker");
    const std::string eraserBrush = values.Picture("EraserDrawTexture", "brush_eraser");
    // Brushes come from the room's own image group; an empty name or a missing image manager
    // leaves the brush null, and Stamp then paints nothing.
    m_markerBrush = images != nullptr && !markerBrush.empty() ? images->GetImage(markerBrush.c_str(), m_name.c_str()) : nullptr;
    m_eraserBrush = images != nullptr && !eraserBrush.empty() ? images->GetImage(eraserBrush.c_str(), m_name.c_str()) : nullptr;
    m_markerColour = values.Colour("MarkerColor", kDefaultMarkerColour);
    m_markerSaturation = values.Float("MarkerSaturation", kDefaultSaturation, kMinSaturation, kMaxSaturation);
    m_maskBorder = values.Int("ExtPixelsOnCheckMask", kDefaultMaskBorder, 0, kMaxMaskBorder);
    m_maskThreshold = values.Int("SkipAlphaInMaskCheck", 0, 0, 255);
    m_brokenItem = m_items.FindItem(values.Item("BrokenItem", "BROKEN_NAME"));
    m_entireItem = m_items.FindItem(values.Item("EntireItem", "ENTIRE_NAME"));
    // Without its sounds the name is written to the room's own; a name of no sound writes it in
    // silence.
    values.Section("Sounds", {{"MarkerSound", "marker_draw"},
                              {"EraserSound", "eraser_draw"},
                              {"SymRestoredSound", "letter_restored"},
                              {"PauseToStopDrawSound", "0.3"}});
    m_markerSound = values.Sound("MarkerSound", "marker_draw");
    m_eraserSound = values.Sound("EraserSound", "eraser_draw");
    m_letterSound = values.Sound("SymRestoredSound", "letter_restored");
    m_drawSoundPause = values.Float("PauseToStopDrawSound", 0.0f, 0.0f, kMaxDrawSoundPause);
    aRect canvas;
    // The canvas covers the background, its size clamped into 0..0xFFFF; a background without size
    // leaves the drawer's canvas rectangle as it was.
    canvas.Set(0, 0, static_cast<uint16_t>(std::clamp(m_background.GetWidth(), 0, 0xFFFF)),
               static_cast<uint16_t>(std::clamp(m_background.GetHeight(), 0, 0xFFFF)));
    if (canvas.width > 0 && canvas.height > 0) m_drawer.SetCanvasRect(canvas);
    m_drawer.Init(nullptr, m_markerBrush, 0.0f, 0.0f, 0, 255, m_markerSaturation);
}

void CRestoreName::Reset() {
    CRoomBase::Reset();
    // The items have their places once reset: the points are held to their masks then, once.
    if (!m_pointsChecked && m_state >= ROOM_INITED) {
        for (const CRestoreLetter& letter : m_letters) letter.CheckPoints();
        m_pointsChecked = true;
    }
    if (m_brokenItem != nullptr) m_brokenItem->SetVisible(true);
    if (m_entireItem != nullptr) m_entireItem->SetVisible(false);
    // Every letter is hidden, including its mask and points, and Clear below also turns the eraser
    // off.
    for (CRestoreLetter& letter : m_letters) letter.Hide();
    m_drawer.SetColour(m_markerColour);
    m_drawer.Clear();
    m_propertys.canSolve = true;
}

void CRestoreName::Render() {
    CRoomBase::Render();
    // The paint is drawn only while the room is active or idle and the name is not yet whole.
    if ((!IsActive() && m_state != ROOM_IDLE) || IsNameRestored()) return;
    // The solve button stays with the room while the name is not whole.
    m_propertys.canSolve = true;
    m_drawer.Render(m_alpha);
}

bool CRestoreName::IsHintAvailable() { return !IsNameRestored(); }

void CRestoreName::StopSounds() {
    CRoomBase::StopSounds();
    StopDrawSounds();
}

void CRestoreName::StopDrawSounds() {
    if (m_markerSound != nullptr) m_markerSound->stop();
    if (m_eraserSound != nullptr) m_eraserSound->stop();
}

// An empty tool name never matches, so a room without one of the tools treats it as an ordinary
// item.
bool CRestoreName::IsTool(const CSpyItem* item) const {
    return item != nullptr && ((!m_markerName.empty() && item->IsNamed(m_markerName)) ||
                               (!m_eraserName.empty() && item->IsNamed(m_eraserName)));
}

void CRestoreName::SetCursorItem(CSpyItem* item, CSpyItem* cursorImage, std::shared_ptr<aVector2> hotspot) {
    // Dropping the cursor item silences any drawing sound and hands the view back to the system
    // cursor.
    if (item == nullptr) {
        CRoomBase::SetCursorItem(nullptr, cursorImage, std::move(hotspot));
        StopDrawSounds();
        m_systemCursorInView = true;
        return;
    }
    CRoomBase::SetCursorItem(item, cursorImage, std::move(hotspot));
    if (!m_markerName.empty() && item->IsNamed(m_markerName)) {
        m_drawer.SetImage(m_markerBrush);
        m_drawer.SetColour(m_markerColour);
        m_drawer.SetEraser(false);
        m_drawer.ClearSelection();
    }
    if (!m_eraserName.empty() && item->IsNamed(m_eraserName)) {
        m_drawer.SetImage(m_eraserBrush);
        // The eraser uses colour 0, which makes Stamp set every touched pixel's alpha to 0.
        m_drawer.SetColour(0);
        m_drawer.SetEraser(true);
        m_drawer.ClearSelection();
    }
}

void CRestoreName::MousePos(int32_t& x, int32_t& y) const {
    int mx = 0, my = 0;
    // Without an application or input server the position is 0, 0.
    if (const aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr) {
        input->getMousePos(mx, my);
    }
    x = mx;
    y = my;
}

void CRestoreName::StartDrawSound(aSound* sound, int32_t x, int32_t y) {
    // A drawing sound starts only while a stroke runs, the sound is not already playing and the
    // mouse has moved.
    if (m_drawer.IsStroking() && sound != nullptr && !sound->isPlaying() && MouseMoved(x, y)) {
        sound->play(true, -1.0f, -2.0f);
    }
}

void CRestoreName::OnClickWithCursorItem(float dt) {
    if (IsNameRestored() || !IsTool(m_cursorItem)) {
        // Any other item on the cursor is used or refused as the base room does it.
        CRoomBase::OnClickWithCursorItem(dt);
        return;
    }
    int32_t x = 0, y = 0;
    MousePos(x, y);
    // The eraser only paints; the letters are checked only when a marker stroke ends.
    if (!m_eraserName.empty() && m_cursorItem->IsNamed(m_eraserName)) {
        m_drawer.SetEraser(true);
        m_drawer.UpdateStroke(dt);
        StartDrawSound(m_eraserSound, x, y);
        return;
    }
    const bool wasStroking = m_drawer.IsStroking();
    m_drawer.SetEraser(false);
    m_drawer.UpdateStroke(dt);
    StartDrawSound(m_markerSound, x, y);
    // A stroke ended during this call only if one was running before UpdateStroke and none runs
    // after it.
    if (!wasStroking || m_drawer.IsStroking()) return;
    // The stroke ended here: the first letter under the mouse that passes both tests is restored.
    for (CRestoreLetter& letter : m_letters) {
        // The mouse's position is tested against each mask's current rectangle; letters are tried
        // in list order.
        if (!letter.GetMaskRect().Contains(c_truncSat<int16_t>(static_cast<float>(x)), c_truncSat<int16_t>(static_cast<float>(y)))) {
            continue;
        }
        // The trace is tested only after the paint has passed the mask test, and only one letter
        // is restored per stroke.
        if (letter.IsPaintInsideMask(m_drawer.GetLayer(), m_maskBorder, m_maskThreshold) &&
            letter.IsTraced(m_drawer.GetLayer())) {
            RestoreLetter(letter);
            return;
        }
    }
}

// Each restore plays the letter sound and then checks whether the whole name is back.
void CRestoreName::RestoreLetter(CRestoreLetter& letter) {
    letter.Restore();
    PlayRoomSound(m_letterSound);
    CheckAllRestored();
}

int32_t CRestoreName::FrameMove(float dt, bool frozen) {
    int32_t x = 0, y = 0;
    MousePos(x, y);
    if (IsActive()) {
        const bool overMessage = m_interface != nullptr && m_interface->message.IsPointInside(x, y);
        const bool overPanel = m_interface != nullptr && m_interface->panel.IsPointOverPanel(x, y);
        // Over the message or the panel the drawer's selection is cleared.
        if (overMessage || overPanel) m_drawer.ClearSelection();
        if (!m_drawer.IsStroking()) StopDrawSounds();
        const bool moved = MouseMoved(x, y);
        // Moving rearms the stop timer; while stroking with a still mouse it counts down. With a
        // pause of 0.5 and frames of 0.25 the sounds stop on the second still frame.
        if (moved) m_drawSoundTimer = m_drawSoundPause;
        if (m_drawer.IsStroking() && !moved) {
            m_drawSoundTimer -= dt;
            if (m_drawSoundTimer <= 0.0f) {
                m_drawSoundTimer = 0.0f;
                StopDrawSounds();
            }
        }
    }
    const int32_t state = CRoomBase::FrameMove(dt, frozen);
    // Stored after the base frame move, so during the next frame these hold this frame's position.
    m_lastMouseX = x;
    m_lastMouseY = y;
    return state;
}

void CRestoreName::ShowHint() {
    // A hint restores the first hidden letter in list order, with its sound and the completion
    // check.
    for (CRestoreLetter& letter : m_letters) {
        if (letter.GetLetter() != nullptr && !letter.GetLetter()->IsVisible()) {
            RestoreLetter(letter);
            return;
        }
    }
}

// Any letter that has no letter item or is still hidden keeps the name unfinished; a room without
// letters counts as restored on the first check.
bool CRestoreName::CheckAllRestored() {
    for (const CRestoreLetter& letter : m_letters) {
        if (letter.GetLetter() == nullptr || !letter.GetLetter()->IsVisible()) return false;
    }
    OnNameRestored();
    return true;
}

// Shows the whole name, hides the broken one, withdraws the solve button and removes both tools
// from the cursor and the inventory.
void CRestoreName::OnNameRestored() {
    if (m_entireItem != nullptr) m_entireItem->SetVisible(true);
    if (m_brokenItem != nullptr) m_brokenItem->SetVisible(false);
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
    if (IsTool(m_cursorItem)) SetCursorItem(nullptr, nullptr, nullptr);
    if (!m_markerName.empty()) Services().RemoveFromInventory(m_markerName);
    if (!m_eraserName.empty()) Services().RemoveFromInventory(m_eraserName);
}

void CRestoreName::Solve() {
    CRoomBase::Solve();
    OnNameRestored();
}

// ---- the save block

aPayloadWriter& CRestoreName::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    // Block order after the base record: eraser byte, colour, the drawer's record, last mouse x
    // and y, then the sound timer; LoadSelf reads in the same order.
    CRoomBase::SaveSelf(system, out);
    out.writeByte(m_drawer.IsEraser() ? 1 : 0);
    out.writeUInt(m_drawer.GetColour());
    m_drawer.Save(out, this);
    out.writeInt(m_lastMouseX);
    out.writeInt(m_lastMouseY);
    out.writeFloat(m_drawSoundTimer);
    return out;
}

aPayloadReader& CRestoreName::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    aPayloadReader block = TakePuzzleBlock(in);
    // A first pass checks the whole block; the drawer reads it only once it was found sound.
    aPayloadReader probe = block;
    const uint8_t eraser = probe.readByte();
    probe.readUInt();
    // The drawer record's fixed fields are skipped by byte count; only the canvas size, the two
    // floats and the block's bytes around them are read for checking.
    probe.skip(8 + 4 * 2);  // stroke point, position, brush size
    probe.skip(4);          // canvas x, y
    const auto rw = static_cast<int16_t>(ReadUInt16(probe));
    const auto rh = static_cast<int16_t>(ReadUInt16(probe));
    probe.readUInt();  // background colour
    const float saturation = probe.readFloat();
    const float painted = probe.readFloat();
    probe.readByte();
    // One byte per canvas pixel follows: a saved 100 by 50 canvas skips 5000 bytes; a size that
    // reads as negative as int16 skips none.
    const std::size_t count = rw > 0 && rh > 0 ? static_cast<std::size_t>(rw) * static_cast<std::size_t>(rh) : 0;
    probe.skip(count);
    probe.readInt();
    probe.readInt();
    const float timer = probe.readFloat();
    // Valid only when the eraser byte is 0 or 1 and the saturation, painted amount and timer are
    // finite.
    const bool valid = eraser <= 1 && AllFinite({saturation, painted, timer});
    if (!AcceptPuzzleBlock(*this, "CRestoreName::LoadSelf", probe, valid)) return in;
    LoadDrawer(block);
    m_lastMouseX = block.readInt();
    m_lastMouseY = block.readInt();
    m_drawSoundTimer = block.readFloat();
    return in;
}

void CRestoreName::LoadDrawer(aPayloadReader& in) {
    m_drawer.SetEraser(in.readByte() != 0);
    m_drawer.SetColour(in.readUInt());
    // The canvas stays the room's: the saved alphas go to the part of it they overlap.
    const aRect canvas = m_drawer.GetLayerRect();
    m_drawer.Load(in, cItemRefReader(m_items));
    m_drawer.KeepCanvasRect(canvas);
    Recolour();
    // Setting the held tool again restores its brush, colour and eraser mode after the load.
    if (IsTool(m_cursorItem)) SetCursorItem(m_cursorItem, nullptr, nullptr);
}

// Gives every pixel with nonzero alpha the marker's colour while keeping its alpha, and makes
// every pixel with alpha 0 entirely zero: alpha 0x80 with any colour becomes 0x80 plus the marker
// colour.
void CRestoreName::Recolour() {
    aImage& canvas = m_drawer.GetLayer();
    if (canvas.GetWidth() <= 0 || canvas.GetHeight() <= 0) return;
    aImage::LockInfo info;
    if (!canvas.Lock(info, nullptr, false)) return;
    const uint32_t rgb = m_markerColour & 0x00FFFFFFu;
    for (int r = 0; r < info.rect.height; ++r) {
        uint32_t* p = info.data + static_cast<std::ptrdiff_t>(r) * info.pitch;
        for (int c = 0; c < info.rect.width; ++c) p[c] = (p[c] & 0xFF000000u) != 0 ? (p[c] & 0xFF000000u) | rgb : 0u;
    }
    canvas.Unlock();
}
