// The resource hub on a recording device and the sound layer's no-output clock: load weights,
// the order and size of the loading steps under the time budget (every file "takes" 30 ms of the
// hand-driven clock), the progress, and filled rectangles.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "a_application.h"
#include "a_resmanager.h"
#include "gfx/a_advanimmanager.h"
#include "gfx/a_animmanager.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "gfx/a_particle.h"
#include "gfx/a_particlemanager.h"
#include "gfx/image_fixtures.h"
#include "gfx/image_test_support.h"
#include "sound/a_music_manager.h"
#include "sound/a_sound_manager.h"
#include "sound/sound_fixtures.h"
#include "temp_dir.h"
#include "util/a_file.h"
#include "util/a_log.h"

using platform::AudioOutput;

namespace {

constexpr float kPng = 15.230181f;
// A picture by its pixels: no fewer than 2048 of them, each 0.6 and a little more in a picture of
// that size.
constexpr float kSmallPicture = 0.6f * 2048.0f * (1.0f + 2048.0f / 200000.0f);
constexpr float kSoundWav = 2.711985f;
constexpr float kMusicWav = 2.622646f;

class ResManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_setCapture(&log);
        auto owned = std::make_unique<SpriteDevice>();
        device = owned.get();
        server = std::make_unique<aGraphServer>(std::move(owned), 1024, 768, false, true, true);
        hub = std::make_unique<CResManager>();
    }
    void TearDown() override {
        hub.reset();
        server.reset();
        log_setCapture(nullptr);
        file_forgetDiskCache();
    }

    // Writes a file below the test's folder (its folders must exist) and gives its path.
    std::string put(const std::string& name, const fixtures::Bytes& bytes) {
        const std::string path = dir.folder() + name;
        EXPECT_TRUE(fixtures::writeFile(path, bytes)) << path;
        file_forgetDiskCache();
        return path;
    }
    std::string put(const std::string& name, const std::string& text) {
        return put(name, fixtures::Bytes(text.begin(), text.end()));
    }
    void folder(const std::string& name) { std::filesystem::create_directories(dir.folder() + name); }

    // Every file the managers report takes 30 ms; the names are noted for the current step.
    void timeFiles() {
        hub->SetLoadedFileListener([this](const char* name) {
            step += std::string(step.empty() ? "" : " ") + name;
            scope.clock.advanceMs(30);
        });
    }

    soundtest::OutputScope scope{AudioOutput::None};
    aApplication app;
    TempDir dir;
    std::string log;
    SpriteDevice* device = nullptr;
    std::unique_ptr<aGraphServer> server;
    std::unique_ptr<CResManager> hub;
    std::string step;
};

}  // namespace

TEST_F(ResManagerTest, WeightsByManagerAndExtension) {
    enum Kind { IMAGES, SOUNDS, MUSIC, PARTICLES };
    const struct {
        Kind kind;
        const char* name;
        uint32_t size;
        float weight;
    } rows[] = {
        {IMAGES, "small.png", 300, kPng * 1024},  // below the minimum size
        {IMAGES, "big.png", 5000, kPng * 5000},
        {IMAGES, "photo.jpg", 2000, 40.593037f * 2000},
        {IMAGES, "photo.jng", 2000, 126.943245f * 2000},
        {IMAGES, "flat.bmp", 1024, 17.62885f * 1024},
        {IMAGES, "upper.PNG", 300, 300},   // extensions compare exactly
        {IMAGES, "click.wav", 2000, 2000}, // another manager's type
        {SOUNDS, "click.ogg", 2000, 90.618645f * 2000},
        {SOUNDS, "click.mp3", 2000, 38.64535f * 2000},
        {SOUNDS, "click.wav", 10, kSoundWav * 1024},
        {SOUNDS, "click.flac", 2000, 2000},
        {MUSIC, "theme.ogg", 3000, 8.430028f * 3000},
        {MUSIC, "theme.mp3", 3000, 3000},
        {MUSIC, "theme.mp3", 10, 1024},
        {MUSIC, "theme.wav", 3000, kMusicWav * 3000},
        {PARTICLES, "fire.psys", 10, 1024},
        {PARTICLES, "fire.psys", 2000, 2000},
    };
    for (const auto& r : rows) {
        const std::string path = put(r.name, fixtures::Bytes(r.size, 0x55));
        aBaseManager* manager = r.kind == IMAGES   ? static_cast<aBaseManager*>(hub->GetImageManager())
                                : r.kind == SOUNDS ? static_cast<aBaseManager*>(hub->GetSoundManager())
                                : r.kind == MUSIC  ? static_cast<aBaseManager*>(hub->GetMusicManager())
                                                   : static_cast<aBaseManager*>(hub->GetParticleManager());
        EXPECT_FLOAT_EQ(manager->GetFileWeight(path.c_str()), r.weight) << r.name << " " << r.size;
    }
}

