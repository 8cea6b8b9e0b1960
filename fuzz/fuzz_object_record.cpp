// The scene object manager's save record: the input is the record's payload, loaded into a room's
// objects of every kind (two of one name among them) that were reset first; then every object is
// measured, hit-tested, drawn and saved again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "a_resmanager.h"
#include "fuzz_support.h"
#include "gfx/a_advanimmanager.h"
#include "gfx/a_animmanager.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "gfx/a_particlemanager.h"
#include "gui_server.h"
#include "items/objects/CSpyObjManager.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"

namespace {

// The objects of the tests' records (tests/game/items/records_test.cpp), plus a second "obj".
const char* const kObjects =
    "[obj]\nClass = object\nX = 1\nY = 2\nWidth = 10\nHeight = 10\n"
    "[img]\nClass = image\nX = 3\nY = 4\nImage = a\n"
    "[walk]\nClass = animation\nX = 5\nY = 6\n"
    "[flag]\nClass = adv_animation\nX = 7\nY = 8\n"
    "[smoke]\nClass = particles\nX = 9\nY = 10\n"
    "[intro]\nClass = video\nX = 11\nY = 12\n"
    "[label]\nClass = strline\nX = 13\nY = 14\nWidth = 100\nHeight = 20\nFont = digits\n"
    "[note]\nClass = text\nX = 15\nY = 16\nWidth = 100\nHeight = 40\nFont = digits\n"
    "[obj]\nClass = object\nX = 0\nY = 0\nWidth = 4\nHeight = 4\n";

struct Room {
    Room() {
        fuzz::init();
        fuzz::initGraphics();
        fuzz::pictures();  // writes Images/a.png
        hub = std::make_unique<CResManager>();
        gui = std::make_unique<GUI::Server>(hub->GetImageManager(), nullptr);
        hub->GetImageManager()->LoadFile((fuzz::home() + "Images/").c_str(), "a.png 8888 8888", "hall");
        fuzz::putFile("Room/anims.ini", "[walk]\nTextureName = a\nRectFirstSprite = 0 0 2 2\nFramesCount = 3\n");
        hub->GetAnimManager()->LoadFile("home:Room/anims.ini", "hall");
        fuzz::putFile("Room/flag.ini",
                      "[_General_]\nWidth=2\nHeight=2\nAutoStart=1\n[_Play_]\nblk = (Fps=10)\n[blk]\nTexture = a\n"
                      "AutoFrames = 3\n");
        hub->GetAdvAnimManager()->LoadFile("home:Room/", "flag", "hall");
        fuzz::putFile("Room/smoke.psys", "fps 50\nemit_per_sec 20\nparticle_life 1 2\nvelocity 10 20\n");
        hub->GetParticleManager()->LoadFile("home:Room/", "smoke", "hall");
        // Frames begin without clearing the recording device's back buffer (most of a run's time).
        fuzz::graphics()->setClearColor(0);
        reader.loadFromMemory(kObjects, std::char_traits<char>::length(kObjects), "objects.ini");
        fuzz::clearLog();
    }
    std::unique_ptr<CResManager> hub;
    std::unique_ptr<GUI::Server> gui;
    aOptionsFile reader;
};

}  // namespace

int fuzz::testOne(const uint8_t* data, std::size_t size) {
    static Room room;
    CSpyObjManager objects;
    objects.CreateObjects(room.reader, "hall", "gamedata:_Locations/Rooms/hall/");
    for (const auto& o : objects.GetObjects()) o->Reset();
    SaveLoadSystem system;
    aPayloadReader in(data, size);
    objects.LoadSelf(system, in);
    aGraphServer* g = fuzz::graphics();
    g->beginScene();
    for (const auto& o : objects.GetObjects()) {
        (void)o->GetRect();
        (void)o->HitTest(8, 8);
        (void)o->HitTest(120, 40);
        o->FrameMove(0.02f);
        o->Render();
        o->RenderText();
        o->RenderIcon();
    }
    g->endScene();
    aPayloadWriter out;
    objects.SaveSelf(system, out);
    fuzz::clearLog();
    return 0;
}
