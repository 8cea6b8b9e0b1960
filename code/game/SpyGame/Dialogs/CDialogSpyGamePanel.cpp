/*
 * Runs the in-game panel. Init finds the layout's widgets and subscribes their clicks to result
 * codes, and it adds a render handler; the state then reports which button was pressed or that the
 * panel was rendered. The investigation and the current room hand in lists of task groups with
 * heading ids. LayoutNotepad places the two headings on the personage's notepad and records where
 * the task lines start, and each render draws the lines below them with kept StaticText objects
 * that are rebuilt only when their group changes. Button glows fade in and out on a shared phase
 * that Update advances, and the save record writes counters and widget states in a fixed order
 * that LoadSelf reads back in that order.
 */
#include "CDialogSpyGamePanel.h"

#include <algorithm>
#include <cmath>

#include "Personages/CFindItemsGroup.h"
#include "Personages/CInventory.h"
#include "a_application.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "gfx/a_font.h"
#include "gfx/a_gdi.h"
#include "gfx/a_image.h"
#include "gui_event_set.h"
#include "gui_names.h"
#include "gui_server.h"
#include "gui_static_text.h"
#include "gui_widget.h"
#include "util/a_locale_server.h"
#include "util/a_string.h"

namespace {

// The conversion of a score text that takes the score: 'd', 'i' or 'u' when the text holds
// exactly one integer conversion (flags and width allowed) besides "%%"; 0 for any other text.
char16_t ScoreConversion(std::u16string_view text) {
    // Each '%' is checked in turn: a doubled one is a literal and is skipped; otherwise flags and
    // width digits are stepped over and the next character must be d, i or u. Examples: "Score:
    // %d" gives 'd'; "%05u pts" gives 'u'; "%d of %d" gives 0 at the second conversion; "100%%"
    // gives 0 because none was found; a trailing lone '%' gives 0.
    char16_t found = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') continue;
        if (++i < text.size() && text[i] == u'%') continue;
        while (i < text.size() && (text[i] == u'-' || text[i] == u'+' || text[i] == u' ' || text[i] == u'#' || text[i] == u'0')) ++i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') ++i;
        // A second integer conversion, any other conversion letter, or a text that ends right
        // after the flags makes the whole text unusable.
        if (i >= text.size() || (text[i] != u'd' && text[i] != u'i' && text[i] != u'u') || found != 0) return 0;
        found = text[i];
    }
    return found;
}

// Null when the resource manager does not exist, so callers fall back to empty texts.
aLocaleServer* Locale() {
    CResManager* res = CResManager::getSingletonPtr();
    return res != nullptr ? res->GetLocaleServer() : nullptr;
}

// A localised text of the empty group, or empty when there is none.
std::u16string Text(const char* key, const char* group = "") {
    aLocaleServer* locale = Locale();
    const std::u16string* text = locale != nullptr ? locale->findString(key, group) : nullptr;
    return text != nullptr ? *text : std::u16string();
}

// A half-open test in the widget's own coordinates: a widget at x 10 with width 20 covers x 10 to
// 29.
bool MouseIn(const GUI::Widget* w, int mx, int my) {
    return mx >= w->GetX() && mx < w->GetX() + w->GetWidth() && my >= w->GetY() && my < w->GetY() + w->GetHeight();
}

void MousePos(int& x, int& y) {
    // Starts far off screen, so without an input server no button contains the point and glows are
    // still drawn.
    x = y = -100000;
    aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr;
    if (input != nullptr) input->getMousePos(x, y);
}

}  // namespace

CDialogSpyGamePanel::CDialogSpyGamePanel() : SaveLoadEntity("<SpyGameInterface>") {}

CDialogSpyGamePanel::~CDialogSpyGamePanel() = default;

// std::set::insert reports true only for a line not seen before, so each distinct text reaches the
// log once.
void CDialogSpyGamePanel::LogOnce(const std::string& line) {
    if (m_logged.insert(line).second) log_puts(line.c_str());
}

