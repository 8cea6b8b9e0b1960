#pragma once

#include <string>

#include "items/CSpyItem.h"

// An item that opens a close-up room ("UseRoom"); it always sparkles and highlights under the mouse.
class CSpyItemZoomRoom : public CSpyItem {
public:
    static const char* GetClassStaticName() { return "ZoomRoom"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
    void OneTimeInit(aOptionsFile& reader) override;
    bool LeadsToRoom() const override { return true; }
    const std::string& GetUseRoom() const { return m_useRoom; }

private:
    std::string m_useRoom;
};
