// The cipher room's drawing: Decipher::RenderItems of a 600-character message over a 30-key table
// with half the codes placed, on a recording device that only counts its draws, against a reference
// loop that issues the same aFont::drawText calls (the same strings, positions, fonts and colours)
// from an array prepared once. The room is made the way the game makes it (its folder loaded
// through the resource hub, initialised, reset, laid out) and its codes placed by drops of the
// mouse; the two sides take turns in blocks (bench_blocks.h), the ratio's median and spread printed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Rooms/Puzzles/Decipher.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "bench_blocks.h"
#include "bench_room_fixture.h"
#include "bench_scene_world.h"
#include "gfx/a_font.h"
#include "gfx/a_graphserver.h"
#include "gui_server.h"
#include "platform/pf_input.h"
#include "platform/pf_recording_device.h"
#include "util/a_log.h"
#include "util/a_string.h"

using namespace benchworld;

namespace {

constexpr int kKeys = 30;
constexpr int kMessage = 600;

// Counts the draws and keeps nothing.
class CountingDevice : public platform::RecordingDevice {
public:
    // Only drawSprite counts anything; every other device call is accepted and ignored.
    CountingDevice() : RecordingDevice(1024, 768) {}
    void drawSprite(const platform::Texture*, const platform::SpriteDraw&) override { ++sprites; }
    void drawPrimitive(platform::Primitive, const platform::PrimVertex*, int) override {}
    void setClip(int, int, int, int) override {}
    void beginFrame() override {}
    void present() override {}
    void setBlend(int) override {}
    void setColorOp(int) override {}
    void setFilter(bool) override {}
    void clear(uint32_t) override {}
    // Never reset, so callers take differences between two reads.
    long sprites = 0;
};

// The mouse at a point with the left button down or up.
class Mouse : public benchroom::ScriptedMouse {
public:
    void read(platform::InputSnapshot& out) override {
        // The snapshot is cleared on each read; only the first button is set here, 0x80 when down.
        out = platform::InputSnapshot{};
        out.buttons[0] = down ? 0x80 : 0;
    }
    bool down = false;
};

struct Played : Decipher {
    // Sets the room active directly, and Lay runs both layouts, letters before the key table.
    void Play() { m_state = ROOM_ACTIVE; }
    void Lay() {
        LayoutLetters();
        LayoutKeyTable();
    }
};

// One drawText call of the reference.
struct Draw {
    aFont* font;
    float x, y;
    std::u16string text;
    uint32_t colour;
};

// Key letters "A".."Z", "0".."3"; codes "a".."z", "4".."7".
char16_t letterOf(int k) { return k < 26 ? static_cast<char16_t>(u'A' + k) : static_cast<char16_t>(u'0' + k - 26); }
// Codes are disjoint from the key letters, for example codeOf(27) is '5' while letterOf(27) is
// '1'.
char16_t codeOf(int k) { return k < 26 ? static_cast<char16_t>(u'a' + k) : static_cast<char16_t>(u'4' + k - 26); }

// Members are built in declaration order: device, server, input, hub, gui, then the room, which
// relies on the GUI server existing.
struct World {
    aApplication app;
    CountingDevice* device = nullptr;
    std::unique_ptr<aGraphServer> server;
    Mouse mouse;
    std::unique_ptr<aInputServer> input;
    Folder folder;
    std::unique_ptr<CResManager> hub;
    std::unique_ptr<GUI::Server> gui;
    std::unique_ptr<Played> room;
    std::vector<Draw> draws;

    World() {
        auto made = std::make_unique<CountingDevice>();
        // The raw pointer is taken before ownership moves into aGraphServer; it stays valid for as
        // long as server lives.
        device = made.get();
        server = std::make_unique<aGraphServer>(std::move(made), 1024, 768, false, true, true);
        input = std::make_unique<aInputServer>(mouse);
        hub = std::make_unique<CResManager>();
        gui = std::make_unique<GUI::Server>(hub->GetImageManager(), hub->GetSoundManager());
        // Points "gamedata:" at the temporary folder, so every gamedata path below resolves into
        // the files writeFolders makes.
        app.getFileServer().setAssign("gamedata", folder.path().c_str());
        writeFolders();
        file_forgetDiskCache();
        // Registers fonts fs and fd, the names room.ini's fontStart/fontDone give and prepare
        // looks up.
        const std::string fonts = "fontlist\n{\n  fs gamedata:fs.ini\n  fd gamedata:fd.ini\n}\n";
        gui->LoadText(fonts.c_str(), fonts.size(), "fonts.agui");

        room = std::make_unique<Played>();
        room->AttachToManager(nullptr, nullptr, nullptr);
        aOptionsFile ini("gamedata:data/room.ini");
        room->LoadResources("cipher", "Inv1", "gamedata:data/", "gamedata:inv/", "gamedata:lang/", ini);
        benchroom::loadAll(*hub);
        room->AfterLoadInit(nullptr, nullptr);
        room->Reset();
        room->Play();
        room->Lay();
        placeHalf();
        prepare();
        // Only reports a mismatch: the benchmarks still run on whatever room was built.
        if (room->GetKeys().size() != kKeys || room->GetLetters().size() != kMessage ||
            room->GetAssignments().size() != kKeys / 2) {
            std::fprintf(stderr, "the cipher room is not as the benchmark needs it\n");
        }
    }