void CDialogSpyGamePanel::Init() {
    // Nothing is looked up or reset when the base refuses the layout.
    if (!BeginInit("SpyGameInterface", false)) return;
    namespace E = GUI::EventName;
    pGamePanel = Find("GamePanel");
    pBlockWidget = Find("BlockWidget");
    // The window's end-of-render handler draws the task lines and the inventory after the layout's
    // own widgets.
    SubscribeHandler(m_window, E::EndRender, &CDialogSpyGamePanel::OnRender);
    pBackBtnPanel = Find("BackBtnPanel");
    pBack = FindWidget(pBackBtnPanel, "SpyGameInterface", "Back");
    if (pBack != nullptr) {
        // SetNotifyRender makes the button raise EndRender, and its glow is drawn on that event,
        // over the button.
        pBack->SetNotifyRender(true);
        Subscribe(pBack, E::Click, RESULT_BACK);
        SubscribeHandler(pBack, E::EndRender, &CDialogSpyGamePanel::OnBackGlow);
    }
    pSolveBtnPanel = Find("SolveBtnPanel");
    pSolve = FindWidget(pSolveBtnPanel, "SpyGameInterface", "Solve");
    Subscribe(pSolve, E::Click, RESULT_SOLVE);
    pHints = Find("Hints");
    pHintsCount = FindWidget(pHints, "SpyGameInterface", "HintsCount");
    // Hints goes through OnHints instead of a plain result code, so the count is lowered on the
    // click itself.
    if (pHints != nullptr) SubscribeHandler(pHints, E::Click, &CDialogSpyGamePanel::OnHints);
    pEvidences = Find("Evidences");
    if (pEvidences != nullptr) {
        pEvidences->SetNotifyRender(true);
        SubscribeHandler(pEvidences, E::EndRender, &CDialogSpyGamePanel::OnEvidencesGlow);
        Subscribe(pEvidences, E::Click, RESULT_EVIDENCES);
    }
    pClues = Find("Clues");
    if (pClues != nullptr) {
        pClues->SetNotifyRender(true);
        SubscribeHandler(pClues, E::EndRender, &CDialogSpyGamePanel::OnCluesGlow);
        Subscribe(pClues, E::Click, RESULT_CLUES);
    }
    pMap = Find("Map");
    Subscribe(pMap, E::Click, RESULT_MAP);
    pMenu = Find("Menu");
    Subscribe(pMenu, E::Click, RESULT_MENU);
    pArrowLeft = Find("ArrowLeft");
    Subscribe(pArrowLeft, E::Click, RESULT_ARROW_LEFT);
    pArrowRight = Find("ArrowRight");
    Subscribe(pArrowRight, E::Click, RESULT_ARROW_RIGHT);
    pBlockInventory = Find("BlockInventory");
    pPersonagesFotos = Find("PersonagesFotos");
    pPersonagesTitles = Find("PersonagesTitles");
    pPersonagesNotepads = Find("PersonagesNotepads");
    pLevelNumber = Find("LevelNumber");
    pGameScore = Find("GameScore");

    // Per-session state is reset before CDialogBase::Init. SetScore and SetHintsCount then write 0
    // into their texts, so these texts do not show whatever the layout holds.
    m_glowPhase = 0.0f;
    m_backGlow = m_evidencesGlow = m_cluesGlow = Glow{};
    m_invGroups = m_roomGroups = nullptr;
    m_invTasksText = m_roomTasksText = nullptr;
    m_hintsAllowed = true;
    evidencesGlow = cluesGlow = false;
    m_inventory = nullptr;
    m_lines.clear();
    CDialogBase::Init();
    SetScore(0);
    SetHintsCount(0);
    if (pBlockWidget != nullptr) pBlockWidget->SetVisible(false);
}

void CDialogSpyGamePanel::AttachWindow(GUI::Widget* window) {
    // The search includes the window itself, so the window can be one of the named widgets.
    auto find = [window](const char* name) -> GUI::Widget* {
        if (window == nullptr) return nullptr;
        if (window->GetName() == name) return window;
        return window->FindChild(name, true);
    };
    // Only these pointers are replaced. Menu, the arrows, the personage holders and the rest keep
    // what Init found.
    pGamePanel = find("GamePanel");
    pBlockWidget = find("BlockWidget");
    pBackBtnPanel = find("BackBtnPanel");
    pEvidences = find("Evidences");
    pClues = find("Clues");
    pMap = find("Map");
    pGameScore = find("GameScore");
    pSolveBtnPanel = find("SolveBtnPanel");
    pSolve = find("Solve");
    pHints = find("Hints");
    pHintsCount = find("HintsCount");
}

void CDialogSpyGamePanel::Update(float dt) {
    // While BlockWidget shows, the glow phase stands still, and neither the disabled-hint press
    // nor the task visibility is checked.
    if (pBlockWidget != nullptr && pBlockWidget->IsVisible()) return;
    // The phase runs from 0 to 2 at 0.7 per second, about 2.9 seconds a cycle. DrawGlow reads it
    // as a rise to full opacity at 1 and a fall back to none.
    m_glowPhase += 0.7f * dt;
    if (m_glowPhase >= 2.0f) m_glowPhase = 0.0f;
    // A disabled widget raises no click, so a press on it is found by polling. Button state 2 is a
    // press begun this frame.
    if (pHints != nullptr && !pHints->IsEnabled()) {
        aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr;
        int x = 0, y = 0;
        if (input != nullptr) input->getMousePos(x, y);
        if (input != nullptr && input->getButtonState(0) == 2 && MouseIn(pHints, x, y)) m_state = RESULT_HINTS_DISABLED;
    }
    UpdateTaskTextVisibility();
}

