#pragma once

#include <cstdint>
#include <string>

namespace GUI {
class Widget;
}

// One player profile: the name and the options the player chose.
struct ProfileRecord {
    std::string name = "Player";
    float soundVolume = 1.0f;
    float musicVolume = 0.5f;
    float ambientVolume = 1.0f;
    int32_t reserved = 0;
    uint8_t reservedFlag = 1;
    uint8_t showTips = 1;
    uint8_t fullScreen = 1;
};

// The profile in use; every part of the game reads the player's volumes, tips switch and display
// mode here.
extern ProfileRecord g_currentPlayer;

// The player profiles and their dialogs. So far it keeps no profiles file: Load and Save leave the
// current player as it is, and there is no dialog to open.
class ProfilesManager {
public:
    // Dialog modes: none open, creating the first profile, the list of profiles.
    enum : int32_t { DIALOG_NONE = 0, DIALOG_CREATE_FIRST = 1, DIALOG_LIST = 2 };

    ProfilesManager() = default;
    virtual ~ProfilesManager() = default;
    ProfilesManager(const ProfilesManager&) = delete;
    ProfilesManager& operator=(const ProfilesManager&) = delete;

    // Reads the profiles and makes the last one used the current player.
    virtual void Load();
    // Writes the current player's options back into the profiles.
    virtual void Save();
    // Finds the profile dialogs below the GUI root.
    virtual void InitDialogs(GUI::Widget* root);
    // Opens the create dialog when there is no profile yet, else, unless onlyWhenNone, the list.
    // True when a dialog opened.
    virtual bool ShowDialog(bool onlyWhenNone);
    virtual int32_t GetDialogMode() const { return m_dialogMode; }

protected:
    int32_t m_dialogMode = DIALOG_NONE;
};
