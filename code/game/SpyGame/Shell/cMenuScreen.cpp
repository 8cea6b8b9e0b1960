/*
 * Keeps a main menu and an options dialog, making its own for each one passed as null, and
 * forwards Init and Hide to both.
 */
#include "cMenuScreen.h"

#include "CDialogMainMenu.h"
#include "CDialogOptions.h"
#include "gui_server.h"

cMenuScreen::cMenuScreen(CDialogMainMenu* mainMenu, CDialogOptions* options) {
    if (mainMenu == nullptr) {
        m_ownMainMenu = std::make_unique<CDialogMainMenu>();
        mainMenu = m_ownMainMenu.get();
    }
    if (options == nullptr) {
        m_ownOptions = std::make_unique<CDialogOptions>();
        options = m_ownOptions.get();
    }
    m_mainMenu = mainMenu;
    m_options = options;
}

cMenuScreen::~cMenuScreen() = default;

void cMenuScreen::Init() {
    m_mainMenu->Init();
    m_options->Init();
}

void cMenuScreen::Hide() {
    m_mainMenu->Hide();
    m_options->Hide();
}

void cMenuScreen::Update(float seconds) {
    // With no GUI server registered, input routing is skipped but the main menu still gets its
    // frame.
    if (GUI::Server* gui = GUI::Server::getSingletonPtr()) {
        gui->Update(seconds);
    }
    // Only the main menu is updated here; the options dialog gets no frame of its own.
    m_mainMenu->Update(seconds);
}

void cMenuScreen::Render() {
    if (GUI::Server* gui = GUI::Server::getSingletonPtr()) {
        gui->Render();
    }
}
