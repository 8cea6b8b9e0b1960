// The demo's shell and menus data against the code that reads it: the whole program starts on
// demo/, builds its menus and the in-game interface, plays the credits and shows every tip, and
// no reader reports a miss; every text the code asks of "Main.txt" and every tip the tip events
// ask for exist; the hand-written settings keep the format's traps out.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CDialogMainMenu.h"
#include "Dialogs/CInGameInterface.h"
#include "ProfilesManager.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "cMain.h"
#include "gui_server.h"
#include "gui_widget.h"
#include "temp_dir.h"
#include "test_clock.h"
#include "util/a_file.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "util/a_options_file.h"

namespace {

const std::string kSource = std::string(ZENTHA_TEST_DATA) + "/../../";
const std::string kDemo = kSource + "demo/";

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The lines of the log in which a reader reports something it did not find. The graphics
// server's report of the display modes depends on the machine, so it does not count; nor do the
// sounds the dialogs play, which are the demo's media and are checked with them.
std::vector<std::string> missLines(const std::string& log) {
    std::vector<std::string> misses;
    for (const std::string& line : lines(log)) {
        if (line.find("fullscreen mode not found") != std::string::npos) continue;
        if (line.find("aSoundManager. Cannot find sound") != std::string::npos) continue;
        for (const char* word : {"CDialogBase::Init(). Window", "Cannot find", "not found", "not defined", "Unknown",
                                 "not exist", "has no glow image", "is not a format"}) {
            if (line.find(word) != std::string::npos) {
                misses.push_back(line);
                break;
            }
        }
    }
    return misses;
}

// The quoted arguments of every call of `function` in a source file of the game.
std::set<std::string> literalArguments(const std::string& sourceFile, const std::string& function) {
    const std::string text = readText(kSource + "code/game/SpyGame/" + sourceFile);
    const std::string call = function + "(\"";
    std::set<std::string> out;
    for (std::size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
        // A call of this function, not of one whose name ends with it.
        const char before = at > 0 ? text[at - 1] : ' ';
        if (std::isalnum(static_cast<unsigned char>(before)) != 0 || before == '_') continue;
        const std::size_t start = at + call.size();
        const std::size_t end = text.find('"', start);
        if (end != std::string::npos) out.insert(text.substr(start, end - start));
    }
    return out;
}

// The tips the tip events ask the tip manager for, read from their source so that a tip added
// there without its data fails here.
std::set<std::string> tipsAskedFor() { return literalArguments("CTipEvents.cpp", "ask"); }

// The whole program on the demo folder, as `main` runs it: user folders and the instance lock in a
// temporary folder, time on the test clock, the log captured; a frame is the input server's
// update, then update and, while that gives 0, render.
class DemoShell : public ::testing::Test {
protected:
    void SetUp() override {
        log_setCapture(&log);
        g_currentPlayer = ProfileRecord{};
        game.setLockFolder(dir.folder() + "run/");
        game.getFileServer().setHome(kDemo);
        file_forgetDiskCache();
        ASSERT_EQ(game.init("ZenthaShellDataTest", nullptr, "", ""), 0) << log;
        shell = game.getShell();
        ASSERT_NE(shell, nullptr);
        // On to the menus: the first start ends in the profile dialog over the main menu.
        for (int i = 0; i < 2000 && shell->GetState() < cMainShell::STATE_MAIN_MENU; ++i) ASSERT_EQ(frame(), 0);
        ASSERT_GE(shell->GetState(), cMainShell::STATE_MAIN_MENU) << log;
    }
    void TearDown() override {
        game.shutdown();
        log_setCapture(nullptr);
        g_currentPlayer = ProfileRecord{};
    }
    int frame() {
        clock.advanceMs(40);
        game.getInputServer()->update();
        int result = game.update();
        if (result == 0) result = game.render();
        return result;
    }

