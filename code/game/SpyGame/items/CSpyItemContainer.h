#pragma once

#include <string>
#include <vector>

#include "items/CSpyItem.h"

// An item that shows and hides other items (key texts) when it is click-used, such as a drawer
// that reveals what is inside.
class CSpyItemContainer : public CSpyItem {
public:
    static const char* GetClassStaticName() { return "Container"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
    void OneTimeInit(aOptionsFile& reader) override;
    // Logs every listed name that resolves to nothing (the names stay).
    void Reset() override;
    bool OnClickUse() override;

    const std::vector<std::string>& GetShowList() const { return m_show; }
    const std::vector<std::string>& GetHideList() const { return m_hide; }

private:
    std::vector<std::string> m_show;
    std::vector<std::string> m_hide;
};
