#pragma once

// The generated room the room benchmarks share: image objects over disc pictures at seeded places
// with an item over each, as settings texts. The benchmarks that load a room the way the game does
// write it out as a room's folder; those that only play it build it in memory over pictures already
// in the hub. Also the mouse they place by hand.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "a_application.h"
#include "bench_scene_world.h"
#include "platform/pf_input.h"
#include "util/a_file.h"
#include "util/a_options_file.h"

namespace benchroom {

// Where the game looks for the room "room" once assignFolders has run.
inline constexpr const char* kDataFolder = "gamedata:_Locations/Rooms/room/";
inline constexpr const char* kLangFolder = "language:_Locations/Rooms/room/";
inline constexpr const char* kInvFolder = "gamedata:Inv/room/";

// The settings of a generated room: objects "o<i>" (class image, picture "pic<i % pictures>", at a
// seeded place inside 960 x 704) and an item "I<i>" over each, whose section ends with
// itemKeys(i) when given; and the picture list of the background and the pictures.
struct RoomTexts {
    std::string objects;      // "objects.ini"
    std::string items;        // "items.ini" (or the items' extension file)
    std::string pictureList;  // "_images.list"
};

inline RoomTexts makeRoomTexts(int items, int pictures, uint32_t seed,
                               const std::function<std::string(int)>& itemKeys = nullptr) {
    benchworld::Seeded rnd(seed);
    RoomTexts t;
    t.pictureList = "background.png 8888 8888\n";
    for (int k = 0; k < pictures; ++k) t.pictureList += "pic" + std::to_string(k) + ".png 8888 8888\n";
    for (int i = 0; i < items; ++i) {
        const std::string n = std::to_string(i);
        const uint32_t x = rnd.next() % 960;
        const uint32_t y = rnd.next() % 704;
        t.objects += "[o" + n + "]\nClass = image\nImage = pic" + std::to_string(i % pictures) +
                     "\nX = " + std::to_string(x) + "\nY = " + std::to_string(y) + "\n";
        t.items += "[I" + n + "]\nObject = o" + n + "\n";
        if (itemKeys) t.items += itemKeys(i);
    }
    return t;
}

// Writes a file under the folder, making its folders.
template <class Content>
void writeFile(const benchworld::Folder& folder, const std::string& name, const Content& content) {
    std::filesystem::create_directories(std::filesystem::path(folder.path() + name).parent_path());
    folder.write(name, content);
}

// The pictures and sizes of a room's folder.
struct RoomFiles {
    int pictureSide = 64;  // of the square disc pictures
    int backgroundWidth = 1024;
    int backgroundHeight = 768;
    std::string roomIni = "[Room]\nClass = RoomBase\n";
};

// Writes the room as the game lays it out under `folder`: "_Locations/Rooms/room/" with "room.ini",
// "items.ini" and "Images/" (background, pictures, "_images.list"), and the objects under
// "lang/_Locations/Rooms/room/".
inline void writeRoomFolder(const benchworld::Folder& folder, const RoomTexts& texts, int pictures,
                            const RoomFiles& files = RoomFiles{}) {
    const std::string data = "_Locations/Rooms/room/";
    writeFile(folder, data + "Images/background.png",
              fixtures::pngRGBA(benchworld::disc(0, files.backgroundWidth, files.backgroundHeight)));
    for (int k = 0; k < pictures; ++k) {
        writeFile(folder, data + "Images/pic" + std::to_string(k) + ".png",
                  fixtures::pngRGBA(benchworld::disc(k, files.pictureSide, files.pictureSide)));
    }
    writeFile(folder, data + "Images/_images.list", texts.pictureList);
    writeFile(folder, data + "room.ini", files.roomIni);
    writeFile(folder, data + "items.ini", texts.items);
    writeFile(folder, "lang/" + data + "objects.ini", texts.objects);
}

// Points "gamedata:" at the folder and "language:" at its "lang/".
inline void assignFolders(aApplication& app, const benchworld::Folder& folder) {
    app.getFileServer().setAssign("gamedata", folder.path().c_str());
    app.getFileServer().setAssign("language", (folder.path() + "lang/").c_str());
    file_forgetDiskCache();
}

// Runs the hub's queued loading to its end and clears the queue (bounded, so that a loader that never
// finishes cannot hang the benchmark).
inline void loadAll(CResManager& hub) {
    hub.StartLoading();
    for (int i = 0; i < 100000 && !hub.IsDone(); ++i) hub.LoadStep();
    hub.ClearTasks();
}

// A puzzle room of the demo's gallery made the way the game makes it: settings from its folder
// (changed by `adjust` when given), resources loaded into the hub, then reset, placed beside the
// panel and playing.
template <class Room>
void StartGalleryRoom(Room& room, CResManager& hub, const char* name, const std::string& folder,
                      const std::function<void(aOptionsFile&)>& adjust = {}) {
    room.AttachToManager(nullptr, nullptr, nullptr);
    const std::string data = "gamedata:_Locations/Puzzles/" + folder + "/";
    aOptionsFile ini((data + "room.ini").c_str());
    if (adjust) adjust(ini);
    room.LoadResources(name, "Demo", data, "gamedata:_Investigations/Demo/" + folder + "/",
                       "language:_Locations/Puzzles/" + folder + "/", ini);
    loadAll(hub);
    room.AfterLoadInit(nullptr, nullptr);
    room.Reset();
    room.SetPos(aVector2{179.0f, 0.0f});
    room.Play();
}

// A room made in memory from the texts over pictures already in the hub: items created and reset,
// the view the whole screen, the room playing. Benchmarks derive from it to reach its fields; a
// room class of its own goes in as Base.
template <class Base = CRoomBase>
class MemoryRoomOf : public Base {
public:
    void BuildItems(const RoomTexts& texts) {
        this->AttachToManager(nullptr, nullptr, nullptr);
        this->m_name = benchworld::kRoom;
        this->SetName(std::string(this->GetClassName()) + " : " + benchworld::kRoom);
        aOptionsFile objects, items, none;
        objects.loadFromMemory(texts.objects.data(), texts.objects.size(), "objects.ini");
        items.loadFromMemory(texts.items.data(), texts.items.size(), "items_ext.ini");
        this->m_items.CreateItems(nullptr, benchworld::kRoom, "", objects, none, items);
        this->m_items.Reset();
        this->m_view.Set(0, 0, 1024, 768);
        this->m_state = ROOM_ACTIVE;
    }
};
using MemoryRoom = MemoryRoomOf<>;

// A mouse that is where the benchmark puts it, and nothing else.
class ScriptedMouse : public platform::InputSource {
public:
    ScriptedMouse() = default;
    ScriptedMouse(int startX, int startY) : x(startX), y(startY) {}
    const char* openKeyboard() override { return nullptr; }
    const char* openMouse() override { return nullptr; }
    void read(platform::InputSnapshot& out) override { out = platform::InputSnapshot{}; }
    void cursor(int& cx, int& cy) override {
        cx = x;
        cy = y;
    }
    void clientSize(int& w, int& h) override {
        w = 1024;
        h = 768;
    }
    void pictureRect(int& px, int& py, int& w, int& h) override {
        px = py = 0;
        w = 1024;
        h = 768;
    }
    void warp(int wx, int wy) override {
        x = wx;
        y = wy;
    }
    void showCursor(bool, int) override {}

    int x = 0, y = 0;
};

}  // namespace benchroom
