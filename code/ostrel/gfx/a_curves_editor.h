#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gfx/a_context_menu.h"
#include "gfx/a_gdi.h"
#include "geom/a_curve.h"
#include "geom/a_rect.h"

class aInputServer;

// The authors' curve editor: shows named curves over a room, lets the mouse pick, drag and insert
// control points and whole curves, and offers its commands in a right-click menu. The owning room
// acts on the results of Update (leave, load files, save files) and calls Draw.
class aCurvesEditor {
public:
    // A curve and the file it came from.
    struct NamedCurve : public aCurve {
        std::string fileName;
    };

    enum Command : int32_t {
        CMD_SHOW_ALL_NODES = 0,
        CMD_SHOW_NO_NODES = 1,
        CMD_SHOW_SELECTED_NODES = 2,
        CMD_SMOOTH_NODE = 3,
        CMD_STRAIGHT_NODE = 4,
        CMD_CORNER_NODE = 5,
        CMD_PIN = 6,
        CMD_DELETE_NODE = 7,
        CMD_ADD_SPLINE = 8,
        CMD_ADD_BEZIER = 9,
        CMD_ADD_POLYLINE = 10,
        CMD_DELETE = 11,
        CMD_COPY = 12,
        CMD_SHOW_PATH = 13,
        CMD_CLOSED = 14,
        CMD_DELETE_ALL = 15,
        CMD_SAVE = 16,
        CMD_ADD_FROM_FILE = 17,
        CMD_EXIT = 18,
        CMD_DISPLAY = 19,
        CMD_SEPARATOR = 255,
    };
    enum Result { RESULT_NONE = 0, RESULT_EXIT = 1, RESULT_ADD_FROM_FILE = 2, RESULT_SAVE = 3 };
    enum EditMode { MODE_IDLE = 0, MODE_PLACING = 2, MODE_DRAGGING = 3, MODE_PRESSED = 4 };
    enum NodeDisplay { NODES_ALL = 0, NODES_NONE = 1, NODES_SELECTED = 2 };

    // Points and curves count as hit within this many pixels.
    static constexpr float PICK_DISTANCE = 5.0f;

    aCurvesEditor();
    ~aCurvesEditor();
    aCurvesEditor(const aCurvesEditor&) = delete;
    aCurvesEditor& operator=(const aCurvesEditor&) = delete;

    int Update(float dt);
    // The curves, the points and handles by the node display mode, and the open menu.
    void Draw();

    // index < 0: the current curve. The curve, less the offset, as a trajectory file.
    bool SaveCurve(int index, const char* fileName);
    // A trajectory file, shifted by the offset, as a new curve.
    bool LoadCurve(const char* fileName);
    // Moves every curve by the change of the offset.
    void SetOffset(const aRect& rect);
    const aRect& GetOffset() const { return m_rect; }

    aCurve* GetCurve(int index) const;
    int GetCurveCount() const { return static_cast<int>(m_curves.size()); }
    const std::string* GetCurveFileName(int index) const;
    // Makes the curve current and first in the list.
    void SelectCurve(int index);

    aCurve* GetCurrentCurve() const { return m_current; }
    int GetSelectedPoint() const { return m_selected; }
    int GetHoveredPoint() const { return m_hoveredPoint; }
    int GetHoveredCurve() const { return m_hoveredCurve; }
    int GetEditMode() const { return m_editMode; }
    int GetNodeDisplay() const { return m_nodeDisplay; }
    bool IsMenuOpen() const { return m_menuOpen; }
    const aContextMenu& GetMenu() const { return m_menu; }
    const aContextMenu& GetDisplayMenu() const { return m_displayMenu; }
    const std::map<int32_t, std::u16string>& GetCommandTexts() const { return m_texts; }

    // Carries out a menu command.
    void Execute(int32_t command);

    // Colours of the drawing (ARGB).
    uint32_t m_curveColor = 0xFF2060FF;
    uint32_t m_currentColor = 0xFFFF8000;
    uint32_t m_hoverColor = 0xFFFFFF00;
    uint32_t m_pathColor = 0xFF00C000;
    uint32_t m_anchorColor = 0xFFFFFFFF;
    uint32_t m_handleColor = 0xFF00C0FF;
    uint32_t m_selectedColor = 0xFFFF0000;
    uint32_t m_pinnedColor = 0xFF808080;

private:
    void OpenMenu();
    void UpdateHover();
    void EditIdle();
    void EditPlacing();
    void EditDragging();
    void DragHandle(int index);
    bool HandleCounts(int index) const;
    int PointKind(int index) const;
    void ClearCurrent();
    void AddCurve(int32_t type);
    void DeleteCurve(int index);
    void DrawCurve(const NamedCurve& curve, bool current, bool hovered);
    void DrawNodes(const NamedCurve& curve);

    std::vector<std::unique_ptr<NamedCurve>> m_curves;
    std::map<int32_t, std::u16string> m_texts;
    aContextMenu m_menu;
    aContextMenu m_displayMenu;
    aGDI m_gdi;
    aRect m_rect;
    aInputServer* m_input = nullptr;
    NamedCurve* m_current = nullptr;
    int m_currentIndex = -1;
    int m_hoveredCurve = -1;
    int m_hoveredEdge = -1;  // the tessellated edge of the hovered curve under the mouse
    int m_hoveredPoint = -1;
    int m_hoveredKind = 0;
    int m_partner = -1;  // the anchor a hovered handle belongs to
    int m_selected = -1;
    int m_dragPoint = -1;
    int m_nodeDisplay = NODES_SELECTED;
    int m_editMode = MODE_IDLE;
    bool m_movingCurve = false;
    float m_dragX = 0.0f;
    float m_dragY = 0.0f;
    bool m_menuOpen = false;
    int m_result = RESULT_NONE;
    int m_mouseX = 0;
    int m_mouseY = 0;
};
