/*
 * Models one item of a room that shows one of up to three objects (main, hover, locked), holds a
 * lock that opens only when its dependencies, an applied item and its own flags allow, and tracks
 * a win condition. Its fields need Init first (key, managers, defaults), then OneTimeInit (the
 * item's section of the room file), then Reset, which resolves the named objects, the shadow item,
 * the dependency groups and the screen adapter and restarts the play state. FrameMove runs each
 * frame: it advances the objects, restarts animations, drives the animation sound and the
 * flashing, and opens or closes the lock. Geometry and colour setters forward to all three objects
 * and, when asked, to the shadow item; the shadow's own calls pass false, so nothing goes round
 * twice. Hovered items share one static linked list kept by SetMouseOver, changes to the objects
 * are reported to CSpyObject::HitLayoutChanged, and SaveSelf and LoadSelf store the play state in
 * one fixed order.
 */
#include "items/CSpyItem.h"

#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/CRoomsManager.h"
#include "Rooms/Kit/cRandomFloat.h"
#include "a_application.h"
#include "a_resmanager.h"
#include "cConvert.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_particle.h"
#include "items/CSpyItemContainer.h"
#include "items/CSpyItemDoor.h"
#include "items/CSpyItemManager.h"
#include "items/CSpyItemZoomRoom.h"
#include "items/objects/CSpyObjManager.h"
#include "items/objects/CSpyObject.h"
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"
#include "util/a_string.h"

namespace {

// Returns null when there is no application, and Draw then skips its blend mode changes.
aGraphServer* graphServer() { return g_application != nullptr ? g_application->getGraphServer() : nullptr; }

// The tests a dependency can ask of another item. The values are passed as plain ints through
// CheckDep and GroupHolds down to depHolds.
enum DepCheck { DEP_ACCESS, DEP_VISIBLE, DEP_INVISIBLE };

// Access holds while the other item is unlocked and visible holds while it is shown. Any other
// value tests that the item is hidden.
bool depHolds(const CSpyItem& item, int check) {
    switch (check) {
        case DEP_ACCESS: return !item.IsLocked();
        case DEP_VISIBLE: return item.IsVisible();
        default: return !item.IsVisible();
    }
}

// The text starts (after blanks) with what a decimal conversion reads as a number.
bool startsNumber(const std::string& text) {
    // " -.5" and "+3" pass, while "", "-", "." and "x1" fail. AutoRestartAnim uses this test so
    // that text that is not a number leaves the restart times at 0.
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) return false;
    if (text[i] == '+' || text[i] == '-') ++i;
    if (i < text.size() && text[i] == '.') ++i;
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

}  // namespace

CSpyItem::CSpyItem() = default;

// Leaving the hover list here keeps s_mouseOverFirst and the neighbours' links from pointing at a
// destroyed item.
CSpyItem::~CSpyItem() {
    SetMouseOver(false);
    // A list of hit boxes made with this item must not outlive it.
    CSpyObject::HitLayoutChanged();
}

// An intrusive doubly linked list headed by s_mouseOverFirst, with newly hovered items pushed to
// its front. The early return on no change keeps an item from being linked twice or unlinked when
// it is not in the list.
void CSpyItem::SetMouseOver(bool over) {
    if (over == m_mouseOver) return;
    m_mouseOver = over;
    if (over) {
        m_mouseOverPrev = nullptr;
        m_mouseOverNext = s_mouseOverFirst;
        if (s_mouseOverFirst != nullptr) s_mouseOverFirst->m_mouseOverPrev = this;
        s_mouseOverFirst = this;
        return;
    }
    // With no previous item this one is the head, so the head moves on to the next one.
    if (m_mouseOverPrev != nullptr) {
        m_mouseOverPrev->m_mouseOverNext = m_mouseOverNext;
    } else {
        s_mouseOverFirst = m_mouseOverNext;
    }
    if (m_mouseOverNext != nullptr) m_mouseOverNext->m_mouseOverPrev = m_mouseOverPrev;
    // Cleared so that a later link or unlink starts from a detached item.
    m_mouseOverPrev = m_mouseOverNext = nullptr;
}

// Plays the sound once, not looped, at its own volume and pan. An item with no sound in that slot
// stays silent.
void CSpyItem::PlaySound(aSound* sound) {
    if (sound != nullptr) sound->play(false, sound->getVolume(), sound->getPan());
}

// Sets the key and the managers and puts every configuration field back to its default, so
// OneTimeInit only has to change what the section names.
void CSpyItem::Init(const CItemKey& key, CRoomsManager* roomsManager, CSpyItemManager* itemManager,
                    CSpyObjManager* objManager) {
    m_key = key;
    m_roomsManager = roomsManager;
    m_itemManager = itemManager;
    m_objManager = objManager;
    m_restartMin = 0.0f;
    m_restartMax = 0.0f;
    m_isISpyItem = false;
    m_diffLevel = 1;
    m_configVisible = true;
    m_questKind = 0;
    m_notVanishOnApply = false;
    m_configHighlightOnMouseHover = false;
    m_autoLockAfterOneUse = false;
    m_autoActivateOnUnlock = false;
    m_autoActivateOnAnimFinish = false;
    m_configFlashMode = 0;
    m_configMagicStars = false;
    m_configHighlightForLocked = false;
    for (int i = 0; i < SOUND_ANIM; ++i) m_sounds[i] = nullptr;
    const std::string& name = m_key.GetItemName();
    // A shadow is an item named "#S_" followed by at least one more character. "#S_box" is a
    // shadow, but "#S_" alone is not.
    m_isShadow = name.size() >= 4 && name.compare(0, 3, "#S_") == 0;
}

namespace {

// The keys OneTimeInit reads. One pass over the item's section notes each one's value (the first
// key of a name counts, as the reader's lookups find it): an item has a handful of keys, and a
// search of the section for each of some forty names cost more than all the rest of its making.
enum ConfigKey : uint8_t {
    // The order here must match kConfigKeyNames entry by entry, since each enumerator is an index
    // into that array and into ConfigValues::value.
    KEY_OBJECT, KEY_DIFF_LEVEL, KEY_IS_ISPY_ITEM, KEY_ISPY_GROUP, KEY_GROUP, KEY_VISIBLE, KEY_IS_QUEST_ITEM,
    KEY_NOT_VANISH_ON_APPLY, KEY_HIGHLIGHT_ON_MOUSE_HOVER, KEY_FLASH, KEY_MAGIC_STARS, KEY_HIGHLIGHT_FOR_LOCKED,
    KEY_AUTO_LOCK_AFTER_ONE_USE, KEY_AUTO_ACTIVATE_ON_UNLOCK, KEY_AUTO_ACTIVATE_ON_ANIM_FINISH, KEY_AUTO_PICK_ITEM,
    KEY_OBJECT_ON_MOUSE_HOVER, KEY_OBJECT_ON_ITEM_LOCKED, KEY_USED_ITEM, KEY_IS_WIN_ITEM, KEY_DEP_ACCESS_ITEM,
    KEY_DEP_ACCESS_GROUP, KEY_DEP_VISIBLE_ITEM, KEY_DEP_VISIBLE_GROUP, KEY_DEP_INVISIBLE_ITEM,
    KEY_DEP_INVISIBLE_GROUP, KEY_AUTO_RESTART_ANIM, KEY_START_ANIM_ON_UNLOCK, KEY_CURSOR_HOT_SPOT,
    KEY_DISABLE_CHEAT, KEY_USER_DATA, KEY_LOOP_ANIM_SOUND,
    KEY_FIRST_SOUND,  // then one per sound slot, in the slots' order
    // Seven sound keys follow KEY_FIRST_SOUND; OneTimeInit checks this count against SOUND_COUNT
    // at compile time.
    KEY_COUNT = KEY_FIRST_SOUND + 7
};

// The names follow ConfigKey in order, and the sound names follow the sound slots' order, starting
// at KEY_FIRST_SOUND.
constexpr std::string_view kConfigKeyNames[KEY_COUNT] = {
    "Object", "DiffLevel", "IsISpyItem", "ISpyGroup", "Group", "Visible", "IsQuestItem", "NotVanishOnApply",
    "HighlightOnMouseHover", "Flash", "MagicStars", "HighlightForLocked", "AutoLockAfterOneUse",
    "AutoActivateOnUnlock", "AutoActivateOnAnimFinish", "AutoPickItem", "ObjectOnMouseHover", "ObjectOnItemLocked",
    "UsedItem", "IsWinItem", "DepFromAccessItem", "DepFromAccessGroup", "DepFromVisibleItem", "DepFromVisibleGroup",
    "DepFromInvisibleItem", "DepFromInvisibleGroup", "AutoRestartAnim", "StartAnimOnUnlock", "CursorHotSpot",
    "DisableCheat", "UserData", "LoopAnimSound", "SoundOnClickUse", "SoundOnBadClickUse", "SoundOnApplyItem",
    "SoundOnBadApplyItem", "SoundOnUnlock", "SoundOnPick", "SoundOnPlayAnim"};

// The values of the current section's keys that OneTimeInit reads; null where the key is absent.
struct ConfigValues {
    // Every entry starts as null, so a key the section does not have reads as absent.
    const std::string* value[KEY_COUNT] = {};

