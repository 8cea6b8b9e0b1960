/*
 * Pins down small foundation pieces with table-driven cases: command-line splitting, the two timer
 * modes on a test clock, rectangle intersection and containment, bounded exception text, the
 * seeded random sequence, and singleton registration with its logged check. The tests share no
 * state beyond the global random seed and the log capture, which the singleton test sets and
 * clears itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "test_clock.h"
#include "util/a_cmdline.h"
#include "util/a_exception.h"
#include "util/a_random.h"
#include "geom/a_rect.h"
#include "util/a_singleton.h"
#include "util/a_timer.h"

namespace {

// One splitting case: the raw text and the arguments expected after the placeholder at index 0.
struct CmdLineCase {
    const char* text;
    std::vector<std::string> args;  // after the placeholder
};

TEST(CmdLine, SplitsLikeThePlatform) {
    // Cases worth noting: one trailing blank adds nothing but two add an empty argument, an
    // unclosed quote runs to the end, and tabs between words collapse while CR and LF each
    // separate, so "x\r\ny" yields an empty argument between the two words.
    const CmdLineCase cases[] = {
        {"", {}},
        {"a \"b c\" d", {"a", "b c", "d"}},
        {"\"ab\"cd", {"ab", "cd"}},
        {"\"abc", {"abc"}},
        {"a  ", {"a", ""}},
        {"a ", {"a"}},
        {"\ta\t\tb", {"a", "b"}},
        {"x\r\ny", {"x", "", "y"}},
    };
    for (const CmdLineCase& c : cases) {
        SCOPED_TRACE(c.text);
        aCmdLine cmd(c.text);
        // The count includes the placeholder, so an empty text still counts 1.
        ASSERT_EQ(cmd.count(), static_cast<int32_t>(c.args.size() + 1));
        EXPECT_STREQ(cmd.arg(0), "invalid");
        for (size_t i = 0; i < c.args.size(); ++i) {
            EXPECT_EQ(cmd.arg(static_cast<int32_t>(i + 1)), c.args[i]);
        }
    }
}

TEST(CmdLine, KeepsAtMost64Arguments) {
    std::string text;
    for (int i = 1; i <= 70; ++i) {
        text += "w" + std::to_string(i) + " ";
    }
    aCmdLine cmd(text.c_str());
    // The 64 includes the placeholder, so only w1 to w63 of the 70 words are kept and index 64 is
    // out of range.
    ASSERT_EQ(cmd.count(), 64);
    EXPECT_STREQ(cmd.arg(63), "w63");
    EXPECT_EQ(cmd.arg(64), nullptr);
}

TEST(Timer, BothModesAndTheTickWrap) {
    TestClock clock;
    // Sets the tick five steps below its 32-bit maximum, so the 250 ms advance carries it past
    // zero and both timers must still measure across the wrap.
    clock.setTickOffset(0xFFFFFFFFu - static_cast<uint32_t>(clock.counter() / 1000000ull) - 5u);
    aTimer multimedia(true);
    aTimer counter(false);
    clock.advanceMs(250);  // the tick wraps past zero on the way
    EXPECT_EQ(multimedia.GetElapsedMs(), 250u);
    EXPECT_FLOAT_EQ(multimedia.GetElapsedSec(), 0.25f);
    EXPECT_EQ(counter.GetElapsedMs(), 250u);
    EXPECT_FLOAT_EQ(counter.GetElapsedSec(), 0.25f);
    counter.Reset();
    EXPECT_EQ(counter.GetElapsedMs(), 0u);
    counter.Wait(0);  // returns after the first poll on a clock that does not move
}

TEST(Rect, IntersectAndContains) {
    struct Case {
        aRect a, b, expected;
    };
    // Rectangles are x, y, width, height, and each case is checked in both orders, so Intersect
    // must be symmetric.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},  // touching: zero width
        {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},   // apart: all zero
        {{-5, -5, 10, 10}, {0, 0, 10, 10}, {0, 0, 5, 5}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Intersect(c.b), c.expected);
        EXPECT_EQ(c.b.Intersect(c.a), c.expected);
    }
    aRect r;
    r.Set(10, 20, 5, 5);
    // Containment is half-open: x 10 to 14 and y 20 to 24 are inside a 5 by 5 rectangle at (10,
    // 20).
    EXPECT_TRUE(r.Contains(10, 20));
    EXPECT_TRUE(r.Contains(14, 24));
    EXPECT_FALSE(r.Contains(15, 24));
    EXPECT_FALSE(r.Contains(9, 20));
    EXPECT_FALSE(aRect{}.Contains(0, 0));
}

TEST(Exception, TextIsBoundedAndFormatted) {
    char buf[A_EXCEPTION_TEXT_SIZE];
    // A function name that does not start with "Application" gets the generic heading and a
    // catch-stack section, while one that does becomes the heading itself.
    EXPECT_STREQ(FormatExceptionText(buf, sizeof(buf), "f", "cond", "(a.cpp, line 3)"),
                 "Application generated exception!\nf\n\nCatch stack:\ncond (a.cpp, line 3)");
    EXPECT_STREQ(FormatExceptionText(buf, sizeof(buf), "Application x", "c", "w"), "Application x\nc w");

    const std::string huge(10000, 'x');
    char small[16];
    std::memset(small, '#', sizeof(small));
    // Only 8 of the 16 bytes are offered, so the result is 7 characters plus its terminator and
    // byte 8 keeps its fill.
    FormatExceptionText(small, 8, huge.c_str(), huge.c_str(), huge.c_str());
    EXPECT_EQ(std::strlen(small), 7u);
    EXPECT_EQ(small[8], '#');  // nothing written past the given size

    aException e(huge.c_str(), "c", "w");
    EXPECT_EQ(std::strlen(e.what()), A_EXCEPTION_TEXT_SIZE - 1);
}

TEST(Random, FifteenBitSequence) {
    a_srand(1);
    // A fixed seed must give this exact sequence, so any change to the generator shows here.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int e : expected) {
        EXPECT_EQ(a_rand(), e);
    }
    a_srand(12345);
    for (int i = 0; i < 1000; ++i) {
        const int v = a_rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, A_RAND_MAX);
    }
}

class Service : public aSingleton<Service> {};

TEST(Singleton, RegistersAndGuards) {
    std::string log;
    log_setCapture(&log);
    // With no instance alive, getSingleton returns null and logs its failed check, which the log
    // search below looks for.
    EXPECT_EQ(Service::getSingleton(), nullptr);
    {
        Service s;
        EXPECT_EQ(Service::getSingleton(), &s);
    }
    // Destroying the instance clears the registration.
    EXPECT_EQ(Service::getSingletonPtr(), nullptr);
    log_setCapture(nullptr);
    // The class's name as the compiler spells an unnamed namespace.
    const bool named = log.find("aSingleton<class {anonymous}::Service>::getSingleton: ms_Singleton (a_singleton.h, line 40)") !=
                           std::string::npos ||
                       log.find("aSingleton<class (anonymous namespace)::Service>::getSingleton: ms_Singleton (a_singleton.h, line 40)") !=
                           std::string::npos;
    EXPECT_TRUE(named) << log;
}

}  // namespace
