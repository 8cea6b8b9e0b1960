#include "room_values_walk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

#include "../../gui/gui_test_support.h"
#include "Dialogs/CInGameInterface.h"
#include "Personages/CPersonagesManager.h"
#include "Rooms/Base/CRoomBase.h"
#include "Rooms/CRoomsManager.h"
#include "Rooms/Common/CInvCards.h"
#include "Rooms/Common/CInvDockets.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Shell/CGameIni.h"
#include "Shell/cMain.h"
#include "a_application.h"
#include "a_resmanager.h"
#include "cValueProbe.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "gfx/a_particlemanager.h"
#include "a_input_server.h"
#include "items/CSpyItem.h"
#include "items/CSpyItemManager.h"
#include "platform/pf_audio.h"
#include "sound/a_sound_manager.h"
#include "shared_media_standins.h"
#include "source_text.h"
#include "temp_dir.h"
#include "util/a_file.h"
#include "util/a_file_server.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_string_list.h"

namespace roomwalk {

namespace {

namespace fs = std::filesystem;

const std::string kDemo = std::string(ZENTHA_TEST_DATA) + "/../../demo/";
const std::string kInvestigation = "Demo";
const std::string kFolder = "gamedata:_Investigations/Demo/";
// The two common rooms, added with their own folders as the game adds them.
const char* const kCommonRooms[] = {"GlobalMap", "InvCards"};

bool isCommon(const std::string& room) { return room == kCommonRooms[0] || room == kCommonRooms[1]; }
std::string folderOf(const std::string& room) {
    return isCommon(room) ? "gamedata:_Locations/Global/" + room + "/" : kFolder + room + "/";
}

// ---- the world: the demo investigation as the game loads it, its rooms and personages

class DemoWorld {
public:
    DemoWorld() {
        log_setCapture(&log);
        platform::Audio::setOutput(platform::AudioOutput::None);
        aFileServer& files = app.getFileServer();
        files.setHome(kDemo);
        DeclareGameRoots(files, "English");
        file_forgetDiskCache();
        graphics =
            std::make_unique<aGraphServer>(std::make_unique<guitest::DrawRecorder>(), 1024, 768, false, true, true);
        input = std::make_unique<aInputServer>(source);
        hub = std::make_unique<CResManager>();
        hub->GetParticleManager()->SetImageManager(hub->GetImageManager(), "Particles");
        gui = std::make_unique<guitest::TestServer>(hub->GetImageManager(), hub->GetSoundManager());
        gameIni.language = "English";
        gameIni.ambient = false;
        rooms.Init(&personages, &ui);
    }
    ~DemoWorld() {
        rooms.ClearRooms();
        loadedAgain.clear();
        personages.Clear();
        gui.reset();
        hub.reset();
        input.reset();
        graphics.reset();
        platform::Audio::setOutput(platform::AudioOutput::Device);
        log_setCapture(nullptr);
        file_forgetDiskCache();
    }
    DemoWorld(const DemoWorld&) = delete;
    DemoWorld& operator=(const DemoWorld&) = delete;

    // The shared lists, every room, the personages and their scripts; false (with the reason in
    // `problem`) when the investigation cannot be put together.
    bool load();
    // The room made again from its files (load, after-load initialisation, reset) in place of the
    // shipped one, which is put back afterwards; the room made again stays alive until the world
    // goes (the personages may hold its items). Null when the room was not made.
    CRoomBase* loadAgain(const std::string& room);
    void finishLoading() {
        hub->StartLoading();
        for (int i = 0; i < 100000 && !hub->IsDone(); ++i) hub->LoadStep();
        hub->ClearTasks();
    }

