/*
 * Reads each event kind's own keys from its section, after the common keys the base class reads,
 * and reports the names that some kinds split out of compound values. Every ReadFromIniFile first
 * calls the base reader and then stops if no investigation is attached. Such an event keeps only
 * its common keys, and every own field keeps its default. The Init overrides run the base Init and
 * then change which common start conditions the kind uses. Reading has to come before
 * CollectNames, which reports the parts the readers stored, such as the transfers and the changed
 * item.
 */
#include "SpyEvents.h"

#include "util/a_log.h"
#include "util/a_options_file.h"

namespace SpyEvents {

namespace {
// Shorthands for the usage given to each key or start condition.
constexpr int32_t OPT = CSpyEventBase::USAGE_OPTIONAL;
constexpr int32_t REQ = CSpyEventBase::USAGE_REQUIRED;
constexpr int32_t NOT_USED = CSpyEventBase::USAGE_NOT_USED;
using Ref = CSpyEventBase::NameRef;
// The score an event may add or take.
constexpr int32_t kMinScore = -1000000;
constexpr int32_t kMaxScore = 1000000;
}  // namespace

// Besides the plain lists and names, splits each "SendItemsList" entry into a transfer.
// "IsGoToMap" defaults to on here, unlike in ESearchFinish and EInvestigationWin.
void EChangePersonages::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    ReadNames(settings, "QuitPersonages", OPT, Ref::PERSONAGE, quitPersonages);
    ReadNames(settings, "NewPersonages", OPT, Ref::PERSONAGE, newPersonages);
    textIdPrefix = ReadName(settings, "TextIdPrefix", OPT, Ref::TEXT_PREFIX);
    ringtone = ReadName(settings, "Ringtone", OPT, Ref::SOUND);
    goToMap = ReadFlag(settings, "IsGoToMap", OPT, true);
    std::vector<std::string> sends;
    ReadNames(settings, "SendItemsList", OPT, Ref::PERSONAGE, sends, false);
    // Cleared first, so a second read of the section replaces the transfers instead of adding to
    // them.
    transfers.clear();
    for (const std::string& entry : sends) {
        // The colon is looked for only when there is an arrow, and the first colon counts, so
        // "a:b:c>d" gives from "a", item "b:c" and to "d".
        const std::size_t arrow = entry.find('>');
        const std::size_t colon = arrow == std::string::npos ? std::string::npos : entry.find(':');
        // An entry without '>' or ':', or with its first colon after the arrow, is told as refused
        // and dropped; the other entries still count.
        if (arrow == std::string::npos || colon == std::string::npos || colon > arrow) {
            Tell({"SendItemsList", Ref::REFUSED, entry, {}, "is no transfer 'from:item>to': the event goes without it"});
            continue;
        }
        // For "Cook:key>Maid" the colon is at 4 and the arrow at 8, so from is "Cook", item is
        // substr(5, 3), that is "key", and to is "Maid".
        transfers.push_back({entry.substr(0, colon), entry.substr(colon + 1, arrow - colon - 1), entry.substr(arrow + 1)});
    }
    // Each entry is "personage:task"; CollectNames reports both parts of it.
    ReadNames(settings, "SendFinishedTasks", OPT, Ref::PERSONAGE, finishedTasks, false);
}

// This kind needs an item in the inventory as a start condition, and its ReadFromIniFile takes
// that item as its own.
void ENpcItemIdent::Init(CSpyEventsHost* investigation, CSpyEventsManager* manager) {
    CSpyEventBase::Init(investigation, manager);
    SetUsage(COND_ITEM_IN_INVENTORY, REQ);
}

void ENpcItemIdent::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    npcImage = ReadName(settings, "NPC_Image", REQ, Ref::PICTURE);
    textId = ReadName(settings, "TextId", REQ, Ref::TEXT);
    // Copies the common "ItemInInventory" value the base reader has just read, so this line has to
    // follow the base call.
    item = GetItemInInventory();
    showItem = ReadName(settings, "ShowItem", REQ, Ref::ITEM);
    deleteItem = ReadFlag(settings, "IsDelItem", OPT, false);
    openItem = ReadName(settings, "OpenItem", OPT, Ref::ITEM);
}

void EShowMessage::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    textId = ReadName(settings, "TextId", REQ, Ref::TEXT);
    // An added score is limited to [kMinScore, kMaxScore], with 0 as its default.
    score = ReadNumber(settings, "AddScore", OPT, 0, kMinScore, kMaxScore);
}

void EEventForItem::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    npcImage = ReadName(settings, "NPC_Image", OPT, Ref::PICTURE);
    textId = ReadName(settings, "TextId", OPT, Ref::TEXT);
    hideItem = ReadName(settings, "HideItem", OPT, Ref::ITEM);
    showItem = ReadName(settings, "ShowItem", OPT, Ref::ITEM);
    score = ReadNumber(settings, "AddScore", OPT, 0, kMinScore, kMaxScore);
}

