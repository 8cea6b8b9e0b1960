/*
 * Checks the text table server: the lifetime of the global pointer, parsing of key and
 * quoted-value lines from memory, lookups by group, values taken from whole files, and loading and
 * unloading of file and group pairs. Each test gets a fresh home folder named after it, with
 * Language/Text and Secret inside, and the "language" assign points at Language/. The log is
 * captured so that tests can require either a given error line or a silent parse.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "util/a_file.h"
#include "util/a_file_server.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"

namespace fs = std::filesystem;

namespace {

class LocaleServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the test, and each test wipes it before use, so no test starts
        // with another test's files.
        m_home = fs::temp_directory_path() /
                 ("zentha_locale_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_home);
        fs::create_directories(m_home / "Language" / "Text");
        fs::create_directories(m_home / "Secret");
        m_server.setHome(m_home.string());
        m_server.setAssign("language", "home:Language/");
        log_setCapture(&m_log);
    }
    void TearDown() override {
        log_setCapture(nullptr);
        // Drops the file layer's cached view of the disk before the folder is removed, so the next
        // test cannot see this test's files.
        file_forgetDiskCache();
        std::error_code ec;
        fs::remove_all(m_home, ec);
    }
    void write(const std::string& relative, const std::string& content) {
        std::ofstream(m_home / relative, std::ios::binary) << content;
        // The file layer only sees files written behind its back after its disk cache is
        // forgotten.
        file_forgetDiskCache();
    }
    bool logged(const std::string& part) const { return m_log.find(part) != std::string::npos; }

    fs::path m_home;
    aFileServer m_server;
    aLocaleServer m_locale;
    std::string m_log;
};

}  // namespace

TEST_F(LocaleServerTest, GlobalIsTheLiveServer) {
    // The global follows the most recently constructed server and becomes null when that server is
    // destroyed. It does not fall back to a server that is still alive.
    EXPECT_EQ(g_localeServer, &m_locale);
    {
        aLocaleServer other;
        EXPECT_EQ(g_localeServer, &other);
    }
    EXPECT_EQ(g_localeServer, nullptr);
}

// One table of text files held in memory: the key asked for and the text expected (none: missing).
TEST_F(LocaleServerTest, TextLines) {
    struct Case {
        const char* what;
        std::string text;
        const char* key;
        std::optional<std::u16string> expected;
        const char* logLine;  // expected in the log, or null for a silent parse
    };
    const Case cases[] = {
        {"three quotes keep the middle one", "k \"say \"hi\" now\"", "k", u"say \"hi\" now", nullptr},
        {"the later line of a key wins", "k \"one\"\r\nk \"two\"\n", "k", u"two", nullptr},
        {"key ends at '='", "k=\"v\"", "k", u"v", nullptr},
        {"key ends at a tab, indented", "\t k\t\"v\"", "k", u"v", nullptr},
        {"backslash n is a line break", "k \"a\\nb\\\\nc\"", "k", u"a\nb\\\nc", nullptr},
        {"UTF-8 becomes UTF-16", "k \"\xD0\x9F\xD1\x80\xD0\xB8 \xE2\x82\xAC\"", "k", u"\u041F\u0440\u0438 \u20AC", nullptr},
        {"signature on line 1 is dropped", "\xEF\xBB\xBFk \"v\"", "k", u"v", nullptr},
        {"a comment is no key", "  ; k \"v\"", "k", std::nullopt, nullptr},
        {"a key line without quotes, numbered among non-empty lines",
         "a \"1\"\n\n\n   \nk no quotes\nb \"2\"", "k", std::nullopt, "aLocaleServer. Error in file mem.txt, line 3"},
        {"one quote is not a value", "x \"1\"\nk \"v", "k", std::nullopt, "aLocaleServer. Error in file mem.txt, line 2"},
        {"a key without an end", "k", "k", std::nullopt, "aLocaleServer. Error in file mem.txt, line 1"},
        {"an empty value", "k \"\"", "k", u"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is cleared for each case, so the silent cases can demand an empty log.
        m_log.clear();
        aLocaleServer locale;
        locale.parseText(c.text.data(), c.text.size(), "mem.txt");
        const std::u16string* found = locale.findString(c.key);
        ASSERT_EQ(found != nullptr, c.expected.has_value());
        if (found != nullptr) {
            EXPECT_EQ(*found, *c.expected);
        }
        if (c.logLine != nullptr) {
            EXPECT_TRUE(logged(c.logLine)) << m_log;
        } else {
            EXPECT_EQ(m_log, "");
        }
    }
}

TEST_F(LocaleServerTest, GroupsAndLookups) {
    const std::string text = "title \"Hello\"\n";
    // Loading the same text into two groups makes separate copies, as the differing addresses
    // below show. The call without a group fills a table of its own.
    m_locale.parseText(text.data(), text.size(), "a.txt", "Room1");
    m_locale.parseText(text.data(), text.size(), "a.txt", "Room2");
    const std::string other = "title \"Other\"\n";
    m_locale.parseText(other.data(), other.size(), "b.txt");
    EXPECT_EQ(m_locale.getString("title", "Room1"), u"Hello");
    EXPECT_EQ(m_locale.getString("title", "Room2"), u"Hello");
    EXPECT_EQ(m_locale.getString("title"), u"Other");
    EXPECT_NE(m_locale.findString("title", "Room1"), m_locale.findString("title", "Room2"));

    // findString is the quiet lookup, while getString returns an empty text and logs the group and
    // key it missed.
    EXPECT_EQ(m_locale.findString("missing", "Room1"), nullptr);
    EXPECT_EQ(m_log, "");
    EXPECT_EQ(m_locale.getString("missing", "Room1"), u"");
    EXPECT_TRUE(logged("aLocaleServer. String [Room1:missing] not found"));
}

TEST_F(LocaleServerTest, FileValues) {
    // A line of the form key file,"name" takes its value from that file. A bare name is found
    // beside the listing, and a name with an assign is resolved through that assign.
    write("Language/Text/Main.txt",
          "intro file,\"intro.txt\"\n"
          "up file,\"../../Secret/key.txt\"\n"
          "abs file,\"" + (m_home / "Secret/key.txt").string() + "\"\n"
          "rooted file,\"language:Text/intro.txt\"\n");
    write("Language/Text/intro.txt", "\xEF\xBB\xBF" "First line\r\nSecond \\n \"quoted\"\r\n\xD0\x96");
    write("Secret/key.txt", "secret");

    m_locale.loadFile("language:Text/Main.txt");
    // From a file, the byte-order mark is dropped, CRLF becomes LF and UTF-8 becomes UTF-16.
    // Unlike in quoted values, backslash-n and quotes stay as written.
    const std::u16string intro = u"First line\nSecond \\n \"quoted\"\n\u0416";
    EXPECT_EQ(m_locale.getString("intro"), intro);
    EXPECT_EQ(m_locale.getString("rooted"), intro);
    // Names that leave the game folders read as missing files.
    EXPECT_EQ(m_locale.getString("up"), u"");
    EXPECT_EQ(m_locale.getString("abs"), u"");
    // The refusal is logged by the file layer's path check, not as a parse error of the listing.
    EXPECT_TRUE(logged("file_isSafeDataPath"));
    EXPECT_EQ(m_log.find("aLocaleServer. Error"), std::string::npos);
}

TEST_F(LocaleServerTest, LoadAndUnload) {
    write("Language/Text/Room.txt", "name \"Kitchen\"\ndoor \"Door\"\n");
    write("Language/Text/Main.txt", "name \"Main\"\n");
    m_locale.loadFile("language:Text/Room.txt", "Kitchen");
    m_locale.loadFile("language:Text/Room.txt", "Hall");
    m_locale.loadFile("language:Text/Main.txt");

    // A loaded pair is not read again, even when the file changed.
    write("Language/Text/Room.txt", "name \"Changed\"\ndoor \"Door\"\n");
    // Loading is keyed by the file and group pair, so this repeat is skipped and the old text
    // stays.
    m_locale.loadFile("language:Text/Room.txt", "Kitchen");
    EXPECT_EQ(m_locale.getString("name", "Kitchen"), u"Kitchen");

    EXPECT_TRUE(m_locale.unloadFile("language:Text/Room.txt", "Kitchen"));
    // A second unload of the same pair finds nothing and returns false.
    EXPECT_FALSE(m_locale.unloadFile("language:Text/Room.txt", "Kitchen"));
    EXPECT_EQ(m_locale.findString("door", "Kitchen"), nullptr);
    EXPECT_EQ(m_locale.getString("name", "Kitchen"), u"");
    EXPECT_TRUE(logged("aLocaleServer. String [Kitchen:name] not found"));
    // Unloading one group leaves the same file's other groups and the group-less table untouched.
    EXPECT_EQ(m_locale.getString("name", "Hall"), u"Kitchen");
    EXPECT_EQ(m_locale.getString("name"), u"Main");

    // After the unload the pair can be loaded again, and now reads the new text.
    m_locale.loadFile("language:Text/Room.txt", "Kitchen");
    EXPECT_EQ(m_locale.getString("name", "Kitchen"), u"Changed");

    // A missing file reads as empty, and counts as loaded.
    m_locale.loadFile("language:Text/None.txt", "x");
    EXPECT_TRUE(m_locale.unloadFile("language:Text/None.txt", "x"));
}
