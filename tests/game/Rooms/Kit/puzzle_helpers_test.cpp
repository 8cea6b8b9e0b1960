// The shuffle without repeats, as properties over many seeds, and the chain of item animations.
#include <chrono>
#include <set>

#include "Rooms/Kit/cPuzzleHelpers.h"
#include "items/CSpyItem.h"
#include "../helpers_fixture.h"
#include "util/a_random.h"

using namespace helpertest;

namespace {

// Builds the call for one case. The output starts with a stale 99, so the size checks below also
// show that the call replaces the contents rather than appending. The exclusion list is passed as
// a pointer only when it has entries or `withList` asks for it; otherwise null is passed.
std::vector<uint16_t> shuffle(int32_t a, int32_t n, std::initializer_list<uint16_t> excluded = {}, bool withList = false) {
    std::vector<uint16_t> out{99};
    const std::vector<uint16_t> ex(excluded);
    ShuffleNoRepeat(a, n, out, withList || ex.size() > 0 ? &ex : nullptr);
    return out;
}

// Compares each entry with the one before it. Vectors of zero or one entry return true because the
// loop body never runs.
bool neighboursDiffer(const std::vector<uint16_t>& v) {
    for (std::size_t i = 1; i < v.size(); ++i) {
        if (v[i] == v[i - 1]) return false;
    }
    return true;
}

}  // namespace

TEST(ShuffleNoRepeatTest, PropertiesOverManySeeds) {
    // Each seed reseeds the shared generator, so a failing case can be replayed from the seed
    // printed by SCOPED_TRACE.
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        a_srand(seed);
        std::vector<uint16_t> p = shuffle(4, 4);
        ASSERT_EQ(p.size(), 4u);
        EXPECT_EQ(std::set<uint16_t>(p.begin(), p.end()).size(), 4u);
        // Only positions 0 to 2 are checked against their own index; position 3 may hold 3.
        for (uint16_t i = 0; i < 3; ++i) EXPECT_NE(p[i], i);

        // With a = 8 and n = 4 the output is two rounds of four, and each half must be a full
        // permutation. neighboursDiffer also covers the seam between index 3 and index 4.
        std::vector<uint16_t> twice = shuffle(8, 4);
        ASSERT_EQ(twice.size(), 8u);
        EXPECT_EQ(std::set<uint16_t>(twice.begin(), twice.begin() + 4).size(), 4u);
        EXPECT_EQ(std::set<uint16_t>(twice.begin() + 4, twice.end()).size(), 4u);
        EXPECT_TRUE(neighboursDiffer(twice));

        // Excluding 2 leaves {0, 1, 3}, so a round is three long and six entries make two rounds.
        std::vector<uint16_t> ex = shuffle(6, 4, {2});
        ASSERT_EQ(ex.size(), 6u);
        EXPECT_EQ(std::count(ex.begin(), ex.end(), 2), 0);
        EXPECT_EQ(std::set<uint16_t>(ex.begin(), ex.begin() + 3).size(), 3u);  // a round is three long
        EXPECT_TRUE(neighboursDiffer(ex));

        // Four entries over {0, 1} must alternate, since 2 is excluded and no neighbours may
        // match.
        std::vector<uint16_t> three = shuffle(4, 3, {2});
        EXPECT_EQ(three.size(), 4u);
        EXPECT_TRUE(neighboursDiffer(three));
        EXPECT_EQ(std::count(three.begin(), three.end(), 2), 0);
    }
}

