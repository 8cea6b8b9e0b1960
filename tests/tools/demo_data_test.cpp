// The demo game data: the committed files and the generator's output load through the engine's
// own readers (image, sound, particle and animation managers, texts, fonts, the GUI layout) with
// no complaint in the log, and the generated fonts keep the promises the layout relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../gui/gui_test_support.h"
#include "demo_lint.h"
#include "demogen.h"
#include "gfx/a_animmanager.h"
#include "gfx/a_font.h"
#include "gfx/a_particle.h"
#include "gfx/a_particlemanager.h"
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"
#include "util/a_file.h"
#include "util/a_locale_server.h"

namespace fs = std::filesystem;

namespace {

const std::string kCommitted = demolint::committedDemo();

// The engine over one demo folder: roots as the game declares them, the resource managers, the
// texts and the GUI server on a recording device, with every demo list loaded the way the
// loading screen and a room load them.
class DemoWorld : public demolint::DemoEngine {
public:
    explicit DemoWorld(const std::string& root) : DemoEngine(root) {
        input = std::make_unique<aInputServer>(source);
        images = std::make_unique<aImageManager>();
        sounds = std::make_unique<aSoundManager>();
        particles = std::make_unique<CParticleManager>();
        particles->SetImageManager(images.get(), "particles");
        anims = std::make_unique<CAnimManager>();
        anims->SetImageManager(images.get());
        gui = std::make_unique<GUI::Server>(images.get(), sounds.get());
    }
    ~DemoWorld() {
        gui.reset();
        anims.reset();
        particles.reset();
        sounds.reset();
        images.reset();
        input.reset();
    }

    // Every list, description and layout of the demo, in an order that has each one's images
    // loaded before it.
    void loadAll() {
        const auto imageList = [this](const char* path, const char* list) {
            images->AddListToTask(path, list);
            images->ExecuteTask();
        };
        imageList("images:LoadingScreen/_images.list", "LoadingScreen");
        imageList("language:Images/LoadingScreen/_images.list", "LoadingScreen");
        imageList("images:Particles/_images.list", "Particles");
        imageList("images:_images.list", "");
        imageList("gamedata:_Locations/Rooms/Study/Images/_images.list", "Study");
        particles->AddListToTask("particles:_particles.list", "");
        particles->ExecuteTask();
        sounds->AddListToTask("sounds:_sounds.list", "");
        sounds->ExecuteTask();
        anims->AddFileToTask("gamedata:_Locations/Rooms/Study/animations.ini", "Study");
        anims->LoadTasks();
        texts.loadFile("language:Text/Main.txt");
        gui->Load("gui:LoadingScreen.agui");
        gui->InitializeWidgets();
    }

    guitest::ScriptedInput source;
    std::unique_ptr<aInputServer> input;
    std::unique_ptr<aImageManager> images;
    std::unique_ptr<aSoundManager> sounds;
    std::unique_ptr<CParticleManager> particles;
    std::unique_ptr<CAnimManager> anims;
    aLocaleServer texts;
    std::unique_ptr<GUI::Server> gui;
};

// What the game looks up in the demo once it is loaded.
void expectDemoContent(DemoWorld& w) {
    struct Picture {
        const char* name;
        const char* list;
        int width, height;
    };
    const Picture pictures[] = {
        {"loading_back", "LoadingScreen", 1024, 768}, {"progress_bar", "LoadingScreen", 890, 16},
        {"progress_inlay", "LoadingScreen", 890, 16}, {"progress_left", "LoadingScreen", 24, 32},
        {"progress_right", "LoadingScreen", 24, 32},  {"number_plate", "LoadingScreen", 240, 150},
        {"night_street", "", 320, 240},               {"magnifier", "", 64, 64},
        {"Help_screen", "", 1024, 768},               {"credits_back", "", 1024, 768},
        {"sparkle", "Particles", 32, 32},             {"clock_strip", "Study", 512, 64},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(std::string(p.name) + ":" + p.list);
        const aImage* image = w.images->GetImage(p.name, p.list);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), p.width);
        EXPECT_EQ(image->GetHeight(), p.height);
    }

    for (const char* name : {"click", "pickup", "chime"}) {
        aSound* sound = w.sounds->GetSound(name, "");
        ASSERT_NE(sound, nullptr) << name;
        EXPECT_GE(sound->getLength(), 0.1f) << name;
        EXPECT_LE(sound->getLength(), 0.6f) << name;
    }

    aParticleSystem* sparkle = w.particles->GetParticle("sparkle");
    ASSERT_NE(sparkle, nullptr);
    EXPECT_NE(sparkle->GetTexture(), nullptr);

    aAnim* clock = w.anims->GetAnim("clock", "Study");
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->getFrameCount(), 8);
    EXPECT_EQ(clock->getFrameWidth(), 64);

    EXPECT_EQ(w.texts.getString("app_name"), u"Zentha");

    // The loading screen: its widgets, the fonts the driver asks for, the localised label.
    GUI::Widget* screen = w.gui->GetRoot()->FindChild("LoadingScreen", true);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetWidth(), 1024);
    EXPECT_EQ(screen->GetHeight(), 768);
    for (const char* name : {"ColoredInlay", "ProgressBorderLeft", "ProgressBorderRight", "LoadInvBack", "LoadInvText",
                             "InvNumber"}) {
        EXPECT_NE(screen->FindChild(name, true), nullptr) << name;
    }
    EXPECT_NE(w.gui->GetFont("blair"), nullptr);
    EXPECT_NE(w.gui->GetFont("main"), nullptr);
    if (GUI::Widget* label = screen->FindChild("LoadInvText", true)) {
        EXPECT_FALSE(label->GetText().empty());
        EXPECT_EQ(label->GetText(), w.texts.getString("loading_investigation"));
    }
}

