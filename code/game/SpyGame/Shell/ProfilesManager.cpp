/*
 * Keeps the profile list and the current player (g_currentPlayer) in the profiles file and runs
 * the three profile dialogs: list, create and confirm delete. Load first removes temporaries left
 * by interrupted writes, then reads the file through LoadSelf and moves an unreadable file aside.
 * Save copies the current player into its own profile, then writes the file through SaveSelf. Each
 * profile's saved game is named from its name; when a new profile meets a save of that name, the
 * save is kept aside only if the list is known to be complete. m_dialogMode decides what the
 * buttons and keys do, RefreshList writes the list after every change, and file problems wait in a
 * notice until TakeNotice.
 */
#include "ProfilesManager.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string_view>

#include "a_application.h"
#include "cMain.h"
#include "gui_editbox.h"
#include "gui_names.h"
#include "gui_server.h"
#include "gui_widget.h"
#include "platform/pf_disk.h"
#include "platform/pf_file_write.h"
#include "util/a_file.h"
#include "util/a_kept_copy.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "util/a_string.h"

// The player whose options are in use; profiles are copies of it, and it is copied back into its
// own profile on Save.
ProfileRecord g_currentPlayer;

namespace {

// Key codes compared with the keyboard events of the name box; OnCreateButton also uses them to
// stand for OK and cancel.
constexpr int32_t kKeyEscape = 1;
constexpr int32_t kKeyEnter = 28;
// The fewest bytes one profile takes in the file: an empty name's zero byte, three floats, an
// int32 and three bytes.
constexpr std::size_t kMinProfileBytes = 1 + 3 * 4 + 4 + 3;

// Only ASCII digits, letters and '_' go into a file name unchanged; every other byte is escaped.
bool keptInFileName(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// 32-bit FNV-1a over the name's bytes; it tells apart names that share a truncated file name.
uint32_t nameHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h = (h ^ c) * 16777619u;
    }
    return h;
}

// The field order here and in readProfile must match each other, byte for byte.
void writeProfile(aPayloadWriter& out, const ProfileRecord& p) {
    out.writeString(p.name);
    out.writeFloat(p.soundVolume);
    out.writeFloat(p.musicVolume);
    out.writeFloat(p.ambientVolume);
    out.writeInt(p.reserved);
    out.writeByte(p.reservedFlag);
    out.writeByte(p.showTips);
    out.writeByte(p.fullScreen);
}

ProfileRecord readProfile(aPayloadReader& in) {
    ProfileRecord p;
    p.name = in.readString();
    p.soundVolume = in.readFloat();
    p.musicVolume = in.readFloat();
    p.ambientVolume = in.readFloat();
    p.reserved = in.readInt();
    p.reservedFlag = in.readByte();
    p.showTips = in.readByte();
    p.fullScreen = in.readByte();
    return p;
}

std::string trimBlanks(const std::string& text) {
    // Only spaces are trimmed; a name of nothing but spaces becomes empty.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

GUI::Widget* eventWidget(const GUI::EventArgs& args) {
    // Null for events that name no widget, such as the plain EventArgs that ShowDialog passes to
    // OnNewProfile.
    const auto* w = dynamic_cast<const GUI::WidgetEventArgs*>(&args);
    return w != nullptr ? w->widget : nullptr;
}

}  // namespace

ProfilesManager::ProfilesManager() : SaveLoadEntity("<profiles>") {}

ProfilesManager::~ProfilesManager() = default;

template <class H>
void ProfilesManager::Listen(GUI::Widget* widget, std::string_view eventName, H handler) {
    if (widget != nullptr) {
        m_events.SubscribeMember(widget, eventName, new GUI::_memberBinder<ProfilesManager>(this, handler));
    }
}

std::string ProfilesManager::GetProfilesFileName() const {
    // m_dataFolder overrides the application's folder. The folder is joined without a separator,
    // so it must end with one.
    std::string folder = m_dataFolder;
    if (folder.empty() && g_application != nullptr) {
        folder = g_application->getUserDataFolder();
    }
    return folder + g_productName + "_profiles.dat";
}

