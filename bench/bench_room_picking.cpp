// Picking: a playing room of 200 image items (64 x 64 discs at seeded places) asked for the item under
// the mouse at 1,000 seeded mouse positions, against a plain loop over the same items' rectangles and
// copies of their pictures' alpha, top-most first. Both sides do the same small input work for each
// position: the mouse is put there (aInputServer::setMousePos over a scripted source) and read back;
// the input server's whole update, which would outweigh the picking, stays out of both. The time is
// the thread's CPU time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "Shell/CGameIni.h"
#include "Personages/CPersonagesManager.h"
#include "Dialogs/CInGameInterface.h"
#include "Rooms/Base/CRoomBase.h"
#include "Rooms/CRoomsManager.h"
#include "a_application.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "bench_blocks.h"
#include "bench_room_fixture.h"
#include "bench_scene_world.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "platform/pf_input.h"
#include "platform/pf_recording_device.h"
#include "util/a_file.h"
#include "util/a_options_file.h"

using namespace benchworld;

namespace {

// The 200 items share 20 pictures; see the alpha copies built in Setup.
constexpr int kItems = 200;
constexpr int kPictures = 20;
constexpr int kPoints = 1000;

// What the plain loop knows of an item.
struct Ref {
    // A rectangle in screen pixels, tested half-open: a hit needs x from r.x up to r.x + width -
    // 1.
    int32_t x, y, width, height;
    // Row-major alpha of the item's picture, borrowed from Setup::alphas, which must outlive every
    // Ref.
    const uint8_t* alpha;
    // Returned on a hit and compared by pointer with the room's answer.
    const CSpyItem* item;
};

struct Setup {
    Folder folder;
    std::unique_ptr<aApplication> app;
    std::unique_ptr<aGraphServer> server;
    benchroom::ScriptedMouse mouse;
    std::unique_ptr<aInputServer> input;
    std::unique_ptr<CResManager> hub;
    CGameIni ini;
    CPersonagesManager personages;
    CInGameInterface ui;
    CRoomsManager rooms;
    std::shared_ptr<CRoomBase> room;
    std::vector<std::vector<uint8_t>> alphas;
    std::vector<Ref> refs;  // in item order
    std::vector<std::pair<int, int>> points;

