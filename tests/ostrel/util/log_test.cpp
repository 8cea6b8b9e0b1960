/*
 * Tests the log's time stamps, its literal handling and truncation of messages, the rule that
 * decides whether an existing log file is kept when opened, and the small helpers for source
 * positions and number scanning. Most tests capture log output into a string instead of writing a
 * file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "temp_dir.h"
#include "util/a_log.h"
#include "geom/a_rect.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The message part of each captured line.
std::string lastMessage(const std::string& log) {
    // Takes the text after the last tab, which is the whole message as long as the message holds
    // no tab itself.
    std::string body = log.substr(0, log.size() - 1);  // without the closing line break
    const size_t tab = body.rfind('\t');
    return body.substr(tab + 1);
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { log_setCapture(&m_log); }
    void TearDown() override { log_setCapture(nullptr); }
    std::string m_log;
};

TEST(LogStamp, HoursMinutesSecondsMillis) {
    struct Case {
        float seconds;
        uint32_t ms;
        const char* stamp;
    };
    // Hours are not wrapped at 24 and widen past two digits, and a NaN reads as zero.
    const Case cases[] = {
        {65.25f, 65250, "00:01:05.250"},
        {90000.0f, 90000000, "25:00:00.000"},
        {0.0f, 0, "00:00:00.000"},
        {3599.999f, 3599999, "00:59:59.999"},
        {360000.5f, 360000500, "100:00:00.500"},
        // A clock that went back reads as a huge time: the stamp saturates at 2^32 - 1 seconds.
        {1e10f, 0xFFFFFFFFu, "1193046:28:15.999"},
        {std::numeric_limits<float>::quiet_NaN(), 0, "00:00:00.000"},
    };
    for (const Case& c : cases) {
        char out[32];
        log_formatStamp(out, sizeof(out), c.seconds, c.ms);
        EXPECT_STREQ(out, c.stamp);
    }
}

TEST_F(LogTest, MessagesAreWrittenLiterallyAndCut) {
    // log_puts writes its text as is, and log_printf does not expand percent signs found inside an
    // argument.
    log_puts("100%s");
    EXPECT_EQ(lastMessage(m_log), "100%s");

    log_printf("%s", "50% done %n");
    EXPECT_EQ(lastMessage(m_log), "50% done %n");

    log_printf(nullptr);
    EXPECT_EQ(lastMessage(m_log), "a_log. NULL log string");

    const std::string huge(5000, 'y');
    log_printf("%s", huge.c_str());
    // Both calls cut the message to A_LOG_MESSAGE_SIZE - 1 characters.
    EXPECT_EQ(lastMessage(m_log), std::string(A_LOG_MESSAGE_SIZE - 1, 'y'));
    log_puts(huge.c_str());
    EXPECT_EQ(lastMessage(m_log), std::string(A_LOG_MESSAGE_SIZE - 1, 'y'));

    // Every line is "hh:mm:ss.mmm<TAB>message<LF>".
    std::istringstream lines(m_log);
    std::string line;
    while (std::getline(lines, line)) {
        // The fixed positions of the colon and the tab assume a two-digit hour.
        ASSERT_GE(line.size(), 13u);
        EXPECT_EQ(line[2], ':');
        EXPECT_EQ(line[12], '\t');
    }
}

TEST(LogFile, StartSizeRule) {
    TempDir dir;
    struct Case {
        size_t size;
        bool kept;
    };
    // A log of 50,000 bytes is kept and appended to, while one byte more starts it afresh.
    for (const Case c : {Case{50000, true}, Case{50001, false}}) {
        const std::string path = dir.folder() + "ostrel.log";
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << std::string(c.size, 'o');
        }
        ASSERT_TRUE(log_open(path.c_str()));
        log_puts("fresh");
        log_close();
        const std::string text = readFile(path);
        EXPECT_EQ(text.size() > c.size, c.kept) << c.size;
        EXPECT_EQ(text.substr(0, 1) == "o", c.kept);
        EXPECT_NE(text.find("\tfresh\n"), std::string::npos);
    }
    // Opening fails when the folder does not exist.
    EXPECT_FALSE(log_open((dir.folder() + "missing/ostrel.log").c_str()));
    EXPECT_EQ(log_puts("nowhere"), 0);  // no log: a quiet no-op
}

TEST(LogHelpers, FileLineAndScanners) {
    // Both backslash and slash count as folder separators, and only the file name is kept.
    EXPECT_STREQ(log_fileLine("C:\\src\\util\\a_x.cpp", 12), "(a_x.cpp, line 12)");
    EXPECT_STREQ(log_fileLine("code/ostrel/a_y.cpp", 7), "(a_y.cpp, line 7)");
    EXPECT_STREQ(log_fileLine("plain.cpp", 1), "(plain.cpp, line 1)");

    // Missing numbers read as zero.
    const aPointL empty = string_toPoint("");
    EXPECT_EQ(empty.x, 0);
    EXPECT_EQ(empty.y, 0);
    const aPointL p = string_toPoint("12 -7");
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, -7);
    EXPECT_EQ(string_toPoint("5").y, 0);

    aRect r;
    r.Set(1, 2, 3, 4);
    string_toRect(r, "-10 20");  // fields not given keep their values
    EXPECT_EQ(r, (aRect{-10, 20, 3, 4}));
    string_toRect(r, "0 0 640 480");
    EXPECT_EQ(r, (aRect{0, 0, 640, 480}));

    aVector2 v{9.0f, 9.0f};
    // A single number sets x only, and y keeps its earlier value.
    string_toVector(v, "1.5");
    EXPECT_FLOAT_EQ(v.x, 1.5f);
    EXPECT_FLOAT_EQ(v.y, 9.0f);
}

}  // namespace
