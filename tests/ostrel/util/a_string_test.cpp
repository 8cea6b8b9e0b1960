/*
 * Tests the string utilities through their public functions: UTF-8 and Windows-1251 conversion to
 * and from 16-bit text, number reading and printing, splitting, and a printf-like formatter for
 * 16-bit strings. Most tests walk a table of inputs with expected outputs and check every related
 * function against the same row. Two tests switch the C locale to a comma-decimal one when it is
 * installed, then restore it, to show numbers are read and written in the "C" locale. Tests that
 * capture the log with log_setCapture reset it to nullptr before their local log string is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstring>

#include "util/a_log.h"
#include "util/a_string.h"

TEST(StringTest, Utf8Decoding) {
    struct Case {
        std::string bytes;
        std::u16string wide;
    };
    const Case cases[] = {
        {"abc", u"abc"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},       // two bytes
        {"\xE2\x82\xAC 5", u"\u20AC 5"},                // three bytes
        {"ab\xE2\x82", u"ab"},                          // ends inside a sequence: only that character goes
        {"ab\xC3", u"ab"},
        {"x\x80" "abc", u"x"},                          // a stray continuation byte stops decoding
        {"\xC3(abc", u""},                              // a broken sequence too
        {"x\xF0", u"x"},                                // a lead byte at the end never reads past it
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        // Both decoders must agree on every row; only the buffer variant takes an explicit length,
        // and both keep the embedded zero byte in the last row.
        EXPECT_EQ(string_utf8ToWide(c.bytes), c.wide) << c.bytes;
        EXPECT_EQ(string_utf8ToWideBuf(c.bytes.data(), c.bytes.size()), c.wide) << c.bytes;
    }
    // Only the given length is read.
    const char text[] = "ab\xE2\x82\xAC";
    // Length 4 cuts the euro sign's three-byte sequence after two bytes, so that character is
    // dropped just as in the "ab\xE2\x82" row.
    EXPECT_EQ(string_utf8ToWideBuf(text, 4), u"ab");

    // The platform's texts: standard decoding.
    EXPECT_EQ(string_toWide("\xF0\x9F\x98\x80!"), u"\U0001F600!");
    // Unlike string_utf8ToWide, string_toWide does not stop at bad input: the stray 0x80 and the
    // cut E2 82 each become one U+FFFD, and the text after them is kept.
    EXPECT_EQ(string_toWide("a\x80" "b\xE2\x82"), u"a\uFFFDb\uFFFD");
    // The over-long pair C0 AF is not joined into one character; each byte gets its own
    // replacement.
    EXPECT_EQ(string_toWide("\xC0\xAF"), u"\uFFFD\uFFFD");  // over-long
    EXPECT_EQ(string_wideToUtf8(u"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(StringTest, Windows1251) {
    // The round trip covers 0x98 too, which decodes to U+FFFD below, so U+FFFD must encode back to
    // 0x98, while other unmappable characters become '?'.
    for (int b = 0x80; b <= 0xFF; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::u16string wide = string_cp1251ToWide(byte);
        ASSERT_EQ(wide.size(), 1u);
        EXPECT_EQ(string_wideToCp1251(wide), byte) << b;
    }
    EXPECT_EQ(string_cp1251ToWide("\xC0\x98z"), u"\u0410\uFFFDz");
    EXPECT_EQ(string_cp1251ToWide("\x88\xB9\xFF"), u"\u20AC\u2116\u044F");
    EXPECT_EQ(string_wideToCp1251(u"\u0410\u00E9a"), "\xC0?a");
}

TEST(StringTest, NumbersAndText) {
    struct UCase {
        const char* text;
        uint32_t dec;
        uint32_t hex;
        int32_t atol;
    };
    // Rows give decimal, hex and signed results. "4294967296" is one past UINT32_MAX, so both
    // unsigned readers saturate and atol gives INT32_MAX. " 12abc" stops the decimal reader at 'a'
    // but the hex reader takes 12abc. "0x1F" reads 0 in decimal because 'x' ends it. "-3000000000"
    // fits in 32 bits unsigned, so negation wraps: 2^32 - 3000000000 = 1294967296.
    const UCase cases[] = {
        {"4294967296", 4294967295u, 4294967295u, 2147483647},
        {" 12abc", 12u, 0x12ABCu, 12},
        {"", 0u, 0u, 0},
        {"0x1F", 0u, 31u, 0},
        {"-1", 4294967295u, 4294967295u, -1},
        {"3000000000", 3000000000u, 4294967295u, 2147483647},
        {"-3000000000", 1294967296u, 4294967295u, -2147483647 - 1},  // fits, then negated
        {"-5000000000", 4294967295u, 4294967295u, -2147483647 - 1},
        {"\t+7", 7u, 7u, 7},
    };
    for (const UCase& c : cases) {
        EXPECT_EQ(string_toUInt(c.text), c.dec) << c.text;
        EXPECT_EQ(string_hexToUInt(c.text), c.hex) << c.text;
        EXPECT_EQ(string_atol(c.text), c.atol) << c.text;
    }
    EXPECT_EQ(string_fromInt(-5), "-5");
    EXPECT_EQ(string_fromUInt(4294967295u), "4294967295");
    EXPECT_EQ(string_fromIntW(-42), u"-42");
    EXPECT_EQ(string_fromDouble(1.5), "1.500000e+00");
    // FLT_MAX-sized values print with %f as 39 integer digits, the point and six decimals: 46
    // characters.
    EXPECT_EQ(string_fromFloat(3.4e38f).size(), 46u);  // no buffer to overflow
    // Only ASCII letters change; brackets and the high byte 0xC0 stay as they are.
    EXPECT_EQ(string_toLower("AbZ[\xC0]"), "abz[\xC0]");

    // Numbers in the "C" locale whatever the user's locale.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // comma is true if either German or French UTF-8 locale could be set; both use a comma as
    // decimal separator, so the next three checks would expose locale-dependent output.
    const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr || std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr;
    EXPECT_EQ(string_fromFloat(1.5f), "1.500000");
    EXPECT_EQ(string_format("%.2f|%d|%s", 2.25, 7, "x"), "2.25|7|x");
    EXPECT_DOUBLE_EQ(string_atof(" 2.5e1x"), 25.0);
    // saved is a copy because the pointer setlocale returns may be overwritten by the next
    // setlocale call.
    std::setlocale(LC_ALL, saved.c_str());
    if (!comma) {
        GTEST_LOG_(INFO) << "no comma locale installed; numbers checked in the C locale only";
    }

    EXPECT_EQ(string_format("%s", ""), "");
    const std::string longText(5000, 'q');
    // A 5000-character argument must come back whole.
    EXPECT_EQ(string_format("<%s>", longText.c_str()), "<" + longText + ">");
}

// The readers behind the settings lines of particle systems, sound lists, ambient descriptions and
// layered animations: the C library's syntax in the "C" locale, whatever the user's locale.
TEST(StringTest, NumberReaders) {
    struct FCase {
        const char* text;
        size_t used;     // 0: no number accepted, the value stays as it was
        float value;
        size_t usedAny;  // with non-finite values accepted
    };
    // used counts characters consumed, leading blanks included: " 2.5x" consumes 4. "inf" and
    // "1e39" (beyond float range) are refused by default but accepted when the third argument is
    // false. "+-1" and "x3" are refused either way.
    const FCase floats[] = {
        {" 2.5x", 4, 2.5f, 4},
        {"+0.5/0.75", 4, 0.5f, 4},
        {"\t-7e1/3", 5, -70.0f, 5},
        {"0x1p-1", 6, 0.5f, 6},  // hexadecimal, as text-to-float reads it
        {"inf", 0, 0.0f, 3},
        {"1e39", 0, 0.0f, 4},
        {"+-1", 0, 0.0f, 0},
        {"x3", 0, 0.0f, 0},
        {"", 0, 0.0f, 0},
    };
    struct LCase {
        const char* text;
        size_t used;
        long long value;
    };
    // "0x10" consumes only the "0", so no hex prefix is read. Out-of-range values saturate to
    // LLONG_MAX or LLONG_MIN yet still consume every digit.
    const LCase longs[] = {
        {" -12x", 4, -12},
        {"+7 8", 2, 7},
        {"0x10", 1, 0},
        {"99999999999999999999", 20, LLONG_MAX},
        {"-99999999999999999999", 21, LLONG_MIN},
        {"- 5", 0, 0},
        {"", 0, 0},
    };
    // Values start at -1 so a reader that writes on failure is caught; a value is only compared
    // with the row when used is nonzero.
    const auto check = [&] {
        for (const FCase& c : floats) {
            float value = -1.0f;
            EXPECT_EQ(string_readFloat(c.text, value), c.used) << c.text;
            EXPECT_EQ(value, c.used != 0 ? c.value : -1.0f) << c.text;
            float any = -1.0f;
            EXPECT_EQ(string_readFloat(c.text, any, false), c.usedAny) << c.text;
        }
        for (const LCase& c : longs) {
            long long value = -1;
            EXPECT_EQ(string_readLong(c.text, value), c.used) << c.text;
            EXPECT_EQ(value, c.used != 0 ? c.value : -1) << c.text;
        }
    };
    check();
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // The table runs a second time only when a comma locale exists; otherwise the first run is the
    // only check.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr || std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr) {
        check();
    }
    std::setlocale(LC_ALL, saved.c_str());
    float untouched = 3.0f;
    long long untouchedLong = 3;
    // A null text consumes nothing and leaves the output at its earlier value.
    EXPECT_EQ(string_readFloat(nullptr, untouched), 0u);
    EXPECT_EQ(string_readLong(nullptr, untouchedLong), 0u);
    EXPECT_EQ(untouched, 3.0f);
    EXPECT_EQ(untouchedLong, 3);
}

TEST(StringTest, Split) {
    struct Case {
        const char* text;
        const char* delimiters;
        std::vector<std::string> pieces;
    };
    // Each character of delimiters separates pieces, and empty pieces between adjacent or edge
    // delimiters are dropped, as in ",a,,b," giving two pieces.
    const Case cases[] = {
        {",a,,b,", ",", {"a", "b"}},
        {"", ",", {}},
        {",,,", ",", {}},
        {"a, b,,c", ", ", {"a", "b", "c"}},
        {"one", ",", {"one"}},
    };
    for (const Case& c : cases) {
        // out starts with "kept" to show string_split appends after existing entries rather than
        // clearing the vector.
        std::vector<std::string> out{"kept"};
        string_split(c.text, c.delimiters, out);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(out, expected) << c.text;
    }
}

TEST(StringTest, WideFormatting) {
    std::string log;
    log_setCapture(&log);
    const std::u16string name = u"\u0418\u0432\u0430\u043D";
    EXPECT_EQ(string_formatW(u"%s", name), name);
    EXPECT_EQ(string_formatW(u"%d of %s", 3, u"ten"), u"3 of ten");
    // %s takes a 16-bit string and %c a 16-bit character; %.2s cuts "abcd" to "ab"; %u prints -1
    // as 4294967295; 2.25 with %5.1f gives "  2.2".
    EXPECT_EQ(string_formatW(u"[%5.1f|%-4d|%04x|%c|%3s|%.2s|%%|%u]", 2.25, 7, 255u, u'\u0416', u"a", u"abcd", -1),
              u"[  2.2|7   |00ff|\u0416|  a|ab|%|4294967295]");
    // %* takes the width 4 from the arguments; %hs is the conversion for a narrow string.
    EXPECT_EQ(string_formatW(u"%*d|%hs", 4, 9, "narrow"), u"   9|narrow");
    // Well-formed calls write nothing to the log.
    EXPECT_TRUE(log.empty());

    // One conversion more than arguments, another kind, an unknown conversion, a cut format.
    EXPECT_EQ(string_formatW(u"%d of %s", 3), u"");
    EXPECT_NE(log.find("string_formatW. Format does not match its arguments: %d of %s"), std::string::npos);
    log.clear();
    EXPECT_EQ(string_formatW(u"%s", 5), u"");
    EXPECT_EQ(string_formatW(u"%d", u"text"), u"");
    EXPECT_EQ(string_formatW(u"%f", 1), u"");
    EXPECT_EQ(string_formatW(u"%n", 1), u"");
    // A narrow string needs %hs; plain %s with one is a mismatch like the others here.
    EXPECT_EQ(string_formatW(u"%s", "narrow"), u"");
    EXPECT_EQ(string_formatW(u"50%"), u"");
    size_t lines = 0;
    for (size_t at = log.find("string_formatW."); at != std::string::npos; at = log.find("string_formatW.", at + 1)) {
        ++lines;
    }
    // Six mismatched calls after the log was cleared, one log line each, counted by the message
    // prefix.
    EXPECT_EQ(lines, 6u);
    log_setCapture(nullptr);
}