    Setup() {
        benchroom::writeRoomFolder(folder, benchroom::makeRoomTexts(kItems, kPictures, 53), kPictures);
        app = std::make_unique<aApplication>();
        benchroom::assignFolders(*app, folder);
        // A 1024 x 768 recording device, matching the range the mouse positions are drawn from.
        server = std::make_unique<aGraphServer>(std::make_unique<platform::RecordingDevice>(1024, 768), 1024, 768,
                                                false, true, false);
        // The input server reads the scripted mouse, so setMousePos needs no real device.
        input = std::make_unique<aInputServer>(mouse);
        hub = std::make_unique<CResManager>();
        ini.ambient = false;
        rooms.Init(&personages, &ui);
        // A current personage is set before the room loads and enters.
        personages.SetCurrentPersonage(&personages.AddPersonage("Hero"));

        aOptionsFile roomIni((std::string(benchroom::kDataFolder) + "room.ini").c_str());
        room = std::make_shared<CRoomBase>();
        room->AttachToManager(&rooms, &personages, &ui);
        rooms.GetRooms()["room"] = room;
        room->LoadResources("room", "Inv", benchroom::kDataFolder, benchroom::kInvFolder, benchroom::kLangFolder,
                            roomIni);
        // The hub's tasks run step by step to the end and are then cleared, all before
        // AfterLoadInit.
        hub->StartLoading();
        while (!hub->IsDone()) hub->LoadStep();
        hub->ClearTasks();
        room->AfterLoadInit(nullptr, nullptr);
        // Reset and then Enter put the room in play, the state in which GetItemUnderCursor is
        // measured.
        room->Reset();
        room->Enter(nullptr);

        for (int k = 0; k < kPictures; ++k) {
            // Picture k is looked up by the name pic<k> in the "room" group, e.g. pic7.
            const aImage* image = hub->GetImageManager()->GetImage(("pic" + std::to_string(k)).c_str(), "room");
            std::vector<uint8_t> a;
            for (int y = 0; y < image->GetHeight(); ++y) {
                // The top 8 bits of each 32-bit pixel are kept as alpha, row by row, so in a
                // 64-wide picture (x, y) lands at y * 64 + x.
                for (int x = 0; x < image->GetWidth(); ++x) a.push_back(static_cast<uint8_t>(image->GetPixel(x, y) >> 24));
            }
            alphas.push_back(std::move(a));
        }
        CSpyItemManager& itemManager = room->GetItemManager();
        for (std::size_t i = 0; i < itemManager.GetItemCount(); ++i) {
            const CSpyItem* item = itemManager.GetItemAt(i);
            const aRect r = item->GetObject()->GetRect();
            // Item i borrows the alpha copy of picture i % 20, so items 7, 27 and 47 share one
            // copy.
            refs.push_back(Ref{r.x, r.y, r.width, r.height, alphas[i % kPictures].data(), item});
        }
        // The points span the whole screen, so the runs include both hits and misses; main prints
        // how many positions hit.
        Seeded rnd(54);
        for (int p = 0; p < kPoints; ++p) {
            points.emplace_back(static_cast<int>(rnd.next() % 1024), static_cast<int>(rnd.next() % 768));
        }
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

inline const CSpyItem* plainPick(const std::vector<Ref>& refs, int x, int y) {
    // Walks from the last item to the first, so a later item wins wherever two overlap.
    for (std::size_t i = refs.size(); i-- > 0;) {
        const Ref& r = refs[i];
        // With r.x = 100 and width 64, x = 164 is already outside.
        if (x < r.x || x >= r.x + r.width || y < r.y || y >= r.y + r.height) continue;
        // Any nonzero alpha is a hit, read with a row stride of 64. For r at (100, 50) and the
        // mouse at (130, 60), it reads alpha[10 * 64 + 30] = alpha[670]. A transparent pixel falls
        // through to the items beneath.
        if (r.alpha[(y - r.y) * 64 + (x - r.x)] >= 1) return r.item;
    }
    return nullptr;
}

void Room(benchmark::State& state) {
    Setup& s = setup();
    // Hits are summed across every timed pass and kept alive once, at the end.
    int64_t found = 0;
    benchblocks::timeEach(
        state,
        [&] {
            for (const auto& [x, y] : s.points) {
                s.input->setMousePos(x, y);
                found += s.room->GetItemUnderCursor() != nullptr ? 1 : 0;
            }
        },
        benchblocks::threadSeconds);
    benchmark::DoNotOptimize(found);
}

void PlainLoop(benchmark::State& state) {
    Setup& s = setup();
    int64_t found = 0;
    benchblocks::timeEach(
        state,
        [&] {
            for (const auto& [x, y] : s.points) {
                s.input->setMousePos(x, y);
                int mx = 0, my = 0;
                // Picks at the position read back rather than at (x, y), so this side pays for the
                // same input round trip.
                s.input->getMousePos(mx, my);
                found += plainPick(s.refs, mx, my) != nullptr ? 1 : 0;
            }
        },
        benchblocks::threadSeconds);
    benchmark::DoNotOptimize(found);
}

}  // namespace

int main(int argc, char** argv) {
    std::string log;
    log_setCapture(&log);
    Setup& s = setup();
    // Both sides answer alike.
    int differ = 0, hits = 0;
    for (const auto& [x, y] : s.points) {
        s.input->setMousePos(x, y);
        const CSpyItem* ours = s.room->GetItemUnderCursor();
        // plainPick gets x and y directly here, the same values just set on the mouse.
        differ += ours != plainPick(s.refs, x, y) ? 1 : 0;
        hits += ours != nullptr ? 1 : 0;
    }
    std::printf("picking: %d of %d positions over an item, %d answered differently\n", hits, kPoints, differ);
    // The plain loop is listed first, as in the other room benchmarks.
    const int result = benchblocks::run(argc, argv, {{"pick_200_items_1000_positions", PlainLoop, Room, 2.0}});
    log_setCapture(nullptr);  // the set-up outlives main
    return result;
}
