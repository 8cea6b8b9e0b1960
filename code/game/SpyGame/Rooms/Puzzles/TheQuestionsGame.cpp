/*
 * Runs a questioning puzzle: settings are read once when the room loads, and every Reset rebuilds
 * the cadets and the question panel from them. A press on a panel line goes from OnClick to Ask,
 * which may make a cadet react through React; the reaction's animation is held for kPauseTime,
 * then FrameMove plays its sound. A press on the reacting cadet shows his answer, and a press on
 * the answer hides it and calls RefreshList, which adds the follow-ups and drops the asked
 * question. FrameMove drives the timers: the wait after a cadet stops, the panel reopening, the
 * delayed refresh and the pause. SaveSelf and LoadSelf share one field order, and LoadSelf checks
 * the whole block before it assigns anything.
 */
#include "Rooms/Puzzles/TheQuestionsGame.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <string>

#include "Dialogs/CInGameInterface.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "Rooms/Generic/cGenericRooms.h"
#include "a_resmanager.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObject.h"
#include "platform/pf_time.h"
#include "sound/a_sound.h"
#include "util/a_log.h"
#include "util/a_random.h"
#include "util/a_string.h"

namespace {

// Delay before RefreshList when nobody reacts to a question; Ask sets it and FrameMove counts it
// down.
constexpr float kRefreshDelay = 2.0f;
// How long a reaction's animation stays paused before its sound plays and it moves.
constexpr float kPauseTime = 1.0f;
// The wait after a cadet's move before he stands still again (seconds): none up to a minute.
constexpr float kDefaultWait = 0.1f;
constexpr float kMaxWait = 60.0f;

// Question numbers separated by commas and/or blanks; nothing where a part is no whole 32-bit number.
std::optional<std::vector<int32_t>> questionNumbers(const std::string& text) {
    // Splits on commas, blanks and tabs. Empty parts are skipped, so "3,5 7" gives {3,5,7}. "3,x"
    // gives nothing, and so does a text holding only separators, because the result would be
    // empty.
    std::vector<std::string> parts;
    string_split(text, ", \t", parts);
    std::vector<int32_t> numbers;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        int32_t number = 0;
        if (!string_parseInt32(part.c_str(), number)) return std::nullopt;
        numbers.push_back(number);
    }
    if (numbers.empty()) return std::nullopt;
    return numbers;
}

}  // namespace

// canSolve starts true so the solve button works. The fader defaults set here are also copied by
// LoadSelf into the fader it loads into.
CTheQuestionsGame::CTheQuestionsGame() {
    m_propertys.canSolve = true;
    m_fader.m_defaultSpeed = std::bit_cast<float>(0x40555555u);
    m_fader.m_defaultFadeOut = true;
}

// A missing sound is skipped, so callers can pass whatever GetSound returned without checking it.
void CTheQuestionsGame::Play(aSound* sound) {
    if (sound != nullptr) sound->play(false, -1.0f, -2.0f);
}

// A missing animation counts as stopped, so FrameMove's wait starts at once for a cadet with
// nothing drawn.
bool CTheQuestionsGame::Stopped(const CSpyItem* animation) {
    return animation == nullptr || !animation->IsAnimPlaying();
}

// Starts, unpauses and shows the animation; a null one is ignored.
void CTheQuestionsGame::Restart(CSpyItem* animation) {
    if (animation == nullptr) return;
    animation->PlayAnim(true);
    animation->SetPaused(false, true);
    animation->SetVisible(true);
}

// ---- loading and set-up

void CTheQuestionsGame::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    // Does nothing until the room is still loading and its resources are done, so the call can
    // come again later.
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    m_completeSound = GetSound("soldier_puzzle_completed");
    // The panel of questions, the cadets and the questions are what the room is played with:
    // without one of them it stays as it is drawn. A list that lacks some of its numbers plays
    // with the others; only a list with none at all is missing.
    cRoomValues values(*this, m_roomIni);
    // Cadets exist when some "Cadet<n>" section is numbered from 0 up, or when "Cadet0" has
    // content.
    const bool cadets = HighestSection(values, "Cadet", 0) > 0 || values.Content("Cadet0");
    const bool questions = HighestSection(values, "Question", 1) > 0 || values.Content("Question1");
    ReadSettings(values);
    m_playable = cadets && questions && values.Playable();
    // Sound 0 goes with reactions 1 and 2; sounds 1 and 2 go with the two animations of reaction
    // 3.
    m_reactionSounds = {GetSound("soldier_reaction_1"), GetSound("soldier_reaction_2"), GetSound("soldier_reaction_3")};
}

