#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "items/CItemKey.h"
#include "util/a_save_load.h"

class aOptionsFile;
class cStoryValues;
class CPersonage;
class CSpyEventsHost;
class CSpyEventsManager;
class CSpyItem;

// One event of an investigation's story: a section of its "_events.ini" with start conditions,
// played at most once until the investigation is reset. The investigation performs the action;
// the event holds its data and tells whether it may start.
//
// Conditions are read and taken apart once, when the file is read: lists split, win-item entries
// broken into negation, personage, room and item, event names turned into events once all are
// read. The personages and items they name are looked up again only when the investigation's world
// version changes, so CanStart neither splits text nor allocates. The questions many events share
// (the room, the inventory, a personage's lists) are numbered by the manager when read, so that one
// scan of the manager puts each to the world once.
class CSpyEventBase : public SaveLoadEntity {
public:
    // The nine condition keys, in reading order.
    enum Condition : int32_t {
        COND_LOCATION,
        COND_NOT_IN_CLOSE_UP,
        COND_AFTER_EVENTS,
        COND_BEFORE_EVENTS,
        COND_WIN_ITEMS,
        COND_WAIT_CLOSE_MESSAGE,
        COND_ITEM_IN_INVENTORY,
        COND_VISIBILITY_ITEMS,
        COND_PERSONAGE,
        COND_COUNT
    };
    // How a key is expected: not at all (read with a warning, never tested), optional, required.
    enum Usage : int32_t { USAGE_NOT_USED = 0, USAGE_OPTIONAL = 1, USAGE_REQUIRED = 2 };

    // One name an event's key gives to something of the investigation, for the check of the story
    // when it is read (CSpyEventsManager::CheckNames). A required key that is there with an empty
    // value gives an empty name, which names nothing.
    struct NameRef {
        enum Kind : uint8_t {
            ROOM,            // a room
            ITEM,            // an item key, "room:item"
            INVENTORY_ITEM,  // an item's bare name, as an inventory holds it
            EVENT,           // another event's "EventName"
            PERSONAGE,       // a personage
            ROOM_TASK,       // "room:line": a task line of the room
            INV_TASK,        // a task line of the whole investigation
            COMICS,          // a comics scene
            PERSONAGE_TASK,  // "personage:line": a task line of that personage's investigation list
            TEXT,            // a text id, looked up in the investigation's texts
            FLASH,           // a movie file of the Flash folder
            PICTURE,         // a picture of the global image lists
            SOUND,           // a sound of the global group
            MUSIC,           // a music track, "list:track" or the track alone
            TEXT_PREFIX,     // the start of the text ids of a conversation ("<prefix>_<who>_<page>")
            ROOM_TEXT,       // a text id of the room `group`, or of the investigation
            REFUSED          // a value the event could not take (a number, a flag, a word): `told` says so
        };
        const char* key;  // the key that gives the name
        Kind kind;
        std::string name;
        std::string group = {};  // ROOM_TEXT: the room whose texts it may be of
        std::string told = {};   // REFUSED: what is told after the value
    };

    CSpyEventBase();
    ~CSpyEventBase() override;

    // One byte: the completed flag.
    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;

    static const char* GetClassStaticName() { return "EventBase"; }
    virtual const char* GetClassName() const { return GetClassStaticName(); }
    virtual void Init(CSpyEventsHost* investigation, CSpyEventsManager* manager);
    // The reader the next ReadFromIniFile reads through (the manager's, naming the file and the
    // event's section); without one the event reads through its own.
    void SetValues(cStoryValues* values) { m_values = values; }
    // Reads the common keys of the settings' current section; nothing without an investigation.
    virtual void ReadFromIniFile(aOptionsFile& settings);
    virtual bool CanStart();
    virtual void SetCompleted() { m_completed = true; }
    virtual bool IsCompleted() const { return m_completed; }
    // The "EventName" (the save record's name stays empty).
    const std::string& GetName() const { return m_eventName; }
    virtual void ResetCompleted() { m_completed = false; }

    bool CheckWinItems();
    bool CheckVisibilityItems();

    int32_t GetUsage(Condition condition) const { return m_usage[condition]; }
    void SetUsage(Condition condition, int32_t usage) { m_usage[condition] = usage; }

    // Turns the names of "AfterEvents" and "BeforeEvents" into the manager's events (names no event
    // bears are dropped). The manager calls it once all events are read.
    void ResolveEventNames();
    // The events "AfterEvents" names that exist, once resolved.
    const std::vector<CSpyEventBase*>& GetAfterEventsFound() const { return m_after; }
    // Appends every name the event's keys give to rooms, items, events, personages, task lines and
    // scenes, its own keys after the common ones. The words that stand for no name ("TASK",
    // "ISPY", "ROOM") are left out, and so are keys left empty. A required key given empty gives an
    // empty name: the action then has nothing to act on. An optional key given empty is its
    // default (a condition not tested, an action without it) and gives none.
    virtual void CollectNames(std::vector<NameRef>& out) const;

