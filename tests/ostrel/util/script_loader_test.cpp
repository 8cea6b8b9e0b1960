/*
 * Tests aScriptLoader by loading scripts from memory or from files in a temporary home directory
 * and comparing the hooks a Recorder logs as text. The fixture points an aFileServer at that
 * directory, maps the "gui" assign to its gui folder and captures log output into a string. With
 * that setup a test can check both the order of hooks and the error lines. Each test builds a
 * Recorder, calls LoadText or Load, then compares events. The table test also demands an empty log
 * whenever a case lists no errors.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "util/a_file.h"
#include "util/a_file_server.h"
#include "util/a_log.h"
#include "util/a_script_loader.h"

namespace fs = std::filesystem;

namespace {

// Joins tokens with "|" so an empty token stays visible: {"c", "", "d"} gives "c||d".
std::string joined(const aScriptLoader::Tokens& tokens) {
    std::string out;
    for (const std::string& t : tokens) {
        // The bar is left out while out is still empty, so a leading empty token leaves no trace:
        // {"", "a"} gives "a".
        out += (out.empty() ? "" : "|") + t;
    }
    return out;
}

// Records every hook as a line of text. A header whose first token is "skip" is refused.
class Recorder : public aScriptLoader {
public:
    std::vector<std::string> events;

protected:
    void OnParseStart(const char* path) override { events.push_back(std::string("start ") + path); }
    void OnParseFinish(const char* path) override { events.push_back(std::string("finish ") + path); }
    int32_t BeginSection(int32_t parent, const Tokens& tokens) override {
        // A header starting with "skip" is refused by returning 0 and does not advance m_next.
        // Accepted sections count up from 1 for the life of this Recorder and are not reset
        // between loads.
        const int32_t value = !tokens.empty() && tokens[0] == "skip" ? 0 : ++m_next;
        events.push_back("begin " + std::to_string(parent) + " [" + joined(tokens) + "] = " + std::to_string(value));
        return value;
    }
    void EndSection(int32_t section) override { events.push_back("end " + std::to_string(section)); }
    void ParseLine(int32_t section, const Tokens& tokens) override {
        events.push_back("line " + std::to_string(section) + " [" + joined(tokens) + "]");
    }

private:
    // Last value handed out by BeginSection; only incremented for accepted headers.
    int32_t m_next = 0;
};

class ScriptLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory is named after the running test, so tests never share files, and
        // remove_all clears leftovers from an earlier run.
        m_home = fs::temp_directory_path() /
                 ("zentha_script_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_home);
        fs::create_directories(m_home / "gui");
        m_server.setHome(m_home.string());
        m_server.setAssign("gui", "home:gui/");
        // Capture starts before any load so loader errors land in m_log; TearDown detaches it
        // before m_log is destroyed.
        log_setCapture(&m_log);
    }
    void TearDown() override {
        log_setCapture(nullptr);
        file_forgetDiskCache();
        std::error_code ec;
        fs::remove_all(m_home, ec);
    }
    void write(const std::string& relative, const std::string& content) {
        // Binary mode writes "\n" unchanged, and the temporary stream is flushed and closed at the
        // end of this statement.
        std::ofstream(m_home / relative, std::ios::binary) << content;
        file_forgetDiskCache();
    }
    // The hooks between "start" and "finish" of a script held in memory.
    std::vector<std::string> run(const std::string& text) {
        Recorder r;
        r.LoadText(text.data(), text.size(), "mem.agui");
        EXPECT_EQ(r.events.front(), "start mem.agui");
        EXPECT_EQ(r.events.back(), "finish mem.agui");
        // Drops the first and last event so cases list only the hooks in between.
        return std::vector<std::string>(r.events.begin() + 1, r.events.end() - 1);
    }
    bool logged(const std::string& part) const { return m_log.find(part) != std::string::npos; }

    fs::path m_home;
    aFileServer m_server;
    std::string m_log;
};

using Events = std::vector<std::string>;

}  // namespace

TEST_F(ScriptLoaderTest, Scripts) {
    struct Case {
        const char* what;
        std::string text;
        Events events;
        std::vector<std::string> logLines;
    };
    // Each case holds the script, the hooks expected between start and finish, and substrings that
    // must appear in the log. In the macro case, once x is defined as "v$x$", $x$ becomes v$x$
    // just once, because the inserted text is not searched again.
    const Case cases[] = {
        {"headers go to BeginSection; the last key comes before EndSection",
         "Window main \"Title text\"\n{\n  key1 value\n\tkey2 \"a b\"  c \"\" d;e\n}\n",
         {"begin 0 [Window|main|Title text] = 1", "line 1 [key1|value]", "line 1 [key2|a b|c||d;e]", "end 1"},
         {}},
        {"nested sections get their parent's value",
         "Outer\n{\n a 1\n Inner x\n {\n  b 2\n }\n c 3\n}\n",
         {"begin 0 [Outer] = 1", "line 1 [a|1]", "begin 1 [Inner|x] = 2", "line 2 [b|2]", "end 2", "line 1 [c|3]",
          "end 1"},
         {}},
        {"a refused section skips everything inside it without hooks",
         "skip me\n{\n a 1\n Inner\n {\n  b 2\n }\n c 3\n}\nafter\n{\n d 4\n}\n",
         {"begin 0 [skip|me] = 0", "begin 0 [after] = 1", "line 1 [d|4]", "end 1"},
         {}},
        {"lines outside sections are dropped; comments start their line",
         "loose line\n  ; S\nS\n{\n ; k v\n k ;v\n}\ntrailing\n",
         {"begin 0 [S] = 1", "line 1 [k|;v]", "end 1"},
         {}},
        {"macros: used before the define, a lone '$', no second search",
         "S\n{\n a $x$ $ lone\n#define x \"v$x$\"\n b $x$ $y$x$\n #define y \"Y\"\n c $y$$x$\n}\n",
         {"begin 0 [S] = 1", "line 1 [a|$x$|$|lone]", "line 1 [b|v$x$|$yv$x$]", "line 1 [c|Yv$x$]", "end 1"},
         {}},
        {"quoted tokens keep blanks; an unclosed quote drops the rest",
         "S\n{\n k \"a  b\"\"c\" \"open rest\n}\n",
         {"begin 0 [S] = 1", "line 1 [k|a  b|c]", "end 1"},
         {}},
        {"'{' with nothing pending and '}' with nothing open are errors",
         "{\n}\nS\n{\n}\n}\n",
         {"begin 0 [S] = 1", "end 1"},
         {"Error in script \"mem.agui\", line 1", "Error in script \"mem.agui\", line 2",
          "Error in script \"mem.agui\", line 6"}},
        {"bad defines and includes are errors of their line",
         "#define\n#define name\n#define name2 \"unclosed\n#include\n#include \"x\nS\n{\n k $name$ $name2$\n}\n",
         {"begin 0 [S] = 1", "line 1 [k|$name$]", "end 1"},
         {"line 1", "line 2", "line 3", "line 4", "line 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so one case's errors cannot satisfy another case's logLines or break
        // its empty-log check.
        m_log.clear();
        EXPECT_EQ(run(c.text), c.events);
        for (const std::string& line : c.logLines) {
            EXPECT_TRUE(logged(line)) << line << "\n" << m_log;
        }
        if (c.logLines.empty()) {
            EXPECT_EQ(m_log, "");
        }
    }
}

TEST_F(ScriptLoaderTest, IncludesShareDefinesAndPendingLines) {
    // The include ends with the header "Panel fromInclude" still waiting, so the "{" in main.agui
    // opens it, and the define made inside the include expands in main.
    write("gui/inc.agui", "#define color \"red\"\nPanel fromInclude\n");
    write("gui/main.agui", "#include \"gui:inc.agui\"\n{\n c $color$\n}\n");
    Recorder r;
    r.Load("gui:main.agui");
    EXPECT_EQ(r.events, (Events{"start gui:main.agui", "begin 0 [Panel|fromInclude] = 1", "line 1 [c|red]", "end 1",
                                "finish gui:main.agui"}));
    EXPECT_EQ(m_log, "");

    // The next load starts afresh: no defines, no open sections.
    write("gui/second.agui", "S\n{\n c $color$\n");
    r.events.clear();
    r.Load("gui:second.agui");
    // "= 2" shows m_next carrying over from the first load. The section left open at end of file
    // gets no EndSection.
    EXPECT_EQ(r.events, (Events{"start gui:second.agui", "begin 0 [S] = 2", "finish gui:second.agui"}));
}

TEST_F(ScriptLoaderTest, IncludeCyclesAndEscapesEnd) {
    write("gui/self.agui", "S\n{\n#include \"gui:self.agui\"\n k 1\n}\n");
    write("gui/a.agui", "A\n{\n#include \"gui:b.agui\"\n}\n");
    write("gui/b.agui", "#include \"gui:a.agui\"\n b 2\n");
    write("secret.agui", "Secret\n{\n}\n");
    write("gui/escape.agui", "#include \"gui:../secret.agui\"\n#include \"" + (m_home / "secret.agui").string() +
                                 "\"\n");

    Recorder self;
    self.Load("gui:self.agui");
    EXPECT_EQ(self.events, (Events{"start gui:self.agui", "begin 0 [S] = 1", "line 1 [k|1]", "end 1",
                                   "finish gui:self.agui"}));
    EXPECT_TRUE(logged("Error in script \"gui:self.agui\", line 3"));

    m_log.clear();
    Recorder cycle;
    cycle.Load("gui:a.agui");
    EXPECT_EQ(cycle.events, (Events{"start gui:a.agui", "begin 0 [A] = 1", "line 1 [b|2]", "end 1",
                                    "finish gui:a.agui"}));
    EXPECT_TRUE(logged("Error in script \"gui:b.agui\", line 1"));

    m_log.clear();
    Recorder escape;
    // Both the relative "../" path and the absolute path lead outside the data area; neither is
    // loaded, and the log names the path check.
    escape.Load("gui:escape.agui");
    EXPECT_EQ(escape.events, (Events{"start gui:escape.agui", "finish gui:escape.agui"}));
    EXPECT_TRUE(logged("file_isSafeDataPath"));
}

// Defines built from defines double the line at every step; the loader keeps lines bounded.
TEST_F(ScriptLoaderTest, MacroExpansionIsBounded) {
    // m0 is 16 characters and each m(i) is two copies of m(i-1), so m40 would be 16·2^40, about
    // 17.6 trillion characters.
    std::string text = "#define m0 \"0123456789abcdef\"\n";
    for (int i = 1; i <= 40; ++i) {
        text += "#define m" + std::to_string(i) + " \"$m" + std::to_string(i - 1) + "$$m" + std::to_string(i - 1) + "$\"\n";
    }
    text += "S\n{\n k $m40$\n}\n";
    const Events events = run(text);
    // Expected events are begin, the one line event and end.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_LE(events[1].size(), aScriptLoader::MAX_EXPANDED_LINE + 32);
    EXPECT_TRUE(logged("Error in script \"mem.agui\""));
}
