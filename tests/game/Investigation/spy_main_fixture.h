#pragma once

// The game's main object over the fixture investigations (Case1, then Case2): a profile whose
// saved game lives in the temporary folder, the loading screen, an options dialog double, and
// helpers that read and rewrite the records of a saved game.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Shell/CDialogOptions.h"
#include "Shell/CResLoader.h"
#include "Investigation/CSpyMain.h"
#include "investigation_fixture.h"
#include "platform/pf_file_write.h"
#include "util/a_save_load_codec.h"

namespace maintest {

using namespace invtest;

// The options dialog as the main object sees it: shown, then closed with the result a test sets.
class OptionsDouble : public CDialogOptions {
public:
    void Show() override {
        m_visible = true;
        shows++;
    }
    bool IsVisible() const override { return m_visible; }
    void Hide() override {
        m_visible = false;
        result = 0;
    }
    int32_t GetState() const override { return result; }
    int32_t result = 0;
    int shows = 0;

private:
    bool m_visible = false;
};

// The records of a plain (unscrambled) save image by name, in file order.
struct SaveImage {
    uint32_t version = 0;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> records;

    static SaveImage read(const std::string& path) {
        std::vector<uint8_t> bytes;
        const std::string raw = readFile(path);
        bytes.assign(raw.begin(), raw.end());
        return parse(bytes);
    }
    static SaveImage parse(std::vector<uint8_t> bytes) {
        SaveImage image;
        if (bytes.size() < 12 || !save_openImage(bytes.data(), bytes.size())) return image;
        image.version = payload_getU32(bytes.data());
        const uint32_t count = payload_getU32(bytes.data() + 4);
        size_t pos = 8;
        for (uint32_t i = 0; i < count; ++i) {
            std::string name(reinterpret_cast<const char*>(bytes.data() + pos));
            pos += name.size() + 1;
            const uint32_t length = payload_getU32(bytes.data() + pos);
            pos += 4;
            image.records.emplace_back(name, std::vector<uint8_t>(bytes.begin() + static_cast<long>(pos),
                                                                   bytes.begin() + static_cast<long>(pos + length)));
            pos += length;
        }
        return image;
    }
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out(8);
        payload_putU32(out.data(), version);
        payload_putU32(out.data() + 4, static_cast<uint32_t>(records.size()));
        for (const auto& [name, payload] : records) {
            out.insert(out.end(), name.begin(), name.end());
            out.push_back(0);
            const size_t at = out.size();
            out.resize(at + 4);
            payload_putU32(out.data() + at, static_cast<uint32_t>(payload.size()));
            out.insert(out.end(), payload.begin(), payload.end());
        }
        out.resize(out.size() + 4);
        save_sealImage(out.data(), out.size());
        return out;
    }
    void write(const std::string& path) const {
        writeBytes(path, bytes());
        file_forgetDiskCache();
    }
    std::vector<uint8_t>* find(const std::string& name) {
        for (auto& [n, payload] : records) {
            if (n == name) return &payload;
        }
        return nullptr;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& r : records) out.push_back(r.first);
        return out;
    }
};

// The investigation's save block.
inline std::vector<uint8_t> investigationBlock(int32_t state, int32_t remembered, const std::string& lastMap,
                                               const std::string& current, float fade, bool mapAllowed,
                                               const std::vector<std::string>& history) {
    Bytes b;
    b.u32(static_cast<uint32_t>(state)).u32(static_cast<uint32_t>(remembered)).str(lastMap).str(current).f32(fade);
    b.u8(mapAllowed ? 1 : 0).u32(static_cast<uint32_t>(history.size()));
    for (const std::string& h : history) b.str(h);
    return b.v;
}

inline std::vector<uint8_t> mainBlock(const std::string& name, int32_t score, int32_t hints) {
    return Bytes().str(name).u32(static_cast<uint32_t>(score)).u32(static_cast<uint32_t>(hints)).v;
}

