#pragma once

#include <cstdint>
#include <string>

#include "items/CItemKey.h"

class CPersonage;
class CSpyItem;

// What the start conditions of events ask of the investigation that plays them. The investigation
// implements it; the events keep no other link to the game.
//
// Events keep pointers to the personages and items their conditions name, resolved once and used
// every frame. GetWorldVersion must change whenever personages, rooms or items are created or
// destroyed, so that the next test resolves them again.
class CSpyEventsHost {
public:
    virtual ~CSpyEventsHost() = default;

    virtual const std::string& GetInvestigationName() const = 0;
    virtual uint32_t GetWorldVersion() const = 0;

    // The name of the current room; empty when there is none.
    virtual const std::string& GetCurrentRoomName() const = 0;
    // A close-up (or the evidence box, or the cards room) is open over a room: the history is not empty.
    virtual bool IsCloseUpOpen() const = 0;
    // The message dialog of the in-game interface is on screen.
    virtual bool IsMessageVisible() const = 0;

    virtual CPersonage* GetCurrentPersonage() const = 0;
    // The personage of that name, or null; silent.
    virtual CPersonage* GetPersonage(const std::string& name) const = 0;

    // Whether the room holds the item; never logs. A key without a room names an item of the
    // current room.
    virtual bool HasItem(const CItemKey& key) const = 0;
    // The item, or null.
    virtual CSpyItem* GetItem(const CItemKey& key) const = 0;

    // For the check of the story when it is read; silent. A host that cannot tell answers yes, so
    // that nothing is reported against it.
    // Whether the investigation has a room of that name (the common rooms included).
    virtual bool HasRoom(const std::string& name) const {
        (void)name;
        return true;
    }
    // Whether some room of the investigation has an item of that name: what an inventory can hold.
    virtual bool HasItemNamed(const std::string& itemName) const {
        (void)itemName;
        return true;
    }
    // Whether the personage (any personage for an empty or unknown name) has a task line of that
    // name over the whole investigation, or in the room.
    virtual bool HasInvTaskLine(const std::string& personage, const std::string& line) const {
        (void)personage;
        (void)line;
        return true;
    }
    virtual bool HasRoomTaskLine(const std::string& personage, const std::string& roomName,
                                 const std::string& line) const {
        (void)personage;
        (void)roomName;
        (void)line;
        return true;
    }
    // Whether a comics scene of that name has a page.
    virtual bool HasComics(const std::string& sceneName) const {
        (void)sceneName;
        return true;
    }
    // Whether the investigation's texts hold that id with a text that is not empty.
    virtual bool HasText(const std::string& textId) const {
        (void)textId;
        return true;
    }
    // Whether a movie of that name is in the Flash folder (as the event would open it).
    virtual bool HasFlashFile(const std::string& fileName) const {
        (void)fileName;
        return true;
    }
    // Whether the room's texts (the room `roomName`), or else the investigation's, hold that id with
    // a text that is not empty.
    virtual bool HasRoomText(const std::string& roomName, const std::string& textId) const {
        (void)roomName;
        return HasText(textId);
    }
    // Whether some text id of the investigation's texts starts with "<prefix>_": the pages of a
    // conversation ("<prefix>_<who>_<page>").
    virtual bool HasTextPrefix(const std::string& prefix) const {
        (void)prefix;
        return true;
    }
    // Whether the global image lists have that picture, the global sounds that sound, the music
    // that track ("list:track" or the track alone).
    virtual bool HasPicture(const std::string& name) const {
        (void)name;
        return true;
    }
    virtual bool HasSound(const std::string& name) const {
        (void)name;
        return true;
    }
    virtual bool HasMusic(const std::string& name) const {
        (void)name;
        return true;
    }
};
