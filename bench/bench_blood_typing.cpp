// The laboratory's frame: FrameMove (1/60) and RenderItems of the demo's two-stage room with three
// shelves of 12 bottles moving, on the OpenGL device (off screen with SDL_VIDEODRIVER=offscreen),
// against a plain room of the same folder (the same items) whose frame moves the same 36 bottle
// positions itself and draws the same pictures, the same two labels per bottle (aFont::drawText, the
// same fonts, sizes and colours) and the same belts directly, in the same order, one viewport per
// shelf. Both rooms are made the way the game makes them (the demo's folders loaded through the
// resource hub, initialised, reset, placed). The time is the drawing thread's CPU time; the sides
// take turns in blocks (bench_blocks.h).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Puzzles/BloodTyping.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "bench_blocks.h"
#include "bench_room_fixture.h"
#include "gfx/a_font.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_image.h"
#include "gfx/a_imagemanager.h"
#include "gui_server.h"
#include "items/CSpyItem.h"
#include "platform/pf_input.h"
#include "util/a_log.h"

namespace {

// Both rooms advance by this step each frame, and plainFrame moves each bottle by speed times it:
// a speed of 120 moves a bottle 2 units per frame.
constexpr float kStep = 1.0f / 60.0f;
// The folder both rooms start from, and the folder copyShelves looks up bottle and belt pictures
// in.
constexpr const char* kLab = "BloodTyping";

// Sets the room's m_state to ROOM_ACTIVE, so both sides' rooms are treated as rooms in play.
template <class Room>
struct Played : Room {
    void Play() { this->m_state = ROOM_ACTIVE; }
};

// One bottle of the plain side: what the room would keep for it.
struct PlainBottle {
    const aImage* image = nullptr;
    std::u16string label;
    std::u16string number;
    uint32_t colour = 0;
    float position = 0.0f;
};
// One shelf copied from the laboratory; loop is the length after which a bottle's position wraps,
// and beltPosition is the belt picture's scroll offset.
struct PlainShelf {
    aRect rect;
    float speed = 0.0f;
    float loop = 0.0f;
    bool forward = false;
    std::vector<PlainBottle> bottles;
    const aImage* belt = nullptr;
    aRect beltRect;
    float beltPosition = 0.0f;
};

// Built once through world(); the graph server comes first, then input, the resource hub and the
// GUI, and the rooms only after the font list is loaded.
struct World {
    aApplication app;
    std::unique_ptr<aGraphServer> server;
    benchroom::ScriptedMouse mouse{0, 0};
    std::unique_ptr<aInputServer> input;
    std::unique_ptr<CResManager> hub;
    std::unique_ptr<GUI::Server> gui;
    std::unique_ptr<Played<CBloodTyping>> lab;
    std::unique_ptr<Played<CRoomBase>> plain;
    std::vector<PlainShelf> shelves;
    aFont* font1 = nullptr;
    aFont* font2 = nullptr;
    float size1 = 0.0f, size2 = 0.0f;
    aVector2 pos1, pos2;
    int32_t inflate = 0;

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
        lab = make<CBloodTyping>(kLab);
        plain = make<CRoomBase>("plain");
        copyShelves();
        std::size_t bottles = 0;
        for (const PlainShelf& s : shelves) bottles += s.bottles.size();
        // The counts expected follow from the 12 bottles per shelf set in make; a mismatch is only
        // printed, and the benchmark still runs.
        if (shelves.size() != 3 || bottles != 36 || font1 == nullptr) std::fprintf(stderr, "the laboratory is not set up\n");
    }

    template <class Room>
    std::unique_ptr<Played<Room>> make(const char* name) {
        auto room = std::make_unique<Played<Room>>();
        // The callback edits the room's options before it starts, so both rooms start with three
        // shelves of 12 bottles.
        benchroom::StartGalleryRoom(*room, *hub, name, kLab, [](aOptionsFile& ini) {
            // Three shelves of 12 bottles.
            for (const char* shelf : {"SHELF1", "SHELF2", "SHELF3"}) ini.setSectionKey(shelf, "Bottles", "12");
            ini.setSectionKey("Settings", "GenNumberMax", "200");
        });
        return room;
    }

    // The plain side keeps what the laboratory shows: every shelf's rectangle, speed and bottles
    // with their pictures, texts and colours, and the belts' pictures.
    void copyShelves() {
        aImageManager* images = hub->GetImageManager();
        // Label 0 is drawn with each bottle's label text and label 1 with its number, as plainDraw
        // does.
        const CBloodTyping::LabelSettings& n1 = lab->GetLabel(0);
        const CBloodTyping::LabelSettings& n2 = lab->GetLabel(1);
        font1 = n1.font;
        font2 = n2.font;
        size1 = n1.fontSize;
        size2 = n2.fontSize;
        pos1 = n1.pos;
        pos2 = n2.pos;
        inflate = lab->GetLeftInflate();
        for (const auto& s : lab->GetShelves()) {
            PlainShelf p;
            p.rect = s->rect;
            p.speed = s->speed;
            p.loop = s->loopLength;
            p.forward = s->forward;
            for (const auto& b : s->bottles) {
                PlainBottle q;
                q.image = images->GetImage(("bottle" + std::to_string(b.colorIndex + 1)).c_str(), kLab);
                q.label = b.label;
                q.number = b.number;
                // at() throws if a bottle's colour index has no colour.
                q.colour = lab->GetColors().at(b.colorIndex);
                q.position = b.position;
                p.bottles.push_back(q);
            }
            // A shelf whose strip has no owner gets no belt, and plainDraw skips it.
            const CSpyItem* owner = s->strip.GetOwner();
            if (owner != nullptr) {
                p.belt = images->GetImage(owner->GetKeyRef().GetItemName().c_str(), kLab);
                p.beltRect.Set(static_cast<int16_t>(owner->GetPos().x), static_cast<int16_t>(owner->GetPos().y),
                               owner->GetRoundedWidth(), owner->GetRoundedHeight());
            }
            shelves.push_back(std::move(p));
        }
    }

