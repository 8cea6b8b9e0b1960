#pragma once

// The Morse code room: the player taps a message in Morse code with a pencil (a short press for a
// dot, a press with a drag for a dash), a partner taps an answer back, and the player decodes the
// answer letter by letter by clicking its lines in the Morse table of a book.
//
// Phases: tapping (with a rewind after a wrong tap), the pause before the partner, the partner's
// tapping, decoding, solved. Settings from "room.ini": [OPTIONS] winitem; [SOUND] sndot, sndashe;
// [MORSE] string, stringAnswer (text ids), fontghost, fontcolorlet, fontcolorletdone, fontforbook,
// fontletsize, font, prefLetter, prefCode; [PENCIL] zoom, drag, clik; [TAP] timed, timeu, timem;
// [TALK] timetalk, timepause (the times in seconds from 0, at most 10 for a tap's and 60 for the
// talk's, default 0; drag from 0 to 1000, default 0). Items: "BOOK", "DOT", "DASHE", "PENCIL_LAY",
// "PENCIL_UP", "PENCIL_PLACE", "BALLOON_SHE", "BALLOON_HE", the win item, the book's columns "COL" n
// "UP"/"DOWN", optionally "QUESTION_START" and "QUESTION_END".
//
// Block after the base record: layoutPending (byte; nothing follows when it is 1); allDecoded,
// playerTapDone, decodePhase, pressActive, partnerTapping (bytes); dragX, dragY; the letters (a
// count, then per letter its text, markEnd, decoded, x, y); the table's places (MorseTable.h); the
// marks (MorseTable.h); bookFontSize, decodeIndex, tapStep, rewinding, tapTimer, dotPhase, dashPhase,
// dragRight, partnerMarkIndex, sheTalks, talkTimer, soundQueueIndex, soundQueueStarted,
// hintTapping; the sound states of "morse_watch" and "morse_writting".

#include <memory>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/MorseTable.h"
#include "Rooms/Kit/cRoomTransform.h"

class aFont;
class aSound;

class MorseCode : public CRoomBase {
public:
    struct Letter {
        std::u16string text;
        float x = 0.0f;
        float y = 0.0f;
        bool decoded = false;
        int32_t markEnd = -1;  // one past the letter's last mark, -1 without a table entry
    };

    MorseCode();
    ~MorseCode() override;

    static const char* GetClassStaticName() { return "MorseCode"; }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    const char* GetClassName() const override { return GetClassStaticName(); }
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    void Enter(CSpyItem* entryItem) override;
    int32_t FrameMove(float dt, bool frozen) override;
    void Solve() override;
    void ShowHint() override;
    bool IsHintAvailable() override;
    void OnClickWithCursorItem(float dt) override;
    void OnClick(float dt) override;
    bool ClickFocusedItem() override;
    void RenderItems() override;

    // ---- what tests read
    bool IsLayoutPending() const { return m_layoutPending; }
    bool IsAllDecoded() const { return m_allDecoded; }
    bool IsPlayerTapDone() const { return m_playerTapDone; }
    bool IsRewinding() const { return m_rewinding; }
    bool IsPartnerTapping() const { return m_partnerTapping; }
    bool IsDecodePhase() const { return m_decodePhase; }
    bool IsHintTapping() const { return m_hintTapping; }
    const std::vector<std::shared_ptr<Letter>>& GetLetters() const { return m_letters; }
    const std::vector<MorseMark>& GetMarks() const { return m_marks; }
    const MorseTable& GetMorseTable() const { return m_morseTable; }
    const MorseSoundQueue& GetSoundQueue() const { return m_soundQueue; }
    int32_t GetTapStep() const { return m_tapStep; }
    int32_t GetDecodeIndex() const { return m_decodeIndex; }
    int32_t GetPartnerMarkIndex() const { return m_partnerMarkIndex; }
    float GetBookFontSize() const { return m_bookFontSize; }
    uint32_t GetLetterColor() const { return m_letterColor; }
    uint32_t GetLetterDoneColor() const { return m_letterDoneColor; }
    uint32_t GetBookColor() const { return m_bookColor; }

private:
    void BuildLetters(const std::u16string& text);
    void LayoutMorseTable();
    void LayoutMessageLetters();

