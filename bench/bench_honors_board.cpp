// The honours board's frame: FrameMove (1/60) and Render of the demo's board (24 names, some 150
// letter cards) with three completed names running their particles and a letter falling, on the
// OpenGL device (off screen with SDL_VIDEODRIVER=offscreen), against a plain room's frame over the
// same cards (cloned into it with the same texts, places and colours) plus three systems of the same
// particles updated and drawn directly. Both rooms are made the way the game makes them (the demo's
// folders loaded through the resource hub, initialised, reset, placed); the board is played by the
// mouse. When the effects have run their course both sides are set up again outside the timed part.
// The time is the drawing thread's CPU time; the sides take turns in blocks (bench_blocks.h).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Puzzles/HonorsBoard.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "bench_blocks.h"
#include "bench_room_fixture.h"
#include "bench_scene_world.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_particle.h"
#include "gui_server.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObject.h"
#include "platform/pf_input.h"
#include "util/a_log.h"

using namespace benchworld;

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kEffects = 3;
constexpr const char* kBoard = "HonorsBoard";

template <class Room>
struct Played : Room {
    void Play() { this->m_state = ROOM_ACTIVE; }
};

// The mouse where the benchmark puts it, its left button down while `down` is set.
class Mouse : public benchroom::ScriptedMouse {
public:
    void read(platform::InputSnapshot& out) override {
        out = platform::InputSnapshot{};
        out.buttons[0] = down ? 0x80 : 0;
    }
    bool down = false;
};

struct World {
    aApplication app;
    std::unique_ptr<aGraphServer> server;
    Mouse mouse;
    std::unique_ptr<aInputServer> input;
    std::unique_ptr<CResManager> hub;
    std::unique_ptr<GUI::Server> gui;
    std::unique_ptr<Played<CHonorsBoard>> board;
    std::unique_ptr<Played<CRoomBase>> plain;
    const aParticleSystem* prototype = nullptr;
    // The plain side's particles: start and end of each run.
    std::vector<std::unique_ptr<aParticleSystem>> particles;
    std::vector<aVector2> from, to;
    std::vector<float> travelled;

    World() {
        server = std::make_unique<aGraphServer>(1024, 768, false, true, "bench", 0, false, false);
        input = std::make_unique<aInputServer>(mouse);
        hub = std::make_unique<CResManager>();
        gui = std::make_unique<GUI::Server>(hub->GetImageManager(), hub->GetSoundManager());
        const std::string demo = std::string(ZENTHA_SOURCE_DIR) + "demo/GameData/";
        app.getFileServer().setAssign("gamedata", demo.c_str());
        app.getFileServer().setAssign("language", (demo + "Language/English/").c_str());
        file_forgetDiskCache();
        const std::string fonts = "fontlist\n{\n  main language:Fonts/Main.ini\n}\n";
        gui->LoadText(fonts.c_str(), fonts.size(), "fonts.agui");
        hub->GetImageManager()->AddListToTask("gamedata:Images/Particles/_images.list", "Particles");
        board = make<CHonorsBoard>(kBoard);
        plain = make<CRoomBase>("plain");
        prototype = hub->GetParticle("#par_clips", kBoard);
        if (prototype == nullptr) std::fprintf(stderr, "no particles\n");
        cloneCards();
    }

    template <class Room>
    std::unique_ptr<Played<Room>> make(const char* name) {
        auto room = std::make_unique<Played<Room>>();
        benchroom::StartGalleryRoom(*room, *hub, name, kBoard);
        return room;
    }

    // The plain room gets a clone of every card of the board, under the same name.
    void cloneCards() {
        CSpyItemManager& items = plain->GetItemManager();
        for (const CHonorsBoard::NameRow& row : board->GetRows()) {
            for (const CSpyItem* card : row.cards) items.CloneItem("CARD", card->GetKeyRef().GetItemName(), nullptr, nullptr);
        }
    }

    void step(int x, int y, bool down) {
        mouse.x = x;
        mouse.y = y;
        mouse.down = down;
        input->update();
    }
    void click(CRoomBase& room, int x, int y) {
        step(x, y, true);
        room.FrameMove(0.0f, false);
        step(x, y, false);
        room.FrameMove(0.0f, false);
    }

