#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/pf_clipboard.h"

namespace {

TEST(Utf8Utf16, RoundTripsAndRepairs) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
        std::string back;  // the UTF-8 of utf16
    };
    const Case cases[] = {
        {"ascii", "abc", u"abc", "abc"},
        {"two and three bytes", "\xC3\xA9\xD0\xB9\xE2\x82\xAC", u"\u00E9\u0439\u20AC", "\xC3\xA9\xD0\xB9\xE2\x82\xAC"},
        {"beyond the BMP", "\xF0\x9F\x98\x80", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"stray continuation", "a\x80" "b", u"a\uFFFDb", "a\xEF\xBF\xBD" "b"},
        {"overlong", "\xC0\xAF", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"cut short", "\xE2\x82", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::utf8ToUtf16(c.utf8), c.utf16) << c.name;
        EXPECT_EQ(platform::utf16ToUtf8(c.utf16), c.back) << c.name;
    }
    // An unpaired surrogate cannot be written as UTF-8.
    EXPECT_EQ(platform::utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
    // The fixed buffer never splits a pair.
    char16_t buffer[2];
    EXPECT_EQ(platform::utf8ToUtf16("a\xF0\x9F\x98\x80", buffer, 2), 1u);
}

// Checked in a child process: ending the video subsystem in this one would drop the data of the GL
// driver that windows of earlier tests hold (and leak it at exit).
TEST(Clipboard, SystemClipboardNeedsVideo) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failed = 0;
        const auto check = [&failed](bool ok, int bit) { failed |= ok ? 0 : 1 << bit; };
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::u16string out = u"stale";
        check(!platform::clipboardSetText(u"x"), 0);
        check(!platform::clipboardGetText(out), 1);
        check(out.empty(), 2);
        check(platform::keyboardLayoutId() == "00000409", 3);
        check(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0, 4);
        check(platform::clipboardSetText(u"\u0439\U0001F600"), 5);
        check(platform::clipboardGetText(out), 6);
        check(out == u"\u0439\U0001F600", 7);
        check(platform::keyboardLayoutId().size() == 8u, 8);
        _exit(failed == 0 ? 0 : 100 + (failed & 0x7F));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits from the first): " << (WEXITSTATUS(status) - 100);
}

}  // namespace
