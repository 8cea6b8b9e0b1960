// The save blocks of the puzzle rooms: the input's first byte picks a room class from the table
// below (modulo its size), the rest is that room's own block. The room is built once per process
// from a small set of files, reset, given its base record followed by the block, loaded, run a few
// frames, drawn and saved again. A puzzle room's class joins by a row of the table and seeds in
// corpus/puzzle_record/ (first byte: its row).

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/game/Rooms/Puzzles/kit_puzzle.h"
#include "a_resmanager.h"
#include "fuzz_support.h"
#include "gfx/a_graphserver.h"
#include "gui_server.h"
#include "Rooms/CRoomsManager.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"
#include "Rooms/Puzzles/LaundrySortPuzzle.h"

namespace {

struct PuzzleRow {
    const char* name;  // the room's name and folder
    std::function<std::shared_ptr<CRoomBase>()> make;
    const char* roomIni;
    const char* objects;
    const char* items;
    const char* images = nullptr;  // picture names, each a copy of the support library's "a.png"
};

// The laundry sort room's items, each on a box of its own: name, x, y, width, height.
struct LaundryBox {
    const char* name;
    int x, y, w, h;
};
constexpr LaundryBox kLaundryBoxes[] = {
    {"#N_SWITCH_0", 0, 0, 10, 10},  {"#N_SWITCH_1", 0, 0, 10, 10},    {"#N_CNUM0", 20, 5, 2, 2},
    {"#N_CNUM1", 30, 5, 2, 2},      {"#N_ITEM0", 40, 0, 10, 10},      {"#N_NAKLADKA", 0, 80, 100, 20},
    {"#N_FNAKL", 0, 60, 100, 20},   {"#N_ERROR", 0, 0, 2, 2},         {"#N_DONE", 50, 0, 10, 10},
    {"PUZZLE_COMPLETE", 60, 0, 10, 10}, {"BIN11", 120, 60, 20, 30}, {"BIN22", 150, 60, 20, 30},
    {"BIN35", 180, 60, 20, 30},     {"NUM11", 130, 70, 2, 2},         {"NUM22", 160, 70, 2, 2},
    {"NUM35", 190, 70, 2, 2},       {"#N_NBIN22", 150, 95, 20, 5},    {"#N_BIN_CURSOR", 0, 0, 30, 40},
    {"#N_BIN_CURSOR_BACK", 0, 0, 30, 40}, {"#N_CBIN_TEXT", 15, 30, 2, 2}, {"#N_CBIN_ITEM", 15, 10, 2, 2},
    {"#N_PICKMASK", 0, 0, 100, 200},
};
std::string laundryFile(bool objects) {
    std::string text;
    int n = 0;
    for (const LaundryBox& b : kLaundryBoxes) {
        const std::string object = "o" + std::to_string(n++);
        if (objects) {
            text += "[" + object + "]\nClass = object\nX = " + std::to_string(b.x) + "\nY = " + std::to_string(b.y) +
                    "\nWidth = " + std::to_string(b.w) + "\nHeight = " + std::to_string(b.h) + "\n";
        } else {
            text += std::string("[") + b.name + "]\nObject = " + object + "\n";
        }
    }
    return text;
}
const std::string kLaundryObjects = laundryFile(true);
const std::string kLaundryItems = laundryFile(false);

const PuzzleRow kRows[] = {
    {"Tiles", [] { return std::make_shared<CKitPuzzle>(); },
     "[Room]\nClass = KitPuzzle\n[KitPuzzle]\nTiles = T0, T1, T2\nGhost = GHOST\n",
     "[t0]\nClass = object\nX = 10\nY = 10\nWidth = 20\nHeight = 20\n"
     "[t1]\nClass = object\nX = 40\nY = 10\nWidth = 20\nHeight = 20\n"
     "[t2]\nClass = object\nX = 70\nY = 10\nWidth = 20\nHeight = 20\n"
     "[win]\nClass = object\nX = 100\nY = 10\nWidth = 20\nHeight = 20\n",
     "[T0]\nObject = t0\n[T1]\nObject = t1\n[T2]\nObject = t2\n[WINPUZZLE]\nObject = win\n"},
    {"LaundrySortPuzzle", [] { return std::make_shared<CLaundrySortPuzzle>(); },
     "[Room]\nClass = LaundrySortPuzzle\n[LaundrySortPuzzleSettings]\nBinPrefix = BIN\nBinNumberPrefix = NUM\n"
     "NumbersPrefix = n\nItemsPrefix = k\nItemsCount = 2\nClipRect = 0 0 100 100\nStartItemSpeed = 50\n"
     "FinalItemSpeed = 90\nBins = 11, 22, 35\nFontSize = 1\n",
     kLaundryObjects.c_str(), kLaundryItems.c_str(), "n0 n1 n2 n3 n4 n5 n6 n7 n8 n9 k0 k1 #N_NAKLADKA #N_FNAKL #N_ERROR #N_NBIN22"},
};
constexpr std::size_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);