// One music track, three images in three lists, a few sounds, and one particle system, animation
// file and layered animation that need the images: queued as the game queues them.
TEST_F(ResManagerTest, StepsFollowTheBudget) {
    const struct {
        const char* what;
        int sounds;
        int soundFrames;                 // 16-bit mono: 80 frames stay below the minimum size
        std::vector<std::string> steps;  // the files loaded in each step; "+": the one-go queues
    } rows[] = {
        // The prediction ends the first step among the images; the last one, the sound and the
        // one-go queues fit in the second.
        {"the second step ends it", 1, 80, {"theme.wav a.png spark.png", "strip.png s0.wav +"}},
        // The prediction ends the first step among the images; the sounds follow the images in the
        // second and end past the budget, so the one-go queues wait for a third. The weights added
        // up step by step round above their total.
        {"sounds end late", 3, 2950, {"theme.wav a.png spark.png", "strip.png s0.wav s1.wav s2.wav", "+"}},
    };
    folder("Music");
    folder("Images/Particles");
    folder("Sounds");
    folder("Particles");
    folder("Rooms/Room1");
    put("Music/theme.wav", soundtest::wavSilence(0.01, 1, 8000));
    put("Music/playlist.txt", "theme.wav\n");
    const fixtures::Bytes png = fixtures::pngRGBA(fixtures::pattern(8, 4, true));
    ASSERT_LT(png.size(), 1024u);
    put("Images/a.png", png);
    put("Images/_images.list", "a.png 8888 8888\n");
    put("Images/Particles/spark.png", png);
    put("Images/Particles/_images.list", "spark.png 4444 8888\n");
    put("Rooms/Room1/strip.png", png);
    put("Rooms/Room1/_images.list", "strip.png 4444 8888\n");
    put("Rooms/Room1/animations.ini", "[Blink]\nTextureName = strip\nRectFirstSprite = 0 0 2 2\nFramesCount = 2\n");
    put("Rooms/Room1/Door.ini", "[_General_]\nAutoStart=1\n[_Play_]\nopen=(Fps=10)\n[open]\nFrame = (Rect=0 0 1 1)\n");
    put("Rooms/Room1/_advanims.list", "Door\n");
    put("Particles/sparkle.psys", "texture spark\nemit_per_sec 5\n");
    put("Particles/_particles.list", "sparkle\n");

    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        hub.reset();
        hub = std::make_unique<CResManager>();
        timeFiles();
        std::string sounds;
        std::vector<float> expected;  // gathered in image, sound, music order
        for (int i = 0; i < r.sounds; ++i) {
            const std::string name = "s" + std::to_string(i) + ".wav";
            const fixtures::Bytes wav = soundtest::encode(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000,
                                                          std::vector<int16_t>(static_cast<std::size_t>(r.soundFrames)));
            const uint32_t size = static_cast<uint32_t>(wav.size());
            put("Sounds/" + name, wav);
            sounds += name + " 0.5\n";
            expected.push_back(kSoundWav * static_cast<float>(std::max<uint32_t>(size, 1024)));
        }
        expected.insert(expected.begin(), 3, kSmallPicture);
        expected.push_back(kMusicWav * 1024);
        put("Sounds/_sounds.list", sounds);

        hub->GetImageManager()->AddListToTask((dir.folder() + "Images/_images.list").c_str(), "");
        hub->GetImageManager()->AddListToTask((dir.folder() + "Images/Particles/_images.list").c_str(), "particles");
        hub->GetImageManager()->AddListToTask((dir.folder() + "Rooms/Room1/_images.list").c_str(), "Room1");
        hub->GetSoundManager()->AddListToTask((dir.folder() + "Sounds/_sounds.list").c_str(), "");
        hub->GetMusicManager()->AddListToTask((dir.folder() + "Music/playlist.txt").c_str(), "");
        hub->GetParticleManager()->AddListToTask((dir.folder() + "Particles/_particles.list").c_str(), "");
        hub->GetAnimManager()->AddFileToTask((dir.folder() + "Rooms/Room1/animations.ini").c_str(), "Room1");
        hub->GetAdvAnimManager()->AddListToTask((dir.folder() + "Rooms/Room1/_advanims.list").c_str(), "Room1");

        hub->StartLoading();
        ASSERT_EQ(std::vector<float>(hub->GetWeights().begin(), hub->GetWeights().end()), expected);
        float total = 0.0f;
        for (float w : expected) total += w;
        EXPECT_EQ(hub->GetTotalWeight(), total);
        EXPECT_EQ(hub->GetProgress(), 0.0f);

        std::vector<std::string> steps;
        std::size_t consumed = 0;  // each file advances the progress by the weight at the head
        float headSum = 0.0f;
        float last = 0.0f;
        while (!hub->IsDone() && steps.size() < 10) {
            step.clear();
            const std::size_t particlesBefore = hub->GetParticleManager()->GetCount();
            hub->LoadStep();
            if (hub->GetParticleManager()->GetCount() != particlesBefore) {
                step += step.empty() ? "+" : " +";
            }
            for (std::size_t n = expected.size() - hub->GetWeights().size(); consumed < n; ++consumed) {
                headSum += expected[consumed];
            }
            const float progress = hub->GetProgress();
            EXPECT_FLOAT_EQ(progress, headSum / total) << step;
            EXPECT_GE(progress, last) << step;
            last = progress;
            steps.push_back(step);
        }
        EXPECT_EQ(steps, r.steps);
        EXPECT_EQ(hub->GetProgress(), 1.0f);
        EXPECT_TRUE(hub->IsDone());

        // The one-go queues found the images loaded before them.
        aParticleSystem* sparkle = hub->GetParticle("sparkle", "");
        ASSERT_NE(sparkle, nullptr);
        EXPECT_NE(sparkle->GetTexture(), nullptr);
        EXPECT_TRUE(hub->GetAnimManager()->HasAnim("blink", "Room1"));
        EXPECT_TRUE(hub->GetAdvAnimManager()->IsAnimLoaded("door", "Room1"));
        EXPECT_TRUE(hub->GetSoundManager()->HasSound("s0", ""));
        EXPECT_EQ(hub->GetMusicManager()->FindTrack("theme", ""), 0);
        for (const char* failure : {"rror", "Cannot", "not exist", "Unknown", "invalid"}) {
            EXPECT_EQ(log.find(failure), std::string::npos) << log;
        }
    }
}

