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
#include "Rooms/Puzzles/MorseCode.h"
#include "a_resmanager.h"
#include "fuzz_support.h"
#include "gfx/a_graphserver.h"
#include "gui_server.h"
#include "Rooms/CRoomsManager.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"

namespace {

struct PuzzleRow {
    const char* name;  // the room's name and folder
    std::function<std::shared_ptr<CRoomBase>()> make;
    const char* roomIni;
    const char* objects;
    const char* items;
    const char* texts = "";  // the room's texts ("room.txt")
};

const PuzzleRow kRows[] = {
    {"Tiles", [] { return std::make_shared<CKitPuzzle>(); },
     "[Room]\nClass = KitPuzzle\n[KitPuzzle]\nTiles = T0, T1, T2\nGhost = GHOST\n",
     "[t0]\nClass = object\nX = 10\nY = 10\nWidth = 20\nHeight = 20\n"
     "[t1]\nClass = object\nX = 40\nY = 10\nWidth = 20\nHeight = 20\n"
     "[t2]\nClass = object\nX = 70\nY = 10\nWidth = 20\nHeight = 20\n"
     "[win]\nClass = object\nX = 100\nY = 10\nWidth = 20\nHeight = 20\n",
     "[T0]\nObject = t0\n[T1]\nObject = t1\n[T2]\nObject = t2\n[WINPUZZLE]\nObject = win\n"},
    {"Morse", [] { return std::make_shared<MorseCode>(); },
     "[Room]\nClass = MorseCode\n[OPTIONS]\nwinitem = WIN\n[MORSE]\nstring = MSG\nstringAnswer = ANS\n"
     "prefLetter = L\nprefCode = C\n[PENCIL]\nzoom = 1.5\ndrag = 6\nclik = 6\n"
     "[TAP]\ntimed = 0.01\ntimeu = 0.02\ntimem = 0.03\n[TALK]\ntimetalk = 0.05\ntimepause = 0.05\n",
     "[BOOK]\nClass = object\nX = 200\nY = 0\nWidth = 200\nHeight = 150\n"
     "[COL1UP]\nClass = object\nX = 210\nY = 10\nWidth = 1\nHeight = 1\n"
     "[COL1DOWN]\nClass = object\nX = 300\nY = 140\nWidth = 1\nHeight = 1\n"
     "[DOT]\nClass = object\nX = 0\nY = 0\nWidth = 4\nHeight = 4\n"
     "[DASHE]\nClass = object\nX = 0\nY = 0\nWidth = 10\nHeight = 4\n"
     "[PENCIL_PLACE]\nClass = object\nX = 10\nY = 250\nWidth = 40\nHeight = 40\n"
     "[PENCIL_LAY]\nClass = object\nX = 20\nY = 200\nWidth = 20\nHeight = 20\n"
     "[PENCIL_UP]\nClass = object\nX = 60\nY = 230\nWidth = 10\nHeight = 30\n"
     "[BALLOON_SHE]\nClass = object\nX = 100\nY = 150\nWidth = 30\nHeight = 10\n"
     "[BALLOON_HE]\nClass = object\nX = 150\nY = 150\nWidth = 30\nHeight = 10\n"
     "[WIN]\nClass = object\nX = 0\nY = 0\nWidth = 10\nHeight = 10\n"
     "[QUESTION_START]\nClass = object\nX = 10\nY = 100\nWidth = 1\nHeight = 1\n"
     "[QUESTION_END]\nClass = object\nX = 190\nY = 100\nWidth = 1\nHeight = 1\n",
     "[BOOK]\nObject = BOOK\nVisible = 0\n[COL1UP]\nObject = COL1UP\n[COL1DOWN]\nObject = COL1DOWN\n"
     "[DOT]\nObject = DOT\nVisible = 0\n[DASHE]\nObject = DASHE\nVisible = 0\n[PENCIL_PLACE]\nObject = PENCIL_PLACE\n"
     "[PENCIL_LAY]\nObject = PENCIL_LAY\n[PENCIL_UP]\nObject = PENCIL_UP\nVisible = 0\n"
     "[BALLOON_SHE]\nObject = BALLOON_SHE\nVisible = 0\n[BALLOON_HE]\nObject = BALLOON_HE\nVisible = 0\n"
     "[WIN]\nObject = WIN\nVisible = 0\n[QUESTION_START]\nObject = QUESTION_START\n"
     "[QUESTION_END]\nObject = QUESTION_END\n",
     "MSG \"SET\"\nANS \"TEA\"\nL1 \"A\"\nC1 \".-\"\nL2 \"B\"\nC2 \"-...\"\nL3 \"E\"\nC3 \".\"\n"
     "L4 \"S\"\nC4 \"...\"\nL5 \"T\"\nC5 \"-\"\n"},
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
            fuzz::putFile(std::string("language/") + data + "room.txt", row.texts);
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
