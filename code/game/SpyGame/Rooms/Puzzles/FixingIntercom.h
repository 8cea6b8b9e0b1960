#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"

// An intercom in a locker, mended with inventory items that act as tools: a screwdriver takes out
// the lid's four screws (each spins, grows and vanishes), two batteries go into the slot one after
// the other, tape fixes them, a wrench mends the bad cable screw. The LED blinks its
// replace-the-batteries text once a second until the room's data shows "SHOW_MSG_READY"; then it
// reads ready and the puzzle is solved.
//
// Settings ("room_ext.ini"): [RoomItems] Items = the tool names; [EqualItems] <tool> = the key of
// the item that acts as it ("room:item", compared as CItemKey::ToString writes it). A list that is
// not the five tools SCREWDRIVER, BATT_1, BATT_2, ROLL, WRENCH (each once or more, nothing else)
// gives those five; a tool without its key (or without the section) is the item of its name in any
// room. Both are logged: "FixingIntercom. Room '<name>', key '<key>' = '<value>' kept its default
// <def>".
// Items are looked up once after loading; a missing one is logged then and every step using it is
// skipped (a missing locker or say-button counts as hidden).
//
// Block after the base record: spinning screws (uint32 count; per screw its item reference and
// timer), screws out (int32), blink timer (float), ready (byte), started (byte).
class CFixingIntercom : public CRoomBase {
public:
    struct Spinning {
        CSpyItem* screw = nullptr;
        float timer = 0.0f;
    };

    CFixingIntercom() = default;
    ~CFixingIntercom() override = default;

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    static const char* GetClassStaticName() { return "FixingIntercom"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    void Enter(CSpyItem* entryItem) override;
    int32_t FrameMove(float dt, bool frozen) override;
    void Solve() override;
    // Free: the hint is given back and "HINT_TEXT" shows.
    void ShowHint() override { ShowHintText(); }
    bool IsHintAvailable() override { return m_started && !m_ready; }
    void OnClickWithCursorItem(float dt) override;
    void OnClick(float dt) override;

    const std::vector<std::string>& GetToolNames() const { return m_toolNames; }
    const std::map<std::string, std::string>& GetToolsByItem() const { return m_toolsByItem; }
    const std::vector<Spinning>& GetSpinning() const { return m_spinning; }
    int32_t GetScrewsOut() const { return m_screwsOut; }
    float GetBlinkTimer() const { return m_blinkTimer; }
    bool IsReady() const { return m_ready; }
    bool IsStarted() const { return m_started; }

    static constexpr float kBlinkPeriod = 1.0f;
    static constexpr float kSpinTime = 1.0f;

private:
    enum Component : uint8_t {
        LED,
        MSG_READY,
        LOCKER,
        BUTTON_SAY,
        LID,
        SCREW_1,
        SCREW_2,
        SCREW_3,
        SCREW_4,
        BATT_SLOT,
        BATT_SLOT_1,
        BATT_SLOT_2,
        BATTERIES_FINAL,
        SCREW6_BAD,
        SCREW6_GOOD,
        PART_COUNT
    };
    enum SoundSlot : uint8_t { SND_SCREW, SND_BATTERY, SND_GLUED, SND_CABLE, SND_COUNT };

    bool Visible(Component part) const;
    void Show(Component part, bool visible);
    bool Is(Component part, const CSpyItem* item) const { return item != nullptr && m_parts[part] == item; }
    void Play(SoundSlot sound) const;
    // The LED's text (the room's text of the id) and the alpha byte of its colour.
    void SetLed(const char* textId, uint8_t alpha);
    void SetLedAlpha(uint8_t alpha);
    void BecomeReady();
    void ClearCursor() { SetCursorItem(nullptr, nullptr, nullptr); }
    // The tool the item acts as, or null.
    const std::string* ToolOf(const CSpyItem& item) const;

    std::vector<std::string> m_toolNames;
    std::map<std::string, std::string> m_toolsByItem;
    std::set<std::string> m_toolsByName;  // tools that are the item of their name
    std::vector<Spinning> m_spinning;
    int32_t m_screwsOut = 0;
    float m_blinkTimer = 0.0f;
    bool m_ready = false;
    bool m_started = false;
    std::array<aSound*, SND_COUNT> m_sounds4{};
    std::array<CSpyItem*, PART_COUNT> m_parts{};
};