    std::string log;
    TempDir dir;
    UserFolders folders{dir.folder()};
    TestClock clock;
    cMain game;
    cMainShell* shell = nullptr;
};

TEST_F(DemoShell, MenusInGameInterfaceCreditsAndTipsFindEverythingTheyLookUp) {
    // The profile windows are direct children of the root, as the profiles look them up; a name
    // takes up to 32 characters.
    GUI::Widget* root = GUI::Server::getSingleton()->GetRoot();
    for (const char* window : {"FadeProfileList", "create_new_profile", "confirm_profile_delete"}) {
        EXPECT_NE(root->FindChild(window, false), nullptr) << window;
    }
    GUI::Widget* nameBox = root->FindChild("create_new_profile", false)->FindChild("name", true);
    ASSERT_NE(nameBox, nullptr);
    EXPECT_EQ(nameBox->Get("MaxLength"), "32");
    for (const char* font : {"blair", "main", "sys_s"}) EXPECT_NE(GUI::Server::getSingleton()->GetFont(font), nullptr);

    // The in-game interface over the same layout, as the game's main object builds it.
    CInGameInterface ui;
    ui.Init();
    ui.panel.Show();
    ui.panel.SetScore(120);
    ui.panel.SetInvestigationNumber(1);
    for (const char* personage : {"Detective", "Quenna"}) ui.panel.SetPersonage(personage);
    GUI::Widget* panel = ui.panel.GetWindow();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->FindChild("GameScore", true), nullptr);
    EXPECT_EQ(panel->FindChild("GameScore", true)->GetText(), u"Score: 120");
    EXPECT_EQ(panel->FindChild("LevelNumber", true)->GetText(), u"Investigation 1");
    // A frame drawn with the panel up: the glowing buttons find their glow.
    ui.panel.evidencesGlow = ui.panel.cluesGlow = true;
    ASSERT_EQ(frame(), 0);
    ui.HideAll();

    // Every tip the tip events ask for shows its own text in the balloon.
    ui.tips.ResetCounters(true);
    g_currentPlayer.showTips = 1;
    GUI::Widget* balloonText = root->FindChild("ToolTip", true)->FindChild("text", true);
    for (const std::string& tip : tipsAskedFor()) {
        SCOPED_TRACE(tip);
        ASSERT_TRUE(ui.tips.TryShowTip(tip, -1, -1, std::u16string()));
        EXPECT_FALSE(balloonText->GetText().empty());
        ui.tips.Hide();
    }

    // The credits end by themselves, in less than half a minute.
    shell->StartCredits();
    int frames = 0;
    while (shell->GetState() == cMainShell::STATE_CREDITS && frames < 750) {
        ASSERT_EQ(frame(), 0);
        ++frames;
    }
    EXPECT_NE(shell->GetState(), cMainShell::STATE_CREDITS);
    EXPECT_GT(frames, 100);  // a scene, not a flash

    const std::vector<std::string> misses = missLines(log);
    EXPECT_TRUE(misses.empty()) << ::testing::PrintToString(misses);
}

TEST(DemoShellTexts, EveryTextAndTipTheCodeAsksForExists) {
    aLocaleServer texts;
    std::string log;
    log_setCapture(&log);
    const std::string main = readText(kDemo + "GameData/Language/English/Text/Main.txt");
    texts.parseText(main.data(), main.size(), "Main.txt");
    log_setCapture(nullptr);
    EXPECT_EQ(log, "");

    // What the shell, the panel and the investigation's questions ask for, and what the
    // profiles, the panel and the title read by name in the code.
    std::set<std::string> keys = {"app_name",    "default_player",     "game_score",  "investigation",
                                  "skip_scene_confirm", "save_failed", "loading_investigation"};
    for (const char* source : {"cMain.cpp", "ProfilesManager.cpp"}) {
        for (const std::string& key : literalArguments(source, "findString")) keys.insert(key);
    }
    for (const std::string& key : literalArguments("Dialogs/CDialogSpyGamePanel.cpp", "Text")) keys.insert(key);
    const std::set<std::string> tips = tipsAskedFor();
    ASSERT_GE(tips.size(), 6u);
    for (const std::string& tip : tips) keys.insert("tip." + tip);
    for (const std::string& key : keys) {
        const std::u16string* text = texts.findString(key.c_str(), "");
        ASSERT_NE(text, nullptr) << key;
        EXPECT_FALSE(text->empty()) << key;
    }

    // Every tip is a section of the tips file with its count per level and its corner.
    aOptionsFile file;
    file.load((kDemo + "GameData/tips.ini").c_str());
    ASSERT_FALSE(file.sections().empty());
    std::set<std::string> sections;
    for (const aOptionsFile::Section& section : file.sections()) {
        std::set<std::string> present;
        for (const auto& [key, value] : section.keys) present.insert(key);
        EXPECT_EQ(present.count("TimesPerLevel"), 1u) << section.name;
        EXPECT_EQ(present.count("Quarter"), 1u) << section.name;
        sections.insert(section.name);
    }
    EXPECT_EQ(sections.count("General"), 1u);
    for (const std::string& tip : tips) EXPECT_EQ(sections.count(tip), 1u) << tip;
}