    // With no current section every key stays absent and each field keeps its default. Of repeated
    // keys, only the first one's text is kept.
    explicit ConfigValues(const aOptionsFile& reader) {
        const aOptionsFile::Section* section = reader.currentSection();
        if (section == nullptr) return;
        for (const auto& [key, text] : section->keys) {
            const int index = keyIndex(key);
            if (index >= 0 && value[index] == nullptr) value[index] = &text;
        }
    }

    // The key's number, or -1: the names of the key's length compared whole (at most a few share
    // a length), no hashing of the key.
    static int keyIndex(std::string_view key) {
        // Bounds the length table. The static_assert below fails the build if a key name is ever
        // longer than this.
        static constexpr std::size_t kLongest = 32;
        static_assert([] {
            for (std::string_view name : kConfigKeyNames) {
                if (name.size() > kLongest) return false;
            }
            return true;
        }());
        struct ByLength {
            uint8_t count[kLongest + 1] = {};
            uint8_t index[kLongest + 1][KEY_COUNT] = {};
        };
        // Built once, on the first call. For each length, it lists the numbers of the names of
        // that length in enum order. For example, "Group" and "Flash" both have 5 letters, so
        // count[5] is 2 and index[5] holds KEY_GROUP and then KEY_FLASH.
        static const ByLength kByLength = [] {
            ByLength table;
            for (uint8_t i = 0; i < KEY_COUNT; ++i) {
                const std::size_t length = kConfigKeyNames[i].size();
                table.index[length][table.count[length]++] = i;
            }
            return table;
        }();
        // A longer key cannot match any name, and its length would index past the table.
        if (key.size() > kLongest) return -1;
        const std::size_t length = key.size();
        for (uint8_t n = 0; n < kByLength.count[length]; ++n) {
            const uint8_t i = kByLength.index[length][n];
            if (kConfigKeyNames[i] == key) return i;
        }
        return -1;
    }

    // Null where the section lacks the key.
    const std::string* operator[](ConfigKey key) const { return value[key]; }
    // As a flag: the number the text reads as is not 0.
    bool flag(ConfigKey key, bool def) const {
        // A present key is false only where its text reads as the number 0; an absent key gives
        // def.
        return value[key] != nullptr ? string_atol(value[key]->c_str()) != 0 : def;
    }
    // An absent key leaves out as it was, so the value set by Init or by the item's manager stays.
    void read(ConfigKey key, std::string& out) const {
        if (value[key] != nullptr) out = *value[key];
    }
};

}  // namespace

