/*
 * A sliding-box puzzle on a grid of cells. AfterLoadInit builds one box per marker item, named by
 * its first cell's 1-based row and column digits with an optional H or V for a two-cell box, and
 * reads the grid size, box prefix, cells to clear and the centre block from the room's options.
 * Reset sizes an empty occupancy map and flags a layout, which the next Enter performs through
 * PlaceBoxes; that also derives each column's and row's screen origin from the markers. OnClick
 * picks a box, FrameMove feeds mouse motion to MoveBox along one axis, and release calls
 * SettleBox, which snaps the box to a reachable cell and completes the puzzle once every listed
 * cell is empty. Solve lays out the WinSolution cells, and the save block keeps cells, origins and
 * the hint counter, checked before use.
 */
#include "Rooms/Puzzles/LetterBoxSlider.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Dialogs/CInGameInterface.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_application.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "items/CSpyItem.h"
#include "sound/a_sound.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_string.h"

namespace {

// The upper bound for the "col" and "row" settings. winfreespace and WinSolution values carry the
// column as their last decimal digit, so only columns 0 to 9 can be named there.
constexpr int32_t kMaxGridSide = 99;
// "speed" is kept for the data's sake; nothing moves by it.
constexpr int32_t kMaxSpeed = 1000;
// Markers are named by their first cell's row and column, one digit each.
constexpr int32_t kMarkedSide = 9;
// The board the room's own items are made for, where no marker says how far it reaches.
constexpr int32_t kShippedColumns = 4;
constexpr int32_t kShippedRows = 5;
// The shipped boxes are named "LB_<marker>".
constexpr const char* kBoxPrefix = "LB_";

// Null without an application; FrameMove then reads the button as up, which ends any drag.
aInputServer* Input() { return g_application != nullptr ? g_application->getInputServer() : nullptr; }

// The float vector of the block: a count, then the floats.
void SaveFloats(aPayloadWriter& out, const std::vector<float>& values) {
    // The count goes first so that LoadFloats knows how many floats follow.
    out.writeInt(static_cast<int32_t>(values.size()));
    for (float v : values) out.writeFloat(v);
}
// The vector is cleared first and reading stops at the first failed read, so a short vector can
// come back with false. LoadSelf rejects a vector of the wrong size in any case.
bool LoadFloats(aPayloadReader& in, std::vector<float>& values) {
    const uint32_t count = in.readCount(4);
    values.clear();
    for (uint32_t i = 0; i < count && in.ok(); ++i) values.push_back(in.readFloat());
    return in.ok();
}

}  // namespace

// The transform gets the addresses of the room's position and scale. StartOnScreen uses it to turn
// item start points into screen points.
LetterBoxSlider::LetterBoxSlider() {
    m_transform.Set(&m_pos, &m_scale);
    m_propertys.canSolve = true;
}

LetterBoxSlider::~LetterBoxSlider() = default;

// A cell outside the grid, or beyond the map before Reset has sized it, counts as taken. The
// grid's edges therefore stop a box like any other box.
bool LetterBoxSlider::IsOccupied(int32_t row, int32_t column) const {
    if (!Inside(row, column)) return true;
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(column);
    return r >= m_occupancy.size() || c >= m_occupancy[r].size() || m_occupancy[r][c];
}

// Cells outside the grid or the map are ignored, so callers can pass a box's cells without
// checking them first.
void LetterBoxSlider::SetCell(int32_t row, int32_t column, bool taken) {
    if (!Inside(row, column)) return;
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(column);
    if (r < m_occupancy.size() && c < m_occupancy[r].size()) m_occupancy[r][c] = taken;
}

// A null item gives the screen origin.
aVector2 LetterBoxSlider::StartOnScreen(const CSpyItem* item) const {
    return item != nullptr ? m_transform.ToScreen(item->GetStartPos()) : aVector2{0.0f, 0.0f};
}

// ---- building

void LetterBoxSlider::MarkedExtent(int32_t& rows, int32_t& columns) const {
    // Scans every marker name from "11" to "99", with and without H or V, and returns the 1-based
    // extent they cover. For example, "12V" covers rows 1 and 2 of column 2, giving rows 2 and
    // columns 2; "35H" gives rows 3 and columns 6.
    static const char* const kSuffix[3] = {"", "H", "V"};
    rows = columns = 0;
    for (int32_t r = 1; r <= kMarkedSide; ++r) {
        for (int32_t c = 1; c <= kMarkedSide; ++c) {
            const std::string cell = std::to_string(r) + std::to_string(c);
            for (int k = 0; k < 3; ++k) {
                if (m_items.FindItem(cell + kSuffix[k]) == nullptr) continue;
                rows = std::max(rows, k == 2 ? r + 1 : r);
                columns = std::max(columns, k == 1 ? c + 1 : c);
            }
        }
    }
}

