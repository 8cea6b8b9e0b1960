#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CDialogBase.h"
#include "util/a_log.h"
#include "geom/a_rect.h"
#include "util/a_save_load.h"

namespace GUI {
struct EventArgs;
class StaticText;
class Widget;
}  // namespace GUI
class CFindItemsGroup;
class CInventory;
class aImage;

// The game panel that stays on screen during play: the game's buttons, the current personage's
// photo, title and notepad with the task lists, the score, the hints left, the investigation's
// number and the inventory strip. Button presses come back through the state:
//   2 rendered, 3 Back, 4 Map, 5 Menu, 6 ArrowLeft, 7 ArrowRight, 8 Clues, 9 Evidences,
//   10 Hints (the count already lowered), 11 a press on the disabled Hints, 12 Solve.
// The widgets are public: the investigation and rooms show, hide and enable them. Any of them may
// be missing from the layout and then stays null.
//
// Save record "<SpyGameInterface>" (25 bytes): glow phase (float), hints count (32 bits), hints
// allowed, inventory shown, evidences glow, clues glow (bytes), score (32 bits), then bytes: window
// visible, block widget hidden, Back visible, Solve visible, Map, Clues and Evidences enabled,
// ArrowLeft and ArrowRight visible (each with its ancestors).
class CDialogSpyGamePanel : public CDialogBase, public SaveLoadEntity {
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
        RESULT_HINTS_DISABLED = 11,
        RESULT_SOLVE = 12,
    };

    CDialogSpyGamePanel();
    ~CDialogSpyGamePanel() override;

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;

    void Init() override;
    // Called every frame by the in-game interface.
    void Update(float dt);
    // Finds the room-facing widgets below `window` without subscribing anything (none without a
    // window); Init does this and the rest for the layout's own window.
    void AttachWindow(GUI::Widget* window);

    // Shows the photo, title and notepad of the personage; the notepad only when it has one.
    void SetPersonage(const std::string& name);
    const std::string& GetPersonage() const { return m_personage; }
    void SetScore(int32_t score);
    int32_t GetScore() const { return m_score; }
    void SetHintsCount(int32_t count);
    int32_t GetHintsCount() const { return m_hintsCount; }
    void SetHintsEnabled(bool allowed);
    bool IsPointOverPanel(int32_t x, int32_t y) const;
    // While "BlockWidget" covers the panel because the player carries an item, the buttons that
    // still serve him: the result code (RESULT_BACK, RESULT_HINTS or RESULT_SOLVE) of the button a
    // left press of this frame hit, when that button shows and is enabled; 0 otherwise.
    int32_t PressUnderBlock() const;
    // Whether a left press of this frame hit Back where it shows and is enabled, whatever lies over
    // it.
    bool PressOnBack() const;
    // The heading and lines of the investigation's tasks (the groups stay the caller's).
    void SetInvTasks(const std::string& headingId, std::vector<CFindItemsGroup>* groups, const std::string& textGroup);
    // The same for the current room; drawn below the investigation's tasks.
    void SetRoomTasks(const std::string& headingId, std::vector<CFindItemsGroup>* groups, const std::string& textGroup);
    const std::string& GetRoomTaskTextId() const { return m_roomHeadingId; }
    std::vector<CFindItemsGroup>* GetRoomGroups() const { return m_roomGroups; }
    const std::string& GetRoomTextGroup() const { return m_roomTextGroup; }
    void ClearTasks();
    void SetInvestigationNumber(int32_t number);
    aRect GetInventoryAreaRect() const;
    // The inventory drawn over the panel, and whether it shows (else "BlockInventory" covers it).
    void SetInventory(CInventory* inventory) { m_inventory = inventory; }
    void SetInventoryShown(bool shown) { m_inventoryShown = shown; }
    bool IsInventoryShown() const { return m_inventoryShown; }
    float GetGlowPhase() const { return m_glowPhase; }

    // A line of the notepad as the last frame laid it out, in screen pixels: the two headings (the
    // text where it is written, the box it is clipped to) and the task lines drawn below them.
    struct NotepadLine {
        std::u16string text;
        float x, y, width, height;  // where the text is written
        float boxY, boxHeight;      // the box that clips it
        bool heading;
        bool done;                  // a task line struck through
    };
    std::vector<NotepadLine> GetNotepadLines();

    bool evidencesGlow = false;  // new evidence waits in the evidence box
    bool cluesGlow = false;      // a new investigation card is open

    GUI::Widget* pGamePanel = nullptr;
    GUI::Widget* pBlockWidget = nullptr;
    GUI::Widget* pBackBtnPanel = nullptr;
    GUI::Widget* pBack = nullptr;
    GUI::Widget* pEvidences = nullptr;
    GUI::Widget* pClues = nullptr;
    GUI::Widget* pMap = nullptr;
    GUI::Widget* pMenu = nullptr;
    GUI::Widget* pSolveBtnPanel = nullptr;
    GUI::Widget* pSolve = nullptr;
    GUI::Widget* pPersonagesFotos = nullptr;
    GUI::Widget* pPersonagesTitles = nullptr;
    GUI::Widget* pPersonagesNotepads = nullptr;
    GUI::Widget* pArrowLeft = nullptr;
    GUI::Widget* pArrowRight = nullptr;
    GUI::Widget* pHints = nullptr;
    GUI::Widget* pHintsCount = nullptr;
    GUI::Widget* pBlockInventory = nullptr;
    GUI::Widget* pLevelNumber = nullptr;
    GUI::Widget* pGameScore = nullptr;