    void writeFolders() {
        // Two fonts of 8 x 8 glyphs for every character used.
        std::u16string chars = u" _";
        for (int k = 0; k < kKeys; ++k) chars += letterOf(k);
        for (int k = 0; k < kKeys; ++k) chars += codeOf(k);
        for (const char* name : {"fs", "fd"}) {
            const int n = static_cast<int>(chars.size());
            // One row of 8 x 8 cells, 8*n wide: 496 pixels for 62 glyphs.
            folder.write(std::string(name) + ".png", fixtures::pngRGBA(disc(1, 8 * n, 8)));
            std::string ini = std::string("[General]\nFormat16 = 4444\nFormat32 = 8888\nTexture = ") + name + ".png\n[Charlist]\n";
            for (int i = 0; i < n; ++i) {
                char line[64];
                // Each glyph's character in hex and its cell's x offset. For example, 'A' is index
                // 2, so its line reads "41 = 16 0 8 8 0 0".
                std::snprintf(line, sizeof line, "%x = %d 0 8 8 0 0\n", static_cast<unsigned>(chars[static_cast<size_t>(i)]), 8 * i);
                ini += line;
            }
            folder.write(std::string(name) + ".ini", ini);
        }
        std::filesystem::create_directories(folder.path() + "data/Images");
        std::filesystem::create_directories(folder.path() + "lang");
        std::filesystem::create_directories(folder.path() + "inv");
        folder.write("data/Images/background.png", fixtures::pngRGBA(disc(1, 1024, 768)));
        folder.write("data/Images/_images.list", std::string("background.png 8888 8888\n"));
        std::string rand = "rand =";
        for (int k = 1; k <= kKeys; ++k) rand += " " + std::to_string(k);
        // The colours and the L/C prefixes here match the constants in prepare and the text keys
        // written below.
        folder.write("data/room.ini", "[Room]\nClass = Decipher\n[OPTIONS]\nwinitem = WIN\n" + rand +
                                          "\n[TEXT]\nfontStart = fs\nfontDone = fd\nprefLetter = L\nprefCode = C\n"
                                          "colorStart = FF202020\ncolorDone = FFA02020\n");
        folder.write("data/items.ini", std::string());
        // Plain boxes: the notebook (the message wraps at half its width), the labels, the tiles.
        std::string objects = "[notebook]\nClass = object\nX = 20\nY = 20\nWidth = 1000\nHeight = 400\n"
                              "[key]\nClass = object\nX = 20\nY = 500\nWidth = 40\nHeight = 20\n"
                              "[plain]\nClass = object\nX = 20\nY = 560\nWidth = 40\nHeight = 20\n"
                              "[win]\nClass = object\nX = 900\nY = 700\nWidth = 20\nHeight = 20\n";
        std::string items = "[NOTEBOOK]\nObject = notebook\n[KEY]\nObject = key\n[PLAINTEXT]\nObject = plain\n"
                            "[WIN]\nObject = win\nVisible = 0\n";
        for (int k = 1; k <= kKeys; ++k) {
            const std::string n = std::to_string(k);
            // Tiles t1..t30 in one row at y = 640: t1 at x = 20, t30 at x = 890.
            objects += "[t" + n + "]\nClass = object\nX = " + std::to_string(20 + 30 * (k - 1)) + "\nY = 640\nWidth = 20\nHeight = 20\n";
            items += "[LETTER" + n + "]\nObject = t" + n + "\n";
        }
        folder.write("lang/objects.ini", objects);
        folder.write("inv/items_ext.ini", items);
        folder.write("inv/room_ext.ini", std::string());
        std::string texts;
        std::u16string message;
        benchworld::Seeded rnd(2026);
        for (int i = 0; i < kMessage; ++i) {
            // Every seventh character (i % 7 == 6) is a space, 85 of the 600; the rest are codes
            // from a fixed seed, so each run gets the same message.
            message += (i % 7 == 6) ? u' ' : codeOf(static_cast<int>(rnd.next() % kKeys));
        }
        for (int k = 0; k < kKeys; ++k) {
            // Text entries L1..L30 and C1..C30, numbered from 1 as rand is, in UTF-8.
            texts += "L" + std::to_string(k + 1) + " \"" + string_wideToUtf8(std::u16string(1, letterOf(k))) + "\"\n";
            texts += "C" + std::to_string(k + 1) + " \"" + string_wideToUtf8(std::u16string(1, codeOf(k))) + "\"\n";
        }
        texts += "LETTER_TEXT \"" + string_wideToUtf8(message) + "\"\n";
        folder.write("lang/room.txt", texts);
    }

