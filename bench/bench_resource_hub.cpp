// Loading a game data set through the resource hub, as the loading screen does (queue the lists,
// StartLoading, LoadStep until done; everything unloaded between runs, outside the time), against
// the sum of the raw times of the same files: each read into memory and decoded by the libraries the
// managers use (libspng, or the image decoders for other picture types, and then a texture on the
// same OpenGL device; samples and streams on the same audio device through libsndfile); no lists,
// tasks, weights or maps. Also the longest single LoadStep against the slowest single file.
//
// The data set: the folder named by ZENTHA_BENCH_DATA or by the first argument (a "GameData"
// folder), else the source tree's demo data.
#include <benchmark/benchmark.h>
#include <spng.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "a_application.h"
#include "bench_blocks.h"
#include "a_resmanager.h"
#include "gfx/a_advanimmanager.h"
#include "gfx/a_animmanager.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_image_decoders.h"
#include "gfx/a_image_header.h"
#include "gfx/a_imagemanager.h"
#include "gfx/a_particle.h"
#include "gfx/a_particlemanager.h"
#include "platform/pf_audio.h"
#include "platform/pf_render_device.h"
#include "sound/a_music.h"
#include "sound/a_music_manager.h"
#include "sound/a_sound_manager.h"
#include "util/a_log.h"
#include "util/a_options_file.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using platform::Audio;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// ---- the lists, as the game queues them ----

enum Kind { IMAGES, SOUNDS, MUSIC, PARTICLES, ANIMS, ADVANIMS };

struct ListFile {
    Kind kind;
    std::string path;  // below the data folder
    std::string name;  // the list name
};

// The lists of the whole game; the rooms' follow from the data set (roomLists).
const ListFile kLists[] = {
    {IMAGES, "Images/LoadingScreen/_images.list", "LoadingScreen"},
    {IMAGES, "Language/English/Images/LoadingScreen/_images.list", "LoadingScreen"},
    {IMAGES, "Images/Particles/_images.list", "Particles"},
    {IMAGES, "Images/NpcDialogs/_images.list", "NpcDialogs"},
    {IMAGES, "Language/English/Images/NpcDialogs/_images.list", "NpcDialogs"},
    {IMAGES, "Images/PhoneRings/_images.list", "PhoneRings"},
    {IMAGES, "Language/English/Images/PhoneRings/_images.list", "PhoneRings"},
    {IMAGES, "Images/_images.list", ""},
    {IMAGES, "Language/English/Images/_images.list", ""},
    {IMAGES, "Images/GamePanel/_images.list", "GamePanel"},
    {IMAGES, "Language/English/Images/GamePanel/_images.list", "GamePanel"},
    {IMAGES, "Images/Menu/_images.list", "Menu"},
    {IMAGES, "Language/English/Images/Menu/_images.list", "Menu"},
    {PARTICLES, "Particles/_particles.list", ""},
    {SOUNDS, "Sounds/_sounds.list", ""},
    {MUSIC, "Music/playlist.txt", ""},
    {SOUNDS, "Sounds/Ambient/_sounds.list", "Ambient"},
};

// The lists a room queues when it loads (those its folder has), for every room folder of the set
// (_Locations/<kind>/<room>/), under the room's name.
std::vector<ListFile> roomLists(const std::string& root) {
    std::vector<std::string> folders;
    std::error_code ec;
    for (const auto& kind : fs::directory_iterator(root + "_Locations", ec)) {
        if (!kind.is_directory()) continue;
        for (const auto& room : fs::directory_iterator(kind.path(), ec)) {
            if (room.is_directory()) folders.push_back(fs::relative(room.path(), root).generic_string() + "/");
        }
    }
    std::sort(folders.begin(), folders.end());
    std::vector<ListFile> lists;
    for (const std::string& folder : folders) {
        const std::string name = fs::path(folder.substr(0, folder.size() - 1)).filename().string();
        const std::string localised = "Language/English/" + folder;
        for (const ListFile& l : {ListFile{IMAGES, folder + "Images/_images.list", name},
                                  ListFile{IMAGES, localised + "Images/_images.list", name},
                                  ListFile{IMAGES, folder + "ImagesExt/_images.list", name},
                                  ListFile{IMAGES, localised + "ImagesExt/_images.list", name},
                                  ListFile{ANIMS, folder + "animations.ini", name},
                                  ListFile{ADVANIMS, folder + "AdvAnims/_animations.list", name},
                                  ListFile{PARTICLES, folder + "Particles/_particles.list", name},
                                  ListFile{SOUNDS, folder + "Sounds/_sounds.list", name}}) {
            lists.push_back(l);
        }
    }
    return lists;
}