void CDialogSpyGamePanel::SetPersonage(const std::string& name) {
    // Shows only the child named after the personage and hides every other one; returns true when
    // one matched.
    auto pick = [&name](GUI::Widget* holder) {
        bool found = false;
        if (holder == nullptr) return false;
        for (GUI::Widget* child : holder->GetChildren()) {
            const bool match = child->GetName() == name;
            child->SetVisible(match);
            found = found || match;
        }
        return found;
    };
    if (!pick(pPersonagesFotos)) {
        log_printf("CDialogSpyGamePanel::SetPersonage(). Foto for personage '%s' not exist", name.c_str());
    }
    if (!pick(pPersonagesTitles)) {
        log_printf("CDialogSpyGamePanel::SetPersonage(). Title for personage '%s' not exist", name.c_str());
    }
    // m_personage changes only when the personage has a notepad. Otherwise the task texts keep the
    // previous personage's notepad.
    if (pick(pPersonagesNotepads)) {
        m_personage = name;
        // Without its two texts the notepad stays blank: say which one is missing.
        GUI::Widget* notepad = pPersonagesNotepads->FindChild(name, true);
        for (const char* child : {"text", "text2"}) {
            if (notepad == nullptr || notepad->FindChild(child, true) == nullptr) {
                log_printf("CDialogSpyGamePanel::SetPersonage(). Notepad of personage '%s' has no '%s': its tasks are not shown",
                           name.c_str(), child);
            }
        }
    } else {
        log_printf("CDialogSpyGamePanel::SetPersonage(). Notepad for personage '%s' not exist", name.c_str());
    }
}

void CDialogSpyGamePanel::SetScore(int32_t score) {
    m_score = score;
    if (pGameScore == nullptr) return;
    // An empty or missing format leaves the score text empty.
    const std::u16string format = Text("game_score");
    std::u16string text;
    if (!format.empty()) {
        const char16_t conversion = ScoreConversion(format);
        // The score is passed with the type the conversion expects; with 'u' it is reinterpreted
        // as unsigned.
        if (conversion == u'u') {
            text = string_formatW(format, static_cast<uint32_t>(score));
        } else if (conversion != 0) {
            text = string_formatW(format, score);
        } else {
            // A text without a usable conversion is shown followed by a space and the score:
            // "Score" with 120 gives "Score 120".
            LogOnce("CDialogSpyGamePanel::SetScore(). Text 'game_score' is not a format of one integer: " +
                    string_wideToUtf8(format));
            text = format;
            text += u' ';
            text += string_fromIntW(score);
        }
    }
    pGameScore->SetText(text);
}

void CDialogSpyGamePanel::UpdateHintsButton() {
    // The button is enabled only with a non-zero count and hints allowed. Both setters go through
    // here, so either one can disable it.
    if (pHints != nullptr) pHints->SetEnabled(m_hintsCount != 0 && m_hintsAllowed);
}

void CDialogSpyGamePanel::SetHintsCount(int32_t count) {
    m_hintsCount = count;
    UpdateHintsButton();
    if (pHintsCount != nullptr) {
        pHintsCount->SetText(string_fromIntW(count));
        pHintsCount->Update(0.0f);
    }
}

void CDialogSpyGamePanel::SetHintsEnabled(bool allowed) {
    m_hintsAllowed = allowed;
    UpdateHintsButton();
}

bool CDialogSpyGamePanel::IsPointOverPanel(int32_t x, int32_t y) const {
    // The coordinates are narrowed to the 16-bit type of the screen rectangles.
    const int16_t px = static_cast<int16_t>(x), py = static_cast<int16_t>(y);
    auto inside = [px, py](const GUI::Widget* w) { return w->GetScreenRect().Contains(px, py); };
    // GamePanel counts whatever its visibility; Back's panel and Solve count only while they are
    // shown.
    if (pGamePanel != nullptr && inside(pGamePanel)) return true;
    if (pBackBtnPanel != nullptr && pBackBtnPanel->IsVisible() && inside(pBackBtnPanel)) return true;
    return pSolve != nullptr && pSolve->IsVisible() && inside(pSolve);
}

namespace {

// Whether the left button went down this frame on the widget, where it shows and is enabled.
bool PressedOn(const GUI::Widget* w) {
    aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr;
    // A hidden ancestor or a disabled widget also blocks the press.
    if (w == nullptr || input == nullptr || input->getButtonState(0) != 2) return false;
    int x = 0, y = 0;
    input->getMousePos(x, y);
    return w->IsVisible(true) && w->IsEnabled() &&
           w->GetScreenRect().Contains(static_cast<int16_t>(x), static_cast<int16_t>(y));
}

}  // namespace

int32_t CDialogSpyGamePanel::PressUnderBlock() const {
    // Returns 0 unless the block shows. Where buttons overlap, the order decides: Back first, then
    // Solve, then Hints.
    if (pBlockWidget == nullptr || !pBlockWidget->IsVisible(true)) return 0;
    if (PressedOn(pBack)) return RESULT_BACK;
    if (PressedOn(pSolve)) return RESULT_SOLVE;
    if (PressedOn(pHints)) return RESULT_HINTS;
    return 0;
}

