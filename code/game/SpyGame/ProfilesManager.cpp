/*
 * Holds the current player with default options; loading, saving and dialogs do nothing yet.
 */
#include "ProfilesManager.h"

ProfileRecord g_currentPlayer;

void ProfilesManager::Load() {}

void ProfilesManager::Save() {}

void ProfilesManager::InitDialogs(GUI::Widget* /*root*/) {}

bool ProfilesManager::ShowDialog(bool /*onlyWhenNone*/) {
    return false;
}
