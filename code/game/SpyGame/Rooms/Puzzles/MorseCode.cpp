/*
 * Runs a two-stage Morse room. First the player taps out the message's Morse marks with a pencil,
 * one press per mark. After a pause a partner's pencil taps the answer's marks, and the player
 * then decodes the answer letter by letter by clicking each letter's code in the book's table.
 * AfterLoadInit reads the settings once. Reset builds letters from the message. Enter lays out the
 * letters, their marks and the table once. FrameMove drives the rewind after a wrong tap, the
 * partner's animation, hint taps, the talk balloons and the sound queue. m_tapStep counts the
 * marks done and is shared by taps, hints, decoding and drawing. Saves are validated as a whole
 * before any field is taken over.
 */
#include "Rooms/Puzzles/MorseCode.h"

#include <algorithm>
#include <cmath>

#include "Dialogs/CInGameInterface.h"
#include "Personages/CPersonage.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_application.h"
#include "a_input_server.h"
#include "cConvert.h"
#include "gfx/a_font.h"
#include "gui_server.h"
#include "items/CSpyItem.h"
#include "sound/a_sound.h"
#include "util/a_log.h"
#include "util/a_string.h"

namespace {

// Summed motion of a press above which it is a dash, below which a dot (exactly this is neither).
constexpr float kTapThreshold = 3.0f;
// A press held this long (game time from the press to the release) is a dash, dragged or not: at a
// low frame rate a drag may all fall into the press's own frame, whose motion does not count.
constexpr float kDashSeconds = 0.3f;
// Seconds per mark of the rewind after a wrong tap.
constexpr float kRewindStep = 0.15f;
// Seconds between the player's last tap and the partner's first.
constexpr float kPartnerPause = 2.0f;
// The longest step of the partner's tap, and of the balloons' talk and pause, in seconds; the
// fastest slide of the partner's pencil along a dash (pixels in 0.6 seconds).
constexpr float kLongestTap = 10.0f;
constexpr float kLongestTalk = 60.0f;
constexpr float kFastestDrag = 1000.0f;
// The deepest press of the pencil, in pixels (the pointer moves down with it while pressed).
constexpr int32_t kDeepestClick = 100;
// The largest size of the message's letters, and the largest zoom of the pencil in the hand.
constexpr float kLargestLetters = 100.0f;
constexpr float kLargestZoom = 10.0f;
// The room between two letters' marks, and the more between two words'.
constexpr float kLetterGap = 10.0f;
constexpr float kWordGap = 20.0f;
// The colour of marks the player has already tapped (index below m_tapStep). Marks not yet tapped
// keep their item's own colour.
constexpr uint32_t kTappedMarkColor = 0xFF000000u;

// Returns null while no application exists, so every caller checks the result before using the
// input server.
aInputServer* inputServer() { return g_application != nullptr ? g_application->getInputServer() : nullptr; }

// Returns null when no GUI server exists.
aFont* findFont(const std::string& name) {
    GUI::Server* gui = GUI::Server::getSingletonPtr();
    return gui != nullptr ? gui->GetFont(name) : nullptr;
}

}  // namespace

// m_transform maps an item's start position through the room's position and scale to screen
// coordinates. It is used whenever a pencil goes back to its home.
MorseCode::MorseCode() : m_transform(&m_pos, &m_scale) {
    m_propertys.canSolve = true;
    // Taps and decoding clicks are the room's own moves: the base adds no failure sound.
    m_propertys.showBadClickSigns = false;
}

MorseCode::~MorseCode() = default;

// ---- loading

