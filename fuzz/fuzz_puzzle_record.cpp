// The save blocks of the puzzle rooms: the input's first byte picks a room class from the table
// below (modulo its size), the rest is that room's own block. The room is built once per process
// from a small set of files, reset, given its base record followed by the block, loaded, run a few
// frames, drawn and saved again. A puzzle room's class joins by a row of the table and seeds in
// corpus/puzzle_record/ (first byte: its row).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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
#include "Rooms/Puzzles/Decipher.h"

namespace {

struct PuzzleRow {
    const char* name;  // the room's name and folder
    std::function<std::shared_ptr<CRoomBase>()> make;
    const char* roomIni;
    const char* objects;
    const char* items;
    const char* texts = nullptr;  // the room's texts ("room.txt"), when it has any
};

const PuzzleRow kRows[] = {
    {"Tiles", [] { return std::make_shared<CKitPuzzle>(); },
     "[Room]\nClass = KitPuzzle\n[KitPuzzle]\nTiles = T0, T1, T2\nGhost = GHOST\n",
     "[t0]\nClass = object\nX = 10\nY = 10\nWidth = 20\nHeight = 20\n"
     "[t1]\nClass = object\nX = 40\nY = 10\nWidth = 20\nHeight = 20\n"
     "[t2]\nClass = object\nX = 70\nY = 10\nWidth = 20\nHeight = 20\n"
     "[win]\nClass = object\nX = 100\nY = 10\nWidth = 20\nHeight = 20\n",
     "[T0]\nObject = t0\n[T1]\nObject = t1\n[T2]\nObject = t2\n[WINPUZZLE]\nObject = win\n"},
    {"Cipher", [] { return std::make_shared<Decipher>(); },
     "[Room]\nClass = Decipher\n[OPTIONS]\nwinitem = WIN\nrand = 1 2 2\n[TEXT]\nfontStart = none\nfontDone = none\n"
     "prefLetter = L\nprefCode = C\ncolorStart = FF000000\ncolorDone = FF000000\n",
     "[notebook]\nClass = object\nX = 10\nY = 10\nWidth = 200\nHeight = 80\n"
     "[key]\nClass = object\nX = 10\nY = 100\nWidth = 30\nHeight = 20\n"
     "[plain]\nClass = object\nX = 10\nY = 150\nWidth = 40\nHeight = 20\n"
     "[t1]\nClass = object\nX = 100\nY = 200\nWidth = 20\nHeight = 20\n"
     "[t2]\nClass = object\nX = 130\nY = 200\nWidth = 20\nHeight = 20\n"
     "[win]\nClass = object\nX = 200\nY = 200\nWidth = 20\nHeight = 20\n",
     "[NOTEBOOK]\nObject = notebook\n[KEY]\nObject = key\n[PLAINTEXT]\nObject = plain\n[LETTER1]\nObject = t1\n"
     "[LETTER2]\nObject = t2\n[WIN]\nObject = win\n",
     "L1 \"a\"\nC1 \"1\"\nL2 \"b\"\nC2 \"2\"\nL3 \"c\"\nC3 \"3\"\nLETTER_TEXT \"12\\n3\"\n"},
};
constexpr std::size_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);

struct World {
    World() {
        fuzz::init({"language"});
        fuzz::initGraphics();
        fuzz::initSound(false);
        hub = std::make_unique<CResManager>();
        gui = std::make_unique<GUI::Server>(hub->GetImageManager(), nullptr);
        for (const PuzzleRow& row : kRows) {
            const std::string data = std::string("_Locations/Puzzles/") + row.name + "/";
            fuzz::putFile(data + "room.ini", row.roomIni);
            fuzz::putFile(data + "items.ini", "");
            fuzz::putFile(std::string("language/") + data + "objects.ini", row.objects);
            fuzz::putFile(std::string("Inv1/") + row.name + "/items_ext.ini", row.items);
            if (row.texts != nullptr) fuzz::putFile(std::string("language/") + data + "room.txt", row.texts);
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
