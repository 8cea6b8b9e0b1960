#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "a_application.h"
#include "gfx/a_graphserver.h"
#include "fuzz_pictures.h"
#include "fuzz_sounds.h"
#include "gfx/a_imagemanager.h"
#include "platform/pf_audio.h"
#include "platform/pf_recording_device.h"
#include "sound/a_sound.h"
#include "util/a_file.h"
#include "util/a_file_server.h"
#include "util/a_log.h"

namespace fs = std::filesystem;

namespace fuzz {
namespace {

struct State {
    std::string root;  // the private temporary folder holding the game folder
    std::string home;
    std::string log;
    std::unique_ptr<aFileServer> server;
    std::vector<std::string> roots;  // the extra roots, below the game folder
    std::unique_ptr<aApplication> application;
    std::unique_ptr<aGraphServer> graphics;
    platform::RecordingDevice* device = nullptr;  // owned by the graphics server
    std::unique_ptr<aSound> keepAlive;
    std::unique_ptr<aImageManager> pictures;
    std::set<std::string> written;  // files put by part lists, relative
};

State* g_state = nullptr;

void setRoots(aFileServer& server) {
    server.setHome(g_state->home);
    server.setAssign("gamedata", "home:");
    for (const std::string& name : g_state->roots) {
        server.setAssign(name.c_str(), ("home:" + name + "/").c_str());
    }
}

void cleanUp() {
    if (g_state == nullptr) return;
    clearLog();
    log_setCapture(nullptr);
    g_state->keepAlive.reset();
    g_state->pictures.reset();
    g_state->graphics.reset();
    g_state->application.reset();
    g_state->server.reset();
    file_clearArchiveCache();
    std::error_code ec;
    fs::remove_all(g_state->root, ec);
    delete g_state;
    g_state = nullptr;
}

}  // namespace

void init(std::initializer_list<const char*> extraRoots) {
    if (g_state != nullptr) return;
    g_state = new State;
    std::string pattern = (fs::temp_directory_path() / "zentha-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    g_state->root = pattern + "/";
    g_state->home = g_state->root + "Game/";
    fs::create_directories(g_state->home);
    for (const char* name : extraRoots) {
        fs::create_directories(g_state->home + name);
        g_state->roots.emplace_back(name);
    }
    g_state->server = std::make_unique<aFileServer>();
    setRoots(*g_state->server);
    log_setCapture(&g_state->log);
    std::atexit(cleanUp);
}

void initGraphics() {
    if (g_state->application) return;
    // The application brings a file server of its own, which takes over the roots.
    g_state->application = std::make_unique<aApplication>();
    setRoots(g_state->application->getFileServer());
    auto device = std::make_unique<platform::RecordingDevice>(1024, 768);
    g_state->device = device.get();
    g_state->graphics = std::make_unique<aGraphServer>(std::move(device), 1024, 768, false, true, false);
}

aGraphServer* graphics() {
    return g_state->graphics.get();
}

aImageManager& pictures() {
    if (!g_state->pictures) {
        auto put = [](const char* name, const unsigned char* bytes, size_t size) {
            putFile(name, {reinterpret_cast<const char*>(bytes), size});
        };
        put("Images/a.png", kPng, sizeof kPng);
        put("Images/b.jpg", kJpeg, sizeof kJpeg);
        put("Images/c.bmp", kBmp, sizeof kBmp);
        put("Images/d.jng", kJng, sizeof kJng);
        putFile("Images/_pictures.list", "a.png 8888 8888\nb.jpg 8888 8888\nc.bmp 8888 8888\nd.jng 8888 8888\n");
        g_state->pictures = std::make_unique<aImageManager>();
        g_state->pictures->LoadList("home:Images/_pictures.list", "list");
    }
    return *g_state->pictures;
}

void initSound(bool oggVorbis) {
    static bool done = false;
    if (done) return;
    done = true;
    platform::Audio::setOutput(platform::AudioOutput::None);
    // One sound held for the whole run keeps the sound library open, as a running game does;
    // otherwise every input would start and close it.
    g_state->keepAlive = std::make_unique<aSound>(kWav, sizeof kWav, 1.0f, "keep.wav");
    putFile("Sounds/a.wav", {reinterpret_cast<const char*>(kWav), sizeof kWav});
    if (oggVorbis) {
        putFile("Sounds/b.ogg", {reinterpret_cast<const char*>(kOgg), sizeof kOgg});
    } else {
        putFile("Sounds/b.ogg", {reinterpret_cast<const char*>(kWav), sizeof kWav});
    }
}

const std::string& home() {
    return g_state->home;
}

void putFile(const std::string& relative, std::string_view data) {
    const fs::path p = g_state->home + relative;
    std::error_code ec;
    // The file layer caches folder listings and archive look-ups: it only needs telling when a file
    // comes into being, not when one it knows changes its bytes.
    const bool existed = fs::exists(p, ec);
    if (!existed) {
        fs::create_directories(p.parent_path(), ec);
    }
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!existed) {
        file_noteDiskChange(p.string());
    }
}

void removeFile(const std::string& relative) {
    std::error_code ec;
    if (fs::remove(g_state->home + relative, ec)) {
        file_noteDiskChange(g_state->home + relative);
    }
}

void clearLog() {
    if (g_state == nullptr) return;
    // ZENTHA_FUZZ_LOG=1 shows what each input logged (for replaying one input).
    static const bool show = std::getenv("ZENTHA_FUZZ_LOG") != nullptr;
    if (show && !g_state->log.empty()) {
        std::fputs(g_state->log.c_str(), stderr);
    }
    g_state->log.clear();
}

namespace {

// What an input leaves in the objects that live for the whole run.
void endInput() {
    if (g_state == nullptr) return;
    clearLog();
    if (g_state->device != nullptr) {
        // The recording device keeps a line per call it was given; nothing here reads them.
        g_state->device->calls.clear();
    }
}

}  // namespace

const std::string& log() {
    return g_state->log;
}

std::vector<std::string_view> splitParts(const uint8_t* data, std::size_t size, std::size_t maxParts) {
    static constexpr std::string_view kSeparator = "\n====\n";
    std::vector<std::string_view> parts;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (parts.size() + 1 < maxParts) {
        const std::size_t at = rest.find(kSeparator);
        if (at == std::string_view::npos) break;
        parts.push_back(rest.substr(0, at));
        rest.remove_prefix(at + kSeparator.size());
    }
    parts.push_back(rest);
    return parts;
}

void putParts(const std::vector<std::string_view>& parts, const std::vector<std::string>& files) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& name = files[i];
        if (i + 1 < parts.size()) {
            putFile(name, parts[i + 1]);
            g_state->written.insert(name);
        } else if (g_state->written.erase(name) != 0) {
            removeFile(name);
        }
    }
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int result = fuzz::testOne(data, size);
    fuzz::endInput();
    return result;
}
