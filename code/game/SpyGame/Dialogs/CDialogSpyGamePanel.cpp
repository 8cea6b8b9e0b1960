#include "CDialogSpyGamePanel.h"

#include "gui_widget.h"
#include "util/a_string.h"

void CDialogSpyGamePanel::Init() {
    if (!BeginInit("SpyGameInterface", false)) {
        return;
    }
    pGamePanel = Find("GamePanel");
    pBlockWidget = Find("BlockWidget");
    SubscribeHandler(m_window, GUI::EventName::EndRender, &CDialogSpyGamePanel::OnRendered);
    pBackBtnPanel = Find("BackBtnPanel");
    pBack = Find("Back");
    if (pBack != nullptr) {
        pBack->SetNotifyRender(true);
    }
    Subscribe(pBack, GUI::EventName::Click, RESULT_BACK);
    pSolveBtnPanel = Find("SolveBtnPanel");
    pSolve = Find("Solve");
    Subscribe(pSolve, GUI::EventName::Click, RESULT_SOLVE);
    pHints = Find("Hints");
    pHintsCount = Find("HintsCount");
    if (pHints != nullptr) {
        SubscribeHandler(pHints, GUI::EventName::Click, &CDialogSpyGamePanel::OnHintsClick);
    }
    pEvidences = Find("Evidences");
    Subscribe(pEvidences, GUI::EventName::Click, RESULT_EVIDENCES);
    pClues = Find("Clues");
    Subscribe(pClues, GUI::EventName::Click, RESULT_CLUES);
    for (GUI::Widget* glowing : {pEvidences, pClues}) {
        if (glowing != nullptr) {
            glowing->SetNotifyRender(true);
        }
    }
    pMap = Find("Map");
    Subscribe(pMap, GUI::EventName::Click, RESULT_MAP);
    pMenu = Find("Menu");
    Subscribe(pMenu, GUI::EventName::Click, RESULT_MENU);
    pArrowLeft = Find("ArrowLeft");
    Subscribe(pArrowLeft, GUI::EventName::Click, RESULT_ARROW_LEFT);
    pArrowRight = Find("ArrowRight");
    Subscribe(pArrowRight, GUI::EventName::Click, RESULT_ARROW_RIGHT);
    pBlockInventory = Find("BlockInventory");
    pPersonagesFotos = Find("PersonagesFotos");
    pPersonagesTitles = Find("PersonagesTitles");
    pPersonagesNotepads = Find("PersonagesNotepads");
    pLevelNumber = Find("LevelNumber");
    pGameScore = Find("GameScore");
    evidencesGlow = false;
    cluesGlow = false;
    CDialogBase::Init();
    SetScore(0);
    if (pBlockWidget != nullptr) {
        pBlockWidget->SetVisible(false);
    }
}

void CDialogSpyGamePanel::Update(float /*seconds*/) {}

bool CDialogSpyGamePanel::OnRendered(const GUI::EventArgs& /*args*/) {
    m_state = STATE_SHOWN;
    return true;
}

bool CDialogSpyGamePanel::OnHintsClick(const GUI::EventArgs& /*args*/) {
    m_state = RESULT_HINTS;
    return true;
}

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