void MorseCode::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    // The base class loads first. Settings are read only while the base leaves the room in its
    // freshly inited state.
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    if (m_state != ROOM_INITED) return;
    // Sections the room plays without, and keys of them: its own win item and sounds, and the
    // pencil, the partner's taps and the balloons as the room ships them.
    cRoomValues values(*this, m_roomIni);
    values.Section("OPTIONS", {{"winitem", "WIN_MORSE"}});
    const std::string win = values.Item("winitem", "WIN_MORSE");
    // An empty name leaves the room without a win item, and Win then shows nothing.
    m_winItem = win.empty() ? nullptr : GetItem(win);
    values.Section("SOUND", {{"sndot", "morse_dot"}, {"sndashe", "morse_dash"}});
    m_dotSound = values.Sound("sndot", "morse_dot");
    m_dashSound = values.Sound("sndashe", "morse_dash");
    m_bookItem = GetItem("BOOK");
    m_dotItem = GetItem("DOT");
    m_dashItem = GetItem("DASHE");
    m_pencilPlaceItem = GetItem("PENCIL_PLACE");
    m_pencilUpItem = GetItem("PENCIL_UP");
    m_pencilLayItem = GetItem("PENCIL_LAY");
    m_questionStart = m_items.FindItem("QUESTION_START");
    m_questionEnd = m_items.FindItem("QUESTION_END");
    // The message, the answer and the alphabet: without them there is nothing to tap or decode. The
    // letters' and the book's fonts and colours, and the alphabet's text names, are the room's own
    // where the section leaves them out.
    std::string message, answer;
    // The answer and the rest of the section are read only while the reader still counts the room
    // playable after the message, so a missing message skips them.
    if (values.Content("MORSE")) message = values.Text("string", "", Need::Content);
    if (values.Playable()) answer = values.Text("stringAnswer", "", Need::Content);
    if (values.Playable()) {
        values.Section("MORSE", {{"fontghost", "blair"},
                                 {"fontcolorlet", "FF404858"},
                                 {"fontcolorletdone", "FF2060C0"},
                                 {"fontforbook", "FF302418"},
                                 {"fontletsize", "0.5"},
                                 {"font", "main"},
                                 {"prefLetter", "ML"},
                                 {"prefCode", "MC"}});
        m_message = GetText(message);
        m_answer = GetText(answer);
        const std::string letterFont = values.Font("fontghost", "blair");
        m_letterFont = letterFont.empty() ? nullptr : findFont(letterFont);
        m_letterColor = values.Colour("fontcolorlet", 0xFF404858u);
        m_letterDoneColor = values.Colour("fontcolorletdone", 0xFF2060C0u);
        m_bookColor = values.Colour("fontforbook", 0xFF302418u);
        // The letter size is kept above zero and at most kLargestLetters. It is applied to the
        // font only while letters are measured or drawn.
        m_letterFontSize = values.Float("fontletsize", 0.5f, kAboveZero, kLargestLetters);
        // The alphabet, read while the section is at hand: without it nothing is decoded.
        m_morseTable.clear();
        // Fills m_morseTable with the alphabet's entries and keeps the font the table is drawn
        // with.
        m_bookFont = ::LoadMorseTable(values, m_name, false, m_morseTable).font;
    }
    // Every later stage checks this flag. Without content, Enter lays out nothing, the pencil
    // cannot be taken, and hints and Solve do nothing.
    m_hasContent = values.Playable();
    values.Section("PENCIL", {{"zoom", "1.15"}, {"drag", "10"}, {"clik", "6"}});
    m_pencilZoom = values.Float("zoom", 1.15f, kAboveZero, kLargestZoom);
    // The default written into the section is 10, while the fallback passed here is 0. The pencil
    // slides only by what the reader returns.
    m_pencilDrag = values.Float("drag", 0.0f, 0.0f, kFastestDrag);
    m_pencilClick = values.Int("clik", 0, 0, kDeepestClick);
    values.Section("TAP", {{"timed", "0.15"}, {"timeu", "0.3"}, {"timem", "0.6"}});
    // The three tap times are measured from the start of each partner mark, not from the previous
    // step. With 0.15, 0.3 and 0.6, a dot presses after 0.15 s and lifts after 0.3 s, while a dash
    // presses at 0.15 s, slides from 0.3 s to 0.6 s, and then lifts.
    m_timeDown = values.Float("timed", 0.0f, 0.0f, kLongestTap);
    m_timeUp = values.Float("timeu", 0.0f, 0.0f, kLongestTap);
    m_timeMove = values.Float("timem", 0.0f, 0.0f, kLongestTap);
    values.Section("TALK", {{"timetalk", "1.5"}, {"timepause", "2.5"}});
    m_timeTalk = values.Float("timetalk", 0.0f, 0.0f, kLongestTalk);
    m_timePause = values.Float("timepause", 0.0f, 0.0f, kLongestTalk);
    m_balloonShe = GetItem("BALLOON_SHE");
    m_balloonHe = GetItem("BALLOON_HE");
    m_watchSound = GetSound("morse_watch");
    m_writingSound = GetSound("morse_writting");
    // The column layout the book's table is arranged in by LayoutMorseTable.
    m_columns = FindMorseColumns(m_items);
}

// Appends one letter per UTF-16 unit, spaces included. It never clears, so callers empty m_letters
// (and m_marks) first.
void MorseCode::BuildLetters(const std::u16string& text) {
    for (char16_t c : text) {
        auto letter = std::make_shared<Letter>();
        letter->text.assign(1, c);
        m_letters.push_back(std::move(letter));
    }
}

void MorseCode::LayoutMorseTable() {
    // The returned size is kept for DrawMorseTable in RenderItems and is saved with the room.
    m_bookFontSize = ::LayoutMorseTable(m_morseTable, m_columns, m_bookFont, MorseLayoutStyle{true, true},
                                        "MorseCode::LayoutMorseTable", m_name);
}

