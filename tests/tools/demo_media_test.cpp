// The demo's generated media: the generator writes the same bytes on every run, its writers make
// files the engine's own readers take, and every media file of the demo (music and its playlist,
// the sounds the game plays by name, the menu's ambience, videos, splash screens, comic pages, the
// card, the Flash movie) loads through the engine with no complaint in the log.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../gui/gui_test_support.h"
#include "Shell/SplashManager.h"
#include "demo_lint.h"
#include "demogen.h"
#include "demogen_media.h"
#include "gfx/a_image.h"
#include "gfx/a_image_pixels.h"
#include "sound/a_ambient_sound.h"
#include "sound/a_music_manager.h"
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"
#include "temp_dir.h"
#include "util/a_file.h"
#include "util/a_log.h"
#include "video/a_flash_player.h"
#include "video/a_theora_video.h"

namespace fs = std::filesystem;

namespace {

const std::string kCommitted = demolint::committedDemo();

// Every sound the game looks up by name in the unnamed sound list.
const char* const kNamedSounds[] = {
    "test_volume",        "object_click_good",   "pick_quest_item",    "pick_item_on_cursor", "found_clue",
    "found_inv_card",     "object_click_bad",    "message_appear",     "show_hint",           "show_tip",
    "inventory_item_put", "inventory_item_take", "dialog_show",        "closeup_zoomin",      "closeup_zoomout",
    "location_completed", "investigation_completed", "phone_ring",
};

const char* const kTracks[] = {"zentha_main_title", "zentha_presidio", "zentha_demo_investigation"};

// The lines of the log with a reader's complaint in them.
std::string complaints(const std::string& log) {
    std::string out;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        const bool noOutput = line.find("Initialization failed, forcing no sound!") != std::string::npos;
        for (const char* word : {"Cannot", "cannot", "Error", "error", "Unknown", "not found", "not exist", "failed",
                                 "invalid", "Bad ", "cut short", "no frames", "Not "}) {
            if (!noOutput && line.find(word) != std::string::npos) {
                out += line + "\n";
                break;
            }
        }
        start = end + 1;
    }
    return out;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> filesBelow(const std::string& root) {
    std::set<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) out.insert(fs::relative(entry.path(), root).string());
    }
    return out;
}

// Length in seconds and channel count of a sound file, through libsndfile.
struct SoundInfo {
    double seconds = 0;
    int rate = 0;
    int format = 0;
};

SoundInfo soundInfo(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) return {};
    sf_close(f);
    return {static_cast<double>(info.frames) / info.samplerate, info.samplerate, info.format};
}

// Frames a clip gives when played through once.
int framesOf(aTheoraVideo& video) {
    int frames = 0;
    while (video.IsOpen() && frames < 1000) {
        if (video.DecodeFrame()) ++frames;
    }
    return frames;
}