class MainTest : public InvestigationDataTest {
protected:
    void SetUp() override {
        InvestigationDataTest::SetUp();
        std::filesystem::remove_all(root + "saves/");  // a case before in the same test may have left one
        std::filesystem::create_directories(root + "saves/");
        std::filesystem::create_directories(root + "user/");
        profiles.SetFolders(root + "user/", root + "saves/");
        g_currentPlayer = ProfileRecord{};
        g_currentPlayer.name = "Tester";
        gameIni.disableSaves = false;
        loader = std::make_unique<CResLoader>();
        loader->Init();
        game = boot();
        log.clear();
    }
    void TearDown() override {
        platform::setFileWriteFailHook(nullptr);
        game.reset();
        loader.reset();
        InvestigationDataTest::TearDown();
    }

    // A main object as the shell starts it, in state 6 (the previous one, if any, destroyed first:
    // a new process).
    std::unique_ptr<CSpyMain> boot() {
        game.reset();
        auto made = std::make_unique<CSpyMain>();
        made->SetProfiles(&profiles);
        made->Init(&options);
        made->LoadCommonRooms();
        loadAll();
        made->InitInterface();
        made->PlaceCommonRooms();
        EXPECT_EQ(made->GetState(), CSpyMain::STATE_LEFT);
        return made;
    }
    // Frames until the state is one of the game's resting states (12, 6, 7, or 18 while the message
    // on a refused save waits to be closed); the states passed.
    std::vector<int32_t> runToRest() {
        std::vector<int32_t> states;
        for (int i = 0; i < 5000; ++i) {
            clock.advanceMs(20);
            const int32_t s = game->Update(0.02f);
            if (states.empty() || states.back() != s) states.push_back(s);
            if (s == CSpyMain::STATE_PLAY || s == CSpyMain::STATE_LEFT || s == CSpyMain::STATE_FINISHED ||
                s == CSpyMain::STATE_BAD_SAVE) {
                break;
            }
        }
        return states;
    }
    void newGame() {
        game->StartNewGame();
        runToRest();
        ASSERT_EQ(game->GetState(), CSpyMain::STATE_PLAY) << log;
    }
    void continueGame() {
        game->ContinuePlay();
        runToRest();
    }
    // From play through the in-game menu's "save and exit", confirmed.
    void saveAndExit() {
        game->GetInvestigation().OpenMenu();
        game->Update(0.02f);
        ASSERT_EQ(game->GetState(), CSpyMain::STATE_MENU);
        game->Update(0.02f);
        game->GetInterface().inGameMenu.SetState(CDialogInGameMenu::RESULT_EXIT);
        game->Update(0.02f);
        ASSERT_EQ(game->GetState(), CSpyMain::STATE_CONFIRM_EXIT);
        game->Update(0.02f);
        game->GetInterface().confirmSaveExit.SetState(CDialogConfirmSaveExit::RESULT_YES);
        game->Update(0.02f);
    }
    std::string savePath() const { return game->GetSaveFileName(); }
    // With ZENTHA_SAVE_SEEDS naming a folder, the saved game is copied there under the name (the
    // continue fuzz target's seeds are made so).
    void keepSeed(const std::string& name) const {
        const char* folder = std::getenv("ZENTHA_SAVE_SEEDS");
        if (folder == nullptr || !saved()) return;
        std::filesystem::copy_file(savePath(), std::string(folder) + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    bool saved() const { return std::filesystem::exists(savePath()); }
    // A save image written by the system itself from records given as blocks.
    void writeSave(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& records,
                   uint32_t version = CSpyMain::kSaveVersion) {
        SaveImage image;
        image.version = version;
        image.records = records;
        image.write(savePath());
    }
    // Rewrites one line set of a data file of the copied fixture.
    void rewrite(const std::string& relative, const std::string& text) {
        writeText(root + relative, text);
        file_forgetDiskCache();
    }

    ProfilesManager profiles;
    OptionsDouble options;
    std::unique_ptr<CResLoader> loader;
    std::unique_ptr<CSpyMain> game;
};

}  // namespace maintest
