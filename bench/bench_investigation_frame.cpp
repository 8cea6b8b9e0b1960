// One playing frame of an investigation: the close-up "desk" (600 x 400) open over the room "office"
// (so two rooms are drawn, the lower one darkened and the close-up framed), the game panel with the
// current personage's inventory holding six items, and 300 pending events that never start (each
// frame tests them all). The engine side is CInvestigation::Update and CInvestigation::Render; the
// peer calls the same frame's parts directly in the same order: the interface update, the
// inventory, CSpyEventsManager::GetNextEvent, the close-up's frame and the tip events, then the
// office, the darkening rectangle, the close-up's frame window and the close-up, the GUI and the
// cursor item. Both frames end with the present and a one-pixel read-back, on the OpenGL device
// (off screen with SDL_VIDEODRIVER=offscreen); the time is the drawing thread's CPU time.
//
// The game data is the tests' fixture investigation (tests/data/investigation/), copied into a
// temporary folder with its pictures written there.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../tests/ostrel/gfx/image_fixtures.h"
#include "Shell/CGameIni.h"
#include "Investigation/CInvestigation.h"
#include "Personages/CPersonage.h"
#include "Personages/CPersonagesManager.h"
#include "Dialogs/CInGameInterface.h"
#include "Rooms/Base/CRoomBase.h"
#include "Rooms/CRoomsManager.h"
#include "a_input_server.h"
#include "bench_blocks.h"
#include "bench_investigation_fixture.h"
#include "bench_room_fixture.h"
#include "bench_scene_world.h"
#include "gfx/a_gdi.h"
#include "gfx/a_particlemanager.h"
#include "gui_server.h"
#include "gui_style.h"
#include "gui_widget.h"
#include "gui_window.h"
#include "platform/pf_audio.h"
#include "platform/pf_input.h"


namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kPendingEvents = 300;

std::vector<uint8_t> picture(int width, int height) {
    fixtures::Picture p{width, height, {}};
    p.argb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.argb.push_back(0xFF000000u | static_cast<uint32_t>((x * 7 + y * 3) & 0xFF) << 8);
    return fixtures::pngRGBA(p);
}

struct World {
    aApplication app;
    benchworld::Folder folder;
    std::string root;
    std::unique_ptr<aGraphServer> server;
    benchroom::ScriptedMouse mouse{320, 200};  // still, over the close-up, away from its items
    std::unique_ptr<aInputServer> input;
    std::unique_ptr<CResManager> hub;
    std::unique_ptr<GUI::Server> gui;
    CGameIni gameIni;
    CInGameInterface ui;
    CRoomsManager rooms;
    CPersonagesManager personages;
    CInvestigation investigation;
    bool ready = false;

    World() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform::Audio::setOutput(platform::AudioOutput::None);
        root = folder.path();
        benchinvestigation::copyFixture(folder, picture);
        benchroom::writeFile(folder, "Global/Images/bad_use_item.png", picture(4, 4));
        benchroom::writeFile(folder, "psys/MagicStars.psys",
                             std::string("fps 50\nemit_per_sec 30\nemitter_size 4 4\nparticle_life 1 2\n"));
        // Six inventory items over the rooms.
        const std::string inv = "_Investigations/Case1/";
        const std::pair<const char*, const char*> inventory[] = {
            {"office/", "[LETTER]\nIsQuestItem = Inventory\n[CUP]\nIsQuestItem = Inventory\n"},
            {"archive/", "[BOX]\nIsQuestItem = Inventory\n"},
            {"desk/", "[PEN]\nIsQuestItem = Inventory\n"},
            {"evidence/", "[GUN]\nIsQuestItem = Inventory\n[NOTE]\nIsQuestItem = Inventory\n"}};
        for (const auto& [room, ext] : inventory) benchroom::writeFile(folder, inv + room + "items_ext.ini", std::string(ext));
        file_forgetDiskCache();

        benchinvestigation::assignFolders(app, folder);
        server = std::make_unique<aGraphServer>(1024, 768, false, true, "investigation", 0, false, false);
        input = std::make_unique<aInputServer>(mouse);
        hub = std::make_unique<CResManager>();
        gui = std::make_unique<GUI::Server>(hub->GetImageManager(), hub->GetSoundManager());
        gameIni.language = "English";
        gameIni.ambient = false;
        gameIni.enableCheatKeys = true;
        hub->GetImageManager()->LoadList("gamedata:Global/Images/_images.list", "");
        hub->GetParticleManager()->LoadFile((root + "psys/").c_str(), "MagicStars", "");
        std::ifstream layout(root + "gui/ingame.agui", std::ios::binary);
        std::stringstream text;
        text << layout.rdbuf();
        const std::string agui = text.str();
        gui->LoadText(agui.c_str(), agui.size(), "ingame.agui");
        ui.Init();
        if (GUI::Widget* panel = ui.panel.pGamePanel) {
            panel->SetPosition(0, 700);
            panel->SetSize(1024, 68);
        }
        rooms.SetOwners(&personages, &ui);
        investigation.Create(&ui, &rooms, &personages);