bool CDialogSpyGamePanel::PressOnBack() const { return PressedOn(pBack); }

GUI::Widget* CDialogSpyGamePanel::NotepadText(const char* childName) const {
    // No notepad is found before a personage with a notepad has been set.
    if (pPersonagesNotepads == nullptr || m_personage.empty()) return nullptr;
    GUI::Widget* notepad = pPersonagesNotepads->FindChild(m_personage, true);
    return notepad != nullptr ? notepad->FindChild(childName, true) : nullptr;
}

void CDialogSpyGamePanel::SetHeading(GUI::Widget* text, const std::string& headingId, const std::string& textGroup) {
    if (text == nullptr) return;
    std::u16string heading;
    // An empty id writes an empty heading; ClearTasks uses this to blank both headings.
    if (!headingId.empty()) {
        CResManager* res = CResManager::getSingletonPtr();
        heading = res != nullptr ? res->GetString(headingId.c_str(), textGroup.c_str()) : std::u16string();
    }
    text->SetText(heading);
}

void CDialogSpyGamePanel::LayoutNotepad() {
    // The box the layout gave a text, kept the first time it is laid out here.
    const auto layoutBox = [this](GUI::Widget* text) {
        // try_emplace keeps only the first box. Later calls would otherwise read back the position
        // and height that this function itself set.
        return m_layoutBoxes.try_emplace(text, text->GetAreaRect()).first->second;
    };
    // The height the text is written in, at least its layout box's: a heading of more lines grows
    // its box downward instead of being cut off or written over what follows.
    const auto fit = [](GUI::Widget* text, const aRect& box) {
        auto* st = dynamic_cast<GUI::StaticText*>(text);
        const float measured = st != nullptr && !text->GetText().empty() ? st->GetTextHeight() : 0.0f;
        // Example: a measured 53.4 in a box 40 high gives 54, and a measured 30 keeps 40. The
        // result is capped at the 16-bit maximum.
        const auto height = static_cast<int16_t>(std::min(std::ceil(std::max(measured, static_cast<float>(box.height))), 32767.0f));
        if (text->GetHeight() != height) text->SetHeight(height);
        return measured;
    };
    // From one written line of a text to the next; 0 for a text without lines.
    const auto pitch = [](GUI::Widget* text) -> int32_t {
        auto* st = dynamic_cast<GUI::StaticText*>(text);
        const int lines = st != nullptr && !text->GetText().empty() ? st->GetLineCount() : 0;
        if (lines <= 0) return 0;
        // Example: 60 pixels of text on 3 lines with spacing 2.5 gives 20 plus 3, a pitch of 23.
        return static_cast<int32_t>(st->GetTextHeight() / static_cast<float>(lines) + std::trunc(st->GetLineSpacing() + 1.0f));
    };
    GUI::Widget* room = m_roomTasksText;
    GUI::Widget* inv = m_invTasksText;
    // The room's heading above the investigation's on the same notepad.
    const bool stacked = room != nullptr && inv != nullptr && room != inv && room->GetParent() == inv->GetParent() &&
                         layoutBox(room).y + static_cast<int32_t>(layoutBox(room).height) <= layoutBox(inv).y;
    bool roomBelowItsBox = false;
    if (room != nullptr) {
        const aRect roomBox = layoutBox(room);
        const float measured = fit(room, roomBox);
        // A room's heading of more lines than its box holds would run over what the notepad's page
        // prints under that box (its double rule): the whole heading is written below it, on the
        // ruled lines where the investigation's heading starts, and that heading follows it.
        roomBelowItsBox = stacked && measured > static_cast<float>(roomBox.height);
        // When the room's heading is written below its box, it starts at the top of the
        // investigation's box.
        const int16_t y = roomBelowItsBox ? layoutBox(inv).y : roomBox.y;
        if (room->GetY() != y) room->SetPosition(roomBox.x, y);
    }
    if (inv == nullptr) return;
    const aRect invBox = layoutBox(inv);
    int16_t y = invBox.y;
    if (stacked) {
        // The investigation's heading keeps the layout's gap below the room's heading, or takes the
        // next ruled line after a heading written on the ruled lines.
        const aRect roomBox = layoutBox(room);
        // Example: a room box ending at y 90 and an investigation box at y 100 keep a gap of 10.
        // With the room's heading moved below its box, the gap is 0.
        const int32_t gap = roomBelowItsBox ? 0 : static_cast<int32_t>(invBox.y) - (roomBox.y + static_cast<int32_t>(roomBox.height));
        const int32_t wanted = room->GetY() + room->GetHeight() + gap;
        if (wanted > invBox.y) {
            // Moved by whole lines of the notepad, so that its lines stay on the page's rules.
            const int32_t step = std::max<int32_t>(pitch(inv) > 0 ? pitch(inv) : pitch(room), 1);
            // The shift is rounded up to whole steps: a box at 100, a wanted y of 130 and a step
            // of 23 give two steps, so y is 146. The step falls back to the room's pitch, and to 1
            // when neither text has lines.
            y = static_cast<int16_t>(invBox.y + (wanted - invBox.y + step - 1) / step * step);
        }
    }
    if (inv->GetY() != y) inv->SetPosition(invBox.x, y);
    const float invHeading = fit(inv, invBox);
    // Task lines start at the notepad's position plus the text's, under the measured heading. The
    // start is keyed by personage, so each notepad keeps its own.
    const float x = static_cast<float>(pPersonagesNotepads->GetX() + inv->GetX());
    const float top = static_cast<float>(pPersonagesNotepads->GetY() + inv->GetY());
    m_invTasksStart[m_personage] = {x, top + invHeading};
}

