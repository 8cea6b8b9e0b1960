#include "SpyEvents.h"

#include "util/a_log.h"
#include "util/a_options_file.h"

namespace SpyEvents {

namespace {
constexpr int32_t OPT = CSpyEventBase::USAGE_OPTIONAL;
constexpr int32_t REQ = CSpyEventBase::USAGE_REQUIRED;
constexpr int32_t NOT_USED = CSpyEventBase::USAGE_NOT_USED;
using Ref = CSpyEventBase::NameRef;
}  // namespace

void EChangePersonages::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    ReadList(settings, "QuitPersonages", OPT, quitPersonages);
    ReadList(settings, "NewPersonages", OPT, newPersonages);
    textIdPrefix = ReadText(settings, "TextIdPrefix", OPT);
    ringtone = ReadText(settings, "Ringtone", OPT);
    goToMap = ReadNumber(settings, "IsGoToMap", OPT, 1) != 0;
    std::vector<std::string> sends;
    ReadList(settings, "SendItemsList", OPT, sends);
    transfers.clear();
    for (const std::string& entry : sends) {
        const std::size_t arrow = entry.find('>');
        const std::size_t colon = arrow == std::string::npos ? std::string::npos : entry.find(':');
        if (arrow == std::string::npos || colon == std::string::npos || colon > arrow) {
            log_printf("EChangePersonages::ReadFromIniFile(). Error in expression: %s", entry.c_str());
            continue;
        }
        transfers.push_back({entry.substr(0, colon), entry.substr(colon + 1, arrow - colon - 1), entry.substr(arrow + 1)});
    }
    ReadList(settings, "SendFinishedTasks", OPT, finishedTasks);
    KeepIfEmpty(settings, "QuitPersonages", Ref::PERSONAGE, quitPersonages.empty());
    KeepIfEmpty(settings, "NewPersonages", Ref::PERSONAGE, newPersonages.empty());
    KeepIfEmpty(settings, "SendItemsList", Ref::PERSONAGE, sends.empty());
    KeepIfEmpty(settings, "SendFinishedTasks", Ref::PERSONAGE, finishedTasks.empty());
}

void ENpcItemIdent::Init(CSpyEventsHost* investigation, CSpyEventsManager* manager) {
    CSpyEventBase::Init(investigation, manager);
    SetUsage(COND_ITEM_IN_INVENTORY, REQ);
}

void ENpcItemIdent::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    npcImage = ReadText(settings, "NPC_Image", REQ);
    textId = ReadText(settings, "TextId", REQ);
    item = GetItemInInventory();
    showItem = ReadText(settings, "ShowItem", REQ);
    deleteItem = ReadNumber(settings, "IsDelItem", OPT, 0) != 0;
    openItem = ReadText(settings, "OpenItem", OPT);
    KeepIfEmpty(settings, "TextId", Ref::TEXT, textId.empty());
    KeepIfEmpty(settings, "ShowItem", Ref::ITEM, showItem.empty());
    KeepIfEmpty(settings, "OpenItem", Ref::ITEM, openItem.empty());
}

void EShowMessage::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    textId = ReadText(settings, "TextId", REQ);
    score = ReadNumber(settings, "AddScore", OPT, 0);
    KeepIfEmpty(settings, "TextId", Ref::TEXT, textId.empty());
}

void EEventForItem::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    npcImage = ReadText(settings, "NPC_Image", OPT);
    textId = ReadText(settings, "TextId", OPT);
    hideItem = ReadText(settings, "HideItem", OPT);
    showItem = ReadText(settings, "ShowItem", OPT);
    score = ReadNumber(settings, "AddScore", OPT, 0);
    KeepIfEmpty(settings, "HideItem", Ref::ITEM, hideItem.empty());
    KeepIfEmpty(settings, "ShowItem", Ref::ITEM, showItem.empty());
}

