#pragma once

#include <cstdint>

#include "CDialogBase.h"

namespace GUI {
class Widget;
}

// A picked item with its description. Window "PickItem"; results: "Continue" 3.
class CDialogPickItem : public CDialogBase {
public:
    enum : int32_t { RESULT_CONTINUE = 3 };

    void Init() override;
    // "ItemArea" on the screen: its absolute position with its own size.
    aRect GetItemAreaRect() const;

protected:
    GUI::Widget* m_itemArea = nullptr;  // "ItemArea"
    GUI::Widget* m_text = nullptr;  // "text"
};
