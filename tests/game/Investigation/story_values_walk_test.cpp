// Every value the story's readers take from the shipped demo's files (the investigation's own file,
// the events, every task script and the tips of play) is read through the story's one reader, which tells a value it cannot use. The walk
// records, while the files are read, every key each file is read for; then reads each file again
// once for each key and each fault of its kind (no value, a junk value, a name of nothing), with
// the value probe handing the reader that one value, and finds exactly one line naming that file,
// section and key, and no other new line. A key given empty is the key left out where the reader
// can do without it: a name or a word that is not needed is then not told (a number is, and the
// evidence box, which must name a room when it is given).

#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Dialogs/CInGameInterface.h"
#include "Dialogs/CTipManager.h"
#include "Investigation/CInvestigation.h"
#include "Investigation/CSpyEventsManager.h"
#include "Investigation/CSpyMain.h"
#include "Personages/CPersonagesManager.h"
#include "Rooms/CRoomsManager.h"
#include "a_resmanager.h"
#include "cValueProbe.h"
#include "source_text.h"
#include "../playthrough/playthrough_driver.h"
#include "../playthrough/playthrough_steps.h"
#include "util/a_options_file.h"
#include "util/a_string_list.h"

namespace {

using namespace playthrough;

struct StoryKey {
    std::string file;
    std::string section;
    std::string key;
    ValueKind kind = ValueKind::Word;
    bool needed = false;
    bool operator<(const StoryKey& o) const {
        return std::tie(file, section, key) < std::tie(o.file, o.section, o.key);
    }
};

// Records every read; hands `value` for the one key `target` names.
class Recorder final : public cValueProbe {
public:
    void OnRead(const ValueRead& read) override {
        if (!recording) return;
        StoryKey k{std::string(read.file), std::string(read.section), std::string(read.key), read.kind, read.needed};
        if (seen.insert(k).second) keys.push_back(k);
    }
    const std::string* Replace(const ValueRead& read) override {
        if (target == nullptr || read.file != target->file || read.section != target->section || read.key != target->key) {
            return nullptr;
        }
        ++replaced;
        return &value;
    }

