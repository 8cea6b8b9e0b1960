/*
 * Stands in for the investigation that events query. FakeInvestigation answers each CSpyEventsHost
 * question from public fields a test sets directly. EventsFixture parses events text into a
 * CSpyEventsManager bound to that fake and captures the log into a string. The fake owns its items
 * through unique_ptr in a map keyed by CItemKey, and AddItem and AddPersonage each raise the world
 * version. Tests then look at parsed events by index and count log messages to check what reading
 * reported.
 */
#pragma once

// A fake investigation for the events: current room, close-up, message dialog, personages with
// their inventories and room lists, its rooms, its comics scenes, texts and movies, and room items
// whose win condition and visibility tests set.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "Personages/CPersonagesManager.h"
#include "Investigation/CSpyEventBase.h"
#include "Investigation/CSpyEventsHost.h"
#include "Investigation/CSpyEventsManager.h"
#include "items/CSpyItem.h"
#include "util/a_log.h"
#include "util/a_options_file.h"

namespace eventtest {

class FakeItem : public CSpyItem {
public:
    // Init gets null for its remaining three arguments; the overrides below supply the win,
    // visibility and inventory answers, and SetInInventory does nothing.
    explicit FakeItem(const CItemKey& key) { Init(key, nullptr, nullptr, nullptr); }
    bool IsWinConditionMet() const override { return win; }
    bool IsVisible() const override { return visible; }
    bool IsInventoryItem() const override { return true; }
    void SetInInventory(bool) override {}

    bool win = false;
    bool visible = true;
};

class FakeInvestigation : public CSpyEventsHost {
public:
    const std::string& GetInvestigationName() const override { return name; }
    uint32_t GetWorldVersion() const override { return version; }
    const std::string& GetCurrentRoomName() const override { return room; }
    bool IsCloseUpOpen() const override { return closeUp; }
    bool IsMessageVisible() const override { return message; }
    CPersonage* GetCurrentPersonage() const override { return personages.GetCurrentPersonage(); }
    CPersonage* GetPersonage(const std::string& n) const override { return personages.GetPersonage(n); }
    bool HasItem(const CItemKey& key) const override { return Find(key) != nullptr; }
    CSpyItem* GetItem(const CItemKey& key) const override {
        CSpyItem* item = Find(key);
        // A miss is logged, unlike in HasItem, so a test can count failed lookups in the captured
        // log.
        if (item == nullptr) log_printf("fake GetItem miss: %s", key.ToString().c_str());
        return item;
    }
    bool HasRoom(const std::string& n) const override { return roomNames.count(n) != 0; }
    // A linear scan that matches the item name in any room.
    bool HasItemNamed(const std::string& n) const override {
        for (const auto& [key, item] : items) {
            if (key.GetItemName() == n) return true;
        }
        return false;
    }
    bool HasInvTaskLine(const std::string& personage, const std::string& line) const override {
        return personages.HasInvTaskLine(personage, line);
    }
    bool HasRoomTaskLine(const std::string& personage, const std::string& roomName,
                         const std::string& line) const override {
        return personages.HasRoomTaskLine(personage, roomName, line);
    }
    bool HasComics(const std::string& sceneName) const override { return comics.count(sceneName) != 0; }
    bool HasText(const std::string& textId) const override {
        const auto it = texts.find(textId);
        // A text id whose value is empty counts as absent.
        return it != texts.end() && !it->second.empty();
    }
    bool HasFlashFile(const std::string& fileName) const override { return movies.count(fileName) != 0; }
    // The pictures, sounds, music and conversations, told against the sets below once `media` is set.
    bool HasPicture(const std::string& n) const override { return !media || pictures.count(n) != 0; }
    bool HasSound(const std::string& n) const override { return !media || sounds.count(n) != 0; }
    bool HasMusic(const std::string& n) const override { return !media || music.count(n) != 0; }
    bool HasTextPrefix(const std::string& prefix) const override {
        if (!media) return true;
        for (const auto& [id, text] : texts) {
            // Compares the first prefix-length-plus-one characters with the prefix followed by an
            // underscore: prefix "intro" matches "intro_1" but neither "intro" nor "introX".
            if (id.compare(0, prefix.size() + 1, prefix + "_") == 0) return true;
        }
        return false;
    }

