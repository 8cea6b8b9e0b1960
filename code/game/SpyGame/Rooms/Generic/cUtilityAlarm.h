#pragma once

#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"

// A room in which clicking one of a set of target items shows an alarm text in a text item for a
// while; when the time is up a normal text replaces it. Configured by [TargetInfo] of
// "room_ext.ini"; the running countdown is saved after the room's own record.
class cUtilityAlarm : public CRoomBase {
public:
    cUtilityAlarm() = default;
    ~cUtilityAlarm() override = default;

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    static const char* GetClassStaticName() { return "UtilityAlarm"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    int32_t FrameMove(float dt, bool frozen) override;

    const std::vector<std::string>& GetTargets() const { return m_targets; }
    float GetWaitTime() const { return m_waitTime; }
    float GetCountdown() const { return m_countdown; }
    CSpyItem* GetTextItem() const { return m_textItem; }

private:
    void ShowText(const std::string& textId);

    std::vector<std::string> m_targets;
    float m_waitTime = 0.0f;
    float m_countdown = 0.0f;  // seconds left of the alarm; 0 when none runs
    CSpyItem* m_textItem = nullptr;  // null: the alarm still counts down but shows nothing
    std::string m_normalTextId;
    std::string m_alarmTextId;
};
