#include "Rooms/Generic/cUtilityAlarm.h"

#include <cmath>

#include "Rooms/Generic/cGenericRooms.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_resmanager.h"
#include "util/a_payload.h"

namespace {

// The longest alarm a room can ask for, in seconds.
constexpr float kMaxWaitTime = 3600.0f;

}  // namespace

aPayloadReader& cUtilityAlarm::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    const float countdown = in.readFloat();
    // A damaged value would hold the alarm up for ever or never end it.
    if (in.ok()) m_countdown = std::isfinite(countdown) ? countdown : 0.0f;
    return in;
}

aPayloadWriter& cUtilityAlarm::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    out.writeFloat(m_countdown);
    return out;
}

void cUtilityAlarm::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    m_targets.clear();
    m_waitTime = 0.0f;
    m_textItem = nullptr;
    m_normalTextId.clear();
    m_alarmTextId.clear();
    // Without its targets the room plays as any room: no click raises the alarm. Each value it cannot
    // use is told once by the reader, and the alarm plays without it (a wait that cannot be read is
    // one of 0: the alarm text stays up).
    cRoomValues values(*this, m_roomExtIni);
    values.Section("TargetInfo", {{"wait_time", "0"}});
    m_targets = values.Items("targets", {});
    if (const std::string textItem = values.Item("TextItem", ""); !textItem.empty()) m_textItem = GetItem(textItem);
    m_waitTime = values.Float("wait_time", 0.0f, 0.0f, kMaxWaitTime);
    m_normalTextId = values.Text("TextId1", "");
    m_alarmTextId = values.Text("TextId2", "");
}

void cUtilityAlarm::Reset() {
    if (m_state < ROOM_INITED) return;
    CRoomBase::Reset();
    m_countdown = 0.0f;
}

void cUtilityAlarm::ShowText(const std::string& textId) {
    if (m_textItem == nullptr || m_resManager == nullptr) return;
    m_textItem->SetText(m_resManager->GetString(textId.c_str(), m_name.c_str()));
}

int32_t cUtilityAlarm::FrameMove(float dt, bool frozen) {
    if (IsActive() && !frozen) {
        // The item under the mouse as the room found it last frame.
        if (m_focusedItem != nullptr && genericrooms::ButtonPressed(0)) {
            const std::string& focused = m_focusedItem->GetKeyRef().GetItemName();
            for (const std::string& target : m_targets) {
                if (target != focused) continue;
                ShowText(m_alarmTextId);
                m_countdown = m_waitTime;
                break;
            }
        }
        if (m_countdown > 0.0f) {
            m_countdown -= dt;
            if (m_countdown <= 0.0f) {
                m_countdown = 0.0f;
                ShowText(m_normalTextId);
            }
        }
    }
    return CRoomBase::FrameMove(dt, frozen);
}