// Reads from the reader's current section, which must be this item's section. Every key is looked
// up in the one ConfigValues pass rather than through the reader.
void CSpyItem::OneTimeInit(aOptionsFile& reader) {
    static_assert(KEY_COUNT - KEY_FIRST_SOUND == SOUND_COUNT);
    const ConfigValues config(reader);
    config.read(KEY_OBJECT, m_objectName);
    const std::string* diffLevel = config[KEY_DIFF_LEVEL];
    // The default is level 1. The number is narrowed to 8 bits.
    m_diffLevel = static_cast<uint8_t>(diffLevel != nullptr ? string_atol(diffLevel->c_str()) : 1);
    m_isISpyItem = config.flag(KEY_IS_ISPY_ITEM, m_isISpyItem);  // the default its manager gave (false if none)
    config.read(KEY_ISPY_GROUP, m_iSpyGroup);
    config.read(KEY_GROUP, m_group);
    m_configVisible = config.flag(KEY_VISIBLE, true);
    // A quest kind is still set when the item is also marked IsISpyItem; the conflict is only
    // logged, and both flags stay.
    if (const std::string* kind = config[KEY_IS_QUEST_ITEM]) {
        if (m_isISpyItem) {
            log_printf("CSpyItem::OneTimeInit(). Error, item '%s' have two mutually exclusive flags - IsISpyItem and "
                       "IsQuestItem!",
                       m_key.ToString().c_str());
        }
        // "Inventory" gives 1, "Cursor" 2 and "OnlyCursor" 3; any other text, case included, gives
        // 0.
        m_questKind = *kind == "Inventory" ? 1 : *kind == "Cursor" ? 2 : *kind == "OnlyCursor" ? 3 : 0;
    }
    m_notVanishOnApply = config.flag(KEY_NOT_VANISH_ON_APPLY, false);
    m_configHighlightOnMouseHover = config.flag(KEY_HIGHLIGHT_ON_MOUSE_HOVER, false);
    // "Rapid" gives flash mode 1 and "Smooth" 2; other text gives 0. An absent key keeps Init's 0.
    if (const std::string* flash = config[KEY_FLASH]) {
        m_configFlashMode = *flash == "Rapid" ? 1 : *flash == "Smooth" ? 2 : 0;
    }
    m_configMagicStars = config.flag(KEY_MAGIC_STARS, false);
    m_configHighlightForLocked = config.flag(KEY_HIGHLIGHT_FOR_LOCKED, false);
    m_autoLockAfterOneUse = config.flag(KEY_AUTO_LOCK_AFTER_ONE_USE, false);
    m_autoActivateOnUnlock = config.flag(KEY_AUTO_ACTIVATE_ON_UNLOCK, false);
    m_autoActivateOnAnimFinish = config.flag(KEY_AUTO_ACTIVATE_ON_ANIM_FINISH, false);
    m_autoPick = config.flag(KEY_AUTO_PICK_ITEM, false);
    config.read(KEY_OBJECT_ON_MOUSE_HOVER, m_hoverObjectName);
    config.read(KEY_OBJECT_ON_ITEM_LOCKED, m_lockedObjectName);
    config.read(KEY_USED_ITEM, m_usedItem);
    config.read(KEY_IS_WIN_ITEM, m_winItem);
    config.read(KEY_DEP_ACCESS_ITEM, m_depAccessItem);
    config.read(KEY_DEP_ACCESS_GROUP, m_depAccessGroup);
    config.read(KEY_DEP_VISIBLE_ITEM, m_depVisibleItem);
    config.read(KEY_DEP_VISIBLE_GROUP, m_depVisibleGroup);
    config.read(KEY_DEP_INVISIBLE_ITEM, m_depInvisibleItem);
    config.read(KEY_DEP_INVISIBLE_GROUP, m_depInvisibleGroup);
    if (const std::string* restart = config[KEY_AUTO_RESTART_ANIM]) {
        // "min/max" in the "C" locale; one number sets both, none leaves both at 0.
        const std::string& text = *restart;
        // "2/5" gives a minimum of 2 and a maximum of 5. "3" gives 3 for both, "2/x" gives 2 for
        // both, and "x/5" gives 0 for both.
        const std::size_t slash = text.find('/');
        const std::string first = text.substr(0, slash);
        const std::string second = slash == std::string::npos ? std::string() : text.substr(slash + 1);
        if (startsNumber(first)) {
            m_restartMin = static_cast<float>(string_atof(first.c_str()));
            m_restartMax = startsNumber(second) ? static_cast<float>(string_atof(second.c_str())) : m_restartMin;
        } else {
            m_restartMin = 0.0f;
            m_restartMax = 0.0f;
        }
    }
    m_startAnimOnUnlock = config.flag(KEY_START_ANIM_ON_UNLOCK, false);
    // The first number is x and the last is y. "4 7 9" gives (4, 9) and "5" gives (5, 5). An empty
    // list leaves the spot as it was.
    if (const std::string* hotSpot = config[KEY_CURSOR_HOT_SPOT]) {
        std::vector<int32_t> spot;
        aOptionsFile::parseIntList(*hotSpot, spot);
        if (!spot.empty()) {
            m_cursorHotSpot.x = static_cast<float>(spot.front());
            m_cursorHotSpot.y = static_cast<float>(spot.back());
        }
    }
    m_disableCheat = config.flag(KEY_DISABLE_CHEAT, false);
    config.read(KEY_USER_DATA, m_configUserData);
    // An absent sound key leaves its slot null, and a present one is looked up by SoundNamed.
    for (int i = 0; i < SOUND_COUNT; ++i) {
        const std::string* name = config[static_cast<ConfigKey>(KEY_FIRST_SOUND + i)];
        m_sounds[i] = name != nullptr ? SoundNamed(*name) : nullptr;
    }
    m_loopAnimSound = config.flag(KEY_LOOP_ANIM_SOUND, false);

    // Parsed once here, so the per-frame dependency checks use the room and item names without
    // splitting the text again. Empty text gives an empty key.
    m_depAccessKey = CItemKey(m_depAccessItem);
    m_depVisibleKey = CItemKey(m_depVisibleItem);
    m_depInvisibleKey = CItemKey(m_depInvisibleItem);
    // The win condition's names are compared exactly, case included; any other text, or none,
    // gives no win condition.
    m_winKind = m_winItem == "CLICKUSE"      ? WinKind::ClickUse
                : m_winItem == "InInventory" ? WinKind::InInventory
                : m_winItem == "Examine"     ? WinKind::Examine
                : m_winItem == "Unlocked"    ? WinKind::Unlocked
                                             : WinKind::None;
}

// Uses the same lookup as SoundNamed, but for a key of the reader. An absent key gives null.
aSound* CSpyItem::GetSoundFromIni(aOptionsFile& reader, const char* key) const {
    return reader.hasKey(key) ? SoundNamed(reader.getKey(key)) : nullptr;
}

// The item's room group is tried first, then the global group (empty room name). Without a
// resource manager or a sound manager the result is null.
aSound* CSpyItem::SoundNamed(const std::string& name) const {
    CResManager* hub = CResManager::getSingletonPtr();
    aSoundManager* sounds = hub != nullptr ? hub->GetSoundManager() : nullptr;
    if (sounds == nullptr) return nullptr;
    if (sounds->HasSound(name, m_key.GetRoomName())) return sounds->GetSound(name, m_key.GetRoomName());
    return sounds->GetSound(name, std::string());
}

// A shadow has no shadow of its own. "#A_box" becomes "#S_box" by replacing the second character,
// and any other name, such as "box", gets "#S_" in front.
std::string CSpyItem::ShadowName() const {
    if (m_isShadow) return std::string();
    const std::string& name = m_key.GetItemName();
    if (name.size() > 3 && name[0] == '#' && name[2] == '_') {
        std::string shadow = name;
        shadow[1] = 'S';
        return shadow;
    }
    return "#S_" + name;
}

void CSpyItem::Reset() {
    // The objects are resolved by name on every reset. An empty name, or no object manager, gives
    // null.
    m_mainObject = (!m_objectName.empty() && m_objManager != nullptr) ? m_objManager->GetObject(m_objectName) : nullptr;
    m_shadowItem = nullptr;
    if (!m_isShadow && m_itemManager != nullptr) {
        // The shadow item is found in the same room by ShadowName. An item whose own name would be
        // found is skipped.
        CSpyItem* shadow = m_itemManager->FindItem(ShadowName());
        if (shadow != nullptr && shadow != this) {
            m_shadowItem = shadow;
            // The shadow takes the owner's configured visibility, both now and for its own later
            // resets.
            shadow->m_visible = m_configVisible;
            shadow->m_configVisible = m_configVisible;
        }
    }
    m_hoverObject = (!m_hoverObjectName.empty() && m_objManager != nullptr) ? m_objManager->GetObject(m_hoverObjectName)
                                                                              : nullptr;
    m_lockedObject = (!m_lockedObjectName.empty() && m_objManager != nullptr)
                         ? m_objManager->GetObject(m_lockedObjectName)
                         : nullptr;
    // Told before the objects are reset, so any cached hit boxes are rebuilt for the new objects.
    CSpyObject::HitLayoutChanged();
    for (CSpyObject* o : {m_mainObject, m_hoverObject, m_lockedObject}) {
        if (o != nullptr) o->Reset();
    }
    m_flashPhase = 0.0f;
    m_highlightOnMouseHover = m_configHighlightOnMouseHover;
    m_visible = m_configVisible;
    m_flashMode = m_configFlashMode;
    m_inInventory = false;
    m_highlight = false;
    m_flashRising = true;
    SetMagicStars(m_configMagicStars);
    // An item with no used item counts as applied from the start, so nothing has to be applied
    // before it can unlock.
    m_applied = m_usedItem.empty();
    m_highlightForLocked = m_configHighlightForLocked;
    m_winMet = false;
    m_disabled = false;
    // Every reset starts locked. The first FrameMove in which CanUnlock holds opens the lock
    // again, with its sound.
    m_locked = true;
    m_shadowEnabled = true;
    // Seeded from the object's current state, so FrameMove's end-of-animation test compares
    // against what is playing now.
    m_wasPlaying = m_mainObject != nullptr && m_mainObject->IsPlaying();
    m_userData = m_configUserData;
    // The first restart waits a random time between the minimum and the maximum.
    m_restartCountdown = RandomFloat(m_restartMin, m_restartMax);
    m_animSoundStarted = false;
    // Dependency groups: a missing one is logged (on every reset) and not tested.
    struct Dep {
        std::string* name;
        const std::deque<CSpyItem*>** group;
    };
    for (Dep d : {Dep{&m_depAccessGroup, &m_depAccessGroupPtr}, Dep{&m_depVisibleGroup, &m_depVisibleGroupPtr},
                  Dep{&m_depInvisibleGroup, &m_depInvisibleGroupPtr}}) {
        *d.group = nullptr;
        if (d.name->empty()) continue;
        // std::as_const selects the const GetGroup, which only looks a group up.
        const CSpyItemManager::Group* group = m_itemManager != nullptr ? std::as_const(*m_itemManager).GetGroup(*d.name)
                                                                       : nullptr;
        if (group == nullptr) {
            log_printf("Item '%s' - not exist dependence group with name '%s'", m_key.ToString().c_str(),
                       d.name->c_str());
            continue;
        }
        *d.group = group;
    }
    // The screen adapter comes from the item's room; without a rooms manager, or a room of that
    // name, there is none.
    if (!m_scrAdapter && m_roomsManager != nullptr) {
        if (const CRoomBase* room = m_roomsManager->GetRoom(m_key.GetRoomName())) {
            MakeScrAdapter(room->GetPosPtr(), room->GetScalePtr());
        }
    }
}

