// Saving a large game and reading it back as a continue does: 40 rooms of 60 items each (with their
// scene objects), 4 personages with a record for every item and room, 500 events. The game's main
// object writes its file with SaveGame; the continue's load opens it and reads the main object's
// and the investigation's records (every child included). The baseline is the save system writing
// and reading one entity whose payload is a single block of the same byte count, to a file in the
// same folder. Besides the ratios, the image size and both times of one run are printed.
#include <benchmark/benchmark.h>

#include <sstream>

#include "Personages/CPersonage.h"
#include "Personages/CPersonagesManager.h"
#include "Investigation/CSpyMain.h"
#include "Shell/ProfilesManager.h"
#include "Rooms/Base/CRoomBase.h"
#include "bench_blocks.h"
#include "bench_investigation_fixture.h"
#include "bench_scene_world.h"
#include "gui_server.h"
#include "util/a_options_file.h"
#include "util/a_save_load.h"

using namespace benchworld;

namespace {

constexpr int kRooms = 40;
constexpr int kItems = 60;
constexpr int kPersonages = 4;
constexpr int kEvents = 500;

class BenchRoom : public CRoomBase {
public:
    void Build(CRoomsManager& rooms, const std::string& name, aOptionsFile& objects, const aOptionsFile& itemsExt) {
        AttachToManager(&rooms, nullptr, nullptr);
        m_name = name;
        SetName(std::string(GetClassName()) + " : " + name);
        aOptionsFile none;
        m_items.CreateItems(&rooms, name, "", objects, none, itemsExt);
        m_items.Reset();
        m_view.Set(0, 0, 845, 768);
        m_state = ROOM_IDLE;
    }
};

// One record of a given number of bytes, written and read as one block.
class Blob : public SaveLoadEntity {
public:
    explicit Blob(std::size_t bytes) : SaveLoadEntity("blob"), m_bytes(bytes, 0x5A) {}
    aPayloadWriter& SaveSelf(SaveLoadSystem&, aPayloadWriter& out) override {
        out.writeBytes(m_bytes.data(), m_bytes.size());
        return out;
    }
    aPayloadReader& LoadSelf(SaveLoadSystem&, aPayloadReader& in) override {
        in.readBytes(m_bytes.data(), m_bytes.size());
        return in;
    }

private:
    std::vector<uint8_t> m_bytes;
};

std::size_t payloadBytes(const std::vector<uint8_t>& image) {
    // Everything in the image but the blob's name, its length field, the header and the checksum.
    return image.size() - (8 + 5 + 4 + 4);
}

struct World {
    aApplication app;
    std::unique_ptr<aGraphServer> server;
    Folder folder;
    std::unique_ptr<CResManager> hub;
    std::unique_ptr<GUI::Server> gui;
    ProfilesManager profiles;
    std::unique_ptr<CSpyMain> game;
    std::unique_ptr<Blob> blob;
    std::string gamePath, blobPath;
    std::size_t imageSize = 0;

    World() {
        server = std::make_unique<aGraphServer>(1024, 768, false, true, "bench", 0, false, false);
        hub = std::make_unique<CResManager>();
        gui = std::make_unique<GUI::Server>(hub->GetImageManager(), nullptr);
        profiles.SetFolders(folder.path(), folder.path());
        game = std::make_unique<CSpyMain>();
        game->SetProfiles(&profiles);
        game->Init(nullptr);
        gamePath = game->GetSaveFileName();
        blobPath = folder.path() + "blob.save";

        CRoomsManager& rooms = game->GetRoomsManager();
        CPersonagesManager& personages = game->GetPersonagesManager();
        std::vector<CPersonage*> people;
        for (int p = 0; p < kPersonages; ++p) people.push_back(&personages.AddPersonage("P" + std::to_string(p)));
        Seeded rnd(2031);
        for (int r = 0; r < kRooms; ++r) {
            const std::string roomName = "room" + std::to_string(r);
            std::ostringstream objectsText, extText;
            for (int i = 0; i < kItems; ++i) {
                objectsText << "[o" << i << "]\nClass = object\nX = " << rnd.next() % 800 << "\nY = " << rnd.next() % 700
                            << "\nWidth = 20\nHeight = 20\n";
                extText << "[I" << i << "]\nObject = o" << i << "\nUserData = note" << i << "\n";
            }
            const std::string o = objectsText.str(), e = extText.str();
            aOptionsFile a, b;
            a.loadFromMemory(o.data(), o.size(), "objects.ini");
            b.loadFromMemory(e.data(), e.size(), "items_ext.ini");
            auto room = std::make_shared<BenchRoom>();
            rooms.GetRooms()[roomName] = room;
            room->Build(rooms, roomName, a, b);
            for (CPersonage* p : people) {
                CPersonage::CRoomInfo& info = p->GetRoomInfo(roomName);
                info.roomTask = "task_" + roomName;
                for (int i = 0; i < kItems; ++i) {
                    std::string itemName = "I";
                    itemName += std::to_string(i);  // (GCC 12 warns falsely on "I" + to_string)
                    CPersonage::CItemInfo& item = p->GetItemInfos()[CItemKey(roomName, itemName)];
                    item.about = "about_" + std::to_string(i);
                    item.clickUse = "click_" + std::to_string(i);
                }
            }
        }
        std::ostringstream events;
        for (int e = 0; e < kEvents; ++e) {
            events << "[AddScore]\nEventName = e" << e << "\nAddScore = 1\nLocation = room" << e % kRooms << "\n";
        }
        const std::string eventsText = events.str();
        aOptionsFile eventsFile;
        eventsFile.loadFromMemory(eventsText.data(), eventsText.size(), "_events.ini");
        game->GetInvestigation().GetEventsManager().AddEvents(eventsFile);

        game->SaveGame();
        imageSize = std::filesystem::file_size(gamePath);
        std::vector<uint8_t> image(imageSize);
        {
            std::ifstream in(gamePath, std::ios::binary);
            in.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()));
        }
        blob = std::make_unique<Blob>(payloadBytes(image));
        saveBlob();
    }
    bool saveGame() { return game->SaveGame(); }
    bool saveBlob() {
        SaveLoadSystem system;
        system.BeginSave(blobPath.c_str(), CSpyMain::kSaveVersion);
        system.SaveEntity(blob.get());
        return system.End();
    }
    bool loadBlob() {
        SaveLoadSystem system;
        bool ok = system.BeginLoad(blobPath.c_str(), static_cast<int32_t>(CSpyMain::kSaveVersion));
        ok = ok && system.LoadEntity(blob.get());
        system.End();
        return ok;
    }
    // The continue's reading: the main object's record, then the investigation with its children.
    bool loadGame() {
        SaveLoadSystem& system = game->GetSaveSystem();
        bool ok = system.BeginLoad(gamePath.c_str(), static_cast<int32_t>(CSpyMain::kSaveVersion));
        ok = ok && system.LoadEntity(game.get());
        ok = ok && system.LoadEntity(&game->GetInvestigation());
        system.End();
        return ok;
    }
};