void CTheQuestionsGame::Reset() {
    // Reset is ignored before the room is initialised. The base Reset runs first, then the items
    // are looked up, and only then are the cadets, the panel and the answer items rebuilt from the
    // stored settings.
    if (m_state < ROOM_INITED) return;
    m_propertys.canSolve = true;
    CRoomBase::Reset();
    m_spareItem = nullptr;
    m_highlight = nullptr;
    m_currentCadet = nullptr;
    m_completeItem = GetItem("PUZZLE_COMPLETE");
    m_msgCemetry = m_items.FindItem("MSG_CEMETRY");
    m_msgBloody = m_items.FindItem("MSG_BLOODY");
    m_refreshTimer = m_pauseTimer = m_waitTimer = 0.0f;
    m_currentQuestion = 0;
    m_lastRandom = -1;
    m_refreshPending = m_reopenPending = m_pausing = false;
    // Makes the first active FrameMove after a Reset open the panel.
    m_openPending = true;
    m_pendingSound = nullptr;
    m_fader.Clear();
    ReadCadets();
    ReadDialog();
    InitAnswerItems();
}

void CTheQuestionsGame::ReadSettings(cRoomValues& values) {
    // Without its settings the room takes every cadet it has, and a cadet answers after the
    // room's own wait.
    values.Section("Settings", {{"CadetsCount", std::to_string(HighestSection(values, "Cadet", 0))}, {"WaitAfterRequest", "0.1"}});
    // Cadets are numbered 0 to cadets-1. SectionCount keeps the count within the sections that
    // exist.
    const int32_t cadets = SectionCount(values, "CadetsCount", "Cadet", 0);
    m_waitAfterRequest = values.Float("WaitAfterRequest", kDefaultWait, 0.0f, kMaxWait);
    m_cadetPlaces.clear();
    for (int32_t i = 0; i < cadets; ++i) {
        // Optional selects the cadet's section when it exists, so the AniPos read comes from it. A
        // cadet with no section gets no place, so m_cadetPlaces may have gaps.
        if (values.Optional(("Cadet" + std::to_string(i)).c_str())) m_cadetPlaces[i] = values.Point("AniPos", aVector2{0.0f, 0.0f});
    }
    // The panel: its empty line, its three lines, its back and the questions it starts with.
    m_hasDialog = values.Content("Dialog");
    m_questionSettings.clear();
    m_startQuestions.clear();
    if (!m_hasDialog) return;
    // Need::Content marks the panel's values as required.
    m_emptyTextId = values.Text("EmptyStr", "", Need::Content);
    // Line names are read from TextItem1 to TextItem3, hence k + 1.
    for (std::size_t k = 0; k < m_textItemNames.size(); ++k) {
        m_textItemNames[k] = values.Item(("TextItem" + std::to_string(k + 1)).c_str(), "", Need::Content);
    }
    m_backItemName = values.Item("DialogBack", "", Need::Content);
    const int32_t questions = SectionCount(values, "Questions", "Question", 1);
    // The same parser serves as the value's check, so an accepted list is one questionNumbers
    // reads.
    const std::string start = values.Name("StartQuestionList", "", Need::Content, ValueKind::Number, "list of questions",
                                          [](const std::string& v) { return questionNumbers(v).has_value(); });
    if (!start.empty()) m_startQuestions = *questionNumbers(start);
    // Questions are numbered from 1; missing sections are skipped, so m_questionSettings may have
    // gaps.
    for (int32_t n = 1; n <= questions; ++n) {
        if (!values.Optional(("Question" + std::to_string(n)).c_str())) continue;
        // A question is asked by its text: one given none, or naming no text, leaves the questions the
        // others lead to unasked, and the room cannot be played. Without its answer it is asked and
        // answered by nothing.
        SQuestion q;
        q.question = values.Text("Q", "", Need::Content);
        if (q.question.empty()) continue;
        q.answer = values.Text("R", "");
        // Any number is accepted here. In Ask only 0 to 3 mean something: Reaction 4 is treated as
        // a reaction that found no cadet, so it is logged and the list refreshes after
        // kRefreshDelay.
        q.reaction = values.Int("Reaction", 0, INT32_MIN, INT32_MAX);
        const std::string followUps = values.Name("AddQ", "", Need::Optional, ValueKind::Number, "list of questions",
                                                  [](const std::string& v) { return questionNumbers(v).has_value(); });
        if (!followUps.empty()) q.followUps = *questionNumbers(followUps);
        m_questionSettings[n] = std::move(q);
    }
}

