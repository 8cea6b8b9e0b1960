#pragma once

#include <cstdint>

#include "../CDialogBase.h"

namespace GUI {
class Widget;
}

// A phone call between two personages (window "PhoneRing"): portraits on the left and on the
// right, the page text, a "Continue" button that turns the page, the screen dimmed behind. The
// state is 2 while it is open (its render handler keeps it there) and 1 once the call has ended.
class CDialogPhoneRing : public CDialogBase {
public:
    ~CDialogPhoneRing() override = default;

    void Init() override;
    void Show() override;
    // Raises the dimming behind the dialog while it is shown.
    void Update(float seconds);
    float GetDim() const { return m_dim; }

private:
    struct Side {
        GUI::Widget* big = nullptr;
        GUI::Widget* small = nullptr;
        GUI::Widget* name = nullptr;
        const char* prefix = "";
    };
    void findSide(Side& side, const char* prefix);
    bool OnBeginRender(const GUI::EventArgs& args);
    bool OnContinue(const GUI::EventArgs& args);

    Side m_left;
    Side m_right;
    GUI::Widget* m_pageText = nullptr;
    float m_dim = 0.0f;
};
