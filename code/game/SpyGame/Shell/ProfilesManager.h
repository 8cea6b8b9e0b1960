#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Dialogs/CDialogBase.h"
#include "util/a_save_load.h"

namespace GUI {
class Editbox;
class Widget;
}  // namespace GUI

// One player profile: the name (UTF-8, as typed) and the options the player chose.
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

// The player profiles, their file and their three dialogs on the menu screen: the list
// ("FadeProfileList"), the create dialog ("create_new_profile") and the delete confirmation
// ("confirm_profile_delete"). It also names each profile's saved game.
//
// The profiles file "<product>_profiles.dat" in the user data folder is a save image of version 2
// with one record "<profiles>": the current player, then the count and the profiles, each as name
// and zero byte, three floats (sound, music, ambient volume), an int32 and three bytes. A file that
// exists but cannot be read, and anything else that takes its name (a folder, a link whose target
// is missing), is moved aside as the load finds it, to the same name + ".bad" (".bad2", ".bad3",
// ... when copies kept before take those names: none is replaced). Until it is moved, nothing is
// written over it. The shell tells the player (kLostListText naming the copy, or
// kListNotMovedText when none could be made).
//
// A new profile never deletes a saved game. One of its name is taken as left over from an earlier
// profile of that name only while nothing says the saves may be of a list that was lost or never
// written: when this start read the profiles file whole (or found none), no copy of an unreadable
// one is kept beside it, and every write of the list in this start, the one that holds the new
// profile included, went through. A leftover save is then kept aside as a copy (the same names as
// above), and the player is told, the copy named (kSaveKeptText), before the profile starts a new
// game. Otherwise the save stays, and a player who types the name they had goes on with their game.
//
// A list that cannot be written (a full disk, a folder that refuses it) is told once per start
// (kListNotWrittenText). Its profiles are then not on disk for the next start, which finds no list
// or an older one; but that start cannot write the list either, so the rule above keeps the save of
// a name typed again, and the player goes on with the game they saved. (A start that writes the
// list again, after the disk was freed, takes such a save for a leftover: it is kept aside and told,
// never deleted.)
class ProfilesManager : public SaveLoadEntity, public SaveLoadSystem {
public:
    // Dialog modes: none open, creating the first profile (cannot be cancelled), the list.
    enum : int32_t { DIALOG_NONE = 0, DIALOG_CREATE_FIRST = 1, DIALOG_LIST = 2 };
    static constexpr uint32_t FILE_VERSION = 2;
    // The longest name the create dialog takes, in characters.
    static constexpr int32_t kMaxNameLength = 32;
    // The longest file name the system takes, in bytes.
    static constexpr std::size_t kMaxFileName = 255;
    // The game's text telling the player that the list of players could not be read; its "%s" is
    // the name the file is kept as.
    static constexpr const char* kLostListText = "profiles_unreadable";
    // The same when the file could not be moved aside; its "%s" is the profiles file's own name.
    static constexpr const char* kListNotMovedText = "profiles_unreadable_not_moved";
    // The game's text telling the player that a saved game of the name of a new profile was kept
    // aside; its "%s" is the name of the copy.
    static constexpr const char* kSaveKeptText = "profile_save_kept";
    // The game's text telling the player that the list of players could not be written; its "%s"
    // is the profiles file's own name.
    static constexpr const char* kListNotWrittenText = "profiles_not_written";
    // The same when the profiles file is a link to a file in another folder; its "%s" is that
    // folder, in full, where the list is.
    static constexpr const char* kListNotWrittenThereText = "profiles_not_written_there";

    ProfilesManager();
    ~ProfilesManager() override;
    ProfilesManager(const ProfilesManager&) = delete;
    ProfilesManager& operator=(const ProfilesManager&) = delete;

    // Reads the profiles file and selects the profile of the current player; the number of
    // profiles. A name that repeats (A-Z folded) keeps only its first profile. First removes the
    // temporary files a save killed between its write and its rename left beside the profiles file
    // and the saved games (RemoveStaleTemporaries).
    virtual int32_t Load();
    // Removes (and logs) the temporaries the save writer names as its own
    // (platform::temporaryTemplateFor) beside the game's own files: the profiles file and every
    // "<product>_<name>.save" of the saved-games folder, and beside the file each of those names
    // when it is a link. Nothing else in those folders is touched: a player's copy of a file
    // ("<file>.backup") stays.
    void RemoveStaleTemporaries();
    // Writes the profiles file, first bringing the selected profile and the current player together.
    // A write that fails is logged; the first one of a start raises kListNotWrittenText (or
    // kListNotWrittenThereText).
    virtual void Save();
    // Finds the profile dialogs below the GUI root and subscribes to their widgets.
    virtual void InitDialogs(GUI::Widget* root);
    // Opens the create dialog when there is no profile yet, else, unless onlyWhenNone, the list.
    // True when a profile dialog is open.
    virtual bool ShowDialog(bool onlyWhenNone);
    virtual int32_t GetDialogMode() const { return m_dialogMode; }
    // Gives the keyboard back to the name box while the create dialog is open (after a message
    // over it took a click).
    void FocusNameBox();
    // Shows the profiles in the list's slots, then writes the file.
    void RefreshList();

