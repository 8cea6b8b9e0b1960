/*
 * Declares one class per event kind, each deriving from CSpyEventBase and holding the values of
 * its own keys as public fields with defaults. SPY_EVENT_NAME gives every class a static name,
 * which needs no object, and a GetClassName override that returns the same text; the investigation
 * tells the kinds apart by this name. Kinds whose start conditions differ declare Init, and kinds
 * with compound values declare CollectNames. Field values come only from ReadFromIniFile. Before
 * it runs, or when no investigation is attached, the fields keep the defaults shown here.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CSpyEventBase.h"

// The kinds of section an "_events.ini" may hold. Each reads its own keys after the common ones and
// keeps them as plain fields; the investigation performs the action, telling the classes apart by
// their names.
namespace SpyEvents {

// Expands inside a class body to both name members; it is undefined at the end, so it stays local
// to these declarations.
#define SPY_EVENT_NAME(name)                                   \
    static const char* GetClassStaticName() { return name; } \
    const char* GetClassName() const override { return GetClassStaticName(); }

class EChangePersonages : public CSpyEventBase {
public:
    SPY_EVENT_NAME("ChangePersonages")
    // One "SendItemsList" entry: "from:item>to".
    struct Transfer {
        std::string from;
        std::string item;
        std::string to;
    };
    void ReadFromIniFile(aOptionsFile& settings) override;
    void CollectNames(std::vector<NameRef>& out) const override;

    std::vector<std::string> quitPersonages;
    std::vector<std::string> newPersonages;
    std::vector<Transfer> transfers;
    std::vector<std::string> finishedTasks;
    std::string textIdPrefix;
    std::string ringtone;
    // On by default, unlike the goToMap of ESearchFinish and EInvestigationWin.
    bool goToMap = true;
};

class ENpcItemIdent : public CSpyEventBase {
public:
    SPY_EVENT_NAME("NpcItemIdent")
    void Init(CSpyEventsHost* investigation, CSpyEventsManager* manager) override;
    void ReadFromIniFile(aOptionsFile& settings) override;

    std::string npcImage;
    std::string textId;
    std::string item;  // the event's "ItemInInventory"
    std::string showItem;
    bool deleteItem = false;
    std::string openItem;
};

class EShowMessage : public CSpyEventBase {
public:
    SPY_EVENT_NAME("ShowMessage")
    void ReadFromIniFile(aOptionsFile& settings) override;

    std::string textId;
    // Kept within [-1000000, 1000000], with a default of 0, as are the other score fields.
    int32_t score = 0;
};

class EEventForItem : public CSpyEventBase {
public:
    SPY_EVENT_NAME("EventForItem")
    void ReadFromIniFile(aOptionsFile& settings) override;

    std::string npcImage;
    std::string textId;
    std::string hideItem;
    std::string showItem;
    int32_t score = 0;
};

class EPersonagesDialog : public CSpyEventBase {
public:
    SPY_EVENT_NAME("PersonagesDialog")
    void ReadFromIniFile(aOptionsFile& settings) override;

    std::vector<std::string> personages;
    std::string textIdPrefix;
};

class EChangePersonageInfo : public CSpyEventBase {
public:
    SPY_EVENT_NAME("ChangePersonageInfo")
    void Init(CSpyEventsHost* investigation, CSpyEventsManager* manager) override;
    void ReadFromIniFile(aOptionsFile& settings) override;
    // Reports the item and the new information with kinds that depend on the item and on typeInfo.
    void CollectNames(std::vector<NameRef>& out) const override;

    std::string personage;  // whose information changes; "Personage" is also the start condition
    // An item key, or a key whose item part is "ROOM", which stands for a room.
    std::string item;
    // One of the room words or one of the item words, whichever set the item selects.
    std::string typeInfo;
    // An item key when typeInfo is UseTo, otherwise a room text.
    std::string newInfo;
};

class EEventForComics : public CSpyEventBase {
public:
    SPY_EVENT_NAME("EventForComics")
    void ReadFromIniFile(aOptionsFile& settings) override;

    std::string comicsName;
    std::string comicsMusic;
};

class EPlayFlash : public CSpyEventBase {
public:
    SPY_EVENT_NAME("PlayFlash")
    void ReadFromIniFile(aOptionsFile& settings) override;

    std::string flashFile;
    std::string musicName;
};

class EMagicStarsChanger : public CSpyEventBase {
public:
    SPY_EVENT_NAME("MagicStarsChanger")
    void Init(CSpyEventsHost* investigation, CSpyEventsManager* manager) override;
    void ReadFromIniFile(aOptionsFile& settings) override;

    // A required list of item names.
    std::vector<std::string> items;
    bool showStars = false;
    int32_t score = 0;
};

class EAddScore : public CSpyEventBase {
public:
    SPY_EVENT_NAME("AddScore")
    void ReadFromIniFile(aOptionsFile& settings) override;

    int32_t score = 0;
};

class EDelFromInventory : public CSpyEventBase {
public:
    SPY_EVENT_NAME("DelFromInventory")
    void ReadFromIniFile(aOptionsFile& settings) override;

    // Each an item's name (the first item of that name the inventory holds) or an item key
    // "room:item" (that room's item).
    std::vector<std::string> items;
};

class EJumpToRoom : public CSpyEventBase {
public:
    SPY_EVENT_NAME("JumpToRoom")
    void ReadFromIniFile(aOptionsFile& settings) override;

    std::string roomName;
    bool backDisable = false;
    bool mapDisable = false;
};

class ESetTaskCompleted : public CSpyEventBase {
public:
    SPY_EVENT_NAME("SetTaskCompleted")
    void ReadFromIniFile(aOptionsFile& settings) override;

    std::string taskItem;
    // One of Click, Use or Pick.
    std::string actionType;
    std::string sound;
    int32_t score = 0;
};

class EChangeVisibleTasks : public CSpyEventBase {
public:
    SPY_EVENT_NAME("ChangeVisibleTasks")
    void ReadFromIniFile(aOptionsFile& settings) override;

    std::vector<std::string> hideRoomTasks;
    std::vector<std::string> showRoomTasks;
    std::vector<std::string> hideInvTasks;
    std::vector<std::string> showInvTasks;
};

class ESearchFinish : public CSpyEventBase {
public:
    SPY_EVENT_NAME("SearchFinish")
    void Init(CSpyEventsHost* investigation, CSpyEventsManager* manager) override;
    void ReadFromIniFile(aOptionsFile& settings) override;

    // Off by default, unlike in EChangePersonages.
    bool goToMap = false;
    std::string textId;
};

class ELocationFinish : public CSpyEventBase {
public:
    SPY_EVENT_NAME("LocationFinish")
    void Init(CSpyEventsHost* investigation, CSpyEventsManager* manager) override;
    void ReadFromIniFile(aOptionsFile& settings) override;

    // On by default.
    bool disableOnMap = true;
    bool hideOnMap = false;
    std::string textId;
};

class EInvestigationWin : public CSpyEventBase {
public:
    SPY_EVENT_NAME("InvestigationWin")
    void Init(CSpyEventsHost* investigation, CSpyEventsManager* manager) override;
    void ReadFromIniFile(aOptionsFile& settings) override;

    bool endGame = false;
    bool goToMap = false;
};

// Reads only the common keys; its Init drops the location, close-up and personage conditions.
class EInvestigationClose : public CSpyEventBase {
public:
    SPY_EVENT_NAME("InvestigationClose")
    void Init(CSpyEventsHost* investigation, CSpyEventsManager* manager) override;
};

#undef SPY_EVENT_NAME

}  // namespace SpyEvents