TEST(ShuffleNoRepeatTest, CallsWithoutAValidChoiceEnd) {
    std::string log;
    log_setCapture(&log);
    struct Row {
        int32_t a, n;
        std::vector<uint16_t> excluded;
        std::set<std::vector<uint16_t>> outcomes;
        bool logs;
    };
    // Each row lists every allowed output, and `logs` says whether the call must write to the
    // captured log. For example, {2, 2, {0}} leaves only 1, so the repeat {1, 1} is forced and
    // logged. {3, 3, {0}} alternates 1 and 2 from either start. {3, 2, {0, 1}} has nothing left,
    // so the output is empty and logged. a = 0 gives an empty output silently.
    const Row rows[] = {
        {1, 1, {}, {{0}}, false},
        {3, 0, {}, {{}}, true},
        {2, 2, {0}, {{1, 1}}, true},
        {3, 3, {0}, {{2, 1, 2}, {1, 2, 1}}, false},
        {3, 2, {0, 1}, {{}}, true},
        {0, 5, {}, {{}}, false},
    };
    const auto start = std::chrono::steady_clock::now();
    for (const Row& r : rows) {
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            SCOPED_TRACE(testing::Message() << r.a << "," << r.n << " seed " << seed);
            a_srand(seed);
            log.clear();
            // The 7 placed here must be gone when a row expects an empty output.
            std::vector<uint16_t> out{7};
            ShuffleNoRepeat(r.a, r.n, out, r.excluded.empty() ? nullptr : &r.excluded);
            EXPECT_TRUE(r.outcomes.count(out) == 1) << testing::PrintToString(out);
            EXPECT_EQ(!log.empty(), r.logs) << log;
        }
    }
    // All 1200 calls must finish within five seconds, so no row may loop on forever looking for a
    // choice.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    log_setCapture(nullptr);
}

namespace {

class AnimRunnerTest : public HelpersTest {
protected:
    // Three items whose animations run 1.0, 0.4 and 0.3 s once.
    void buildChain() {
        // The three items run for 1.0 s, 0.4 s and 0.3 s; the two seconds stepped below exceed the
        // longest of them.
        addPicture("strip", box(80, 8, 0, 0, 80, 8));
        addAnim("one", "strip", 8, 10, 0);
        addAnim("two", "strip", 8, 4, 0);
        addAnim("three", "strip", 8, 3, 0);
        build("[one]\nClass = animation\n[two]\nClass = animation\n[three]\nClass = animation\n", "",
              "[ONE]\nObject = one\n[TWO]\nObject = two\n[THREE]\nObject = three\n");
        items->Reset();
        items->FrameMove(2.0f);  // whatever started by itself has ended
        for (const char* n : {"ONE", "TWO", "THREE"}) ASSERT_FALSE(item(n).IsAnimPlaying()) << n;
    }
    // Steps items and runner by dt until `done` or the time runs out; the time taken.
    float runUntil(cAutoAnimRunner& runner, const std::function<bool()>& done, float dt = 0.01f, float limit = 5.0f) {
        // Items are stepped before the runner on each tick, so the runner sees this tick's
        // animation state. The return value counts whole steps of `dt`, and `limit` keeps a
        // condition that never comes true from hanging the test.
        float t = 0.0f;
        while (!done() && t < limit) {
            items->FrameMove(dt);
            runner.Update(dt);
            t += dt;
        }
        return t;
    }
};

}  // namespace

TEST_F(AnimRunnerTest, DelayedEntryStartsWhileTheFirstPlays) {
    buildChain();
    cAutoAnimRunner runner;
    // Start returns 1 and GetCurrent is that 1-based entry; 0 means there are no entries and -1
    // means the chain has ended. TWO's 0.5 is counted from ONE's start, so TWO begins while ONE,
    // at 1.0 s long, is still playing.
    runner.m_entries = {{&item("ONE"), nullptr, nullptr, true, -1.0f},
                        {&item("TWO"), nullptr, nullptr, false, 0.5f},
                        {&item("THREE"), nullptr, nullptr, false, -1.0f}};
    item("ONE").SetVisible(false);
    ASSERT_EQ(runner.Start(), 1);
    EXPECT_TRUE(item("ONE").IsVisible());
    const float second = runUntil(runner, [&] { return runner.GetCurrent() == 2; });
    EXPECT_NEAR(second, 0.5f, 0.015f);
    EXPECT_TRUE(item("ONE").IsAnimPlaying());
    EXPECT_TRUE(item("TWO").IsAnimPlaying());
    // The third waits for the second's end (delay -1), then the chain ends and stays ended.
    const float third = runUntil(runner, [&] { return runner.GetCurrent() == 3; });
    // THREE's -1 waits for TWO's end, which comes 0.4 s after TWO started.
    EXPECT_NEAR(third, 0.4f, 0.03f);
    EXPECT_TRUE(item("ONE").IsVisible());  // its hiding was skipped: the chain moved on early
    runUntil(runner, [&] { return runner.GetCurrent() == -1; });
    EXPECT_EQ(runner.GetCurrent(), -1);
    // Replaying an item after the chain has ended does not restart the chain.
    item("THREE").PlayAnim(true);
    runner.Update(1.0f);
    EXPECT_EQ(runner.GetCurrent(), -1);
}