void CTheQuestionsGame::ReadCadets() {
    m_cadets.clear();
    // Places are walked in the map's number order, so m_cadets is ordered by cadet number.
    for (const auto& [i, pos] : m_cadetPlaces) {
        const std::string n = std::to_string(i);
        auto cadet = std::make_shared<structCadet>();
        cadet->number = i;
        for (int32_t a = 0; a < 4; ++a) {
            // Cadet 0 has only the idle animation "_0" and animation "_1"; React falls back to his
            // idle one for 2 and 3.
            if (i == 0 && a > 1) break;
            cadet->animation[static_cast<std::size_t>(a)] = GetItem("#H_K" + n + "_" + std::to_string(a));
        }
        // The idle animation is started and becomes the current one, with state 0.
        if (CSpyItem* idle = cadet->animation[0]) {
            Restart(idle);
            cadet->state = 0;
            cadet->current = idle;
        }
        for (CSpyItem* animation : cadet->animation) {
            // Every animation of the cadet stands at his AniPos.
            if (animation != nullptr) animation->SetPos(pos, true);
        }
        cadet->click = GetItem("#N_KADET" + n);
        // A cadet without a click item is dropped. CadetAt then counts positions, not numbers:
        // with places 0 to 3 and no "#N_KADET1", position 1 is cadet 2.
        if (cadet->click == nullptr) continue;
        cadet->bubble = GetItem("#N_KADET_R" + n);
        m_cadets.push_back(std::move(cadet));
    }
}

// With sections "Question1", "Question4" and "QuestionX", prefix "Question" and first 1, the
// result is 4; "QuestionX" is skipped.
int32_t CTheQuestionsGame::HighestSection(const cRoomValues& values, std::string_view prefix, int32_t first) const {
    int32_t have = 0;
    for (const std::string& name : values.SectionNames()) {
        // The name must be longer than the prefix, so a bare "Cadet" section is ignored.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        long long number = 0;
        const char* digits = name.c_str() + prefix.size();
        // All of the rest must be read as a number, and the number must not be below first. The
        // upper test keeps number - first + 1 within int32.
        if (string_readLong(digits, number) != std::strlen(digits) || number < first || number - first >= INT32_MAX) continue;
        have = std::max(have, static_cast<int32_t>(number - first + 1));
    }
    return have;
}

int32_t CTheQuestionsGame::SectionCount(cRoomValues& values, const char* key, std::string_view prefix, int32_t first) {
    // The count runs from 1 to the sections the room has (prefix + first up to the last number
    // present); without one, or with one outside that range, the room takes them all.
    const int32_t have = HighestSection(values, prefix, first);
    // The default is the highest section count, and the range is 1 up to it, or 0 to 0 when there
    // are no sections. With sections up to "Cadet3", a CadetsCount of 9 falls back to 4.
    const int32_t value = values.Int(key, have, std::min(have, 1), have);
    // Every cadet and every question has a section of its own: numbers that skip far beyond the
    // sections there are read no further than their count.
    const auto sections = static_cast<int32_t>(std::min<std::size_t>(values.SectionCount(), INT32_MAX));
    // With only "Question1" and "Question40" among 5 sections, the count of 40 is cut to 5.
    if (value <= sections) return value;
    // insert().second is true only the first time, so each key is logged once.
    if (m_countsLogged.insert(key).second) {
        genericrooms::LogRoom("CTheQuestionsGame::Reset", m_name,
                              std::string("\"") + key + "\" " + std::to_string(value) + " is more than the " +
                                  std::to_string(sections) + " sections of the settings, " + std::to_string(sections) +
                                  " taken");
    }
    return sections;
}

void CTheQuestionsGame::KeepKnownQuestions(std::vector<int32_t>& numbers, const char* list) {
    // Erases in place and logs each dropped number. m_questions must already be filled.
    std::erase_if(numbers, [&](int32_t number) {
        if (m_questions.count(number) != 0) return false;
        genericrooms::LogRoom("CTheQuestionsGame::Reset", m_name,
                              std::string(list) + " names no question " + std::to_string(number) + ", dropped");
        return true;
    });
}

void CTheQuestionsGame::ReadDialog() {
    m_dialogOpen = false;
    if (m_hasDialog) {
        // An empty id gives empty text without a lookup.
        m_emptyText = m_emptyTextId.empty() ? std::u16string() : GetText(m_emptyTextId);
        m_textItems.clear();
        m_highlights.clear();
        m_textFilled.clear();
        m_hoverIndex = -1;
        // Lines without an item are skipped. m_textItems, m_highlights and m_textFilled stay
        // parallel and may hold fewer than three entries.
        for (const std::string& name : m_textItemNames) {
            CSpyItem* item = name.empty() ? nullptr : GetItem(name);
            if (item == nullptr) continue;
            m_textItems.push_back(item);
            m_highlights.push_back(GetItem(name + "S"));
            m_textFilled.push_back(false);
            SetLineText(m_textItems.size() - 1, m_emptyText);
        }
        m_backItem = m_backItemName.empty() ? nullptr : GetItem(m_backItemName);
    }
    m_questions.clear();
    // The questions are copies of the settings, so play never changes what the next Reset reads.
    for (const auto& [n, settings] : m_questionSettings) m_questions[n] = std::make_shared<SQuestion>(settings);
    // Follow-ups checked once every question is known.
    for (auto& [n, q] : m_questions) KeepKnownQuestions(q->followUps, ("AddQ of question " + std::to_string(n)).c_str());
    m_questionList.clear();
    // The filtered start list is a copy, so the next Reset sees the settings' list again.
    std::vector<int32_t> start = m_startQuestions;
    KeepKnownQuestions(start, "StartQuestionList");
    m_questionList.assign(start.begin(), start.end());
    ShowListTexts();
}

