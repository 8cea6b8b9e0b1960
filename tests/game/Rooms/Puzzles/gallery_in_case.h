#pragma once

// A gallery room of the committed demo played inside the fixture investigation: its folders copied
// beside office, which stands in for the gallery's hub. Things the room takes from the inventory lie
// on office's floor under the hub's own records (its detective script's sections), so a record that
// keeps a thing out of the inventory shows here too. The room is reached through office's close-up
// item "PUZZLE" (screen (779, 500), 40 x 40); office's things lie from screen (279, 500) on, 100
// pixels apart, each 40 x 20.
//
//   GalleryRoomInCase::openInCase<Room>(name, {"THING", ...});  pickInOffice("THING");
//   enterPuzzle(name);  takeFromStrip("THING");  mouseTo(x, y, down);

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "items/CSpyItem.h"
#include "puzzle_play_fixture.h"

namespace invtest {

class GalleryRoomInCase : public PuzzlePlayTest {
protected:
    template <class Room>
    Room& openInCase(const std::string& name, const std::vector<std::string>& hubThings) {
        namespace fs = std::filesystem;
        writeRecords();
        const fs::path demo = fs::path(ZENTHA_TEST_DATA) / ".." / ".." / "demo" / "GameData";
        const std::string inv = root + "_Investigations/" + kCase + "/";
        const auto copy = [](const fs::path& from, const fs::path& to) {
            fs::create_directories(to);
            fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        };
        copy(demo / "_Locations" / "Puzzles" / name, fs::path(root) / "_Locations" / "Puzzles" / name);
        copy(demo / "Language" / "English" / "_Locations" / "Puzzles" / name,
             fs::path(root) / "Language" / "English" / "_Locations" / "Puzzles" / name);
        copy(demo / "_Investigations" / "Demo" / name, fs::path(inv) / name);
        std::string items = "\n[PUZZLE]\nClass = ZoomRoom\nObject = puzzle\nUseRoom = " + name + "\n";
        std::string objects = "\n[puzzle]\nClass = object\nX = 600\nY = 500\nWidth = 40\nHeight = 40\n";
        std::string ext = "\n";
        std::string records = "\n[PUZZLE]\nUseTo = ONESELF\n";
        for (std::size_t i = 0; i < hubThings.size(); ++i) {
            const std::string& thing = hubThings[i];
            items += "[" + thing + "]\nObject = thing" + std::to_string(i) + "\n";
            objects += "[thing" + std::to_string(i) + "]\nClass = object\nX = " + std::to_string(100 + 100 * i) +
                       "\nY = 500\nWidth = 40\nHeight = 20\n";
            ext += "[" + thing + "]\nIsQuestItem = Inventory\n";
            records += hubRecord(demo, thing);
        }
        append(root + "_Locations/Rooms/office/items.ini", items);
        append(root + "Language/English/_Locations/Rooms/office/objects.ini", objects);
        append(inv + "office/items_ext.ini", ext);
        append(inv + "office/Detective.ai", records);
        append(inv + "_rooms.list", name + "\n");
        file_forgetDiskCache();
        addCommonRooms();
        loadInvestigation();
        start();
        ui.message.Close();
        EXPECT_EQ(investigation.GetState(), CInvestigation::STATE_PLAY) << log;
        m_things = hubThings;
        return dynamic_cast<Room&>(*room(name));
    }

    // The mouse moved to the point with the button held or not: the frame reads the motion.
    void mouseTo(int x, int y, bool down) {
        source.next.dx = x - source.cursorX;
        source.next.dy = y - source.cursorY;
        moveTo(x, y);
        source.next.buttons[0] = down ? 0x80 : 0;
        frame();
    }
    bool carried(const std::string& name) { return personages.GetCurrentPersonage()->GetInventory().HasItem(name); }
    // Office's thing picked by a click; its pick runs until it lies in the inventory.
    void pickInOffice(const std::string& name) {
        std::size_t i = 0;
        while (i < m_things.size() && m_things[i] != name) ++i;
        ASSERT_LT(i, m_things.size()) << name << " does not lie in office";
        click(299 + 100 * static_cast<int>(i), 510);
        for (int f = 0; f < 200 && !carried(name); ++f) frame();
        ASSERT_TRUE(carried(name)) << name << "\n" << log;
    }
    // A click on the thing's icon in the inventory's strip (with another thing held, that one is
    // put back there).
    void takeFromStrip(const std::string& name) {
        const CInventory& inventory = personages.GetCurrentPersonage()->GetInventory();
        for (const CSpyItem* item : inventory.GetItems()) {
            if (!item->IsNamed(name)) continue;
            const aVector2 at = item->GetPos();
            click(static_cast<int>(at.x) + item->GetRoundedWidth() / 2, static_cast<int>(at.y) + item->GetRoundedHeight() / 2);
            return;
        }
        FAIL() << name << " is not in the inventory";
    }

private:
    // The section of the gallery hub's detective script for the thing, header included.
    static std::string hubRecord(const std::filesystem::path& demo, const std::string& thing) {
        std::ifstream in(demo / "_Investigations" / "Demo" / "PuzzleGallery" / "Detective.ai", std::ios::binary);
        std::string record, line;
        bool inside = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && line[0] == '[') inside = line == "[" + thing + "]";
            if (inside) record += line + "\n";
        }
        EXPECT_FALSE(record.empty()) << thing;
        return record;
    }
    static void append(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::app | std::ios::binary) << text;
    }

    std::vector<std::string> m_things;
};

}  // namespace invtest