void EPersonagesDialog::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    ReadList(settings, "DialogWithPersonages", REQ, personages);
    textIdPrefix = ReadText(settings, "TextIdPrefix", REQ);
    KeepIfEmpty(settings, "DialogWithPersonages", Ref::PERSONAGE, personages.empty());
}

void EChangePersonageInfo::Init(CSpyEventsHost* investigation, CSpyEventsManager* manager) {
    CSpyEventBase::Init(investigation, manager);
    SetUsage(COND_WAIT_CLOSE_MESSAGE, NOT_USED);
}

void EChangePersonageInfo::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    personage = ReadText(settings, "Personage", OPT);
    item = ReadText(settings, "Item", REQ);
    typeInfo = ReadText(settings, "TypeInfo", REQ);
    newInfo = ReadText(settings, "NewInfo", REQ);
    KeepIfEmpty(settings, "Item", Ref::ITEM, item.empty());
}

void EEventForComics::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    m_nameGiven = settings.hasKey("ComicsName");
    comicsName = ReadText(settings, "ComicsName", REQ);
    comicsMusic = ReadText(settings, "ComicsMusic", OPT);
}

void EPlayFlash::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    flashFile = ReadText(settings, "FlashFile", REQ);
    musicName = ReadText(settings, "MusicName", OPT);
    KeepIfEmpty(settings, "FlashFile", Ref::FLASH, flashFile.empty());
}

void EMagicStarsChanger::Init(CSpyEventsHost* investigation, CSpyEventsManager* manager) {
    CSpyEventBase::Init(investigation, manager);
    SetUsage(COND_LOCATION, NOT_USED);
    SetUsage(COND_NOT_IN_CLOSE_UP, NOT_USED);
    SetUsage(COND_WAIT_CLOSE_MESSAGE, NOT_USED);
}

void EMagicStarsChanger::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    ReadList(settings, "Items", REQ, items);
    showStars = ReadNumber(settings, "ShowStars", OPT, 0) != 0;
    score = ReadNumber(settings, "AddScore", OPT, 0);
    KeepIfEmpty(settings, "Items", Ref::ITEM, items.empty());
}

void EAddScore::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    score = ReadNumber(settings, "AddScore", REQ, 0);
}

void EDelFromInventory::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    ReadList(settings, "DelItems", REQ, items);
    KeepIfEmpty(settings, "DelItems", Ref::INVENTORY_ITEM, items.empty());
}

void EJumpToRoom::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    roomName = ReadText(settings, "JumpRoomName", REQ);
    backDisable = ReadNumber(settings, "BackDisable", OPT, 0) != 0;
    mapDisable = ReadNumber(settings, "MapDisable", OPT, 0) != 0;
    KeepIfEmpty(settings, "JumpRoomName", Ref::ROOM, roomName.empty());
}

void ESetTaskCompleted::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    taskItem = ReadText(settings, "TaskItem", REQ);
    actionType = ReadText(settings, "ActionType", REQ);
    sound = ReadText(settings, "Sound", OPT);
    score = ReadNumber(settings, "AddScore", OPT, 0);
    KeepIfEmpty(settings, "TaskItem", Ref::ITEM, taskItem.empty());
}

void EChangeVisibleTasks::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    ReadList(settings, "HideRoomTasks", OPT, hideRoomTasks);
    ReadList(settings, "ShowRoomTasks", OPT, showRoomTasks);
    ReadList(settings, "HideInvTasks", OPT, hideInvTasks);
    ReadList(settings, "ShowInvTasks", OPT, showInvTasks);
    KeepIfEmpty(settings, "HideRoomTasks", Ref::ROOM_TASK, hideRoomTasks.empty());
    KeepIfEmpty(settings, "ShowRoomTasks", Ref::ROOM_TASK, showRoomTasks.empty());
    KeepIfEmpty(settings, "HideInvTasks", Ref::INV_TASK, hideInvTasks.empty());
    KeepIfEmpty(settings, "ShowInvTasks", Ref::INV_TASK, showInvTasks.empty());
}