// Places every letter and appends its marks to m_marks on the line below it. Each letter's markEnd
// is set to the count of marks up to and including its own, so the player's m_tapStep reaching
// markEnd means that letter is fully tapped.
void MorseCode::LayoutMessageLetters() {
    if (m_letters.empty()) return;
    const aVector2 start = m_questionStart != nullptr ? m_questionStart->GetPos() : m_pos;
    const float right = m_questionEnd != nullptr ? m_questionEnd->GetPos().x : m_pos.x + static_cast<float>(m_view.width);
    // Lines wrap back to the x of QUESTION_START, or to the room's x when that item is missing.
    const float lineStart = m_questionStart != nullptr ? m_questionStart->GetPos().x : m_pos.x;
    float size0 = 1.0f;
    if (m_letterFont != nullptr) {
        size0 = m_letterFont->getSize();
        // The font's own size is swapped for the letter size while measuring and restored at the
        // end.
        m_letterFont->setSize(m_letterFontSize);
    }
    // How far a letter's marks reach along a line (0 for a letter without a code).
    const auto marksWidth = [this](const Letter& letter) {
        const MorseTableEntry* entry = FindMorseEntry(m_morseTable, letter.text);
        float width = 0.0f;
        if (entry == nullptr) return width;
        for (char16_t c : entry->code) {
            const CSpyItem* item = c == u'.' ? m_dotItem : (c == u'-' ? m_dashItem : nullptr);
            // Each mark advances by 1.1 times its item's width: a 20-pixel dot takes 22 pixels.
            if (item != nullptr) width += 1.1f * item->GetWidth();
        }
        return width;
    };
    float cx = start.x;
    float cy = start.y;
    bool overflowLogged = false;
    std::vector<MorseMark> pending;
    for (std::size_t index = 0; index < m_letters.size(); ++index) {
        const std::shared_ptr<Letter>& letter = m_letters[index];
        // Zero without a font, in which case every line break stays on the same y.
        const float h = m_letterFont != nullptr ? m_letterFont->getTextSize(letter->text).y : 0.0f;
        const bool space = letter->text == u" ";
        // Words are kept whole: a word that does not fit the rest of its line starts the next one
        // (one longer than a whole line still breaks between its letters, below).
        const bool wordStart = !space && (index == 0 || m_letters[index - 1]->text == u" ");
        if (wordStart && cx != lineStart) {
            float width = 0.0f;
            for (std::size_t k = index; k < m_letters.size() && m_letters[k]->text != u" "; ++k) {
                const float w = marksWidth(*m_letters[k]);
                if (w > 0.0f) width += w + kLetterGap;
            }
            if (width > 0.0f && cx + width - kLetterGap > right) {
                cx = lineStart;
                cy += 1.6f * h;
            }
        }
        letter->x = cx;
        letter->y = cy;
        // A letter without a code keeps −1, which RenderItems always draws in the done colour.
        letter->markEnd = -1;
        // A space sets the words apart, except at the start of a line.
        if (space && cx != lineStart) cx += kWordGap;
        const MorseTableEntry* entry = FindMorseEntry(m_morseTable, letter->text);
        // A letter the table lacks (a space, for instance) gets no marks and moves cx no further.
        if (entry == nullptr) continue;
        // A letter that starts its line stays there even when its marks pass the bound.
        bool lineStarted = cx == lineStart;
        float mx = cx;
        // The marks sit 1.2 line heights below their letter's top.
        float my = cy + 1.2f * h;
        pending.clear();
        for (std::size_t i = 0; i < entry->code.size(); ++i) {
            const char16_t c = entry->code[i];
            CSpyItem* item = c == u'.' ? m_dotItem : (c == u'-' ? m_dashItem : nullptr);
            if (item == nullptr) continue;
            pending.push_back(MorseMark{mx, my, item});
            mx += 1.1f * item->GetWidth();
            // Marks that still end within the bound keep going. Past it, the letter either stays
            // (when it began its line) or restarts on a new line.
            if (mx <= right) continue;
            if (lineStarted) {
                if (!overflowLogged) {
                    log_printf("%s(). Room '%s', %s", "MorseCode::LayoutMessageLetters", m_name.c_str(),
                               "a letter's marks pass the right bound of a line of their own");
                    overflowLogged = true;
                }
                continue;
            }
            // The whole letter moves to a new line and its marks laid so far are dropped. Letters
            // never split their marks across lines.
            cx = lineStart;
            cy += 1.6f * h;
            letter->x = cx;
            letter->y = cy;
            pending.clear();
            mx = cx;
            my = cy + 1.2f * h;
            lineStarted = true;
            // Unsigned wrap: the loop's ++i turns this into 0, so the code is laid out again from
            // its start on the new line.
            i = static_cast<std::size_t>(-1);  // the code again from its first character
        }
        m_marks.insert(m_marks.end(), pending.begin(), pending.end());
        // Set only after the marks are committed, so markEnd counts every mark of this letter and
        // of those before it.
        letter->markEnd = static_cast<int32_t>(m_marks.size());
        // The next letter starts kLetterGap past the last mark.
        cx = mx + kLetterGap;
    }
    if (m_letterFont != nullptr) m_letterFont->setSize(size0);
}

// ---- entering and the frame

void MorseCode::Reset() {
    CRoomBase::Reset();
    // Rooms below the idle state keep their base reset only.
    if (m_state < ROOM_IDLE) return;
    // The next Enter lays out again from the message.
    m_layoutPending = true;
    m_allDecoded = m_playerTapDone = m_decodePhase = m_pressActive = m_rewinding = m_partnerTapping = m_hintTapping = false;
    m_letters.clear();
    m_marks.clear();
    BuildLetters(m_message);
    // Win turns Solve off. Reset gives the button back.
    if (!m_propertys.canSolve) {
        m_propertys.canSolve = true;
        Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, true);
    }
    m_talkTimer = 0.0f;
    m_decodeIndex = m_tapStep = m_partnerMarkIndex = 0;
    m_dragRight = m_sheTalks = true;
    SetItemVisible(m_balloonShe, false);
    SetItemVisible(m_balloonHe, false);
    // Drops queued tap sounds so none plays after the reset.
    m_soundQueue.Clear();
    SetItemVisible(m_dotItem, false);
    SetItemVisible(m_dashItem, false);
    m_dragX = m_dragY = 0.0f;
    m_rewindTimer = m_tapTimer = 0.0f;
    m_dotPhase = m_dashPhase = 0;
}

void MorseCode::Enter(CSpyItem* entryItem) {
    CRoomBase::Enter(entryItem);
    // Without its message the room stays as it is drawn.
    if (!m_layoutPending || !m_hasContent) return;
    // Letters first, because LayoutMessageLetters fills m_marks, which the check below reads.
    LayoutMessageLetters();
    LayoutMorseTable();
    m_layoutPending = false;
    // Example: a message of only spaces or unknown characters yields no marks, so the player's
    // stage ends at once and the partner follows after its pause.
    if (!m_playerTapDone && m_marks.empty()) {
        // Nothing to tap: the message counts as tapped.
        log_printf("%s(). Room '%s', %s", "MorseCode::Enter", m_name.c_str(), "the message gives no Morse mark");
        FinishPlayerTap();
    }
}

int32_t MorseCode::FrameMove(float dt, bool frozen) {
    // Nothing advances outside the active state. The base's FrameMove still runs.
    if (m_state == ROOM_ACTIVE) {
        // A rewind runs only during the player's own stage.
        if (m_rewinding && !m_playerTapDone) RewindSteps(dt);
        if (m_playerTapDone && !m_decodePhase) {
            if (m_partnerTapping) {
                AnimatePartnerTap(dt);
            } else {
                // Counts from FinishPlayerTap's reset timer. After kPartnerPause (2 s) the partner
                // starts.
                m_tapTimer += dt;
                if (m_tapTimer > kPartnerPause) StartPartnerTap();
            }
        }
        // True only on the frame the hinted mark is lifted. That mark then counts as the player's,
        // through AdvanceTapStep.
        if (m_hintTapping && AnimatePartnerTap(dt)) {
            m_hintTapping = false;
            AdvanceTapStep();
            if (m_pencilUpItem == nullptr) {
                log_printf("Error! there is not Pensil_up item! %s", m_name.c_str());
            } else if (m_pencilUpItem->IsVisible()) {
                m_pencilUpItem->SetVisible(false);
            }
            if (m_pencilLayItem != nullptr) {
                // Back on its tray unless the player holds it.
                if (!PencilInHand()) SetItemVisible(m_pencilLayItem, true);
                m_pencilLayItem->SetDisabled(false);
            }
        }
        if (!m_decodePhase) UpdateTalkBalloons(dt);
        PlaySoundQueue();
    }
    return CRoomBase::FrameMove(dt, frozen);
}

