#pragma once

#include <cstdint>

#include "CDialogBase.h"

#include <string>

namespace GUI {
class Widget;
}

// The notice that a location is finished. Window "LocFinish"; results: "Ok" 3.
class CDialogLocFinish : public CDialogBase {
public:
    enum : int32_t { RESULT_OK = 3 };

    ~CDialogLocFinish() override = default;

    void Init() override;
    // The localised text of the id ("String '<id>' not found!" when missing) in "text".
    void SetText(const std::string& textId, const std::string& group);

protected:
    GUI::Widget* m_text = nullptr;  // "text"
};