void CTheQuestionsGame::InitAnswerItems() {
    m_responseItem = GetItem("#N_RESPONSE");
    m_responseText = GetItem("#N_RTEXT");
    m_answerBubble = nullptr;
    m_answerShown = false;
}

// ---- lookups

CTheQuestionsGame::structCadet* CTheQuestionsGame::CadetAt(std::size_t position) {
    // The cadets sit in a list, so the walk counts positions and returns null past the end.
    std::size_t i = 0;
    for (auto& cadet : m_cadets) {
        if (i++ == position) return cadet.get();
    }
    return nullptr;
}

// Looks a cadet up by his own number, which is what SaveSelf writes.
CTheQuestionsGame::structCadet* CTheQuestionsGame::CadetNumbered(int32_t number) {
    for (auto& cadet : m_cadets) {
        if (cadet->number == number) return cadet.get();
    }
    return nullptr;
}

const CTheQuestionsGame::SQuestion* CTheQuestionsGame::FindQuestion(int32_t number) const {
    const auto it = m_questions.find(number);
    return it != m_questions.end() ? it->second.get() : nullptr;
}

// ---- the dialog

void CTheQuestionsGame::OpenDialog(bool show) {
    // Nothing happens when the panel is already in that state, so repeated calls start no new
    // fades.
    if (m_dialogOpen == show) return;
    m_dialogOpen = show;
    // Without a back item only the flag changes and the lines are not faded.
    if (m_backItem == nullptr) return;
    // Direction 0 fades items in and 1 fades them out, here and in the other fader calls.
    const int32_t direction = show ? 0 : 1;
    m_fader.StartFade(m_backItem, direction);
    RemoveHighlight();
    for (CSpyItem* item : m_textItems) m_fader.StartFade(item, direction);
}

void CTheQuestionsGame::RemoveHighlight() {
    // Only highlights still visible are faded out. m_hoverIndex is reset with the highlight.
    if (m_highlight == nullptr) return;
    for (CSpyItem* s : m_highlights) {
        if (s != nullptr && s->IsVisible()) m_fader.StartFade(s, 1);
    }
    m_highlight = nullptr;
    m_hoverIndex = -1;
}

void CTheQuestionsGame::ShowAnswer(const structCadet& cadet, const std::string& answerId) {
    // Only one answer is shown at a time; a second call keeps the first bubble.
    if (m_answerShown) return;
    m_answerBubble = cadet.bubble;
    // A question without its answer is answered by nothing: there is no text to look up.
    if (m_responseText != nullptr) m_responseText->SetText(answerId.empty() ? std::u16string() : GetText(answerId));
    // The bubble stored here is the one HideAnswer fades out later.
    for (CSpyItem* item : {m_answerBubble, m_responseItem, m_responseText}) m_fader.StartFade(item, 0);
    m_answerShown = true;
}

void CTheQuestionsGame::HideAnswer() {
    if (!m_answerShown) return;
    // Fades out the same three items ShowAnswer faded in.
    for (CSpyItem* item : {m_answerBubble, m_responseItem, m_responseText}) m_fader.StartFade(item, 1);
    m_answerShown = false;
}

void CTheQuestionsGame::StartPause() {
    m_pausing = true;
    // Pausing the current animation holds the reaction; FrameMove ends the pause after kPauseTime.
    if (m_currentCadet != nullptr && m_currentCadet->current != nullptr) m_currentCadet->current->SetPaused(true, true);
    m_pauseTimer = kPauseTime;
}

void CTheQuestionsGame::SetLineText(std::size_t k, const std::u16string& text) {
    m_textItems[k]->SetText(text);
    // OnClick reads m_textFilled to tell if a line holds a question.
    m_textFilled[k] = !text.empty();
}