    std::string log;
    std::string problem;
    aApplication app;
    std::unique_ptr<aGraphServer> graphics;
    TempDir temp;
    guitest::ScriptedInput source;
    std::unique_ptr<aInputServer> input;
    std::unique_ptr<CResManager> hub;
    std::unique_ptr<guitest::TestServer> gui;
    CGameIni gameIni;
    CPersonagesManager personages;
    CInGameInterface ui;
    CRoomsManager rooms;
    aOptionsFile settings;
    CInvDockets* box = nullptr;
    CInvCards* cards = nullptr;
    std::vector<std::shared_ptr<CRoomBase>> loadedAgain;
};

bool DemoWorld::load() {
    CResManager& h = *hub;
    h.GetImageManager()->AddListToTask("images:Particles/_images.list", "Particles");
    h.GetImageManager()->AddListToTask("images:_images.list", "");
    h.GetParticleManager()->AddListToTask("particles:_particles.list", "");
    h.GetSoundManager()->AddListToTask("sounds:_sounds.list", "");
    // The fonts of the menus' and the loading screen's layouts, which the game has read before the
    // rooms of a new game load.
    for (const char* file : {"index.agui", "LoadingScreen.agui"}) {
        std::ifstream in(kDemo + "GameData/Language/English/GUI/" + file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string layout = text.str();
        const std::size_t fonts = layout.find("fontlist");
        const std::size_t fontsEnd = layout.find('}', fonts);
        if (fonts != std::string::npos && fontsEnd != std::string::npos) gui->load(layout.substr(fonts, fontsEnd + 1 - fonts));
    }
    for (const char* name : kCommonRooms) {
        if (!rooms.AddRoom(name, "", folderOf(name))) problem += std::string("no room ") + name + "; ";
    }
    aStringList list;
    list.LoadFile((kFolder + "_rooms.list").c_str());
    for (const std::string& name : list.lines()) {
        if (!rooms.AddRoom(name, kInvestigation, folderOf(name))) problem += "no room " + name + "; ";
    }
    finishLoading();
    if (!h.IsDone()) problem += "the resources did not finish loading; ";
    standInsForSharedMedia(*hub, kDemo, temp.folder() + "shared/");
    h.GetLocaleServer()->loadFile("language:Text/Main.txt");
    h.GetLocaleServer()->loadFile("language:_Investigations/Demo/investigation.txt", kInvestigation.c_str());

    settings.load((kFolder + "_investigation.ini").c_str());
    personages.CreatePersonages(settings, &ui, &rooms);
    personages.LoadGlobalMapAi(kFolder + "GlobalMap.AI/", "GlobalMap");
    personages.LoadPersonagesAi(kFolder, kInvestigation);
    box = dynamic_cast<CInvDockets*>(rooms.GetRoom(settings.getSectionKey("Main", "InvDocketsRoom")));
    cards = dynamic_cast<CInvCards*>(rooms.GetRoom("InvCards"));
    if (box == nullptr || cards == nullptr) {
        problem += "no evidence box or no cards room; ";
        return false;
    }
    for (const char* name : kCommonRooms) rooms.AfterLoadInitRoom(name, box, cards);
    rooms.AfterLoadInitRooms(kFolder, box, cards);
    personages.ResetPersonages(false);
    for (auto& [name, room] : rooms.GetRooms()) room->Reset();
    return problem.empty();
}

CRoomBase* DemoWorld::loadAgain(const std::string& name) {
    CRoomsManager::RoomMap& map = rooms.GetRooms();
    const auto found = map.find(name);
    if (found == map.end()) return nullptr;
    const std::shared_ptr<CRoomBase> shipped = found->second;
    map.erase(found);
    CRoomBase* room = nullptr;
    if (rooms.AddRoom(name, isCommon(name) ? "" : kInvestigation, folderOf(name))) {
        // The pictures, sounds and texts are the shipped room's still: the loading finds them there.
        finishLoading();
        rooms.AfterLoadInitRoom(name, box, cards);
        room = rooms.GetRoom(name);
        room->Reset();
        loadedAgain.push_back(map[name]);
    }
    map[name] = shipped;
    return room;
}

// ---- the probes

struct Key {
    std::string owner, file, section, key;
    auto tie() const { return std::tie(owner, file, section, key); }
    bool operator<(const Key& o) const { return tie() < o.tie(); }
};

struct Read {
    Key key;
    ValueKind kind = ValueKind::Word;
    bool list = false;
    bool needed = false;
    int times = 0;          // reads of the key in one load of its room
    std::string otherKind;  // another way the same key is read, where one is
};

Key keyOf(const ValueRead& r) {
    return Key{std::string(r.owner), std::string(r.file), std::string(r.section), std::string(r.key)};
}

// Every read, by key, in the order first read.
class RecordingProbe : public cValueProbe {
public:
    void OnRead(const ValueRead& r) override {
        const Key key = keyOf(r);
        auto [at, added] = index.emplace(key, reads.size());
        if (added) reads.push_back(Read{key, r.kind, r.list, r.needed, 0, {}});
        Read& read = reads[at->second];
        ++read.times;
        if (read.kind != r.kind || read.list != r.list || read.needed != r.needed) {
            read.otherKind = std::string(ValueKindName(r.kind)) + (r.list ? " list" : "") + (r.needed ? ", needed" : "");
        }
    }
    std::vector<Read> reads;
    std::map<Key, std::size_t> index;
};

// The value of one key given another; counts how often the key is read.
class ReplacingProbe : public cValueProbe {
public:
    ReplacingProbe(const Key& key, std::string value) : m_key(key), m_value(std::move(value)) {}
    void OnRead(const ValueRead& r) override {
        if (matches(r)) ++reads;
    }
    const std::string* Replace(const ValueRead& r) override { return matches(r) ? &m_value : nullptr; }
    int reads = 0;

private:
    bool matches(const ValueRead& r) const {
        return r.owner == m_key.owner && r.file == m_key.file && r.section == m_key.section && r.key == m_key.key;
    }
    Key m_key;
    std::string m_value;
};

struct ScopedProbe {
    explicit ScopedProbe(cValueProbe* probe) { SetValueProbe(probe); }
    ~ScopedProbe() { SetValueProbe(nullptr); }
    ScopedProbe(const ScopedProbe&) = delete;
    ScopedProbe& operator=(const ScopedProbe&) = delete;
};

// ---- the lines

// The messages of a captured log, one a line.
std::vector<std::string> messages(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream in(logMessages(log));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A line the reader (or a room's own check of its settings) tells of a room's settings:
// "<Class>. Room '<room>', section [...", "... no section [...", or a key without a section.
bool isSettingsLine(const std::string& line) {
    const std::size_t room = line.find(". Room '");
    if (room == std::string::npos) return false;
    const std::size_t rest = line.find("', ", room + 8);
    if (rest == std::string::npos) return false;
    const std::string_view tail = std::string_view(line).substr(rest + 3);
    return tail.starts_with("section [") || tail.starts_with("no section [") || tail.starts_with("key '");
}

bool namesRoom(const std::string& line, const std::string& room) {
    return line.find(". Room '" + room + "', ") != std::string::npos;
}

enum class Mutation { NoValue, Junk, OtherRoomItem };

const char* mutationName(Mutation m) {
    switch (m) {
        case Mutation::NoValue: return "no value";
        case Mutation::Junk: return "junk";
        case Mutation::OtherRoomItem: return "another room's item";
    }
    return "";
}

bool isName(ValueKind kind) {
    switch (kind) {
        case ValueKind::Number:
        case ValueKind::Flag:
        case ValueKind::Word:
        case ValueKind::Colour:
        case ValueKind::Rect:
        case ValueKind::Point: return false;
        default: return true;
    }
}

struct Row {
    Mutation mutation;
    std::string value;
    bool told;  // the room tells the value (else it takes it silently)
};

std::vector<Row> rowsOf(const Read& read, const std::string& otherItem) {
    std::vector<Row> rows{{Mutation::NoValue, "", true}};
    if (read.kind != ValueKind::Word) {
        rows.push_back({Mutation::Junk, isName(read.kind) ? "NoSuchName_42" : "NoNumber%", true});
    }
    if (read.kind == ValueKind::Item || read.kind == ValueKind::ItemOfAnyRoom) {
        rows.push_back({Mutation::OtherRoomItem, otherItem, read.kind == ValueKind::Item});
    } else if (read.kind == ValueKind::ItemByName) {
        // Such a room finds the item by its name in whichever room holds it.
        rows.push_back({Mutation::OtherRoomItem, otherItem.substr(otherItem.find(':') + 1), false});
    }
    return rows;
}

std::string describe(const Read& read) {
    std::string out = "room '" + read.key.owner + "' " + read.key.file + " [" + read.key.section + "] key '" +
                      read.key.key + "' (" + ValueKindName(read.kind) + (read.list ? " list" : "") +
                      (read.needed ? ", needed" : "") + ")";
    if (!read.otherKind.empty()) out += " (also read as " + read.otherKind + ")";
    if (read.times > 1) out += " (read " + std::to_string(read.times) + " times in one load)";
    return out;
}

// A real item of a room other than `room`: "<room>:<item>".
std::string itemOfAnotherRoom(const DemoWorld& world, const std::string& room) {
    for (const char* other : {"Hall", "Study"}) {
        if (room == other || !world.rooms.HasRoom(other)) continue;
        const CSpyItemManager& items = world.rooms.GetRoom(other)->GetItemManager();
        if (items.GetItemCount() > 0) return std::string(other) + ":" + items.GetItemAt(0)->GetKeyRef().GetItemName();
    }
    return {};
}

// What is wrong with the lines a row gave; empty when nothing is.
std::string judge(const Read& read, const Row& row, const std::vector<std::string>& lines, int reads) {
    const Key& k = read.key;
    const std::string head = "Room '" + k.owner + "', section [" + k.section + "] ";
    const auto isRows = [&](const std::string& line) {
        return line.find(head + "key '" + k.key + "' = ") != std::string::npos ||
               line.find(head + "has no value for key '" + k.key + "'") != std::string::npos;
    };
    if (reads == 0) return "the room loaded again did not read the key";
    if (!row.told) return lines.empty() ? std::string() : "the value is one the room takes, but it was told";
    if (lines.size() != 1) return "told in " + std::to_string(lines.size()) + " lines, not one";
    if (!isRows(lines[0])) return "the line does not name the room, the section and the key";
    // Without play, what the room does next is what its line says: a value it cannot be played
    // without is told so (or told as played on a default), and one it plays without never leaves it
    // unplayable.
    const bool cannot = lines[0].ends_with(std::string(": ") + kCannotBePlayed);
    if (cannot && !read.needed) return "a value the room plays without left it unplayable";
    if (read.needed && !cannot && lines[0].find(": the room plays on its default '") == std::string::npos) {
        return "a value the room cannot be played without is told as one it plays without";
    }
    return {};
}

}  // namespace

std::vector<std::string> demoRooms() {
    std::vector<std::string> names(std::begin(kCommonRooms), std::end(kCommonRooms));
    std::ifstream in(kDemo + "GameData/_Investigations/Demo/_rooms.list");
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) names.push_back(line);
    }
    return names;
}

WalkResult walkRooms(const std::vector<std::string>& walked, const char* label) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    WalkResult result;
    DemoWorld world;
    RecordingProbe recording;
    {
        ScopedProbe probe(&recording);
        if (!world.load()) {
            result.failures.push_back("the demo investigation did not load: " + world.problem);
            return result;
        }
    }
    const std::set<std::string> names(walked.begin(), walked.end());
    // The shipped data: no room tells anything of its settings.
    for (const std::string& line : messages(world.log)) {
        if (!isSettingsLine(line)) continue;
        for (const std::string& room : names) {
            if (namesRoom(line, room)) result.failures.push_back("on the shipped data: " + line);
        }
    }
    const double loaded = std::chrono::duration<double>(Clock::now() - start).count();
    std::set<std::string> roomsRead;
    std::map<std::string, std::size_t> rowsByKind;
    std::size_t otherReaders = 0;
    for (const Read& read : recording.reads) {
        if (!world.rooms.HasRoom(read.key.owner)) ++otherReaders;
        if (names.count(read.key.owner) == 0) continue;
        roomsRead.insert(read.key.owner);
        ++result.keys;
        const std::string other = itemOfAnotherRoom(world, read.key.owner);
        for (const Row& row : rowsOf(read, other)) {
            ++result.rows;
            ++rowsByKind[std::string(ValueKindName(read.kind)) + (read.list ? " list" : "")];
            ReplacingProbe probe(read.key, row.value);
            world.log.clear();
            {
                ScopedProbe scoped(&probe);
                if (world.loadAgain(read.key.owner) == nullptr) {
                    result.failures.push_back(describe(read) + ": the room was not made again");
                    continue;
                }
            }
            std::vector<std::string> lines;
            for (const std::string& line : messages(world.log)) {
                if (isSettingsLine(line)) lines.push_back(line);
            }
            const std::string problem = judge(read, row, lines, probe.reads);
            if (problem.empty()) continue;
            std::string failure = describe(read) + " given " + mutationName(row.mutation) + " '" + row.value +
                                  "': " + problem;
            for (const std::string& line : lines) failure += "\n      " + line;
            result.failures.push_back(failure);
        }
    }
    result.rooms = names.size();
    // Every room reads its [Room] section through the reader at least: one that reads nothing
    // there reads its settings itself, and the walk cannot see them.
    std::string silent;
    for (const std::string& room : names) {
        if (roomsRead.count(room) != 0) continue;
        silent += (silent.empty() ? "" : ", ") + room;
        result.failures.push_back("room '" + room + "' reads no value through its reader");
    }
    std::cout << "[ " << label << " ] rooms " << result.rooms << " (reading through the reader: " << roomsRead.size()
              << "), keys " << result.keys << ", rows " << result.rows << ", failures " << result.failures.size()
              << "; loaded in " << loaded << " s, walked in "
              << std::chrono::duration<double>(Clock::now() - start).count() << " s\n";
    std::string kinds;
    for (const auto& [kind, count] : rowsByKind) kinds += (kinds.empty() ? "" : ", ") + kind + " " + std::to_string(count);
    std::cout << "[ " << label << " ] rows by kind: " << kinds << "; keys read by a reader that is no room (not walked): "
              << otherReaders << "\n";
    if (!silent.empty()) std::cout << "[ " << label << " ] rooms that read no value through the reader: " << silent << "\n";
    return result;
}

}  // namespace roomwalk