// Runs only in the ROOM_INITED state and rebuilds all boxes and settings from scratch. Reset must
// follow before play, since it sizes the occupancy map and origin lists to the side lengths found
// here.
void LetterBoxSlider::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    if (m_state != ROOM_INITED) return;
    m_boxes.clear();
    m_dragged = nullptr;
    m_freeCells.clear();
    m_columns = m_rows = m_speed = 0;
    m_prefix.clear();
    m_centreBlock = nullptr;

    // Either sound may be missing; PlayMoveSound and CompletePuzzle check for null.
    m_moveSound = GetSound("box_move");
    m_winSound = GetSound("box_win_move");

    // Without its options the board is the one its own items are made for: as far as its markers
    // reach, the brass block and its two cells to clear, the boxes sliding at the shipped speed.
    int32_t markedRows = 0, markedColumns = 0;
    // The marker extent is the fallback side length when the options give none, and it also shapes
    // the defaults written into the OPTIONS section below.
    MarkedExtent(markedRows, markedColumns);
    cRoomValues values(*this, m_roomIni);
    values.Section("OPTIONS", {{"col", std::to_string(markedColumns > 0 ? markedColumns : kShippedColumns)},
                               {"row", std::to_string(markedRows > 0 ? markedRows : kShippedRows)},
                               {"prefix", kBoxPrefix},
                               {"speed", "8"},
                               {"itemNotMove", "LB_12V"},
                               {"winfreespace", "1, 11"}});
    // Without a usable side the board reaches as far as its markers do.
    m_columns = values.Int("col", markedColumns, 1, kMaxGridSide);
    m_rows = values.Int("row", markedRows, 1, kMaxGridSide);
    // A board may have no brass block: a name of no item is told once here, and the board plays on
    // the brass block its own items are made for, or, without that one too, the boxes all slide.
    const std::string centre = values.Item("itemNotMove", "LB_12V");
    m_centreBlock = m_items.FindItem(centre);
    // The boxes are made by the room, each named by the prefix and its marker; the brass block is
    // the box whose name that gives. Where there is one, a prefix that makes no box of it (names no
    // item with a marker's name after it) is told, and the shipped prefix taken where that does.
    const auto makesTheBlock = [this, &centre](const std::string& prefix) {
        return m_centreBlock == nullptr ||
               (centre.starts_with(prefix) && m_items.FindItem(centre.substr(prefix.size())) != nullptr);
    };
    m_prefix = values.Name("prefix", kBoxPrefix, Need::Optional, ValueKind::ItemPrefix, "item starting so", makesTheBlock);
    if (m_prefix.empty()) m_prefix = kBoxPrefix;
    m_speed = values.Int("speed", 0, 0, kMaxSpeed);
    // Each value is row times ten plus column, 0-based. The default "1, 11" names row 0 column 1
    // and row 1 column 1. The flat list stores pairs as row, then column.
    const std::vector<int32_t> cells = values.Ints("winfreespace", {1, 11}, INT32_MIN, INT32_MAX);
    for (int32_t v : cells) {
        const int32_t row = v / 10, column = v % 10;
        if (!Inside(row, column)) {
            log_printf("LetterBoxSlider::AfterLoadInit(). Room '%s', winfreespace %d outside the grid, dropped",
                       m_name.c_str(), v);
            continue;
        }
        m_freeCells.push_back(row);
        m_freeCells.push_back(column);
    }

    // The three prototypes match the kinds: single cell, horizontal pair and vertical pair. Each
    // prototype item is used as-is by the first box of its kind; later boxes of that kind get
    // clones.
    CSpyItem* prototypes[3] = {m_items.FindItem("BOX"), m_items.FindItem("BOXH"), m_items.FindItem("BOXV")};
    static const char* const kPrototypeNames[3] = {"BOX", "BOXH", "BOXV"};
    static const char* const kSuffix[3] = {"", "H", "V"};
    bool prototypeUsed[3] = {false, false, false};
    // Cells taken by the boxes built so far: a marker over one of them makes no box.
    std::vector<bool> taken(static_cast<std::size_t>(m_rows * m_columns), false);
    // The row-major scan fixes the order of m_boxes. That order is the one used for the saved
    // cells and the WinSolution list.
    for (int32_t r = 0; r < m_rows; ++r) {
        for (int32_t c = 0; c < m_columns; ++c) {
            const std::string cell = std::to_string(r + 1) + std::to_string(c + 1);
            int kind = -1;
            CSpyItem* marker = nullptr;
            // The plain name is tried before H and V, so if "12" and "12V" both exist, only "12"
            // makes a box there.
            for (int k = 0; k < 3 && marker == nullptr; ++k) {
                marker = m_items.FindItem(cell + kSuffix[k]);
                if (marker != nullptr) kind = k;
            }
            if (marker == nullptr) continue;
            const std::string& markerName = marker->GetKeyRef().GetItemName();
            // The second cell is one column right for H and one row down for V; for a single cell
            // it equals the first.
            const int32_t r1 = kind == 2 ? r + 1 : r, c1 = kind == 1 ? c + 1 : c;
            if (!Inside(r1, c1)) {
                log_printf("LetterBoxSlider::AfterLoadInit(). Room '%s', marker '%s' reaches past the grid, no box",
                           m_name.c_str(), markerName.c_str());
                continue;
            }
            const auto at = [&](int32_t row, int32_t column) {
                return static_cast<std::size_t>(row * m_columns + column);
            };
            // Boxes are claimed in scan order, so a marker overlapping an earlier box is dropped,
            // not the earlier box.
            if (taken[at(r, c)] || taken[at(r1, c1)]) {
                log_printf("LetterBoxSlider::AfterLoadInit(). Room '%s', marker '%s' lies over another box, no box",
                           m_name.c_str(), markerName.c_str());
                continue;
            }
            taken[at(r, c)] = taken[at(r1, c1)] = true;

            auto box = std::make_shared<BoxItem>();
            box->marker = marker;
            const std::string cloneName = m_prefix + markerName;
            // The centre block is used when its name equals prefix plus marker name; with "LB_"
            // and marker "12V" that is "LB_12V". A box left with a null item still occupies its
            // cells.
            if (m_centreBlock != nullptr && m_centreBlock->IsNamed(cloneName)) {
                box->box = m_centreBlock;
            } else if (prototypes[kind] == nullptr) {
                log_printf("LetterBoxSlider::AfterLoadInit(). Room '%s', no item '%s' for marker '%s', the box only blocks",
                           m_name.c_str(), kPrototypeNames[kind], markerName.c_str());
            } else if (!prototypeUsed[kind]) {
                prototypeUsed[kind] = true;
                box->box = prototypes[kind];
            } else {
                box->box = m_items.CloneItem(kPrototypeNames[kind], cloneName, nullptr, nullptr);
                if (box->box == nullptr) {
                    log_printf("LetterBoxSlider::AfterLoadInit(). Room '%s', no clone '%s', the box only blocks",
                               m_name.c_str(), cloneName.c_str());
                }
                // The shadow is cloned only when a "#S_" item exists for the prototype and the box
                // clone succeeded. It is named "#S_" plus the clone's name.
                const std::string shadow = std::string("#S_") + kPrototypeNames[kind];
                if (box->box != nullptr && m_items.FindItem(shadow) != nullptr) {
                    m_items.CloneItem(shadow, "#S_" + cloneName, nullptr, nullptr);
                }
            }
            box->row0 = box->startRow0 = r;
            box->column0 = box->startColumn0 = c;
            box->row1 = box->startRow1 = r1;
            box->column1 = box->startColumn1 = c1;
            m_boxes.push_back(std::move(box));
        }
    }

    // The box items are raised in box order, then the item "TOP" above them all.
    for (const auto& box : m_boxes) {
        if (box->box != nullptr) m_items.MoveItemToTop(box->box->GetKeyRef().GetItemName());
    }
    m_items.MoveItemToTop("TOP");
    m_button = m_items.FindItem("BUTTON");
    m_buttonPressed = m_items.FindItem("BTN_PRESS");
    // The solution Solve lays out: looked at once here, so that a missing one is told at the load and
    // not at a Solve. Without it, or without a box's line of it, Solve lays out the shipped board's.
    values.Section("WinSolution", {{"12V", "32"}, {"32", "33"}, {"42", "43"}});
    // Parallel to m_boxes. The entry is -1 for a box with no item, or when its line has no value
    // within the allowed range.
    m_solution.clear();
    for (const auto& b : m_boxes) {
        // Values are 1-based row then column digits, as Solve decodes them. The default "32" for
        // "12V" means row 3, column 2.
        m_solution.push_back(b->box != nullptr ? values.Int(b->marker->GetKeyRef().GetItemName().c_str(), -1, 0, INT32_MAX)
                                               : -1);
    }
}