// Checks every media file of a demo folder through the engine.
void expectMediaLoad(const std::string& root) {
    demolint::DemoEngine w(root);

    // Music: the playlist names each track, each a loop of a few seconds that the manager takes.
    {
        aMusicManager music(false);
        music.LoadList("music:playlist.txt", "");
        EXPECT_EQ(music.GetTrackCount(), std::size(kTracks));
        for (const char* track : kTracks) {
            SCOPED_TRACE(track);
            EXPECT_GE(music.FindTrack(track, ""), 0);
            const SoundInfo info = soundInfo(root + "GameData/Music/" + track + ".ogg");
            EXPECT_EQ(info.format, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
            EXPECT_GE(info.seconds, 3.0);
            EXPECT_LE(info.seconds, 12.0);
        }
    }

    // The sounds the game plays by name, each short; the main menu's ambience with its own list.
    aSoundManager sounds;
    sounds.LoadList("sounds:_sounds.list", "");
    for (const char* name : kNamedSounds) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(sounds.HasSound(name, ""));
        EXPECT_GE(sounds.GetSound(name, "")->getLength(), 0.1f);
        EXPECT_LE(sounds.GetSound(name, "")->getLength(), 2.0f);
    }
    {
        aAmbientSoundSystem ambience;
        ambience.CreateResLoadingLists("sounds:main_menu_ambient.ini", "ambients:_sounds.list", &sounds);
        ASSERT_EQ(ambience.GetEntries().size(), 2u);
        sounds.ExecuteTask();
        ambience.CreateSounds();
        for (const aAmbientSoundEntry& e : ambience.GetEntries()) EXPECT_NE(e.clone, nullptr) << e.name;
        EXPECT_TRUE(ambience.GetEntries().front().loop);
        ambience.Release();
        aAmbientSoundSystem::UnloadUnusedSounds(&sounds);
    }

    // The main menu's videos: the background's size, four frames each.
    for (const char* scene : {"night", "morning", "day", "evening"}) {
        SCOPED_TRACE(scene);
        aTheoraVideo video;
        ASSERT_TRUE(video.Open((std::string("video:main_menu_") + scene + ".ogv").c_str(), false));
        EXPECT_EQ(video.GetWidth(), 1024u);
        EXPECT_EQ(video.GetHeight(), 768u);
        EXPECT_EQ(framesOf(video), 4);
    }

    // The splash screens: a picture that a skip ends, then a video that a skip ends with the whole
    // sequence, together under four seconds; both load.
    {
        SplashManager splash("home:SplashScr/settings.ini");
        const std::vector<SplashEntry>& entries = splash.GetEntries();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_FALSE(entries[0].video);
        EXPECT_EQ(entries[0].skip, 1);
        EXPECT_TRUE(entries[1].video);
        EXPECT_EQ(entries[1].skip, 2);
        float total = 0;
        for (const SplashEntry& e : entries) total += e.fadeInTime + e.showTime + e.fadeOutTime;
        EXPECT_GT(total, 2.0f);
        EXPECT_LT(total, 4.0f);
        aImage picture(entries[0].image.c_str(), A_FORMAT_A4R4G4B4, A_FORMAT_A8R8G8B8);
        EXPECT_EQ(picture.GetWidth(), 512);
        aTheoraVideo video;
        ASSERT_TRUE(video.Open(entries[1].image.c_str(), false));
        EXPECT_EQ(video.GetWidth(), 512u);
        EXPECT_EQ(framesOf(video), 8);
    }

    // The comic's pages fill the window; the card is a JNG picture.
    for (const char* page : {"language:Comics/demo_p1.jpg", "language:Comics/demo_p2.jpg"}) {
        aImage picture(page, A_FORMAT_A4R4G4B4, A_FORMAT_A8R8G8B8);
        EXPECT_EQ(picture.GetWidth(), 1024) << page;
        EXPECT_EQ(picture.GetHeight(), 768) << page;
    }
    const char* const cardPath = "gamedata:_Locations/Global/InvCards/Images/InvCards/Ledger.jng";
    uint32_t cardSize = 0;
    const std::unique_ptr<unsigned char[]> cardBytes(file_readFullAndMalloc(cardPath, cardSize));
    ASSERT_TRUE(cardBytes != nullptr && cardSize > 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cardBytes.get()), 8), std::string("\x8BJNG\r\n\x1A\n", 8));
    aImage card(cardPath, A_FORMAT_A4R4G4B4, A_FORMAT_A8R8G8B8);
    EXPECT_EQ(card.GetWidth(), 480);
    EXPECT_EQ(card.GetHeight(), 340);

    // The movie: two seconds by its header, which the stand-in player plays.
    aFlashPlayer movie;
    ASSERT_TRUE(movie.load("flash:intro.swf", 1024, 768));
    EXPECT_EQ(movie.getMovieWidth(), 1024);
    EXPECT_EQ(movie.getMovieHeight(), 768);
    EXPECT_FLOAT_EQ(static_cast<float>(movie.getTotalFrames()) / movie.getFrameRate(), 2.0f);

    EXPECT_EQ(complaints(w.log), "") << w.log;
}

}  // namespace

TEST(DemoMedia, TwoRunsOfTheGeneratorWriteTheSameBytes) {
    TempDir first, second;
    std::vector<std::string> writtenFirst, writtenSecond;
    std::string error;
    ASSERT_TRUE(demogen::generate(first.path(), demogen::kDefaultFontFolder, writtenFirst, error)) << error;
    ASSERT_TRUE(demogen::generate(second.folder(), demogen::kDefaultFontFolder, writtenSecond, error)) << error;

    // What it reports is what it wrote, and nothing twice.
    std::set<std::string> reported;
    for (const std::string& path : writtenFirst) reported.insert(fs::relative(path, first.path()).string());
    EXPECT_EQ(reported.size(), writtenFirst.size());
    const std::set<std::string> files = filesBelow(first.path());
    EXPECT_EQ(reported, files);
    ASSERT_EQ(filesBelow(second.path()), files);
    for (const std::string& path : files) {
        EXPECT_TRUE(readFile(first.folder() + path) == readFile(second.folder() + path)) << path;
    }
}

TEST(DemoMedia, CommittedMediaLoadWithoutComplaint) {
    expectMediaLoad(kCommitted);
}

TEST(DemoMedia, GeneratedMediaLoadWithoutComplaint) {
    TempDir dir;
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(demogen::generate(dir.path(), demogen::kDefaultFontFolder, written, error)) << error;
    // The hand-written settings beside the generated files.
    for (const char* path : {"SplashScr/settings.ini", "GameData/Sounds/main_menu_ambient.ini"}) {
        fs::copy_file(kCommitted + path, dir.folder() + path, fs::copy_options::overwrite_existing);
    }
    expectMediaLoad(dir.folder());
}

