#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CDialogBase.h"

namespace GUI {
class Widget;
}

// A phone call between two personages (window "PhoneRing"): portraits on the left and on the
// right, the page text, a "Continue" button that turns the page, the screen dimmed behind. The
// caller is always on the left; whoever speaks is shown large, the other small, and the portraits
// cross-fade when the speaker changes. Pages are localised texts "<call>_<personage>_<page>" of
// the call's text group. The state is 2 while it is open (its render handler keeps it there) and
// 1 once the call has ended.
class CDialogPhoneRing : public CDialogBase {
public:
    // Portraits and name plates come from this image list.
    static constexpr const char* kImageList = "PhoneRings";

    ~CDialogPhoneRing() override = default;
    void Init() override;
    void Show() override;

    // Opens the call on its first page; false (and nothing opened) when there is no first page or
    // nobody to call.
    bool StartPhoneSpeak(const std::string& name, const std::string& group, const std::string& caller,
                         const std::vector<std::string>& participants);
    // Raises the dimming behind the dialog and runs the cross-fades while it is shown.
    void Update(float seconds);

    float GetDim() const { return m_dim; }
    int32_t GetPage() const { return m_page; }
    const std::string& GetRightPersonage() const { return m_rightPersonage; }

private:
    struct Side {
        GUI::Widget* big = nullptr;
        GUI::Widget* small = nullptr;
        GUI::Widget* name = nullptr;
        GUI::Widget* fadingIn = nullptr;
        const char* prefix = "";
        const char* lowerPrefix = "";
    };
    void findSide(Side& side, const char* prefix, const char* lowerPrefix);
    // The participant whose text exists for the page (its key in `key`), or null.
    const std::string* pageOwner(int32_t page, std::string& key) const;
    bool turnPage(bool animate);
    void setSpeaker(Side& side, const std::string& personage, bool speaks, bool animate);
    static void endFade(Side& side);
    static void fadeStep(Side& side, float seconds);
    bool OnBeginRender(const GUI::EventArgs& args);
    bool OnContinue(const GUI::EventArgs& args);

    std::string m_name;
    std::string m_group;
    std::string m_leftPersonage;
    std::string m_rightPersonage;
    std::vector<std::string> m_participants;
    int32_t m_page = 0;
    Side m_left;
    Side m_right;
    GUI::Widget* m_pageText = nullptr;
    float m_dim = 0.0f;
};