struct RawFile {
    Kind kind;
    std::string path;
};

std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return lines;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, f) != nullptr) {
        std::string line = buffer;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    std::fclose(f);
    return lines;
}

std::string firstWord(const std::string& line) {
    return line.substr(0, line.find_first_of(" \t"));
}

// The hub's listener marks the time of every file it reports.
Clock::time_point g_fileMark;
Clock::duration g_slowestHubFile{};

void onHubFile(const char*) {
    const Clock::time_point now = Clock::now();
    g_slowestHubFile = std::max(g_slowestHubFile, now - g_fileMark);
    g_fileMark = now;
}

struct Setup {
    std::string root;
    std::vector<ListFile> lists;  // those the set has
    std::vector<RawFile> files;
    std::unique_ptr<aApplication> app;
    std::unique_ptr<aGraphServer> server;
    std::unique_ptr<CResManager> hub;
    std::unique_ptr<aMusic> audioKeeper;  // holds the audio device open between runs
    std::string log;

    Setup() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        const char* given = std::getenv("ZENTHA_BENCH_DATA");
        const fs::path demo = fs::path(ZENTHA_SOURCE_DIR) / "demo" / "GameData";
        root = given != nullptr && *given != '\0' ? std::string(given) : demo.string();
        if (root.back() != '/') root += '/';
        std::vector<ListFile> candidates(std::begin(kLists), std::end(kLists));
        for (ListFile& l : roomLists(root)) candidates.push_back(std::move(l));
        for (const ListFile& l : candidates) {
            const std::string path = root + l.path;
            if (!fs::exists(path)) continue;
            lists.push_back(l);
            const std::string folder = fs::path(path).parent_path().string() + "/";
            if (l.kind == ANIMS) {
                files.push_back({ANIMS, path});
                continue;
            }
            for (const std::string& line : readLines(path)) {
                switch (l.kind) {
                case IMAGES: files.push_back({IMAGES, folder + firstWord(line)}); break;
                case SOUNDS: files.push_back({SOUNDS, folder + firstWord(line)}); break;
                case MUSIC: files.push_back({MUSIC, folder + line}); break;
                case PARTICLES: files.push_back({PARTICLES, folder + firstWord(line) + ".psys"}); break;
                case ADVANIMS: files.push_back({ADVANIMS, folder + line + ".ini"}); break;
                case ANIMS: break;
                }
            }
        }
        log_setCapture(&log);
        app = std::make_unique<aApplication>();
        try {
            server = std::make_unique<aGraphServer>(1024, 768, false, true, "bench", 101, false, false);
        } catch (uint32_t code) {
            std::fprintf(stderr, "no OpenGL device (%x)\n%s", code, log.c_str());
            return;
        }
        hub = std::make_unique<CResManager>();
        hub->SetLoadedFileListener(onHubFile);
        static const uint8_t kSilence[] = {'R', 'I', 'F', 'F', 38, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                           16, 0, 0, 0, 1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0,
                                           2, 0, 16, 0, 'd', 'a', 't', 'a', 2, 0, 0, 0, 0, 0};
        audioKeeper = std::make_unique<aMusic>(kSilence, sizeof kSilence, "keeper.wav", 1.0f);
        std::fprintf(stderr, "data: %s (%zu lists, %zu files)\n", root.c_str(), lists.size(), files.size());
        log.clear();
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

// Prints what was logged, but for the notes of files queued again by the set's copies.
void reportLog() {
    Setup& s = setup();
    std::size_t start = 0;
    while (start < s.log.size()) {
        std::size_t end = s.log.find('\n', start);
        end = end == std::string::npos ? s.log.size() : end + 1;
        const std::string line = s.log.substr(start, end - start);
        if (line.find("Iterative adding file to task") == std::string::npos) std::fprintf(stderr, "%s", line.c_str());
        start = end;
    }
    s.log.clear();
}

// ---- through the hub ----

struct HubRun {
    Clock::duration total{};
    Clock::duration longestStep{};
    Clock::duration slowestFile{};  // from the step's start or the file before to the file's report
    int steps = 0;
};


// The list name of a copy of the set: copies after the first load the same files again under
// names of their own.
std::string copyName(const std::string& name, int copy) {
    return copy == 0 ? std::string(name) : std::string(name) + "#" + std::to_string(copy);
}

HubRun loadWithHub(int copies) {
    Setup& s = setup();
    CResManager& hub = *s.hub;
    HubRun run;
    const Clock::time_point start = Clock::now();
    hub.ClearTasks();
    for (int c = 0; c < copies; ++c) {
        for (const ListFile& l : s.lists) {
            const std::string path = s.root + l.path;
            const std::string name = copyName(l.name, c);
            switch (l.kind) {
            case IMAGES: hub.GetImageManager()->AddListToTask(path.c_str(), name.c_str()); break;
            case SOUNDS: hub.GetSoundManager()->AddListToTask(path.c_str(), name.c_str()); break;
            case MUSIC: hub.GetMusicManager()->AddListToTask(path.c_str(), name.c_str()); break;
            case PARTICLES: hub.GetParticleManager()->AddListToTask(path.c_str(), name.c_str()); break;
            case ANIMS: hub.GetAnimManager()->AddFileToTask(path.c_str(), name.c_str()); break;
            case ADVANIMS: hub.GetAdvAnimManager()->AddListToTask(path.c_str(), name.c_str()); break;
            }
        }
    }
    hub.StartLoading();
    g_slowestHubFile = Clock::duration{};
    while (!hub.IsDone()) {
        const Clock::time_point stepStart = Clock::now();
        g_fileMark = stepStart;
        hub.LoadStep();
        run.longestStep = std::max(run.longestStep, Clock::now() - stepStart);
        ++run.steps;
    }
    s.server->getDevice()->finish();
    run.total = Clock::now() - start;
    run.slowestFile = g_slowestHubFile;
    return run;
}

void unloadHub(int copies) {
    Setup& s = setup();
    CResManager& hub = *s.hub;
    for (int c = 0; c < copies; ++c) {
        for (const ListFile& l : s.lists) {
            const std::string path = s.root + l.path;
            const std::string name = copyName(l.name, c);
            switch (l.kind) {
            case IMAGES: hub.GetImageManager()->UnloadList(path.c_str(), name.c_str()); break;
            case SOUNDS: hub.GetSoundManager()->UnloadList(path.c_str(), name.c_str()); break;
            case MUSIC:
                for (const std::string& line : readLines(path)) {
                    hub.GetMusicManager()->UnloadFile(aMusicManager::TrackName(line).c_str(), name.c_str());
                }
                break;
            case PARTICLES: hub.GetParticleManager()->UnloadList(path.c_str(), name.c_str()); break;
            case ANIMS: hub.GetAnimManager()->UnloadFile(path.c_str(), name.c_str()); break;
            case ADVANIMS: hub.GetAdvAnimManager()->UnloadList(path.c_str(), name.c_str()); break;
            }
        }
    }
    const std::size_t left = hub.GetImageManager()->GetImageCount() + hub.GetSoundManager()->GetSoundCount() +
                             hub.GetMusicManager()->GetTrackCount() + hub.GetParticleManager()->GetCount() +
                             hub.GetAnimManager()->GetAnimCount() + hub.GetAdvAnimManager()->GetCount();
    if (left != 0) std::fprintf(stderr, "%zu resources left after unloading\n", left);
}

// ---- raw ----

std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    bytes.resize(static_cast<std::size_t>(size > 0 ? size : 0));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    return bytes;
}

