#include <gtest/gtest.h>

#include "file_fixture.h"
#include "util/a_log.h"
#include "util/a_string_list.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    aStringList list;
    list.ParseText(text.data(), text.size());
    std::vector<std::string> out;
    for (list.First(); !list.IsEnd(); list.Next()) {
        out.push_back(list.GetLine());
    }
    EXPECT_EQ(list.GetCount(), out.size());
    return out;
}

}  // namespace

TEST(StringListTest, Lines) {
    using Lines = std::vector<std::string>;
    struct Case {
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"a\r\nb c\r\n", {"a", "b c"}},
        {"a\nb c\n", {"a", "b c"}},
        {"a\rb c\r", {"a", "b c"}},
        {"\r\n\na\n\n\r\r\nb c", {"a", "b c"}},  // no empty entries; the last line needs no break
        {"  \n", {"  "}},                         // blanks are ordinary characters
        {std::string("\0abc\n", 5), {}},
        {std::string("ab\0cd\nef", 8), {"ab", "ef"}},  // a zero byte ends its line
        {"", {}},
        // A UTF-8 signature at a line's start (the text's, or a later line's where two marked texts
        // were joined) is no part of the line; inside a line it is text.
        {"\xEF\xBB\xBF" "a\n\xEF\xBB\xBF" "b", {"a", "b"}},
        {"a\xEF\xBB\xBF" "b\n", {"a\xEF\xBB\xBF" "b"}},
        {"\xEF\xBB\xBF\r\na", {"a"}},
        {"\xEF\xBB\xBF", {}},
        {"\xEF\xBB" "a", {"\xEF\xBB" "a"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(linesOf(c.text), c.lines);
    }

    std::string log;
    log_setCapture(&log);
    const Lines cut = linesOf(std::string(1500, 'x') + "\nnext\n" + std::string(1023, 'y'));
    log_setCapture(nullptr);
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(cut[0], std::string(1023, 'x'));
    EXPECT_EQ(cut[1], "next");
    EXPECT_EQ(cut[2].size(), 1023u);
    EXPECT_NE(log.find("aStringList. Long string"), std::string::npos);
    EXPECT_EQ(log.find("Long string"), log.rfind("Long string"));  // the 1023-character line is fine
}

TEST(StringListTest, CursorAndCount) {
    aStringList list;
    EXPECT_TRUE(list.IsEnd());
    EXPECT_FALSE(list.IsFirst());
    EXPECT_EQ(list.GetLine(), "");
    std::string text;
    for (int i = 0; i < 65536; ++i) {
        text += "l\n";
    }
    list.ParseText(text.data(), text.size());
    EXPECT_EQ(list.GetCount(), 0);  // a 16-bit count
    EXPECT_TRUE(list.IsFirst());
    list.Next();
    EXPECT_FALSE(list.IsFirst());
}

using StringListFileTest = FileFixture;

TEST_F(StringListFileTest, LoadsThroughTheFileLayer) {
    put("Lists/Rooms.list", "hall\r\nkitchen");
    aStringList list("home:lists\\rooms.LIST");
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetLine(), "hall");

    list.LoadFile("home:missing.list");
    EXPECT_TRUE(list.IsEnd());
    EXPECT_NE(m_log.find("Error open file: home:missing.list"), std::string::npos);
}
