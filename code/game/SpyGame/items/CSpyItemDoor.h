#pragma once

#include <string>

#include "items/CSpyItem.h"

// An item that leads to another room ("UseRoom"); the room reads the target when it is clicked.
// It always highlights under the mouse.
class CSpyItemDoor : public CSpyItem {
public:
    static const char* GetClassStaticName() { return "Door"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
    void OneTimeInit(aOptionsFile& reader) override;
    bool LeadsToRoom() const override { return true; }
    const std::string& GetUseRoom() const { return m_useRoom; }

private:
    std::string m_useRoom;
};
