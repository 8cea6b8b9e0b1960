/*
 * Tests how CPersonage reads a personage's .ai script: task lines of [ROOM] and [INVESTIGATION]
 * sections, item sections with use targets and change scripts, numeric settings, limits on counted
 * entries, and checks on the file itself. The fixture captures the log for each test, and load()
 * parses script text from memory under the name Anna.ai for the room hall. describe() flattens
 * task lines and change records into strings. Each case can then compare one line of text, and
 * either find an expected log line or demand an empty log.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Personages/CPersonagesManager.h"
#include "util/a_log.h"
#include "util/a_options_file.h"

namespace {

class PersonageScript : public ::testing::Test {
protected:
    void SetUp() override { log_setCapture(&log); }
    void TearDown() override { log_setCapture(nullptr); }

    static void load(CPersonage& p, const std::string& text, const std::string& room = "hall") {
        aOptionsFile script;
        script.loadFromMemory(text.data(), text.size(), "Anna.ai");
        p.LoadRoomAiData(script, room);
    }
    bool logged(const std::string& text) const { return log.find(text) != std::string::npos; }
    int countLogged(const std::string& text) const {
        int n = 0;
        // Each search starts one past the last hit, so overlapping matches are counted too.
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }

    std::string log;
};

// "name:visible:item item ..." for every line.
std::string describe(const std::vector<CFindItemsGroup>& lines) {
    std::string out;
    for (const CFindItemsGroup& g : lines) {
        if (!out.empty()) out += " | ";
        // Visibility prints as 1 or 0 and each item as name/type with a trailing space, which
        // gives the double space before a separator.
        out += g.name + ":" + std::to_string(g.initiallyVisible) + ":";
        for (const CFindItem& i : g.items) out += i.name + "/" + std::to_string(i.type) + " ";
    }
    return out;
}

std::string describe(const std::vector<CItemInfoChange>& changes) {
    std::string out;
    for (const CItemInfoChange& c : changes) {
        // Parts a script leaves out stay as empty fields between the bars.
        out += "[" + c.personage + "|" + c.target.GetRoomName() + "|" + c.target.GetItemName() + "|" + c.type + "|" +
               c.value + "]";
    }
    return out;
}

}  // namespace

TEST_F(PersonageScript, TaskListsAndItemSections) {
    struct Case {
        const char* script;
        std::function<std::string(CPersonage&)> read;
        const char* expected;
        const char* logLine;  // expected in the log, or null for a silent load
    };
    auto roomLines = [](CPersonage& p) { return describe(p.GetRoomInfos()["hall"].taskLines); };
    auto invLines = [](CPersonage& p) { return describe(p.GetInvestigationInfo().taskLines); };
    auto atUse = [](const char* item) {
        return [item](CPersonage& p) { return describe(p.GetItemInfos()[CItemKey("hall", item)].changesAtUse); };
    };
    const std::string big(1000, 'x');
    // X[3] expands to X_1 to X_3 in one visible line and a leading star hides a line. A count of 0
    // drops the entry silently and a negative one with an error. Groups make lines with no items.
    // In [INVESTIGATION], MustPickGroups adds nothing, and a repeated section adds its lines to
    // the first.
    const Case cases[] = {
        {"[ROOM]\nMustPickItems = X[3] *Y\n", roomLines, "X:1:X_1/1 X_2/1 X_3/1  | Y:0:Y/1 ", nullptr},
        {"[ROOM]\nMustClickItems = X[0], Z\n", roomLines, "Z:1:Z/2 ", nullptr},
        {"[ROOM]\nMustUseItems = X[-2] Z\n", roomLines, "Z:1:Z/4 ", "Error in expression: X[-2]"},
        {"[ROOM]\nMustPickGroups = X *G\n", roomLines, "X:1: | G:0:", nullptr},
        {"[ROOM]\nMustPickItems = X\n", roomLines, "X:1:X/1 ", nullptr},
        {"[INVESTIGATION]\nMustPickGroups = X\nMustClickItems = *Q\n", invLines, "Q:0:Q/2 ", nullptr},
        {"[INVESTIGATION]\nMustPickItems=A\n[INVESTIGATION]\nMustUseItems=B\n", invLines, "A:1:A/1  | B:1:B/4 ", nullptr},
        {"[X]\nUseTo = R:X Y\n",
         [](CPersonage& p) {
             // UseTo targets are read as room:name keys, and a bare name gets an empty room,
             // giving :Y. In the next case, ONESELF mixed with another target is logged, yet both
             // targets are kept.
             std::string out;
             for (const CItemKey& k : p.GetItemInfos()[CItemKey("hall", "X")].useToLoaded) out += k.ToString() + " ";
             return out;
         },
         "R:X :Y ", nullptr},
        {"[X]\nUseTo = ONESELF Y\n",
         [](CPersonage& p) { return std::to_string(p.GetItemInfos()[CItemKey("hall", "X")].useToLoaded.size()); }, "2",
         "CPersonage::LoadRoomAiData(). Error in expression: ONESELF Y"},
        {"[X]\nChangeItemInfoAtUse = @ALL:#R:$X:About:t $X:UseTo:CLS\n", atUse("X"), "[ALL|R|X|About|t][||X|UseTo|]",
         nullptr},
        {"[X]\nChangeItemInfoAtUse = About\n", atUse("X"), "[||||About]",
         "CPersonage::ParseKey_ChangeItemInfo(). [Anna] Not found type in script 'About'"},
        {"[X]\nChangeItemInfoAtUse = @Bob\n", atUse("X"), "[||||@Bob]",
         "CPersonage::ParseKey_ChangeItemInfo(). [Anna] Not found type in script '@Bob'"},
        {"[X]\nChangeItemInfoAtUse = #R:$Y\n", atUse("X"), "[|R|||$Y]", "Not found type in script '#R:$Y'"},
        {"[X]\nChangeStateAtUse = @door:Open:1 Bad\n",
         [](CPersonage& p) {
             // @ names the state's target, then type and value follow; Bad has no type, so it is
             // kept as the value alone and logged, as About and @Bob are for item-info changes,
             // where # names a room, $ an item and CLS empties the value.
             std::string out;
             for (const CStateChange& c : p.GetItemInfos()[CItemKey("hall", "X")].stateChangesAtUse)
                 out += "[" + c.target + "|" + c.type + "|" + c.value + "]";
             return out;
         },
         "[door|Open|1][||Bad]", "CPersonage::ChangeState(). [Anna] Not found type in script 'Bad'"},
        {"[ROOM]\nISpyDiffLevel = 9\nISpyItemsCount = 4\nShuffleTasks = 1\nUnknown = 3\n",
         [](CPersonage& p) {
             // ISpyDiffLevel 9 is read as 5, and the unknown key is passed over without a log
             // line.
             const auto& r = p.GetRoomInfos()["hall"];
             return std::to_string(r.iSpyDiffLevel) + " " + std::to_string(r.iSpyItemsCount) + " " +
                    std::to_string(r.shuffleTasks);
         },
         "5 4 1", nullptr},
        {"[X]\nAbout = a1\nAddScoreOnPick = 5\n[X]\nBadUse = b2\n",
         [](CPersonage& p) {
             // A second [X] section starts the item over: About and AddScoreOnPick from the first
             // are gone, unlike a repeated [INVESTIGATION].
             const auto& i = p.GetItemInfos()[CItemKey("hall", "X")];
             return i.aboutLoaded + "|" + i.badUseLoaded + "|" + std::to_string(i.addScoreOnPick);
         },
         "|b2|0", nullptr},
        {"[X]\nCursorBigItem = R:BIG\nHideCursorInRoom = 2\nAddScoreOnApplyItem = -3\nFoo = 1\n",
         [](CPersonage& p) {
             // HideCursorInRoom 2 reads as 1, a negative score is kept, and the unknown key Foo is
             // passed over silently.
             const auto& i = p.GetItemInfos()[CItemKey("hall", "X")];
             return i.cursorBigItem.ToString() + " " + std::to_string(i.hideCursorInRoom) + " " +
                    std::to_string(i.addScoreOnApplyItem);
         },
         "R:BIG 1 -3", nullptr},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh personage and an empty log, so a silent case can demand an empty
        // log.
        log.clear();
        CPersonage p("Anna");
        load(p, c.script);
        EXPECT_EQ(c.read(p), c.expected) << c.script;
        if (c.logLine != nullptr) {
            EXPECT_TRUE(logged(c.logLine)) << c.script << "\n" << log;
        } else {
            EXPECT_EQ(log, "") << c.script;
        }
    }
}

TEST_F(PersonageScript, CountedLinesAreCapped) {
    CPersonage p("Anna");
    // Both counts are cut to 1000 items, X_1 to X_1000, with remaining set to match; the X[5000]
    // entry is logged as an error.
    load(p, "[ROOM]\nMustPickItems = X[5000] Y[2000000000]\n");
    const auto& lines = p.GetRoomInfos()["hall"].taskLines;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].items.size(), 1000u);
    EXPECT_EQ(lines[0].items.back().name, "X_1000");
    EXPECT_EQ(lines[0].remaining, 1000);
    EXPECT_EQ(lines[1].items.size(), 1000u);
    EXPECT_TRUE(logged("CPersonage::LoadRoomAiData(). Error in expression: X[5000]"));
}

// All counted entries of one script together make at most ten thousand items, or one per byte of a
// longer script: ten full entries are kept, two hundred are cut once the total is reached.
TEST_F(PersonageScript, CountedLinesOfAScriptAreBoundedTogether) {
    auto total = [](CPersonage& p) {
        size_t n = 0;
        for (const CFindItemsGroup& line : p.GetRoomInfos().at("hall").taskLines) n += line.items.size();
        return n;
    };
    // Twenty keys of ten entries each.
    std::string ten = "[ROOM]\n", all;
    for (int key = 0; key < 20; ++key) {
        std::string line = key % 2 == 0 ? "MustPickItems =" : "MustClickItems =";
        for (int i = 0; i < 10; ++i) line += " X" + std::to_string(key * 10 + i) + "[1000]";
        // Only the first key goes into the short script: ten entries of 1000 make exactly 10,000
        // and load without a word.
        if (key == 0) ten += line + "\n";
        all += line + "\n";
    }
    CPersonage full("Anna");
    load(full, ten);
    EXPECT_EQ(total(full), 10000u);
    EXPECT_EQ(log, "");

    CPersonage cut("Anna");
    // The full script has 200 entries of 1000; the first ten fill the total, X10 is the first left
    // out, and one log line names it for all that follow.
    load(cut, "[ROOM]\n" + all);
    EXPECT_EQ(total(cut), 10000u);
    EXPECT_EQ(cut.GetRoomInfos().at("hall").taskLines.size(), 10u);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_TRUE(logged("Too many counted task items in one script, left out from: X10[1000]")) << log;
}

TEST_F(PersonageScript, AfterResetTheLoadedValuesAreCurrent) {
    CPersonage p("Anna");
    load(p, "[ROOM]\nMustPickItems = X[3] *Y\nRoomTask = T\n[CUP]\nAbout = A\nUseTo = ONESELF\n");
    // Loading fills the loaded copies of the texts; the current About stays empty until Reset.
    EXPECT_EQ(p.GetItemInfos()[CItemKey("hall", "CUP")].about, "");
    p.Reset(true);  // no manager: the find list is the task lines
    // Entering the room makes it current, which the room task and use queries read.
    p.OnEnterRoom("hall");
    EXPECT_EQ(p.GetRoomTask(), "T");
    EXPECT_TRUE(p.IsUseOnSelf("CUP"));
    const auto& find = p.GetRoomInfos()["hall"].findList;
    ASSERT_EQ(find.size(), 2u);
    // The line from X[3] shows with three to go, while the starred Y stays hidden.
    EXPECT_EQ(find[0].visible, 1);
    EXPECT_EQ(find[0].remaining, 3);
    EXPECT_EQ(find[1].visible, 0);
}

TEST(PersonageAiFile, MissingFileOrNameReadsNothing) {
    CPersonage named("Anna");
    // Given a folder, LoadRoomAiData reads the name's .ai file inside it, so a missing folder
    // gives false, and so does an empty name.
    EXPECT_FALSE(named.LoadRoomAiData("/nonexistent/folder/", "hall"));
    CPersonage unnamed("");
    EXPECT_FALSE(unnamed.LoadRoomAiData("/", "hall"));
}

// A script whose text is lost behind its UTF-8 mark is told, naming the file, as a UTF-16 one is;
// an empty script and one whose text follows its mark are read without a word.
TEST(PersonageAiFile, ScriptOfNothingButAMarkIsTold) {
    struct Case {
        const char* name;
        std::string text;
        const char* told;  // after the path; null: nothing
        std::size_t lines;  // the room's task lines read
    };
    // The UTF-16 text is 14 bytes long and holds zero bytes, so its string is built with an
    // explicit length.
    const Case cases[] = {
        {"a mark alone", "\xEF\xBB\xBF", ": the file holds nothing but a UTF-8 mark; save its text again", 0},
        {"a mark and line ends", "\xEF\xBB\xBF\r\n\r\n", ": the file holds nothing but a UTF-8 mark; save its text again", 0},
        {"UTF-16", std::string("\xFF\xFE[\0R\0O\0O\0M\0]\0", 14), ": the file is UTF-16; save it as UTF-8", 0},
        {"empty", "", nullptr, 0},
        {"a mark and its text", "\xEF\xBB\xBF[ROOM]\nMustPickItems = CUP\n", nullptr, 1},
    };
    // A folder per process id keeps parallel runs from sharing one script file.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zentha_ai_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "Anna.ai").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script is rewritten for each case before a fresh personage reads it.
        std::ofstream(path, std::ios::binary) << c.text;
        std::string log;
        log_setCapture(&log);
        CPersonage p("Anna");
        // Every case has a file, so the load reports true even when it tells something or reads no
        // lines.
        EXPECT_TRUE(p.LoadRoomAiData(folder.string() + "/", "hall"));
        log_setCapture(nullptr);
        // When nothing should be told, the path followed by a colon must not appear at all, which
        // rules out any other message about the file.
        EXPECT_EQ(log.find(path + (c.told != nullptr ? c.told : ":")) != std::string::npos, c.told != nullptr) << log;
        if (c.told != nullptr) EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_EQ(p.GetRoomInfos()["hall"].taskLines.size(), c.lines);
    }
    std::filesystem::remove_all(folder);
}