    const std::string& GetLocation() const { return m_location; }
    bool IsNotInCloseUp() const { return m_notInCloseUp != 0; }
    const std::vector<std::string>& GetAfterEvents() const { return m_afterEvents; }
    const std::vector<std::string>& GetBeforeEvents() const { return m_beforeEvents; }
    const std::vector<std::string>& GetWinItems() const { return m_winItems; }
    bool IsWaitCloseMessage() const { return m_waitCloseMessage != 0; }
    const std::string& GetItemInInventory() const { return m_itemInInventory; }
    const std::vector<std::string>& GetVisibilityItems() const { return m_visibilityItems; }
    const std::string& GetPersonage() const { return m_personage; }
    CSpyEventsHost* GetInvestigation() const { return m_investigation; }
    CSpyEventsManager* GetManager() const { return m_manager; }

protected:
    // The typed readers of the event keys, each through the story's reader (cStoryValues.h). A key
    // present with usage "not used" is read after a warning and not checked; a required key that
    // is missing is logged and takes the default. A required key given empty, a number or a flag
    // the event cannot take, a word of no use, and every name (kept for CheckNames) are each told
    // once; an optional key given empty is its default and is not told.
    //
    // Text the event takes as it is; only an empty value of a required key is told.
    std::string ReadWord(aOptionsFile& settings, const char* key, int32_t usage);
    // One of `words`; another value is told and gives "" (the event goes without it).
    std::string ReadChoice(aOptionsFile& settings, const char* key, int32_t usage,
                           std::initializer_list<const char*> words);
    // A name of that kind, kept for the check; `collect` false: the caller's CollectNames takes the
    // value apart (only an empty value of a required key is kept, as a name of nothing).
    std::string ReadName(aOptionsFile& settings, const char* key, int32_t usage, NameRef::Kind kind,
                         bool collect = true);
    // A comma-separated list of names of that kind, each kept for the check.
    void ReadNames(aOptionsFile& settings, const char* key, int32_t usage, NameRef::Kind kind,
                   std::vector<std::string>& out, bool collect = true);
    int32_t ReadNumber(aOptionsFile& settings, const char* key, int32_t usage, int32_t def, int32_t min, int32_t max);
    bool ReadFlag(aOptionsFile& settings, const char* key, int32_t usage, bool def);
    // Keeps a fault for CheckNames.
    void Tell(NameRef ref) { m_refs.push_back(std::move(ref)); }
    // An item key for CollectNames: "room:item", or "room:ROOM" for the room itself.
    static void AddItemKey(std::vector<NameRef>& out, const char* key, const std::string& value);

    CSpyEventsHost* m_investigation = nullptr;
    CSpyEventsManager* m_manager = nullptr;

private:
    // One "WinItemsList" entry taken apart.
    struct WinEntry {
        enum Kind : uint8_t { KIND_ITEM, KIND_TASK, KIND_ISPY };
        std::string text;           // as written, for messages
        std::string personageName;  // after "@"; empty without one
        CItemKey key;               // the target: room and item
        bool negate = false;
        bool hasPersonage = false;
        Kind kind = KIND_ITEM;
        bool missingLogged = false;
        CPersonage* personage = nullptr;  // resolved
        CSpyItem* item = nullptr;         // resolved, without a personage
        int32_t question = -1;            // the manager's number for the personage's test
    };
    // One "VisibilityItems" entry.
    struct VisibilityEntry {
        CItemKey key;
        std::string keyText;
        bool negate = false;
        CSpyItem* item = nullptr;
    };

    void ParseConditions();
    // The value of the key as the event takes it, reported to the probe; `given` false for a key
    // left out (a missing required key is logged).
    struct Raw {
        bool given = false;
        std::string value;
    };
    Raw Read(aOptionsFile& settings, const char* key, int32_t usage, int32_t kind, bool list);
    // Looks up the personages and items again when the world has changed since the last time.
    void Resolve();
    CSpyItem* FindItem(const CItemKey& key) const;
    bool TestWinEntry(WinEntry& entry);
    // The two list conditions over the resolved entries.
    bool TestWinItems();
    bool TestVisibilityItems();

    std::string m_eventName;
    bool m_completed = false;
    std::string m_location;
    uint8_t m_notInCloseUp = 0;
    std::vector<std::string> m_afterEvents;
    std::vector<std::string> m_beforeEvents;
    std::vector<std::string> m_winItems;
    uint8_t m_waitCloseMessage = 0;
    std::string m_itemInInventory;
    std::vector<std::string> m_visibilityItems;
    std::string m_personage;
    int32_t m_usage[COND_COUNT];
    // The names the typed readers kept, and the values they refused, in reading order.
    std::vector<NameRef> m_refs;
    cStoryValues* m_values = nullptr;
    std::shared_ptr<cStoryValues> m_ownValues;

    std::vector<CSpyEventBase*> m_after;
    std::vector<CSpyEventBase*> m_before;
    bool m_namesResolved = false;
    std::vector<WinEntry> m_win;
    std::vector<VisibilityEntry> m_visibility;
    CPersonage* m_personageRef = nullptr;
    int32_t m_locationQuestion = -1;
    int32_t m_inventoryQuestion = -1;
    bool m_resolved = false;
    uint32_t m_worldVersion = 0;
};