// ---- the pencil

bool MorseCode::ClickFocusedItem() {
    // Taking the tray pencil is allowed only while marks remain to tap and the room has content.
    // The held image is the raised pencil, and the system cursor is hidden.
    if (m_focusedItem != nullptr && m_focusedItem == m_pencilLayItem && !m_playerTapDone && m_hasContent) {
        m_pencilLayItem->SetVisible(false);
        SetCursorItem(m_pencilLayItem, m_pencilUpItem, nullptr);
        m_systemCursorInView = false;
        return true;
    }
    return CRoomBase::ClickFocusedItem();
}

bool MorseCode::OverPencilPlace() const {
    if (m_pencilPlaceItem == nullptr) return false;
    // The test point lies half the cursor image's width to the right of the pointer.
    const int32_t half = m_cursorImage != nullptr ? m_cursorImage->GetRoundedWidth() / 2 : 0;
    return GetItemObjectRect(m_pencilPlaceItem)
        .Contains(static_cast<int16_t>(m_mouseX + half), static_cast<int16_t>(m_mouseY));
}

void MorseCode::PutPencilBack() {
    if (m_pencilLayItem != nullptr) {
        // The tray pencil returns to its start position on screen before it is shown again.
        m_pencilLayItem->SetPos(m_transform.ToScreen(m_pencilLayItem->GetStartPos()), true);
        m_pencilLayItem->SetVisible(true);
    }
    SetCursorItem(nullptr, nullptr, nullptr);
    m_systemCursorInView = true;
    m_pressActive = false;
}

// Handles a press of the held pencil across frames. The first frame of a click starts it: a click
// over the tray puts the pencil back, while elsewhere it zooms the pencil and moves the pointer
// down by the click depth. The following frames add up held time and motion until release, when
// the pencil is restored and the tap is judged.
void MorseCode::OnClickWithCursorItem(float dt) {
    if (!PencilInHand() || m_playerTapDone) {
        CRoomBase::OnClickWithCursorItem(dt);
        return;
    }
    // While the partner taps a hint's mark the pencil in the hand waits.
    if (m_hintTapping) return;
    aInputServer* input = inputServer();
    if (m_pressActive && !m_rewinding) {
        // Held time builds up only on frames after the press's own frame, which is why
        // kDashSeconds exists.
        m_pressSeconds += dt;
        if (input != nullptr && input->isMouseButtonDown(0)) {
            int dx = 0;
            int dy = 0;
            input->getMouseMove(dx, dy);
            m_dragX += static_cast<float>(dx);
            m_dragY += static_cast<float>(dy);
            return;
        }
        SetCursorItem(nullptr, nullptr, nullptr);
        // The pencil is detached, set back to its start zoom and attached again as the cursor.
        if (m_pencilUpItem != nullptr) m_pencilUpItem->SetZoom(m_pencilUpItem->GetStartZoom(), false, false);
        SetCursorItem(m_pencilLayItem, m_pencilUpItem, nullptr);
        m_systemCursorInView = false;
        // Undoes the press's downward shift of the pointer.
        if (input != nullptr) input->setMousePos(m_mouseX, m_mouseY - m_pencilClick);
        JudgeTap();
        return;
    }
    // True only on a frame with a fresh click. Without a click the pencil just follows the
    // pointer.
    m_pressActive = m_mouseClicked;
    if (OverPencilPlace()) {
        if (m_pressActive) {
            PutPencilBack();
            return;
        }
    } else if (m_pressActive) {
        if (m_pencilUpItem != nullptr) m_pencilUpItem->SetZoom(aVector2{m_pencilZoom, m_pencilZoom}, false, false);
        if (input != nullptr) input->setMousePos(m_mouseX, m_mouseY + m_pencilClick);
    }
    // The press frame's own motion and time are discarded, so only later frames count.
    m_dragX = m_dragY = 0.0f;
    m_pressSeconds = 0.0f;
}

// ---- taps

void MorseCode::JudgeTap() {
    // Null when every mark is tapped, in which case every tap is rejected.
    const CSpyItem* wanted = IndexIn(m_tapStep, m_marks.size()) ? m_marks[static_cast<std::size_t>(m_tapStep)].item : nullptr;
    const float ax = std::fabs(m_dragX);
    const float ay = std::fabs(m_dragY);
    // Example: a release after 0.1 s with summed motion (2, −1) is a dot. Motion of exactly 3 on
    // one axis, held under 0.3 s, is neither a dash nor a dot and is rejected. A 0.3 s still press
    // is a dash.
    if (ax > kTapThreshold || ay > kTapThreshold || m_pressSeconds >= kDashSeconds) {
        if (wanted != nullptr && wanted->IsNamed("DASHE")) {
            AdvanceTapStep();
            m_soundQueue.Append(m_dashSound);
        } else {
            RejectTap();
        }
    } else if (ax < kTapThreshold && ay < kTapThreshold && wanted != nullptr && wanted->IsNamed("DOT")) {
        AdvanceTapStep();
        m_soundQueue.Append(m_dotSound);
    } else {
        RejectTap();
    }
    m_pressActive = false;
}

void MorseCode::AdvanceTapStep() {
    ++m_tapStep;
    // Equality, not "at least": the step reaches the mark count only through this call.
    if (m_tapStep == static_cast<int32_t>(m_marks.size())) FinishPlayerTap();
}

void MorseCode::FinishPlayerTap() {
    m_playerTapDone = true;
    // The held pencil is put back at its start and disabled, so it cannot be taken again for this
    // stage.
    if (m_cursorItem != nullptr) {
        m_cursorItem->SetPos(m_transform.ToScreen(m_cursorItem->GetStartPos()), true);
        m_cursorItem->SetVisible(true);
        m_cursorItem->SetDisabled(true);
    }
    UpdateHints();
    SetCursorItem(nullptr, nullptr, nullptr);
    m_tapTimer = 0.0f;
    m_systemCursorInView = true;
    // Any queued tap sounds not yet played are dropped.
    m_soundQueue.Clear();
    ShowMessage("ORVELA_WIN_TAP_MSG");
}

