#pragma once

// The substitution cipher: a notebook shows a message written in codes, a key table shows a row of
// key letters with an empty slot above each, and loose tiles each carry one code. The player drops
// the tiles on the slots; a tile on its own letter turns grey and stays, a wrong one stays movable,
// a drop on an occupied slot swaps. As soon as a code sits above a letter, every character of the
// message that stands for that letter shows that code. Every code over its own letter solves it.
//
// room.ini [OPTIONS]: winitem, rand (the tile item each key takes, cycled); without the section (or
// a key of it, said with the key) the room plays on winitem "WIN" and each key takes the tile items
// in their order. [TEXT]: fontStart, fontDone, prefLetter, prefCode, colorStart, colorDone
// (hexadecimal ARGB), size; without it, or without prefLetter or prefCode, the room cannot be played
// (no keys, no tiles, no Solve, no hint, no win); another key left out takes the shipped look ("main",
// FF2A3A5A, FFA02018, 1.0), said with the key.
// Items: "NOTEBOOK", "KEY" and "PLAINTEXT" (labels anchoring the key table), "LETTER1", "LETTER2", ...
// (the tiles; a tile item used twice is cloned as "LETTER<k>Clone"), the win item, and the optional
// "LETTER_LEFT", "LETTER_RIGHT" (the message's edges). Texts: prefLetter n, prefCode n, "LETTER_TEXT"
// (the message), "HINT_MSG1", "HINT_MSG2". Sounds: "qa_letter_take", "qa_letter_put_correct",
// "qa_letter_put_wrong".

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "geom/a_rect.h"

class aFont;
class aSound;
class CSpyItem;

class Decipher : public CRoomBase {
public:
    // A key letter and the code that stands for it.
    struct Key {
        std::u16string code;
        std::u16string letter;
    };
    // A tile: the item that shows the code (null when its key got no item), its tilt while it lies
    // loose, and whether it sits in a slot.
    struct KeyItem {
        CSpyItem* item = nullptr;
        std::u16string code;
        float angle = 0.0f;
        bool placed = false;
    };
    // A letter of the key table and where it is drawn.
    struct Plaintext {
        std::u16string letter;
        float x = 0.0f;
        float y = 0.0f;
    };
    // One character of the message and its box.
    struct Letter {
        std::u16string text;
        int16_t x = 0;
        int16_t y = 0;
        uint16_t width = 0;
        uint16_t height = 0;
    };

    Decipher();
    ~Decipher() override;

    static const char* GetClassStaticName() { return "Decipher"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    void Enter(CSpyItem* entryItem) override;
    void Solve() override;
    void ShowHint() override;
    bool IsHintAvailable() override { return !m_solved && m_hasText; }
    void OnClickWithCursorItem(float dt) override;
    void OnClick(float dt) override;
    void RenderItems() override;

    // Read-only views for the tests.
    bool IsLayoutPending() const { return m_layoutPending; }
    bool IsSolved() const { return m_solved; }
    bool IsDragging() const { return m_dragging; }
    const KeyItem* GetHeldTile() const { return m_dragging ? m_heldTile : nullptr; }
    float GetSize() const { return m_size; }
    uint32_t GetHintStage() const { return m_hintStage; }
    const std::vector<std::shared_ptr<Key>>& GetKeys() const { return m_keys; }
    const std::vector<std::shared_ptr<KeyItem>>& GetTiles() const { return m_tiles; }
    const std::vector<aRect>& GetSlots() const { return m_slots; }
    const std::vector<std::shared_ptr<Plaintext>>& GetKeyLetters() const { return m_keyLetters; }
    const std::vector<std::shared_ptr<Letter>>& GetLetters() const { return m_letters; }
    const std::vector<int32_t>& GetLineEnds() const { return m_lineEnds; }
    const std::map<std::u16string, std::u16string>& GetAssignments() const { return m_assignments; }
    const std::map<std::u16string, std::u16string>& GetReverseAssignments() const { return m_reverse; }
    int32_t GetTileItemCount() const { return m_tileItemCount; }

    void Generate();
    int32_t NextRandValue();
    void LayoutKeyTable();
    KeyItem* GetSlotOccupant(std::size_t slot) const;
    const Key* FindKeyByCode(const std::u16string& code) const;
    void CheckSolved();
    void BuildLetters();
    void LayoutLetters();

private:
    // The shown end of the puzzle: win item, solve switch off, the panel's Solve button hidden.
    void Finish();
    // A tile on the cursor is put down where its item stands.
    void LayDownHeldTile();
    // The message letters' keys and the codes placed over each key's letter, for the drawing.
    void ResolveLetterKeys();
    void SyncPlacedCodes();
    void Assign(const std::u16string& code, const std::u16string& letter);
    void Unassign(const std::u16string& code, const std::u16string& letter);
    // The first slot holding the screen point; -1 for none.
    int32_t SlotAt(int32_t x, int32_t y) const;
    // The puzzle's own part of Reset (the base's part aside).
    void ClearPlay();
    void AdoptCursorTile();

    // ---- in the order of the room's fields
    bool m_layoutPending = true;
    bool m_solved = false;
    CSpyItem* m_winItem = nullptr;
    aFont* m_fontStart = nullptr;
    aFont* m_fontDone = nullptr;
    uint32_t m_colorStart = 0;
    uint32_t m_colorDone = 0;
    std::string m_letterPrefix;
    std::string m_codePrefix;
    CSpyItem* m_notebook = nullptr;
    float m_size = 1.0f;
    std::vector<std::shared_ptr<Key>> m_keys;
    std::vector<std::shared_ptr<KeyItem>> m_tiles;
    KeyItem* m_heldTile = nullptr;
    int32_t m_tileItemCount = 0;
    std::vector<int32_t> m_randList;
    std::string m_randText;   // "rand" as written
    bool m_randWhole = true;  // every part of it is a whole number
    std::size_t m_randCursor = 0;
    std::vector<bool> m_used;
    bool m_dragging = false;
    std::vector<aRect> m_slots;
    std::vector<std::shared_ptr<Plaintext>> m_keyLetters;
    std::vector<std::shared_ptr<Letter>> m_letters;
    std::vector<int32_t> m_lineEnds;
    std::map<std::u16string, std::u16string> m_assignments;
    std::map<std::u16string, std::u16string> m_reverse;
    uint32_t m_hintStage = 1;
    aSound* m_takeSound = nullptr;
    aSound* m_correctSound = nullptr;
    aSound* m_wrongSound = nullptr;

    // ---- looked up once, resolved once
    CSpyItem* m_keyLabel = nullptr;
    CSpyItem* m_plainLabel = nullptr;
    CSpyItem* m_letterLeft = nullptr;
    CSpyItem* m_letterRight = nullptr;
    // Per message letter the index of the first key whose code is its text (-1: none).
    std::vector<int32_t> m_letterKey;
    // Per key the code placed over its letter (null: none); points into m_reverse.
    std::vector<const std::u16string*> m_placedCode;
    bool m_noNotebookLogged = false;
    // The settings have the text section: without it the room has no keys and cannot be played.
    bool m_hasText = false;
};