void ESearchFinish::Init(CSpyEventsHost* investigation, CSpyEventsManager* manager) {
    CSpyEventBase::Init(investigation, manager);
    SetUsage(COND_LOCATION, REQ);
    SetUsage(COND_NOT_IN_CLOSE_UP, NOT_USED);
}

void ESearchFinish::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    goToMap = ReadNumber(settings, "IsGoToMap", OPT, 0) != 0;
    textId = ReadText(settings, "TextId", OPT);
}

void ELocationFinish::Init(CSpyEventsHost* investigation, CSpyEventsManager* manager) {
    CSpyEventBase::Init(investigation, manager);
    SetUsage(COND_LOCATION, REQ);
    SetUsage(COND_NOT_IN_CLOSE_UP, NOT_USED);
}

void ELocationFinish::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    disableOnMap = ReadNumber(settings, "DisableOnMap", OPT, 1) != 0;
    hideOnMap = ReadNumber(settings, "HideOnMap", OPT, 0) != 0;
    textId = ReadText(settings, "TextId", OPT);
}

void EInvestigationWin::Init(CSpyEventsHost* investigation, CSpyEventsManager* manager) {
    CSpyEventBase::Init(investigation, manager);
    SetUsage(COND_LOCATION, NOT_USED);
    SetUsage(COND_NOT_IN_CLOSE_UP, NOT_USED);
    SetUsage(COND_PERSONAGE, NOT_USED);
}

void EInvestigationWin::ReadFromIniFile(aOptionsFile& settings) {
    CSpyEventBase::ReadFromIniFile(settings);
    if (m_investigation == nullptr) return;
    endGame = ReadNumber(settings, "IsEndGame", OPT, 0) != 0;
    goToMap = ReadNumber(settings, "IsGoToMap", OPT, 0) != 0;
}

void EInvestigationClose::Init(CSpyEventsHost* investigation, CSpyEventsManager* manager) {
    CSpyEventBase::Init(investigation, manager);
    SetUsage(COND_LOCATION, NOT_USED);
    SetUsage(COND_NOT_IN_CLOSE_UP, NOT_USED);
    SetUsage(COND_PERSONAGE, NOT_USED);
}

}  // namespace SpyEvents

// ---- the names each class's own keys give (the common keys are the base's)

namespace SpyEvents {

namespace {

// A text id the event shows; a key left out or empty shows nothing.
void addText(std::vector<Ref>& out, const std::string& textId) {
    if (!textId.empty()) out.push_back({"TextId", Ref::TEXT, textId});
}

void addAll(std::vector<Ref>& out, const char* key, Ref::Kind kind, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (!name.empty()) out.push_back({key, kind, name});
    }
}
}  // namespace

void EChangePersonages::CollectNames(std::vector<NameRef>& out) const {
    CSpyEventBase::CollectNames(out);
    addAll(out, "QuitPersonages", Ref::PERSONAGE, quitPersonages);
    addAll(out, "NewPersonages", Ref::PERSONAGE, newPersonages);
    for (const Transfer& t : transfers) {
        out.push_back({"SendItemsList", Ref::PERSONAGE, t.from});
        out.push_back({"SendItemsList", Ref::INVENTORY_ITEM, t.item});
        out.push_back({"SendItemsList", Ref::PERSONAGE, t.to});
    }
    // "personage:task": the task is one of the personage's own lines.
    for (const std::string& entry : finishedTasks) {
        out.push_back({"SendFinishedTasks", Ref::PERSONAGE, CItemKey(entry).GetRoomName()});
        out.push_back({"SendFinishedTasks", Ref::PERSONAGE_TASK, entry});
    }
}

void ENpcItemIdent::CollectNames(std::vector<NameRef>& out) const {
    CSpyEventBase::CollectNames(out);
    addText(out, textId);
    AddItemKey(out, "ShowItem", showItem);
    AddItemKey(out, "OpenItem", openItem);
}