    FakeItem& AddItem(const std::string& roomName, const std::string& itemName) {
        // Adding a key that already exists replaces the item stored there with a fresh one, and
        // the version still rises.
        ++version;
        auto& slot = items[CItemKey(roomName, itemName)];
        slot = std::make_unique<FakeItem>(CItemKey(roomName, itemName));
        return *slot;
    }
    FakeItem& Item(const std::string& roomName, const std::string& itemName) {
        // at throws std::out_of_range for an item that was never added.
        return *items.at(CItemKey(roomName, itemName));
    }
    CPersonage& AddPersonage(const std::string& n) {
        ++version;
        return personages.AddPersonage(n);
    }
    // Gives the personage's find list (or hidden-object list) of the room one line with that many
    // items left.
    void SetRoomList(const std::string& personage, const std::string& roomName, bool iSpy, int16_t remaining) {
        CFindItemsGroup line;
        line.name = "line";
        line.remaining = remaining;
        // The personage must have been added first, since the returned pointer is used unchecked;
        // the chosen list is then replaced by this single line.
        CPersonage::CRoomInfo& room = GetPersonage(personage)->GetRoomInfo(roomName);
        (iSpy ? room.iSpyList : room.findList).assign(1, line);
    }

    std::string name = "case1";
    std::string room = "Hall";
    std::set<std::string> roomNames = {"Hall"};  // the rooms the investigation has
    std::set<std::string> comics;                 // the comics scenes there are
    std::map<std::string, std::string> texts;     // the investigation's texts by id
    std::set<std::string> movies;                 // the files of the Flash folder
    // While false, HasPicture, HasSound, HasMusic and HasTextPrefix accept any name.
    bool media = false;
    std::set<std::string> pictures, sounds, music;
    bool closeUp = false;
    bool message = false;
    // Starts at 1 and rises by one per AddItem or AddPersonage: two items and one personage give
    // 4.
    uint32_t version = 1;
    CPersonagesManager personages;
    std::map<CItemKey, std::unique_ptr<FakeItem>> items;

private:
    FakeItem* Find(const CItemKey& key) const {
        auto it = items.find(key);
        return it == items.end() ? nullptr : it->second.get();
    }
};

// Reads events texts into a manager over the fake investigation, the log captured.
class EventsFixture {
public:
    EventsFixture() {
        // Members are built in declaration order before this body runs, so log exists before
        // capture points at it, and inv exists before the manager is bound to it.
        log_setCapture(&log);
        manager.SetInvestigation(&inv);
    }
    // Capture is cleared before the members are destroyed, so messages logged while the manager is
    // torn down do not reach log.
    ~EventsFixture() { log_setCapture(nullptr); }

    void Read(const std::string& text) {
        aOptionsFile settings;
        settings.loadFromMemory(text.data(), text.size(), "_events.ini");
        manager.AddEvents(settings);
    }
    // GetEventAt's pointer is dereferenced unchecked.
    CSpyEventBase& At(std::size_t i) { return *manager.GetEventAt(i); }
    int Count(const std::string& text) const {
        int n = 0;
        // Each search resumes past the end of the last match, so overlapping hits count once: "aa"
        // in "aaa" gives 1.
        for (std::size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + text.size())) ++n;
        return n;
    }
    int Lines() const {
        int n = 0;
        // Counts newline characters, so a last message without a trailing newline adds nothing.
        for (char c : log) n += c == '\n';
        return n;
    }

    std::string log;
    FakeInvestigation inv;
    CSpyEventsManager manager;
};

}  // namespace eventtest