// The adapter keeps pointers to the room's position and scale rather than their values, so a later
// move or scale of the room applies whenever the adapter is used.
void CSpyItem::MakeScrAdapter(const aVector2* roomPos, const aVector2* roomScale) {
    m_scrAdapter = std::make_shared<CScrAdapter<CSpyItem>>();
    m_scrAdapter->roomPos = roomPos;
    m_scrAdapter->roomScale = roomScale;
    m_scrAdapter->item = this;
}

// A room point goes to the screen as pos + scale × point. For example, a room at (100, 50) with
// scale (2, 2) sends point (10, 20) to (120, 90). No position means the origin and no scale means
// 1; the shadow moves with the item.
void PlaceAtRoomPoint(CScrAdapter<CSpyItem>& adapter, const aVector2& point) {
    if (adapter.item == nullptr) return;
    const aVector2 pos = adapter.roomPos != nullptr ? *adapter.roomPos : aVector2{};
    const aVector2 scale = adapter.roomScale != nullptr ? *adapter.roomScale : aVector2{1.0f, 1.0f};
    adapter.item->SetPos(aVector2{pos.x + scale.x * point.x, pos.y + scale.y * point.y}, true);
}

// ---- key resolution

CSpyItem* CSpyItem::GetItemByKey(const std::string& keyText) const {
    // Text without a room goes to this room's manager whole; "room:item" goes to the rooms
    // manager. Empty text, or a missing manager, gives null.
    if (keyText.empty()) return nullptr;
    const CItemKey key(keyText);
    if (key.GetRoomName().empty()) return m_itemManager != nullptr ? m_itemManager->GetItem(keyText) : nullptr;
    // Keys of other rooms go through the rooms manager; without one they resolve to nothing.
    return m_roomsManager != nullptr ? m_roomsManager->GetItem(key.GetRoomName(), key.GetItemName()) : nullptr;
}

// Splits the key the same way as GetItemByKey, with false where GetItemByKey gives null.
bool CSpyItem::HasItemByKey(const std::string& keyText) const {
    if (keyText.empty()) return false;
    const CItemKey key(keyText);
    if (key.GetRoomName().empty()) return m_itemManager != nullptr && m_itemManager->HasItem(keyText);
    return m_roomsManager != nullptr && m_roomsManager->HasItem(key.GetRoomName(), key.GetItemName());
}

CSpyItem* CSpyItem::DepItem(const CItemKey& key, const std::string& text) const {
    // Empty text means no dependency. This room's manager is required even for another room's
    // item.
    if (text.empty() || m_itemManager == nullptr) return nullptr;
    if (key.GetRoomName().empty()) return m_itemManager->FindItem(text);
    // Another room's item: tested first, so a dangling key logs nothing.
    if (m_roomsManager == nullptr || !m_roomsManager->HasItem(key.GetRoomName(), key.GetItemName())) return nullptr;
    return m_roomsManager->GetItem(key.GetRoomName(), key.GetItemName());
}

// ---- lock model

bool CSpyItem::GroupHolds(const std::deque<CSpyItem*>* group, const std::string& name, int check) const {
    // No group, or no group name, counts as met. Otherwise every item of the group whose own group
    // name matches must pass the test, and a group with none passes.
    if (group == nullptr || name.empty()) return true;
    for (const CSpyItem* item : *group) {
        if (item->m_group == name && !depHolds(*item, check)) return false;
    }
    return true;
}

bool CSpyItem::CheckDep(const CItemKey& key, const std::string& text, const std::deque<CSpyItem*>* group,
                        const std::string& groupName, int check) const {
    // A dependency item that cannot be found counts as met; only a found item that fails the test
    // blocks.
    if (const CSpyItem* item = DepItem(key, text); item != nullptr && !depHolds(*item, check)) return false;
    return GroupHolds(group, groupName, check);
}

bool CSpyItem::CheckDepFromAccess() const {
    return CheckDep(m_depAccessKey, m_depAccessItem, m_depAccessGroupPtr, m_depAccessGroup, DEP_ACCESS);
}
bool CSpyItem::CheckDepFromVisible() const {
    return CheckDep(m_depVisibleKey, m_depVisibleItem, m_depVisibleGroupPtr, m_depVisibleGroup, DEP_VISIBLE);
}
bool CSpyItem::CheckDepFromInvisible() const {
    return CheckDep(m_depInvisibleKey, m_depInvisibleItem, m_depInvisibleGroupPtr, m_depInvisibleGroup, DEP_INVISIBLE);
}

// A disabled item never unlocks. The lock also needs the used item applied and all three
// dependencies met.
bool CSpyItem::CanUnlock() const {
    return !m_disabled && m_applied && CheckDepFromAccess() && CheckDepFromVisible() && CheckDepFromInvisible();
}

void CSpyItem::CheckUnlock() {
    if (CanUnlock()) Unlock(false);
}

// Does nothing on an unlocked item, so the unlock sound and the win condition come only with a
// real change.
void CSpyItem::Unlock(bool withSound) {
    if (!m_locked) return;
    m_locked = false;
    if (m_usedItem.empty()) m_applied = true;  // a lock held by Lock ends here
    if (withSound) PlaySound(m_sounds[SOUND_UNLOCK]);
    if (m_winKind == WinKind::Unlocked) m_winMet = true;
}

void CSpyItem::Lock() {
    // Lock clears the applied flag even for an item with no used item; CloseLock, by contrast,
    // leaves it set.
    if (m_locked) return;
    CloseLock();
    // A lock asked for holds until the item is unlocked: an item without a used item has nothing
    // to apply, so its applied flag holds the lock (Unlock or Reset gives it back); otherwise the
    // next frame's lock step would open it again at once.
    m_applied = false;
}

// Unlike Lock, this leaves an item with no used item applied, so FrameMove opens it again as soon
// as its dependencies are met.
void CSpyItem::CloseLock() {
    m_locked = true;
    if (!m_usedItem.empty()) m_applied = false;
    if (m_winKind == WinKind::Unlocked) m_winMet = false;
}

// Accepts only the exact used-item name, and only once. A disabled item, one already applied, or
// one that needs no item returns false with no sound.
bool CSpyItem::ApplyItem(const std::string& itemName) {
    if (m_disabled || m_applied || m_usedItem.empty() || itemName != m_usedItem) return false;
    PlaySound(m_sounds[SOUND_APPLY]);
    m_applied = true;
    return true;
}

