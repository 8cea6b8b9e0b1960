// A saved game continued: the input is a whole save image as the game writes it (scrambled, with
// its checksum), continued into the demo game of demo/ (its case, its map and the puzzle gallery
// with every puzzle room) the way "Play" continues a saved game. The checksum is made right before
// the image is opened, so that a changed byte reaches the records it falls in instead of the
// checksum's refusal (the save_load target covers that); the target's own mutator mostly changes
// one record at a time, its length kept right. A continue the game accepts is played on in the
// room it continued into: frames, a draw, a click or two on what the room shows and frames after
// them; then the game is saved as a close during play saves it, and that save must continue in
// its turn (a game that refuses its own save aborts the input: a finding).
//
// The world (the demo's resources, the interface, the investigation loaded and entered) is built
// once per process; an input changes only the investigation's state, which every continue resets
// as the game's own continue does. The demo alone is played: what a continue reaches in the game
// tests' small investigation (close-ups, the evidence box, the cards, the map) the demo's case has
// too, and the demo lists one investigation, as a continue only ever goes on in the saved one.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Investigation/CSpyMain.h"
#include "Rooms/Base/CRoomBase.h"
#include "Shell/CGameIni.h"
#include "Shell/CResLoader.h"
#include "Shell/ProfilesManager.h"
#include "Shell/cMain.h"
#include "a_application.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "../tests/ostrel/input/input_fake.h"
#include "fuzz_support.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "gfx/a_particlemanager.h"
#include "sound/a_sound_manager.h"
#include "gui_server.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObject.h"
#include "platform/pf_input.h"
#include "util/a_file.h"
#include "util/a_locale_server.h"
#include "util/a_payload.h"
#include "util/a_save_load_codec.h"