// The credits script uses every part of its language: the five trajectory classes, a style, a
// variable, a label started from, a start time, both block kinds, the floating text, a picture
// and a blend mode.
TEST(DemoShellTexts, CreditsScriptUsesEveryPartOfItsLanguage) {
    aOptionsFile file;
    file.load((kDemo + "GameData/Language/English/credits.ini").c_str());
    ASSERT_FALSE(file.sections().empty());
    std::set<std::string> classes, mainKeys, styles, variables, labels, startedLabels;
    for (const aOptionsFile::Section& section : file.sections()) {
        for (const auto& [key, value] : section.keys) {
            if (section.name == "Trajectory" && key == "Class") classes.insert(value);
            if (section.name == "Style" && key == "Name") styles.insert(value);
            if (section.name == "Variables") variables.insert(key);
            if (section.name != "Main") continue;
            mainKeys.insert(key);
            if (key == "Label") labels.insert(value);
            if (key == "StartFromLabel") startedLabels.insert(value);
            if (key == "Style") {
                EXPECT_EQ(styles.count(value), 1u) << value;
            }
        }
    }
    EXPECT_EQ(classes, (std::set<std::string>{"Curve", "GhostCurve", "Position", "RandomPosition", "CascadePosition"}));
    EXPECT_FALSE(styles.empty());
    EXPECT_FALSE(variables.empty());
    ASSERT_FALSE(startedLabels.empty());
    for (const std::string& label : startedLabels) EXPECT_EQ(labels.count(label), 1u) << label;
    for (const char* key : {"Style", "StartFromLabel", "StartTime", "BlockHor", "BlockVert", "BlockEnd", "FloatText",
                            "Image", "BlendMode", "Text"}) {
        EXPECT_EQ(mainKeys.count(key), 1u) << key;
    }
    // Some value of the scene is a variable's name.
    const std::string text = readText(kDemo + "GameData/Language/English/credits.ini");
    bool variableUsed = false;
    for (const std::string& name : variables) {
        variableUsed = variableUsed || text.find("= " + name + "\n") != std::string::npos;
    }
    EXPECT_TRUE(variableUsed);
}

// A value runs to ';' or the line's end with its trailing blanks, and lists split at commas and
// blanks: no value of these settings ends in a blank or a tab or is followed by a comment, and
// no list entry holds a blank.
TEST(DemoShellTexts, SettingsKeepTheFormatsTraps) {
    for (const char* path : {"GameData/tips.ini", "GameData/Language/English/credits.ini",
                             "GameData/Images/_images.list", "GameData/Images/GamePanel/_images.list"}) {
        const std::vector<std::string> all = lines(readText(kDemo + path));
        ASSERT_FALSE(all.empty()) << path;
        const bool list = std::string(path).find(".list") != std::string::npos;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const std::string& line = all[i];
            const std::string where = std::string(path) + ":" + std::to_string(i + 1) + ": " + line;
            if (!line.empty()) {
                EXPECT_TRUE(line.back() != ' ' && line.back() != '\t') << where;
            }
            const std::size_t first = line.find_first_not_of(' ');
            if (first == std::string::npos || line[first] == ';' || line[first] == '[') continue;
            EXPECT_EQ(line.find(';'), std::string::npos) << where;
            EXPECT_EQ(line.find(','), std::string::npos) << where;
            if (list) {
                // A picture list line: the file, then its two texture formats.
                const std::size_t blank = line.find(' ');
                EXPECT_NE(blank, std::string::npos) << where;
                EXPECT_EQ(line.size() - blank, 10u) << where;
                EXPECT_EQ(line.compare(blank > 4 ? blank - 4 : 0, 4, ".png"), 0) << where;
            }
        }
    }
}

}  // namespace
