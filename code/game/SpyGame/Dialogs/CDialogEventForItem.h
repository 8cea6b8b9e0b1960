#pragma once

#include <cstdint>

#include "../CDialogBase.h"

namespace GUI {
class Widget;
}

// A personage's remark on an item, with his picture and a "Continue" button. Window "EventForItem"; results: "Continue" 3.
class CDialogEventForItem : public CDialogBase {
public:
    enum : int32_t { RESULT_CONTINUE = 3 };

    void Init() override;

protected:
    GUI::Widget* m_text = nullptr;  // "text"
    GUI::Widget* m_npc = nullptr;  // "NPC"
};