void MorseCode::RejectTap() {
    // Starts a rewind. RewindSteps then takes m_tapStep back to zero.
    m_rewinding = true;
    AddBadClickMark(m_mouseX, m_mouseY);
    m_rewindTimer = 0.0f;
}

// Takes one mark back every kRewindStep seconds until the step passes below zero. Example: from
// step 4, five steps make the rewind last about 0.75 s before it ends at step 0. Taps are not
// judged meanwhile.
void MorseCode::RewindSteps(float dt) {
    m_rewindTimer += dt;
    if (m_rewindTimer > kRewindStep) {
        --m_tapStep;
        m_rewindTimer = 0.0f;
    }
    if (m_tapStep < 0) {
        m_rewinding = false;
        m_tapStep = 0;
    }
}

// ---- the partner

void MorseCode::ShowPencilUpAtStart(bool onlyWhenHidden) {
    if (m_pencilUpItem == nullptr) {
        log_printf("Error! there is not Pensil_up item! %s", m_name.c_str());
        return;
    }
    // With the flag, a raised pencil already on show keeps its place.
    if (onlyWhenHidden && m_pencilUpItem->IsVisible()) return;
    m_pencilUpItem->SetPos(m_transform.ToScreen(m_pencilUpItem->GetStartPos()), true);
    m_pencilUpItem->SetVisible(true);
}

// Switches the room's letters to the answer and lays them out anew, then starts the partner's
// pencil on its first mark. A pencil in the player's hand goes back to the tray first, and the
// tray pencil is hidden and disabled while the partner taps.
void MorseCode::StartPartnerTap() {
    if (PencilInHand()) PutPencilBack();
    ShowMessage("ORVELA_COMP_START_TAP_MSG");
    m_letters.clear();
    m_marks.clear();
    SetItemVisible(m_dotItem, false);
    SetItemVisible(m_dashItem, false);
    BuildLetters(m_answer);
    LayoutMessageLetters();
    ShowPencilUpAtStart(false);
    if (m_pencilLayItem != nullptr) {
        SetItemVisible(m_pencilLayItem, false);
        m_pencilLayItem->SetDisabled(true);
    }
    m_tapTimer = 0.0f;
    m_partnerTapping = true;
    // The dt of 0 below only resets the phases. The first press waits for m_timeDown.
    m_decodePhase = false;
    m_partnerMarkIndex = 0;
    m_tapStep = 0;
    AnimatePartnerTap(0.0f);
}

// Advances the partner's pencil through one mark, for the partner's own stage or for a hint. It
// returns true only on the frame a mark is lifted. A dot presses then lifts; a dash presses,
// slides sideways, then lifts. Each lift moves to the next mark and restarts the timer.
bool MorseCode::AnimatePartnerTap(float dt) {
    // No mark left (also for an answer without marks): the partner is done.
    if (!IndexIn(m_partnerMarkIndex, m_marks.size())) {
        // At the end of a hint tap the partner's stage is not ended; only the hint stops.
        if (!m_hintTapping) {
            EndPartnerTap();
        } else {
            m_hintTapping = false;
        }
        return false;
    }
    m_tapTimer += dt;
    // A zero timer occurs only on a dt-0 call right after the timer was reset, as StartPartnerTap
    // and ShowHint make. The mark then starts from its first phase.
    if (m_tapTimer == 0.0f) m_dotPhase = m_dashPhase = 0;
    const MorseMark& mark = m_marks[static_cast<std::size_t>(m_partnerMarkIndex)];
    CSpyItem* pencil = m_pencilUpItem;
    const auto press = [&](aSound* sound) {
        if (pencil != nullptr) {
            pencil->SetZoom(aVector2{m_pencilZoom, m_pencilZoom}, false, false);
            const aVector2 p = pencil->GetPos();
            // The pencil drops by the click depth while pressed. The lift undoes exactly this
            // shift.
            pencil->SetPos(aVector2{p.x, p.y + static_cast<float>(m_pencilClick)}, true);
        }
        m_soundQueue.Append(sound);
    };
    const auto lift = [&]() {
        if (pencil != nullptr) {
            pencil->SetZoom(pencil->GetStartZoom(), false, false);
            const aVector2 p = pencil->GetPos();
            pencil->SetPos(aVector2{p.x, p.y - static_cast<float>(m_pencilClick)}, true);
        }
        ++m_partnerMarkIndex;
        m_tapTimer = 0.0f;
    };
    bool finished = false;
    if (mark.item != nullptr && mark.item->IsNamed("DOT")) {
        if (m_dotPhase == 0 && m_tapTimer > m_timeDown) {
            press(m_dotSound);
            m_dotPhase = 1;
        } else if (m_dotPhase == 1 && m_tapTimer > m_timeUp) {
            lift();
            m_dotPhase = 0;
            finished = true;
        }
    } else if (mark.item != nullptr && mark.item->IsNamed("DASHE")) {
        if (m_dashPhase == 0) {
            if (m_tapTimer > m_timeDown) {
                press(m_dashSound);
                m_dashPhase = 1;
            }
        } else if (m_dashPhase == 1) {
            if (m_tapTimer > m_timeUp && pencil != nullptr) {
                const aVector2 p = pencil->GetPos();
                // The slide moves m_pencilDrag pixels per 0.6 s. At 10 pixels and 60 frames a
                // second, that is about 0.28 pixels a frame.
                const float step = m_pencilDrag * dt / 0.6f;
                pencil->SetPos(aVector2{m_dragRight ? p.x + step : p.x - step, p.y}, true);
            }
            if (m_tapTimer > m_timeMove) {
                m_dashPhase = 2;
                // Dashes alternate their slide direction, so the pencil does not drift one way.
                m_dragRight = !m_dragRight;
            }
        } else if (m_tapTimer > m_timeMove) {
            // Phase 2 is entered only once the timer has passed m_timeMove, so the lift follows on
            // the next frame.
            lift();
            m_dashPhase = 0;
            finished = true;
        }
    }
    // Ends the partner's stage on the same frame its last mark is lifted.
    if (m_partnerMarkIndex >= static_cast<int32_t>(m_marks.size()) && !m_hintTapping) EndPartnerTap();
    return finished;
}