void EEventForItem::CollectNames(std::vector<NameRef>& out) const {
    CSpyEventBase::CollectNames(out);
    addText(out, textId);
    AddItemKey(out, "HideItem", hideItem);
    AddItemKey(out, "ShowItem", showItem);
}

void EPersonagesDialog::CollectNames(std::vector<NameRef>& out) const {
    CSpyEventBase::CollectNames(out);
    addAll(out, "DialogWithPersonages", Ref::PERSONAGE, personages);
}

void EChangePersonageInfo::CollectNames(std::vector<NameRef>& out) const {
    CSpyEventBase::CollectNames(out);  // "Personage" is the common key too
    if (item.empty()) return;
    const CItemKey key(item);
    if (key.GetItemName() == "ROOM") {
        out.push_back({"Item", Ref::ROOM, key.GetRoomName()});
        return;
    }
    AddItemKey(out, "Item", item);
    // A new use target names the item the first may be used on, unless it is used on itself or on
    // nothing.
    if (typeInfo == "UseTo" && !newInfo.empty()) {
        const std::string target = CItemKey(newInfo).GetItemName();
        if (target != "ONESELF" && target != "NONE") AddItemKey(out, "NewInfo", newInfo);
    }
}

void EEventForComics::CollectNames(std::vector<NameRef>& out) const {
    CSpyEventBase::CollectNames(out);
    // A missing key is told when read; a value that is there must name a scene.
    if (m_nameGiven) out.push_back({"ComicsName", Ref::COMICS, comicsName});
}

void EShowMessage::CollectNames(std::vector<NameRef>& out) const {
    CSpyEventBase::CollectNames(out);
    addText(out, textId);
}

void EPlayFlash::CollectNames(std::vector<NameRef>& out) const {
    CSpyEventBase::CollectNames(out);
    if (!flashFile.empty()) out.push_back({"FlashFile", Ref::FLASH, flashFile});
}

void ESearchFinish::CollectNames(std::vector<NameRef>& out) const {
    CSpyEventBase::CollectNames(out);
    addText(out, textId);
}

void ELocationFinish::CollectNames(std::vector<NameRef>& out) const {
    CSpyEventBase::CollectNames(out);
    addText(out, textId);
}

void EMagicStarsChanger::CollectNames(std::vector<NameRef>& out) const {
    CSpyEventBase::CollectNames(out);
    for (const std::string& key : items) AddItemKey(out, "Items", key);
}

void EDelFromInventory::CollectNames(std::vector<NameRef>& out) const {
    CSpyEventBase::CollectNames(out);
    addAll(out, "DelItems", Ref::INVENTORY_ITEM, items);
}

void EJumpToRoom::CollectNames(std::vector<NameRef>& out) const {
    CSpyEventBase::CollectNames(out);
    if (!roomName.empty()) out.push_back({"JumpRoomName", Ref::ROOM, roomName});
}

void ESetTaskCompleted::CollectNames(std::vector<NameRef>& out) const {
    CSpyEventBase::CollectNames(out);
    AddItemKey(out, "TaskItem", taskItem);
}

void EChangeVisibleTasks::CollectNames(std::vector<NameRef>& out) const {
    CSpyEventBase::CollectNames(out);
    // "room:task": the task is a line of the personage's list of the room.
    for (const std::string& entry : hideRoomTasks) out.push_back({"HideRoomTasks", Ref::ROOM_TASK, entry});
    for (const std::string& entry : showRoomTasks) out.push_back({"ShowRoomTasks", Ref::ROOM_TASK, entry});
    addAll(out, "HideInvTasks", Ref::INV_TASK, hideInvTasks);
    addAll(out, "ShowInvTasks", Ref::INV_TASK, showInvTasks);
}

}  // namespace SpyEvents