void CDialogSpyGamePanel::SetInvTasks(const std::string& headingId, std::vector<CFindItemsGroup>* groups,
                                      const std::string& textGroup) {
    m_invGroups = groups;
    m_invTextGroup = textGroup;
    // Kept lines may point into the previous list, so they are made to take their text afresh
    // before the new list is drawn.
    ForgetLineTexts();
    // The investigation's heading lives in the notepad's "text" child, the room's in "text2".
    m_invTasksText = NotepadText("text");
    // The heading is written before LayoutNotepad measures it.
    SetHeading(m_invTasksText, headingId, textGroup);
    LayoutNotepad();
    UpdateTaskTextVisibility();
}

void CDialogSpyGamePanel::SetRoomTasks(const std::string& headingId, std::vector<CFindItemsGroup>* groups,
                                       const std::string& textGroup) {
    m_roomHeadingId = headingId;
    m_roomGroups = groups;
    m_roomTextGroup = textGroup;
    // The same order as SetInvTasks: forget the lines, find the text, write the heading, then lay
    // out again.
    ForgetLineTexts();
    m_roomTasksText = NotepadText("text2");
    SetHeading(m_roomTasksText, headingId, textGroup);
    LayoutNotepad();
    UpdateTaskTextVisibility();
}

void CDialogSpyGamePanel::ForgetLineTexts() {
    for (TaskLine& line : m_lines) line.group = nullptr;
}

void CDialogSpyGamePanel::ClearTasks() {
    m_invGroups = m_roomGroups = nullptr;
    // With a personage set, the empty ids blank both headings and lay the notepad out again. The
    // group pointers are already null, so no task lines are drawn.
    ForgetLineTexts();
    if (!m_personage.empty()) {
        SetRoomTasks("", nullptr, "");
        SetInvTasks("", nullptr, "");
    }
    evidencesGlow = cluesGlow = false;
}

void CDialogSpyGamePanel::UpdateTaskTextVisibility() {
    if (m_invTasksText == nullptr) return;
    // Only the investigation's heading is switched: it shows while any group of either list is
    // visible.
    auto any = [](const std::vector<CFindItemsGroup>* groups) {
        if (groups == nullptr) return false;
        for (const CFindItemsGroup& g : *groups) {
            if (g.visible != 0) return true;
        }
        return false;
    };
    m_invTasksText->SetVisible(any(m_invGroups) || any(m_roomGroups));
}

void CDialogSpyGamePanel::SetInvestigationNumber(int32_t number) {
    if (pLevelNumber == nullptr) return;
    // The localised text, a space and the number: 4 gives "<text> 4".
    std::u16string text = Text("investigation");
    text += u' ';
    text += string_fromIntW(number);
    pLevelNumber->SetText(text);
}

aRect CDialogSpyGamePanel::GetInventoryAreaRect() const {
    aRect r;
    // The position is relative to the area's parent. Without such a child, the rectangle stays
    // default-constructed.
    GUI::Widget* area = m_window != nullptr ? m_window->FindChild("InventoryArea", true) : nullptr;
    if (area != nullptr) {
        r.x = static_cast<int16_t>(area->GetX());
        r.y = static_cast<int16_t>(area->GetY());
        r.width = static_cast<uint16_t>(area->GetWidth());
        r.height = static_cast<uint16_t>(area->GetHeight());
    }
    return r;
}

bool CDialogSpyGamePanel::OnHints(const GUI::EventArgs&) {
    // The count is lowered before the state reports the press, so callers read the count already
    // reduced.
    SetHintsCount(m_hintsCount - 1);
    m_state = RESULT_HINTS;
    return true;
}

