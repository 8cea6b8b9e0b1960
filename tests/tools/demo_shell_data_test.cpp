// The demo's shell and menus data against the code that reads it: the whole program starts on
// demo/, builds its menus and the in-game interface, plays the credits and shows every tip, and
// no reader reports a miss; every text the code asks of "Main.txt" and every tip the tip events
// ask for exist (the lint's checks, demo_lint.h); the credits use every part of their language.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "demo_lint.h"
#include "demogen.h"
#include "gui_server.h"
#include "gui_widget.h"
#include "util/a_options_file.h"

namespace {

using demolint::Problems;

const std::string kDemo = demolint::committedDemo();

TEST(DemoShell, MenusInGameInterfaceCreditsAndTipsFindEverythingTheyLookUp) {
    demolint::ShellRun run(kDemo);
    ASSERT_EQ(run.problems, Problems{}) << run.log;
    // A profile's name takes up to 32 characters.
    GUI::Widget* root = GUI::Server::getSingleton()->GetRoot();
    GUI::Widget* profile = root->FindChild("create_new_profile", false);
    ASSERT_NE(profile, nullptr);
    GUI::Widget* nameBox = profile->FindChild("name", true);
    ASSERT_NE(nameBox, nullptr);
    EXPECT_EQ(nameBox->Get("MaxLength"), "32");

    EXPECT_EQ(run.lookUpEverything(), Problems{});
    // The panel wrote what it was given with the texts of "Main.txt".
    ASSERT_NE(run.ui, nullptr);
    GUI::Widget* panel = run.ui->panel.GetWindow();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->FindChild("GameScore", true), nullptr);
    EXPECT_EQ(panel->FindChild("GameScore", true)->GetText(), u"Score: 120");
    EXPECT_EQ(panel->FindChild("LevelNumber", true)->GetText(), u"Investigation 1");

    // The help screen names the panel's buttons as they read, never by a name the player does not
    // see on them.
    std::string help;
    for (const std::u32string& line : demogen::helpScreenLines()) {
        for (char32_t c : line) help += c < 0x80 ? static_cast<char>(std::tolower(static_cast<int>(c))) : '?';
        help += '\n';
    }
    const auto names = [&help](const std::string& word) {
        for (std::size_t at = help.find(word); at != std::string::npos; at = help.find(word, at + 1)) {
            const bool before = at == 0 || std::isalpha(static_cast<unsigned char>(help[at - 1])) == 0;
            const std::size_t end = at + word.size();
            if (before && (end == help.size() || std::isalpha(static_cast<unsigned char>(help[end])) == 0)) return true;
        }
        return false;
    };
    for (const char* button : {"Hints", "Map", "Menu", "Clues", "Evidences"}) {
        SCOPED_TRACE(button);
        GUI::Widget* widget = panel->FindChild(button, true);
        ASSERT_NE(widget, nullptr);
        std::string reads;
        for (char16_t c : widget->GetText()) reads += c < 0x80 ? static_cast<char>(std::tolower(c)) : '?';
        ASSERT_FALSE(reads.empty());
        EXPECT_TRUE(names(reads)) << "the help does not name the button that reads \"" << reads << "\"";
        std::string name = button;
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name != reads) EXPECT_FALSE(names(name)) << "the help names the button \"" << reads << "\" " << button;
    }
}

TEST(DemoShellTexts, EveryTextAndTipTheCodeAsksForExists) {
    // The tip events' source is read: a tip added there without its data fails here.
    ASSERT_GE(demolint::tipsAskedFor().size(), 6u);
    ASSERT_GE(demolint::literalArguments("Shell/ProfilesManager.cpp", "findString").size(), 1u);
    EXPECT_EQ(demolint::shellTexts(kDemo), Problems{});
}

// The credits script uses every part of its language: the five trajectory classes, a style, a
// variable, a label started from, a start time, both block kinds, the floating text, a picture
// and a blend mode.
TEST(DemoShellTexts, CreditsScriptUsesEveryPartOfItsLanguage) {
    aOptionsFile file;
    file.load((kDemo + "GameData/Language/English/credits.ini").c_str());
    ASSERT_FALSE(file.sections().empty());
    std::set<std::string> classes, mainKeys, styles, variables, startedLabels;
    for (const aOptionsFile::Section& section : file.sections()) {
        for (const auto& [key, value] : section.keys) {
            if (section.name == "Trajectory" && key == "Class") classes.insert(value);
            if (section.name == "Style" && key == "Name") styles.insert(value);
            if (section.name == "Variables") variables.insert(key);
            if (section.name != "Main") continue;
            mainKeys.insert(key);
            if (key == "StartFromLabel") startedLabels.insert(value);
        }
    }
    EXPECT_EQ(classes, (std::set<std::string>{"Curve", "GhostCurve", "Position", "RandomPosition", "CascadePosition"}));
    EXPECT_FALSE(styles.empty());
    EXPECT_FALSE(variables.empty());
    EXPECT_FALSE(startedLabels.empty());
    for (const char* key : {"Style", "StartFromLabel", "StartTime", "BlockHor", "BlockVert", "BlockEnd", "FloatText",
                            "Image", "BlendMode", "Text"}) {
        EXPECT_EQ(mainKeys.count(key), 1u) << key;
    }
    // Some value of the scene is a variable's name.
    const std::string text = demolint::readText(kDemo + "GameData/Language/English/credits.ini");
    bool variableUsed = false;
    for (const std::string& name : variables) {
        variableUsed = variableUsed || text.find("= " + name + "\n") != std::string::npos;
    }
    EXPECT_TRUE(variableUsed);
}

}  // namespace
