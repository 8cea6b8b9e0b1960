#pragma once

// The name selection puzzle: the player marks four of the names shown; one of them must be the key
// name. Each new mark shows the name's mark item and picks a reward ("SELNAME4" for the first name,
// down to "SELNAME1" for the fourth). A fourth name that would leave the key name out is refused
// with "ORVELA_ERROR"; a fourth that completes a selection holding the key name shows "WINPUZZLE".
//
// room_ext.ini, section "MAIN": Names = the count n of name items (4 at least; another value keeps 0,
// logged, and a count past the name items is cut to them); KeyName = the room text id of the
// key name; Women = a list of name items (recorded per name; no rule reads it). Without the section
// the room cannot be played (logged once): no name can be marked, Solve is not offered and the room
// gives no win. The same for a KeyName that names no text of the room.
// Items: "NAME1".."NAMEn" (their text is the name), "MARK1".."MARKn", "SELNAME1".."SELNAME4",
// "WINPUZZLE". Texts: the KeyName id, "NAME_1", "NAME_2", ... (the names Solve marks),
// "ORVELA_ERROR", "HINT_TEXT".
//
// Block after the base record: the selected names (SaveWStringVector), at most four.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"

class CSpyItem;

class CSelectNames : public CRoomBase {
public:
    struct Name {
        CSpyItem* mark = nullptr;
        bool listed = false;
    };
    static constexpr std::size_t kMarks = 4;

    CSelectNames();
    ~CSelectNames() override = default;

    static const char* GetClassStaticName() { return "SelectNames"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    void Solve() override;
    void ShowHint() override;
    bool IsHintAvailable() override;
    void OnClick(float dt) override;
    void PutPickedItemToInventory() override;

    // Read-only views for the tests.
    int32_t GetNameCount() const { return m_nameCount; }
    const std::u16string& GetKeyName() const { return m_keyName; }
    const std::vector<std::string>& GetListedNames() const { return m_listedNames; }
    const std::map<std::u16string, Name>& GetNames() const { return m_names; }
    const std::vector<std::u16string>& GetSelected() const { return m_selected; }
    bool IsSolved() const { return m_solved; }

private:
    bool IsSelected(const std::u16string& text) const;
    // Appends the text, shows its mark (when it has one) and picks the reward of the new size;
    // with `toInventory` the reward goes straight into the inventory.
    void Mark(const std::u16string& text, bool toInventory);
    void Win();
    // Once the names are marked: the check marks the room handed out leave the inventory, but for
    // one that the personage's script gives a use.
    void TakeBackRewards();
    // The next name text from `index` on (1-based, moved past the one taken) that is neither the
    // key name (when `skipKey`) nor selected; false at the first name text the texts lack.
    bool NextNameText(int32_t& index, bool skipKey, std::u16string& text) const;

    int32_t m_nameCount = 0;
    std::u16string m_keyName;
    std::vector<std::string> m_listedNames;
    std::map<std::u16string, Name> m_names;
    std::vector<std::u16string> m_selected;
    bool m_solved = false;
    // False where the settings lack what the room is played with (told once, at the load).
    bool m_playable = true;

    // Looked up once after loading.
    std::vector<CSpyItem*> m_nameItems;
    std::vector<CSpyItem*> m_markItems;
    std::array<CSpyItem*, kMarks> m_rewards{};  // "SELNAME1".."SELNAME4"
    CSpyItem* m_win = nullptr;
};