void swapRedBlue(uint8_t* row, int width) {
    for (int x = 0; x < width; ++x) std::swap(row[x * 4], row[x * 4 + 2]);
}

// Decodes straight into the texture's own copy of its pixels.
class TextureTarget : public aImageTarget {
public:
    explicit TextureTarget(platform::RenderDevice& device) : m_device(device) {}
    uint32_t* reserve(int width, int height, std::size_t& pitch) override {
        texture = m_device.createTexture(width, height, platform::FORMAT_A8R8G8B8);
        if (texture == nullptr) return nullptr;
        pitch = static_cast<std::size_t>(texture->pitch) / 4;
        return reinterpret_cast<uint32_t*>(texture->pixels.data());
    }
    platform::Texture* texture = nullptr;

private:
    platform::RenderDevice& m_device;
};

platform::Texture* decodePng(platform::RenderDevice& device, const std::vector<uint8_t>& bytes) {
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, bytes.data(), bytes.size());
    spng_ihdr ihdr{};
    platform::Texture* texture = nullptr;
    if (spng_get_ihdr(ctx, &ihdr) == 0 &&
        spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) == 0) {
        const int width = static_cast<int>(ihdr.width);
        texture = device.createTexture(width, static_cast<int>(ihdr.height), platform::FORMAT_A8R8G8B8);
        spng_row_info info{};
        while (texture != nullptr && spng_get_row_info(ctx, &info) == 0) {
            uint8_t* row = texture->row(static_cast<int>(info.row_num));
            const int rc = spng_decode_row(ctx, row, static_cast<std::size_t>(width) * 4);
            if (ihdr.interlace_method == 0) swapRedBlue(row, width);
            if (rc != 0) break;
        }
    }
    spng_ctx_free(ctx);
    return texture;
}