// The JNG writer's picture comes back through the engine's reader: the size from JHDR and the
// colours of the JPEG stream within what the compression changes.
TEST(DemoMedia, JngCardsReadBackThroughTheEngine) {
    demogen::Canvas canvas(96, 64);
    const demogen::Rgba quarters[] = {{200, 40, 40, 255}, {40, 180, 60, 255}, {30, 50, 210, 255}, {240, 230, 200, 255}};
    for (int q = 0; q < 4; ++q) canvas.fillRect((q % 2) * 48, (q / 2) * 32, 48, 32, quarters[q]);
    TempDir dir;
    std::string error;
    const std::string path = dir.folder() + "card.jng";
    ASSERT_TRUE(demogen::writeJng(path, canvas, 90, error)) << error;
    EXPECT_FALSE(demogen::writeJng(dir.folder() + "missing/card.jng", canvas, 90, error));
    EXPECT_NE(error.find("missing/card.jng"), std::string::npos);

    const std::vector<uint8_t> bytes = readFile(path);
    ASSERT_GT(bytes.size(), 8u + 12 + 13 + 12 + 12);
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "JHDR");
    EXPECT_EQ(std::string(bytes.end() - 8, bytes.end() - 4), "IEND");

    std::string log;
    log_setCapture(&log);
    {
        aApplication app;
        aGraphServer graphics(std::make_unique<guitest::DrawRecorder>(), 1024, 768, false, true, true);
        aImage picture(path.c_str(), A_FORMAT_A4R4G4B4, A_FORMAT_A8R8G8B8);
        ASSERT_EQ(picture.GetWidth(), 96);
        ASSERT_EQ(picture.GetHeight(), 64);
        for (int q = 0; q < 4; ++q) {
            const uint32_t argb = picture.GetPixel((q % 2) * 48 + 24, (q / 2) * 32 + 16);
            const demogen::Rgba& c = quarters[q];
            EXPECT_NEAR(static_cast<int>((argb >> 16) & 0xFF), c.r, 8) << q;
            EXPECT_NEAR(static_cast<int>((argb >> 8) & 0xFF), c.g, 8) << q;
            EXPECT_NEAR(static_cast<int>(argb & 0xFF), c.b, 8) << q;
            EXPECT_EQ(argb >> 24, 0xFFu) << q;
        }
    }
    log_setCapture(nullptr);
    EXPECT_EQ(complaints(log), "") << log;
}

// The header-only movie reads back with its size, rate and frame count, whatever bit count its
// frame rectangle needs.
TEST(DemoMedia, HeaderOnlyMoviesReadBack) {
    struct Case {
        int width, height, fps, frames;
    };
    const Case cases[] = {{1024, 768, 12, 24}, {1, 1, 1, 1}, {800, 600, 30, 300}, {4000, 100, 24, 65535}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::vector<uint8_t> movie = demogen::encodeSwfHeaderOnly(c.width, c.height, c.fps, c.frames);
        aSwfHeader header;
        ASSERT_TRUE(swf_readHeader(movie.data(), movie.size(), header));
        EXPECT_EQ(header.signature, 'F');
        EXPECT_EQ(header.fileLength, movie.size());
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        EXPECT_FLOAT_EQ(header.frameRate, static_cast<float>(c.fps));
        EXPECT_EQ(header.frameCount, c.frames);
        // The End tag closes the file.
        EXPECT_EQ(movie[movie.size() - 2], 0);
        EXPECT_EQ(movie[movie.size() - 1], 0);
    }
}

// The Vorbis writer fixes the stream's serial number, which libsndfile draws at random, and leaves
// pages whose checksums libsndfile still accepts.
TEST(DemoMedia, VorbisLoopsCarryAFixedSerialAndValidPages) {
    TempDir dir;
    std::vector<float> samples(22050);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(static_cast<float>(i) * 0.1f);
    std::string error;
    const std::string a = dir.folder() + "a.ogg", b = dir.folder() + "b.ogg";
    ASSERT_TRUE(demogen::writeOggVorbis(a, samples, 22050, 0.2, error)) << error;
    ASSERT_TRUE(demogen::writeOggVorbis(b, samples, 22050, 0.2, error)) << error;
    const std::vector<uint8_t> bytes = readFile(a);
    EXPECT_TRUE(bytes == readFile(b));
    int pages = 0;
    for (std::size_t at = 0; at + 27 <= bytes.size();) {
        ASSERT_EQ(std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4), "OggS");
        const uint32_t serial = bytes[at + 14] | (bytes[at + 15] << 8) | (bytes[at + 16] << 16) |
                                (static_cast<uint32_t>(bytes[at + 17]) << 24);
        EXPECT_EQ(serial, 0x5A3E7A00u);
        std::size_t body = 0;
        for (std::size_t i = 0; i < bytes[at + 26]; ++i) body += bytes[at + 27 + i];
        at += 27 + bytes[at + 26] + body;
        ++pages;
    }
    EXPECT_GE(pages, 3);
    const SoundInfo info = soundInfo(a);
    EXPECT_NEAR(info.seconds, 1.0, 0.01);
    EXPECT_EQ(info.rate, 22050);

    // Bytes that are not whole pages are refused, not read past.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 40);
    EXPECT_FALSE(demogen::setOggSerial(cut, 1));
    std::vector<uint8_t> junk = {'O', 'g', 'g', 'X'};
    EXPECT_FALSE(demogen::setOggSerial(junk, 1));
}
