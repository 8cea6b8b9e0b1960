#pragma once

#include <string>

namespace GUI {
class Widget;
}

// Shows the tool tips: balloons that point at a place of the screen and explain a part of the
// game, from the tips file. A member of the in-game interface.
class CTipManager {
public:
    // Finds the balloon's window "ToolTip" and remembers the tips file.
    void Init(const char* tipsFile);
    // Called every frame by the in-game interface.
    void Update(float seconds);
    // Removes the balloon shown, if any.
    void Hide();
    bool IsTipShown() const { return m_tipShown; }
    const std::string& GetTipsFile() const { return m_tipsFile; }

private:
    GUI::Widget* m_window = nullptr;
    std::string m_tipsFile;
    bool m_tipShown = false;
};