// Does nothing before the room is initialised. The base Reset runs last, after the grid state has
// been rebuilt.
void LetterBoxSlider::Reset() {
    if (m_state < ROOM_INITED) return;
    m_dragged = nullptr;
    m_solved = false;
    m_needsLayout = true;
    // Every cell is free and every origin zero until the next Enter runs PlaceBoxes.
    m_occupancy.assign(static_cast<std::size_t>(m_rows), std::vector<bool>(static_cast<std::size_t>(m_columns), false));
    m_columnOrigins.assign(static_cast<std::size_t>(m_columns), 0.0f);
    m_rowOrigins.assign(static_cast<std::size_t>(m_rows), 0.0f);
    m_propertys.canSolve = true;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, true);
    m_hintCounter = 1;
    CRoomBase::Reset();
}

// Lays the boxes out only once after a Reset, or after a load whose block asked for a layout.
// Re-entering the room keeps boxes where they are.
void LetterBoxSlider::Enter(CSpyItem* entryItem) {
    CRoomBase::Enter(entryItem);
    if (!m_needsLayout) return;
    m_needsLayout = false;
    PlaceBoxes();
}

// Puts every box back on its start cells. A box with no item still marks its cells.
void LetterBoxSlider::PlaceBoxes() {
    for (auto& row : m_occupancy) row.assign(row.size(), false);
    for (const auto& b : m_boxes) {
        b->row0 = b->startRow0;
        b->column0 = b->startColumn0;
        b->row1 = b->startRow1;
        b->column1 = b->startColumn1;
        // A box without an item still blocks its cells.
        SetCell(b->row0, b->column0, true);
        SetCell(b->row1, b->column1, true);
        if (b->box == nullptr) continue;
        const bool horizontal = b->column1 != b->column0;
        // A horizontal centre block sets no origin. Any other box sets the origins of its first
        // column and row from its marker's screen start, and a later box sharing them overwrites
        // the value.
        if (b->box == m_centreBlock && horizontal) continue;
        const aVector2 start = StartOnScreen(b->marker);
        m_columnOrigins[static_cast<std::size_t>(b->column0)] = start.x;
        m_rowOrigins[static_cast<std::size_t>(b->row0)] = start.y;
    }
    // A second pass is needed because a box's first row or column may get its origin only from a
    // box handled after it. The centre block is not moved.
    for (const auto& b : m_boxes) {
        if (b->box == nullptr || b->box == m_centreBlock) continue;
        b->box->SetPos(aVector2{m_columnOrigins[static_cast<std::size_t>(b->column0)],
                                m_rowOrigins[static_cast<std::size_t>(b->row0)]},
                       true);
    }
}

