// A personage task script (".ai"): the input is the script's text, read into a personage's records
// for a room; then the personage is reset (lines drawn from a small room's pool when the script
// names it), acts on a few items, and its record is saved.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Personages/CPersonagesManager.h"
#include "fuzz_support.h"
#include "items/CSpyItemManager.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"
#include "util/a_random.h"

namespace {

const char* const kObjects =
    "[cup]\nClass = object\nWidth = 10\nHeight = 10\n[key]\nClass = object\nX = 20\nWidth = 10\nHeight = 10\n"
    "[pen]\nClass = object\nX = 40\nWidth = 10\nHeight = 10\n";
// CUP and KEY share the group G and KEY adds DiffLevel 2, while PEN names only its object, so the
// items differ in what a script can pick them by.
const char* const kItems = "[CUP]\nObject = cup\nISpyGroup = G\n[KEY]\nObject = key\nISpyGroup = G\nDiffLevel = 2\n"
                           "[PEN]\nObject = pen\n";

class OneRoom : public CRoomsView {
public:
    OneRoom() {
        aOptionsFile o, a, b;
        o.loadFromMemory(kObjects, std::char_traits<char>::length(kObjects), "objects.ini");
        a.loadFromMemory(kItems, std::char_traits<char>::length(kItems), "items.ini");
        // The third options file stays empty, so only items.ini describes the items.
        items.CreateItems(nullptr, "hall", "", o, a, b);
    }
    size_t GetRoomCount() const override { return 1; }
    const std::string& GetRoomNameAt(size_t) const override { return name; }
    CSpyItemManager* GetRoomItems(const std::string& room) const override {
        // The override is const but hands out a manager the personage may change, hence the
        // const_cast; any room but "hall" gets null.
        return room == name ? const_cast<CSpyItemManager*>(&items) : nullptr;
    }
    bool IsEveryFullReset(const std::string&) const override { return false; }
    CSpyItem* GetItemByKey(const CItemKey&) const override { return nullptr; }
    std::string name = "hall";
    CSpyItemManager items;
};

}  // namespace

int fuzz::testOne(const uint8_t* data, std::size_t size) {
    // Init runs once per process and before the room, whose constructor already reads options
    // files.
    static bool ready = (fuzz::init(), true);
    static OneRoom room;
    (void)ready;
    CPersonagesManager manager;
    manager.SetRoomsView(&room);
    CPersonage& p = manager.AddPersonage("Anna");
    manager.AddPersonage("Bob");
    aOptionsFile script;
    script.loadFromMemory(reinterpret_cast<const char*>(data), size, "Anna.ai");
    p.LoadRoomAiData(script, "hall");
    // "attic" is not a room of the view, so this load takes the path for an unknown room.
    p.LoadRoomAiData(script, "attic");
    // A fixed seed makes the reset draw the same lines for the same input, so a crash replays.
    a_srand(1);
    manager.ResetPersonages(false);
    p.OnEnterRoom("hall");
    // Only the first item recorded for "hall" is acted on; the break ends the loop after it.
    for (const auto& [key, info] : p.GetItemInfos()) {
        if (key.GetRoomName() != "hall") continue;
        p.SetFocusedItem(key.GetItemName());
        p.OnClickAtFocusedItem();
        p.OnApplyItemToFocusedItem(key.GetItemName());
        p.ApplyFocusedItemScripts();
        p.IsItemActive(key);
        break;
    }
    aPayloadWriter out;
    // The record goes to a memory writer and is dropped.
    p.SaveBlock(out);
    fuzz::clearLog();
    return 0;
}