void MorseCode::EndPartnerTap() {
    // Stops FrameMove's partner and balloon updates and enables decoding clicks in OnClick. The
    // book and the tray pencil are shown, while the raised pencil and the balloons are hidden.
    m_decodePhase = true;
    SetItemVisible(m_bookItem, true);
    SetItemVisible(m_pencilUpItem, false);
    SetItemVisible(m_balloonShe, false);
    SetItemVisible(m_balloonHe, false);
    SetItemVisible(m_pencilLayItem, true);
    ShowMessage("ORVELA_COMP_END_TAP_MSG");
    if (CPersonage* personage = Services().Personage()) personage->ChangeRoomInfo(m_name, "RoomTask", "ROOM_TASK2");
    RefreshForPersonage();
    m_soundQueue.Clear();
    // Letters before the first one with a code are decoded at once. An answer without coded
    // letters wins here.
    DecodeLettersWithoutEntry();
}

void MorseCode::UpdateTalkBalloons(float dt) {
    // One cycle shows nothing for m_timePause seconds, then the current speaker's balloon for
    // m_timeTalk seconds. The speaker then switches. With 2.5 and 1.5, a balloon shows from 2.5 s
    // to 4 s of each cycle.
    m_talkTimer += dt;
    CSpyItem* talking = m_sheTalks ? m_balloonShe : m_balloonHe;
    if (m_talkTimer > m_timePause && m_talkTimer < m_timePause + m_timeTalk) {
        if (talking != nullptr && !talking->IsVisible()) {
            talking->SetText(u"Blah-blah");
            talking->SetVisible(true);
        }
    } else if (m_talkTimer > m_timePause + m_timeTalk) {
        m_sheTalks = !m_sheTalks;
        SetItemVisible(m_balloonShe, false);
        SetItemVisible(m_balloonHe, false);
        m_talkTimer = 0.0f;
    }
}

// ---- decoding

void MorseCode::OnClick(float dt) {
    CRoomBase::OnClick(dt);
    // Decoding clicks count only in the decode stage, before the win, on the frame of a fresh
    // click.
    if (!m_decodePhase || m_allDecoded || !m_mouseClicked) return;
    const auto x = static_cast<int16_t>(m_mouseX);
    const auto y = static_cast<int16_t>(m_mouseY);
    if (IndexIn(m_decodeIndex, m_letters.size())) {
        const MorseTableEntry* entry = FindMorseEntry(m_morseTable, m_letters[static_cast<std::size_t>(m_decodeIndex)]->text);
        // Only the current letter's table entry counts, so letters are decoded strictly in order.
        if (entry != nullptr && entry->rect.Contains(x, y)) {
            DecodeNextLetter();
            return;
        }
    }
    // A click elsewhere on the book is marked as wrong. Clicks outside the book are ignored.
    if (m_bookItem != nullptr && GetItemObjectRect(m_bookItem).Contains(x, y)) AddBadClickMark(m_mouseX, m_mouseY);
}

void MorseCode::DecodeNextLetter() {
    if (m_letters.empty()) {
        // Reached through Solve when the answer has no letters.
        m_allDecoded = true;
        return;
    }
    if (!IndexIn(m_decodeIndex, m_letters.size())) return;
    Letter& letter = *m_letters[static_cast<std::size_t>(m_decodeIndex)];
    letter.decoded = true;
    // Moves the colour boundary past this letter's marks, so RenderItems draws it as done.
    if (letter.markEnd >= 0) m_tapStep = letter.markEnd;
    ++m_decodeIndex;
    DecodeLettersWithoutEntry();
}

// Skips the letters the table lacks, such as spaces. Once the index passes the last letter it
// wins, but only once.
void MorseCode::DecodeLettersWithoutEntry() {
    // A letter without a table entry has nothing to click: it is decoded as soon as it is current.
    while (IndexIn(m_decodeIndex, m_letters.size())) {
        Letter& letter = *m_letters[static_cast<std::size_t>(m_decodeIndex)];
        if (FindMorseEntry(m_morseTable, letter.text) != nullptr) return;
        letter.decoded = true;
        ++m_decodeIndex;
    }
    if (!m_allDecoded) Win();
}

void MorseCode::Win() {
    // Set first so that DecodeLettersWithoutEntry cannot call Win a second time.
    m_allDecoded = true;
    SetItemVisible(m_winItem, true);
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
    ShowMessage("ORVELA_WIN_DECOD_MSG");
}

// ---- hints and Solve

void MorseCode::ShowHint() {
    bool applied = false;
    // During the player's stage, the partner taps the mark the player is due at. Its lift then
    // advances the player's step in FrameMove.
    if (!m_playerTapDone && !m_rewinding && IndexIn(m_tapStep, m_marks.size())) {
        // A pencil in the player's hand stays there: the partner taps the next mark, the pencil in
        // the hand waits (a press it had begun is dropped) and taps on afterwards.
        m_pressActive = false;
        ShowPencilUpAtStart(true);
        if (m_pencilLayItem != nullptr) {
            SetItemVisible(m_pencilLayItem, false);
            m_pencilLayItem->SetDisabled(true);
        }
        m_tapTimer = 0.0f;
        m_hintTapping = true;
        // The partner starts at the player's current mark, not at its own last index.
        m_partnerMarkIndex = m_tapStep;
        AnimatePartnerTap(0.0f);
        applied = true;
    } else if (m_decodePhase && !m_allDecoded) {
        DecodeNextLetter();
        applied = true;
    }
    UpdateHints();
    // A hint with no stage to apply to is given back to the panel's count.
    if (!applied && m_interface != nullptr) m_interface->panel.SetHintsCount(m_interface->panel.GetHintsCount() + 1);
}