// ---- play

void LetterBoxSlider::OnClick(float dt) {
    // Starts a drag only on a box's own item, with no drag running and the puzzle unsolved. Clicks
    // that start a drag never reach the base class.
    if (m_focusedItem != nullptr && m_dragged == nullptr && m_mouseClicked && !m_solved) {
        for (const auto& b : m_boxes) {
            if (b->box != m_focusedItem) continue;
            m_dragged = b.get();
            b->box->SetHighlight(true);
            m_lastMouseX = m_mouseX;
            m_lastMouseY = m_mouseY;
            if (b->box == m_centreBlock && m_resManager != nullptr) {
                const aLocaleServer* texts = m_resManager->GetLocaleServer();
                // The explanation appears only if the locale has that string for this room.
                if (texts != nullptr && texts->findString("ABOUT_CENTER_BOX", m_name.c_str()) != nullptr) {
                    ShowMessage("ABOUT_CENTER_BOX");
                }
            }
            return;
        }
    }
    CRoomBase::OnClick(dt);
}

// While the button is held, the mouse motion since the last frame goes to the dragged box, and the
// cursor is pinned to the box's movement. When the button is up, the box is settled.
int32_t LetterBoxSlider::FrameMove(float dt, bool frozen) {
    aInputServer* input = Input();
    if (m_dragged != nullptr && !m_solved) {
        const int button = input != nullptr ? input->getButtonState(0) : A_INPUT_UP;
        if (button == A_INPUT_HELD || button == A_INPUT_PRESSED) {
            int x = m_lastMouseX, y = m_lastMouseY;
            input->getMousePos(x, y);
            const int32_t dx = x - m_lastMouseX, dy = y - m_lastMouseY;
            int32_t applied = 0;
            // The larger motion axis is tried first. The other axis is tried only when that one
            // moved nothing, for example when the box sits off its row line or is blocked that
            // way.
            if (std::abs(dx) >= std::abs(dy)) {
                if (dx != 0 && MoveBox(*m_dragged, dx, 0, applied)) {
                    m_lastMouseX += applied;
                } else if (dy != 0 && MoveBox(*m_dragged, 0, dy, applied)) {
                    m_lastMouseY += applied;
                }
            } else {
                if (dy != 0 && MoveBox(*m_dragged, 0, dy, applied)) {
                    m_lastMouseY += applied;
                } else if (dx != 0 && MoveBox(*m_dragged, dx, 0, applied)) {
                    m_lastMouseX += applied;
                }
            }
            // The cursor is set back by the motion the box did not follow, so it stays on the box.
            // The next frame's delta then starts from there.
            input->setMousePos(m_lastMouseX, m_lastMouseY);
        } else {
            // The drag is cleared before SettleBox, which may complete the puzzle. The highlight
            // is removed after it.
            BoxItem& released = *m_dragged;
            m_dragged = nullptr;
            SettleBox(released);
            if (released.box != nullptr) released.box->SetHighlight(false);
        }
    }
    // Once solved and the pressed button shows, box items are hidden every frame.
    if (m_solved && m_buttonPressed != nullptr && m_buttonPressed->IsVisible()) {
        for (const auto& b : m_boxes) {
            if (b->box != nullptr && b->box->IsVisible()) b->box->SetVisible(false);
        }
    }
    return CRoomBase::FrameMove(dt, frozen);
}