    void JudgeTap();
    void AdvanceTapStep();
    void FinishPlayerTap();
    void RejectTap();
    void RewindSteps(float dt);
    void StartPartnerTap();
    bool AnimatePartnerTap(float dt);
    void EndPartnerTap();
    void UpdateTalkBalloons(float dt);
    void PlaySoundQueue() { m_soundQueue.Play(); }
    void DecodeNextLetter();
    void DecodeLettersWithoutEntry();
    void Win();
    // The player holds the pencil.
    bool PencilInHand() const { return m_cursorItem != nullptr && m_cursorItem == m_pencilLayItem; }
    // Where the cursor image's middle is over "PENCIL_PLACE".
    bool OverPencilPlace() const;
    void ShowPencilUpAtStart(bool onlyWhenHidden);
    void PutPencilBack();
    static void SetItemVisible(CSpyItem* item, bool visible);

    // ---- fields, in the order of the room's description
    cRoomTransform m_transform;
    // The room's [MORSE] section was found at the load: the message, the answer and the alphabet.
    bool m_hasContent = false;
    bool m_layoutPending = true;
    bool m_allDecoded = false;
    CSpyItem* m_winItem = nullptr;
    bool m_playerTapDone = false;
    bool m_rewinding = false;
    bool m_partnerTapping = false;
    bool m_decodePhase = false;
    bool m_pressActive = false;
    float m_dragX = 0.0f;
    float m_dragY = 0.0f;
    // Game time since the pencil went down: a long press is a dash at any frame rate.
    float m_pressSeconds = 0.0f;
    std::u16string m_message;
    std::vector<std::shared_ptr<Letter>> m_letters;
    CSpyItem* m_bookItem = nullptr;
    CSpyItem* m_dotItem = nullptr;
    CSpyItem* m_dashItem = nullptr;
    aFont* m_bookFont = nullptr;
    uint32_t m_bookColor = 0;
    aFont* m_letterFont = nullptr;
    uint32_t m_letterColor = 0;
    uint32_t m_letterDoneColor = 0;
    float m_bookFontSize = 1.0f;
    float m_letterFontSize = 1.0f;
    MorseTable m_morseTable;
    std::vector<MorseMark> m_marks;
    int32_t m_decodeIndex = 0;
    int32_t m_tapStep = 0;
    float m_rewindTimer = 0.0f;
    CSpyItem* m_pencilPlaceItem = nullptr;
    float m_pencilZoom = 0.0f;
    float m_pencilDrag = 0.0f;
    int32_t m_pencilClick = 0;
    float m_timeDown = 0.0f;
    float m_timeUp = 0.0f;
    float m_timeMove = 0.0f;
    float m_tapTimer = 0.0f;
    CSpyItem* m_pencilUpItem = nullptr;
    std::u16string m_answer;
    int32_t m_dotPhase = 0;
    int32_t m_dashPhase = 0;
    bool m_dragRight = true;
    int32_t m_partnerMarkIndex = 0;
    bool m_hintTapping = false;
    CSpyItem* m_balloonShe = nullptr;
    CSpyItem* m_balloonHe = nullptr;
    bool m_sheTalks = true;
    float m_timeTalk = 0.0f;
    float m_timePause = 0.0f;
    float m_talkTimer = 0.0f;
    aSound* m_dotSound = nullptr;
    aSound* m_dashSound = nullptr;
    aSound* m_watchSound = nullptr;
    aSound* m_writingSound = nullptr;
    MorseSoundQueue m_soundQueue;

    // Looked up once with the rest.
    CSpyItem* m_pencilLayItem = nullptr;
    CSpyItem* m_questionStart = nullptr;
    CSpyItem* m_questionEnd = nullptr;
    std::vector<MorseColumn> m_columns;
};
