/*
 * Runs an interactive editor for trajectories held as NamedCurve objects. Curves can be placed
 * point by point, dragged whole, or reshaped by dragging anchors and Bezier handles, and a
 * right-click context menu with a display submenu changes them. Update is called once per frame:
 * it reads the mouse, then routes input either to the open menu or to the handler of the current
 * edit mode. It returns a code for actions left to the caller, such as saving, loading from a file
 * or exiting. Curves are held offset by m_rect's origin, and the current curve is always moved to
 * the front of the list.
 */
#include "gfx/a_curves_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "a_application.h"
#include "a_input_server.h"
#include "gfx/a_graphserver.h"
#include "platform/pf_input.h"
#include "util/a_log.h"

namespace {

// Button codes queried through getState: kRight opens the menu, and kLeft drives selecting,
// dragging and placing.
constexpr int kLeft = 292;
constexpr int kRight = 293;

}  // namespace

aCurvesEditor::aCurvesEditor() {
    if (g_application == nullptr) {
        log_puts("aCurvesEditor. Error, aApplication object not created!");
    } else {
        if (g_application->getGraphServer() == nullptr) {
            log_puts("aCurvesEditor. Error, aGraphServer object not created!");
        }
        if (g_application->getInputServer() == nullptr) {
            log_puts("aCurvesEditor. Error, aInputServer object not created!");
        }
    }
    // Both menus share this one table of texts; the separator needs no text.
    m_texts = {
        {CMD_SHOW_ALL_NODES, u"Показать все узлы"},
        {CMD_SHOW_NO_NODES, u"Не показывать узлы"},
        {CMD_SHOW_SELECTED_NODES, u"Показывать выделенные узлы"},
        {CMD_SMOOTH_NODE, u"Гладкий узел"},
        {CMD_STRAIGHT_NODE, u"Прямой узел"},
        {CMD_CORNER_NODE, u"Угловой узел"},
        {CMD_PIN, u"Зафиксировать"},
        {CMD_DELETE_NODE, u"Удалить узел"},
        {CMD_ADD_SPLINE, u"Добавить простую кривую"},
        {CMD_ADD_BEZIER, u"Добавить кривую Безье"},
        {CMD_ADD_POLYLINE, u"Добавить ломаную кривую"},
        {CMD_DELETE, u"Удалить"},
        {CMD_COPY, u"Копировать"},
        {CMD_SHOW_PATH, u"Показать путь"},
        {CMD_CLOSED, u"Замкнутая кривая"},
        {CMD_DELETE_ALL, u"Удалить всё"},
        {CMD_SAVE, u"Сохранить"},
        {CMD_ADD_FROM_FILE, u"Добавить из файла"},
        {CMD_EXIT, u"Выйти"},
        {CMD_DISPLAY, u"Отображение"},
        {CMD_SEPARATOR, u""},
    };
    // The display submenu holds one radio run of three rows, with the selected-nodes mode checked
    // at the start.
    m_displayMenu.Init(m_texts, CMD_SEPARATOR, 0, 0);
    for (int32_t id : {CMD_SHOW_ALL_NODES, CMD_SHOW_NO_NODES, CMD_SHOW_SELECTED_NODES}) {
        m_displayMenu.SetItemType(id, aContextMenu::ITEM_RADIO);
    }
    m_displayMenu.SetItems({CMD_SHOW_ALL_NODES, CMD_SHOW_NO_NODES, CMD_SHOW_SELECTED_NODES, -1});
    m_displayMenu.SetItemState(CMD_SHOW_SELECTED_NODES, aContextMenu::PROP_CHECKED, 1);

    // The main menu gets only its texts and types here; OpenMenu chooses its rows each time it
    // opens.
    m_menu.Init(m_texts, CMD_SEPARATOR, 0, 0);
    for (int32_t id : {CMD_CLOSED, CMD_SHOW_PATH, CMD_PIN}) {
        m_menu.SetItemType(id, aContextMenu::ITEM_CHECK);
    }
    for (int32_t id : {CMD_SHOW_ALL_NODES, CMD_SHOW_NO_NODES, CMD_SHOW_SELECTED_NODES, CMD_SMOOTH_NODE,
                       CMD_STRAIGHT_NODE, CMD_CORNER_NODE}) {
        m_menu.SetItemType(id, aContextMenu::ITEM_RADIO);
    }
    // This must come before any SetItems, because rows copy an entry's submenu pointer when they
    // are laid out.
    m_menu.SetSubmenu(CMD_DISPLAY, &m_displayMenu);

    const aGraphServer* server = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    // The origin starts at 0,0 and the size is the screen's, or 1024 x 768 without a graphics
    // server.
    m_rect.Set(0, 0, static_cast<uint16_t>(server != nullptr ? server->getWidth() : 1024),
               static_cast<uint16_t>(server != nullptr ? server->getHeight() : 768));
}

