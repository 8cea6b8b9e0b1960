// Text files saved with a UTF-8 signature (EF BB BF) at their start, as some editors save them:
// every reader of the game's text formats reads them as the same text without it.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "file_fixture.h"
#include "util/a_locale_server.h"
#include "util/a_options_file.h"
#include "util/a_script_loader.h"
#include "util/a_string.h"
#include "util/a_string_list.h"
#include "source_text.h"

namespace {

const std::string kMark = "\xEF\xBB\xBF";

std::string listed(const aOptionsFile& file) {
    std::string text;
    for (const aOptionsFile::Section& s : file.sections()) {
        text += "[" + s.name + "]\n";
        for (const auto& [k, v] : s.keys) text += k + "=" + v + "\n";
    }
    return text;
}

class WalkRecorder final : public aOptionsFile::Reader {
public:
    void onSection(std::string_view name) override { text += "[" + std::string(name) + "]\n"; }
    void onKey(std::string_view key, std::string_view value) override {
        text += std::string(key) + "=" + std::string(value) + "\n";
    }
    std::string text;
};

// Every section and key line a block script hands over.
class ScriptRecorder final : public aScriptLoader {
public:
    std::string text;

protected:
    int32_t BeginSection(int32_t parent, const Tokens& tokens) override {
        text += "begin " + std::to_string(parent) + joined(tokens) + "\n";
        return ++m_next;
    }
    void EndSection(int32_t section) override { text += "end " + std::to_string(section) + "\n"; }
    void ParseLine(int32_t section, const Tokens& tokens) override {
        text += "line " + std::to_string(section) + joined(tokens) + "\n";
    }

private:
    static std::string joined(const Tokens& tokens) {
        std::string out;
        for (const std::string& t : tokens) out += " [" + t + "]";
        return out;
    }
    int32_t m_next = 0;
};

using TextMarkTest = FileFixture;

}  // namespace

// Each reader reads a text once as written and once with the mark before it: it reads the same, the
// first line included, and the log says the same of both.
TEST_F(TextMarkTest, EveryReaderReadsAMarkedFileAsWritten) {
    const std::string settings = "[first]\nkey = 1\nname = a b\n[Second]\nother = 2\n";
    const std::string script = "#define W \"40\"\nwindow first\n{\n  AreaRect 0 0 $W$ 20\n  Text \"a b\"\n}\n";
    const std::string texts = "first \"One\"\nsecond \"Two\\nlines\"\n";
    struct Row {
        const char* reader;
        std::string text;
        // Reads the text (from a file written here, or from memory) and says what it read.
        std::function<std::string(const std::string&)> read;
    };
    const Row rows[] = {
        {"list", "first\r\nsecond\r\n",
         [&](const std::string& text) {
             put("Lists/a.list", text);
             const aStringList list("home:Lists/a.list");
             std::string out;
             for (const std::string& line : list.lines()) out += line + "\n";
             return out;
         }},
        {"settings file", settings,
         [&](const std::string& text) {
             put("a.ini", text);
             return listed(aOptionsFile("home:a.ini"));
         }},
        {"settings file included", settings,
         [&](const std::string& text) {
             put("part.ini", text);
             put("whole.ini", kMark + "#include \"home:part.ini\"\n[Last]\nk = v\n");
             return listed(aOptionsFile("home:whole.ini"));
         }},
        {"settings in memory", settings,
         [&](const std::string& text) {
             aOptionsFile file;
             file.loadFromMemory(text.data(), text.size(), "mem.ini");
             return listed(file);
         }},
        {"settings walked (task scripts)", settings,
         [&](const std::string& text) {
             WalkRecorder recorder;
             aOptionsFile::read(text.data(), text.size(), "mem.ai", recorder);
             return recorder.text;
         }},
        {"block script file", script,
         [&](const std::string& text) {
             put("a.agui", text);
             ScriptRecorder recorder;
             recorder.Load("home:a.agui");
             return recorder.text;
         }},
        {"block script in memory", script,
         [&](const std::string& text) {
             ScriptRecorder recorder;
             recorder.LoadText(text.data(), text.size(), "mem.agui");
             return recorder.text;
         }},
        {"texts file", texts,
         [&](const std::string& text) {
             put("room.txt", text);
             aLocaleServer locale;
             locale.loadFile("home:room.txt", "Room");
             std::string out;
             for (const char* key : {"first", "second"}) {
                 const std::u16string* found = locale.findString(key, "Room");
                 out += std::string(key) + "=" + (found != nullptr ? string_wideToUtf8(*found) : "(none)") + "\n";
             }
             // Unloading reads the file again and takes every key it gives away.
             locale.unloadFile("home:room.txt", "Room");
             out += locale.findString("first", "Room") != nullptr ? "first kept\n" : "";
             return out;
         }},
        {"texts in memory", texts,
         [&](const std::string& text) {
             aLocaleServer locale;
             locale.parseText(text.data(), text.size(), "mem.txt", "");
             const std::u16string* found = locale.findString("first");
             return "first=" + (found != nullptr ? string_wideToUtf8(*found) : "(none)");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reader);
        m_log.clear();
        const std::string plain = row.read(row.text);
        const std::string plainLog = logMessages(m_log);
        ASSERT_NE(plain.find("first"), std::string::npos) << "the plain text read: " << plain;
        m_log.clear();
        EXPECT_EQ(row.read(kMark + row.text), plain);
        EXPECT_EQ(logMessages(m_log), plainLog);
    }
}