    void at(int x, int y, bool down) {
        mouse.x = x;
        mouse.y = y;
        mouse.down = down;
        // The input server reads the mouse, then one 1/60 s frame lets the room react to it.
        input->update();
        room->FrameMove(1.0f / 60.0f, false);
    }
    void clickAt(int x, int y) {
        // Press then release, each in its own frame.
        at(x, y, true);
        at(x, y, false);
    }
    // The first half of the tiles dropped on their slots.
    void placeHalf() {
        // Picks up tile k at its item's position plus 10 and drops it on slot k's centre. It stops
        // early if a tile has no item or there are fewer slots than k, which leaves fewer than the
        // 15 assignments checked above.
        for (int k = 0; k < kKeys / 2; ++k) {
            const CSpyItem* item = room->GetTiles()[static_cast<size_t>(k)]->item;
            if (item == nullptr || static_cast<size_t>(k) >= room->GetSlots().size()) return;
            clickAt(static_cast<int>(item->GetPos().x) + 10, static_cast<int>(item->GetPos().y) + 10);
            const aRect& s = room->GetSlots()[static_cast<size_t>(k)];
            clickAt(s.x + s.width / 2, s.y + s.height / 2);
        }
        // A last frame with the button up, away from the tiles and slots.
        at(1000, 10, false);
    }

    // The calls the room's drawing makes, in its order.
    void prepare() {
        // The GUI server created in the constructor; fonts fs and fd are looked up by the names
        // registered there.
        GUI::Server* server = GUI::Server::getSingletonPtr();
        aFont* fs = server->GetFont("fs");
        aFont* fd = server->GetFont("fd");
        const uint32_t start = 0xFF202020u, done = 0xFFA02020u;
        // Key letters first, then the placeholder " _" at each slot's corner, then the message.
        for (const auto& plain : room->GetKeyLetters()) draws.push_back({fs, plain->x, plain->y, plain->letter, start});
        for (const aRect& s : room->GetSlots()) draws.push_back({fs, static_cast<float>(s.x), static_cast<float>(s.y), u" _", start});
        for (const auto& letter : room->GetLetters()) {
            const Decipher::Key* key = nullptr;
            // Linear search for the key whose code is this character. Spaces match no key and are
            // drawn as they stand.
            for (const auto& k : room->GetKeys()) {
                if (k->code == letter->text) {
                    key = k.get();
                    break;
                }
            }
            const float x = letter->x, y = letter->y;
            if (key == nullptr) {
                draws.push_back({fs, x, y, letter->text, start});
                continue;
            }
            // An unplaced code shows its key's letter in the start font; a placed one shows its
            // assignment in the done font and colour.
            const auto placed = room->GetReverseAssignments().find(key->letter);
            if (placed == room->GetReverseAssignments().end()) {
                draws.push_back({fs, x, y, key->letter, start});
            } else {
                draws.push_back({fd, x, y, placed->second, done});
            }
        }
    }

    void reference() const {
        for (const Draw& d : draws) {
            // Angle and colour are set for each draw, since fs and fd are shared by all entries.
            d.font->setAngle(0.0f);
            d.font->setColor(d.colour);
            d.font->drawText(d.x, d.y, d.text, aFont::SNAP);
        }
    }
};

World& world() {
    // Built once on first call and shared by both benchmarks and main.
    static World w;
    return w;
}

constexpr int kFramesPerIteration = 20;

void Room(benchmark::State& state) {
    World& w = world();
    // Each timed call is 20 whole renders.
    benchblocks::timeEach(state, [&] {
        for (int f = 0; f < kFramesPerIteration; ++f) w.room->RenderItems();
    });
}

void Reference(benchmark::State& state) {
    World& w = world();
    benchblocks::timeEach(state, [&] {
        for (int f = 0; f < kFramesPerIteration; ++f) w.reference();
    });
}

}  // namespace

int main(int argc, char** argv) {
    std::string log;
    log_setCapture(&log);
    World& w = world();
    // Both sides draw the same number of glyphs.
    const long before = w.device->sprites;
    w.room->RenderItems();
    // The device count is cumulative, so the reference's glyphs are the total since before minus
    // the room's. Both counts are only printed, not compared.
    const long roomGlyphs = w.device->sprites - before;
    w.reference();
    const long referenceGlyphs = w.device->sprites - before - roomGlyphs;
    std::printf("glyphs per frame: room %ld, reference %ld; %zu drawText calls\n", roomGlyphs, referenceGlyphs, w.draws.size());
    const std::vector<benchblocks::Comparison> comparisons = {{"decipher_render_600_chars_30_keys", Reference, Room, 1.3}};
    const int result = benchblocks::run(argc, argv, comparisons);
    // The room goes first, while the hub and GUI it was built on still exist. Capture is then
    // cleared before the local log string is destroyed.
    w.room.reset();
    log_setCapture(nullptr);
    return result;
}