struct RawRun {
    Clock::duration total{};
    Clock::duration slowestFile{};
};

// What the raw loads made, freed after the time is taken.
struct RawLoaded {
    std::vector<platform::Texture*> textures;
    std::vector<platform::AudioSample*> samples;
    std::vector<platform::AudioStream*> streams;
    std::vector<std::vector<uint8_t>> streamData;  // a stream reads its file's bytes while it is open

    void free(platform::RenderDevice& device) {
        for (platform::Texture* t : textures) device.releaseTexture(t);
        for (platform::AudioSample* sample : samples) {
            if (sample != nullptr) Audio::sampleFree(sample);
        }
        for (platform::AudioStream* stream : streams) {
            if (stream != nullptr) Audio::streamClose(stream);
        }
        *this = RawLoaded();
    }
};

platform::Texture* decodeImage(platform::RenderDevice& device, const std::string& path,
                               const std::vector<uint8_t>& bytes) {
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) {
        return decodePng(device, bytes);
    }
    TextureTarget target(device);
    if (image_decode(bytes.data(), bytes.size(), device.caps().maxTextureSize, target) == aImageError::None) {
        return target.texture;
    }
    if (target.texture != nullptr) device.releaseTexture(target.texture);
    return nullptr;
}

void loadRawFile(platform::RenderDevice& device, const RawFile& f, RawLoaded& loaded) {
    switch (f.kind) {
    case ANIMS: {
        aOptionsFile file(f.path.c_str());
        benchmark::DoNotOptimize(&file);
        break;
    }
    case PARTICLES:
    case ADVANIMS: {
        const std::vector<uint8_t> bytes = readFile(f.path);
        benchmark::DoNotOptimize(bytes.data());
        break;
    }
    case IMAGES: {
        const std::vector<uint8_t> bytes = readFile(f.path);
        if (platform::Texture* texture = decodeImage(device, f.path, bytes)) {
            device.uploadTexture(texture, 0, 0, texture->width, texture->height);
            loaded.textures.push_back(texture);
        }
        break;
    }
    case SOUNDS: {
        const std::vector<uint8_t> bytes = readFile(f.path);
        loaded.samples.push_back(Audio::sampleLoad(bytes.data(), bytes.size()));
        break;
    }
    case MUSIC:
        loaded.streamData.push_back(readFile(f.path));
        loaded.streams.push_back(Audio::streamOpen(loaded.streamData.back().data(), loaded.streamData.back().size(), true));
        break;
    }
}

