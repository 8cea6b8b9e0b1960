#pragma once

#include <cstdint>
#include <string>

#include "CDialogBase.h"
#include "geom/a_rect.h"
#include "util/a_save_load.h"

namespace GUI {
class Widget;
}
class aSound;

// The message dialog that speaks to the player over the room (window "Message" with its children
// "text", "Close" and "PersIcon"). It slides up from the bottom edge of the screen while it fades
// in (a third of a second), shows one text and the current personage's icon, and goes when the
// player clicks it or its "Close" button (at once), when the game closes it (sliding down), or
// when its optional time runs out. There is no queue: a new text replaces the shown one, and
// asking again for the shown text does not restart it.
//
// Rooms ask whether a click lies in its window before they take the click. Without its window (a
// layout that lacks it, or no GUI at all, before Init too) it still keeps its text, its timing,
// its fade and whether it is open, so the game runs the same; it then tests clicks against the
// area given to SetRect.
//
// Save record "<DialogMessage>": state (32 bits), time left (float), auto-close armed (byte), fade
// (float), fade state (32 bits), the shown text (UTF-16, zero-closed), text id and icon personage
// (zero-closed bytes), the text widget's x and y (32 bits each). A message open when the game was
// saved is open again after loading, without its sound and slide; one that was fading goes on
// fading from where it was.
class CDialogMessage : public CDialogBase, public SaveLoadEntity {
public:
    enum : int32_t { FADE_STEADY = 0, FADE_APPEARING = 1, FADE_DISAPPEARING = 2 };
    // Fade units per second: appearing and disappearing each take a third of a second.
    static constexpr float kFadeSpeed = 3.0f;

    CDialogMessage();
    // Puts back the window's home position and alpha.
    ~CDialogMessage() override;

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;

    void Init() override;
    // Starts the window just below the screen, sliding up and fading in, with the appear sound.
    void Show() override;
    // Open, or still appearing.
    bool IsVisible() const override;
    // At once, without fade; a fade under way ends.
    void Hide() override;
    aRect GetRect() const override;

    // Shows the localised text of the id; the text shown already stays as it is.
    void ShowText(const std::string& textId, const std::string& group);
    // As ShowText, with each "%s" of the localised text replaced by `name` (a file the message
    // tells of, say). The name is put in as it is, never read as a format.
    void ShowTextNaming(const std::string& textId, const std::string& group, const std::u16string& name);
    // As ShowText, and the message closes itself after `seconds`; for the text shown already only
    // the time left starts again.
    void ShowTextTimed(const std::string& textId, const std::string& group, float seconds);
    // Starts sliding a steady open message away; nothing while it appears or is hidden.
    void Close();
    // The icon of the personage: its image "<name>_icon" from the unnamed list, none without one.
    void SetPersonageIcon(const std::string& personage);
    // Counts the time left down, then moves the fade and the window along.
    void Update(float dt);

    // Places the window (its home position too) or, without one, the area clicks are tested
    // against.
    void SetRect(const aRect& rect);
    bool IsPointInside(int32_t x, int32_t y) const {
        return IsVisible() && GetRect().Contains(static_cast<int16_t>(x), static_cast<int16_t>(y));
    }
    const std::string& GetTextId() const { return m_textId; }
    const std::string& GetTextGroup() const { return m_textGroup; }
    const std::u16string& GetText() const { return m_text; }
    const std::string& GetIconPersonage() const { return m_iconPersonage; }
    // Seconds left before the message closes itself; 0 when no time-out is armed.
    float GetTimeLeft() const { return m_autoClose ? m_timeLeft : 0.0f; }
    bool IsAutoCloseArmed() const { return m_autoClose; }
    float GetFade() const { return m_fade; }
    int32_t GetFadeState() const { return m_fadeState; }

private:
    // Clicks on "Close" and on the window hide the message at once.
    bool OnCloseClick(const GUI::EventArgs& args);
    // Stores the id and puts its localised text into the text widget.
    void SetText(const std::string& textId, const std::string& group);
    // The text into the text widget.
    void PutText();
    // The window's alpha and height for the current fade.
    void PlaceForFade();
    void ShowFlag();
    void HideFlag();

    bool m_open = false;  // the window's own visible flag, kept also without a window
    GUI::Widget* m_textWidget = nullptr;
    GUI::Widget* m_icon = nullptr;
    aSound* m_appearSound = nullptr;
    float m_timeLeft = 0.0f;
    bool m_autoClose = false;
    int32_t m_homeX = 0;
    int32_t m_homeY = 0;
    int32_t m_screenHeight = 0;
    float m_homeAlpha = 1.0f;
    float m_fade = 0.0f;
    int32_t m_fadeState = FADE_STEADY;
    aRect m_rect;
    std::string m_textId;
    std::string m_textGroup;
    std::u16string m_text;
    std::string m_iconPersonage;
};
