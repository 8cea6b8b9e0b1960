#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../CDialogBase.h"

namespace GUI {
class Widget;
}
class CFindItemsGroup;

// The game panel that stays on screen during play (window "SpyGameInterface"). Rooms use its
// widgets, its two glow flags and the score. The widgets are found by name in the panel's window;
// any of them may be missing, and then stays null: callers test before they use one.
// Results: "Back" 3, "Map" 4, "Menu" 5, "ArrowLeft" 6, "ArrowRight" 7, "Clues" 8, "Evidences" 9,
// "Hints" 10, "Solve" 12; 2 once the window has rendered.
class CDialogSpyGamePanel : public CDialogBase {
public:
    enum : int32_t {
        RESULT_BACK = 3,
        RESULT_MAP = 4,
        RESULT_MENU = 5,
        RESULT_ARROW_LEFT = 6,
        RESULT_ARROW_RIGHT = 7,
        RESULT_CLUES = 8,
        RESULT_EVIDENCES = 9,
        RESULT_HINTS = 10,
        RESULT_SOLVE = 12,
    };

    void Init() override;
    // Called every frame by the in-game interface.
    void Update(float seconds);

    // Finds the panel's widgets below `window` (none without a window).
    void AttachWindow(GUI::Widget* window);

    // True when the point lies inside "GamePanel", or inside "BackBtnPanel" while it is visible.
    bool IsPointOverPanel(int32_t x, int32_t y) const;
    // Stores the score and writes it into "GameScore".
    void SetScore(int32_t score);
    int32_t GetScore() const { return m_score; }
    // Fills the notepad with the room's task lines (kept; drawn by the panel).
    void SetRoomTasks(const std::string& taskTextId, std::vector<CFindItemsGroup>* groups,
                      const std::string& textGroup);
    const std::string& GetRoomTaskTextId() const { return m_roomTaskTextId; }
    std::vector<CFindItemsGroup>* GetRoomGroups() const { return m_roomGroups; }
    const std::string& GetRoomTextGroup() const { return m_roomTextGroup; }

    bool evidencesGlow = false;  // new evidence waits in the evidence box
    bool cluesGlow = false;      // a new investigation card is open

    GUI::Widget* pGamePanel = nullptr;
    GUI::Widget* pBlockWidget = nullptr;
    GUI::Widget* pBackBtnPanel = nullptr;
    GUI::Widget* pEvidences = nullptr;
    GUI::Widget* pClues = nullptr;
    GUI::Widget* pMap = nullptr;
    GUI::Widget* pGameScore = nullptr;

    GUI::Widget* pBack = nullptr;
    GUI::Widget* pSolveBtnPanel = nullptr;
    GUI::Widget* pSolve = nullptr;
    GUI::Widget* pHints = nullptr;
    GUI::Widget* pHintsCount = nullptr;
    GUI::Widget* pMenu = nullptr;
    GUI::Widget* pArrowLeft = nullptr;
    GUI::Widget* pArrowRight = nullptr;
    GUI::Widget* pBlockInventory = nullptr;
    GUI::Widget* pPersonagesFotos = nullptr;
    GUI::Widget* pPersonagesTitles = nullptr;
    GUI::Widget* pPersonagesNotepads = nullptr;
    GUI::Widget* pLevelNumber = nullptr;

private:
    // The window finished rendering: the panel is shown (2).
    bool OnRendered(const GUI::EventArgs& args);
    bool OnHintsClick(const GUI::EventArgs& args);

    int32_t m_score = 0;
    std::string m_roomTaskTextId;
    std::vector<CFindItemsGroup>* m_roomGroups = nullptr;
    std::string m_roomTextGroup;
};