struct World {
    World() {
        fuzz::init({"language"});
        fuzz::initGraphics();
        fuzz::initSound(false);
        fuzz::pictures();
        hub = std::make_unique<CResManager>();
        gui = std::make_unique<GUI::Server>(hub->GetImageManager(), nullptr);
        for (const PuzzleRow& row : kRows) {
            const std::string data = std::string("_Locations/Puzzles/") + row.name + "/";
            fuzz::putFile(data + "room.ini", row.roomIni);
            fuzz::putFile(data + "items.ini", "");
            fuzz::putFile(std::string("language/") + data + "objects.ini", row.objects);
            fuzz::putFile(std::string("Inv1/") + row.name + "/items_ext.ini", row.items);
            if (row.images == nullptr) continue;
            std::ifstream png(fuzz::home() + "Images/a.png", std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
            std::string list;
            std::istringstream names(row.images);
            for (std::string name; names >> name;) {
                fuzz::putFile(data + "Images/" + name + ".png", bytes);
                list += name + ".png 8888 8888\n";
            }
            fuzz::putFile(data + "Images/_images.list", list);
        }
        for (const PuzzleRow& row : kRows) {
            std::shared_ptr<CRoomBase> room = row.make();
            room->AttachToManager(&rooms, nullptr, nullptr);
            rooms.GetRooms()[row.name] = room;
            const std::string data = std::string("gamedata:_Locations/Puzzles/") + row.name + "/";
            const aOptionsFile ini((data + "room.ini").c_str());
            room->LoadResources(row.name, "Inv1", data, std::string("gamedata:Inv1/") + row.name + "/",
                                std::string("language:_Locations/Puzzles/") + row.name + "/", ini);
        }
        hub->StartLoading();
        for (int i = 0; i < 10000 && !hub->IsDone(); ++i) hub->LoadStep();
        hub->ClearTasks();
        for (const PuzzleRow& row : kRows) rooms.GetRoom(row.name)->AfterLoadInit(nullptr, nullptr);
        fuzz::graphics()->setClearColor(0);
        fuzz::clearLog();
    }
    std::unique_ptr<CResManager> hub;
    std::unique_ptr<GUI::Server> gui;
    CRoomsManager rooms;
};

}  // namespace

int fuzz::testOne(const uint8_t* data, std::size_t size) {
    static World world;
    fuzz::Bytes input(data, size);
    const PuzzleRow& row = kRows[input.byte() % kRowCount];
    CRoomBase& room = *world.rooms.GetRoom(row.name);
    room.Reset();
    room.Enter(nullptr);

    // The base record as the room stands, then the block of the input.
    SaveLoadSystem system;
    aPayloadWriter record;
    room.CRoomBase::SaveSelf(system, record);
    const std::string_view block = input.rest();
    record.writeBytes(block.data(), block.size());
    aPayloadReader in(record.data(), record.position());
    room.LoadSelf(system, in);

    aGraphServer* g = fuzz::graphics();
    g->beginScene();
    for (int i = 0; i < 3; ++i) {
        room.FrameMove(0.04f, false);
        room.Render();
    }
    g->endScene();
    aPayloadWriter out;
    room.SaveSelf(system, out);
    fuzz::clearLog();
    return 0;
}