// Nothing with a weight queued: complete from the start, and done in the first step.
TEST_F(ResManagerTest, NothingWeighedIsComplete) {
    folder("Particles");
    put("Particles/fire.psys", "emit_per_sec 12\n");
    put("Particles/_particles.list", "fire\n");
    put("animations.ini", "[Idle]\nTextureName = nothere\nRectFirstSprite = 0 0 2 2\nFramesCount = 1\n");
    const struct {
        const char* what;
        bool particle;
        bool animation;
    } rows[] = {{"nothing", false, false}, {"a particle", true, false}, {"an animation file", false, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        hub.reset();
        hub = std::make_unique<CResManager>();
        if (r.particle) {
            hub->GetParticleManager()->AddListToTask((dir.folder() + "Particles/_particles.list").c_str(), "");
        }
        if (r.animation) {
            hub->GetAnimManager()->AddFileToTask((dir.folder() + "animations.ini").c_str(), "");
        }
        hub->StartLoading();
        EXPECT_EQ(hub->GetTotalWeight(), 0.0f);
        EXPECT_EQ(hub->GetProgress(), 1.0f);
        EXPECT_FALSE(hub->IsDone());
        hub->LoadStep();
        EXPECT_TRUE(hub->IsDone());
        EXPECT_EQ(hub->GetProgress(), 1.0f);
        EXPECT_EQ(hub->GetParticleManager()->GetCount(), r.particle ? 1u : 0u);
        EXPECT_TRUE(hub->GetParticleManager()->GetTask().empty());
        EXPECT_TRUE(hub->GetAnimManager()->GetTasks().empty());
    }
}

TEST_F(ResManagerTest, FilledRectangle) {
    EXPECT_EQ(hub->GetFillImage().GetPixel(0, 0), 0xFFFFFFFFu);
    hub->DrawFilledRect(aVector2{100.0f, 50.0f}, 40.0f, 10.0f, 0x80FF0000u, 0.5f);
    ASSERT_EQ(device->sprites.size(), 1u);
    const platform::SpriteDraw& s = device->sprites[0].draw;
    EXPECT_EQ(s.srcWidth, 1.0f);
    EXPECT_EQ(s.srcHeight, 1.0f);
    EXPECT_EQ(s.scaleX, 40.0f);
    EXPECT_EQ(s.scaleY, 10.0f);
    EXPECT_EQ(s.x, 100.0f);
    EXPECT_EQ(s.y, 50.0f);
    EXPECT_EQ(s.angle, 0.5f);
    EXPECT_EQ(s.color, 0x80FF0000u);
    // Turned about the rectangle's middle.
    EXPECT_EQ(s.centerX, 20.0f);
    EXPECT_EQ(s.centerY, 5.0f);
}

TEST_F(ResManagerTest, LoadedFilesWithoutHubAreOnlyLogged) {
    std::vector<std::string> names;
    hub->SetLoadedFileListener([&](const char* name) { names.emplace_back(name); });
    CResManager::OnFileLoaded("a.png");
    EXPECT_EQ(names, std::vector<std::string>{"a.png"});
    hub.reset();
    log.clear();
    CResManager::OnFileLoaded("b.png");
    EXPECT_NE(log.find("getSingleton"), std::string::npos) << log;
}