    // Mirrors the laboratory's frame: input update and room FrameMove, then the bottles are moved
    // here. With loop 400, a forward bottle at 399 that moves 2 lands at 1, and a backward one at
    // 1 that moves 2 lands at 399; one correction per frame is enough only while a step is shorter
    // than the loop.
    void plainFrame() {
        input->update();
        plain->FrameMove(kStep, false);
        for (PlainShelf& s : shelves) {
            for (PlainBottle& b : s.bottles) {
                b.position += s.forward ? s.speed * kStep : -s.speed * kStep;
                if (b.position >= s.loop) b.position -= s.loop;
                if (b.position < 0.0f) b.position += s.loop;
            }
            // The belt scrolls by the shelf's speed whatever its direction, wrapping at the belt
            // rectangle's width.
            s.beltPosition = std::fmod(s.beltPosition + s.speed * kStep, static_cast<float>(s.beltRect.width));
        }
    }
    // The fonts are the laboratory's own, so their size and colour are restored after each text;
    // labSide then finds them as it left them.
    void drawLabel(aFont* font, float size, uint32_t colour, float x, float y, const std::u16string& text) const {
        if (font == nullptr) return;
        const float keptSize = font->getSize();
        const uint32_t keptColour = font->getColor();
        font->setSize(size);
        font->setColor(colour);
        font->drawText(x, y, text, 5);
        font->setSize(keptSize);
        font->setColor(keptColour);
    }
    // All belts are drawn before any bottle, so bottles appear over the belts.
    void plainDraw() {
        plain->Render();
        for (const PlainShelf& s : shelves) {
            if (s.belt == nullptr) continue;
            aRect source;
            source.Set(0, 0, static_cast<uint16_t>(s.belt->GetWidth()), static_cast<uint16_t>(s.belt->GetHeight()));
            DrawImageWrapped(*s.belt, source, s.beltRect, 0xFFFFFFFFu, 0.0f, s.beltPosition, false);
        }
        for (const PlainShelf& s : shelves) {
            for (const PlainBottle& b : s.bottles) {
                // Bottles beyond the shelf's width plus the inflate on both sides are skipped:
                // with width 300 and inflate 20, a position of 340 or more is not drawn.
                if (!(b.position < static_cast<float>(s.rect.width + 2 * inflate)) || b.image == nullptr) continue;
                // The viewport is set per bottle to clip it to its shelf, and put back after each
                // one.
                const aRect kept = server->getViewport();
                server->setViewport(s.rect);
                // Subtracting inflate starts position 0 that far left of the shelf's edge, so
                // bottles slide in from outside the viewport.
                const aVector2 at{static_cast<float>(s.rect.x) + b.position - static_cast<float>(inflate),
                                  static_cast<float>(s.rect.y)};
                b.image->DrawWhole(at);
                drawLabel(font1, size1, b.colour, at.x + pos1.x, at.y + pos1.y, b.label);
                drawLabel(font2, size2, b.colour, at.x + pos2.x, at.y + pos2.y, b.number);
                server->setViewport(kept);
            }
        }
    }
};

// A function-local static, built on first use; main calls it before any benchmark so the setup is
// not timed.
World& world() {
    static World w;
    return w;
}

template <class Update, class Draw>
void frames(benchmark::State& state, Update&& update, Draw&& draw) {
    benchworld::timeFrames(state, *world().server, std::forward<Update>(update), std::forward<Draw>(draw));
}

// The baseline side: the plain room's frame and drawing.
void plainSide(benchmark::State& state) {
    World& w = world();
    frames(state, [&] { w.plainFrame(); }, [&] { w.plainDraw(); });
}

// The measured side: the laboratory's own FrameMove and Render on the same input.
void labSide(benchmark::State& state) {
    World& w = world();
    frames(
        state,
        [&] {
            w.input->update();
            w.lab->FrameMove(kStep, false);
        },
        [&] { w.lab->Render(); });
}

}  // namespace

// Log output is captured into a local string for the whole run, and capture ends before that
// string goes out of scope.
int main(int argc, char** argv) {
    std::string log;
    log_setCapture(&log);
    world();
    // The plain room is the baseline and the laboratory the measured side, so 1.3 is the ratio
    // laboratory to plain aimed at; run registers them as alternating blocks (7 by default).
    const std::vector<benchblocks::Comparison> comparisons = {{"frame_blood_typing_3_shelves_of_12", plainSide, labSide, 1.3}};
    const int result = benchblocks::run(argc, argv, comparisons);
    log_setCapture(nullptr);
    return result;
}