bool CDialogSpyGamePanel::OnBackGlow(const GUI::EventArgs&) {
    // Back sits inside its button panel, so the panel's position is added to place the glow. The
    // Evidences and Clues glows use the buttons' own coordinates.
    if (pBackBtnPanel != nullptr) DrawGlow(pBack, m_backGlow, static_cast<float>(pBackBtnPanel->GetX()), static_cast<float>(pBackBtnPanel->GetY()));
    return true;
}

bool CDialogSpyGamePanel::OnEvidencesGlow(const GUI::EventArgs&) {
    // Drawn only while the flag is set; the button's EndRender still fires without it.
    if (evidencesGlow) DrawGlow(pEvidences, m_evidencesGlow, 0.0f, 0.0f);
    return true;
}

bool CDialogSpyGamePanel::OnCluesGlow(const GUI::EventArgs&) {
    if (cluesGlow) DrawGlow(pClues, m_cluesGlow, 0.0f, 0.0f);
    return true;
}

void CDialogSpyGamePanel::DrawGlow(GUI::Widget* button, Glow& glow, float offsetX, float offsetY) {
    // A disabled button shows no glow. While the block widget is not shown, a button under the
    // mouse shows none either.
    if (button == nullptr || !button->IsEnabled()) return;
    if (pBlockWidget == nullptr || !pBlockWidget->IsVisible()) {
        int mx = 0, my = 0;
        MousePos(mx, my);
        const float x = static_cast<float>(mx) - offsetX, y = static_cast<float>(my) - offsetY;
        if (x >= button->GetX() && x < button->GetX() + button->GetWidth() && y >= button->GetY() &&
            y < button->GetY() + button->GetHeight()) {
            return;
        }
    }
    // The image is looked up once. A missing one is remembered as null and logged once.
    if (!glow.looked) {
        glow.looked = true;
        GUI::Server* server = GUI::Server::getSingletonPtr();
        glow.image = server != nullptr ? server->GetImage(button->Get("image")) : nullptr;
        if (glow.image == nullptr) LogOnce("CDialogSpyGamePanel. Button '" + button->GetName() + "' has no glow image");
    }
    aImage* image = glow.image;
    if (image == nullptr) return;
    // Example: phases 0.5 and 1.5 both give opacity 127, and phase 1 gives 255.
    const int opacity = static_cast<int>(m_glowPhase < 1.0f ? 255.0f * m_glowPhase : 255.0f * (2.0f - m_glowPhase));
    const int w = image->GetWidth(), h = image->GetHeight();
    aRect source;
    source.x = 0;
    // The bottom fifth of the button's image is drawn: an image 200 pixels high gives a row from y
    // 160, 40 high.
    source.y = static_cast<int16_t>(h / 5 * 4);
    source.width = static_cast<uint16_t>(w);
    source.height = static_cast<uint16_t>(h / 5);
    image->Draw(aVector2{button->GetX() + offsetX, button->GetY() + offsetY}, source,
                static_cast<uint32_t>(opacity) << 24 | 0xFFFFFFu);
}

bool CDialogSpyGamePanel::OnRender(const GUI::EventArgs&) {
    // The state becomes 2 on every render of the window.
    m_state = STATE_SHOWN;
    // operator[] gives 0,0 for a personage that was never laid out.
    auto& start = m_invTasksStart[m_personage];
    float px = start.first, py = start.second;
    std::size_t slot = 0;
    if (m_invTasksText != nullptr) DrawTasks(m_invTasksText, m_invTextGroup, m_invGroups, px, py, slot);
    // The room's lines continue at the point and slot where the investigation's lines stopped.
    if (m_roomTasksText != nullptr) DrawTasks(m_roomTasksText, m_roomTextGroup, m_roomGroups, px, py, slot);
    m_drawnLines = slot;
    if (m_inventory != nullptr) m_inventory->Render();
    // BlockInventory stays hidden in the layout and is drawn only here, over the inventory, when
    // the inventory is not shown.
    if (!m_inventoryShown && pBlockInventory != nullptr) {
        pBlockInventory->SetVisible(true);
        pBlockInventory->Render();
        pBlockInventory->SetVisible(false);
    }
    return true;
}