aCurvesEditor::~aCurvesEditor() = default;

aCurve* aCurvesEditor::GetCurve(int index) const {
    return index >= 0 && index < GetCurveCount() ? m_curves[static_cast<std::size_t>(index)].get() : nullptr;
}

const std::string* aCurvesEditor::GetCurveFileName(int index) const {
    return index >= 0 && index < GetCurveCount() ? &m_curves[static_cast<std::size_t>(index)]->fileName : nullptr;
}

void aCurvesEditor::SelectCurve(int index) {
    if (index < 0 || index >= GetCurveCount()) {
        return;
    }
    NamedCurve* curve = m_curves[static_cast<std::size_t>(index)].get();
    // Re-selecting the current curve keeps its selected node and hover state.
    if (curve == m_current) {
        return;
    }
    m_current = curve;
    // The selected curve is swapped to index 0. The curve that was first takes its old index, and
    // hover indexes are cleared because they may now name another curve.
    std::swap(m_curves[0], m_curves[static_cast<std::size_t>(index)]);
    m_currentIndex = 0;
    m_selected = -1;
    m_hoveredPoint = -1;
    m_hoveredCurve = -1;
}

void aCurvesEditor::ClearCurrent() {
    m_current = nullptr;
    m_currentIndex = -1;
    m_selected = -1;
    m_hoveredPoint = -1;
}

bool aCurvesEditor::SaveCurve(int index, const char* fileName) {
    // A negative index saves the current curve.
    const NamedCurve* curve = index < 0 ? m_current : static_cast<NamedCurve*>(GetCurve(index));
    if (curve == nullptr) {
        return false;
    }
    aTrajectory copy(*curve);
    // The copy is shifted back by the origin, so the file holds coordinates relative to m_rect
    // while the edited curve stays where it is.
    copy.Move(-static_cast<float>(m_rect.x), -static_cast<float>(m_rect.y), true);
    return copy.SaveFile(fileName);
}

bool aCurvesEditor::LoadCurve(const char* fileName) {
    auto curve = std::make_unique<NamedCurve>();
    // A file that fails to load leaves the list unchanged.
    if (!curve->LoadFile(fileName)) {
        return false;
    }
    // A loaded curve is shifted by the origin, the reverse of SaveCurve.
    curve->Move(static_cast<float>(m_rect.x), static_cast<float>(m_rect.y), true);
    curve->fileName = fileName != nullptr ? fileName : "";
    m_curves.push_back(std::move(curve));
    ClearCurrent();
    m_editMode = MODE_IDLE;
    return true;
}

void aCurvesEditor::SetOffset(const aRect& rect) {
    // Every curve moves by the change of origin; going from x = 0 to x = 100 moves all curves 100
    // pixels right.
    const float dx = static_cast<float>(rect.x - m_rect.x);
    const float dy = static_cast<float>(rect.y - m_rect.y);
    for (std::size_t i = m_curves.size(); i-- > 0;) {
        m_curves[i]->Move(dx, dy, true);
    }
    m_rect = rect;
}

