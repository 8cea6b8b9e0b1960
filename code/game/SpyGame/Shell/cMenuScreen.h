#pragma once

#include <memory>

class CDialogMainMenu;
class CDialogOptions;

// The menu screen: the main menu with the options dialog over it, updated and drawn through the
// GUI server.
class cMenuScreen {
public:
    // Null parts are the screen's own.
    explicit cMenuScreen(CDialogMainMenu* mainMenu = nullptr, CDialogOptions* options = nullptr);
    ~cMenuScreen();
    cMenuScreen(const cMenuScreen&) = delete;
    cMenuScreen& operator=(const cMenuScreen&) = delete;

    void Init();
    void Hide();
    // The GUI's input routing, then the main menu's own frame.
    void Update(float seconds);
    // The whole widget tree.
    void Render();

    CDialogMainMenu& GetMainMenu() { return *m_mainMenu; }
    CDialogOptions& GetOptions() { return *m_options; }

private:
    std::unique_ptr<CDialogMainMenu> m_ownMainMenu;
    std::unique_ptr<CDialogOptions> m_ownOptions;
    CDialogMainMenu* m_mainMenu;
    CDialogOptions* m_options;
};