void EPersonagesDialog::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    ReadNames(settings, "DialogWithPersonages", REQ, Ref::PERSONAGE, personages);
    textIdPrefix = ReadName(settings, "TextIdPrefix", REQ, Ref::TEXT_PREFIX);
}

// Waiting for a closed message is not a start condition of this kind.
void EChangePersonageInfo::Init(CSpyEventsHost* investigation, CSpyEventsManager* manager) {
    CSpyEventBase::Init(investigation, manager);
    SetUsage(COND_WAIT_CLOSE_MESSAGE, NOT_USED);
}

void EChangePersonageInfo::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    // "Personage", read with the start conditions, is also whose information changes.
    personage = GetPersonage();
    item = ReadName(settings, "Item", REQ, Ref::ITEM, false);
    // The item decides which parts may change: a key whose item part is "ROOM" stands for a room,
    // and any other key for a room item.
    const bool room = CItemKey(item).GetItemName() == "ROOM";
    // For a room only FirstEnter, EnterToRoom and RoomTask are accepted; for an item, About,
    // ClickUse, BadUse, SuccessApply and UseTo.
    typeInfo = room ? ReadChoice(settings, "TypeInfo", REQ, {"FirstEnter", "EnterToRoom", "RoomTask"})
                    : ReadChoice(settings, "TypeInfo", REQ, {"About", "ClickUse", "BadUse", "SuccessApply", "UseTo"});
    // A new use target is an item (or ONESELF, NONE); any other part is a text of the item's room.
    if (typeInfo == "UseTo") {
        newInfo = ReadName(settings, "NewInfo", REQ, Ref::ITEM, false);
    } else {
        newInfo = ReadName(settings, "NewInfo", REQ, Ref::ROOM_TEXT, false);
    }
}

void EEventForComics::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    comicsName = ReadName(settings, "ComicsName", REQ, Ref::COMICS);
    comicsMusic = ReadName(settings, "ComicsMusic", OPT, Ref::MUSIC);
}

void EPlayFlash::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    flashFile = ReadName(settings, "FlashFile", REQ, Ref::FLASH);
    musicName = ReadName(settings, "MusicName", OPT, Ref::MUSIC);
}

// Stars change whatever the location, close-up or open message, so those three conditions are not
// used.
void EMagicStarsChanger::Init(CSpyEventsHost* investigation, CSpyEventsManager* manager) {
    CSpyEventBase::Init(investigation, manager);
    SetUsage(COND_LOCATION, NOT_USED);
    SetUsage(COND_NOT_IN_CLOSE_UP, NOT_USED);
    SetUsage(COND_WAIT_CLOSE_MESSAGE, NOT_USED);
}

void EMagicStarsChanger::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    ReadNames(settings, "Items", REQ, Ref::ITEM, items);
    showStars = ReadFlag(settings, "ShowStars", OPT, false);
    score = ReadNumber(settings, "AddScore", OPT, 0, kMinScore, kMaxScore);
}

void EAddScore::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    // Here the score key is required, and it is the kind's only own value.
    score = ReadNumber(settings, "AddScore", REQ, 0, kMinScore, kMaxScore);
}

void EDelFromInventory::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    ReadNames(settings, "DelItems", REQ, Ref::INVENTORY_ITEM, items, false);
    // Each entry is told by its form: with ':' it is a room item key, otherwise an item name
    // looked for in the inventory.
    for (const std::string& entry : items) {
        Tell({"DelItems", entry.find(':') != std::string::npos ? Ref::ITEM : Ref::INVENTORY_ITEM, entry});
    }
}

void EJumpToRoom::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    roomName = ReadName(settings, "JumpRoomName", REQ, Ref::ROOM);
    backDisable = ReadFlag(settings, "BackDisable", OPT, false);
    mapDisable = ReadFlag(settings, "MapDisable", OPT, false);
}

void ESetTaskCompleted::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    taskItem = ReadName(settings, "TaskItem", REQ, Ref::ITEM);
    // Only the three action words are accepted.
    actionType = ReadChoice(settings, "ActionType", REQ, {"Click", "Use", "Pick"});
    sound = ReadName(settings, "Sound", OPT, Ref::SOUND);
    score = ReadNumber(settings, "AddScore", OPT, 0, kMinScore, kMaxScore);
}

void EChangeVisibleTasks::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    // Four optional lists of room and inventory tasks, to hide or to show.
    ReadNames(settings, "HideRoomTasks", OPT, Ref::ROOM_TASK, hideRoomTasks);
    ReadNames(settings, "ShowRoomTasks", OPT, Ref::ROOM_TASK, showRoomTasks);
    ReadNames(settings, "HideInvTasks", OPT, Ref::INV_TASK, hideInvTasks);
    ReadNames(settings, "ShowInvTasks", OPT, Ref::INV_TASK, showInvTasks);
}

