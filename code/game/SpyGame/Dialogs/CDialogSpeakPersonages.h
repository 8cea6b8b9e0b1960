#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CDialogBase.h"

namespace GUI {
class Widget;
}
class CDialogMessage;

// A conversation between the player's personage and others: the other personage speaks in the
// window "PersDialog" with his icon and name plate, the player's own personage in the box
// "CurrPers". Phrases are localised texts "<exchange>_<personage>_<number>" of the exchange's text
// group; any left press turns the page. It has no render subscription: the state stays 2 while it
// is open and is 1 once it has ended.
class CDialogSpeakPersonages : public CDialogBase {
public:
    // Icons and name plates come from this image list.
    static constexpr const char* kImageList = "NpcDialogs";

    void Init() override { Init(nullptr); }
    // Remembers the message dialog, which is hidden while another personage speaks.
    void Init(CDialogMessage* message);
    // Hides the player's box as well.
    void Hide() override;
    // Opens the conversation on its first phrase; false (and nothing opened) when there is none or
    // nobody to talk to.
    bool StartPersonagesDialog(const std::string& name, const std::string& group, const std::string& current,
                               const std::vector<std::string>& participants);
    // Called every frame: false when the conversation is not open or has just ended with this
    // frame's click (the message dialog is then hidden as well).
    bool CheckClick();

    int32_t GetPage() const { return m_page; }

private:
    void showIcons(const std::string& personage);
    bool nextPhrase();

    CDialogMessage* m_message = nullptr;
    std::string m_name;
    std::string m_group;
    std::string m_current;
    std::vector<std::string> m_participants;
    int32_t m_page = 0;
    GUI::Widget* m_npcBox = nullptr;
    GUI::Widget* m_photo = nullptr;
    GUI::Widget* m_phrase = nullptr;
    GUI::Widget* m_text = nullptr;
    GUI::Widget* m_icon = nullptr;
    GUI::Widget* m_namePlate = nullptr;
    GUI::Widget* m_currPers = nullptr;
    GUI::Widget* m_currIcon = nullptr;
    GUI::Widget* m_currText = nullptr;
};