void CDialogSpyGamePanel::DrawTasks(GUI::Widget* notepadText, const std::string& textGroup,
                                    const std::vector<CFindItemsGroup>* groups, float& px, float& py,
                                    std::size_t& slot) {
    if (groups == nullptr || groups->empty()) return;
    aFont* font = notepadText->GetFont(true);
    if (font == nullptr) {
        LogOnce("CDialogSpyGamePanel. Notepad text '" + notepadText->GetName() + "' has no font: task lines not drawn");
        return;
    }
    auto* st = dynamic_cast<GUI::StaticText*>(notepadText);
    const float fontSize = notepadText->GetFontSize(true);
    const uint32_t color = st != nullptr ? st->GetNormalTextColor() : 0xFFFFFFFFu;
    const float spacing = st != nullptr ? st->GetLineSpacing() : 0.0f;
    font->setSize(fontSize);
    font->setColor(color);
    // The "- " prefix is drawn at px. The line's text starts after it, and its width is the
    // notepad text's width minus the dash.
    const float dash = std::trunc(font->getTextSize(u"- ").x);
    const int lineHeight = static_cast<int>(font->getNativeHeight() * font->getScale() + spacing);
    const int strikeOffset = lineHeight / 2 + 3;
    const float gap = std::trunc(spacing + 1.0f);
    const int16_t lineWidth = static_cast<int16_t>(notepadText->GetWidth() - static_cast<int>(dash));
    CResManager* res = CResManager::getSingletonPtr();
    aGDI* gdi = res != nullptr ? res->GetGDI() : nullptr;
    aLocaleServer* locale = Locale();

    for (const CFindItemsGroup& group : *groups) {
        if (group.visible == 0) continue;
        // A new kept line is made only when more groups are visible than ever before, and kept
        // lines are never freed.
        if (slot == m_lines.size()) {
            m_lines.emplace_back();
            m_lines.back().text = std::make_unique<GUI::StaticText>("ItemTasks");
            m_lines.back().text->Initialize();
            m_lines.back().text->SetHeight(256);
        }
        TaskLine& line = m_lines[slot++];
        GUI::StaticText& text = *line.text;
        // Settings first: a change of font or width lays the line out again, nothing else does.
        if (text.GetFont(true) != font) text.SetFont(font);
        if (text.GetFontSize(true) != fontSize) text.SetFontSize(fontSize);
        if (text.GetNormalTextColor() != color) text.SetNormalTextColor(color);
        if (text.GetLineSpacing() != spacing) text.SetLineSpacing(spacing);
        text.SetForceIntXY(true);
        if (text.GetWidth() != lineWidth) text.SetWidth(lineWidth);
        text.SetPosition(static_cast<int16_t>(dash + px), static_cast<int16_t>(py));

        // The empty name used for a group without items.
        static const std::string kNoItem;
        const std::string& first = group.items.empty() ? kNoItem : group.items.front().name;
        // The text is looked up again only when the line serves another group, or the count, the
        // names or the text group changed.
        if (line.group != &group || line.remaining != group.remaining || line.groupName != group.name ||
            line.firstItem != first || line.textGroupValue != textGroup) {
            line.group = &group;
            line.remaining = group.remaining;
            line.groupName = group.name;
            line.firstItem = first;
            line.textGroupValue = textGroup;
            // The key is the group name and the remaining count, with a finished group using count
            // 1: "coins" with 3 left is "coins_3", and done it is "coins_1". An unnamed group uses
            // its first item's name.
            const std::string key = group.name.empty()
                                        ? first
                                        : group.name + "_" + std::to_string(group.remaining == 0 ? 1 : group.remaining);
            const std::u16string* found = locale != nullptr ? locale->findString(key.c_str(), textGroup.c_str()) : nullptr;
            if (found != nullptr) {
                text.SetText(*found);
            } else {
                // A missing text is shown as "@" followed by its key.
                std::u16string missing(1, u'@');
                missing += string_utf8ToWide(key);
                text.SetText(missing);
            }
        }
        text.Update(0.0f);
        // The kept line shares this font object, so its size and colour are set again before the
        // dash is drawn.
        font->setSize(fontSize);
        font->setColor(color);
        font->drawText(px, py, u"- ", aFont::SNAP);
        text.Render();
        const float textHeight = text.GetTextHeight();
        // Finished groups are struck through in black, and the GDI colour is put back afterwards.
        if (group.remaining == 0 && lineHeight >= 1 && gdi != nullptr) {
            const uint32_t saved = gdi->m_color;
            gdi->m_color = 0xFF000000u;
            // One stroke per laid-out line (the text height over the line height would drop the
            // last line whenever the lines are spaced apart).
            const int n = text.GetLineCount();
            for (int k = 0; k < n; ++k) {
                const float y = static_cast<float>(k * lineHeight) + py + static_cast<float>(strikeOffset);
                gdi->drawLine(px, y, px + static_cast<float>(notepadText->GetWidth()), y);
            }
            gdi->m_color = saved;
        }
        // The next group starts below this one's measured text plus the gap.
        py += textHeight + gap;
    }
}