        for (const char* name : {CInvestigation::kGlobalMapName, CInvestigation::kInvCardsName}) {
            rooms.AddRoom(name, "", std::string("gamedata:_Locations/Global/") + name + "/");
        }
        loadAll();
        for (const char* name : {CInvestigation::kGlobalMapName, CInvestigation::kInvCardsName}) {
            rooms.AfterLoadInitRoom(name, nullptr, nullptr);
            if (CRoomBase* room = rooms.GetRoom(name)) {
                room->Reset();
                room->SetPos(aVector2{static_cast<float>(1024 - CInvestigation::kRoomAreaWidth), 0.0f});
            }
        }
        investigation.Load(CInvestigation::kRoot, "Case1");
        loadAll();
        investigation.Init();
        investigation.Reset(false);
        investigation.Entry();
        ui.message.Close();

        // 300 events that wait for the archive, tested every frame.
        std::ostringstream events;
        for (int i = 0; i < kPendingEvents; ++i) {
            events << "[ShowMessage]\nEventName = pending" << i << "\nLocation = archive\nAfterEvents = welcome\nTextId = msg_welcome\n";
        }
        const std::string eventsText = events.str();
        aOptionsFile eventsFile;
        eventsFile.loadFromMemory(eventsText.data(), eventsText.size(), "_events.ini");
        investigation.GetEventsManager().AddEvents(eventsFile);

        // Six items in the inventory.
        CPersonage* personage = personages.GetCurrentPersonage();
        for (const char* key : {"office:CUP", "office:LETTER", "archive:BOX", "desk:PEN", "evidence:GUN", "evidence:NOTE"}) {
            if (personage != nullptr) {
                if (CSpyItem* item = rooms.GetItemByKey(key)) personage->GetInventory().AddItem(item);
            }
        }
        // Into the close-up: the developer command enters it over the office.
        investigation.OnDebugCommand(nullptr, 1024, 0, 0);
        for (char ch : std::string("desk")) investigation.OnDebugCommand(nullptr, 1024, 1, ch);
        investigation.OnDebugCommand(nullptr, 1024, 2, 0);
        ready = investigation.GetState() == CInvestigation::STATE_PLAY && investigation.GetCurrentRoom() != nullptr &&
                investigation.GetCurrentRoom()->GetName() == "desk" && investigation.GetHistory().size() == 1 &&
                personage != nullptr && personage->GetInventory().GetItems().size() == 6 &&
                investigation.GetEventsManager().GetEventCount() == 3 + kPendingEvents;
    }
    ~World() {
        investigation.Unload();
        rooms.ClearRooms();
    }
    void loadAll() { benchroom::loadAll(*hub); }
};

World& world() {
    static World w;
    return w;
}

void Investigation(benchmark::State& state) {
    World& w = world();
    benchworld::timeFrames(
        state, *w.server,
        [&] {
            w.input->update();
            w.investigation.Update(kStep);
        },
        [&] { w.investigation.Render(); });
    if (w.investigation.GetState() != CInvestigation::STATE_PLAY) state.SkipWithError("left play");
}

void Direct(benchmark::State& state) {
    World& w = world();
    CRoomBase* desk = w.rooms.GetRoom("desk");
    CRoomBase* office = w.rooms.GetRoom("office");
    CInventory& inventory = w.personages.GetCurrentPersonage()->GetInventory();
    CSpyEventsManager& events = w.investigation.GetEventsManager();
    aGDI* gdi = w.hub->GetGDI();
    const aRect area = w.investigation.GetRoomArea();
    GUI::Window* frame = w.investigation.GetRoomFrameWindow();
    const GUI::Style* style = w.gui->GetStyle("rizor_style_gb");
    const int frameWidth = std::max(desk->GetWidth() + 10, style != nullptr ? style->GetMinWidth() : 0);
    const int frameHeight = std::max(desk->GetHeight() + 10, style != nullptr ? style->GetMinHeight() : 0);
    const aVector2 deskPos = desk->GetPos();
    benchworld::timeFrames(
        state, *w.server,
        [&] {
            w.input->update();
            w.ui.panel.SetHintsEnabled(desk->GetCursorItem() == nullptr && desk->IsHintAvailable());
            w.ui.Update(kStep);
            inventory.Update(kStep);
            benchmark::DoNotOptimize(events.GetNextEvent());
            desk->FrameMove(kStep, false);
            w.investigation.GetTipEvents().Update(kStep);
        },
        [&] {
            office->Render();
            gdi->m_color = 0xB0000000u;
            gdi->drawRectangle(area, true);
            gdi->m_color = 0xFFFFFFFFu;
            desk->Render();
            frame->SetSize(static_cast<int16_t>(frameWidth), static_cast<int16_t>(frameHeight));
            frame->SetAlpha(1.0f);
            frame->SetPosition(static_cast<int16_t>(static_cast<int>(deskPos.x) - (frameWidth - desk->GetWidth()) / 2),
                               static_cast<int16_t>(static_cast<int>(deskPos.y) - (frameHeight - desk->GetHeight()) / 2));
            frame->Render();
            w.ui.Render();
            desk->RenderCursorItem();
        });
}

}  // namespace

int main(int argc, char** argv) {
    std::string log;
    log_setCapture(&log);
    if (!world().ready) {
        log_setCapture(nullptr);
        std::fprintf(stderr, "The investigation did not reach its close-up:\n%s\n", log.c_str());
        return 1;
    }
    const int result = benchblocks::run(argc, argv, {{"investigation_frame_closeup", Direct, Investigation, 1.2}});
    log_setCapture(nullptr);
    return result;
}