// Each run of escaped bytes is opened by '+', each of its bytes is written as '%' and two
// lower-case hex digits, and the run is closed by '+' before the next kept character. "Jo Ann"
// gives "<product>_Jo+%20+Ann.save".
std::string ProfilesManager::SaveFileNameOf(std::string_view name) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string escaped;
    // At most one '+' and three characters per byte, so 4n reserves enough.
    escaped.reserve(name.size() * 4);
    bool inRun = false;
    for (unsigned char c : name) {
        if (keptInFileName(c)) {
            if (inRun) {
                escaped += '+';
                inRun = false;
            }
            escaped += static_cast<char>(c);
        } else {
            if (!inRun) {
                escaped += '+';
                inRun = true;
            }
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
    }
    const std::string prefix = g_productName + "_";
    static constexpr char kSuffix[] = ".save";
    const std::size_t fixed = prefix.size() + sizeof kSuffix - 1;
    // Only names whose file name would exceed kMaxFileName are cut and marked.
    if (fixed + escaped.size() > kMaxFileName) {
        // Cut, without splitting an escaped byte, and tell the names apart by their hash.
        constexpr std::size_t kMark = 9;  // "~" and eight hex digits
        // Room for the "~" mark is kept; when even the fixed part leaves no room, nothing of the
        // escaped name is kept.
        std::size_t keep = kMaxFileName > fixed + kMark ? kMaxFileName - fixed - kMark : 0;
        keep = std::min(keep, escaped.size());
        // If the cut falls inside an escaped byte, the cut moves to just before its '%': with keep
        // 10 and a '%' at 8, 8 + 3 > 10, so 8 characters are kept.
        const std::size_t percent = escaped.rfind('%', keep == 0 ? 0 : keep - 1);
        if (percent != std::string::npos && percent + 3 > keep) {
            keep = percent;
        }
        escaped.resize(keep);
        char mark[16];
        std::snprintf(mark, sizeof mark, "~%08x", nameHash(name));
        escaped += mark;
    }
    return prefix + escaped + kSuffix;
}

std::string ProfilesManager::GetSaveFileName(const ProfileRecord& profile) const {
    // m_savesFolder overrides the application's saved-games folder; the name comes from
    // SaveFileNameOf.
    std::string folder = m_savesFolder;
    if (folder.empty() && g_application != nullptr) {
        folder = g_application->getSavedGamesFolder();
    }
    return folder + SaveFileNameOf(profile.name);
}