// Moves b by the drag delta along one axis and returns whether it moved. applied receives the
// pixels actually taken, which FrameMove adds to its stored mouse point. Offsets are measured from
// the origin of the box's first cell; for the centre block they are measured from its own start.
bool LetterBoxSlider::MoveBox(BoxItem& b, int32_t dx, int32_t dy, int32_t& applied) {
    applied = 0;
    if (b.box == nullptr || !Inside(b.row0, b.column0) || !Inside(b.row1, b.column1)) return false;
    const bool centre = b.box == m_centreBlock;
    const aVector2 p = b.box->GetPos();
    const float columnOrigin = m_columnOrigins[static_cast<std::size_t>(b.column0)];
    const float rowOrigin = m_rowOrigins[static_cast<std::size_t>(b.row0)];
    const aVector2 home = centre ? StartOnScreen(b.box) : aVector2{columnOrigin, rowOrigin};
    const float ox = p.x - home.x, oy = p.y - home.y;

    // Horizontal motion is possible only when the box sits exactly on its row line. The centre
    // block never moves sideways.
    if (dx != 0 && oy == 0.0f && !centre) {
        const float n = ox + static_cast<float>(dx);
        const std::vector<float>& o = m_columnOrigins;
        const int32_t width = b.column1 - b.column0;
        int32_t target = -1;
        bool blocked;
        if (n > 0.0f) {
            // Only the cells just past the box are checked for blocking. target becomes the
            // furthest later column whose origin the new offset n passes, while keeping the whole
            // box inside the grid.
            blocked = IsOccupied(b.row1, b.column1 + 1) || IsOccupied(b.row0, b.column1 + 1);
            // The box's first column goes no further than where its last cell is the grid's last.
            for (int32_t k = b.column0 + 1; !blocked && k + width < m_columns; ++k) {
                if (!(n > o[static_cast<std::size_t>(k)] - columnOrigin)) break;
                target = k;
            }
        } else {
            blocked = IsOccupied(b.row0, b.column0 - 1) || IsOccupied(b.row1, b.column0 - 1);
            for (int32_t k = b.column0 - 1; !blocked && k >= 0; --k) {
                if (!(-n > columnOrigin - o[static_cast<std::size_t>(k)])) break;
                target = k;
            }
        }
        // A blocked box snaps back to its column origin and reports no motion, so FrameMove can
        // try the other axis.
        if (blocked) {
            b.box->SetPos(aVector2{columnOrigin, p.y}, true);
            return false;
        }
        // No new column origin has been reached yet, so the box simply follows the mouse.
        if (target < 0) {
            b.box->SetPos(aVector2{p.x + static_cast<float>(dx), p.y}, true);
            applied = dx;
            return true;
        }
        // For example, with origins 100, 160 and 220, a box at 100 dragged by 80 passes 160, so
        // target is column 1. SettleBox then moves its cells to column 1, applied becomes 60, and
        // if column 2 is free the remaining 20 follow below, placing it at 180.
        b.box->SetPos(aVector2{o[static_cast<std::size_t>(target)], p.y}, true);
        SettleBox(b);
        const float x = b.box->GetPos().x;
        applied = static_cast<int32_t>(x - p.x);
        const bool beyondFree = n > 0.0f ? !IsOccupied(b.row0, b.column1 + 1) && !IsOccupied(b.row1, b.column1 + 1)
                                         : !IsOccupied(b.row0, b.column0 - 1) && !IsOccupied(b.row1, b.column0 - 1);
        if (beyondFree) {
            // e is the part of the drag left over past the settled cell, measured against the old
            // origin.
            const auto e = static_cast<int32_t>(n - (x - columnOrigin));
            applied += e;
            b.box->SetPos(aVector2{x + static_cast<float>(e), b.box->GetPos().y}, true);
        }
        return true;
    }

    // Vertical motion needs the box exactly on its column line, or on the centre block's own start
    // x. It follows the same steps as the horizontal case.
    if (dy != 0 && ox == 0.0f) {
        const float n = oy + static_cast<float>(dy);
        const std::vector<float>& o = m_rowOrigins;
        const int32_t height = b.row1 - b.row0;
        int32_t target = -1;
        bool blocked;
        if (n > 0.0f) {
            blocked = IsOccupied(b.row1 + 1, b.column1) || IsOccupied(b.row1 + 1, b.column0);
            for (int32_t k = b.row0 + 1; !blocked && k + height < m_rows; ++k) {
                if (!(n > o[static_cast<std::size_t>(k)] - rowOrigin)) break;
                target = k;
            }
        } else {
            if (centre) return false;  // the centre block is never pushed up
            blocked = IsOccupied(b.row0 - 1, b.column0) || IsOccupied(b.row0 - 1, b.column1);
            for (int32_t k = b.row0 - 1; !blocked && k >= 0; --k) {
                if (!(-n > rowOrigin - o[static_cast<std::size_t>(k)])) break;
                target = k;
            }
        }
        if (blocked) {
            // The centre block snaps back to its home y; other boxes snap back to their row
            // origin.
            b.box->SetPos(aVector2{p.x, centre ? home.y : rowOrigin}, true);
            return false;
        }
        if (target < 0) {
            b.box->SetPos(aVector2{p.x, p.y + static_cast<float>(dy)}, true);
            applied = dy;
            return true;
        }
        b.box->SetPos(aVector2{p.x, o[static_cast<std::size_t>(target)]}, true);
        SettleBox(b);
        const float y = b.box->GetPos().y;
        applied = static_cast<int32_t>(y - p.y);
        const bool beyondFree = n > 0.0f ? !IsOccupied(b.row1 + 1, b.column0) && !IsOccupied(b.row1 + 1, b.column1)
                                         : !IsOccupied(b.row0 - 1, b.column0) && !IsOccupied(b.row0 - 1, b.column1);
        if (beyondFree) {
            const auto e = static_cast<int32_t>(n - (y - rowOrigin));
            applied += e;
            b.box->SetPos(aVector2{b.box->GetPos().x, y + static_cast<float>(e)}, true);
        }
        return true;
    }
    return false;
}