void CTheQuestionsGame::ShowListTexts() {
    // The list's first entries fill the lines in order. With list {2,5} and three lines, the lines
    // show question 2, question 5 and the empty text.
    auto entry = m_questionList.begin();
    for (std::size_t k = 0; k < m_textItems.size(); ++k) {
        // An entry that names no question also shows the empty text.
        const SQuestion* q = entry != m_questionList.end() ? FindQuestion(*entry) : nullptr;
        SetLineText(k, q != nullptr ? GetText(q->question) : m_emptyText);
        if (entry != m_questionList.end()) ++entry;
    }
}

void CTheQuestionsGame::RefreshList() {
    if (const SQuestion* q = FindQuestion(m_currentQuestion)) {
        // The follow-ups are added before the asked question is removed. With list {1,2,3} and
        // question 1 giving "4,5", the list becomes {1,2,3,4,5}, then {2,3,4,5}, and the lines
        // show 2, 3 and 4.
        m_questionList.insert(m_questionList.end(), q->followUps.begin(), q->followUps.end());
    }
    // Only the first occurrence of the asked question is removed.
    for (auto it = m_questionList.begin(); it != m_questionList.end(); ++it) {
        if (*it == m_currentQuestion) {
            m_questionList.erase(it);
            break;
        }
    }
    ShowListTexts();
    // FrameMove reopens the panel once no cadet is reacting and no answer is shown.
    if (!m_questionList.empty()) {
        m_reopenPending = true;
        return;
    }
    // An empty list completes the room: the complete item shows, the solve panel is hidden,
    // solving is turned off and the sound plays.
    if (m_completeItem != nullptr) m_completeItem->SetVisible(true);
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
    m_propertys.canSolve = false;
    Play(m_completeSound);
}

// ---- asking and reacting

bool CTheQuestionsGame::React(structCadet* cadet, int32_t animation, aSound* sound) {
    // A missing cadet returns false, so Ask logs the question and refreshes the list itself.
    if (cadet == nullptr) return false;
    m_currentCadet = cadet;
    m_pendingSound = sound;
    // The previous animation is hidden before the new one starts.
    if (cadet->current != nullptr) cadet->current->SetVisible(false);
    int32_t index = animation;
    CSpyItem* wanted = cadet->animation[static_cast<std::size_t>(animation)];
    // Cadet 0 has no animations 2 and 3, so he shows his idle one, which has state 0.
    if (wanted == nullptr && cadet->number == 0) {
        wanted = cadet->animation[0];
        index = 0;
    }
    if (wanted != nullptr) {
        Restart(wanted);
        cadet->state = index;
        cadet->current = wanted;
    }
    // The pause starts even when no animation was found, and the call still counts as a reaction.
    StartPause();
    return true;
}

void CTheQuestionsGame::Ask() {
    auto entry = m_questionList.begin();
    // OnClick calls this only after IndexIn has checked m_hoverIndex against the list.
    std::advance(entry, m_hoverIndex);
    m_currentQuestion = *entry;
    const SQuestion* q = FindQuestion(m_currentQuestion);
    OpenDialog(false);
    // The wait is counted only after the reaction's animation has stopped.
    m_waitTimer = m_waitAfterRequest;
    const int32_t reaction = q != nullptr ? q->reaction : 0;
    bool reacted = reaction == 0;
    if (reaction == 1 || reaction == 2) {
        // Reaction 1 takes position 0 and reaction 2 takes position 1, both with animation 1 and
        // the first sound.
        reacted = React(CadetAt(static_cast<std::size_t>(reaction - 1)), 1, m_reactionSounds[0]);
    } else if (reaction == 3 && m_cadets.size() > 2) {
        // A cadet after the first two, never the one before when there is a choice.
        const int32_t later = static_cast<int32_t>(m_cadets.size()) - 2;
        int32_t r = 0;
        // With one candidate, r stays 0 and the loop is skipped, since it could never draw a
        // different value.
        if (later > 1) {
            do {
                r = a_rand() % later;
            } while (r == m_lastRandom);
        }
        m_lastRandom = r;
        // The second draw, the choice of animation, comes after reseeding from the clock.
        a_srand(static_cast<uint32_t>(platform::tickMs()));
        const bool odd = (a_rand() & 1) != 0;
        // An odd draw gives animation 2 with sound 1; an even draw gives animation 3 with sound 2.
        reacted = React(CadetAt(static_cast<std::size_t>(2 + r)), odd ? 2 : 3, m_reactionSounds[odd ? 1 : 2]);
    }
    // Each question that finds no cadet is logged once. Reaction 3 with two cadets or fewer ends
    // up here too.
    if (!reacted && m_loggedQuestions.insert(m_currentQuestion).second) {
        genericrooms::LogRoom("CTheQuestionsGame::OnClick", m_name,
                              "question " + std::to_string(m_currentQuestion) + " has reaction " +
                                  std::to_string(reaction) + " and no cadet for it; nobody reacts");
    }
    // When nobody reacts, the list refreshes after kRefreshDelay without an answer, and the wait
    // is cleared.
    if (reaction == 0 || !reacted) {
        m_refreshTimer = kRefreshDelay;
        m_refreshPending = true;
        m_waitTimer = 0.0f;
    }
}

