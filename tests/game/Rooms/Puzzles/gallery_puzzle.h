#pragma once

// A gallery room of the committed demo played in the puzzle kit: its folders copied, the demo's
// shared texts ("Text/Main.txt": the plates, cards and banners of the gallery's rooms show them)
// and the "main" font those objects ask for, the kit's panel with "SolveBtnPanel" shown.

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../puzzle_fixture.h"
#include "Personages/CInventory.h"
#include "a_resmanager.h"
#include "items/CSpyItem.h"
#include "util/a_locale_server.h"

namespace roomtest {

class GalleryPuzzleTest : public PuzzleTest {
protected:
    // With `copy` false the room's folders are in place already (copied and changed by the test).
    template <class Room>
    Room& openGallery(const std::string& name, bool copy = true) {
        if (copy) copyGalleryRoom(name);
        std::ifstream file(std::string(ZENTHA_TEST_DATA) + "/../../demo/GameData/Language/English/Text/Main.txt",
                           std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        const std::string main = text.str();
        hub->GetLocaleServer()->parseText(main.data(), main.size(), "Main.txt", "");
        addFont("main", u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz '");
        panel();
        Room& room = addPuzzle<Room>(name);
        ui.panel.pSolveBtnPanel->SetVisible(true);
        return room;
    }

    // Replaces the text `from` of a copied room's settings file (below the test's data folder) by `to`.
    void changeSetting(const std::string& file, const std::string& from, const std::string& to) {
        std::ifstream in(root + file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        const std::size_t at = s.find(from);
        ASSERT_NE(at, std::string::npos) << from << " in " << file;
        s.replace(at, from.size(), to);
        writeText(root + file, s);
        file_forgetDiskCache();
    }

    CInventory& inventory() { return personages.GetCurrentPersonage()->GetInventory(); }
    bool carried(const std::string& name) { return inventory().HasItem(name); }

    // The save round trip; the strip holds the old room's items and the watch its sounds, which the
    // rebuild destroys: the watch is emptied, the strip too and refilled by name from the new room.
    template <class Room>
    Room& roundTripKeepingInventory(const std::function<void()>& rooms = [] {}) {
        std::vector<std::string> names;
        for (const CSpyItem* it : inventory().GetItems()) names.push_back(it->GetKeyRef().GetItemName());
        inventory().Clear();
        watch.watched.clear();
        Room& loaded = expectSaveRoundTrip<Room>(rooms);
        for (const std::string& n : names) inventory().AddItem(loaded.GetItemManager().FindItem(n));
        return loaded;
    }
};

}  // namespace roomtest