// Decides where the box's position lands in cells, moves its occupancy and snaps its item onto the
// new cell's origins. It always ends by checking whether the listed cells are clear, even for a
// box without an item.
void LetterBoxSlider::SettleBox(BoxItem& b) {
    if (b.box != nullptr && Inside(b.row0, b.column0) && Inside(b.row1, b.column1)) {
        const bool centre = b.box == m_centreBlock;
        const std::vector<float>& cx = m_columnOrigins;
        const std::vector<float>& cy = m_rowOrigins;
        const auto at = [](const std::vector<float>& v, int32_t i) { return v[static_cast<std::size_t>(i)]; };
        aVector2 p = b.box->GetPos();
        if (centre) {
            const aVector2 start = StartOnScreen(b.box);
            // At its start point the centre block counts as resting on its first cell, so no
            // direction is found and it stays there.
            if (p.x == start.x && p.y == start.y) p = aVector2{at(cx, b.column0), at(cy, b.row0)};
        }
        enum { NONE, RIGHT, LEFT, DOWN, UP } direction = NONE;
        // x is tested before y. Right is never chosen for the centre block.
        if (p.x > at(cx, b.column0) && !centre) {
            direction = RIGHT;
        } else if (p.x < at(cx, b.column0)) {
            direction = LEFT;
        } else if (p.y > at(cy, b.row0)) {
            direction = DOWN;
        } else if (p.y < at(cy, b.row0)) {
            direction = UP;
        }
        int32_t n = 0;
        switch (direction) {
            case RIGHT:
                // Each step needs the position past the midpoint to the next origin and a free
                // cell beyond the box. With origins 100 and 160, a box at 131 moves one column; a
                // box at 130 stays.
                for (int32_t k = b.column0; k < m_columns - 1; ++k) {
                    if (!(p.x > at(cx, k) + 0.5f * (at(cx, k + 1) - at(cx, k)))) break;
                    if (IsOccupied(b.row1, b.column1 + 1 + n) || IsOccupied(b.row0, b.column1 + 1 + n)) break;
                    ++n;
                }
                break;
            case LEFT:
                for (int32_t k = b.column0; k > 0; --k) {
                    if (!(p.x < at(cx, k) - 0.5f * (at(cx, k) - at(cx, k - 1)))) break;
                    if (IsOccupied(b.row0, b.column0 - 1 - n) || IsOccupied(b.row1, b.column0 - 1 - n)) break;
                    ++n;
                }
                break;
            case DOWN:
                for (int32_t k = b.row0; k < m_rows - 1; ++k) {
                    if (!(p.y > at(cy, k) + 0.5f * (at(cy, k + 1) - at(cy, k)))) break;
                    if (IsOccupied(b.row1 + 1 + n, b.column1) || IsOccupied(b.row1 + 1 + n, b.column0)) break;
                    ++n;
                }
                break;
            case UP:
                for (int32_t k = b.row0; k > 0; --k) {
                    if (!(p.y < at(cy, k) - 0.5f * (at(cy, k) - at(cy, k - 1)))) break;
                    if (IsOccupied(b.row0 - 1 - n, b.column0) || IsOccupied(b.row0 - 1 - n, b.column1)) break;
                    ++n;
                }
                break;
            case NONE:
                break;
        }
        if (direction != NONE) {
            const int32_t stepColumns = direction == RIGHT ? n : direction == LEFT ? -n : 0;
            const int32_t stepRows = direction == DOWN ? n : direction == UP ? -n : 0;
            SetCell(b.row0, b.column0, false);
            SetCell(b.row1, b.column1, false);
            b.row0 += stepRows;
            b.row1 += stepRows;
            b.column0 += stepColumns;
            b.column1 += stepColumns;
            SetCell(b.row0, b.column0, true);
            SetCell(b.row1, b.column1, true);
            // The item snaps to the new cell's origins. A centre block moved vertically keeps its
            // marker's x, since no origin is set from it.
            aVector2 to{at(cx, b.column0), at(cy, b.row0)};
            if (centre && (direction == DOWN || direction == UP)) to.x = StartOnScreen(b.marker).x;
            b.box->SetPos(to, true);
            // The move sound plays when the box lands against a taken cell or the grid edge on the
            // side it moved to. When it did not move, the opposite side counts too.
            bool touches = false;
            const bool after = direction == RIGHT || direction == DOWN;  // the side the box moved to
            const bool horizontal = direction == RIGHT || direction == LEFT;
            for (int side = 0; side < 2; ++side) {
                const bool forward = side == 0 ? after : !after;
                if (side == 1 && n != 0) break;
                if (horizontal) {
                    const int32_t column = forward ? b.column1 + 1 : b.column0 - 1;
                    touches = touches || IsOccupied(b.row0, column) || IsOccupied(b.row1, column);
                } else {
                    const int32_t row = forward ? b.row1 + 1 : b.row0 - 1;
                    touches = touches || IsOccupied(row, b.column0) || IsOccupied(row, b.column1);
                }
            }
            if (touches) PlayMoveSound();
        }
    }
    // Checked after every settle, not only after moves.
    if (AllFreeCellsClear()) CompletePuzzle();
}

