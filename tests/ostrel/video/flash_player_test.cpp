/*
 * Tests the SWF header reader and aFlashPlayer: which movies load, how the timeline follows the
 * test clock, how pauses stack, how the application-wide pause reaches every player through the
 * g_flashPlayers registry, and that each player keeps its own last drawn frame. All movies start
 * from swftest::plainMovie, an 800 × 600 movie of 24 frames at 12 frames a second. The tests
 * change it byte by byte or zlib-compress it. The FlashTest fixture captures the log into m_log
 * for each test and holds a TestClock. Frame numbers then follow m_clock.advanceMs, with no other
 * call in between.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "a_application.h"
#include "gfx/a_graphserver.h"
#include "swf_fixture.h"
#include "temp_dir.h"
#include "test_clock.h"
#include "util/a_log.h"
#include "video/a_flash_player.h"

namespace {

using swftest::plainMovie;

// The same movie with everything after the first 8 bytes deflated.
std::vector<uint8_t> compressed(const std::vector<uint8_t>& plain) {
    // compressBound gives the most compress2 may need for the body. compress2 takes size in and
    // replaces it with the length it wrote, which the final resize keeps. The first 8 bytes stay
    // uncompressed, and only the signature's first byte becomes 'C'.
    uLongf size = compressBound(plain.size() - 8);
    std::vector<uint8_t> out(8 + size);
    std::copy(plain.begin(), plain.begin() + 8, out.begin());
    out[0] = 'C';
    EXPECT_EQ(compress2(out.data() + 8, &size, plain.data() + 8, plain.size() - 8, 9), Z_OK);
    out.resize(8 + size);
    return out;
}

// In the plain movie's header, bytes 17–18 hold the frame rate and bytes 19–20 the frame count,
// each low byte first. A rate of 0x0C00 gives the 12 frames a second that plainMovie has, in the
// header's 8.8 fixed point.
std::vector<uint8_t> withRateAndCount(uint16_t rate, uint16_t count) {
    std::vector<uint8_t> movie = plainMovie();
    movie[17] = static_cast<uint8_t>(rate & 0xFF);
    movie[18] = static_cast<uint8_t>(rate >> 8);
    movie[19] = static_cast<uint8_t>(count & 0xFF);
    movie[20] = static_cast<uint8_t>(count >> 8);
    return movie;
}

class FlashTest : public ::testing::Test {
protected:
    // Every log line goes to m_log while the test runs. TearDown detaches it, so no later logging
    // writes into this fixture after it is gone.
    void SetUp() override { log_setCapture(&m_log); }
    void TearDown() override { log_setCapture(nullptr); }

    // A loaded player (the movie above unless given another).
    std::unique_ptr<aFlashPlayer> loaded(const std::vector<uint8_t>& movie = plainMovie()) {
        auto player = std::make_unique<aFlashPlayer>();
        // 800 × 600 is the display size asked for; "test.swf" is the name the player is given for
        // the data.
        EXPECT_TRUE(player->loadFromMemory(movie.data(), movie.size(), 800, 600, "test.swf"));
        return player;
    }

    std::string m_log;
    TestClock m_clock;
};

TEST(SwfHeader, ReadsPlainAndCompressedMoviesAndRefusesBadOnes) {
    const std::vector<uint8_t> plain = plainMovie();
    const std::vector<uint8_t> packed = compressed(plain);
    std::vector<uint8_t> lzma = plain;
    lzma[0] = 'Z';
    std::vector<uint8_t> unknown = plain;
    unknown[0] = 'G';
    std::vector<uint8_t> notWs = plain;
    notWs[2] = 'X';

    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        bool ok;
    };
    // The "header only" case shows that plainMovie's header takes 21 bytes: it reads with nothing
    // after it, and the loop below checks that every shorter length fails.
    const Case cases[] = {
        {"plain", plain, true},
        {"zlib", packed, true},
        {"lzma", lzma, false},
        {"unknown signature", unknown, false},
        {"unknown signature end", notWs, false},
        {"header only", std::vector<uint8_t>(plain.begin(), plain.begin() + 21), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        aSwfHeader header;
        const char* error = nullptr;
        // The zlib copy must give the same fields as the plain one, so the frame size and counts
        // past byte 8 are read from the inflated data. A refusal must set error to a message.
        ASSERT_EQ(swf_readHeader(c.data.data(), c.data.size(), header, &error), c.ok);
        if (c.ok) {
            EXPECT_EQ(header.width, 800);
            EXPECT_EQ(header.height, 600);
            EXPECT_FLOAT_EQ(header.frameRate, 12.0f);
            EXPECT_EQ(header.frameCount, 24);
            EXPECT_EQ(header.version, 6);
        } else {
            EXPECT_NE(error, nullptr);
        }
    }

    // Every cut short of the whole header fails; the cut data lies at the end of a heap block so that
    // a read past it is caught.
    for (std::size_t cut = 0; cut < 21; ++cut) {
        // new uint8_t[0] is valid and gives a zero-length block, so a cut of 0 is checked as well.
        std::unique_ptr<uint8_t[]> data(new uint8_t[cut]);
        std::copy(plain.begin(), plain.begin() + static_cast<long>(cut), data.get());
        aSwfHeader header;
        EXPECT_FALSE(swf_readHeader(data.get(), cut, header)) << cut;
    }
    // A compressed movie cut anywhere either fails or reads the right header.
    for (std::size_t cut = 0; cut < packed.size(); ++cut) {
        std::unique_ptr<uint8_t[]> data(new uint8_t[cut]);
        std::copy(packed.begin(), packed.begin() + static_cast<long>(cut), data.get());
        aSwfHeader header;
        // A cut compressed movie may still hold enough deflated bytes for the whole header, so
        // success is allowed; what it reads must then be right.
        if (swf_readHeader(data.get(), cut, header)) {
            EXPECT_EQ(header.frameCount, 24) << cut;
            EXPECT_EQ(header.width, 800) << cut;
        }
    }
}

TEST_F(FlashTest, LoadRefusesMissingUnknownAndEmptyMoviesWithALogLine) {
    TempDir dir;
    const std::string good = dir.folder() + "good.swf";
    const std::vector<uint8_t> movie = compressed(plainMovie());
    FILE* f = std::fopen(good.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(movie.data(), 1, movie.size(), f);
    std::fclose(f);

    aFlashPlayer player;
    // getWidth and getHeight report the 640 × 480 asked for, while getMovieWidth reports the
    // movie's own 800.
    EXPECT_TRUE(player.load(good.c_str(), 640, 480));
    EXPECT_EQ(player.getTotalFrames(), 24);
    EXPECT_EQ(player.getMovieWidth(), 800);
    EXPECT_EQ(player.getWidth(), 640);
    EXPECT_EQ(player.getHeight(), 480);
    EXPECT_TRUE(player.createBuffer());

    m_log.clear();
    EXPECT_FALSE(player.load((dir.folder() + "missing.swf").c_str(), 800, 600));
    EXPECT_NE(m_log.find("missing.swf"), std::string::npos);

    // A movie with a rate but no frames is refused, and the log line names the file.
    const std::vector<uint8_t> noFrames = withRateAndCount(0x0C00, 0);
    m_log.clear();
    EXPECT_FALSE(player.loadFromMemory(noFrames.data(), noFrames.size(), 800, 600, "empty.swf"));
    EXPECT_NE(m_log.find("empty.swf"), std::string::npos);

    std::vector<uint8_t> lzma = plainMovie();
    lzma[0] = 'Z';
    m_log.clear();
    EXPECT_FALSE(player.loadFromMemory(lzma.data(), lzma.size(), 800, 600, "lzma.swf"));
    // The 'Z' signature is refused with a log line that names LZMA.
    EXPECT_NE(m_log.find("LZMA"), std::string::npos);

    // A rate of 0 is accepted: the player runs at 12 frames a second and logs a line naming the
    // file.
    const std::vector<uint8_t> noRate = withRateAndCount(0, 24);
    m_log.clear();
    EXPECT_TRUE(player.loadFromMemory(noRate.data(), noRate.size(), 800, 600, "norate.swf"));
    EXPECT_FLOAT_EQ(player.getFrameRate(), 12.0f);
    EXPECT_NE(m_log.find("norate.swf"), std::string::npos);
}

TEST_F(FlashTest, ConstructionNamesWhatIsMissing) {
    {
        aFlashPlayer player;
        // With no aApplication alive, construction logs this error. The player is still
        // constructed, and destroyed at the end of the block.
        EXPECT_NE(m_log.find("aFlashPlayer. Error, aApplication object not created!"), std::string::npos);
    }
    m_log.clear();
    aApplication app;
    aFlashPlayer player;
    EXPECT_NE(m_log.find("aFlashPlayer. Error, aGraphServer object not created!"), std::string::npos);
    aGraphServer graphServer;  // on a recording device
    app.setGraphServer(&graphServer);
    m_log.clear();
    aFlashPlayer second;
    // With both the application and a graph server present, construction logs nothing.
    EXPECT_EQ(m_log, "");
}

TEST_F(FlashTest, TimelineRunsOnTheClockAndEnds) {
    auto player = loaded();
    EXPECT_FALSE(player->isPlaying());  // loaded at frame 0, stopped
    m_clock.advanceMs(5000);
    EXPECT_EQ(player->getCurrentFrame(), 0);

    player->play();
    EXPECT_TRUE(player->isPlaying());
    // At 12 frames a second, 1000 ms is frame 12. 1999 ms is frame 23, since 1999 × 12 / 1000 =
    // 23.988, taken down. At 2000 ms a 25th frame would begin, which the movie lacks, so playing
    // stops on frame 23.
    m_clock.advanceMs(1000);
    EXPECT_EQ(player->getCurrentFrame(), 12);
    m_clock.advanceMs(999);
    EXPECT_EQ(player->getCurrentFrame(), 23);
    EXPECT_TRUE(player->isPlaying());
    m_clock.advanceMs(1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->getCurrentFrame(), 23);
    player->play();  // an ended movie stays ended
    m_clock.advanceMs(500);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->getCurrentFrame(), 23);

    // Loading again starts over, stopped.
    const std::vector<uint8_t> movie = plainMovie();
    ASSERT_TRUE(player->loadFromMemory(movie.data(), movie.size(), 800, 600));
    EXPECT_EQ(player->getCurrentFrame(), 0);
    EXPECT_FALSE(player->isPlaying());

    player->setLoop(true);
    player->play();
    // Looped, 2001 ms reaches frame 24, which wraps to 0. 2500 ms more makes 4501 ms, frame 54,
    // and 54 − 2 × 24 = 6.
    m_clock.advanceMs(2001);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->getCurrentFrame(), 0);
    m_clock.advanceMs(2000 + 500);
    EXPECT_EQ(player->getCurrentFrame(), 6);
}

TEST_F(FlashTest, PausesNestAndPlayClearsThem) {
    enum Op { Pause, Resume, Play };
    struct Step {
        Op op;
        bool playing;  // afterwards
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // Each case starts from a playing player. The first case shows that extra resumes bank
    // nothing: one pause afterwards still stops it.
    const Case cases[] = {
        {"two pauses need two resumes",
         {{Pause, false}, {Pause, false}, {Resume, false}, {Resume, true}, {Resume, true}, {Pause, false}}},
        {"play clears the count", {{Pause, false}, {Pause, false}, {Play, true}, {Resume, true}, {Pause, false}}},
        {"resume without pause", {{Resume, true}, {Resume, true}, {Pause, false}, {Resume, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto player = loaded();
        player->play();
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            switch (c.steps[i].op) {
                case Pause: player->pause(true); break;
                case Resume: player->pause(false); break;
                case Play: player->play(); break;
            }
            EXPECT_EQ(player->isPlaying(), c.steps[i].playing) << "step " << i;
        }
    }

    // No time passes while paused.
    auto player = loaded();
    player->play();
    m_clock.advanceMs(500);
    player->pause(true);
    m_clock.advanceMs(10000);
    // 500 ms at 12 frames a second is frame 6. The 10 s spent paused add nothing, and 500 ms after
    // the resume reach frame 12.
    EXPECT_EQ(player->getCurrentFrame(), 6);
    player->pause(false);
    m_clock.advanceMs(500);
    EXPECT_EQ(player->getCurrentFrame(), 12);

    // A pause before play does not start the movie when it is undone.
    auto idle = loaded();
    idle->pause(true);
    idle->pause(false);
    m_clock.advanceMs(1000);
    EXPECT_FALSE(idle->isPlaying());
    EXPECT_EQ(idle->getCurrentFrame(), 0);
}

TEST_F(FlashTest, ApplicationPauseReachesEveryPlayer) {
    aApplication app;
    auto first = loaded();
    auto second = loaded();
    first->play();
    second->play();
    // Each player, once constructed, is in the registry exactly once, keyed by its address.
    EXPECT_EQ(g_flashPlayers.count(first.get()), 1u);

    // The application pause and a player's own pause stack. After the application resumes, second
    // stays stopped until its own pause is undone.
    app.setPaused(true);
    EXPECT_FALSE(first->isPlaying());
    EXPECT_FALSE(second->isPlaying());
    second->pause(true);  // a pause of its own on top
    app.setPaused(false);
    EXPECT_TRUE(first->isPlaying());
    EXPECT_FALSE(second->isPlaying());
    second->pause(false);
    EXPECT_TRUE(second->isPlaying());

    aFlashPlayer* gone = first.get();
    first.reset();
    // Destroying a player removes its address from the registry and leaves the others in it.
    EXPECT_EQ(g_flashPlayers.count(gone), 0u);
    EXPECT_EQ(g_flashPlayers.size(), 1u);
    // pauseAll acts on the players in the registry without going through aApplication.
    aFlashPlayer::pauseAll(true);
    EXPECT_FALSE(second->isPlaying());
    aFlashPlayer::pauseAll(false);
    EXPECT_TRUE(second->isPlaying());

    // With the last player gone the application holds no listener that could reach a freed player.
    second.reset();
    EXPECT_TRUE(g_flashPlayers.empty());
    app.setPaused(true);
    app.setPaused(false);
}

TEST_F(FlashTest, EachPlayerRemembersItsOwnDrawnFrame) {
    aRect rect;
    rect.Set(0, 0, 800, 600);
    auto first = loaded();
    first->draw(0, 0, rect, 0xFFFFFFFF);
    // Drawing records the frame drawn; -1 means nothing has been drawn yet.
    EXPECT_EQ(first->getRenderedFrame(), 0);

    // A second movie at the same frame number still gets its first frame drawn.
    auto second = loaded();
    EXPECT_EQ(second->getRenderedFrame(), -1);
    second->draw(0, 0, rect, 0xFFFFFFFF);
    EXPECT_EQ(second->getRenderedFrame(), 0);

    // So does a new movie in the same player.
    const std::vector<uint8_t> movie = plainMovie();
    ASSERT_TRUE(first->loadFromMemory(movie.data(), movie.size(), 800, 600));
    EXPECT_EQ(first->getRenderedFrame(), -1);
    first->play();
    m_clock.advanceMs(250);
    first->draw(0, 0, rect, 0xFFFFFFFF);
    // 250 ms at 12 frames a second is frame 3, so the draw records 3.
    EXPECT_EQ(first->getRenderedFrame(), 3);
}

}  // namespace
