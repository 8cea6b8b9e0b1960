#include "CInGameInterface.h"

#include "gui_server.h"
#include "gui_widget.h"

void CInGameInterface::Init() {
    step("panel");
    panel.Init();
    step("message");
    message.Init();
    step("endScreen");
    endScreen.Init();
    step("itemIdent");
    itemIdent.Init();
    step("pickItem");
    pickItem.Init();
    step("pickEvidence");
    pickEvidence.Init();
    step("invCard");
    invCard.Init();
    step("hint");
    hint.Init();
    step("eventForItem");
    eventForItem.Init();
    step("inGameMenu");
    inGameMenu.Init();
    step("confirmSaveExit");
    confirmSaveExit.Init();
    step("comics");
    comics.Init();
    step("searchFinish");
    searchFinish.Init();
    step("locFinish");
    locFinish.Init();
    step("solveConfirm");
    solveConfirm.Init();
    step("tips");
    tips.Init(kTipsFile);
    step("helpPers");
    helpPers.Init();
    step("speakPersonages");
    speakPersonages.Init(&message);
    step("phoneRing");
    phoneRing.Init();
    step("yesNo");
    yesNo.Init();
}

void CInGameInterface::Update(float seconds) {
    step("gui");
    if (GUI::Server* gui = GUI::Server::getSingletonPtr()) {
        gui->Update(seconds);
    }
    step("panel");
    panel.Update(seconds);
    step("message");
    message.Update(seconds);
    step("hint");
    hint.Update(seconds);
    step("endScreen");
    endScreen.Update(seconds);
    step("comics");
    comics.Update(seconds);
    step("tips");
    tips.Update(seconds);
    step("speakPersonages");
    speakPersonages.CheckClick();
    step("phoneRing");
    phoneRing.Update(seconds);
}

void CInGameInterface::Render() {
    if (GUI::Server* gui = GUI::Server::getSingletonPtr()) {
        gui->Render();
    }
    endScreen.Render();
}

void CInGameInterface::ShowPanel() {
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
    if (autoClose) {
        message.ShowTextTimed(textId, group, kMessageAutoClose);
    } else {
        message.ShowText(textId, group);
    }
}
