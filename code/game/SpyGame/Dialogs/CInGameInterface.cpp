/*
 * Runs the in-game interface as one unit. Init sets up each member once, Update moves the GUI
 * server and then the members that animate or poll, and Render draws the GUI and then the end
 * screen. HideAll and HideAllDialogs close everything in one call. ShowMessage picks a timed or a
 * lasting message.
 */
#include "CInGameInterface.h"

#include "gui_server.h"
#include "gui_widget.h"

void CInGameInterface::Init() {
    panel.Init();
    message.Init();
    endScreen.Init();
    itemIdent.Init();
    pickItem.Init();
    pickEvidence.Init();
    invCard.Init();
    hint.Init();
    eventForItem.Init();
    inGameMenu.Init();
    confirmSaveExit.Init();
    comics.Init();
    searchFinish.Init();
    locFinish.Init();
    solveConfirm.Init();
    // Only the tip manager takes a file: it reads its tips from kTipsFile here.
    tips.Init(kTipsFile);
    helpPers.Init();
    // The speaking-personages dialog is given the message dialog, which is initialised on the line
    // before.
    speakPersonages.Init(&message);
    phoneRing.Init();
    yesNo.Init();
}

void CInGameInterface::Update(float seconds) {
    // With no GUI server the widget update is skipped, but the members below still advance.
    if (GUI::Server* gui = GUI::Server::getSingletonPtr()) {
        gui->Update(seconds);
    }
    panel.Update(seconds);
    message.Update(seconds);
    hint.Update(seconds);
    endScreen.Update(seconds);
    comics.Update(seconds);
    tips.Update(seconds);
    // This member only polls for clicks and takes no frame time.
    speakPersonages.CheckClick();
    phoneRing.Update(seconds);
}

void CInGameInterface::Render() {
    if (GUI::Server* gui = GUI::Server::getSingletonPtr()) {
        gui->Render();
    }
    endScreen.Render();
}

void CInGameInterface::ShowPanel() {
    // The Show call is skipped when the panel is already up.
    if (!panel.IsVisible()) panel.Show();
    if (message.IsVisible()) {
        if (GUI::Widget* window = message.GetWindow()) window->BringToFront();
    }
}

void CInGameInterface::HideAll() {
    panel.Hide();
    HideAllDialogs();
}

void CInGameInterface::HideAllDialogs() {
    message.Hide();
    // The end screen and, below, the comics are stopped rather than hidden.
    endScreen.Stop();
    itemIdent.Hide();
    pickItem.Hide();
    pickEvidence.Hide();
    invCard.Hide();
    hint.Hide();
    eventForItem.Hide();
    inGameMenu.Hide();
    confirmSaveExit.Hide();
    comics.Stop();
    searchFinish.Hide();
    locFinish.Hide();
    solveConfirm.Hide();
    tips.Hide();
    helpPers.Hide();
    speakPersonages.Hide();
    phoneRing.Hide();
    yesNo.Hide();
}

void CInGameInterface::ShowMessage(const std::string& textId, const std::string& group, bool autoClose) {
    // autoClose selects the timed call with kMessageAutoClose; otherwise the message stays until
    // it is closed.
    if (autoClose) {
        message.ShowTextTimed(textId, group, kMessageAutoClose);
    } else {
        message.ShowText(textId, group);
    }
}