// A locked item refuses the click. AutoLockAfterOneUse goes through Lock, so the item stays locked
// until Unlock or Reset, even after its dependencies hold again.
bool CSpyItem::OnClickUse() {
    if (IsLocked()) return false;
    PlaySound(m_sounds[SOUND_CLICK_USE]);
    if (m_winKind == WinKind::ClickUse) m_winMet = true;
    if (m_autoLockAfterOneUse) Lock();
    return true;
}

// The item is hidden while in the inventory and shown when taken out, and the main object switches
// to its icon mode. The InInventory win condition is set on entering and cleared on leaving.
void CSpyItem::SetInInventory(bool inInventory) {
    m_inInventory = inInventory;
    if (m_mainObject != nullptr) m_mainObject->SetIconMode(inInventory);
    SetVisible(!inInventory);
    m_winMet = inInventory && m_winKind == WinKind::InInventory;
}

// The shadow is shown only while shadows are enabled for this item. The animation sound is paused
// while the item is hidden, and being shown meets the Examine win condition.
void CSpyItem::SetVisible(bool visible) {
    if (visible == m_visible) return;
    m_visible = visible;
    if (m_shadowItem != nullptr) m_shadowItem->SetVisible(m_shadowEnabled && visible);
    if (aSound* s = m_sounds[SOUND_ANIM]) s->pause(!visible);
    if (visible && m_winKind == WinKind::Examine) m_winMet = true;
}

// The flag also decides whether later SetVisible calls show the shadow.
void CSpyItem::SetShadowVisible(bool visible) {
    m_shadowEnabled = visible;
    if (m_shadowItem != nullptr) m_shadowItem->SetVisible(visible);
}

// ---- per frame

void CSpyItem::FrameMove(float dt) {
    // Only a visible item with a main object advances its objects, sound and highlight. The lock
    // step below runs for every item.
    if (m_visible && m_mainObject != nullptr) {
        for (CSpyObject* o : {m_mainObject, m_hoverObject, m_lockedObject}) {
            if (o != nullptr) o->FrameMove(dt);
        }
        const bool playing = m_mainObject->IsPlaying();
        // The end of an animation activates the item (a container shows and hides its lists).
        if (m_wasPlaying && !playing) OnClickUse();
        // Read again after OnClickUse, which may have changed what is playing.
        m_wasPlaying = m_mainObject->IsPlaying();
        // Restarts only with a non-zero maximum, and counts down only while idle. With "2/5", the
        // animation replays, with its shadow, 2 to 5 seconds after it stops.
        if (!IsAnimPlaying() && m_restartMax != 0.0f) {
            m_restartCountdown -= dt;
            if (m_restartCountdown <= 0.0f) {
                m_restartCountdown = RandomFloat(m_restartMin, m_restartMax);
                PlayAnim(true);
            }
        }
        // A paused sound resumes. A sound that is not playing starts only once per PlayAnim,
        // because m_animSoundStarted is set, so a sound that has ended is not restarted while the
        // animation goes on. The sound is paused when the animation stops.
        if (aSound* s = m_sounds[SOUND_ANIM]) {
            if (IsAnimPlaying()) {
                if (s->isPlaying() && s->isPaused()) {
                    s->pause(false);
                } else if (!s->isPlaying() && !m_animSoundStarted) {
                    s->play(m_loopAnimSound, s->getVolume(), s->getPan());
                    m_animSoundStarted = true;
                }
            } else if (s->isPlaying() && !s->isPaused()) {
                s->pause(true);
            }
        }
        // Stars and flashing run only on an unlocked item, or on a locked one marked
        // HighlightForLocked.
        if (!IsLocked() || m_highlightForLocked) {
            if (m_magicStarsOn && m_magicStars) m_magicStars->Update(dt);
            if (m_flashMode != 0) {
                // A steady highlight or hover holds the phase at 0 and rising, so flashing starts
                // again from dark afterwards.
                if (m_highlight || (m_mouseOver && m_highlightOnMouseHover)) {
                    m_flashPhase = 0.0f;
                    m_flashRising = true;
                } else if (m_flashMode == 1) {
                    // Rapid mode wraps the phase every second: 0.9 plus 0.2 gives 0.1. Draw
                    // brightens only above 0.5, so the item blinks half a second on and half a
                    // second off.
                    m_flashPhase += dt;
                    if (m_flashPhase >= 1.0f) m_flashPhase -= 1.0f;
                } else if (m_flashMode == 2) {
                    // Smooth mode ramps the phase from 0 to 1 and back, one second each way,
                    // clamped at the ends.
                    if (m_flashRising) {
                        m_flashPhase += dt;
                        if (m_flashPhase >= 1.0f) {
                            m_flashPhase = 1.0f;
                            m_flashRising = false;
                        }
                    } else {
                        m_flashPhase -= dt;
                        if (m_flashPhase <= 0.0f) {
                            m_flashPhase = 0.0f;
                            m_flashRising = true;
                        }
                    }
                }
            }
        }
    }
    // Only a locked item that is shown unlocks here, with its sound, an optional animation and an
    // optional activation. An unlocked item, or a hidden one, closes again once CanUnlock fails.
    if (IsLocked() && IsVisible()) {
        if (CanUnlock()) {
            Unlock(true);
            if (m_startAnimOnUnlock) PlayAnim(true);
            if (m_autoActivateOnUnlock) OnClickUse();
        }
    } else if (!CanUnlock()) {
        // Closed while a dependency is not met: it opens again as soon as that is met.
        if (!m_locked) CloseLock();
    }
    // Hover is cleared at the end of every frame, so it lasts only as long as a HitTest keeps
    // setting it again.
    SetMouseOver(false);
}

// A hidden item, such as one shown as the cursor, is made visible for one update so its objects
// animate, then hidden again. m_visible is set directly, so the shadow and the win condition are
// untouched, and the animation sound is paused because the item stays hidden.
void CSpyItem::FrameMoveAsCursorImage(float dt) {
    if (m_visible) {
        FrameMove(dt);
        return;
    }
    m_visible = true;
    FrameMove(dt);
    m_visible = false;
    if (aSound* s = m_sounds[SOUND_ANIM]; s != nullptr && s->isPlaying()) s->pause(true);
}

// Advances only the main object, with no lock step, sound or highlight.
void CSpyItem::FrameMoveObject(float dt) {
    if (m_mainObject != nullptr) m_mainObject->FrameMove(dt);
}

// Stops the animation sound and takes the item out of the hover list.
void CSpyItem::Deactivate() {
    if (aSound* s = m_sounds[SOUND_ANIM]; s != nullptr && s->isPlaying()) s->pause(true);
    SetMouseOver(false);
}

// ---- drawing

CSpyObject* CSpyItem::ShownObject() const {
    // The locked object takes priority while locked, then the hover object while hovered, then the
    // main object.
    if (IsLocked() && m_lockedObject != nullptr) return m_lockedObject;
    if (m_mouseOver && m_hoverObject != nullptr) return m_hoverObject;
    return m_mainObject;
}

void CSpyItem::Render() {
    // Draws nothing for a hidden item or one without a main object. The shadow is drawn only by
    // RenderAsVisible.
    if (!IsVisible() || m_mainObject == nullptr) return;
    Draw();
}

void CSpyItem::RenderAsVisible(bool withShadow) {
    // Ignores the visible flag. The shadow is drawn first, so it lies under the item.
    if (withShadow && m_shadowItem != nullptr && m_shadowEnabled && m_shadowItem->m_mainObject != nullptr) {
        m_shadowItem->Draw();
    }
    if (m_mainObject != nullptr) Draw();
}

