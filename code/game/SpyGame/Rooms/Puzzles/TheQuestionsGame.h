#pragma once

// The cadet questioning room: a small dialog-tree engine. A panel offers the first three questions
// of the question list; a picked question closes the panel and no cadet, a given cadet or a random
// later cadet reacts (an animation held for a second, then its sound). Clicking the reacting cadet
// opens his answer in a bubble; closing the bubble adds the question's follow-ups, removes it and
// reopens the panel. When no question is left the room is complete. The counts "CadetsCount" and
// "Questions" run from 1 up to the sections the settings hold ("Cadet0".., "Question1".., up to the
// last number present), which are also their default; a count or a wait that does not read as one,
// or lies outside its range, keeps its default with a line in the log.
//
// room.ini:
//   [Settings] CadetsCount, WaitAfterRequest (seconds, 0.1; 0 to 60)
//   [Cadet<i>] AniPos = "x y": where the cadet's animations stand
//   [Dialog]   EmptyStr, TextItem1..3, DialogBack, Questions, StartQuestionList
//   [Question<n>] Q, R (text ids), Reaction (0 nobody, 1 first cadet, 2 second, 3 a random later
//              cadet), AddQ (follow-up numbers)
// Items: per cadet "#H_K<i>_0".."#H_K<i>_3", "#N_KADET<i>", "#N_KADET_R<i>"; the text items and their
// "S" highlights; the panel background; "#N_RESPONSE", "#N_RTEXT", "PUZZLE_COMPLETE", optionally
// "MSG_CEMETRY" and "MSG_BLOODY". Sounds: "soldier_puzzle_completed", "soldier_reaction_1..3".
//
// Block after the base record: per cadet (no count) number, state, current animation; dialog open,
// question list (count, numbers), hover index; answer shown, bubble, an empty reference, highlight;
// the fader; current question, current cadet's number (1980 for none), last random, refresh
// pending, refresh timer, reopen pending, pausing, pause timer, open pending, wait timer.

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cItemFader.h"

class aSound;
class cRoomValues;
class CSpyItem;

class CTheQuestionsGame : public CRoomBase {
public:
    struct structCadet {
        int32_t number = 0;
        int32_t state = 0;
        CSpyItem* current = nullptr;
        std::array<CSpyItem*, 4> animation{};
        CSpyItem* click = nullptr;
        CSpyItem* bubble = nullptr;  // "#N_KADET_R" + number, looked up with the cadet
    };
    struct SQuestion {
        std::string question;
        std::string answer;
        std::vector<int32_t> followUps;
        int32_t reaction = 0;
    };

    // The saved number of "no cadet".
    static constexpr int32_t kNoCadet = 1980;

    CTheQuestionsGame();
    ~CTheQuestionsGame() override = default;