void ESearchFinish::Init(CSpyEventsHost* investigation, CSpyEventsManager* manager) {
    CSpyEventBase::Init(investigation, manager);
    // This kind needs a location as a start condition and does not use close-up.
    SetUsage(COND_LOCATION, REQ);
    SetUsage(COND_NOT_IN_CLOSE_UP, NOT_USED);
}

void ESearchFinish::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    goToMap = ReadFlag(settings, "IsGoToMap", OPT, false);
    textId = ReadName(settings, "TextId", OPT, Ref::TEXT);
}

void ELocationFinish::Init(CSpyEventsHost* investigation, CSpyEventsManager* manager) {
    CSpyEventBase::Init(investigation, manager);
    // Same conditions as ESearchFinish: a location is required and close-up is not used.
    SetUsage(COND_LOCATION, REQ);
    SetUsage(COND_NOT_IN_CLOSE_UP, NOT_USED);
}

void ELocationFinish::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    // Unlike the other flags here, DisableOnMap defaults to on.
    disableOnMap = ReadFlag(settings, "DisableOnMap", OPT, true);
    hideOnMap = ReadFlag(settings, "HideOnMap", OPT, false);
    textId = ReadName(settings, "TextId", OPT, Ref::TEXT);
}

void EInvestigationWin::Init(CSpyEventsHost* investigation, CSpyEventsManager* manager) {
    CSpyEventBase::Init(investigation, manager);
    // A win is not tied to a location, a close-up or a personage.
    SetUsage(COND_LOCATION, NOT_USED);
    SetUsage(COND_NOT_IN_CLOSE_UP, NOT_USED);
    SetUsage(COND_PERSONAGE, NOT_USED);
}

void EInvestigationWin::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    endGame = ReadFlag(settings, "IsEndGame", OPT, false);
    goToMap = ReadFlag(settings, "IsGoToMap", OPT, false);
}

// Uses the same conditions as the win and has no keys of its own, so only the common keys are read
// for it.
void EInvestigationClose::Init(CSpyEventsHost* investigation, CSpyEventsManager* manager) {
    CSpyEventBase::Init(investigation, manager);
    SetUsage(COND_LOCATION, NOT_USED);
    SetUsage(COND_NOT_IN_CLOSE_UP, NOT_USED);
    SetUsage(COND_PERSONAGE, NOT_USED);
}

}  // namespace SpyEvents

// ---- the names of the values each class takes apart (the typed readers keep the others)

namespace SpyEvents {

// Reports each transfer as three names: the giving personage, the inventory item and the receiving
// personage.
void EChangePersonages::CollectNames(std::vector<NameRef>& out) const {
    CSpyEventBase::CollectNames(out);
    for (const Transfer& t : transfers) {
        out.push_back({"SendItemsList", Ref::PERSONAGE, t.from});
        out.push_back({"SendItemsList", Ref::INVENTORY_ITEM, t.item});
        out.push_back({"SendItemsList", Ref::PERSONAGE, t.to});
    }
    // "personage:task": the task is one of the personage's own lines.
    for (const std::string& entry : finishedTasks) {
        // The key's room part is reported as a personage, and the whole entry as that personage's
        // task line.
        out.push_back({"SendFinishedTasks", Ref::PERSONAGE, CItemKey(entry).GetRoomName()});
        out.push_back({"SendFinishedTasks", Ref::PERSONAGE_TASK, entry});
    }
}

// Reports the item and, once both typeInfo and newInfo are set, the new information; with an empty
// item only the common names are reported.
void EChangePersonageInfo::CollectNames(std::vector<NameRef>& out) const {
    CSpyEventBase::CollectNames(out);  // "Personage" is the common key too
    if (item.empty()) return;
    const CItemKey key(item);
    // For a "ROOM" key only the room is a name to check; otherwise the full item key is reported.
    if (key.GetItemName() == "ROOM") {
        out.push_back({"Item", Ref::ROOM, key.GetRoomName()});
    } else {
        AddItemKey(out, "Item", item);
    }
    if (newInfo.empty() || typeInfo.empty()) return;
    // A new use target names the item the first may be used on, unless it is used on itself or on
    // nothing; any other part is a text of the item's room (or of the investigation).
    if (typeInfo == "UseTo") {
        const std::string target = CItemKey(newInfo).GetItemName();
        // For "UseTo" with the target ONESELF or NONE, no item is reported.
        if (target != "ONESELF" && target != "NONE") AddItemKey(out, "NewInfo", newInfo);
    } else {
        // Any other part is a room text, reported together with the item's room.
        out.push_back({"NewInfo", Ref::ROOM_TEXT, newInfo, key.GetRoomName()});
    }
}

}  // namespace SpyEvents
