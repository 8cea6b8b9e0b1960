#pragma once

#include <cstdint>

#include "../CDialogBase.h"

namespace GUI {
class Widget;
}

// The notice that a location is finished. Window "LocFinish"; results: "Ok" 3.
class CDialogLocFinish : public CDialogBase {
public:
    enum : int32_t { RESULT_OK = 3 };

    ~CDialogLocFinish() override = default;

    void Init() override;

protected:
    GUI::Widget* m_text = nullptr;  // "text"
};