void aCurvesEditor::AddCurve(int32_t type) {
    auto curve = std::make_unique<NamedCurve>();
    curve->SetType(type);
    m_curves.push_back(std::move(curve));
    // The new, empty curve becomes current and placing mode starts, so the next clicks add its
    // points.
    SelectCurve(GetCurveCount() - 1);
    m_editMode = MODE_PLACING;
}

void aCurvesEditor::DeleteCurve(int index) {
    if (index < 0 || index >= GetCurveCount()) {
        return;
    }
    // Deleting shifts later indexes down and clears the current curve, even when another curve was
    // deleted.
    m_curves.erase(m_curves.begin() + index);
    ClearCurrent();
    m_hoveredCurve = -1;
}

// The kind of a point of the current curve, or 0 when there is no current curve or no such point.
int aCurvesEditor::PointKind(int index) const {
    const aTrajectoryPoint* p = m_current != nullptr ? m_current->GetPointData(index) : nullptr;
    return p != nullptr ? p->kind : 0;
}

// ---------------------------------------------------------------------------------------------------
// The menu

void aCurvesEditor::OpenMenu() {
    if (m_input != nullptr) {
        m_input->setSystemCursor(platform::CURSOR_ARROW);
    }
    // A node counts as selected only if the index names a real point of the current curve.
    // Right-clicking a handle while a node is selected opens no menu.
    const bool selected = m_current != nullptr && m_current->GetPointData(m_selected) != nullptr;
    if (selected && m_current->IsHandle(m_hoveredPoint)) {
        return;
    }
    m_displayMenu.SetItemState(m_nodeDisplay, aContextMenu::PROP_CHECKED, 1);
    // There are three layouts: a current curve without a selected node gets the curve menu, no
    // current curve gets the general menu, and a selected node gets the node menu.
    if (!selected && m_current != nullptr) {
        m_menu.SetItems({CMD_CLOSED, CMD_SEPARATOR, CMD_SHOW_PATH, CMD_DISPLAY, CMD_SEPARATOR, CMD_DELETE, CMD_COPY,
                         CMD_SEPARATOR, CMD_SAVE, -1});
        m_menu.SetItemState(CMD_CLOSED, aContextMenu::PROP_CHECKED, m_current->IsClosed() ? 1 : 0);
        // Show path is checked when the editor flag is 0, the case in which DrawCurve marks the
        // path's vertices; it is disabled for polylines.
        m_menu.SetItemState(CMD_SHOW_PATH, aContextMenu::PROP_CHECKED, m_current->GetEditorFlag() == 0 ? 1 : 0);
        m_menu.SetItemState(CMD_SHOW_PATH, aContextMenu::PROP_ENABLED,
                            m_current->GetType() != aTrajectory::TYPE_POLYLINE ? 1 : 0);
    } else if (!selected) {
        m_menu.SetItems({CMD_ADD_SPLINE, CMD_ADD_BEZIER, CMD_ADD_POLYLINE, CMD_ADD_FROM_FILE, CMD_SEPARATOR,
                         CMD_DISPLAY, CMD_SEPARATOR, CMD_DELETE_ALL, CMD_SEPARATOR, CMD_SAVE, CMD_EXIT, -1});
        // Delete all and Save are greyed out while there are no curves.
        const intptr_t any = m_curves.empty() ? 0 : 1;
        m_menu.SetItemState(CMD_DELETE_ALL, aContextMenu::PROP_ENABLED, any);
        m_menu.SetItemState(CMD_SAVE, aContextMenu::PROP_ENABLED, any);
    } else {
        if (m_current->GetType() == aTrajectory::TYPE_BEZIER) {
            m_menu.SetItems({CMD_CLOSED, CMD_SEPARATOR, CMD_SMOOTH_NODE, CMD_STRAIGHT_NODE, CMD_CORNER_NODE,
                             CMD_SEPARATOR, CMD_PIN, CMD_SEPARATOR, CMD_DELETE_NODE, -1});
            const int kind = PointKind(m_selected);
            // Here and in Execute, a node kind is treated as the offset from CMD_SMOOTH_NODE, so
            // kinds 0, 1 and 2 check the three node rows in order.
            if (kind >= 0 && kind <= 2) {
                m_menu.SetItemState(CMD_SMOOTH_NODE + kind, aContextMenu::PROP_CHECKED, 1);
            }
        } else {
            m_menu.SetItems({CMD_CLOSED, CMD_SEPARATOR, CMD_PIN, CMD_SEPARATOR, CMD_DELETE_NODE, -1});
        }
        m_menu.SetItemState(CMD_PIN, aContextMenu::PROP_CHECKED, m_current->GetPointData(m_selected)->pinned != 0);
        m_menu.SetItemState(CMD_CLOSED, aContextMenu::PROP_CHECKED, m_current->IsClosed() ? 1 : 0);
    }
    // m_menuOpen routes the following Updates to the menu until it reports a choice or closes.
    m_menu.Show(static_cast<float>(m_mouseX), static_cast<float>(m_mouseY));
    m_menuOpen = true;
}