    // The saved game of a profile: the saved-games folder, the product word, "_", the escaped name
    // and ".save". Letters, digits and "_" stay; a run of other bytes is opened by "+", each byte
    // written as "%" and two lower-case hex digits, and the run closed by "+" before the next kept
    // character. A name too long for one file name is cut and marked with "~" and a hash of the
    // whole name.
    std::string GetSaveFileName(const ProfileRecord& profile) const;
    // The file name part of the above.
    static std::string SaveFileNameOf(std::string_view name);
    // The first profile whose name equals `name` when A-Z are folded to a-z; -1 when none.
    int32_t FindProfile(std::string_view name) const;
    std::string GetProfilesFileName() const;
    // The profiles file of this start existed but could not be read.
    bool IsListLost() const { return m_listLost; }
    // Where that file was moved (a virtual path); empty when the list was read, or the file could
    // not be moved.
    const std::string& GetKeptCopy() const { return m_keptCopy; }
    // Whether a saved game of a new profile's name is a leftover, kept aside as a copy before the
    // profile starts a new game (see the class comment); else it stays for the profile.
    bool TakesSavesAsLeftovers() const;
    // Whether a write of the profiles file failed in this start.
    bool ListWriteFailed() const { return m_writeFailed; }
    // A notice for the player that the profiles raised (a saved game kept aside, a list that could
    // not be written), not yet shown.
    bool HasNotice() const { return m_noticeText != nullptr; }
    // Gives that notice (its text id, and the path whose file name the text names) and forgets it;
    // null when there is none.
    const char* TakeNotice(std::string& named);

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;

    // Where the profiles file and the saved games live; the application's folders by default.
    void SetFolders(std::string dataFolder, std::string savesFolder) {
        m_dataFolder = std::move(dataFolder);
        m_savesFolder = std::move(savesFolder);
    }
    const std::vector<ProfileRecord>& GetProfiles() const { return m_profiles; }
    int32_t GetSelected() const { return m_selected; }

protected:
    int32_t m_dialogMode = DIALOG_NONE;

private:
    bool OnNewProfile(const GUI::EventArgs& args);
    bool OnDelProfile(const GUI::EventArgs& args);
    bool OnSlotDown(const GUI::EventArgs& args);
    bool OnSelectAndClose(const GUI::EventArgs& args);
    bool OnCreateButton(const GUI::EventArgs& args);
    bool OnNameChanged(const GUI::EventArgs& args);
    bool OnNameKey(const GUI::EventArgs& args);
    bool OnDeleteButton(const GUI::EventArgs& args);
    void CreateKey(int32_t key);
    void CreatedProfile();
    void MoveSelection();
    void SetBoxVisible(GUI::Widget* widget, bool visible);
    // Moves an unreadable profiles file aside; false while it still lies at the profiles' name.
    bool KeepDamagedFile();
    void DropRepeatedNames();
    void DeleteSaveOf(const ProfileRecord& profile);
    // Moves a saved game left from an earlier profile of this one's name aside, and logs where.
    void KeepLeftoverSave(const ProfileRecord& profile);
    template <class H>
    void Listen(GUI::Widget* widget, std::string_view eventName, H handler);

    GUI::Widget* m_listWindow = nullptr;
    GUI::Widget* m_listPanel = nullptr;
    GUI::Widget* m_createWindow = nullptr;
    GUI::Widget* m_deleteWindow = nullptr;
    GUI::Widget* m_selectionFrame = nullptr;
    GUI::Editbox* m_nameBox = nullptr;
    GUI::Widget* m_existsText = nullptr;
    GUI::Widget* m_newButton = nullptr;
    GUI::Widget* m_delButton = nullptr;
    GUI::Widget* m_okButton = nullptr;
    std::vector<ProfileRecord> m_profiles;
    std::vector<GUI::Widget*> m_slots;
    int32_t m_selected = -1;

    std::string m_dataFolder;
    std::string m_savesFolder;
    bool m_fileDamaged = false;  // the profiles file exists but could not be read, and is not kept yet
    bool m_listLost = false;     // the profiles file of this start could not be read
    std::string m_keptCopy;      // where the unreadable file is kept
    bool m_writeFailed = false;  // a write of the profiles file failed in this start
    const char* m_noticeText = nullptr;  // the notice waiting to be shown, and the path it names
    std::string m_noticeNamed;
    bool m_loadedSelf = false;
    CDialogBase m_events;  // the subscriptions to the dialogs' widgets
};
