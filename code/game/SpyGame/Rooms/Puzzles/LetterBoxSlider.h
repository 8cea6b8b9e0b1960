#pragma once

// The letter-box slider: boxes of one cell, two cells side by side ("H") or two cells one above the
// other ("V") lie on a grid and are dragged with the mouse, the pointer held to the box. A box moves
// only into free cells, is caught on whole cells as it passes them and settles on the nearer cell
// when released. One box, the centre block, may only be pushed down. The puzzle is solved when the
// cells of "winfreespace" are all free at once.
//
// room.ini [OPTIONS]: col, row (the grid, 1 .. 99 each; without a usable one, as far as the markers
// reach), prefix (of cloned box names), speed (kept, unused; 0 .. 1000),
// itemNotMove (the centre block's item), winfreespace (cells as row * 10 + column, from 0).
// [WinSolution]: marker name = target cell as row * 10 + column, from 1 (Solve).
// Items: the prototypes "BOX", "BOXH", "BOXV" and their shadows "#S_" + name; one marker per box
// named by its first cell from 1 (r c, r c "H", r c "V"); "TOP" (drawn over the boxes); "BUTTON"
// (sparkles once solved); "BTN_PRESS" (while shown after the win, the boxes are hidden).
// Texts: "ABOUT_CENTER_BOX" (optional), "MSG_CENTER_BLOCK_MOVED", "HINT_MSG". Sounds: "box_move",
// "box_win_move".
//
// Bad data stays neutral: a cell outside the grid counts as occupied, so no box is ever walked or
// settled past the border; a marker whose box would reach past the grid, or over a cell another
// box covers, makes no box; a box whose item is missing keeps its cells (it still blocks) and is
// left out of every step that uses an item; cells outside the grid in the settings are dropped
// (winfreespace) or send the box to its start (WinSolution). Each of these is logged once.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cRoomTransform.h"

class aSound;
class CSpyItem;

class LetterBoxSlider : public CRoomBase {
public:
    struct BoxItem {
        CSpyItem* box = nullptr;     // drawn and dragged; null when its prototype or clone is missing
        CSpyItem* marker = nullptr;  // placed the box; its start position is the box's start point
        int32_t row0 = 0, column0 = 0, row1 = 0, column1 = 0;  // first (top or left) and last cell now
        int32_t startRow0 = 0, startColumn0 = 0, startRow1 = 0, startColumn1 = 0;
    };

    LetterBoxSlider();
    ~LetterBoxSlider() override;

    static const char* GetClassStaticName() { return "LetterBoxSlider"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    void Enter(CSpyItem* entryItem) override;
    int32_t FrameMove(float dt, bool frozen) override;
    void Solve() override;
    void ShowHint() override;
    bool IsHintAvailable() override;
    void OnClick(float dt) override;

    // The layout of the first Enter after Reset: boxes on their start cells, the origins from the
    // markers, every box but the centre block put on its cell.
    void PlaceBoxes();
    // Moves the box by one of the deltas (the other is 0); `applied` gets the delta applied on that
    // axis. True when the box moved.
    bool MoveBox(BoxItem& box, int32_t dx, int32_t dy, int32_t& applied);
    // Puts a released box on the nearer whole cells, then runs the win test.
    void SettleBox(BoxItem& box);
    void CompletePuzzle();

    // ---- views for tests and tools
    bool IsSolved() const { return m_solved; }
    bool NeedsLayout() const { return m_needsLayout; }
    int32_t GetColumns() const { return m_columns; }
    int32_t GetRows() const { return m_rows; }
    int32_t GetSpeed() const { return m_speed; }
    const std::string& GetPrefix() const { return m_prefix; }
    CSpyItem* GetCentreBlock() const { return m_centreBlock; }
    const std::vector<int32_t>& GetFreeCells() const { return m_freeCells; }
    const std::vector<std::vector<bool>>& GetOccupancy() const { return m_occupancy; }
    const std::vector<float>& GetColumnOrigins() const { return m_columnOrigins; }
    const std::vector<float>& GetRowOrigins() const { return m_rowOrigins; }
    const std::vector<std::shared_ptr<BoxItem>>& GetBoxes() const { return m_boxes; }
    const BoxItem* GetDraggedBox() const { return m_dragged; }
    int32_t GetHintCounter() const { return m_hintCounter; }
    // Whether the cell is taken; every cell outside the grid is.
    bool IsOccupied(int32_t row, int32_t column) const;

private:
    bool Inside(int32_t row, int32_t column) const {
        return row >= 0 && row < m_rows && column >= 0 && column < m_columns;
    }
    void SetCell(int32_t row, int32_t column, bool taken);
    // How far the markers reach: the last row and column any box covers at its start, from 1.
    void MarkedExtent(int32_t& rows, int32_t& columns) const;
    // The screen point of the item's start position (the marker's, or the centre block's own).
    aVector2 StartOnScreen(const CSpyItem* item) const;
    bool AllFreeCellsClear() const;
    void PlayMoveSound() const;

    cRoomTransform m_transform;
    bool m_solved = false;
    bool m_needsLayout = false;
    std::string m_prefix;
    CSpyItem* m_centreBlock = nullptr;
    std::vector<int32_t> m_freeCells;  // pairs (row, column)
    // The cell ("row column" as one number) Solve lays each box of m_boxes on; -1: its start.
    std::vector<int32_t> m_solution;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    int32_t m_speed = 0;
    int32_t m_lastMouseX = 0;
    int32_t m_lastMouseY = 0;
    std::vector<std::vector<bool>> m_occupancy;  // [row][column]
    std::vector<float> m_columnOrigins;
    std::vector<float> m_rowOrigins;
    std::vector<std::shared_ptr<BoxItem>> m_boxes;
    BoxItem* m_dragged = nullptr;
    aSound* m_moveSound = nullptr;
    aSound* m_winSound = nullptr;
    int32_t m_hintCounter = 1;

    // Looked up once after loading (each may be missing).
    CSpyItem* m_button = nullptr;
    CSpyItem* m_buttonPressed = nullptr;
};