// Commands that need files or leaving the editor only set m_result for the caller; all others
// change the curves directly.
void aCurvesEditor::Execute(int32_t command) {
    switch (command) {
        case CMD_SHOW_ALL_NODES:
        case CMD_SHOW_NO_NODES:
        case CMD_SHOW_SELECTED_NODES:
            m_nodeDisplay = command;
            break;
        case CMD_SMOOTH_NODE:
        case CMD_STRAIGHT_NODE:
        case CMD_CORNER_NODE:
            // Handles have no kind of their own, so only anchors are changed.
            if (m_current != nullptr && !m_current->IsHandle(m_selected)) {
                m_current->SetPointKind(m_selected, command - CMD_SMOOTH_NODE);
            }
            break;
        case CMD_PIN:
            if (m_current != nullptr) {
                if (const aTrajectoryPoint* p = m_current->GetPointData(m_selected)) {
                    m_current->SetPinned(m_selected, p->pinned == 0);
                }
            }
            break;
        case CMD_DELETE_NODE:
            if (m_current != nullptr) {
                m_current->DeletePoint(m_selected);
            }
            // The node indexes shift after a deletion, so the selection and hover are cleared.
            m_selected = -1;
            m_hoveredPoint = -1;
            break;
        case CMD_ADD_SPLINE:
            AddCurve(aTrajectory::TYPE_SPLINE);
            break;
        case CMD_ADD_BEZIER:
            AddCurve(aTrajectory::TYPE_BEZIER);
            break;
        case CMD_ADD_POLYLINE:
            AddCurve(aTrajectory::TYPE_POLYLINE);
            break;
        case CMD_DELETE:
            if (m_current != nullptr) {
                DeleteCurve(m_currentIndex);
            }
            break;
        case CMD_COPY:
            if (m_current != nullptr) {
                auto copy = std::make_unique<NamedCurve>(*m_current);
                // The copy is offset by 5 pixels on each axis so that it does not hide the
                // original, and it becomes current.
                copy->Move(5.0f, 5.0f, true);
                m_curves.push_back(std::move(copy));
                SelectCurve(GetCurveCount() - 1);
            }
            break;
        case CMD_SHOW_PATH:
            if (m_current != nullptr) {
                m_current->SetEditorFlag(m_current->GetEditorFlag() == 0 ? 1 : 0);
            }
            break;
        case CMD_CLOSED:
            if (m_current != nullptr) {
                m_current->SetClosed(!m_current->IsClosed());
            }
            break;
        case CMD_DELETE_ALL:
            m_curves.clear();
            ClearCurrent();
            m_hoveredCurve = -1;
            break;
        case CMD_SAVE:
            m_result = RESULT_SAVE;
            break;
        case CMD_ADD_FROM_FILE:
            m_result = RESULT_ADD_FROM_FILE;
            break;
        case CMD_EXIT:
            m_result = RESULT_EXIT;
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Frames

int aCurvesEditor::Update(float dt) {
    // The result is reset every frame, so a result code is reported for a single Update only.
    m_result = RESULT_NONE;
    m_input = g_application != nullptr ? g_application->getInputServer() : nullptr;
    if (m_input == nullptr) {
        return m_result;
    }
    m_input->getMousePos(m_mouseX, m_mouseY);
    // A right click during placing is ignored. If OpenMenu returns without showing the menu,
    // m_menuOpen keeps its old value.
    if (m_input->getState(kRight) == 1 && m_editMode != MODE_PLACING) {
        OpenMenu();
    }
    if (m_menuOpen) {
        const int r = m_menu.Update(dt, static_cast<float>(m_mouseX), static_cast<float>(m_mouseY));
        if (r == aContextMenu::CHOSEN) {
            // The id is read from the deepest shown menu, since the choice may have been made in
            // the display submenu.
            const int32_t id = m_menu.GetActiveMenu()->GetChosenId();
            Execute(id);
            m_menu.Hide();
            m_menuOpen = false;
            // Resetting the buttons keeps the choosing click from reaching the edit handlers on
            // the next frame.
            m_input->resetMouseButtons();
        } else if (r == aContextMenu::CLOSED || r == aContextMenu::NOT_VISIBLE) {
            m_menuOpen = false;
        }
        return m_result;
    }
    switch (m_editMode) {
        case MODE_IDLE:
            EditIdle();
            break;
        case MODE_PLACING:
            EditPlacing();
            break;
        case MODE_DRAGGING:
            EditDragging();
            break;
        case MODE_PRESSED:
            // A press on empty space waits here for left state 1 before editing resumes.
            if (m_input->getState(kLeft) == 1) {
                m_editMode = MODE_IDLE;
            }
            break;
        default:
            m_editMode = MODE_IDLE;
            break;
    }
    return m_result;
}

// Whether a handle is shown and can be picked. In selected mode, only handles within four indexes
// of the selected node count, and on closed curves the distance wraps; with 20 points, selected
// node 1 and handle 18, d = min(17, 3) = 3, so the handle counts.
bool aCurvesEditor::HandleCounts(int index) const {
    if (m_nodeDisplay == NODES_ALL) {
        return true;
    }
    if (m_nodeDisplay != NODES_SELECTED || m_current == nullptr || m_selected < 0) {
        return false;
    }
    const int count = m_current->GetPointCount();
    int d = std::abs(index - m_selected);
    if (m_current->IsClosed()) {
        d = std::min(d, count - d);
    }
    return d < 5;
}

void aCurvesEditor::UpdateHover() {
    m_hoveredPoint = -1;
    m_hoveredCurve = -1;
    m_hoveredEdge = -1;
    m_partner = -1;
    const float mx = static_cast<float>(m_mouseX);
    const float my = static_cast<float>(m_mouseY);
    if (m_current != nullptr && m_nodeDisplay != NODES_NONE) {
        const int count = m_current->GetPointCount();
        // Points are tested last to first within a square of PICK_DISTANCE around the mouse, so
        // the point drawn on top wins.
        for (int i = count - 1; i >= 0; --i) {
            const aTrajectoryPoint* p = m_current->GetPointData(i);
            if (std::fabs(p->x - mx) >= PICK_DISTANCE || std::fabs(p->y - my) >= PICK_DISTANCE) {
                continue;
            }
            if (m_current->IsHandle(i) && !HandleCounts(i)) {
                continue;
            }
            m_hoveredPoint = i;
            m_hoveredKind = p->kind;
            if (m_current->IsHandle(i)) {
                // The anchor the handle belongs to.
                if (m_current->IsHandle(i - 1)) {
                    m_partner = i + 1 < count ? i + 1 : (m_current->IsClosed() ? 0 : -1);
                } else {
                    m_partner = i - 1;
                }
            }
            break;
        }
    }
    if (m_hoveredPoint >= 0) {
        return;
    }
    // Only when no point is hovered are the tessellated edges of every curve tested; the first
    // curve in list order wins.
    for (std::size_t c = 0; c < m_curves.size() && m_hoveredCurve < 0; ++c) {
        const std::vector<aCurve::Vertex>& tess = m_curves[c]->GetTessellation();
        for (std::size_t j = 0; j + 1 < tess.size(); ++j) {
            const float dx = tess[j + 1].x - tess[j].x;
            const float dy = tess[j + 1].y - tess[j].y;
            const float len2 = dx * dx + dy * dy;
            if (len2 <= 0.0f) {
                continue;
            }
            const float ax = mx - tess[j].x;
            const float ay = my - tess[j].y;
            // t is the mouse's projection along the edge. Values outside 0..1 lie beyond the
            // edge's ends and are skipped.
            const float t = (ax * dx + ay * dy) / len2;
            if (t < 0.0f || t > 1.0f) {
                continue;
            }
            const float cross = ax * dy - ay * dx;
            // Compares the squared perpendicular distance without a square root. For the edge
            // (0,0)-(10,0) and the mouse at (4,3), cross = -30 and 900 / 100 = 9, a distance of 3.
            if (cross * cross < PICK_DISTANCE * PICK_DISTANCE * len2) {
                m_hoveredCurve = static_cast<int>(c);
                m_hoveredEdge = static_cast<int>(j);
                break;
            }
        }
    }
}

void aCurvesEditor::EditIdle() {
    UpdateHover();
    const float mx = static_cast<float>(m_mouseX);
    const float my = static_cast<float>(m_mouseY);
    const int left = m_input->getState(kLeft);
    if (m_input->isDoubleClicked(0) && m_hoveredPoint < 0 && m_hoveredCurve >= 0) {
        // A new control point where the clicked stretch of the path lies: after the segment's
        // first point, which for a Bezier chain is the segment's end anchor's place.
        NamedCurve* curve = m_curves[static_cast<std::size_t>(m_hoveredCurve)].get();
        const int segment = curve->GetSegmentOfEdge(m_hoveredEdge);
        if (segment >= 0) {
            // In a Bezier chain, segment s ends at anchor index 3s + 3, so segment 1 gives 6;
            // other types insert at segment + 1.
            const int index = curve->GetType() == aTrajectory::TYPE_BEZIER ? 3 * segment + 3 : segment + 1;
            if (curve->InsertPoint(index, mx, my)) {
                curve->SmoothPoint(index);
            }
        }
        return;
    }
    if (left == 2) {
        if (m_hoveredPoint >= 0) {
            const aTrajectoryPoint* p = m_current->GetPointData(m_hoveredPoint);
            // The mouse is snapped onto the point so that dragging starts without a jump. Grabbing
            // a handle leaves the selected node as it was.
            m_mouseX = static_cast<int>(std::lround(p->x));
            m_mouseY = static_cast<int>(std::lround(p->y));
            m_input->setMousePos(m_mouseX, m_mouseY);
            if (!m_current->IsHandle(m_hoveredPoint)) {
                m_selected = m_hoveredPoint;
            }
            m_dragPoint = m_hoveredPoint;
            m_movingCurve = false;
            m_editMode = MODE_DRAGGING;
        } else if (m_hoveredCurve >= 0) {
            SelectCurve(m_hoveredCurve);
            // Grabbing the path away from any point moves the whole curve, tracked from the press
            // position.
            m_movingCurve = true;
            m_dragX = mx;
            m_dragY = my;
            m_editMode = MODE_DRAGGING;
        } else {
            m_dragX = mx;
            m_dragY = my;
            m_selected = -1;
            // A press on empty space drops the node selection and waits for the button to come
            // back to state 1.
            m_editMode = MODE_PRESSED;
        }
        return;
    }
    // Right state 2 over a curve makes it current. Over nothing, with no node selected, the
    // current curve is dropped.
    if (m_input->getState(kRight) == 2) {
        if (m_hoveredCurve >= 0) {
            SelectCurve(m_hoveredCurve);
        } else if (m_hoveredPoint < 0 && m_selected < 0) {
            ClearCurrent();
        }
    }
}

void aCurvesEditor::EditPlacing() {
    NamedCurve* curve = m_current;
    if (curve == nullptr) {
        m_editMode = MODE_IDLE;
        return;
    }
    const float mx = static_cast<float>(m_mouseX);
    const float my = static_cast<float>(m_mouseY);
    const bool bezier = curve->GetType() == aTrajectory::TYPE_BEZIER;
    // A double click ends the curve, as the existing comment says.
    if (m_input->isDoubleClicked(0)) {
        // The point that followed the mouse goes; the one left by the double click's first click
        // ends the curve.
        curve->RemoveLastPoint();
        m_editMode = MODE_IDLE;
        m_selected = -1;
        return;
    }
    // The last point follows the mouse.
    const int last = curve->GetPointCount() - 1;
    if (last >= 0) {
        // With the Bezier flag, the point is moved as an anchor. The anchor three indexes earlier
        // is re-smoothed too, because its handles depend on the new position.
        curve->SetPoint(last, mx, my, false, bezier);
        if (bezier) {
            curve->SmoothPoint(last);
            curve->SmoothPoint(last - 3);
        }
    }
    if (m_input->getState(kLeft) == 1) {
        // The first click adds two points: one stays where it was clicked and the other follows
        // the mouse from then on.
        if (curve->GetPointCount() == 0) {
            curve->AddPoint(mx, my);
        }
        curve->AddPoint(mx, my);
    }
}

void aCurvesEditor::DragHandle(int index) {
    const float mx = static_cast<float>(m_mouseX);
    const float my = static_cast<float>(m_mouseY);
    // The dragged handle moves first. Its partner on the other side of the same anchor is then
    // adjusted by the anchor's kind.
    m_current->SetHandlePoint(index, mx, my, false);
    const int count = m_current->GetPointCount();
    int anchor;
    int other;
    if (m_current->IsHandle(index - 1)) {
        // The handle leading into the next anchor; its partner leaves that anchor.
        anchor = index + 1 < count ? index + 1 : (m_current->IsClosed() ? 0 : -1);
        other = anchor + 1;
    } else {
        anchor = index - 1;
        // For the outgoing handle, the partner is the handle before the anchor, wrapping to the
        // last point on closed curves.
        other = anchor > 0 ? anchor - 1 : (m_current->IsClosed() ? count - 1 : -1);
    }
    // Nothing more happens unless the three indexes form a handle, an anchor and a different
    // handle.
    if (anchor < 0 || m_current->IsHandle(anchor) || !m_current->IsHandle(other) || other == index) {
        return;
    }
    const aTrajectoryPoint* a = m_current->GetPointData(anchor);
    const aTrajectoryPoint* o = m_current->GetPointData(other);
    const float hx = mx - a->x;
    const float hy = my - a->y;
    switch (a->kind) {
        case 0: {
            // Smooth: the partner keeps its length and lies opposite.
            const float len = std::hypot(o->x - a->x, o->y - a->y);
            const float hl = std::hypot(hx, hy);
            if (hl > 0.0f) {
                m_current->SetHandlePoint(other, a->x - hx / hl * len, a->y - hy / hl * len, false);
            }
            break;
        }
        case 1:
            // Straight: the partner mirrors the handle.
            m_current->SetHandlePoint(other, a->x - hx, a->y - hy, false);
            break;
        default:
            // Corner: the handles move alone.
            break;
    }
}

void aCurvesEditor::EditDragging() {
    const float mx = static_cast<float>(m_mouseX);
    const float my = static_cast<float>(m_mouseY);
    if (m_current != nullptr) {
        if (m_movingCurve) {
            // The curve moves by the change since the last frame, and the reference point follows
            // the mouse, so movement never accumulates twice.
            const float dx = mx - m_dragX;
            const float dy = my - m_dragY;
            if (dx != 0.0f || dy != 0.0f) {
                m_current->Move(dx, dy, false);
            }
            m_dragX = mx;
            m_dragY = my;
        } else if (m_current->GetPointData(m_dragPoint) != nullptr) {
            const aTrajectoryPoint* p = m_current->GetPointData(m_dragPoint);
            // Points are only rewritten when the mouse has actually moved off them.
            if (p->x != mx || p->y != my) {
                if (m_current->IsHandle(m_dragPoint)) {
                    DragHandle(m_dragPoint);
                } else {
                    m_current->SetPoint(m_dragPoint, mx, my, false, true);
                }
            }
        }
    }
    // Left state 1 ends any drag and returns to idle handling.
    if (m_input->getState(kLeft) == 1) {
        m_editMode = MODE_IDLE;
        m_movingCurve = false;
        m_dragPoint = -1;
    }
}

// ---------------------------------------------------------------------------------------------------
// Drawing

void aCurvesEditor::DrawCurve(const NamedCurve& curve, bool current, bool hovered) {
    const std::vector<aCurve::Vertex>& tess = curve.GetTessellation();
    // The colour is chosen by priority: hovered over current over normal.
    m_gdi.m_color = hovered ? m_hoverColor : (current ? m_currentColor : m_curveColor);
    for (std::size_t i = 0; i + 1 < tess.size(); ++i) {
        m_gdi.drawLine(tess[i].x, tess[i].y, tess[i + 1].x, tess[i + 1].y);
    }
    if (curve.GetEditorFlag() == 0) {
        // The path the movement follows, vertex by vertex.
        m_gdi.m_color = m_pathColor;
        for (const aCurve::Vertex& v : tess) {
            m_gdi.drawRect(v.x - 1.0f, v.y - 1.0f, 3.0f, 3.0f, true);
        }
    }
}

void aCurvesEditor::DrawNodes(const NamedCurve& curve) {
    const int count = curve.GetPointCount();
    for (int i = 0; i < count; ++i) {
        const aTrajectoryPoint* p = curve.GetPointData(i);
        if (curve.IsHandle(i)) {
            if (!HandleCounts(i)) {
                continue;
            }
            // The anchor a handle is drawn to. Here a trailing handle wraps to index 0 whether or
            // not the curve is closed.
            const int anchor = curve.IsHandle(i - 1) ? (i + 1 < count ? i + 1 : 0) : i - 1;
            if (const aTrajectoryPoint* a = curve.GetPointData(anchor)) {
                m_gdi.m_color = m_handleColor;
                m_gdi.drawLine(a->x, a->y, p->x, p->y);
            }
            m_gdi.m_color = i == m_hoveredPoint ? m_hoverColor : m_handleColor;
            m_gdi.drawEllipse(p->x, p->y, 3.0f, 3.0f, true);
            continue;
        }
        // Anchor colours are chosen by priority: selected over pinned over normal. A hovered
        // anchor gets an extra outline.
        m_gdi.m_color = i == m_selected ? m_selectedColor : (p->pinned != 0 ? m_pinnedColor : m_anchorColor);
        m_gdi.drawRect(p->x - 3.0f, p->y - 3.0f, 7.0f, 7.0f, true);
        if (i == m_hoveredPoint) {
            m_gdi.m_color = m_hoverColor;
            m_gdi.drawRect(p->x - 5.0f, p->y - 5.0f, 11.0f, 11.0f, false);
        }
    }
}

void aCurvesEditor::Draw() {
    // Curves are drawn first, then the current curve's nodes, then the menu, so the menu lies on
    // top.
    for (std::size_t i = 0; i < m_curves.size(); ++i) {
        const NamedCurve& curve = *m_curves[i];
        DrawCurve(curve, &curve == m_current, static_cast<int>(i) == m_hoveredCurve);
    }
    if (m_current != nullptr && m_nodeDisplay != NODES_NONE) {
        DrawNodes(*m_current);
    }
    if (m_menuOpen) {
        m_menu.Draw();
    }
}
