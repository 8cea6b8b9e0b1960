/*
 * Checks the shared puzzle-room helpers: vector and flag records written with aPayloadWriter and
 * read back with aPayloadReader, rectangle overlap and union, option readers for rectangles,
 * points and bounded numbers, filling a room's section from defaults, and the seeded shuffle. The
 * helpers in the anonymous namespace snapshot written bytes, build rectangles from plain ints, and
 * route the log into a string while a LogCapture lives, so tests can assert on log lines. Every
 * input is built in memory. The locale test puts LC_NUMERIC back to "C" so later tests parse with
 * a decimal point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"
#include "util/a_random.h"

namespace {

// Copies only [data, data + position), the bytes written so far, so the sizes and offsets checked
// below are exactly what the savers produced.
std::vector<uint8_t> bytesOf(const aPayloadWriter& w) { return std::vector<uint8_t>(w.data(), w.data() + w.position()); }

aRect rect(int x, int y, int w, int h) {
    aRect r;
    // x and y are narrowed to int16_t and w and h to uint16_t, so a width of 60000 passes through
    // intact; callers keep positions within the int16 range.
    r.Set(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(w), static_cast<uint16_t>(h));
    return r;
}

struct LogCapture {
    // Capture lasts for the object's scope. A nested LogCapture takes over as the target, and each
    // destructor turns capture off by passing nullptr.
    LogCapture() { log_setCapture(&text); }
    ~LogCapture() { log_setCapture(nullptr); }
    std::string text;
};

}  // namespace

TEST(PuzzleSharedTest, VectorRecordsRoundTripWithTheirEdgeCases) {
    aPayloadWriter w;
    SavePointVector(w, {{1.5f, -2.0f}, {0.0f, 3.0f}});
    SaveIntVector(w, {});
    SaveIntVector(w, {-1, 7});
    SaveStringVector(w, {"", "ab"});
    SaveBoolVector(w, {});
    SaveBoolVector(w, {true, false, true, true, false, false, false, false, false, true});
    const std::vector<uint8_t> bytes = bytesOf(w);
    // 4 + 16, 4, 4 + 8, 4 + 1 + 3, 4, 4 + 10 bytes.
    ASSERT_EQ(bytes.size(), 20u + 4u + 12u + 8u + 4u + 14u);
    // Offset 44 is 20 (points) + 4 (empty ints) + 12 (two ints) + 8 (strings), which is where the
    // empty flag vector's count starts.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 44, bytes.begin() + 48), (std::vector<uint8_t>{0, 0, 0, 0}))
        << "an empty flag vector is four zero bytes";
    // Bytes 36 to 44 hold the string vector: the count 2, the empty string as a lone 0, then "ab"
    // with its terminating 0.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 36, bytes.begin() + 44),
              (std::vector<uint8_t>{2, 0, 0, 0, 0, 'a', 'b', 0}))
        << "an empty string is one zero byte";

    aPayloadReader r(bytes.data(), bytes.size());
    std::vector<aVector2> points;
    // none and noFlags start non-empty, so the test proves a zero count clears what was there
    // instead of leaving it.
    std::vector<int32_t> none{9, 9}, ints;
    std::vector<std::string> strings;
    std::vector<bool> noFlags{true}, flags;
    EXPECT_TRUE(LoadPointVector(r, points));
    EXPECT_TRUE(LoadIntVector(r, none));
    EXPECT_TRUE(LoadIntVector(r, ints));
    EXPECT_TRUE(LoadStringVector(r, strings));
    EXPECT_TRUE(LoadBoolVector(r, noFlags));
    EXPECT_TRUE(LoadBoolVector(r, flags));
    // atEnd shows that each loader consumed exactly the bytes its saver wrote, with nothing left
    // over.
    EXPECT_TRUE(r.atEnd());
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].x, 1.5f);
    EXPECT_EQ(points[0].y, -2.0f);
    EXPECT_EQ(points[1].y, 3.0f);
    EXPECT_TRUE(none.empty()) << "a count of 0 empties the vector";
    EXPECT_EQ(ints, (std::vector<int32_t>{-1, 7}));
    EXPECT_EQ(strings, (std::vector<std::string>{"", "ab"}));
    EXPECT_TRUE(noFlags.empty());
    EXPECT_EQ(flags, (std::vector<bool>{true, false, true, true, false, false, false, false, false, true}));

    // Any non-zero flag byte is a set flag.
    const std::vector<uint8_t> two = {2, 0, 0, 0, 0x02, 0xFF};
    // Count 2 followed by 0x02 and 0xFF: both read as true, so the loader tests for non-zero
    // rather than for 1.
    aPayloadReader r2(two.data(), two.size());
    EXPECT_TRUE(LoadBoolVector(r2, flags));
    EXPECT_EQ(flags, (std::vector<bool>{true, true}));
}

// A damaged save must not size a vector from its count: a count the bytes left cannot hold fails
// the reader and leaves the vector empty.
TEST(PuzzleSharedTest, VectorLoadersRefuseCountsTheBlockCannotHold) {
    // Each loader starts from three elements and reports the size left after loading, so a failed
    // load that keeps old contents is caught.
    const std::vector<std::function<bool(aPayloadReader&, size_t&)>> loaders = {
        [](aPayloadReader& in, size_t& n) { std::vector<aVector2> v(3); const bool ok = LoadPointVector(in, v); n = v.size(); return ok; },
        [](aPayloadReader& in, size_t& n) { std::vector<int32_t> v(3); const bool ok = LoadIntVector(in, v); n = v.size(); return ok; },
        [](aPayloadReader& in, size_t& n) { std::vector<std::string> v(3); const bool ok = LoadStringVector(in, v); n = v.size(); return ok; },
        [](aPayloadReader& in, size_t& n) { std::vector<bool> v(3); const bool ok = LoadBoolVector(in, v); n = v.size(); return ok; },
    };
    // Each block starts with a four-byte little-endian count. The first two claim counts near the
    // top of the 32-bit range with only nine bytes behind them; the third claims 3 with one byte
    // behind it.
    const std::vector<std::vector<uint8_t>> blocks = {
        {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4, 5, 6, 7, 8, 9},
        {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9},
        {0x03, 0x00, 0x00, 0x00, 1},  // three elements cannot fit in one byte
    };
    for (size_t k = 0; k < loaders.size(); ++k) {
        for (size_t b = 0; b < blocks.size(); ++b) {
            aPayloadReader in(blocks[b].data(), blocks[b].size());
            // 99 is a sentinel: a loader that never reported a size would leave it, and the check
            // for 0 would fail.
            size_t size = 99;
            EXPECT_FALSE(loaders[k](in, size)) << k << " " << b;
            // The failure must be recorded on the reader itself, not only returned, so code
            // reading further records from the same reader sees it.
            EXPECT_FALSE(in.ok()) << k << " " << b;
            EXPECT_EQ(size, 0u) << k << " " << b;
        }
    }
}

TEST(PuzzleSharedTest, RectanglesOverlapStrictlyAndUniteWithoutOverflow) {
    const struct {
        aRect a, b;
        bool overlap;
    } cases[] = {
        {rect(0, 0, 10, 10), rect(10, 0, 5, 5), false},  // touching edges
        {rect(0, 0, 10, 10), rect(9, 9, 5, 5), true},
        {rect(0, 0, 10, 10), rect(0, 10, 10, 10), false},
        {rect(0, 0, 0, 0), rect(0, 0, 10, 10), false},
        // A right edge beyond 16 bits is not wrapped to a negative one.
        {rect(32000, 0, 60000, 10), rect(-200, 0, 10, 10), false},
        {rect(32000, 0, 60000, 10), rect(32760, 5, 10, 10), true},
    };
    // Each case is checked in both argument orders, so the overlap test must be symmetric. Edges
    // that only touch, as x 0..10 against 10..15, do not count as overlap.
    for (const auto& c : cases) {
        EXPECT_EQ(RectIntersects(c.a, c.b), c.overlap) << c.a.x << " " << c.b.x;
        EXPECT_EQ(RectIntersects(c.b, c.a), c.overlap) << c.a.x << " " << c.b.x;
    }
    // Worked: left is min(0, 20) = 0, top is min(0, -5) = -5, right is max(10, 25) = 25, bottom is
    // max(10, 0) = 10, which gives 25 by 15.
    EXPECT_EQ(RectUnion(rect(0, 0, 10, 10), rect(20, -5, 5, 5)), rect(0, -5, 25, 15));
    // Worked: left is -30000 and right is max(-29990, 30010) = 30010, so the width is 60010,
    // beyond int16 but within the unsigned 16-bit width.
    EXPECT_EQ(RectUnion(rect(-30000, 0, 10, 10), rect(30000, 0, 10, 10)), rect(-30000, 0, 60010, 10));
}

// Settings values are read in the "C" locale, field by field; fields without a number keep the
// default's and a value without any number is logged with its key.
TEST(PuzzleSharedTest, OptionReadersKeepDefaultsForMissingNumbers) {
    const aRect defRect = rect(1, 2, 3, 4);
    const aVector2 defPoint{7.0f, 8.0f};
    // Fields are read left to right and stop at the first non-number: "3 x 4" sets only x, and
    // "1,5" reads 1 and keeps y. Rectangle fields are clamped, so 70000 becomes 65535, -1 becomes
    // 0 for a size and 40000 becomes 32767 for a position; the point keeps its floats unclamped.
    const struct {
        const char* value;
        aRect rect;
        aVector2 point;
        bool logged;
    } cases[] = {
        {"10 20 30 40", rect(10, 20, 30, 40), {10.0f, 20.0f}, false},
        {"10 20", rect(10, 20, 3, 4), {10.0f, 20.0f}, false},
        {"x", defRect, defPoint, true},
        {"", defRect, defPoint, true},
        {"1.5 2.25", rect(1, 2, 3, 4), {1.5f, 2.25f}, false},
        {"1,5", rect(1, 2, 3, 4), {1.0f, 8.0f}, false},
        {"-5 -6 -1 70000", rect(-5, -6, 0, 65535), {-5.0f, -6.0f}, false},
        {"40000 -40000 1 1", rect(32767, -32768, 1, 1), {40000.0f, -40000.0f}, false},
        {"3 x 4", rect(3, 2, 3, 4), {3.0f, 8.0f}, false},
    };
    // run replays every case under whichever LC_NUMERIC is active, so matching expectations show
    // that parsing does not follow the process locale.
    const auto run = [&](const char* locale) {
        for (const auto& c : cases) {
            const std::string text = std::string("[S]\nR = ") + c.value + "\n";
            aOptionsFile ini;
            ini.loadFromMemory(text.data(), text.size(), "room.ini");
            ASSERT_TRUE(ini.selectSection("S"));
            LogCapture log;
            EXPECT_EQ(ReadOptionRect(ini, "R", defRect), c.rect) << locale << " '" << c.value << "'";
            const aVector2 p = ReadOptionPoint(ini, "R", defPoint);
            EXPECT_EQ(p.x, c.point.x) << locale << " '" << c.value << "'";
            EXPECT_EQ(p.y, c.point.y) << locale << " '" << c.value << "'";
            // Only values with no number at all, "x" and "", are logged, and the line names the
            // reader and the key.
            EXPECT_EQ(log.text.find("ReadOptionRect(). Key 'R' holds no number") != std::string::npos, c.logged) << c.value;
            EXPECT_EQ(log.text.find("ReadOptionPoint(). Key 'R' holds no number") != std::string::npos, c.logged) << c.value;
            // A fresh capture isolates the reads of an absent key, which must return the default
            // without writing anything.
            LogCapture quiet;
            EXPECT_EQ(ReadOptionRect(ini, "MISSING", defRect), defRect);
            EXPECT_EQ(ReadOptionPoint(ini, "MISSING", defPoint).x, defPoint.x);
            EXPECT_TRUE(quiet.text.empty()) << quiet.text;
        }
    };
    run("C");
    // Under a locale with a decimal comma where the machine has one.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
        // setlocale returns nullptr for a locale the machine lacks. The first one available is
        // used once, then LC_NUMERIC goes back to "C" so later tests are unaffected.
        if (std::setlocale(LC_NUMERIC, name) == nullptr) continue;
        run(name);
        std::setlocale(LC_NUMERIC, "C");
        break;
    }
}

// A speed, a duration or a count: a value that is no number, or that lies outside the range the room
// stays winnable in, keeps the default with one line naming the room, the key and the value.
TEST(PuzzleSharedTest, RoomNumbersOutsideTheirRangeKeepTheDefaultWithALine) {
    struct NamedRoom : CRoomBase {
        // m_name supplies the room name that appears in the expected log line.
        NamedRoom() { m_name = "Kitchen"; }
    } room;
    // The float reader takes hex and exponent forms ("0x10" is 16, "1e1" is 10), while the decimal
    // int reader refuses them. IntNotation::C reads "0x9" as 9 and "010" as octal 8. Trailing
    // text, empty input, nan, infinities, overflow, and values at or below 0 or above the bound
    // keep the default; spaces around " 7 " are accepted.
    const struct {
        const char* value;
        float asFloat;  // in (0, 100], default 5
        int32_t asInt;  // in [1, 10], default 3
        int32_t asC;    // the same, as C's "%i" reads it
    } cases[] = {
        {"2.5", 2.5f, 3, 3}, {" 7 ", 7.0f, 7, 7}, {"10", 10.0f, 10, 10}, {"0x10", 16.0f, 3, 3}, {"1e1", 10.0f, 3, 3},
        {"0", 5.0f, 3, 3},   {"-10", 5.0f, 3, 3}, {"nan", 5.0f, 3, 3},  {"inf", 5.0f, 3, 3},   {"-inf", 5.0f, 3, 3},
        {"1e300", 5.0f, 3, 3}, {"2147483648", 5.0f, 3, 3}, {"abc", 5.0f, 3, 3}, {"12 px", 5.0f, 3, 3}, {"", 5.0f, 3, 3},
        {"0x9", 9.0f, 3, 9}, {"010", 10.0f, 10, 8}, {"0x", 5.0f, 3, 3},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("[S]\nK = ") + c.value + "\n";
        aOptionsFile ini;
        ini.loadFromMemory(text.data(), text.size(), "room.ini");
        ASSERT_TRUE(ini.selectSection("S"));
        // The value quoted in the line comes from getKey, so the expectation does not depend on
        // how the file trims " 7 ".
        const std::string line = std::string("Room 'Kitchen', section [S] key 'K' = '") + ini.getKey("K") + "' kept its default ";
        {
            LogCapture log;
            EXPECT_EQ(ReadRoomFloat(room, ini, "K", 5.0f, kAboveZero, 100.0f), c.asFloat) << c.value;
            // No accepted case equals the default 5 (or 3 below), so a result equal to the default
            // means the value was refused. The line must appear exactly then, ending in the
            // default.
            EXPECT_EQ(log.text.find(line + "5") != std::string::npos, c.asFloat == 5.0f) << c.value << ": " << log.text;
        }
        {
            LogCapture log;
            EXPECT_EQ(ReadRoomInt(room, ini, "K", 3, 1, 10), c.asInt) << c.value;
            EXPECT_EQ(log.text.find(line + "3") != std::string::npos, c.asInt == 3) << c.value << ": " << log.text;
        }
        {
            LogCapture log;
            // Same bounds in C notation: "010" gives 8, which still lies in [1, 10] and is kept.
            EXPECT_EQ(ReadRoomInt(room, ini, "K", 3, 1, 10, IntNotation::C), c.asC) << c.value;
            EXPECT_EQ(log.text.find(line + "3") != std::string::npos, c.asC == 3) << c.value << ": " << log.text;
        }
        // Absent keys must yield the defaults without any log line.
        LogCapture quiet;
        EXPECT_EQ(ReadRoomFloat(room, ini, "MISSING", 5.0f, kAboveZero, 100.0f), 5.0f);
        EXPECT_EQ(ReadRoomInt(room, ini, "MISSING", 3, 1, 10), 3);
        EXPECT_TRUE(quiet.text.empty()) << quiet.text;
    }
}

// A section the room plays on: absent, emptied, with a key misspelt or whole. What is absent is added
// from the defaults with one line a key (or one for the section); what the file gives stays.
TEST(PuzzleSharedTest, SectionsAndKeysLeftOutPlayOnTheirDefaultsWithALineEach) {
    struct NamedRoom : CRoomBase {
        NamedRoom() { m_name = "Hall"; }
        // GetClassName supplies the "CRoomHall." prefix of every line.
        const char* GetClassName() const override { return "CRoomHall"; }
    } room;
    const std::string sectionLine = "CRoomHall. Room 'Hall', no section [OPTIONS]: the room plays on its defaults";
    const auto keyLine = [](const char* key, const char* value) {
        return std::string("CRoomHall. Room 'Hall', section [OPTIONS] has no key '") + key +
               "': the room plays on its default '" + value + "'";
    };
    // The defaults are speed 4 and winitem CUP. A missing section takes both even when another
    // section sets speed, misspelt keys count as absent, and values the file gives (9, MUG) are
    // kept.
    const struct {
        const char* text;
        const char* speed;
        const char* winitem;
        std::vector<std::string> lines;
    } cases[] = {
        {"[OTHER]\nspeed = 9\n", "4", "CUP", {sectionLine}},
        {"[OPTIONS]\n", "4", "CUP", {keyLine("speed", "4"), keyLine("winitem", "CUP")}},
        {"[OPTIONS]\nsepde = 9\nwinitme = MUG\n", "4", "CUP", {keyLine("speed", "4"), keyLine("winitem", "CUP")}},
        {"[OPTIONS]\nspeed = 9\n", "9", "CUP", {keyLine("winitem", "CUP")}},
        {"[OPTIONS]\nspeed = 9\nwinitem = MUG\n", "9", "MUG", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        aOptionsFile ini;
        ini.loadFromMemory(c.text, std::strlen(c.text), "room.ini");
        LogCapture log;
        // Selecting twice checks that the filled section stays the same and, with the find/rfind
        // check below, that each line is logged once rather than once per call.
        for (int read = 0; read < 2; ++read) {
            SelectRoomSection(room, ini, "OPTIONS", {{"speed", "4"}, {"winitem", "CUP"}});
            // getKey reads the section SelectRoomSection left selected, which now holds the added
            // defaults.
            EXPECT_EQ(ini.getKey("speed"), c.speed);
            EXPECT_EQ(ini.getKey("winitem"), c.winitem);
        }
        // find equal to rfind means the line occurs at most once.
        for (const std::string& line : c.lines) EXPECT_EQ(log.text.find(line), log.text.rfind(line)) << line;
        for (const std::string& line : c.lines) EXPECT_NE(log.text.find(line), std::string::npos) << line;
        // One newline per expected line means nothing else was logged.
        EXPECT_EQ(std::count(log.text.begin(), log.text.end(), '\n'), static_cast<std::ptrdiff_t>(c.lines.size()))
            << log.text;
    }
    // Keys that are what the room is played with: the first one missing is told, and the room
    // cannot be played.
    aOptionsFile ini;
    const char text[] = "[TAPES]\ntape1 = A\n";
    // sizeof text - 1 leaves out the terminating null.
    ini.loadFromMemory(text, sizeof text - 1, "room.ini");
    ASSERT_TRUE(ini.selectSection("TAPES"));
    LogCapture log;
    EXPECT_TRUE(HasRoomContentKeys(room, ini, "TAPES", {"tape1"}));
    EXPECT_TRUE(log.text.empty()) << log.text;
    // Checking stops at the first missing key: tape2 is logged and tape3 is not, as the single
    // newline shows.
    EXPECT_FALSE(HasRoomContentKeys(room, ini, "TAPES", {"tape1", "tape2", "tape3"}));
    EXPECT_NE(log.text.find("CRoomHall. Room 'Hall', section [TAPES] has no key 'tape2': the room cannot be played\n"),
              std::string::npos)
        << log.text;
    EXPECT_EQ(std::count(log.text.begin(), log.text.end(), '\n'), 1) << log.text;
}

// Fisher-Yates from the last element with j = a_rand() % (i + 1): the same order for a seed on
// every library.
TEST(PuzzleSharedTest, ShuffleGivesTheGoldenOrderOfEachSeed) {
    // The orders are fixed results for these seeds; any change in the draw sequence or the index
    // formula changes them.
    const struct {
        uint32_t seed;
        std::vector<int> order;
    } cases[] = {
        {1, {2, 5, 3, 6, 0, 4, 7, 1}},
        {42, {4, 2, 0, 3, 5, 6, 1, 7}},
        {1234567, {3, 5, 2, 1, 4, 7, 0, 6}},
    };
    for (const auto& c : cases) {
        std::vector<int> v = {0, 1, 2, 3, 4, 5, 6, 7};
        // Reseeding before each shuffle makes each order depend only on its seed.
        a_srand(c.seed);
        RandomShuffle(v);
        EXPECT_EQ(v, c.order) << c.seed;
    }
    std::vector<int> one = {5}, none;
    a_srand(1);
    RandomShuffle(one);
    RandomShuffle(none);
    EXPECT_EQ(one, std::vector<int>{5});
    // Fisher-Yates from index n - 1 down to 1 draws n - 1 times, so none for one or zero elements.
    // This call is therefore the first draw after a_srand(1) and must equal that seed's first
    // value.
    EXPECT_EQ(a_rand(), 41) << "a list of one or none draws nothing";
}

TEST(PuzzleSharedTest, RoomFlagAndTextPairRecords) {
    aPayloadWriter w;
    SaveRoomFlag(w, true);
    // A flag is stored as one byte, 1 for true.
    EXPECT_EQ(bytesOf(w), std::vector<uint8_t>{1});
    bool flag = false;
    aPayloadReader r(w.data(), w.position());
    EXPECT_TRUE(LoadRoomFlag(r, flag));
    EXPECT_TRUE(flag);
    // A reader over zero bytes: the load fails, and flag keeps the true value read before.
    aPayloadReader cut(w.data(), 0);
    EXPECT_FALSE(LoadRoomFlag(cut, flag));
    EXPECT_TRUE(flag) << "a flag not read is not applied";

    WideStringPair pair{u"caption", u"variant"};
    // Both strings of the pair are emptied.
    DestroyWideStringPair(pair);
    EXPECT_TRUE(pair.first.empty());
    EXPECT_TRUE(pair.second.empty());
}