TEST_F(AnimRunnerTest, LoadedEntryCountsItsTimeFromTheLoad) {
    buildChain();
    cAutoAnimRunner runner;
    runner.m_entries = {{&item("ONE"), nullptr, nullptr, false, -1.0f},
                        {&item("TWO"), nullptr, nullptr, false, 0.5f},
                        {&item("THREE"), nullptr, nullptr, false, -1.0f}};
    runner.Start();
    // Runs to 0.3 s, which is still inside entry 1's wait for TWO.
    runUntil(runner, [] { return false; }, 0.01f, 0.3f);
    ASSERT_EQ(runner.GetCurrent(), 1);
    ASSERT_GT(runner.GetTime(), 0.25f);
    // Entry 1 loaded while its animation still plays: the second entry's delay counts from here.
    ASSERT_TRUE(loadInto(runner, Bytes().u32(1).v, refs()));
    EXPECT_EQ(runner.GetTime(), 0.0f);
    const float second = runUntil(runner, [&] { return runner.GetCurrent() == 2; });
    // TWO starts 0.5 s after the load, not the 0.2 s that remained before it.
    EXPECT_NEAR(second, 0.5f, 0.015f);
}

TEST_F(AnimRunnerTest, LastEntryNeverStartsEarly) {
    buildChain();
    cAutoAnimRunner runner;
    // With no entries Start returns 0, and current stays 0.
    EXPECT_EQ(runner.Start(), 0);
    EXPECT_EQ(runner.GetCurrent(), 0);
    runner.m_entries = {{&item("ONE"), nullptr, nullptr, true, -1.0f}, {&item("TWO"), nullptr, nullptr, false, 0.0f}};
    runner.Start();
    const float second = runUntil(runner, [&] { return runner.GetCurrent() == 2; });
    // Although its delay is 0, TWO starts only when ONE ends at 1.0 s.
    EXPECT_NEAR(second, 1.0f, 0.03f);
    EXPECT_FALSE(item("ONE").IsVisible());  // finished normally: hidden
}

TEST_F(AnimRunnerTest, MissingItemsAndBadRecords) {
    buildChain();
    cAutoAnimRunner runner;
    // Null items finish on their first update, so entry 3 ends the chain one update after it
    // becomes current.
    runner.m_entries = {{nullptr, nullptr, nullptr, true, -1.0f},
                        {&item("TWO"), nullptr, nullptr, false, -1.0f},
                        {nullptr, nullptr, nullptr, false, -1.0f}};
    runner.Start();
    runner.Update(0.01f);  // the empty first entry finishes at once
    EXPECT_EQ(runner.GetCurrent(), 2);
    runUntil(runner, [&] { return runner.GetCurrent() != 2; });
    EXPECT_EQ(runner.GetCurrent(), 3);
    runner.Update(0.01f);
    EXPECT_EQ(runner.GetCurrent(), -1);

    struct Row {
        int32_t saved;
        int32_t loaded;
    };
    // The record is one 32-bit current index. Out-of-range values, 9 and -2, load as 0, and 9 is
    // logged against the three entries; -1, 0 and 3 are kept. After one more update the record is
    // still four bytes long.
    const Row rows[] = {{9, 0}, {-2, 0}, {-1, -1}, {3, 3}, {0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.saved);
        cAutoAnimRunner other;
        other.m_entries = runner.m_entries;
        const std::vector<uint8_t> bytes = Bytes().u32(static_cast<uint32_t>(r.saved)).v;
        ASSERT_TRUE(loadInto(other, bytes, refs()));
        EXPECT_EQ(other.GetCurrent(), r.loaded);
        other.Update(0.01f);
        EXPECT_EQ(saved(other).size(), 4u);
    }
    EXPECT_TRUE(logged("cAutoAnimRunner::Load(). Entry 9 of 3 does not exist"));
}