RawRun loadRaw(int copies) {
    Setup& s = setup();
    platform::RenderDevice& device = *s.server->getDevice();
    RawLoaded loaded;
    RawRun run;
    for (int c = 0; c < copies; ++c) {
        for (const RawFile& f : s.files) {
            const Clock::time_point start = Clock::now();
            loadRawFile(device, f, loaded);
            const Clock::duration took = Clock::now() - start;
            run.total += took;
            run.slowestFile = std::max(run.slowestFile, took);
        }
    }
    const Clock::time_point start = Clock::now();
    device.finish();
    run.total += Clock::now() - start;
    loaded.free(device);
    return run;
}

// Each side alone.
void BM_Hub(benchmark::State& state) {
    Setup& s = setup();
    if (!s.hub) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    const int copies = static_cast<int>(state.range(0));
    loadWithHub(copies);
    unloadHub(copies);
    Clock::duration total{};
    for (auto _ : state) {
        total += loadWithHub(copies).total;
        state.PauseTiming();
        unloadHub(copies);
        state.ResumeTiming();
    }
    reportLog();
    state.counters["ms"] = ms(total) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Hub)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Raw(benchmark::State& state) {
    if (!setup().hub) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    const int copies = static_cast<int>(state.range(0));
    loadRaw(copies);
    Clock::duration total{};
    for (auto _ : state) {
        total += loadRaw(copies).total;
    }
    state.counters["ms"] = ms(total) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raw)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both sides in alternating blocks (one load each; which goes first changes every block), so that
