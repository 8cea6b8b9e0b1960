#pragma once

#include <cstdint>

#include "../CDialogBase.h"

namespace GUI {
class Widget;
}

// An item identified by a personage. Window "ItemIdent"; results: "Continue" 3.
class CDialogItemIdent : public CDialogBase {
public:
    enum : int32_t { RESULT_CONTINUE = 3 };

    void Init() override;

protected:
    GUI::Widget* m_box = nullptr;  // "DialogWindow"
    GUI::Widget* m_identItem = nullptr;  // "IdentItem"
    GUI::Widget* m_npc = nullptr;  // "NPC"
};
