#include "Rooms/Generic/cUtilityAlarm.h"

#include <cmath>

#include "Rooms/Generic/cGenericRooms.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "a_resmanager.h"
#include "util/a_payload.h"
#include "util/a_string.h"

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
    // Without its targets the room plays as any room: no click raises the alarm.
    SelectRoomSection(*this, m_roomExtIni, "TargetInfo",
                      {{"targets", ""}, {"TextItem", ""}, {"wait_time", "0"}, {"TextId1", ""}, {"TextId2", ""}});
    // Missing keys are logged by the reader and leave empty names and a wait of 0.
    m_roomExtIni.getKeyList("targets", m_targets);
    const std::string textItem = m_roomExtIni.getKey("TextItem");
    if (!textItem.empty()) m_textItem = GetItem(textItem);
    const std::string wait = m_roomExtIni.getKey("wait_time");
    m_waitTime = static_cast<float>(string_atof(wait.c_str()));
    if (!std::isfinite(m_waitTime)) {
        genericrooms::LogRoom("cUtilityAlarm::AfterLoadInit", m_name,
                              "error in room_ext.ini, [TargetInfo] \"wait_time\" '" + wait +
                                  "' is no number; 0 is taken");
        m_waitTime = 0.0f;
    }
    m_normalTextId = m_roomExtIni.getKey("TextId1");
    m_alarmTextId = m_roomExtIni.getKey("TextId2");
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
