#include "CDialogSpyGamePanel.h"

#include "gui_widget.h"
#include "util/a_string.h"

void CDialogSpyGamePanel::AttachWindow(GUI::Widget* window) {
    auto find = [window](const char* name) -> GUI::Widget* {
        if (window == nullptr) {
            return nullptr;
        }
        if (window->GetName() == name) {
            return window;
        }
        return window->FindChild(name, true);
    };
    pGamePanel = find("GamePanel");
    pBlockWidget = find("BlockWidget");
    pBackBtnPanel = find("BackBtnPanel");
    pEvidences = find("Evidences");
    pClues = find("Clues");
    pMap = find("Map");
    pGameScore = find("GameScore");
}

bool CDialogSpyGamePanel::IsPointOverPanel(int32_t x, int32_t y) const {
    auto inside = [x, y](const GUI::Widget* widget) {
        return widget != nullptr && widget->GetScreenRect().Contains(static_cast<int16_t>(x), static_cast<int16_t>(y));
    };
    if (inside(pGamePanel)) {
        return true;
    }
    return pBackBtnPanel != nullptr && pBackBtnPanel->IsVisible() && inside(pBackBtnPanel);
}

void CDialogSpyGamePanel::SetScore(int32_t score) {
    m_score = score;
    if (pGameScore != nullptr) {
        pGameScore->SetText(string_fromIntW(score));
    }
}

void CDialogSpyGamePanel::SetRoomTasks(const std::string& taskTextId, std::vector<CFindItemsGroup>* groups,
                                       const std::string& textGroup) {
    m_roomTaskTextId = taskTextId;
    m_roomGroups = groups;
    m_roomTextGroup = textGroup;
}
