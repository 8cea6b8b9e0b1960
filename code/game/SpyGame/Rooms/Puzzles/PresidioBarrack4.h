#pragma once

// The barrack: a room of bunk items (close-up doors to the bunks close-up). It remembers the bunk
// the player last pressed, so that the close-up opens on that bunk, and once the close-up is solved
// every entry switches the bunks' sparkles off.
//
// room.ini: [Settings] BunkItems = the bunk items' names, split at commas. Without the
// section (said once) the bunks are the barrack's own four, "BUNK_1" to "BUNK_4".
// Block after the base record: the selected bunk (int32, -1 for none).

#include <cstdint>
#include <vector>

#include "Rooms/Base/CRoomBase.h"

class CPresidioBarrack4_Bunks;

class CPresidioBarrack4 : public CRoomBase {
public:
    static const char* GetClassStaticName() { return "PresidioBarrack4"; }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    const char* GetClassName() const override { return GetClassStaticName(); }
    // The bunks, read and looked up once.
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    // Nothing at all below state 3 (not even the base Reset).
    void Reset() override;
    void Enter(CSpyItem* entryItem) override;
    void OnClick(float dt) override;

    int32_t GetSelectedBunk() const { return m_selectedBunk; }
    const std::vector<CSpyItem*>& GetBunkItems() const { return m_bunkItems; }

    // The room of that name when it is the class asked for, else null (a missing room is logged by
    // the rooms manager; one of another class here). Rooms are read as their class only when their
    // class name says they are.
    // `reader` names the asking method in that log line.
    template <class Room>
    static Room* FetchRoom(const CRoomsManager* rooms, const char* name, const char* reader) {
        return dynamic_cast<Room*>(FetchRoomOfClass(rooms, name, Room::GetClassStaticName(), reader));
    }
    static CRoomBase* FetchRoomOfClass(const CRoomsManager* rooms, const char* name, const char* className,
                                       const char* reader);

private:
    std::vector<CSpyItem*> m_bunkItems;
    int32_t m_selectedBunk = -1;
};