void CSpyItem::RenderAt(const aVector2& pos, uint32_t colour) {
    if (CSpyObject* shown = ShownObject()) shown->RenderAt(pos, colour);
}

void CSpyItem::RenderAt(const aVector2& pos, uint32_t colour, float angle) {
    if (CSpyObject* shown = ShownObject()) shown->RenderAtAngle(pos, colour, angle);
}

// After the normal pass, a highlight draws the object a second time in blend mode 1, with its
// alpha scaled by factor: 0.5 for a steady highlight, 0 or 0.5 in rapid mode, and phase × 0.5 in
// smooth mode. An opaque object gets its added pass at about half alpha at most.
void CSpyItem::Draw() {
    CSpyObject* shown = ShownObject();
    if (shown == nullptr) return;
    shown->Render();
    const bool lockedDark = IsLocked() && !m_highlightForLocked;
    // The hover object is not brightened. A locked item that is not marked HighlightForLocked gets
    // neither the added pass nor the stars.
    if (!lockedDark && shown != m_hoverObject) {
        float factor = 0.0f;
        if (m_highlight || (m_mouseOver && m_highlightOnMouseHover)) {
            factor = 0.5f;
        } else if (m_flashMode == 1) {
            factor = m_flashPhase > 0.5f ? 0.5f : 0.0f;
        } else if (m_flashMode == 2) {
            factor = m_flashPhase * 0.5f;
        }
        if (factor != 0.0f) {
            aGraphServer* gs = graphServer();
            if (gs != nullptr) gs->setBlendMode(1);
            const uint32_t c = shown->GetColor();
            shown->SetColor((c & 0x00FFFFFFu) |
                            (static_cast<uint32_t>(c_truncSat<uint8_t>(static_cast<float>(c >> 24) * factor)) << 24));
            shown->Render();
            // The colour is put back, so the added pass leaves the object's own colour as it was.
            shown->SetColor(c);
            if (gs != nullptr) gs->setBlendMode(0);
        }
    }
    shown->RenderText();
    if (!lockedDark && m_magicStarsOn && m_magicStars) m_magicStars->Render();
}

void CSpyItem::RenderIcon() {
    // Only quest items draw an icon.
    if (m_mainObject != nullptr && m_questKind != 0) m_mainObject->RenderIcon();
}

bool CSpyItem::HitTest(int32_t x, int32_t y) {
    // Shadows are never hit. While locked, the locked object is tested; otherwise the main object,
    // and the hover object never. The result becomes the hover state.
    if (m_isShadow) return false;
    CSpyObject* tested = (IsLocked() && m_lockedObject != nullptr) ? m_lockedObject : m_mainObject;
    if (tested == nullptr) {
        SetMouseOver(false);
        return false;
    }
    SetMouseOver(tested->HitTest(x, y));
    return m_mouseOver;
}

bool CSpyItem::GetHitBounds(CSpyObject::HitBox& box) const {
    // Only the kinds known to keep this class's HitTest; any other kind sends every point to its
    // own test.
    const std::type_info& kind = typeid(*this);
    if (kind != typeid(CSpyItem) && kind != typeid(CSpyItemContainer) && kind != typeid(CSpyItemDoor) &&
        kind != typeid(CSpyItemZoomRoom)) {
        return false;
    }
    // Whether the locked object or the main one is tested changes with the lock, which no box
    // follows: the box holds both.
    CSpyObject::HitBox main, locked;
    // If either object cannot give its bounds, no box is given, and every point goes through
    // HitTest.
    if (m_mainObject != nullptr && !m_mainObject->GetHitBounds(main)) return false;
    if (m_lockedObject != nullptr && !m_lockedObject->GetHitBounds(locked)) return false;
    if (m_mainObject == nullptr && m_lockedObject == nullptr) {
        // Nothing is tested: any box will do.
        box = main;
    } else if (m_mainObject == nullptr || m_lockedObject == nullptr) {
        box = m_mainObject != nullptr ? main : locked;
    } else {
        // Both objects are present, so the box covers the two of them.
        box = CSpyObject::HitBox::Joined(main, locked);
    }
    return true;
}

bool CSpyItem::CanAutoPick() const {
    // Auto-pick needs a visible, unlocked inventory item that is not already in the inventory.
    return m_autoPick && !m_inInventory && IsVisible() && IsInventoryItem() && !IsLocked();
}

// ---- geometry

aVector2 CSpyItem::GetPos() const { return m_mainObject != nullptr ? m_mainObject->GetPos() : aVector2{}; }
// Without a main object every getter gives zero, including the zooms.
aVector2 CSpyItem::GetStartPos() const { return m_mainObject != nullptr ? m_mainObject->GetStartPos() : aVector2{}; }
float CSpyItem::GetAngle() const { return m_mainObject != nullptr ? m_mainObject->GetAngle() : 0.0f; }
aVector2 CSpyItem::GetPivot() const { return m_mainObject != nullptr ? m_mainObject->GetPivot() : aVector2{}; }
aVector2 CSpyItem::GetZoom() const { return m_mainObject != nullptr ? m_mainObject->GetZoom() : aVector2{}; }
aVector2 CSpyItem::GetStartZoom() const {
    return m_mainObject != nullptr ? m_mainObject->GetStartZoom() : aVector2{};
}
float CSpyItem::GetWidth() const { return m_mainObject != nullptr ? m_mainObject->GetWidth() : 0.0f; }
float CSpyItem::GetHeight() const { return m_mainObject != nullptr ? m_mainObject->GetHeight() : 0.0f; }
uint16_t CSpyItem::GetRoundedWidth() const {
    // Rounds half up: a width of 12.5 gives 13.
    return static_cast<uint16_t>(c_truncSat<int32_t>(GetWidth() + 0.5f));
}
uint16_t CSpyItem::GetRoundedHeight() const {
    return static_cast<uint16_t>(c_truncSat<int32_t>(GetHeight() + 0.5f));
}
aVector2 CSpyItem::GetCenterOffset() const {
    // Halves the rounded sizes in whole numbers: a width of 13 gives 6.
    return aVector2{static_cast<float>(GetRoundedWidth() / 2), static_cast<float>(GetRoundedHeight() / 2)};
}

void CSpyItem::SetPosInt(int16_t x, int16_t y, bool withShadow) {
    SetPos(aVector2{static_cast<float>(x), static_cast<float>(y)}, withShadow);
}

void CSpyItem::SetPos(const aVector2& pos, bool withShadow) {
    // The main object's old position is taken first. The shadow keeps its offset: with the main
    // object at (10, 10) and the shadow at (14, 12), a move to (20, 30) puts the shadow at (24,
    // 32). The hover and locked objects keep theirs the same way, and are placed at pos when there
    // is no main object.
    const aVector2 m = GetPos();
    if (m_mainObject != nullptr) m_mainObject->SetPos(pos);
    if (withShadow && m_shadowItem != nullptr) {
        const aVector2 s = m_shadowItem->GetPos();
        m_shadowItem->SetPos(aVector2{pos.x + (s.x - m.x), pos.y + (s.y - m.y)}, false);
    }
    if (m_magicStars && m_mainObject != nullptr) {
        const aVector2 p = m_mainObject->GetPos();
        // The stars follow the centre of the main object.
        m_magicStars->MoveTo(aVector2{p.x + GetWidth() * 0.5f, p.y + GetHeight() * 0.5f});
    }
    for (CSpyObject* o : {m_hoverObject, m_lockedObject}) {
        if (o == nullptr) continue;
        if (m_mainObject == nullptr) {
            o->SetPos(pos);
        } else {
            const aVector2 op = o->GetPos();
            o->SetPos(aVector2{pos.x - (m.x - op.x), pos.y - (m.y - op.y)});
        }
    }
}