bool CTheQuestionsGame::PointerOnCadet(const structCadet& cadet) const {
    // An item under the pointer settles it first: the click item or any of his animations.
    if (m_focusedItem != nullptr) {
        if (m_focusedItem == cadet.click) return true;
        for (const CSpyItem* animation : cadet.animation) {
            if (animation != nullptr && m_focusedItem == animation) return true;
        }
    }
    // His click box holds him whatever of his figure is drawn under the pointer.
    const CSpyObject* box = cadet.click != nullptr && cadet.click->IsVisible() ? cadet.click->GetObject() : nullptr;
    // The pointer is clamped to int16 because Contains takes int16 coordinates.
    return box != nullptr && box->GetRect().Contains(static_cast<int16_t>(std::clamp<int32_t>(m_mouseX, INT16_MIN, INT16_MAX)),
                                                     static_cast<int16_t>(std::clamp<int32_t>(m_mouseY, INT16_MIN, INT16_MAX)));
}

void CTheQuestionsGame::OnClick(float dt) {
    // An unplayable room leaves every press to the base room.
    if (!m_playable) {
        CRoomBase::OnClick(dt);
        return;
    }
    // The cadet who stirs answers a press on him at any moment until the questions come back: while
    // he holds still, while he moves and while he waits after his move.
    if (m_mouseClicked && m_currentCadet != nullptr && !m_answerShown && PointerOnCadet(*m_currentCadet)) {
        const SQuestion* q = FindQuestion(m_currentQuestion);
        ShowAnswer(*m_currentCadet, q != nullptr ? q->answer : std::string());
        OpenDialog(false);
        return;
    }
    // With nothing under the pointer, the highlight is cleared only while no cadet is reacting.
    if (m_focusedItem == nullptr) {
        if (m_currentCadet == nullptr) RemoveHighlight();
        CRoomBase::OnClick(dt);
        return;
    }
    bool overQuestion = false;
    // Lines respond only while the panel is open and no message is showing.
    if (m_dialogOpen && (m_interface == nullptr || !m_interface->message.IsVisible())) {
        for (std::size_t k = 0; k < m_textItems.size(); ++k) {
            // The pointer is over a line when the line or its highlight (which may be drawn over
            // it) is the item under it.
            CSpyItem* s = m_highlights[k];
            const bool onLine = m_focusedItem == m_textItems[k] || (s != nullptr && m_focusedItem == s);
            // Empty lines never count as a question under the pointer.
            if (!onLine || !m_textFilled[k]) continue;
            overQuestion = true;
            // The line already highlighted stays as it is.
            if (s == m_highlight && s != nullptr) break;
            // A highlight still fading out is this line's again: the line under the pointer is the
            // one a press asks.
            if (s == nullptr) break;
            // The new line's highlight fades in and the previous one fades out.
            m_hoverIndex = static_cast<int32_t>(k);
            m_fader.StartFade(s, 0);
            if (m_highlight != nullptr) m_fader.StartFade(m_highlight, 1);
            m_highlight = s;
            // A press in the frame the pointer comes onto the line asks it at once.
            if (!m_mouseClicked) return;
            break;
        }
        if (!overQuestion) RemoveHighlight();
    }
    // A question can be asked only while no cadet is reacting and the hover index lies within the
    // list.
    if (m_mouseClicked && overQuestion && m_highlight != nullptr && m_currentCadet == nullptr &&
        IndexIn(m_hoverIndex, m_questionList.size())) {
        Ask();
        return;
    }
    // A press on any part of the shown answer hides it, clears the wait and refreshes the list.
    if (m_mouseClicked && m_answerShown &&
        (m_focusedItem == m_responseText || m_focusedItem == m_answerBubble || m_focusedItem == m_responseItem)) {
        HideAnswer();
        m_waitTimer = 0.0f;
        RefreshList();
        RemoveHighlight();
        const SQuestion* q = FindQuestion(m_currentQuestion);
        // These two question text ids also reveal their message items.
        if (q != nullptr && q->question == "TEXT_Q3" && m_msgCemetry != nullptr) m_msgCemetry->SetVisible(true);
        if (q != nullptr && q->question == "TEXT_Q7" && m_msgBloody != nullptr) m_msgBloody->SetVisible(true);
        return;
    }
    CRoomBase::OnClick(dt);
}

// ---- the frame

