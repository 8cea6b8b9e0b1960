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

// A text reader of the game's formats, with a text it reads.
struct Row {
    const char* reader;
    std::string text;
    const char* file;  // the name the reader is given for the text
    // Reads the text (from a file written here, or from memory) and says what it read.
    std::function<std::string(const std::string&)> read;
    int reads = 1;  // how many times `read` reads the file
};

class TextMarkTest : public FileFixture {
protected:
    std::vector<Row> readers();
};

// Every reader of the game's text formats, each with a text it reads.
std::vector<Row> TextMarkTest::readers() {
    const std::string settings = "[first]\nkey = 1\nname = a b\n[Second]\nother = 2\n";
    const std::string script = "#define W \"40\"\nwindow first\n{\n  AreaRect 0 0 $W$ 20\n  Text \"a b\"\n}\n";
    const std::string texts = "first \"One\"\nsecond \"Two\\nlines\"\n";
    return {
        {"list", "first\r\nsecond\r\n", "home:Lists/a.list",
         [&](const std::string& text) {
             put("Lists/a.list", text);
             const aStringList list("home:Lists/a.list");
             std::string out;
             for (const std::string& line : list.lines()) out += line + "\n";
             return out;
         }},
        {"settings file", settings, "home:a.ini",
         [&](const std::string& text) {
             put("a.ini", text);
             return listed(aOptionsFile("home:a.ini"));
         }},
        {"settings file included", settings, "home:part.ini",
         [&](const std::string& text) {
             put("part.ini", text);
             put("whole.ini", kMark + "#include \"home:part.ini\"\n[Last]\nk = v\n");
             return listed(aOptionsFile("home:whole.ini"));
         }},
        {"settings in memory", settings, "mem.ini",
         [&](const std::string& text) {
             aOptionsFile file;
             file.loadFromMemory(text.data(), text.size(), "mem.ini");
             return listed(file);
         }},
        {"settings walked (task scripts)", settings, "mem.ai",
         [&](const std::string& text) {
             WalkRecorder recorder;
             aOptionsFile::read(text.data(), text.size(), "mem.ai", recorder);
             return recorder.text;
         }},
        {"block script file", script, "home:a.agui",
         [&](const std::string& text) {
             put("a.agui", text);
             ScriptRecorder recorder;
             recorder.Load("home:a.agui");
             return recorder.text;
         }},
        {"block script in memory", script, "mem.agui",
         [&](const std::string& text) {
             ScriptRecorder recorder;
             recorder.LoadText(text.data(), text.size(), "mem.agui");
             return recorder.text;
         }},
        {"texts file", texts, "home:room.txt",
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
         },
         2},
        {"texts in memory", texts, "mem.txt",
         [&](const std::string& text) {
             aLocaleServer locale;
             locale.parseText(text.data(), text.size(), "mem.txt", "");
             const std::u16string* found = locale.findString("first");
             return "first=" + (found != nullptr ? string_wideToUtf8(*found) : "(none)");
         }},
    };
}

}  // namespace

// Each reader reads a text once as written and once with the mark before it: it reads the same, the
// first line included, and the log says the same of both.
TEST_F(TextMarkTest, EveryReaderReadsAMarkedFileAsWritten) {
    for (const Row& row : readers()) {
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

// Two marked files joined into one (as a copy of one after the other makes it): the mark at the
// start of the second part's first line is no part of that line, so its header is a header, its
// first key a key of its own section, and the joined text reads as the two unmarked texts joined.
TEST_F(TextMarkTest, AMarkAtTheStartOfALaterLineIsReadAsNothing) {
    for (const Row& row : readers()) {
        SCOPED_TRACE(row.reader);
        // The first part: the text again, its first line's name changed, so that what the reader
        // says of "first" comes from the second part's first line.
        std::string before = row.text;
        before.replace(before.find("first"), 5, "early");
        m_log.clear();
        const std::string plain = row.read(before + row.text);
        const std::string plainLog = logMessages(m_log);
        ASSERT_NE(plain.find("first"), std::string::npos) << "the second part read: " << plain;
        for (const std::string& joined : {kMark + before + kMark + row.text, before + kMark + kMark + row.text}) {
            m_log.clear();
            EXPECT_EQ(row.read(joined), plain);
            EXPECT_EQ(logMessages(m_log), plainLog);
        }
    }
    // The settings reader, line by line: the second header opens a section of its own.
    aOptionsFile file;
    const std::string joined = kMark + "[One]\na = 1\n" + kMark + "[Two]\nb = 2\n";
    file.loadFromMemory(joined.data(), joined.size(), "joined.ini");
    EXPECT_EQ(listed(file), "[One]\na=1\n[Two]\nb=2\n");
}

namespace {

std::string utf16(const std::string& ascii, bool bigEndian) {
    std::string out;
    for (const char c : ascii) {
        out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return out;
}

}  // namespace

// A text saved as UTF-16, with or without its signature: every reader reads it as an empty text, and
// the log says once, naming the file, that it is UTF-16 (and nothing of the lines it could not read).
TEST_F(TextMarkTest, AUtf16FileIsToldAsSuchAndReadsAsEmpty) {
    struct Form {
        const char* name;
        std::function<std::string(const std::string&)> make;
    };
    const Form forms[] = {
        {"little-endian with signature", [](const std::string& t) { return "\xFF\xFE" + utf16(t, false); }},
        {"big-endian with signature", [](const std::string& t) { return "\xFE\xFF" + utf16(t, true); }},
        {"little-endian", [](const std::string& t) { return utf16(t, false); }},
        {"big-endian", [](const std::string& t) { return utf16(t, true); }},
    };
    for (const Row& row : readers()) {
        SCOPED_TRACE(row.reader);
        m_log.clear();
        const std::string empty = row.read("");
        const std::string emptyLog = logMessages(m_log);
        for (const Form& form : forms) {
            SCOPED_TRACE(form.name);
            m_log.clear();
            EXPECT_EQ(row.read(form.make(row.text)), empty);
            // One line for each reading of the file, and otherwise what an empty text gives.
            const std::string told = std::string(row.file) + ": the file is UTF-16; save it as UTF-8\n";
            std::string log = logMessages(m_log);
            int count = 0;
            for (std::size_t at = log.find(told); at != std::string::npos; at = log.find(told, at)) {
                log.erase(at, told.size());
                ++count;
            }
            EXPECT_EQ(count, row.reads) << logMessages(m_log);
            EXPECT_EQ(log, emptyLog);
        }
    }
}

// A UTF-8 text with a stray zero byte, or made of a few characters, is no UTF-16 text.
TEST(TextUtf16, OnlyATextOfZeroesInEveryOtherByteIsTakenForUtf16) {
    const struct {
        std::string text;
        bool utf16;
    } rows[] = {
        {"", false},
        {"a", false},
        {std::string("a\0", 2), false},
        {std::string("ab\0d\nkey = value\n", 18), false},
        {"\xEF\xBB\xBF[a]\n", false},
        {"\xFF\xFE", true},
        {"\xFE\xFF", true},
        {std::string("[\0a\0]\0", 6), true},
        {std::string("\0[\0a\0]", 6), true},
        {std::string("\0\0\0\0\0\0", 6), false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(aStringList::IsUtf16(row.text), row.utf16) << testing::PrintToString(row.text);
    }
}