// Pairs in m_freeCells are row then column; an odd trailing value is ignored. With no pairs listed
// this returns true.
bool LetterBoxSlider::AllFreeCellsClear() const {
    for (std::size_t i = 0; i + 1 < m_freeCells.size(); i += 2) {
        if (IsOccupied(m_freeCells[i], m_freeCells[i + 1])) return false;
    }
    return true;
}

void LetterBoxSlider::PlayMoveSound() const {
    if (m_moveSound != nullptr) m_moveSound->play(false, -1.0f, -2.0f);
}

// Marks the puzzle solved and takes away Solve and its panel button. The stars on the button point
// to the next step.
void LetterBoxSlider::CompletePuzzle() {
    m_solved = true;
    if (m_winSound != nullptr) m_winSound->play(false, -1.0f, -2.0f);
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
    if (m_button != nullptr) m_button->SetMagicStars(true);
    ShowMessage("MSG_CENTER_BLOCK_MOVED");
}

// Places box items only: each goes to its WinSolution cell, or back to its marker's start when it
// has no value. The cell records are left as they were.
void LetterBoxSlider::Solve() {
    ++m_solveCount;
    for (std::size_t k = 0; k < m_boxes.size(); ++k) {
        const auto& b = m_boxes[k];
        if (b->box == nullptr) continue;
        const std::string& key = b->marker->GetKeyRef().GetItemName();
        const int32_t v = k < m_solution.size() ? m_solution[k] : -1;
        aVector2 to = StartOnScreen(b->marker);
        if (v >= 0) {
            // Values are 1-based, so 32 gives row 2, column 1. A value outside the grid or the
            // origin lists is logged and the box goes to its start.
            const int32_t row = v / 10 - 1, column = v % 10 - 1;
            if (Inside(row, column) && static_cast<std::size_t>(row) < m_rowOrigins.size() &&
                static_cast<std::size_t>(column) < m_columnOrigins.size()) {
                to = aVector2{m_columnOrigins[static_cast<std::size_t>(column)], m_rowOrigins[static_cast<std::size_t>(row)]};
                // The centre block keeps its current x and takes only the row.
                if (b->box == m_centreBlock) to.x = b->box->GetPos().x;
            } else {
                log_printf("LetterBoxSlider::Solve(). Room '%s', WinSolution %s = %d outside the grid, back to the start",
                           m_name.c_str(), key.c_str(), static_cast<int>(v));
            }
        }
        b->box->SetPos(to, true);
    }
    CompletePuzzle();
}

// From the second hint on, the panel's hint count is raised by one before UpdateHints. The counter
// is kept in the save block.
void LetterBoxSlider::ShowHint() {
    ShowMessage("HINT_MSG");
    if (m_hintCounter > 1 && m_interface != nullptr) {
        m_interface->panel.SetHintsCount(m_interface->panel.GetHintsCount() + 1);
    }
    UpdateHints();
    ++m_hintCounter;
}

bool LetterBoxSlider::IsHintAvailable() { return !m_solved; }

// ---- the save block

