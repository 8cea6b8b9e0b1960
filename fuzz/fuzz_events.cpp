// An investigation's events: the input's first part is an "_events.ini" text read into the events
// manager of a small investigation (two personages, a few items); every event is tested for a few
// frames; the second part is a save block loaded into the manager, which then runs and saves again.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Personages/CPersonagesManager.h"
#include "Investigation/CSpyEventBase.h"
#include "Investigation/CSpyEventsHost.h"
#include "Investigation/CSpyEventsManager.h"
#include "fuzz_support.h"
#include "items/CSpyItem.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"

namespace {

// An item whose win state and visibility are fixed when it is built; it always counts as an
// inventory item, and setting its inventory flag does nothing, so events that act on it leave it
// as built.
class Item : public CSpyItem {
public:
    // Init is given only the room-and-name key; the other three arguments are null.
    Item(const std::string& room, const std::string& name, bool win, bool visible) : m_win(win), m_shown(visible) {
        Init(CItemKey(room, name), nullptr, nullptr, nullptr);
    }
    bool IsWinConditionMet() const override { return m_win; }
    bool IsVisible() const override { return m_shown; }
    bool IsInventoryItem() const override { return true; }
    void SetInInventory(bool) override {}

private:
    bool m_win;
    bool m_shown;
};

// An events host held wholly in memory: two personages, three items and a world whose room and
// version change from frame to frame, so that event checks meet both outcomes.
class Investigation : public CSpyEventsHost {
public:
    // Quenna is the current personage and carries the hidden Hall Key. Pills and Lamp get item
    // infos but no item, so events naming them find the info and never the item. Bob's Hall and
    // Quenna's Study each get one group with one thing remaining.
    Investigation() {
        CPersonage& q = m_personages.AddPersonage("Quenna");
        m_personages.AddPersonage("Bob");
        m_personages.SetCurrentPersonage(&q);
        Add("Study", "Cup", true, true);
        Add("Hall", "Vase", false, true);
        Add("Hall", "Key", false, false);
        q.GetInventory().AddItem(m_items[CItemKey("Hall", "Key")].get());
        q.GetItemInfos()[CItemKey("Hall", "Pills")].useTo = {CItemKey("ONESELF")};
        q.GetItemInfos()[CItemKey("Hall", "Pills")].uses = 1;
        q.GetItemInfos()[CItemKey("Hall", "Lamp")].clicks = 2;
        CFindItemsGroup line;
        line.remaining = 1;
        m_personages.GetPersonage("Bob")->GetRoomInfo("Hall").findList.assign(1, line);
        q.GetRoomInfo("Study").iSpyList.assign(1, line);
    }
    const std::string& GetInvestigationName() const override { return m_name; }
    uint32_t GetWorldVersion() const override { return m_version; }
    const std::string& GetCurrentRoomName() const override { return m_room; }
    // The low two bits of the version decide these checks: at 1 a close-up is open and no message
    // shows; once frame 2 raises it to 2, the close-up is shut and a message shows.
    bool IsCloseUpOpen() const override { return (m_version & 1) != 0; }
    bool IsMessageVisible() const override { return (m_version & 2) != 0; }
    CPersonage* GetCurrentPersonage() const override { return m_personages.GetCurrentPersonage(); }
    CPersonage* GetPersonage(const std::string& name) const override { return m_personages.GetPersonage(name); }
    bool HasItem(const CItemKey& key) const override { return Find(key) != nullptr; }
    CSpyItem* GetItem(const CItemKey& key) const override { return Find(key); }
    // Some texts and movies are there and some are not, so that the check takes both ways.
    bool HasText(const std::string& textId) const override { return textId.size() % 2 == 0; }
    bool HasFlashFile(const std::string& fileName) const override { return fileName == "intro.swf"; }

    // Even frames stand in the Hall and odd ones in the Study, so frames 0 to 3 give Hall, Study,
    // Hall, Study, with the version going from 1 to 2 on frame 2.
    void NextFrame(int frame) {
        m_room = frame % 2 == 0 ? "Hall" : "Study";
        if (frame == 2) ++m_version;
    }

private:
    void Add(const char* room, const char* name, bool win, bool visible) {
        m_items[CItemKey(room, name)] = std::make_unique<Item>(room, name, win, visible);
    }
    // A key with an empty room name is looked up in the current room, so ("", "Cup") finds the
    // Study's Cup only on odd frames.
    CSpyItem* Find(const CItemKey& key) const {
        auto it = m_items.find(key.GetRoomName().empty() ? CItemKey(m_room, key.GetItemName()) : key);
        return it == m_items.end() ? nullptr : it->second.get();
    }

    std::string m_name = "case1";
    std::string m_room = "Hall";
    uint32_t m_version = 1;
    CPersonagesManager m_personages;
    std::map<CItemKey, std::unique_ptr<Item>> m_items;
};

}  // namespace

int fuzz::testOne(const uint8_t* data, std::size_t size) {
    // The static makes fuzz::init run once per process.
    static bool ready = (fuzz::init(), true);
    (void)ready;
    fuzz::clearLog();
    const auto parts = fuzz::splitParts(data, size, 2);
    Investigation investigation;
    CSpyEventsManager manager;
    manager.SetInvestigation(&investigation);
    aOptionsFile settings;
    settings.loadFromMemory(parts[0].data(), parts[0].size(), "_events.ini");
    manager.AddEvents(settings);
    manager.CheckNames();
    // Each frame completes at most the one event the manager offers next.
    for (int frame = 0; frame < 4; ++frame) {
        investigation.NextFrame(frame);
        if (CSpyEventBase* e = manager.GetNextEvent()) e->SetCompleted();
    }
    SaveLoadSystem system;
    if (parts.size() > 1) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(parts[1].data());
        aPayloadReader in(bytes, parts[1].size());
        manager.LoadSelf(system, in);
        if (CSpyEventBase* e = manager.GetNextEvent()) e->SetCompleted();
    }
    // Whatever state the manager reached, with or without the loaded block, is saved and read back
    // from exactly the written bytes (the writer's position), then reset.
    aPayloadWriter out;
    manager.SaveSelf(system, out);
    aPayloadReader again(out.data(), out.position());
    manager.LoadSelf(system, again);
    manager.ResetAll();
    fuzz::clearLog();
    return 0;
}