int32_t CTheQuestionsGame::FrameMove(float dt, bool frozen) {
    // Fades run on every active frame, even a frozen one.
    if (IsActive()) m_fader.Update(dt);
    // The game logic stops while frozen, in an unplayable room and once the complete item shows.
    if (IsActive() && !frozen && m_playable && (m_completeItem == nullptr || !m_completeItem->IsVisible())) {
        // The wait starts only after the pause ends and the animation has stopped. A wait of 0.1
        // lasts about 6 frames at 60 per second.
        if (m_currentCadet != nullptr && !m_pausing && Stopped(m_currentCadet->current)) {
            if (m_waitTimer > 0.0f) {
                m_waitTimer -= dt;
            } else {
                m_waitTimer = 0.0f;
                structCadet& cadet = *m_currentCadet;
                // The cadet goes back to idle and is released, then the panel is asked to reopen.
                if (cadet.current != nullptr) cadet.current->SetVisible(false);
                if (CSpyItem* idle = cadet.animation[0]) {
                    Restart(idle);
                    cadet.state = 0;
                    cadet.current = idle;
                }
                m_currentCadet = nullptr;
                m_reopenPending = true;
            }
        }
        // Reopening waits until no cadet reacts and no answer shows; with an empty list the panel
        // stays closed.
        if (m_reopenPending && m_currentCadet == nullptr && !m_answerShown) {
            m_reopenPending = false;
            if (!m_questionList.empty()) OpenDialog(true);
        }
        // Only questions that nobody reacted to set this timer.
        if (m_refreshPending) {
            if (m_refreshTimer > 0.0f) {
                m_refreshTimer -= dt;
            } else {
                m_refreshPending = false;
                RefreshList();
            }
        }
        if (m_pausing) {
            if (m_pauseTimer > 0.0f) {
                m_pauseTimer -= dt;
            } else {
                // At the end of the pause the held sound plays once and the animation resumes.
                m_pausing = false;
                Play(m_pendingSound);
                m_pendingSound = nullptr;
                if (m_currentCadet != nullptr && m_currentCadet->current != nullptr) {
                    m_currentCadet->current->SetPaused(false, true);
                }
            }
        }
        // Set by Reset, so the panel opens on the first frame the room is active.
        if (m_openPending) {
            m_openPending = false;
            OpenDialog(true);
        }
    }
    return CRoomBase::FrameMove(dt, frozen);
}

// ---- hints and solving

void CTheQuestionsGame::ShowHint() { ShowMessage("PUZZLE_HINT"); }

// A hint needs a playable room with questions left.
bool CTheQuestionsGame::IsHintAvailable() {
    // A finished room takes no more hints.
    return m_playable && !m_questionList.empty() && (m_completeItem == nullptr || !m_completeItem->IsVisible());
}

void CTheQuestionsGame::Solve() {
    CRoomBase::Solve();
    // Solving is turned off even if the room is already complete.
    m_propertys.canSolve = false;
    if (m_completeItem == nullptr || m_completeItem->IsVisible()) return;
    OpenDialog(false);
    HideAnswer();
    m_completeItem->SetVisible(true);
    Play(m_completeSound);
}

// ---- saving

aPayloadWriter& CTheQuestionsGame::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    // Cadet records have no count, so LoadSelf reads one for each cadet it has now. The field
    // order must match LoadSelf.
    for (const auto& cadet : m_cadets) {
        out.writeInt(cadet->number);
        out.writeInt(cadet->state);
        SaveItemRef(out, cadet->current);
    }
    out.writeFlag(m_dialogOpen);
    out.writeInt(static_cast<int32_t>(m_questionList.size()));
    for (int32_t n : m_questionList) out.writeInt(n);
    out.writeInt(m_hoverIndex);
    out.writeFlag(m_answerShown);
    SaveItemRef(out, m_answerBubble);
    SaveItemRef(out, m_spareItem);
    SaveItemRef(out, m_highlight);
    m_fader.Save(out, this);
    out.writeInt(m_currentQuestion);
    // kNoCadet stands for no current cadet.
    out.writeInt(m_currentCadet != nullptr ? m_currentCadet->number : kNoCadet);
    out.writeInt(m_lastRandom);
    out.writeFlag(m_refreshPending);
    out.writeFloat(m_refreshTimer);
    out.writeFlag(m_reopenPending);
    out.writeFlag(m_pausing);
    out.writeFloat(m_pauseTimer);
    out.writeFlag(m_openPending);
    out.writeFloat(m_waitTimer);
    return out;
}