bool MorseCode::IsHintAvailable() {
    // Hints are withheld while a hint mark is being tapped, without content, and while the partner
    // taps its own stage.
    if (m_hintTapping || !m_hasContent) return false;
    if (m_partnerTapping && !m_decodePhase) return false;
    return !m_allDecoded;
}

void MorseCode::Solve() {
    // Counted even when the room has nothing to solve.
    ++m_solveCount;
    // Nothing to solve without the message.
    if (!m_hasContent) return;
    if (!m_playerTapDone) {
        StartPartnerTap();
        // Set after StartPartnerTap, which must first switch the letters to the answer.
        m_playerTapDone = true;
    }
    if (!m_decodePhase) {
        // Every answer mark is counted as tapped, so all of them are drawn.
        m_partnerMarkIndex = static_cast<int32_t>(m_marks.size());
        EndPartnerTap();
    }
    // Each call decodes one letter and skips the ones the table lacks. letters.size()+1 calls are
    // enough to reach Win.
    for (std::size_t i = 0; i <= m_letters.size() && !m_allDecoded; ++i) DecodeNextLetter();
}

// ---- drawing

void MorseCode::SetItemVisible(CSpyItem* item, bool visible) {
    // Null items are ignored, and visibility is set only when it changes.
    if (item != nullptr && item->IsVisible() != visible) item->SetVisible(visible);
}

void MorseCode::RenderItems() {
    // 1.-2. The partner's pencil goes on top of everything the room draws.
    const bool pencilApart = m_pencilUpItem != nullptr && m_pencilUpItem->IsVisible() && !PencilInHand();
    RenderItemsExcept(pencilApart ? m_pencilUpItem : nullptr);
    // 3. The book's table.
    if (m_decodePhase) DrawMorseTable(m_morseTable, m_bookFont, m_bookFontSize, m_bookColor, m_alpha);
    // 4. A faint pencil where it would be put back.
    if (PencilInHand() && OverPencilPlace()) {
        // A quarter-opacity copy of the tray pencil shows where a click would put it back.
        m_pencilLayItem->RenderAt(m_transform.ToScreen(m_pencilLayItem->GetStartPos()),
                                  c_colorWithAlpha(m_pencilLayItem->GetColor(), m_alpha * 0.25f));
    }
    // 5. Letters: all of them before the partner starts, afterwards only the decoded ones.
    const bool partnerStarted = m_playerTapDone && m_partnerTapping;
    if (m_letterFont != nullptr) {
        const float size0 = m_letterFont->getSize();
        const uint32_t color0 = m_letterFont->getColor();
        m_letterFont->setSize(m_letterFontSize);
        for (const std::shared_ptr<Letter>& letter : m_letters) {
            if (partnerStarted && !(m_decodePhase && letter->decoded)) continue;
            // Example: with m_tapStep 5, letters whose markEnd is at most 5 take the done colour,
            // while a letter ending at mark 7 keeps the plain one.
            const uint32_t color = letter->markEnd <= m_tapStep ? m_letterDoneColor : m_letterColor;
            m_letterFont->setColor(c_colorWithAlpha(color, m_alpha));
            m_letterFont->drawText(letter->x, letter->y, letter->text, aFont::SNAP);
        }
        m_letterFont->setSize(size0);
        m_letterFont->setColor(color0);
    }
    // 6. Marks: the partner's only as far as it has tapped.
    const std::size_t shown = partnerStarted ? std::min(m_marks.size(), static_cast<std::size_t>(std::max(m_partnerMarkIndex, 0)))
                                             : m_marks.size();
    for (std::size_t i = 0; i < shown; ++i) {
        const MorseMark& mark = m_marks[i];
        if (mark.item == nullptr) continue;
        const bool tapped = static_cast<int32_t>(i) < m_tapStep;
        DrawMorseMark(mark, tapped ? kTappedMarkColor : mark.item->GetColor(), tapped);
    }
    // 7.
    if (pencilApart) m_pencilUpItem->RenderAsVisible(true);
}

// ---- the save block

aPayloadWriter& MorseCode::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    // With the layout pending, only this flag is written. Loading then leaves the room to be laid
    // out on Enter.
    out.writeFlag(m_layoutPending);
    if (m_layoutPending) return out;
    out.writeFlag(m_allDecoded);
    out.writeFlag(m_playerTapDone);
    out.writeFlag(m_decodePhase);
    out.writeFlag(m_pressActive);
    out.writeFlag(m_partnerTapping);
    out.writeFloat(m_dragX);
    out.writeFloat(m_dragY);
    out.writeCount(m_letters.size());
    for (const std::shared_ptr<Letter>& letter : m_letters) {
        out.writeWString(letter->text);
        out.writeInt(letter->markEnd);
        out.writeFlag(letter->decoded);
        out.writeFloat(letter->x);
        out.writeFloat(letter->y);
    }
    // The table's clicked rectangles are saved, because they come from layout, not from the
    // settings.
    SaveMorseTableRects(out, m_morseTable);
    SaveMorseMarks(out, m_marks);
    out.writeFloat(m_bookFontSize);
    out.writeInt(m_decodeIndex);
    out.writeInt(m_tapStep);
    out.writeFlag(m_rewinding);
    out.writeFloat(m_tapTimer);
    out.writeInt(m_dotPhase);
    out.writeInt(m_dashPhase);
    out.writeFlag(m_dragRight);
    out.writeInt(m_partnerMarkIndex);
    out.writeFlag(m_sheTalks);
    out.writeFloat(m_talkTimer);
    // Only the queue's position is saved. LoadSelf rebuilds its sounds from the tapped marks.
    out.writeInt(m_soundQueue.index);
    out.writeFlag(m_soundQueue.started);
    out.writeFlag(m_hintTapping);
    SaveSoundState(out, &m_watchSound);
    SaveSoundState(out, &m_writingSound);
    return out;
}

