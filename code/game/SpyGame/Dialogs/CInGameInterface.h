#pragma once

#include <string>

#include "CDialogConfirmSaveExit.h"
#include "CDialogEventForItem.h"
#include "CDialogHelpPers.h"
#include "CDialogHint.h"
#include "CDialogInGameMenu.h"
#include "CDialogInvCard.h"
#include "CDialogItemIdent.h"
#include "CDialogLocFinish.h"
#include "CDialogMessage.h"
#include "CDialogPhoneRing.h"
#include "CDialogPickEvidence.h"
#include "CDialogPickItem.h"
#include "CDialogSearchFinish.h"
#include "CDialogSolveConfirm.h"
#include "CDialogSpeakPersonages.h"
#include "CDialogSpyGamePanel.h"
#include "CDialogYesNo.h"
#include "CTipManager.h"
#include "InvCompleteScreen.h"
#include "ScenePlayer.h"

// Holds what is shown over the rooms during play: the game panel, the in-game dialogs, the end
// screen, the comics player and the tip manager. Every room receives it when it is attached and
// reaches the members directly. The holder initialises them once, forwards the frame's update and
// drawing to them in a fixed order and hides them in one call.
class CInGameInterface {
public:
    // Seconds an automatically closing message stays up.
    static constexpr float kMessageAutoClose = 30.0f;
    // The file the tip manager reads its tips from.
    static constexpr const char* kTipsFile = "gamedata:tips.ini";

    // Initialises every member once; the GUI layout must be loaded before.
    void Init();
    // The GUI's input routing first, so that dialog states are set when the game reads them later
    // in the frame; then the members that move on their own.
    void Update(float seconds);
    // The GUI's widget tree, then the end screen on top.
    void Render();
    // Hides the panel and everything HideAllDialogs hides.
    void HideAll();
    // Shows the game panel (when hidden) under an open message: the panel covers the screen and
    // would otherwise come in front of the message and take its clicks.
    void ShowPanel();
    // Hides every dialog, stops the end screen and the comics; the panel stays.
    void HideAllDialogs();
    // Shows a text in the message dialog; a message with the same text already shown is not
    // restarted. With autoClose it closes itself after kMessageAutoClose seconds (asked again for
    // the shown text, the time starts again), otherwise it stays until it is closed.
    void ShowMessage(const std::string& textId, const std::string& group, bool autoClose);

    CDialogSpyGamePanel panel;
    CDialogMessage message;
    InvCompleteScreen endScreen;
    CDialogItemIdent itemIdent;
    CDialogPickItem pickItem;
    CDialogPickEvidence pickEvidence;
    CDialogInvCard invCard;
    CDialogHint hint;
    CDialogEventForItem eventForItem;
    CDialogInGameMenu inGameMenu;
    CDialogConfirmSaveExit confirmSaveExit;
    ScenePlayer comics;
    CDialogSearchFinish searchFinish;
    CDialogLocFinish locFinish;
    CDialogSolveConfirm solveConfirm;
    CTipManager tips;
    CDialogHelpPers helpPers;
    CDialogSpeakPersonages speakPersonages;
    CDialogPhoneRing phoneRing;
    CDialogYesNo yesNo;
};