std::vector<CDialogSpyGamePanel::NotepadLine> CDialogSpyGamePanel::GetNotepadLines() {
    // Reads what the last render left: the headings come from their widgets, and the task lines
    // from the kept lines that m_drawnLines counts.
    std::vector<NotepadLine> out;
    const auto add = [&out](GUI::Widget* text, bool heading) {
        auto* st = dynamic_cast<GUI::StaticText*>(text);
        if (st == nullptr || !text->IsVisible(true) || text->GetText().empty()) return;
        const aRect screen = text->GetScreenRect();
        const float textHeight = st->GetTextHeight();
        // A heading is written from the top of its box, or lower when the box sets it lower.
        float top = static_cast<float>(screen.y);
        // Example: in a box 60 high with 40 of text, bottom formatting starts 20 lower and centred
        // formatting 10 lower.
        if (heading && st->GetVertFormatting() == GUI::FORMAT_BOTTOM) {
            top += static_cast<float>(screen.height) - textHeight;
        } else if (heading && st->GetVertFormatting() == GUI::FORMAT_CENTER) {
            top += (static_cast<float>(screen.height) - textHeight) / 2.0f;
        }
        out.push_back({text->GetText(), static_cast<float>(screen.x), top, static_cast<float>(screen.width), textHeight,
                       static_cast<float>(screen.y), static_cast<float>(screen.height), heading, false});
    };
    add(m_invTasksText, true);
    // When both headings are the same widget, it is listed once.
    if (m_roomTasksText != m_invTasksText) add(m_roomTasksText, true);
    for (std::size_t i = 0; i < m_drawnLines && i < m_lines.size(); ++i) {
        const TaskLine& line = m_lines[i];
        const float x = static_cast<float>(line.text->GetX()), y = static_cast<float>(line.text->GetY());
        const float h = line.text->GetTextHeight();
        // A task line's box is the text itself. Done requires the group to be still set, so lines
        // forgotten since the last render count as not done.
        out.push_back({line.text->GetText(), x, y, static_cast<float>(line.text->GetWidth()), h, y, h, false,
                       line.group != nullptr && line.remaining == 0});
    }
    return out;
}

aPayloadWriter& CDialogSpyGamePanel::SaveSelf(SaveLoadSystem&, aPayloadWriter& out) {
    auto visible = [](const GUI::Widget* w) { return w != nullptr && w->IsVisible(); };
    auto enabled = [](const GUI::Widget* w) { return w != nullptr && w->IsEnabled(); };
    // The order and types must match LoadSelf: seven values, then nine flags.
    out.writeFloat(m_glowPhase);
    out.writeInt(m_hintsCount);
    out.writeFlag(m_hintsAllowed);
    out.writeFlag(m_inventoryShown);
    out.writeFlag(evidencesGlow);
    out.writeFlag(cluesGlow);
    out.writeInt(m_score);
    out.writeFlag(visible(m_window));
    // Stored inverted: true means the block widget is hidden.
    out.writeFlag(!visible(pBlockWidget));
    // Back and Solve are saved from the buttons but restored on their panels.
    out.writeFlag(visible(pBack));
    out.writeFlag(visible(pSolve));
    out.writeFlag(enabled(pMap));
    out.writeFlag(enabled(pClues));
    out.writeFlag(enabled(pEvidences));
    out.writeFlag(visible(pArrowLeft));
    out.writeFlag(visible(pArrowRight));
    return out;
}

aPayloadReader& CDialogSpyGamePanel::LoadSelf(SaveLoadSystem&, aPayloadReader& in) {
    const float phase = in.readFloat();
    const int32_t hints = in.readInt();
    const bool allowed = in.readFlag();
    const bool inventoryShown = in.readFlag();
    const bool evidences = in.readFlag();
    const bool clues = in.readFlag();
    const int32_t score = in.readInt();
    // Every field is read before anything is applied, so a short or damaged block changes nothing.
    bool flags[9];
    for (bool& f : flags) f = in.readFlag();
    if (!in.ok()) {
        log_puts("CDialogSpyGamePanel::LoadSelf(). Damaged block, panel left as it was");
        return in;
    }
    // Task lists are not part of the record and are cleared.
    ClearTasks();
    // A phase outside 0 to 2 starts again at 0.
    m_glowPhase = phase >= 0.0f && phase < 2.0f ? phase : 0.0f;
    // SetHintsCount runs before m_hintsAllowed is loaded, so UpdateHintsButton runs again with the
    // loaded flag.
    SetHintsCount(hints);
    m_hintsAllowed = allowed;
    UpdateHintsButton();
    m_inventoryShown = inventoryShown;
    evidencesGlow = evidences;
    cluesGlow = clues;
    SetScore(score);
    // Show or Hide comes first, and the saved visibility of the parts is applied over it.
    if (flags[0]) {
        Show();
    } else {
        Hide();
    }
    auto setVisible = [](GUI::Widget* w, bool v) {
        if (w != nullptr) w->SetVisible(v);
    };
    auto setEnabled = [](GUI::Widget* w, bool v) {
        if (w != nullptr) w->SetEnabled(v);
    };
    setVisible(pBlockWidget, !flags[1]);
    setVisible(pBackBtnPanel, flags[2]);
    setVisible(pSolveBtnPanel, flags[3]);
    setEnabled(pMap, flags[4]);
    setEnabled(pClues, flags[5]);
    setEnabled(pEvidences, flags[6]);
    setVisible(pArrowLeft, flags[7]);
    setVisible(pArrowRight, flags[8]);
    return in;
}