// both see the same machine state; ratio = hub / raw per block, median and spread reported. The
// argument is the number of copies of the set loaded at once (more copies take several steps).
// over_bound counts the runs whose longest step took longer than the budget plus the slowest file
// of the raw run beside it; slowest_hub_file_ms is the slowest file as the hub loaded it.
void BM_HubAgainstRaw(benchmark::State& state) {
    Setup& s = setup();
    if (!s.hub) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    const int copies = static_cast<int>(state.range(0));
    loadWithHub(copies);  // warm the page cache and the device
    unloadHub(copies);
    loadRaw(copies);
    reportLog();
    Clock::duration longestStep{}, slowestFile{}, slowestHubFile{}, lastRawSlowest{}, lastHubStep{};
    int steps = 0;
    int overBound = 0;
    int blocks = 0;
    for (auto _ : state) {
        const benchblocks::Result r = benchblocks::alternate(
            9,
            [&] {
                const HubRun h = loadWithHub(copies);
                unloadHub(copies);
                longestStep = std::max(longestStep, h.longestStep);
                slowestHubFile = std::max(slowestHubFile, h.slowestFile);
                steps = std::max(steps, h.steps);
                lastHubStep = h.longestStep;
                if (++blocks % 2 == 0 && ms(lastHubStep) > CResManager::STEP_BUDGET_MS + ms(lastRawSlowest)) ++overBound;
                return std::chrono::duration<double>(h.total).count();
            },
            [&] {
                const RawRun raw = loadRaw(copies);
                slowestFile = std::max(slowestFile, raw.slowestFile);
                lastRawSlowest = raw.slowestFile;
                if (blocks % 2 == 1 && ms(lastHubStep) > CResManager::STEP_BUDGET_MS + ms(lastRawSlowest)) ++overBound;
                return std::chrono::duration<double>(raw.total).count();
            });
        benchblocks::report(state, r, "hub", "raw");
    }
    reportLog();
    state.counters["steps"] = steps;
    state.counters["longest_step_ms"] = ms(longestStep);
    state.counters["slowest_file_ms"] = ms(slowestFile);
    state.counters["slowest_hub_file_ms"] = ms(slowestHubFile);
    state.counters["over_bound"] = overBound;
    state.counters["files"] = static_cast<double>(s.files.size() * static_cast<std::size_t>(copies));
}
BENCHMARK(BM_HubAgainstRaw)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// What each file costs to load against the weight the loading step predicts it by: every file of
// the set's image, sound and music lists loaded alone through its manager (the median of five loads,
// unloaded between them), and per kind of file the time per million weight units (median and range
// over the files). The step's prediction holds when the kinds stand alike. With
// ZENTHA_BENCH_FILE_COSTS=1 every file's line is printed too (bytes, pixels from the header, weight,
// time).
void BM_FileCostsAgainstWeights(benchmark::State& state) {
    Setup& s = setup();
    if (!s.hub) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    const bool each = std::getenv("ZENTHA_BENCH_FILE_COSTS") != nullptr;
    for (auto _ : state) {
        std::map<std::string, std::vector<double>> perKind;  // "images png": us per million weight units
        for (const ListFile& l : s.lists) {
            aBaseManager* manager = l.kind == IMAGES   ? static_cast<aBaseManager*>(s.hub->GetImageManager())
                                    : l.kind == SOUNDS ? static_cast<aBaseManager*>(s.hub->GetSoundManager())
                                    : l.kind == MUSIC  ? static_cast<aBaseManager*>(s.hub->GetMusicManager())
                                                       : nullptr;
            if (manager == nullptr) continue;
            const std::string path = s.root + l.path;
            const std::string folder = fs::path(path).parent_path().string() + "/";
            for (const std::string& line : readLines(path)) {
                const std::string name = manager->ParseListLine(line.c_str());
                if (name.empty()) continue;
                const std::string file = folder + name;
                const float weight = manager->GetFileWeight(file.c_str());
                std::vector<double> times;
                for (int k = 0; k < 5; ++k) {
                    const Clock::time_point t0 = Clock::now();
                    manager->LoadFile(folder.c_str(), line.c_str(), l.name.c_str());
                    times.push_back(ms(Clock::now() - t0));
                    if (l.kind == MUSIC) {
                        manager->UnloadFile(aMusicManager::TrackName(line).c_str(), l.name.c_str());
                    } else {
                        manager->UnloadFile(name.c_str(), l.name.c_str());
                    }
                }
                const double taken = benchblocks::median(times);
                const std::string ext = fs::path(name).extension().string();
                const std::string kind = std::string(l.kind == IMAGES ? "images " : l.kind == SOUNDS ? "sounds " : "music ") + ext;
                if (weight > 0.0f) perKind[kind].push_back(taken * 1000.0 / (static_cast<double>(weight) / 1e6));
                if (each) {
                    const aImageHeader header = l.kind == IMAGES ? image_readFileHeader(file.c_str()) : aImageHeader{};
                    std::printf("%-8s %-44s %9ju bytes %5dx%-5d weight %12.0f  %8.3f ms\n", kind.c_str(), name.c_str(),
                                static_cast<uintmax_t>(fs::file_size(file)), header.width, header.height,
                                static_cast<double>(weight), taken);
                }
            }
        }
        std::printf("Load time per million weight units, by kind of file (the step predicts well when they agree):\n");
        for (const auto& [kind, values] : perKind) {
            const benchblocks::Summary v = benchblocks::summarise(values);
            std::printf("  %-14s %4zu files: %8.1f us (%.1f-%.1f)\n", kind.c_str(), values.size(), v.median, v.low,
                        v.high);
        }
        std::fflush(stdout);
    }
    reportLog();
}
BENCHMARK(BM_FileCostsAgainstWeights)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // A data folder may follow the benchmark's own options.
    if (argc > 1 && argv[1][0] != '-') {
        setenv("ZENTHA_BENCH_DATA", argv[1], 1);
        for (int i = 1; i + 1 < argc; ++i) argv[i] = argv[i + 1];
        --argc;
    }
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Resources, the audio user and the server go before the application.
    setup().hub.reset();
    setup().audioKeeper.reset();
    setup().server.reset();
    setup().app.reset();
    log_setCapture(nullptr);
    return 0;
}