    bool recording = false;
    std::set<StoryKey> seen;
    std::vector<StoryKey> keys;
    const StoryKey* target = nullptr;
    std::string value;
    int replaced = 0;
};

// The faults a value of that kind is given: no value, a junk value, a name of nothing.
std::vector<std::string> faultsOf(ValueKind kind) {
    switch (kind) {
        case ValueKind::Word:
            return {""};  // a word takes any text
        case ValueKind::Number:
            return {"", "ten"};
        case ValueKind::Flag:
            return {"", "maybe"};
        default:
            return {"", "#junk?", "NothingNamedSo"};
    }
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(StoryValuesWalk, EachValueOfTheShippedStoryToldOnceAtLoad) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    startANewGame(run);
    if (HasFatalFailure()) return printLogTail(world);
    CInvestigation& investigation = spyMain(run).GetInvestigation();
    CRoomsManager& rooms = spyMain(run).GetRoomsManager();
    const std::string folder = investigation.GetFolder();
    const std::string name = investigation.GetInvestigationName();
    const aLocaleServer* texts = CResManager::getSingletonPtr()->GetLocaleServer();
    const std::string eventsFile = folder + "_events.ini";
    const std::string investigationFile = investigation.GetSettings().path();
    const std::string tipsFile = CInGameInterface::kTipsFile;

    // The story's files, each read by its own reader as the investigation reads it at load.
    struct Script {
        std::string personage, folder, room;
    };
    std::vector<Script> scripts;
    std::vector<std::string> personages;
    investigation.GetSettings().getSectionKeyList("Personages", "PersonagesList", personages);
    aStringList roomList;
    roomList.LoadFile((folder + "_rooms.list").c_str());
    for (const std::string& p : personages) {
        scripts.push_back({p, folder + "GlobalMap.AI/", CInvestigation::kGlobalMapName});
        for (const std::string& room : roomList.lines()) scripts.push_back({p, folder + room + "/", room});
        scripts.push_back({p, folder, name});
    }
    // The investigation's own file: its [Main] and its personages.
    const auto readInvestigation = [&] {
        investigation.ReadSettings();
        CPersonagesManager manager;
        manager.CreatePersonages(investigation.GetSettings(), nullptr, &rooms);
    };
    const auto readTips = [&] {
        CTipManager tips;
        tips.ReadTips(aOptionsFile(tipsFile.c_str()));
    };
    const auto readEvents = [&] {
        CSpyEventsManager events;
        events.SetInvestigation(&investigation);
        events.AddEvents(eventsFile.c_str());
        events.CheckNames();
    };
    // True when the file is there.
    const auto readScript = [&](const Script& s) {
        CPersonagesManager manager;
        manager.CreatePersonages(investigation.GetSettings(), nullptr, &rooms);
        const bool there = manager.LoadScript(s.personage, s.folder, s.room);
        manager.CheckNames(name, folder, texts);
        return there;
    };

    Recorder probe;
    SetValueProbe(&probe);
    const std::size_t before = world.log().size();
    probe.recording = true;
    readInvestigation();
    readTips();
    readEvents();
    std::vector<std::string> scriptFiles;
    std::vector<const Script*> scriptOf;  // by file
    for (const Script& s : scripts) {
        if (readScript(s)) {
            scriptFiles.push_back(s.folder + s.personage + ".ai");
            scriptOf.push_back(&s);
        }
    }
    probe.recording = false;
    // The shipped story reads clean.
    EXPECT_EQ(linesOf(world.log().substr(before)), std::vector<std::string>{});

    // The events' sections as the reader names them, with their "EventName".
    aOptionsFile eventsIni;
    eventsIni.load(eventsFile.c_str());
    std::vector<std::string> labels, eventNames;
    for (eventsIni.firstSection(); !eventsIni.isSectionEnd(); eventsIni.nextSection()) {
        labels.push_back(CSpyEventsManager::SectionLabel(labels.size() + 1, eventsIni.getSectionName()));
        eventNames.push_back(eventsIni.hasKey("EventName") ? eventsIni.getKey("EventName") : "");
    }

    std::set<std::string> files;
    int rows = 0;
    for (const StoryKey& k : probe.keys) {
        files.insert(k.file);
        const bool isEvents = k.file == eventsFile;
        // A file read whole, whose lines name the file by its name.
        const bool isWhole = k.file == investigationFile || k.file == tipsFile;
        std::size_t script = 0;
        if (!isEvents && !isWhole) {
            while (script < scriptFiles.size() && scriptFiles[script] != k.file) ++script;
            ASSERT_LT(script, scriptFiles.size()) << k.file;
        }
        // How a line names the key: the event by its name (or its section) or the script's file and
        // section.
        std::string at;
        std::string eventName;
        if (isEvents) {
            std::size_t i = 0;
            while (i < labels.size() && labels[i] != k.section) ++i;
            ASSERT_LT(i, labels.size()) << k.section;
            eventName = eventNames[i];
        } else if (isWhole) {
            at = "file '" + k.file.substr(k.file.find_last_of("/:") + 1) + "' [" + k.section + "]: " + k.key + " '";
        } else {
            std::string file = k.file;
            if (file.compare(0, folder.size(), folder) == 0) file.erase(0, folder.size());
            at = "script '" + file + "' [" + k.section + "]: " + k.key + " '";
        }
        for (const std::string& fault : faultsOf(k.kind)) {
            SCOPED_TRACE(k.file + " [" + k.section + "] " + k.key + " = '" + fault + "' (" + ValueKindName(k.kind) + ")");
            ++rows;
            probe.target = &k;
            probe.value = fault;
            probe.replaced = 0;
            const std::size_t start = world.log().size();
            if (k.file == investigationFile) {
                readInvestigation();
            } else if (k.file == tipsFile) {
                readTips();
            } else if (isEvents) {
                readEvents();
            } else {
                readScript(*scriptOf[script]);
            }
            probe.target = nullptr;
            EXPECT_EQ(probe.replaced, 1);
            if (isEvents) {
                const bool named = !eventName.empty() && !(k.key == "EventName");
                at = "event " + (named ? "'" + eventName + "'" : k.section) + ": " + k.key + " '";
            }
            // Every name of the personages' list is a personage: one that is no start personage
            // leaves those it replaces out of the start, which is told there.
            std::string where = at;
            if (isWhole && k.key == "PersonagesList" && !fault.empty()) {
                where = "file '" + k.file.substr(k.file.find_last_of("/:") + 1) + "' [" + k.section + "]: StartPersonages '";
            }
            const bool emptyTold = k.needed || k.kind == ValueKind::Number || k.kind == ValueKind::Flag ||
                                   (isWhole && k.key == "InvDocketsRoom");
            const int expected = fault.empty() && !emptyTold ? 0 : 1;
            int told = 0;
            std::vector<std::string> others;
            for (const std::string& line : linesOf(world.log().substr(start))) {
                if (contains(line, where)) {
                    ++told;
                } else if (!(k.key == "EventName" && contains(line, "'" + eventName + "' names no event."))) {
                    // An event that loses its name is no longer found by the events that wait on it.
                    others.push_back(line);
                }
            }
            EXPECT_EQ(told, expected) << where << "\n" << world.log().substr(start);
            EXPECT_EQ(others, std::vector<std::string>{});
        }
    }
    SetValueProbe(nullptr);
    // The investigation back on its own values.
    const std::size_t end = world.log().size();
    investigation.ReadSettings();
    EXPECT_EQ(world.log().size(), end);
    EXPECT_EQ(files.count(investigationFile), 1u);
    EXPECT_EQ(files.count(tipsFile), 1u);
    EXPECT_EQ(files.size(), 3 + scriptFiles.size());
    EXPECT_GT(rows, 1000);
    std::cout << "Story values walk: " << files.size() << " files, " << probe.keys.size() << " keys, " << rows
              << " rows\n";
}