aPayloadReader& CTheQuestionsGame::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    // A failed base record stops here, before the puzzle block is read.
    if (!in.ok()) return in;
    aPayloadReader block = TakePuzzleBlock(in);
    struct Entry {
        int32_t state = 0;
        CSpyItem* current = nullptr;
    };
    // Everything is read into temporaries first, so a rejected block leaves the room as it was.
    std::vector<Entry> entries;
    bool valid = true;
    for (const auto& cadet : m_cadets) {
        const int32_t number = block.readInt();
        Entry e;
        e.state = block.readInt();
        LoadItemRef(block, e.current);
        // A record must carry the number of the cadet at the same position and a state from 0 to
        // 3. Its current animation must be one of his own.
        valid = valid && number == cadet->number && e.state >= 0 && e.state <= 3;
        if (e.current != nullptr) {
            bool own = false;
            for (CSpyItem* a : cadet->animation) own = own || a == e.current;
            valid = valid && own;
        }
        entries.push_back(e);
    }
    const bool dialogOpen = block.readFlag();
    std::vector<int32_t> list;
    // The list must read, and every number in it must name a known question.
    if (!LoadIntVector(block, list)) valid = false;
    for (int32_t n : list) valid = valid && m_questions.count(n) != 0;
    const int32_t hover = block.readInt();
    // The hover index is -1 or within the lines the room has now.
    valid = valid && (hover == -1 || IndexIn(hover, m_textItems.size()));
    const bool answerShown = block.readFlag();
    CSpyItem* bubble = nullptr;
    CSpyItem* spare = nullptr;
    CSpyItem* highlight = nullptr;
    LoadItemRef(block, bubble);
    LoadItemRef(block, spare);
    LoadItemRef(block, highlight);
    // The bubble is a cadet's, the highlight a text item's; the spare reference stays empty.
    bool bubbleKnown = bubble == nullptr;
    for (const auto& cadet : m_cadets) bubbleKnown = bubbleKnown || cadet->bubble == bubble;
    bool highlightKnown = highlight == nullptr;
    for (CSpyItem* s : m_highlights) highlightKnown = highlightKnown || s == highlight;
    valid = valid && bubbleKnown && highlightKnown && spare == nullptr;
    // The temporary fader gets the room's defaults before Load, as the room's own fader has.
    cItemFader fader;
    fader.m_defaultSpeed = m_fader.m_defaultSpeed;
    fader.m_defaultFadeOut = m_fader.m_defaultFadeOut;
    fader.Load(block, cItemRefReader(m_items));
    const int32_t question = block.readInt();
    const int32_t cadetNumber = block.readInt();
    const int32_t lastRandom = block.readInt();
    const bool refreshPending = block.readFlag();
    const float refreshTimer = block.readFloat();
    const bool reopenPending = block.readFlag();
    const bool pausing = block.readFlag();
    const float pauseTimer = block.readFloat();
    const bool openPending = block.readFlag();
    const float waitTimer = block.readFloat();
    structCadet* current = cadetNumber == kNoCadet ? nullptr : CadetNumbered(cadetNumber);
    // The cadet number must be kNoCadet or match a cadet, and the timers and fade speed must be
    // finite.
    valid = valid && (cadetNumber == kNoCadet || current != nullptr) &&
            AllFinite({refreshTimer, pauseTimer, waitTimer, fader.m_defaultSpeed});
    // AcceptPuzzleBlock decides; when it rejects the block, nothing below is applied.
    if (!AcceptPuzzleBlock(*this, "CTheQuestionsGame::LoadSelf", block, valid)) return in;
    std::size_t i = 0;
    for (auto& cadet : m_cadets) {
        cadet->state = entries[i].state;
        cadet->current = entries[i].current;
        ++i;
    }
    m_dialogOpen = dialogOpen;
    m_questionList.assign(list.begin(), list.end());
    m_hoverIndex = hover;
    m_answerShown = answerShown;
    m_answerBubble = bubble;
    m_spareItem = spare;
    m_highlight = highlight;
    m_fader = fader;
    m_currentQuestion = question;
    m_currentCadet = current;
    m_lastRandom = lastRandom;
    m_refreshPending = refreshPending;
    m_refreshTimer = refreshTimer;
    m_reopenPending = reopenPending;
    m_pausing = pausing;
    m_pauseTimer = pauseTimer;
    m_openPending = openPending;
    m_waitTimer = waitTimer;
    m_pendingSound = nullptr;
    // The pending sound is not saved. It is rebuilt only while pausing, since it plays when the
    // pause ends: state 0 or 1 gives sound 0, 2 gives sound 1 and 3 gives sound 2.
    if (m_pausing && current != nullptr) {
        const int32_t state = current->state;
        // The sound the held reaction waits for: animation 1 (or cadet 0's idle stand-in) plays
        // the first, 2 and 3 their own.
        m_pendingSound = m_reactionSounds[static_cast<std::size_t>(state <= 1 ? 0 : state - 1)];
    }
    // The lines are refilled from the loaded list.
    ShowListTexts();
    return in;
}