void CSpyItem::SetZoom(const aVector2& zoom, bool keepCentre, bool withShadow) {
    if (m_mainObject != nullptr) m_mainObject->SetZoom(zoom, keepCentre);
    if (withShadow && m_shadowItem != nullptr) m_shadowItem->SetZoom(zoom, keepCentre, false);
    // The star emitter takes half the item's size, and its rate is w × h / 400 with a floor of 12.
    // A 400 × 200 item gives 200 × 100 / 400 = 50 per second, and a 200 × 100 item gives 12.
    if (m_magicStars) {
        const float w = GetWidth() * 0.5f;
        const float h = GetHeight() * 0.5f;
        m_magicStars->SetEmitterSize(w, h);
        const int32_t rate = c_truncSat<int32_t>(w * h / 400.0f);
        m_magicStars->SetEmitPerSec(rate < 12 ? 12 : rate);
    }
    for (CSpyObject* o : {m_hoverObject, m_lockedObject}) {
        if (o != nullptr) o->SetZoom(zoom, keepCentre);
    }
}

void CSpyItem::SetAngle(float angle, bool withShadow) {
    if (m_mainObject != nullptr) m_mainObject->SetAngle(angle);
    if (withShadow && m_shadowItem != nullptr) m_shadowItem->SetAngle(angle, false);
    for (CSpyObject* o : {m_hoverObject, m_lockedObject}) {
        if (o != nullptr) o->SetAngle(angle);
    }
}

void CSpyItem::SetPivot(const aVector2& pivot, bool withShadow) {
    if (m_mainObject != nullptr) m_mainObject->SetPivot(pivot);
    // The shadow's pivot is shifted by the offset between the main object and the shadow. With the
    // main object at (10, 10), the shadow at (14, 12) and pivot (5, 5), the shadow's pivot is (1,
    // 3).
    if (withShadow && m_shadowItem != nullptr) {
        const aVector2 m = GetPos();
        const aVector2 s = m_shadowItem->GetPos();
        m_shadowItem->SetPivot(aVector2{pivot.x + (m.x - s.x), pivot.y + (m.y - s.y)}, false);
    }
    for (CSpyObject* o : {m_hoverObject, m_lockedObject}) {
        if (o != nullptr) o->SetPivot(pivot);
    }
}

void CSpyItem::SetColor(uint32_t color, bool withShadow) {
    if (m_mainObject != nullptr) m_mainObject->SetColor(color);
    if (withShadow && m_shadowItem != nullptr) m_shadowItem->SetColor(color, false);
    for (CSpyObject* o : {m_hoverObject, m_lockedObject}) {
        if (o != nullptr) o->SetColor(color);
    }
}

void CSpyItem::SetAlpha(float alpha, bool withShadow) {
    if (m_mainObject != nullptr) m_mainObject->SetAlpha(alpha);
    // Unlike SetColor, this fades the stars too.
    if (m_magicStars) m_magicStars->SetAlpha(alpha);
    if (withShadow && m_shadowItem != nullptr) m_shadowItem->SetAlpha(alpha, false);
    for (CSpyObject* o : {m_hoverObject, m_lockedObject}) {
        if (o != nullptr) o->SetAlpha(alpha);
    }
}

uint32_t CSpyItem::GetColor() const {
    // The colour and alpha come from the object now shown, so a locked or hovered item reports
    // that object's values; with none the result is 0.
    const CSpyObject* o = ShownObject();
    return o != nullptr ? o->GetColor() : 0;
}
uint32_t CSpyItem::GetStartColor() const {
    const CSpyObject* o = ShownObject();
    return o != nullptr ? o->GetStartColor() : 0;
}
float CSpyItem::GetAlpha() const {
    const CSpyObject* o = ShownObject();
    return o != nullptr ? o->GetAlpha() : 0.0f;
}

void CSpyItem::SetText(const std::u16string& text) {
    // All three objects take the text, but GetText reads only the main object's.
    for (CSpyObject* o : {m_mainObject, m_hoverObject, m_lockedObject}) {
        if (o != nullptr) o->SetText(text);
    }
}

std::u16string CSpyItem::GetText() const {
    return m_mainObject != nullptr ? m_mainObject->GetText() : std::u16string();
}

// The shadow, when asked, and the animation sound pause or resume with the objects.
void CSpyItem::SetPaused(bool paused, bool withShadow) {
    if (m_mainObject != nullptr) m_mainObject->SetPaused(paused);
    if (withShadow && m_shadowItem != nullptr) m_shadowItem->SetPaused(paused, false);
    for (CSpyObject* o : {m_hoverObject, m_lockedObject}) {
        if (o != nullptr) o->SetPaused(paused);
    }
    if (aSound* s = m_sounds[SOUND_ANIM]) s->pause(paused);
}

void CSpyItem::PlayAnim(bool withShadow) {
    // The sound is restarted on every call. m_animSoundStarted is set even without a sound, so
    // FrameMove does not start it a second time.
    if (aSound* s = m_sounds[SOUND_ANIM]) s->play(m_loopAnimSound, s->getVolume(), s->getPan());
    m_animSoundStarted = true;
    if (m_mainObject != nullptr) m_mainObject->PlayAnim();
    if (withShadow && m_shadowItem != nullptr) m_shadowItem->PlayAnim(false);
    for (CSpyObject* o : {m_hoverObject, m_lockedObject}) {
        if (o != nullptr) o->PlayAnim();
    }
}

bool CSpyItem::IsAnimPlaying() const { return m_mainObject != nullptr && m_mainObject->IsPlaying(); }

// Turning the stars off only stops their update and drawing; the system is kept. A system is made
// once, as a copy of the "MagicStars" particle, and only for an item with a main object. Applying
// the current position and zoom places and sizes its emitter before it fires.
void CSpyItem::SetMagicStars(bool on) {
    m_magicStarsOn = on;
    if (!on || m_mainObject == nullptr || m_magicStars) return;
    CResManager* hub = CResManager::getSingletonPtr();
    const aParticleSystem* prototype = hub != nullptr ? hub->GetParticle("MagicStars", "") : nullptr;
    if (prototype == nullptr) return;
    m_magicStars = std::make_shared<aParticleSystem>(*prototype);
    m_magicStars->KillAll();
    SetPos(GetPos(), false);
    SetZoom(GetZoom(), false, false);
    m_magicStars->Fire();
}

