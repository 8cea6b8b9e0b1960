#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "geom/a_rect.h"
#include "util/a_save_load.h"
#include "util/a_singleton.h"

namespace GUI {
class Widget;
class Style;
struct EventArgs;
class SubscriberInterface;
}
class aSound;
class aOptionsFile;

// Shows the tool tips: speech balloons that point at a place of the screen and explain a part of
// the game. The tips come from a sectioned file ([General] with FadeTime and CloseAnywhereTime, then
// one section per tip); each tip may appear a limited number of times per level and in a limited
// number of levels, and never while the player has switched tips off. A balloon fades in, closes
// with its close button or, a little later, with a click anywhere on it, and carries a check box
// that switches the player's tips off; such a tip holds the whole screen. Puzzle rooms show free
// texts in the same balloon: those hold only the balloon's own rectangle and close on the next
// left press, which still reaches whatever lies under the pointer.
//
// Saved as "<tip_manager>": the count, each tip's enabled flag and two counters in name order, then
// the names in the same order, so that counters saved before the tips file changed still reach
// their own tips.
class CTipManager : public SaveLoadEntity, public aSingleton<CTipManager> {
public:
    struct Tip {
        std::string name;
        bool enabled = true;
        int32_t quarter = -1;  // -1 automatic; bit 0: left of the point; bit 1: above it
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t textFormatting = 1;
        int32_t levelsCount = -1;
        int32_t levelsLeft = 0;
        int32_t timesPerLevel = -1;
        int32_t showsLeft = 0;
    };

    static constexpr const char* kUserTip = "_UserTip_";

    CTipManager();
    ~CTipManager() override;

    // Finds the balloon's window and widgets, the sound and the corner styles, then reads the file.
    void Init(const char* tipsFile);
    // Reads the tips from a settings file already in memory (Init does this with its file).
    void ReadTips(const aOptionsFile& file);

    // The tip of that name, or null (a name is logged the first time it is missing).
    Tip* FindTip(std::string_view name);
    // Shows the tip when it may still appear; x, y of -1 take the tip's own point and an empty text
    // its localised one. A tip that is not shown only because it is disabled or tips are off still
    // uses up one of its shows.
    bool TryShowTip(std::string_view name, int32_t x, int32_t y, const std::u16string& text);
    // A free text of a room in the balloon, without check box and without counting.
    void ShowUserTip(const std::u16string& text, int32_t x, int32_t y, int32_t width, int32_t quarter,
                     int32_t textFormatting);
    void ShowTip(Tip* tip, int32_t x, int32_t y, bool withCheckBox, const std::u16string& text);
    void Update(float seconds);
    void Hide();
    bool IsTipShown() const { return m_shown != nullptr; }
    // The level is over: tips shown in it get their shows back and one level fewer.
    void OnLevelChange();
    void ResetCounters(bool full);

    const std::string& GetTipsFile() const { return m_tipsFile; }
    const std::map<std::string, Tip, std::less<>>& GetTips() const { return m_tips; }
    const Tip* GetShownTip() const { return m_shown; }
    float GetTimer() const { return m_timer; }
    float GetFadeTime() const { return m_fadeTime; }
    float GetCloseAnywhereTime() const { return m_closeAnywhereTime; }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void SaveChildren(SaveLoadSystem&) override {}
    void LoadChildren(SaveLoadSystem&) override {}

private:
    bool OnClick(const GUI::EventArgs& args);
    bool OnCheckBox(const GUI::EventArgs& args);
    void subscribe(GUI::Widget* widget, bool (CTipManager::*handler)(const GUI::EventArgs&));
    void close();
    void setBalloonAlpha(float alpha);

    struct Connection {
        GUI::Widget* widget;
        const char* event;
        GUI::SubscriberInterface* subscriber;
    };

    aSound* m_showSound = nullptr;
    GUI::Style* m_styles[4] = {};
    GUI::Widget* m_window = nullptr;
    GUI::Widget* m_balloon = nullptr;
    GUI::Widget* m_text = nullptr;
    GUI::Widget* m_close = nullptr;
    GUI::Widget* m_dontShow = nullptr;
    int32_t m_defaultWidth = 0;
    int32_t m_arrowHeight = 0;
    int32_t m_minHeight = 0;
    int32_t m_arrowX = 0;
    int32_t m_textMargin = 0;
    int32_t m_checkBoxGap = 0;
    aRect m_windowRect{};  // the window's rectangle in the layout (the whole screen)
    bool m_userTip = false;
    float m_fadeTime = 0.0f;
    float m_closeAnywhereTime = 0.0f;
    std::map<std::string, Tip, std::less<>> m_tips;
    Tip* m_shown = nullptr;
    float m_timer = 0.0f;
    std::string m_tipsFile;
    std::set<std::string, std::less<>> m_missingLogged;
    std::vector<Connection> m_connections;
};
