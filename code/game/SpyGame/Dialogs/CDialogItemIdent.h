#pragma once

#include <cstdint>

#include "CDialogBase.h"

#include <string>

class aImage;
namespace GUI {
class Widget;
}

// An item identified by a personage. Window "ItemIdent"; results: "Continue" 3.
class CDialogItemIdent : public CDialogBase {
public:
    enum : int32_t { RESULT_CONTINUE = 3 };

    void Init() override;
    // The localised text of the id ("String '<id>' not found!" when missing), laid out at once.
    void SetText(const std::string& textId, const std::string& group);
    // The personage's picture, or none.
    void SetNpcImage(const aImage* image);
    // Where the identified item is drawn: "IdentItem" moved by the window's position.
    aRect GetIdentItemRect() const;

protected:
    GUI::Widget* m_box = nullptr;  // "DialogWindow"
    GUI::Widget* m_text = nullptr;  // "text" inside "DialogWindow"
    GUI::Widget* m_identItem = nullptr;  // "IdentItem"
    GUI::Widget* m_npc = nullptr;  // "NPC"
};