aPayloadWriter& LetterBoxSlider::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    // With a layout pending, the block ends after the two flags, and the boxes are laid out from
    // their start cells at the next Enter.
    CRoomBase::SaveSelf(system, out);
    out.writeFlag(m_solved);
    out.writeFlag(m_needsLayout);
    if (m_needsLayout) return out;
    out.writeInt(static_cast<int32_t>(m_occupancy.size()));
    for (const auto& row : m_occupancy) SaveBoolVector(out, row);
    // Four cells per box in m_boxes order; LoadSelf reads them back by the current box count.
    for (const auto& b : m_boxes) {
        out.writeInt(b->row0);
        out.writeInt(b->column0);
        out.writeInt(b->row1);
        out.writeInt(b->column1);
    }
    SaveFloats(out, m_columnOrigins);
    SaveFloats(out, m_rowOrigins);
    out.writeInt(m_hintCounter);
    return out;
}

// Reads the whole block into locals and applies it only when AcceptPuzzleBlock takes it, so a
// refused block leaves the room's state untouched here.
aPayloadReader& LetterBoxSlider::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    aPayloadReader block = TakePuzzleBlock(in);
    const bool solved = block.readFlag();
    const bool needsLayout = block.readFlag();
    std::vector<std::vector<bool>> occupancy;
    std::vector<int32_t> cells;
    std::vector<float> columnOrigins, rowOrigins;
    int32_t hintCounter = 1;
    bool valid = true;
    if (!needsLayout && block.ok()) {
        const uint32_t rows = block.readCount(4);
        for (uint32_t r = 0; r < rows && block.ok(); ++r) {
            occupancy.emplace_back();
            LoadBoolVector(block, occupancy.back());
        }
        // The number of cells read depends on the current room's boxes, so a block written for a
        // different box set misaligns and fails the checks below.
        for (std::size_t i = 0; i < m_boxes.size() * 4 && block.ok(); ++i) cells.push_back(block.readInt());
        LoadFloats(block, columnOrigins);
        LoadFloats(block, rowOrigins);
        hintCounter = block.readInt();

        const auto columns = static_cast<std::size_t>(m_columns);
        // Sizes must match the current grid, the origins must be finite and the hint counter at
        // least 1.
        valid = block.ok() && occupancy.size() == static_cast<std::size_t>(m_rows) &&
                columnOrigins.size() == columns && rowOrigins.size() == static_cast<std::size_t>(m_rows) &&
                hintCounter >= 1;
        for (const auto& row : occupancy) valid = valid && row.size() == columns;
        for (float v : columnOrigins) valid = valid && std::isfinite(v);
        for (float v : rowOrigins) valid = valid && std::isfinite(v);
        // Every box inside the grid in its kind's shape, no two on one cell, and the occupancy
        // exactly the cells the boxes cover.
        std::vector<std::vector<bool>> covered(static_cast<std::size_t>(m_rows), std::vector<bool>(columns, false));
        for (std::size_t i = 0; valid && i < m_boxes.size(); ++i) {
            const BoxItem& b = *m_boxes[i];
            const int32_t r0 = cells[4 * i], c0 = cells[4 * i + 1], r1 = cells[4 * i + 2], c1 = cells[4 * i + 3];
            // Each box must keep the shape its start cells give it, that is the same row and
            // column offset between its two cells.
            valid = Inside(r0, c0) && Inside(r1, c1) && r1 - r0 == b.startRow1 - b.startRow0 &&
                    c1 - c0 == b.startColumn1 - b.startColumn0;
            // A single-cell box is counted once; any cell claimed twice makes the block invalid.
            for (int cell = 0; valid && cell < (r0 == r1 && c0 == c1 ? 1 : 2); ++cell) {
                std::vector<bool>& row = covered[static_cast<std::size_t>(cell == 0 ? r0 : r1)];
                const auto column = static_cast<std::size_t>(cell == 0 ? c0 : c1);
                valid = !row[column];
                row[column] = true;
            }
        }
        // The stored occupancy must equal exactly the cells the boxes cover, so no stray taken or
        // free cells come in.
        valid = valid && covered == occupancy;
    }
    if (!AcceptPuzzleBlock(*this, "LetterBoxSlider::LoadSelf", block, valid)) return in;
    m_dragged = nullptr;
    m_solved = solved;
    m_needsLayout = needsLayout;
    // A block saved before any layout clears the map and the hint counter; the next Enter places
    // the boxes.
    if (needsLayout) {
        for (auto& row : m_occupancy) row.assign(row.size(), false);
        m_hintCounter = 1;
        return in;
    }
    // From here the loaded cells, map and origins replace the current ones. The items themselves
    // are not moved here.
    m_occupancy = std::move(occupancy);
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        BoxItem& b = *m_boxes[i];
        b.row0 = cells[4 * i];
        b.column0 = cells[4 * i + 1];
        b.row1 = cells[4 * i + 2];
        b.column1 = cells[4 * i + 3];
    }
    m_columnOrigins = std::move(columnOrigins);
    m_rowOrigins = std::move(rowOrigins);
    m_hintCounter = hintCounter;
    return in;
}
