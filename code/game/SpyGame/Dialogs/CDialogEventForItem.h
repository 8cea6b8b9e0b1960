#pragma once

#include <cstdint>

#include "CDialogBase.h"

#include <string>

class aImage;
namespace GUI {
class Widget;
}

// A personage's remark on an item, with his picture and a "Continue" button. Window "EventForItem"; results: "Continue" 3.
class CDialogEventForItem : public CDialogBase {
public:
    enum : int32_t { RESULT_CONTINUE = 3 };

    void Init() override;
    // The localised text of the id ("String '<id>' not found!" when missing), laid out at once.
    void SetText(const std::string& textId, const std::string& group);
    // The personage's picture, or none.
    void SetNpcImage(const aImage* image);

protected:
    GUI::Widget* m_text = nullptr;  // "text"
    GUI::Widget* m_npc = nullptr;  // "NPC"
};