World& world() {
    static World w;
    return w;
}

using benchblocks::timeEach;

void GameSave(benchmark::State& state) {
    timeEach(state, [] { benchmark::DoNotOptimize(world().saveGame()); });
}
void BlobSave(benchmark::State& state) {
    timeEach(state, [] { benchmark::DoNotOptimize(world().saveBlob()); });
}
void GameLoad(benchmark::State& state) {
    timeEach(state, [] { benchmark::DoNotOptimize(world().loadGame()); });
}
void BlobLoad(benchmark::State& state) {
    timeEach(state, [] { benchmark::DoNotOptimize(world().loadBlob()); });
}

// The continue's load in its parts, each the median of 51: the file opened (read, unscrambled,
// checked and indexed), then the personages' records, the rooms' (items and scene objects
// included) and the events' read from it.
void printLoadParts() {
    World& w = world();
    SaveLoadSystem& system = w.game->GetSaveSystem();
    SaveLoadEntity* const parts[] = {&w.game->GetPersonagesManager(), &w.game->GetRoomsManager(),
                                     &w.game->GetInvestigation().GetEventsManager()};
    std::vector<double> times[4];
    for (int run = 0; run < 51; ++run) {
        double start = benchblocks::wallSeconds();
        system.BeginLoad(w.gamePath.c_str(), static_cast<int32_t>(CSpyMain::kSaveVersion));
        for (int i = 0; i < 4; ++i) {
            if (i > 0) system.LoadEntity(parts[i - 1]);
            const double now = benchblocks::wallSeconds();
            times[i].push_back(now - start);
            start = now;
        }
        system.End();
    }
    std::printf("load parts, medians of 51: open %.3f ms, personages %.3f ms, rooms %.3f ms, events %.3f ms\n",
                benchblocks::median(times[0]) * 1e3, benchblocks::median(times[1]) * 1e3,
                benchblocks::median(times[2]) * 1e3, benchblocks::median(times[3]) * 1e3);
}

double once(bool (World::*work)()) {
    World& w = world();
    std::vector<double> times;
    for (int i = 0; i < 9; ++i) {
        const double start = benchblocks::wallSeconds();
        (w.*work)();
        times.push_back(benchblocks::wallSeconds() - start);
    }
    return benchblocks::median(times);
}

// Load and Init of the game tests' fixture investigation "Case1" (its folder copied, full-size room
// pictures written), the resource loading between them included; the median of five.
double fixtureLoadInit() {
    Folder data;
    benchinvestigation::copyFixture(data, [](int width, int height) {
        return fixtures::pngRGBA(
            fixtures::Picture{width, height, std::vector<uint32_t>(static_cast<size_t>(width * height), 0xFF808080u)});
    });
    World& w = world();
    benchinvestigation::assignFolders(w.app, data);
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        CInGameInterface ui;
        CRoomsManager rooms;
        CPersonagesManager personages;
        CInvestigation investigation;
        rooms.SetOwners(&personages, &ui);
        investigation.Create(&ui, &rooms, &personages);
        w.hub->ClearTasks();
        const double start = benchblocks::wallSeconds();
        investigation.Load(CInvestigation::kRoot, "Case1");
        w.hub->StartLoading();
        while (!w.hub->IsDone()) w.hub->LoadStep();
        investigation.Init();
        times.push_back(benchblocks::wallSeconds() - start);
        investigation.Unload();
        rooms.ClearRooms();
    }
    return benchblocks::median(times);
}

}  // namespace

int main(int argc, char** argv) {
    std::string log;
    log_setCapture(&log);
    World& w = world();
    std::printf("image: %zu bytes (%d rooms of %d items, %d personages, %d events)\n", w.imageSize, kRooms, kItems,
                kPersonages, kEvents);
    std::printf("medians of 9: save game %.3f ms, save block %.3f ms, load game %.3f ms, load block %.3f ms\n",
                once(&World::saveGame) * 1e3, once(&World::saveBlob) * 1e3, once(&World::loadGame) * 1e3,
                once(&World::loadBlob) * 1e3);
    printLoadParts();
    std::printf("fixture investigation Load + Init: median of 5 %.1f ms\n", fixtureLoadInit() * 1e3);
    const int result = benchblocks::run(argc, argv,
                                        {{"game_save", BlobSave, GameSave, 2.0}, {"game_load", BlobLoad, GameLoad, 2.0}});
    log_setCapture(nullptr);
    return result;
}