// The relative paths of the regular files below a folder.
std::set<std::string> filesBelow(const std::string& root) {
    std::set<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) out.insert(fs::relative(entry.path(), root).string());
    }
    return out;
}

}  // namespace

TEST(DemoData, CommittedFilesLoadWithoutComplaint) {
    DemoWorld world(kCommitted);
    world.loadAll();
    expectDemoContent(world);
    EXPECT_EQ(demolint::missLines(world.log), demolint::Problems{}) << world.log;
}

TEST(DemoData, GeneratorOutputLoadsAndItsFontsKeepTheirPromises) {
    TempDir dir;
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(demogen::generate(dir.path(), demogen::kDefaultFontFolder, written, error)) << error;

    // Beside the generated files, the hand-written ones of the committed demo; every file the
    // committed lists name must come from the generator.
    std::set<std::string> generated;
    for (const std::string& path : written) generated.insert(fs::relative(path, dir.path()).string());
    for (const std::string& path : filesBelow(kCommitted)) {
        if (generated.count(path) != 0) continue;
        const fs::path target = fs::path(dir.path()) / path;
        fs::create_directories(target.parent_path());
        fs::copy_file(fs::path(kCommitted) / path, target);
    }
    // The generated settings (the fonts' descriptions) keep the format's traps out as the
    // hand-written ones do.
    EXPECT_EQ(demolint::formatTraps(dir.folder()), demolint::Problems{});
    DemoWorld world(dir.folder());
    world.loadAll();
    expectDemoContent(world);

    // The fonts: every character of its set has a glyph, every cell is a full line high (so
    // baselines line up), cells do not overlap and lie inside the texture, the blank advances,
    // and the glyphs are white with the coverage in alpha.
    struct FontCase {
        const char* path;
        std::u16string characters;
        float minHeight, maxHeight;  // the line, in pixels
    };
    std::u16string mainSet;
    for (char16_t c = 0x20; c <= 0x7E; ++c) mainSet += c;
    for (char16_t c = 0xC0; c <= 0xFF; ++c) {
        if (c != 0xD7 && c != 0xF7) mainSet += c;
    }
    for (char16_t c = 0x410; c <= 0x44F; ++c) mainSet += c;
    mainSet += u"\u0401\u0451";
    std::u16string blairSet = u" ";
    for (char16_t c = u'0'; c <= u'9'; ++c) blairSet += c;
    for (char16_t c = u'A'; c <= u'Z'; ++c) blairSet += c;
    for (char16_t c = u'a'; c <= u'z'; ++c) blairSet += c;
    const FontCase fonts[] = {
        {"fonts:Main.ini", mainSet, 18, 26},
        {"fonts:Note.ini", mainSet, 15, 22},
        {"fonts:Blair.ini", blairSet, 40, 52},
    };
    for (const FontCase& f : fonts) {
        SCOPED_TRACE(f.path);
        aFont font(f.path);
        const aImage* texture = font.getTexture();
        ASSERT_NE(texture, nullptr);
        const float line = font.getNativeHeight();
        EXPECT_GE(line, f.minHeight);
        EXPECT_LE(line, f.maxHeight);
        std::vector<aRect> cells;
        for (char16_t c : f.characters) {
            const aRect r = font.getCharRect(c);
            ASSERT_GT(r.width, 0) << "U+" << std::hex << static_cast<int>(c);
            EXPECT_EQ(r.height, line) << "U+" << std::hex << static_cast<int>(c);
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.x + r.width, texture->GetWidth());
            EXPECT_LE(r.y + r.height, texture->GetHeight());
            for (const aRect& other : cells) {
                const aRect both = r.Intersect(other);
                EXPECT_TRUE(both.width == 0 || both.height == 0) << "U+" << std::hex << static_cast<int>(c);
            }
            cells.push_back(r);
        }
        EXPECT_EQ(font.getCharRect(0x7F).width, 0);  // outside the set: no glyph
        EXPECT_GT(font.getTextSize(u"a a").x, font.getTextSize(u"aa").x);

        // "A" has ink, all of it white.
        const aRect a = font.getCharRect(u'A');
        int inked = 0;
        for (int y = a.y; y < a.y + a.height; ++y) {
            for (int x = a.x; x < a.x + a.width; ++x) {
                const uint32_t argb = texture->GetPixel(x, y);
                if ((argb >> 24) == 0) continue;
                ++inked;
                EXPECT_EQ(argb & 0xFFFFFFu, 0xFFFFFFu);
            }
        }
        EXPECT_GT(inked, 20);
    }
    EXPECT_EQ(demolint::missLines(world.log), demolint::Problems{}) << world.log;
}