int32_t ProfilesManager::FindProfile(std::string_view name) const {
    // Case is folded only for ASCII A-Z, so "bob" matches "BOB" while other bytes must be equal.
    // The first match wins, and -1 means none.
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    for (std::size_t i = 0; i < m_profiles.size(); ++i) {
        const std::string& candidate = m_profiles[i].name;
        if (candidate.size() == name.size() &&
            std::equal(candidate.begin(), candidate.end(), name.begin(), [&](char a, char b) {
                return fold(static_cast<unsigned char>(a)) == fold(static_cast<unsigned char>(b));
            })) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

aPayloadReader& ProfilesManager::LoadSelf(SaveLoadSystem& /*system*/, aPayloadReader& in) {
    // Everything is read into locals and committed only if the whole read succeeded, so a damaged
    // file leaves the previous list and player untouched; m_loadedSelf tells Load the outcome.
    ProfileRecord current = readProfile(in);
    const uint32_t count = in.readCount(kMinProfileBytes);
    std::vector<ProfileRecord> profiles;
    if (in.ok()) {
        profiles.reserve(count);
        // The loop stops at the first failed read; the count has already been checked against a
        // 20-byte minimum per profile.
        for (uint32_t i = 0; i < count && in.ok(); ++i) {
            profiles.push_back(readProfile(in));
        }
    }
    m_loadedSelf = in.ok();
    if (m_loadedSelf) {
        g_currentPlayer = std::move(current);
        m_profiles = std::move(profiles);
    }
    return in;
}

aPayloadWriter& ProfilesManager::SaveSelf(SaveLoadSystem& /*system*/, aPayloadWriter& out) {
    // Mirror of LoadSelf: the current player first, then the count and the profiles.
    writeProfile(out, g_currentPlayer);
    out.writeCount(m_profiles.size());
    for (const ProfileRecord& p : m_profiles) {
        writeProfile(out, p);
    }
    return out;
}

namespace {

// The real folder (with its trailing '/') a file of the game's folders is written into.
std::string realFolderOf(const std::string& file) {
    const std::string real = file_diskTarget(file_realPath(file.c_str()));
    const std::size_t slash = real.rfind('/');
    // Empty when the resolved path has no '/'.
    return slash == std::string::npos ? std::string() : real.substr(0, slash + 1);
}

}  // namespace

// The platform call removes the temporaries beside the targets that the predicate claims, and
// returns their names; each removal is noted and logged.
void ProfilesManager::RemoveStaleTemporaries() {
    const std::string profilesName = g_productName + "_profiles.dat";
    const std::string savePrefix = g_productName + "_";
    const std::string_view saveSuffix = ".save";
    const auto isProfiles = [&](std::string_view name) { return name == profilesName; };
    const auto isSave = [&](std::string_view name) {
        // The name must be longer than the prefix and suffix together, so "<product>_.save" alone
        // is not taken for a save.
        return name.size() > savePrefix.size() + saveSuffix.size() && name.substr(0, savePrefix.size()) == savePrefix &&
               name.substr(name.size() - saveSuffix.size()) == saveSuffix;
    };
    const std::string profilesFolder = realFolderOf(GetProfilesFileName());
    // A default record, used only to find the folder the saves go into.
    ProfileRecord probe;
    const std::string savesFolder = realFolderOf(GetSaveFileName(probe));
    const auto clean = [](const std::string& folder, const std::function<bool(std::string_view)>& own) {
        for (const std::string& name : platform::removeStaleTemporaries(folder, own)) {
            file_noteDiskChange(folder + name);
            log_printf("ProfilesManager. Removed '%s%s', a temporary file left by an interrupted save", folder.c_str(),
                       name.c_str());
        }
    };
    // When both kinds of file share a folder, one pass tests each name against both predicates.
    if (profilesFolder == savesFolder) {
        clean(profilesFolder, [&](std::string_view name) { return isProfiles(name) || isSave(name); });
    } else {
        clean(profilesFolder, isProfiles);
        clean(savesFolder, isSave);
    }
    // A list or a save that is a link is written through it: the temporary lies beside the link's
    // target, named after the target. Those go too, and only those.
    const auto cleanBesideTarget = [&](const std::string& file) {
        const std::string target = platform::diskWriteThrough(file.c_str());
        const std::size_t slash = target.rfind('/');
        if (target == file || slash == std::string::npos) return;
        const std::string name = target.substr(slash + 1);
        clean(target.substr(0, slash + 1), [&](std::string_view own) { return own == name; });
    };
    // The profiles file and each save in the saves folder are checked for being a link written
    // through to another place.
    cleanBesideTarget(file_diskTarget(file_realPath(GetProfilesFileName().c_str())));
    std::vector<std::string> names;
    platform::diskListDir(savesFolder.c_str(), names);
    for (const std::string& name : names) {
        if (isSave(name)) cleanBesideTarget(savesFolder + name);
    }
}

int32_t ProfilesManager::Load() {
    RemoveStaleTemporaries();
    // Every piece of per-load state is reset first, so a second Load starts afresh, including its
    // notice.
    m_profiles.clear();
    m_selected = -1;
    m_fileDamaged = false;
    m_listLost = false;
    m_keptCopy.clear();
    m_writeFailed = false;
    m_noticeText = nullptr;
    m_noticeNamed.clear();
    const std::string path = GetProfilesFileName();
    m_loadedSelf = false;
    // No file yet (the first start) is no error. Anything else that takes the name (a folder, a
    // link whose target is missing) is a list that cannot be read.
    const DiskEntry entry = file_entryOnDisk(path.c_str());
    // A name that exists on disk in any form counts, even when it is not a readable file.
    const bool there = entry != DiskEntry::None || file_exists(path.c_str());
    // A folder or similar entry is never read, so m_loadedSelf stays false and it is handled as
    // damaged below.
    if (entry == DiskEntry::Other) {
        log_printf("ProfilesManager::Load(). '%s' is not a file the profiles can be read from",
                   file_resolvePath(path.c_str()).c_str());
    } else if (there && BeginLoad(path.c_str(), static_cast<int32_t>(FILE_VERSION))) {
        // A failed BeginLoad also leaves m_loadedSelf false, and it ends up in the damaged branch
        // below.
        const bool found = LoadEntity(this);
        End();
        if (found && m_loadedSelf) {
            DropRepeatedNames();
            // m_selected becomes -1 when the stored current player is not in the list.
            m_selected = FindProfile(g_currentPlayer.name);
        } else {
            m_profiles.clear();
            log_printf("ProfilesManager::Load(). The profiles in '%s' are damaged", path.c_str());
        }
    }
    if (!m_loadedSelf && there) {
        // m_listLost makes TakesSavesAsLeftovers refuse, so saves of unknown profiles are not
        // moved aside. The current player falls back to the defaults.
        m_fileDamaged = true;
        m_listLost = true;
        g_currentPlayer = ProfileRecord{};
        log_printf("ProfilesManager::Load(). The profiles file '%s' cannot be read: no saved game is put aside for "
                   "a profile made now",
                   file_resolvePath(path.c_str()).c_str());
        // Moved aside at once, so that the player is told of a copy that is there.
        KeepDamagedFile();
    }
    log_printf("Profiles list");
    for (std::size_t i = 0; i < m_profiles.size(); ++i) {
        // The selected profile is marked with '*'.
        log_printf("%c %s", static_cast<int32_t>(i) == m_selected ? '*' : ' ', m_profiles[i].name.c_str());
    }
    return static_cast<int32_t>(m_profiles.size());
}

void ProfilesManager::DropRepeatedNames() {
    // Two profiles of one name would share one saved game: the first keeps it.
    for (std::size_t i = m_profiles.size(); i-- > 0;) {
        // Walking from the end, each profile is compared with the first profile of its name,
        // case-insensitively, and removed if it comes later; erasing at i leaves the indices still
        // to visit unchanged. ["Ann", "bob", "ANN"] becomes ["Ann", "bob"].
        const int32_t first = FindProfile(m_profiles[i].name);
        if (first >= 0 && static_cast<std::size_t>(first) < i) {
            log_printf("ProfilesManager::Load(). A second profile named \"%s\" is dropped", m_profiles[i].name.c_str());
            m_profiles.erase(m_profiles.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

bool ProfilesManager::KeepDamagedFile() {
    // Nothing to move when the file is not known to be damaged.
    if (!m_fileDamaged) {
        return true;
    }
    const std::string path = GetProfilesFileName();
    // A copy kept from an earlier damage stays as it is: this one takes the next free name.
    const std::string kept = file_keepAside(path);
    if (!kept.empty()) {
        m_fileDamaged = false;
        m_keptCopy = kept;
        log_printf("ProfilesManager: the unreadable profiles file is kept as '%s'",
                   file_resolvePath(kept.c_str()).c_str());
        return true;
    }
    // Still where it was: it is not written over, and the next save tries again.
    m_fileDamaged = file_entryOnDisk(path.c_str()) != DiskEntry::None || file_exists(path.c_str());
    // "Full" when no free name for a kept copy remains, which the log tells.
    const bool full = file_nextKeptCopy(path).empty();
    log_printf("ProfilesManager: the unreadable profiles file '%s' could not be kept%s%s",
               file_resolvePath(path.c_str()).c_str(), full ? " (every name to keep it as is taken)" : "",
               m_fileDamaged ? ": the profiles are not saved over it" : "");
    // False while the damaged file still sits at the name, which stops Save.
    return !m_fileDamaged;
}

bool ProfilesManager::TakesSavesAsLeftovers() const {
    // A save that matches a new profile's name is treated as a leftover only when the list was
    // read whole, every write so far succeeded, and no kept copy exists that might hold the
    // profile owning it.
    return !m_listLost && !m_writeFailed && !file_hasKeptCopy(GetProfilesFileName());
}

const char* ProfilesManager::TakeNotice(std::string& named) {
    const char* text = m_noticeText;
    // The notice is handed out once and then cleared; with no notice, named comes back empty.
    named = text != nullptr ? std::move(m_noticeNamed) : std::string();
    m_noticeText = nullptr;
    m_noticeNamed.clear();
    return text;
}

void ProfilesManager::Save() {
    if (m_selected >= 0 && m_selected < static_cast<int32_t>(m_profiles.size())) {
        // While a dialog is open, the selected profile becomes the current player; otherwise the
        // current player's options go into the profile of the same name, which becomes the
        // selected one. If that name is not in the list, nothing is copied.
        if (m_dialogMode != DIALOG_NONE) {
            g_currentPlayer = m_profiles[m_selected];
        } else if (const int32_t own = FindProfile(g_currentPlayer.name); own >= 0) {
            // The player's options go into the player's own profile, never over another one.
            m_selected = own;
            m_profiles[own] = g_currentPlayer;
        }
    }
    // Nothing is written while a damaged file still sits at the name.
    if (!KeepDamagedFile()) return;
    const std::string path = GetProfilesFileName();
    BeginSave(path.c_str(), FILE_VERSION);
    SaveEntity(this);
    // End reports whether the write succeeded.
    if (!End()) {
        log_printf("ProfilesManager::Save(). Cannot write '%s'", path.c_str());
        // Told once: the profiles of this start will not be there at the next one.
        if (!m_writeFailed) {
            m_noticeText = kListNotWrittenText;
            m_noticeNamed = path;
            // Written through a link to another folder: the player is told that folder.
            const std::string real = file_diskTarget(file_realPath(path.c_str()));
            const std::string target = platform::diskWriteThrough(real.c_str());
            const std::size_t slash = target.rfind('/');
            // When the folder of the write-through target differs from that of the real path, the
            // notice names the target's folder: writing "/a/x.dat" through to "/b/x.dat" names
            // "/b".
            if (slash != std::string::npos && slash > 0 && real.rfind('/') != std::string::npos &&
                target.substr(0, slash) != real.substr(0, real.rfind('/'))) {
                m_noticeText = kListNotWrittenThereText;
                m_noticeNamed = target.substr(0, slash);
            }
        }
        m_writeFailed = true;
    }
}

void ProfilesManager::InitDialogs(GUI::Widget* root) {
    auto FindWidget = [](GUI::Widget* parent, const char* window, const char* name, bool recursive = true) {
        return CDialogBase::FindWidget(parent, window, name, recursive);
    };
    namespace E = GUI::EventName;
    // Widgets missing from the layout stay null; Listen and the rest of the code skip them.
    m_listWindow = FindWidget(root, "FadeProfileList", "FadeProfileList", false);
    m_listPanel = FindWidget(m_listWindow, "FadeProfileList", "profiles_list", false);
    m_newButton = FindWidget(m_listPanel, "FadeProfileList", "new_profile");
    Listen(m_newButton, E::Click, &ProfilesManager::OnNewProfile);
    m_delButton = FindWidget(m_listPanel, "FadeProfileList", "del_profile");
    Listen(m_delButton, E::Click, &ProfilesManager::OnDelProfile);
    Listen(FindWidget(m_listPanel, "FadeProfileList", "close"), E::Click, &ProfilesManager::OnSelectAndClose);
    m_selectionFrame = FindWidget(m_listPanel, "FadeProfileList", "selection", false);
    m_slots.clear();
    if (m_listPanel != nullptr) {
        for (GUI::Widget* child : m_listPanel->GetChildren()) {
            // Children with tag 0 are not slots. Each slot is retagged with its index, which
            // OnSlotDown reads as a profile index.
            if (child->GetTag() == 0) {
                continue;
            }
            child->SetTag(static_cast<int32_t>(m_slots.size()));
            // Multi-click lets a double-click on a slot select it and close the list.
            child->SetMultiClick(true);
            Listen(child, E::MouseDown, &ProfilesManager::OnSlotDown);
            Listen(child, E::DoubleClick, &ProfilesManager::OnSelectAndClose);
            m_slots.push_back(child);
        }
    }

    m_createWindow = FindWidget(root, "create_new_profile", "create_new_profile", false);
    m_okButton = FindWidget(m_createWindow, "create_new_profile", "btn_ok");
    // OK and cancel share one handler, which tells them apart by their tags.
    Listen(m_okButton, E::Click, &ProfilesManager::OnCreateButton);
    Listen(FindWidget(m_createWindow, "create_new_profile", "btn_cancel"), E::Click, &ProfilesManager::OnCreateButton);
    m_existsText = FindWidget(m_createWindow, "create_new_profile", "profile_exist", false);
    GUI::Widget* name = FindWidget(m_createWindow, "create_new_profile", "name");
    m_nameBox = dynamic_cast<GUI::Editbox*>(name);
    if (name != nullptr && m_nameBox == nullptr) {
        log_printf("ProfilesManager::InitDialogs(). Widget 'name' is not an edit box");
    }
    if (m_nameBox != nullptr) {
        // The layout's limit is kept only when it is positive and no larger than kMaxNameLength.
        if (m_nameBox->GetMaxLength() <= 0 || m_nameBox->GetMaxLength() > kMaxNameLength) {
            m_nameBox->SetMaxLength(kMaxNameLength);
        }
        Listen(m_nameBox, E::TextChanged, &ProfilesManager::OnNameChanged);
        Listen(m_nameBox, E::KeyDown, &ProfilesManager::OnNameKey);
    }

    m_deleteWindow = FindWidget(root, "confirm_profile_delete", "confirm_profile_delete", false);
    // Yes and no share OnDeleteButton, which tells them apart by their tags.
    Listen(FindWidget(m_deleteWindow, "confirm_profile_delete", "btn_yes"), E::Click, &ProfilesManager::OnDeleteButton);
    Listen(FindWidget(m_deleteWindow, "confirm_profile_delete", "btn_no"), E::Click, &ProfilesManager::OnDeleteButton);
}

void ProfilesManager::SetBoxVisible(GUI::Widget* widget, bool visible) {
    if (widget == nullptr) {
        return;
    }
    widget->SetVisible(visible);
    if (visible) {
        // A shown box is brought to the front, so it covers the windows it was opened over.
        widget->BringToFront();
    }
}

// Returns whether a dialog is open after the call. With onlyWhenNone, a non-empty list opens
// nothing; an empty list always opens the create-first dialog.
bool ProfilesManager::ShowDialog(bool onlyWhenNone) {
    if (m_dialogMode != DIALOG_NONE) {
        return false;
    }
    if (!onlyWhenNone && !m_profiles.empty()) {
        if (m_listWindow == nullptr) {
            return false;  // no list in the layout (logged when it was read)
        }
        if (m_selected >= 0 && m_selected < static_cast<int32_t>(m_profiles.size())) {
            // The current player's options are stored into its slot before the list can switch
            // players.
            m_profiles[m_selected] = g_currentPlayer;
        }
        SetBoxVisible(m_listWindow, true);
        if (m_listPanel != nullptr) {
            m_listPanel->SetVisible(true);
        }
        m_dialogMode = DIALOG_LIST;
        RefreshList();
    } else if (m_profiles.empty()) {
        m_dialogMode = DIALOG_CREATE_FIRST;
        if (m_createWindow == nullptr || m_nameBox == nullptr) {
            // Nothing to type a name into (logged when the layout was read): the player gets the
            // default profile at once instead of a menu that waits for ever.
            CreateKey(kKeyEscape);
        } else {
            // Plain arguments, since the handler uses none of them.
            OnNewProfile(GUI::EventArgs{});
        }
    }
    return m_dialogMode != DIALOG_NONE;
}

void ProfilesManager::MoveSelection() {
    if (m_selectionFrame == nullptr) {
        return;
    }
    // The frame keeps its x and takes the selected slot's y; it is hidden when the selection lies
    // beyond the shown slots.
    const int32_t shown = static_cast<int32_t>(std::min(m_slots.size(), m_profiles.size()));
    const bool selected = m_selected >= 0 && m_selected < shown;
    if (selected) {
        const aRect frame = m_selectionFrame->GetAreaRect();
        m_selectionFrame->SetPosition(frame.x, m_slots[m_selected]->GetAreaRect().y);
    }
    m_selectionFrame->SetVisible(selected);
}

void ProfilesManager::RefreshList() {
    // Profiles beyond the slots are not shown, and slots beyond the profiles are hidden. With 5
    // slots and 5 profiles, "new" is disabled.
    const std::size_t n = std::min(m_slots.size(), m_profiles.size());
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (i < n) {
            m_slots[i]->SetText(string_utf8ToWide(m_profiles[i].name));
        }
        m_slots[i]->SetVisible(i < n);
    }
    MoveSelection();
    if (m_newButton != nullptr) {
        m_newButton->SetEnabled(n < m_slots.size());
    }
    if (m_delButton != nullptr) {
        // Delete needs at least two profiles, so one always remains.
        m_delButton->SetEnabled(n > 1);
    }
    // Every list change is written at once.
    Save();
}

void ProfilesManager::DeleteSaveOf(const ProfileRecord& profile) {
    const std::string save = GetSaveFileName(profile);
    // Deleted through the application's file server, and only if it exists.
    if (g_application != nullptr && file_exists(save.c_str())) {
        g_application->getFileServer().deleteFile(save.c_str());
    }
}

void ProfilesManager::KeepLeftoverSave(const ProfileRecord& profile) {
    const std::string save = GetSaveFileName(profile);
    // Nothing happens when no save exists under the name.
    if (file_entryOnDisk(save.c_str()) == DiskEntry::None && !file_exists(save.c_str())) {
        return;
    }
    // Kept beside the saved games under the next free name, never deleted: it may still be
    // someone's game.
    const std::string kept = file_keepAside(save);
    if (!kept.empty()) {
        log_printf("ProfilesManager: the saved game '%s', left from an earlier profile named \"%s\", is kept as "
                   "'%s'; the new profile starts a new game",
                   file_resolvePath(save.c_str()).c_str(), profile.name.c_str(), file_resolvePath(kept.c_str()).c_str());
        // The player is told where the old save was kept; if it could not be moved, the new
        // profile continues that game.
        m_noticeText = kSaveKeptText;
        m_noticeNamed = kept;
    } else {
        log_printf("ProfilesManager: the saved game '%s', left from an earlier profile named \"%s\", could not be kept "
                   "aside%s; it stays, and the new profile goes on with it",
                   file_resolvePath(save.c_str()).c_str(), profile.name.c_str(),
                   file_nextKeptCopy(save).empty() ? " (every name to keep it as is taken)" : "");
    }
}

bool ProfilesManager::OnNewProfile(const GUI::EventArgs& /*args*/) {
    SetBoxVisible(m_createWindow, true);
    if (m_existsText != nullptr) {
        m_existsText->SetVisible(false);
    }
    if (m_nameBox != nullptr) {
        // Emptied, with OK disabled until OnNameChanged sees a non-blank character.
        m_nameBox->SetText(u"");
        if (m_okButton != nullptr) {
            m_okButton->SetEnabled(false);
        }
        if (GUI::Server* server = GUI::Server::getSingletonPtr()) {
            server->SetFocus(m_nameBox);
        }
    }
    return true;
}

void ProfilesManager::FocusNameBox() {
    // Acts only while the create window is shown.
    if (m_nameBox == nullptr || m_createWindow == nullptr || !m_createWindow->IsVisible(false)) {
        return;
    }
    if (GUI::Server* server = GUI::Server::getSingletonPtr()) {
        server->SetFocus(m_nameBox);
    }
}

bool ProfilesManager::OnDelProfile(const GUI::EventArgs& /*args*/) {
    // Without a valid selection, no confirmation opens.
    if (m_selected < 0 || m_selected >= static_cast<int32_t>(m_profiles.size())) {
        return true;
    }
    if (GUI::Widget* name = CDialogBase::FindWidget(m_deleteWindow, "confirm_profile_delete", "name")) {
        name->SetText(string_utf8ToWide(m_profiles[m_selected].name));
    }
    SetBoxVisible(m_deleteWindow, true);
    return true;
}

bool ProfilesManager::OnSlotDown(const GUI::EventArgs& args) {
    GUI::Widget* slot = eventWidget(args);
    // The slot's tag is its index; a slot beyond the list selects nothing.
    if (slot != nullptr && slot->GetTag() >= 0 && slot->GetTag() < static_cast<int32_t>(m_profiles.size())) {
        m_selected = slot->GetTag();
        MoveSelection();
    }
    return true;
}

bool ProfilesManager::OnSelectAndClose(const GUI::EventArgs& args) {
    if (GUI::Widget* w = eventWidget(args); w != nullptr && w != m_listWindow &&
                                            std::find(m_slots.begin(), m_slots.end(), w) != m_slots.end()) {
        // A double-click on a slot selects that slot first; the close button just closes the list
        // with the current selection.
        OnSlotDown(args);
    }
    if (m_listWindow != nullptr) {
        m_listWindow->SetVisible(false);
    }
    if (m_selected >= 0 && m_selected < static_cast<int32_t>(m_profiles.size())) {
        // The selected profile becomes the current player.
        g_currentPlayer = m_profiles[m_selected];
    }
    m_dialogMode = DIALOG_NONE;
    return true;
}

bool ProfilesManager::OnCreateButton(const GUI::EventArgs& args) {
    GUI::Widget* button = eventWidget(args);
    // A non-zero tag (OK) acts as Enter; anything else, including an event with no widget, acts as
    // Escape.
    CreateKey(button != nullptr && button->GetTag() != 0 ? kKeyEnter : kKeyEscape);
    return true;
}

bool ProfilesManager::OnNameChanged(const GUI::EventArgs& /*args*/) {
    if (m_okButton != nullptr && m_nameBox != nullptr) {
        const std::u16string& text = m_nameBox->GetText();
        // OK is enabled only when some character is not a space, which matches trimBlanks in
        // CreateKey.
        m_okButton->SetEnabled(text.find_first_not_of(u' ') != std::u16string::npos);
    }
    if (m_existsText != nullptr) {
        m_existsText->SetVisible(false);
    }
    return true;
}

bool ProfilesManager::OnNameKey(const GUI::EventArgs& args) {
    // Only keyboard events carry a key.
    if (const auto* key = dynamic_cast<const GUI::KeybEventArgs*>(&args)) {
        CreateKey(key->key);
    }
    return true;
}

void ProfilesManager::CreateKey(int32_t key) {
    if (key == kKeyEscape) {
        // In the list, Escape closes only the create window and refreshes, which also writes the
        // list.
        if (m_dialogMode == DIALOG_LIST) {
            RefreshList();
            if (m_createWindow != nullptr) {
                m_createWindow->SetVisible(false);
            }
            return;
        }
        if (m_dialogMode != DIALOG_CREATE_FIRST) {
            return;
        }
        // The first profile cannot be refused: Escape creates it under the localised
        // "default_player" name, or the record's default name.
        const std::u16string* text = g_localeServer != nullptr ? g_localeServer->findString("default_player") : nullptr;
        g_currentPlayer.name = text != nullptr && !text->empty() ? string_wideToUtf8(*text) : ProfileRecord{}.name;
        m_profiles.push_back(g_currentPlayer);
        m_selected = static_cast<int32_t>(m_profiles.size()) - 1;
        CreatedProfile();
        return;
    }
    if (key != kKeyEnter || m_nameBox == nullptr) {
        return;
    }
    // Only the open create dialog creates a profile.
    if (m_dialogMode == DIALOG_NONE || (m_createWindow != nullptr && !m_createWindow->IsVisible(false))) {
        return;
    }
    // Enter obeys the same rule as the OK button.
    if (m_okButton != nullptr && !m_okButton->IsEnabled(true)) {
        return;
    }
    const std::u16string& typed = m_nameBox->GetText();
    // Measured in UTF-16 units, as in the box's limit.
    if (typed.size() > static_cast<std::size_t>(kMaxNameLength)) {
        return;
    }
    const std::string name = trimBlanks(string_wideToUtf8(typed));
    if (name.empty()) {
        return;
    }
    const int32_t existing = FindProfile(name);
    // A name already in the list, case-insensitively, selects that profile and shows the warning
    // instead of creating a second one.
    if (existing >= 0) {
        m_selected = existing;
        MoveSelection();
        if (m_existsText != nullptr) {
            m_existsText->SetVisible(true);
        }
        return;
    }
    // A fresh profile has default volumes but inherits reservedFlag and the display mode.
    ProfileRecord fresh;
    fresh.name = name;
    fresh.reservedFlag = g_currentPlayer.reservedFlag;
    fresh.fullScreen = g_currentPlayer.fullScreen;
    m_profiles.push_back(fresh);
    m_selected = static_cast<int32_t>(m_profiles.size()) - 1;
    CreatedProfile();
}

void ProfilesManager::CreatedProfile() {
    const ProfileRecord& created = m_profiles[m_selected];
    log_printf("Created new profile \"%s\"", created.name.c_str());
    // Only the first profile becomes current at once; in the list, the player changes on select
    // and close.
    if (m_dialogMode == DIALOG_CREATE_FIRST) {
        g_currentPlayer = created;
        m_dialogMode = DIALOG_NONE;
    }
    // The list that holds the new profile is written first: a save of its name is a leftover only
    // when that write went through (see the class comment).
    RefreshList();
    // RefreshList has just written the list, so the leftover check sees whether that write
    // succeeded.
    if (TakesSavesAsLeftovers()) {
        KeepLeftoverSave(created);
    } else if (const std::string save = GetSaveFileName(created); file_exists(save.c_str())) {
        // The save may be the player's own, of a profile a lost or unwritten list held.
        log_printf("ProfilesManager: the saved game '%s' is kept for profile \"%s\": the profiles list it may "
                   "belong to could not be %s",
                   file_resolvePath(save.c_str()).c_str(), created.name.c_str(), m_writeFailed ? "written" : "read");
    }
    if (m_createWindow != nullptr) {
        m_createWindow->SetVisible(false);
    }
}

bool ProfilesManager::OnDeleteButton(const GUI::EventArgs& args) {
    GUI::Widget* button = eventWidget(args);
    // A non-zero tag means yes. The last profile is never deleted.
    if (button != nullptr && button->GetTag() != 0 && m_selected >= 0 &&
        m_selected < static_cast<int32_t>(m_profiles.size()) && m_profiles.size() > 1) {
        const ProfileRecord gone = m_profiles[m_selected];
        // The save is found by the profile's name, so it is deleted before the profile is removed.
        DeleteSaveOf(gone);
        m_profiles.erase(m_profiles.begin() + m_selected);
        // When the last profile goes, the selection moves to the new last one: with 3 profiles and
        // index 2 selected, index 1 is selected afterwards.
        if (m_selected >= static_cast<int32_t>(m_profiles.size())) {
            m_selected = static_cast<int32_t>(m_profiles.size()) - 1;
        }
        log_printf("Profile \"%s\" deleted", gone.name.c_str());
        RefreshList();
    }
    // Hidden after either button.
    if (m_deleteWindow != nullptr) {
        m_deleteWindow->SetVisible(false);
    }
    return true;
}
