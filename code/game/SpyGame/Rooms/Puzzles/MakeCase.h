#pragma once

// The case-building puzzle shared by two twin rooms (CMakeCaseTarrow, CMakeCaseSheriff): the player
// lays evidence from the inventory on the table "#N_TABLE"; each piece shows its table item, plays
// that item's sound and, by the table item's rules, picks its dialogue items and hands out further
// evidence. All five table items shown: "WINPUZZLE", and the statements and clues handed out that
// have no use leave the inventory. A hint shows a free tip over the next evidence item in the
// inventory. What differs between the twins (names, sounds, orders, whether a placed piece leaves
// the hint's cycle) is their Twin record.
//
// room_ext.ini:
//   [RoomItems] Items = the table item names
//   [EqualItems] <table item> = the evidence key ("room:item") of the evidence for that item
//   [<table item>] Before, After = items tested when it is placed (or NONE); Evidence = the item
//                  handed out with a dialogue (or NONE). No section: NONE for all three; a key
//                  left out of a section that is there: NONE, said with the key.
// Without [RoomItems] or [EqualItems], its "Items" or a table item's evidence key, the room cannot be
// played: nothing is laid, no hint, no Solve.
// Items: "#N_TABLE", the table items, <table item>_DLG_A / _DLG_B where After / Before is used, the
// evidence items, "WINPUZZLE". Text: "PUZZLE_HINT".
//
// Block after the base record: the evidence keys (SaveStringVector), won (flag).

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"

class aSound;
class CSpyItem;

class CMakeCase : public CRoomBase {
public:
    static constexpr std::size_t kTableItems = 5;
    using Names = std::array<const char*, kTableItems>;
    struct Twin {
        const char* className;
        Names tableItems;   // in the order of their sounds
        Names sounds;       // the put-down sound of each table item
        Names winOrder;     // the order the win check asks them in
        Names solveOrder;   // the order Solve shows them in
        bool placedLeaveHints;  // a placed piece leaves the hint's cycle
    };
    // Before, After, Evidence of a table item: item names or "NONE".
    struct TableRecord {
        std::string before = "NONE";
        std::string after = "NONE";
        std::string evidence = "NONE";
    };

    explicit CMakeCase(const Twin& twin);
    ~CMakeCase() override = default;

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    void Enter(CSpyItem* entryItem) override;
    int32_t FrameMove(float dt, bool frozen) override;
    void Solve() override;
    void ShowHint() override;
    bool IsHintAvailable() override;
    void OnClickWithCursorItem(float dt) override;
    void PutPickedItemToInventory() override;

    // Read-only views for the tests.
    const std::vector<std::string>& GetItems() const { return m_items; }
    const std::map<std::string, std::string>& GetEvidenceMap() const { return m_evidenceMap; }
    const std::map<std::string, TableRecord>& GetTableRecords() const { return m_tableRecords; }
    const std::vector<std::string>& GetEvidenceKeys() const { return m_evidenceKeys; }
    int32_t GetHintCycleLength() const { return m_hintCycle; }
    int32_t GetHintIndex() const { return m_hintIndex; }
    bool IsWon() const { return m_won; }
    aSound* GetTableSound(std::size_t i) const { return i < kTableItems ? m_sounds[i] : nullptr; }

private:
    // What a table item's drop uses, looked up once after loading (null where missing or unused).
    struct TableParts {
        CSpyItem* item = nullptr;
        CSpyItem* before = nullptr;
        CSpyItem* after = nullptr;
        CSpyItem* dialogueA = nullptr;
        CSpyItem* dialogueB = nullptr;
        CSpyItem* evidence = nullptr;
        aSound* sound = nullptr;
    };
    CSpyItem* EvidenceItem(const std::string& key) const;
    // Once the case is closed, the statements and clues the table handed out that the personage
    // has no use for leave the inventory: nothing can take them anywhere any more.
    void TakeBackHandedOut();
    // Looks each name up once while loading (a missing one is logged once).
    CSpyItem* Lookup(std::map<std::string, CSpyItem*>& seen, const std::string& name);
    static std::string ItemOf(const std::string& key);

    const Twin& m_twin;
    std::vector<std::string> m_items;
    std::map<std::string, std::string> m_evidenceMap;
    std::map<std::string, TableRecord> m_tableRecords;
    std::vector<std::string> m_evidenceKeys;
    int32_t m_hintCycle = 0;
    int32_t m_hintIndex = 0;
    bool m_won = false;
    // Both content sections were read: the table has its items and their evidence.
    bool m_hasCase = false;
    std::array<aSound*, kTableItems> m_sounds{};

    // The evidence keys as the settings give them (a new game starts from these again).
    std::vector<std::string> m_settingsKeys;
    std::map<std::string, TableParts> m_parts;
    std::map<std::string, CSpyItem*> m_evidenceItems;  // by key; null where missing
    std::array<CSpyItem*, kTableItems> m_winItems{};    // the twin's win order
    std::array<CSpyItem*, kTableItems> m_solveItems{};  // the twin's Solve order
    CSpyItem* m_table = nullptr;
    CSpyItem* m_win = nullptr;
};