private:
    // One drawn task line, kept from frame to frame so that its layout is built again only when
    // its text or width changes.
    struct TaskLine {
        std::unique_ptr<GUI::StaticText> text;
        const CFindItemsGroup* group = nullptr;
        std::string groupName;
        std::string firstItem;
        int16_t remaining = -1;
        std::string textGroupValue;
    };

    bool OnRender(const GUI::EventArgs& args);
    bool OnBackGlow(const GUI::EventArgs& args);
    bool OnEvidencesGlow(const GUI::EventArgs& args);
    bool OnCluesGlow(const GUI::EventArgs& args);
    bool OnHints(const GUI::EventArgs& args);

    // The glow picture of a button: its "image", looked up at the first draw and kept.
    struct Glow {
        bool looked = false;
        aImage* image = nullptr;
    };
    void DrawGlow(GUI::Widget* button, Glow& glow, float offsetX, float offsetY);
    // Draws one task list from the point, which moves down; `slot` is the next kept line to use.
    void DrawTasks(GUI::Widget* notepadText, const std::string& textGroup, const std::vector<CFindItemsGroup>* groups,
                   float& px, float& py, std::size_t& slot);
    // Writes the heading's text into the notepad text (empty for no id).
    void SetHeading(GUI::Widget* notepadText, const std::string& headingId, const std::string& textGroup);
    // Lays the notepad out by the measured heights of its headings: the room's heading grows its
    // box downward when it needs more lines than the box holds, the investigation's heading moves
    // down below it by the layout's gap, and the task lines start below the investigation's
    // heading. The layout's own boxes are the least room each heading takes.
    void LayoutNotepad();
    GUI::Widget* NotepadText(const char* childName) const;
    void UpdateTaskTextVisibility();
    void UpdateHintsButton();
    // Makes every kept line take its text afresh (the lists or the texts may have been replaced).
    void ForgetLineTexts();
    // Logs a problem once per distinct text.
    void LogOnce(const std::string& line);

    std::string m_personage;
    float m_glowPhase = 0.0f;
    int32_t m_hintsCount = 0;
    bool m_hintsAllowed = false;
    CInventory* m_inventory = nullptr;
    bool m_inventoryShown = true;
    Glow m_backGlow, m_evidencesGlow, m_cluesGlow;
    int32_t m_score = 0;
    std::map<std::string, std::pair<float, float>> m_invTasksStart;
    std::vector<CFindItemsGroup>* m_invGroups = nullptr;
    std::vector<CFindItemsGroup>* m_roomGroups = nullptr;
    GUI::Widget* m_invTasksText = nullptr;
    GUI::Widget* m_roomTasksText = nullptr;
    std::string m_roomTextGroup;
    std::string m_invTextGroup;
    std::string m_roomHeadingId;
    std::vector<TaskLine> m_lines;
    // The boxes of the notepad texts as the layout placed them (relative to their parents).
    std::map<const GUI::Widget*, aRect> m_layoutBoxes;
    std::size_t m_drawnLines = 0;  // how many of the kept lines the last frame drew
    std::set<std::string> m_logged;
};