    // Three names completed by hand and a letter dropped onto the board; the plain room's cards and
    // particles copied from the board's.
    void arm() {
        board->Reset();
        board->SetPos(aVector2{179.0f, 0.0f});
        board->Play();
        int completed = 0;
        for (int guard = 0; guard < 16 && completed < kEffects; ++guard) {
            CSpyItem* letter = board->GetTrayLetters().front();
            const auto& slots = board->GetSlots().at(letter->GetText());
            const CHonorsBoard::LetterSlot slot = slots.front();
            const aVector2 p = letter->GetPos();
            click(*board, static_cast<int>(p.x) + 12, static_cast<int>(p.y) + 13);
            click(*board, slot.rect.x + 4, slot.rect.y + 4);
            if (board->GetRows()[static_cast<std::size_t>(slot.row)].animating) ++completed;
        }
        CSpyItem* falling = board->GetTrayLetters().front();
        click(*board, static_cast<int>(falling->GetPos().x) + 12, static_cast<int>(falling->GetPos().y) + 13);
        click(*board, 600, 200);
        if (completed != kEffects || board->GetFallingLetter() == nullptr) std::fprintf(stderr, "the board is not armed\n");
        // The plain side: the same cards where the board has them, the same runs of particles.
        CSpyItemManager& items = plain->GetItemManager();
        particles.clear();
        from.clear();
        to.clear();
        travelled.clear();
        for (const CHonorsBoard::NameRow& row : board->GetRows()) {
            for (const CSpyItem* card : row.cards) {
                CSpyItem* copy = items.FindItem(card->GetKeyRef().GetItemName());
                copy->SetPos(card->GetPos(), true);
                copy->SetAngle(card->GetAngle(), true);
                copy->SetText(card->GetText());
                copy->GetObject()->SetTextColor(card->GetObject()->GetTextColor());
                if (copy->IsVisible() != card->IsVisible()) copy->SetVisible(card->IsVisible());
            }
            if (!row.animating || prototype == nullptr) continue;
            const CSpyItem* first = row.placedCards.front();
            const CSpyItem* last = row.placedCards.back();
            from.push_back({first->GetPos().x, first->GetPos().y + 0.5f * first->GetHeight()});
            to.push_back({last->GetPos().x + last->GetWidth(), last->GetPos().y + 0.5f * last->GetHeight()});
            travelled.push_back(0.0f);
            particles.push_back(std::make_unique<aParticleSystem>(*prototype));
            particles.back()->KillAll();
            particles.back()->FireAt(from.back());
        }
        step(400, 300, false);
    }

    bool boardRunning() const {
        if (board->GetFallingLetter() == nullptr) return false;
        int running = 0;
        for (const CHonorsBoard::NameRow& row : board->GetRows()) running += row.particlePhase ? 1 : 0;
        return running == kEffects;
    }
    bool plainRunning() const {
        for (std::size_t i = 0; i < particles.size(); ++i) {
            const float length = to[i].x - from[i].x;
            if (travelled[i] > length) return false;
        }
        return !particles.empty();
    }
    void plainFrame() {
        input->update();
        plain->FrameMove(kStep, false);
        for (std::size_t i = 0; i < particles.size(); ++i) {
            travelled[i] += 300.0f * kStep;
            particles[i]->Update(kStep);
            particles[i]->SetPosition({from[i].x + travelled[i], from[i].y});
        }
    }
    void plainDraw() {
        plain->Render();
        for (const auto& p : particles) p->Render();
    }
};

World& world() {
    static World w;
    return w;
}

// Frames timed by the drawing thread's CPU time; the set-up when the effects have run out is not.
template <class Running, class Update, class Draw>
void frames(benchmark::State& state, Running&& running, Update&& update, Draw&& draw) {
    World& w = world();
    const auto rearm = [&] {
        if (!running()) w.arm();
    };
    benchworld::timeFrames(state, *w.server, rearm, std::forward<Update>(update), std::forward<Draw>(draw));
}

void plainSide(benchmark::State& state) {
    World& w = world();
    frames(state, [&] { return w.plainRunning(); }, [&] { w.plainFrame(); }, [&] { w.plainDraw(); });
}

void boardSide(benchmark::State& state) {
    World& w = world();
    frames(
        state, [&] { return w.boardRunning(); },
        [&] {
            w.input->update();
            w.board->FrameMove(kStep, false);
        },
        [&] { w.board->Render(); });
}

}  // namespace

int main(int argc, char** argv) {
    std::string log;
    log_setCapture(&log);
    world().arm();
    const std::vector<benchblocks::Comparison> comparisons = {
        {"frame_honors_board_3_effects_1_fall", plainSide, boardSide, 1.15}};
    const int result = benchblocks::run(argc, argv, comparisons);
    log_setCapture(nullptr);
    return result;
}