// Copying onto itself does nothing. The objects, the shadow, the stars and the screen adapter
// become shared with the other item, through the same pointers, rather than duplicated.
void CSpyItem::CopyFrom(const CSpyItem& other) {
    if (&other == this) return;
    SetName(other.GetName());
    m_key = other.m_key;
    m_objectName = other.m_objectName;
    m_hoverObjectName = other.m_hoverObjectName;
    m_lockedObjectName = other.m_lockedObjectName;
    m_usedItem = other.m_usedItem;
    m_winItem = other.m_winItem;
    m_group = other.m_group;
    m_iSpyGroup = other.m_iSpyGroup;
    m_depAccessItem = other.m_depAccessItem;
    m_depAccessGroup = other.m_depAccessGroup;
    m_depVisibleItem = other.m_depVisibleItem;
    m_depVisibleGroup = other.m_depVisibleGroup;
    m_depInvisibleItem = other.m_depInvisibleItem;
    m_depInvisibleGroup = other.m_depInvisibleGroup;
    m_configUserData = other.m_configUserData;
    m_depAccessKey = other.m_depAccessKey;
    m_depVisibleKey = other.m_depVisibleKey;
    m_depInvisibleKey = other.m_depInvisibleKey;
    m_winKind = other.m_winKind;
    for (int i = 0; i < SOUND_COUNT; ++i) m_sounds[i] = other.m_sounds[i];
    m_loopAnimSound = other.m_loopAnimSound;
    m_restartMin = other.m_restartMin;
    m_restartMax = other.m_restartMax;
    m_startAnimOnUnlock = other.m_startAnimOnUnlock;
    m_questKind = other.m_questKind;
    m_configVisible = other.m_configVisible;
    m_configHighlightOnMouseHover = other.m_configHighlightOnMouseHover;
    m_configMagicStars = other.m_configMagicStars;
    m_configHighlightForLocked = other.m_configHighlightForLocked;
    m_notVanishOnApply = other.m_notVanishOnApply;
    m_autoActivateOnUnlock = other.m_autoActivateOnUnlock;
    m_autoActivateOnAnimFinish = other.m_autoActivateOnAnimFinish;
    m_autoLockAfterOneUse = other.m_autoLockAfterOneUse;
    m_autoPick = other.m_autoPick;
    m_isISpyItem = other.m_isISpyItem;
    m_disableCheat = other.m_disableCheat;
    m_diffLevel = other.m_diffLevel;
    m_configFlashMode = other.m_configFlashMode;
    m_cursorHotSpot = other.m_cursorHotSpot;
    m_objManager = other.m_objManager;
    m_itemManager = other.m_itemManager;
    m_roomsManager = other.m_roomsManager;
    m_scrAdapter = other.m_scrAdapter;
    m_mainObject = other.m_mainObject;
    // Told as soon as the main object changes, so cached hit boxes are rebuilt.
    CSpyObject::HitLayoutChanged();
    m_isShadow = other.m_isShadow;
    m_shadowItem = other.m_shadowItem;
    m_hoverObject = other.m_hoverObject;
    m_lockedObject = other.m_lockedObject;
    m_magicStars = other.m_magicStars;
    m_depAccessGroupPtr = other.m_depAccessGroupPtr;
    m_depVisibleGroupPtr = other.m_depVisibleGroupPtr;
    m_depInvisibleGroupPtr = other.m_depInvisibleGroupPtr;
    m_inInventory = other.m_inInventory;
    m_visible = other.m_visible;
    m_applied = other.m_applied;
    m_highlight = other.m_highlight;
    m_winMet = other.m_winMet;
    m_highlightOnMouseHover = other.m_highlightOnMouseHover;
    m_flashMode = other.m_flashMode;
    m_flashPhase = other.m_flashPhase;
    m_flashRising = other.m_flashRising;
    m_magicStarsOn = other.m_magicStarsOn;
    m_highlightForLocked = other.m_highlightForLocked;
    // Goes through SetMouseOver, so this item joins or leaves the hover list itself instead of
    // copying the other item's links.
    SetMouseOver(other.m_mouseOver);
    m_disabled = other.m_disabled;
    m_locked = other.m_locked;
    m_shadowEnabled = other.m_shadowEnabled;
    m_wasPlaying = other.m_wasPlaying;
    m_restartCountdown = other.m_restartCountdown;
    m_animSoundStarted = other.m_animSoundStarted;
    m_userData = other.m_userData;
}

// ---- save block

aPayloadWriter& CSpyItem::SaveSelf(SaveLoadSystem& /*system*/, aPayloadWriter& out) {
    // The flag bytes come in two runs, each written at once.
    const uint8_t first[6] = {m_inInventory, m_visible, m_applied, m_highlight, m_winMet, m_highlightOnMouseHover};
    // The record is 6 flag bytes, the flash mode, the phase, 9 flag bytes, the countdown, the user
    // data, the animation sound's state and the started byte. LoadSelf reads the same order.
    out.writeBytes(first, sizeof(first));
    out.writeInt(m_flashMode);
    out.writeFloat(m_flashPhase);
    const uint8_t second[9] = {m_flashRising, m_magicStarsOn, m_highlightForLocked, m_mouseOver,    m_disabled,
                               m_disabled,    m_locked,       m_shadowEnabled,      m_wasPlaying};
    out.writeBytes(second, sizeof(second));
    out.writeFloat(m_restartCountdown);
    out.writeString(m_userData);
    // LoadSelf reads this as a presence byte and, when that is set, four bytes and four floats.
    aSound* const anim = m_sounds[SOUND_ANIM];
    SaveSoundState(out, &anim);
    out.writeByte(m_animSoundStarted);
    return out;
}

// Everything is read before anything is assigned, so a record that fails to read leaves the item
// as it was.
aPayloadReader& CSpyItem::LoadSelf(SaveLoadSystem& /*system*/, aPayloadReader& in) {
    // The flag bytes come in two runs, each read at once.
    uint8_t flags[15];
    in.readBytes(flags, 6);
    const int32_t flashMode = in.readInt();
    const float flashPhase = in.readFloat();
    in.readBytes(flags + 6, 9);
    const float countdown = in.readFloat();
    // Looked at in place in the record; copied into the item's own string only once all is read.
    const std::string_view userData = in.readStringView();
    // The sound state, read whole here and applied only with the rest.
    const bool soundPresent = in.readByte() != 0;
    aSoundState sound;
    // The sound state is read even for an item with no animation sound, so the fields after it are
    // read from the right place.
    if (soundPresent) {
        sound.playing = in.readByte() != 0;
        sound.paused = in.readByte() != 0;
        sound.muted = in.readByte() != 0;
        sound.looped = in.readByte() != 0;
        sound.position = in.readFloat();
        sound.pan = in.readFloat();
        sound.groupVolume = in.readFloat();
        sound.volume = in.readFloat();
    }
    const bool started = in.readByte() != 0;
    if (!in.ok()) return in;

    m_inInventory = flags[0] != 0;
    m_visible = flags[1] != 0;
    m_applied = flags[2] != 0;
    m_highlight = flags[3] != 0;
    m_winMet = flags[4] != 0;
    m_highlightOnMouseHover = flags[5] != 0;
    m_flashMode = flashMode;
    m_flashPhase = flashPhase;
    m_flashRising = flags[6] != 0;
    m_magicStarsOn = flags[7] != 0;
    m_highlightForLocked = flags[8] != 0;
    // Goes through SetMouseOver, so the saved hover state links this item into the hover list or
    // takes it out.
    SetMouseOver(flags[9] != 0);
    m_disabled = flags[10] != 0;
    m_disabled = flags[11] != 0;  // the second copy wins
    m_locked = flags[12] != 0;
    m_shadowEnabled = flags[13] != 0;
    m_wasPlaying = flags[14] != 0;
    m_restartCountdown = countdown;
    if (m_userData != userData) m_userData.assign(userData);
    // The state is applied only where the item has an animation sound to take it.
    if (soundPresent && m_sounds[SOUND_ANIM] != nullptr) sound_applyState(*m_sounds[SOUND_ANIM], sound);
    m_animSoundStarted = started;
    // With the stars off, the current position and zoom are applied again to any existing system.
    // With the stars on but no system yet, SetMagicStars makes one.
    if (!m_magicStarsOn) {
        SetPos(GetPos(), false);
        SetZoom(GetZoom(), false, false);
    } else if (!m_magicStars) {
        SetMagicStars(true);
    }
    return in;
}
