#pragma once

// The Morse question anagram: a question shown as tilted letter tiles in shuffled order. The player
// selects a tile and clicks another: the two fly to each other's places, and a tile that lands on a
// place of its character straightens and locks. With every tile locked the book opens on a Morse
// table and the player decodes the question letter by letter (the last letter is never decoded),
// each decoded letter showing its marks under its tile while their sounds play.
//
// Settings from "room.ini": [OPTIONS] prefixInvent, winitem, timefly (seconds, 0 to 30; another value
// keeps 0, logged), rand; [SOUND] sndot, sndashe;
// [MORSE] string, font, fontforbook, prefLetter, prefCode. Items: the tiles "LET" n (text objects;
// clones "LET" k "Clone" are made as needed), "BOOK", "DOT", "DASHE", the win item, the book's
// columns "COL" n "UP"/"DOWN".
// Without [OPTIONS] or [SOUND] (each logged once) the room plays on their defaults, the win shown on
// "WIN_ANAGRAM"; without [MORSE] it cannot be played (logged once): no tile is laid, the book stays
// shut and Solve does nothing.
//
// Block after the base record: layoutPending (byte; nothing follows when it is 1); solved, swapDone
// (bytes); per letter (no count) decoded, slots (point vector), angle; per table entry in map order
// (no count) its rectangle (16 bits each); the marks (MorseTable.h); markCursorX, markCursorY,
// bookFontSize, decodeIndex, selectedItem; flights (count, then item and target); soundQueueIndex,
// soundQueueStarted, hintNumber (1 or more), selectedColor; the question's letters as one wide text
// (a block without them, written before they were saved, loads unchecked).

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/MorseTable.h"
#include "Rooms/Kit/cRoomTransform.h"

class aFont;
class aSound;

class MorseQuestionAnagram : public CRoomBase {
public:
    struct Letter {
        CSpyItem* item = nullptr;
        std::u16string text;
        float angle = 0.0f;
        std::vector<aVector2> slots;  // the places of this character, the letter's own place first
        bool decoded = false;
    };
    struct FlyItem {
        aVector2 target;
        aVector2 start;
        CSpyItem* item = nullptr;
    };

    MorseQuestionAnagram();
    ~MorseQuestionAnagram() override;

    static const char* GetClassStaticName() { return "MorseQuestionAnagram"; }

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
    void OnClick(float dt) override;
    void RenderItems() override;

    // ---- what tests read
    bool IsLayoutPending() const { return m_layoutPending; }
    bool IsSolved() const { return m_solved; }
    bool IsSwapDone() const { return m_swapDone; }
    int32_t GetLetterItemCount() const { return m_letterItemCount; }
    const std::vector<std::shared_ptr<Letter>>& GetLetters() const { return m_letters; }
    const std::vector<std::u16string>& GetAnswerChars() const { return m_answerChars; }
    const std::vector<int32_t>& GetWordBreaks() const { return m_wordBreaks; }
    const std::vector<MorseMark>& GetMarks() const { return m_marks; }
    const MorseTable& GetMorseTable() const { return m_morseTable; }
    const MorseSoundQueue& GetSoundQueue() const { return m_soundQueue; }
    const std::list<std::shared_ptr<FlyItem>>& GetFlights() const { return m_flights; }
    CSpyItem* GetSelectedItem() const { return m_selectedItem; }
    uint32_t GetSelectedColor() const { return m_selectedColor; }
    int32_t GetDecodeIndex() const { return m_decodeIndex; }
    int32_t GetHintNumber() const { return m_hintNumber; }
    float GetBookFontSize() const { return m_bookFontSize; }
    uint32_t GetBookColor() const { return m_bookColor; }

private:
    // Lays the question's letters on the tiles (none without a question).
    void CreateLetters(const std::u16string& question);
    int32_t NextLetterItemNumber();
    void ScatterLetters();
    void CheckLetterPlacement();
    void HighlightLetter(CSpyItem* item);
    void LayoutMorseTable();
    void DecodeNextLetter();
    // Decodes the current characters that have no table entry; wins once only the last is left
    // (without a click only when a character was decoded here).
    void DecodeLettersWithoutEntry(bool afterClick);
    void DecodeLetterAt(int32_t index);
    void SolveSwaps();
    void MoveFlights(float dt);
    void ClickTile();
    void ClickBook();
    Letter* LetterOf(const CSpyItem* item) const;
    // Every letter's character in letter order: what a block was saved for.
    std::u16string QuestionLetters() const;
    bool IsFlying(const CSpyItem* item) const;
    static void SetItemVisible(CSpyItem* item, bool visible);
    static void SetTileTextColor(CSpyItem* item, uint32_t color);
    static uint32_t TileTextColor(const CSpyItem* item);

    // ---- fields, in the order of the room's description
    cRoomTransform m_transform;
    bool m_layoutPending = true;
    bool m_solved = false;
    CSpyItem* m_winItem = nullptr;
    bool m_swapDone = false;
    // The settings hold the question ([MORSE]); without it the room cannot be played.
    bool m_hasQuestion = true;
    std::string m_inventoryPrefix;
    int32_t m_letterItemCount = 0;
    std::vector<int32_t> m_letterItemOrder;
    std::size_t m_letterItemCursor = 0;
    std::vector<std::shared_ptr<Letter>> m_letters;
    std::vector<bool> m_usedLetterItems;
    std::vector<std::u16string> m_answerChars;
    std::vector<int32_t> m_wordBreaks;
    CSpyItem* m_bookItem = nullptr;
    CSpyItem* m_dotItem = nullptr;
    CSpyItem* m_dashItem = nullptr;
    aFont* m_bookFont = nullptr;
    uint32_t m_bookColor = 0;
    float m_bookFontSize = 1.0f;
    MorseTable m_morseTable;
    std::vector<MorseMark> m_marks;
    float m_markCursorX = 0.0f;
    float m_markCursorY = 0.0f;
    int32_t m_decodeIndex = 0;
    CSpyItem* m_selectedItem = nullptr;
    float m_flyTime = 0.0f;
    uint32_t m_selectedColor = 0;
    std::list<std::shared_ptr<FlyItem>> m_flights;
    aSound* m_dotSound = nullptr;
    aSound* m_dashSound = nullptr;
    MorseSoundQueue m_soundQueue;
    int32_t m_hintNumber = 1;
    aSound* m_swapSound = nullptr;
    aSound* m_onPlaceSound = nullptr;
    aSound* m_completeSound = nullptr;

    // Looked up once with the rest.
    std::vector<MorseColumn> m_columns;
    int32_t m_cloneCount = 0;
};