aPayloadReader& MorseCode::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    // The room answers its own clicks, whatever the flag of an older save says.
    m_propertys.showBadClickSigns = false;
    if (!in.ok()) return in;
    // Every value is first read into locals. The room's fields change only after AcceptPuzzleBlock
    // accepts the whole block.
    aPayloadReader block = TakePuzzleBlock(in);
    const bool layoutPending = block.readFlag();
    if (layoutPending) {
        if (AcceptPuzzleBlock(*this, "MorseCode::LoadSelf", block, true)) m_layoutPending = true;
        return in;
    }
    const bool allDecoded = block.readFlag();
    const bool playerTapDone = block.readFlag();
    const bool decodePhase = block.readFlag();
    const bool pressActive = block.readFlag();
    const bool partnerTapping = block.readFlag();
    const float dragX = block.readFloat();
    const float dragY = block.readFloat();
    bool valid = AllFinite({dragX, dragY});

    // The letters are those of the answer once the partner has started, else those of the message.
    const std::u16string& text = playerTapDone && partnerTapping ? m_answer : m_message;
    // A letter: its character and closing zero, markEnd, decoded, x, y.
    const uint32_t letterCount = block.readCount(15);
    // The count must equal the text's length, and each letter must match its character in order.
    valid = valid && letterCount == text.size();
    std::vector<Letter> letters;
    for (uint32_t i = 0; i < letterCount && block.ok(); ++i) {
        Letter l;
        l.text = block.readWString();
        l.markEnd = block.readInt();
        l.decoded = block.readFlag();
        l.x = block.readFloat();
        l.y = block.readFloat();
        // markEnd may be −1 (a letter without a code), and below it checks that it is at most the
        // mark count.
        valid = valid && i < text.size() && l.text == std::u16string(1, text[i]) && l.markEnd >= -1 && AllFinite({l.x, l.y});
        letters.push_back(std::move(l));
    }
    std::vector<aRect> rects;
    valid = ReadMorseTableRects(block, m_morseTable, rects) && valid;
    std::vector<MorseMark> marks;
    ReadMorseMarks(*this, block, marks);
    for (const MorseMark& m : marks) {
        // Marks may only use this room's dot and dash items.
        valid = valid && m.item != nullptr && (m.item == m_dotItem || m.item == m_dashItem) && AllFinite({m.x, m.y});
    }
    for (const Letter& l : letters) valid = valid && l.markEnd <= static_cast<int32_t>(marks.size());
    const float bookFontSize = block.readFloat();
    const int32_t decodeIndex = block.readInt();
    const int32_t tapStep = block.readInt();
    const bool rewinding = block.readFlag();
    const float tapTimer = block.readFloat();
    const int32_t dotPhase = block.readInt();
    const int32_t dashPhase = block.readInt();
    const bool dragRight = block.readFlag();
    const int32_t partnerMarkIndex = block.readInt();
    const bool sheTalks = block.readFlag();
    const float talkTimer = block.readFloat();
    const int32_t soundQueueIndex = block.readInt();
    const bool soundQueueStarted = block.readFlag();
    const bool hintTapping = block.readFlag();
    const SoundBlock watch = ReadSoundBlock(block);
    const SoundBlock writing = ReadSoundBlock(block);
    // The index may equal the size, meaning everything is past.
    const auto within = [](int32_t index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) <= size; };
    // Phase limits follow AnimatePartnerTap: a dot uses phases 0–1, a dash 0–2.
    valid = valid && AllFinite({bookFontSize, tapTimer, talkTimer}) && bookFontSize > 0.0f &&
            within(decodeIndex, letters.size()) && within(tapStep, marks.size()) &&
            within(partnerMarkIndex, marks.size()) && soundQueueIndex >= 0 && dotPhase >= 0 && dotPhase <= 1 &&
            dashPhase >= 0 && dashPhase <= 2 && SoundBlockFinite(watch) && SoundBlockFinite(writing);
    if (!AcceptPuzzleBlock(*this, "MorseCode::LoadSelf", block, valid)) return in;

    m_layoutPending = false;
    m_allDecoded = allDecoded;
    m_playerTapDone = playerTapDone;
    m_decodePhase = decodePhase;
    m_pressActive = pressActive;
    m_partnerTapping = partnerTapping;
    m_dragX = dragX;
    m_dragY = dragY;
    m_letters.clear();
    for (Letter& l : letters) m_letters.push_back(std::make_shared<Letter>(std::move(l)));
    ApplyMorseTableRects(m_morseTable, rects);
    m_marks = std::move(marks);
    m_bookFontSize = bookFontSize;
    m_decodeIndex = decodeIndex;
    m_tapStep = tapStep;
    m_rewinding = rewinding;
    m_tapTimer = tapTimer;
    m_dotPhase = dotPhase;
    m_dashPhase = dashPhase;
    m_dragRight = dragRight;
    m_partnerMarkIndex = partnerMarkIndex;
    m_sheTalks = sheTalks;
    m_talkTimer = talkTimer;
    // The queue again from the tapped marks; an index past it counts as played.
    m_soundQueue.Clear();
    // One sound per tapped mark, in order, so the saved index resumes at the same place.
    for (std::size_t i = 0; i < m_marks.size() && static_cast<int32_t>(i) < m_tapStep; ++i) {
        if (m_marks[i].item == m_dotItem) m_soundQueue.Append(m_dotSound);
        if (m_marks[i].item == m_dashItem) m_soundQueue.Append(m_dashSound);
    }
    m_soundQueue.index = soundQueueIndex;
    m_soundQueue.started = soundQueueStarted;
    m_hintTapping = hintTapping;
    // The looping sounds take back their saved state only when the save holds it and the room has
    // the sound.
    if (watch.present && m_watchSound != nullptr) sound_applyState(*m_watchSound, watch.state);
    if (writing.present && m_writingSound != nullptr) sound_applyState(*m_writingSound, writing.state);
    return in;
}