    static const char* GetClassStaticName() { return "TheQuestionsGame"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    int32_t FrameMove(float dt, bool frozen) override;
    void Solve() override;
    void ShowHint() override;
    bool IsHintAvailable() override;
    void OnClick(float dt) override;

    // Read-only views for the tests.
    const std::list<std::shared_ptr<structCadet>>& GetCadets() const { return m_cadets; }
    const std::map<int32_t, std::shared_ptr<SQuestion>>& GetQuestions() const { return m_questions; }
    const std::list<int32_t>& GetQuestionList() const { return m_questionList; }
    const std::vector<CSpyItem*>& GetTextItems() const { return m_textItems; }
    bool IsDialogOpen() const { return m_dialogOpen; }
    bool IsAnswerShown() const { return m_answerShown; }
    int32_t GetHoverIndex() const { return m_hoverIndex; }
    CSpyItem* GetHighlight() const { return m_highlight; }
    CSpyItem* GetAnswerBubble() const { return m_answerBubble; }
    const structCadet* GetCurrentCadet() const { return m_currentCadet; }
    int32_t GetCurrentQuestion() const { return m_currentQuestion; }
    int32_t GetLastRandom() const { return m_lastRandom; }
    bool IsRefreshPending() const { return m_refreshPending; }
    bool IsReopenPending() const { return m_reopenPending; }
    bool IsPausing() const { return m_pausing; }
    float GetWaitTimer() const { return m_waitTimer; }
    float GetWaitAfterRequest() const { return m_waitAfterRequest; }
    const cItemFader& GetFader() const { return m_fader; }

protected:
    // Reads the settings once, at the room's load; the cadets and the panel are set up from them
    // at each Reset.
    void ReadSettings(cRoomValues& values);
    void ReadCadets();
    void ReadDialog();
    void InitAnswerItems();
    void OpenDialog(bool show);
    void RemoveHighlight();
    void ShowAnswer(const structCadet& cadet, const std::string& answerId);
    void HideAnswer();
    void StartPause();
    void RefreshList();
    void ShowListTexts();
    void SetLineText(std::size_t k, const std::u16string& text);
    void Ask();
    // The cadet reacts with the animation and the sound; false when there is no such cadet.
    bool React(structCadet* cadet, int32_t animation, aSound* sound);
    // Whether the pointer is on the cadet: on his click box or on one of his figures.
    bool PointerOnCadet(const structCadet& cadet) const;
    structCadet* CadetAt(std::size_t position);
    structCadet* CadetNumbered(int32_t number);
    const SQuestion* FindQuestion(int32_t number) const;
    // Numbers that name no question are dropped (logged).
    void KeepKnownQuestions(std::vector<int32_t>& numbers, const char* list);
    // A count of numbered sections ("Cadet" from 0, "Question" from 1), read from `key`: from 1 up
    // to the last number present; numbers that skip beyond the settings' sections are cut to their
    // count (said once per key).
    int32_t SectionCount(cRoomValues& values, const char* key, std::string_view prefix, int32_t first);
    // The highest number of the sections named prefix + number (counted from `first`, the first
    // one giving 1); 0 when there is none.
    int32_t HighestSection(const cRoomValues& values, std::string_view prefix, int32_t first) const;
    static bool Stopped(const CSpyItem* animation);
    static void Restart(CSpyItem* animation);
    static void Play(aSound* sound);

    std::list<std::shared_ptr<structCadet>> m_cadets;
    bool m_dialogOpen = false;
    CSpyItem* m_backItem = nullptr;
    std::vector<CSpyItem*> m_textItems;
    std::vector<CSpyItem*> m_highlights;  // each text item's "S" item (null when missing)
    // Whether each text item's text is not empty (the room sets them all; asking the item copies
    // its text, which hovering would do every frame).
    std::vector<bool> m_textFilled;
    int32_t m_hoverIndex = -1;
    std::map<int32_t, std::shared_ptr<SQuestion>> m_questions;
    std::list<int32_t> m_questionList;
    CSpyItem* m_responseItem = nullptr;
    CSpyItem* m_responseText = nullptr;
    CSpyItem* m_answerBubble = nullptr;
    bool m_answerShown = false;
    CSpyItem* m_spareItem = nullptr;
    std::string m_emptyTextId;
    std::u16string m_emptyText;
    CSpyItem* m_highlight = nullptr;
    cItemFader m_fader;
    int32_t m_currentQuestion = 0;
    structCadet* m_currentCadet = nullptr;
    int32_t m_lastRandom = -1;
    bool m_refreshPending = false;
    float m_refreshTimer = 0.0f;
    bool m_reopenPending = false;
    bool m_pausing = false;
    float m_pauseTimer = 0.0f;
    bool m_openPending = false;
    float m_waitTimer = 0.0f;
    aSound* m_completeSound = nullptr;
    std::array<aSound*, 3> m_reactionSounds{};
    aSound* m_pendingSound = nullptr;
    float m_waitAfterRequest = 0.1f;
    CSpyItem* m_completeItem = nullptr;
    CSpyItem* m_msgCemetry = nullptr;
    CSpyItem* m_msgBloody = nullptr;
    std::set<int32_t> m_loggedQuestions;  // questions whose reaction found no cadet, said once
    std::set<std::string> m_countsLogged;  // counts cut to the sections, said once
    // What the settings give, read at the room's load: each cadet's place by his number, the
    // panel's lines and back ("" none), the questions and the list the panel starts with.
    std::map<int32_t, aVector2> m_cadetPlaces;
    bool m_hasDialog = false;
    std::array<std::string, 3> m_textItemNames;
    std::string m_backItemName;
    std::map<int32_t, SQuestion> m_questionSettings;
    std::vector<int32_t> m_startQuestions;
    // False when the settings lack the panel, every cadet or every question: the room takes no
    // move and shows no panel.
    bool m_playable = true;
};
