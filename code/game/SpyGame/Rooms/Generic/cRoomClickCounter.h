#pragma once

#include <cstdint>
#include <vector>

#include "Rooms/Base/CRoomBase.h"

// A room in which clicking a "clicker" item reveals, one per click, the items of its list. The
// [Counter] section of "room_ext.ini" names them: each key a clicker, its value the items to reveal,
// in order. Click counts live in memory only: after a reset or a loaded game every clicker starts
// again at its first item (the items' own visibility is saved with them). Puzzle rooms build on it.
class cRoomClickCounter : public CRoomBase {
public:
    struct Counter {
        CSpyItem* clicker = nullptr;
        std::vector<CSpyItem*> revealed;
        uint32_t count = 0;                    // how many entries were clicked through
    };

    cRoomClickCounter() = default;
    ~cRoomClickCounter() override = default;

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    static const char* GetClassStaticName() { return "RoomClickCounter"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    // The first counter of the focused item reveals its next entry (a missing item takes its click
    // and shows nothing); then the room's own click handling runs.
    bool ClickFocusedItem() override;

    const std::vector<Counter>& GetCounters() const { return m_counters; }

protected:
    // Kept as the first field after the room's own: rooms derived from this one add theirs after it.
    std::vector<Counter> m_counters;
};