namespace {

// The demo's folder in the source tree.
const std::string kDemo = ZENTHA_DEMO_DIR;

// The main object with the continue's steps reachable from here.
class Game : public CSpyMain {
public:
    // What "Play" does with a saved game once the investigation is loaded: the game's record read
    // (a save of an investigation the game does not list starts a new game instead; the demo lists
    // one), then, as the investigation starts, the investigation reset and its records read. True
    // when the game goes on from the save.
    bool ContinueFrom(const uint8_t* data, std::size_t size) {
        m_state = STATE_PLAY;
        const std::string name = m_investigationName;
        bool continued = false;
        if (m_saveSystem.BeginLoad(data, size, static_cast<int32_t>(kSaveVersion)) && m_saveSystem.LoadEntity(this) &&
            m_investigationName == name) {
            m_investigation.Reset(false);
            continued = ContinueInvestigation();
        }
        m_saveSystem.End();
        m_investigationName = name;
        return continued;
    }
    // After an input: the game in play again, as every continue starts it.
    void Settle() {
        m_state = STATE_PLAY;
        m_carriedScore = m_carriedHints = 0;
    }
};

struct World {
    World() {
        fuzz::init();
        fuzz::initGraphics();
        input = std::make_unique<aInputServer>(mouse);
        fuzz::initSound(false);
        namespace fs = std::filesystem;
        fs::copy(kDemo, fuzz::home(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        file_forgetDiskCache();
        ini.Load("home:Game.ini");
        ini.music = false;  // streamed music plays on the clock alone; loading it costs, playing it adds nothing
        DeclareGameRoots(g_application->getFileServer(), ini.language);
        fuzz::putFile("saves/.keep", "");
        hub = std::make_unique<CResManager>();
        hub->GetLocaleServer()->loadFile("language:Text/Main.txt", "");
        gui = std::make_unique<GUI::Server>(hub->GetImageManager(), hub->GetSoundManager());
        fuzz::graphics()->setClearColor(0);
        loader = std::make_unique<CResLoader>();
        loader->Init();
        profiles.SetFolders(fuzz::home(), fuzz::home() + "saves/");
        game = std::make_unique<Game>();
        game->SetProfiles(&profiles);
        game->Init(nullptr);
        // The shared lists the shell queues before its menus, then the common rooms.
        static const std::pair<const char*, const char*> kImageLists[] = {
            {"images:Particles/_images.list", "Particles"},   {"images:NpcDialogs/_images.list", "NpcDialogs"},
            {"language:Images/NpcDialogs/_images.list", "NpcDialogs"},
            {"images:PhoneRings/_images.list", "PhoneRings"}, {"language:Images/PhoneRings/_images.list", "PhoneRings"},
            {"images:_images.list", ""},                      {"language:Images/_images.list", ""},
            {"images:GamePanel/_images.list", "GamePanel"},   {"language:Images/GamePanel/_images.list", "GamePanel"},
        };
        for (const auto& [path, group] : kImageLists) {
            if (file_exists(path)) hub->GetImageManager()->AddListToTask(path, group);
        }
        if (file_exists("particles:_particles.list")) hub->GetParticleManager()->AddListToTask("particles:_particles.list", "");
        if (file_exists("sounds:_sounds.list")) hub->GetSoundManager()->AddListToTask("sounds:_sounds.list", "");
        game->LoadCommonRooms();
        hub->StartLoading();
        for (int i = 0; i < 1000000 && !hub->IsDone(); ++i) hub->LoadStep();
        hub->ClearTasks();
        gui->Load("gui:index.agui");
        gui->InitializeWidgets();
        game->InitInterface();
        game->PlaceCommonRooms();
        game->StartNewGame();
        for (int i = 0; i < 100000 && game->GetState() != CSpyMain::STATE_PLAY; ++i) {
            game->Update(0.02f);
            if (game->GetState() == CSpyMain::STATE_LEFT) break;
        }
        if (game->GetState() != CSpyMain::STATE_PLAY) {
            std::fprintf(stderr, "The demo game did not start:\n%s\n", fuzz::log().c_str());
            std::abort();
        }
        saveFile = game->GetSaveFileName();
        fuzz::clearLog();
    }

    // One frame of the game with the mouse at (x, y), the left button down or up; drawn when asked.
    void frame(int x, int y, bool down, bool draw) {
        mouse.cursorX = x;
        mouse.cursorY = y;
        mouse.next.buttons[0] = down ? 0x80 : 0;
        input->update();
        game->Update(0.04f);
        if (draw) {
            aGraphServer* g = fuzz::graphics();
            g->beginScene();
            game->Render();
            g->endScene();
        }
    }

    // The centres of what the current room shows, on the screen.
    std::vector<std::pair<int, int>> shownPoints() {
        std::vector<std::pair<int, int>> points;
        CRoomBase* room = game->GetInvestigation().GetCurrentRoom();
        if (room == nullptr) return points;
        for (const auto& item : room->GetItemManager().GetItems()) {
            if (item == nullptr || !item->IsVisible() || item->IsInInventory() || item->GetObject() == nullptr) continue;
            const aRect r = item->GetObject()->GetRect();
            if (r.width > 0 && r.height > 0) points.emplace_back(r.x + r.width / 2, r.y + r.height / 2);
        }
        return points;
    }

    FakeInputSource mouse;
    std::unique_ptr<aInputServer> input;
    CGameIni ini;
    std::unique_ptr<CResManager> hub;
    std::unique_ptr<GUI::Server> gui;
    std::unique_ptr<CResLoader> loader;
    ProfilesManager profiles;
    std::unique_ptr<Game> game;
    std::string saveFile;
    std::vector<uint8_t> image;
};

// Plays on in the room the game continued into: frames, two clicks on what the room shows (which
// ones the variant picks), each pressed and let go, and frames enough for a fade or a move to end.
void playOn(World& world, unsigned variant) {
    for (int f = 0; f < 3; ++f) world.frame(0, 0, false, true);
    const std::vector<std::pair<int, int>> points = world.shownPoints();
    for (unsigned k = 0; k < 2 && !points.empty(); ++k) {
        const auto [x, y] = points[(variant * 7 + k * 3) % points.size()];
        world.frame(x, y, false, false);
        world.frame(x, y, true, false);
        world.frame(x, y, false, false);
        for (int f = 0; f < 10; ++f) world.frame(x, y, false, false);
    }
    for (int f = 0; f < 40; ++f) world.frame(0, 0, false, f == 39);
}

// Where the records of a plain image lie: each one's payload and its length field.
struct RecordSpan {
    std::size_t lengthAt;
    std::size_t start;
    std::size_t length;
};

std::vector<RecordSpan> recordSpans(const std::vector<uint8_t>& plain) {
    std::vector<RecordSpan> spans;
    if (plain.size() < 8 + SAVE_CHECKSUM_SIZE) return spans;
    const std::size_t end = plain.size() - SAVE_CHECKSUM_SIZE;
    const uint32_t count = payload_getU32(plain.data() + 4);
    std::size_t pos = 8;
    for (uint32_t i = 0; i < count && pos < end; ++i) {
        std::size_t zero = pos;
        while (zero < end && plain[zero] != 0) ++zero;
        if (end - zero < 5) break;
        const std::size_t length = payload_getU32(plain.data() + zero + 1);
        const std::size_t start = zero + 5;
        if (length > end - start) break;
        spans.push_back({zero + 1, start, length});
        pos = start + length;
    }
    return spans;
}

}  // namespace

extern "C" std::size_t LLVMFuzzerMutate(uint8_t* data, std::size_t size, std::size_t maxSize);

// Most changes fall inside the payload of one record, the records picked alike whatever their size
// (a drawing's pixels would otherwise take half of them, the puzzle rooms' blocks few), with its
// length field and the checksum made right again; one in eight changes the image anywhere.
extern "C" std::size_t LLVMFuzzerCustomMutator(uint8_t* data, std::size_t size, std::size_t maxSize,
                                                unsigned int seed) {
    std::minstd_rand random(seed);
    std::vector<uint8_t> plain(data, data + size);
    save_scrambleBytewise(plain.data(), plain.size());
    const std::vector<RecordSpan> spans = recordSpans(plain);
    if (spans.empty() || random() % 8 == 0 || size > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    const RecordSpan span = spans[random() % spans.size()];
    const std::size_t growth = std::min<std::size_t>(maxSize - size, 64);
    if (span.length + growth == 0) return LLVMFuzzerMutate(data, size, maxSize);
    std::vector<uint8_t> payload(span.length + growth + 1);
    std::copy_n(plain.begin() + static_cast<std::ptrdiff_t>(span.start), span.length, payload.begin());
    payload.resize(LLVMFuzzerMutate(payload.data(), span.length, span.length + growth));
    std::vector<uint8_t> image(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(span.start));
    payload_putU32(image.data() + span.lengthAt, static_cast<uint32_t>(payload.size()));
    image.insert(image.end(), payload.begin(), payload.end());
    image.insert(image.end(), plain.begin() + static_cast<std::ptrdiff_t>(span.start + span.length), plain.end());
    if (image.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    save_sealImage(image.data(), image.size());
    std::copy(image.begin(), image.end(), data);
    return image.size();
}

namespace {

// The world, built once per process.
World& TheWorld() {
    static World world;
    return world;
}

}  // namespace

// The world is built before the first input, outside its time limit: loading the whole demo takes
// seconds (more on a busy machine or under the sanitizers), and every job of a forked run starts
// with it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheWorld();
    return 0;
}

int fuzz::testOne(const uint8_t* data, std::size_t size) {
    World& world = TheWorld();
    Game& game = *world.game;
    // The input with its checksum made right.
    world.image.assign(data, data + size);
    if (size >= SAVE_CHECKSUM_SIZE) {
        save_scrambleBytewise(world.image.data(), size);
        save_sealImage(world.image.data(), size);
    }
    unsigned variant = 0;
    for (std::size_t i = 0; i < size; i += 97) variant += data[i];
    if (game.ContinueFrom(world.image.data(), size)) {
        // The room the game goes on in is entered: a room left as a reset leaves it takes no click.
        const CInvestigation& investigation = game.GetInvestigation();
        const CRoomBase* room = investigation.GetCurrentRoom();
        if (investigation.GetState() == CInvestigation::STATE_PLAY && room != nullptr && room->GetState() == ROOM_IDLE) {
            std::fprintf(stderr, "The game goes on in room '%s', which is not entered:\n%s\n", room->GetName().c_str(),
                         fuzz::log().c_str());
            std::abort();
        }
        playOn(world, variant);
        // Saved as a close during play saves it; that save continues in its turn.
        if (game.SaveOnClose()) {
            uint32_t length = 0;
            const std::unique_ptr<unsigned char[]> bytes(file_readFullAndMalloc(world.saveFile.c_str(), length));
            fuzz::clearLog();
            if (!bytes || !game.ContinueFrom(bytes.get(), length)) {
                std::fprintf(stderr, "The game refuses its own save after an accepted continue:\n%s\n",
                             fuzz::log().c_str());
                std::abort();
            }
        }
    }
    game.Settle();
    fuzz::clearLog();
    return 0;
}
