// Videos and movies read through the file layer: from disk and from archives standing for folders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../util/file_fixture.h"
#include "../util/zip_writer.h"
#include "a_application.h"
#include "flash_movies.h"
#include "gfx/a_graphserver.h"
#include "platform/pf_recording_device.h"
#include "theora_fixture.h"
#include "video/a_flash_player.h"
#include "video/a_theora_video.h"

namespace {

// Copies the bytes one to a char, giving file contents in the form put and ziptest::write take.
std::string bytes(const std::vector<uint8_t>& data) {
    return std::string(data.begin(), data.end());
}

// The shared 2-second movie as file contents.
std::string plainMovie() {
    return bytes(flash_movies::plainMovie());
}

class VideoFilesTest : public FileFixture {
protected:
    // The application (made before the fixture's file server, which then serves the paths) holds a
    // graphics server on a device without a display for the frame images.
    VideoFilesTest()
        : m_graphServer(std::make_unique<platform::RecordingDevice>(1024, 768), 1024, 768, false, false, true) {
        m_app.setGraphServer(&m_graphServer);
    }
    // The body runs before any member is destroyed, and m_graphServer, declared last, is destroyed
    // first, so clearing here keeps the application from pointing at a destroyed server.
    ~VideoFilesTest() override { m_app.setGraphServer(nullptr); }

    void SetUp() override {
        FileFixture::SetUp();
        m_server->setAssign("gamedata", "home:GameData/");
        // The assigns chain, so "video:Menu/Back.ogv" goes through gamedata: to
        // home:GameData/Video/Menu/Back.ogv.
        m_server->setAssign("video", "gamedata:Video/");
        m_server->setAssign("flash", "gamedata:Flash/");
    }

    aApplication m_app;
    aGraphServer m_graphServer;
};

TEST_F(VideoFilesTest, VideosPlayFromDiskAndFromArchives) {
    // The checks below expect this clip to be 32 pixels wide and to end after its second frame.
    const theora_fixture::Clip clip = theora_fixture::flatColours({}, {{81, 90, 240}, {145, 54, 34}});
    put("GameData/Video/Menu/Back.ogv", bytes(clip.ogg));
    // An archive named Flash.zip in GameData stands for the Flash folder, so flash:intro.ogv is
    // read from inside it.
    ziptest::write(m_home + "GameData/Flash.zip", {{"intro.ogv", bytes(clip.ogg), true}});
    // Drops what the file layer keeps of the disk, so the files just written are found.
    file_forgetDiskCache();

    // The first path differs from the one on disk in case throughout, extension included.
    for (const char* path : {"video:menu/back.OGV", "video:Menu/Back.ogv", "flash:intro.ogv"}) {
        SCOPED_TRACE(path);
        aTheoraVideo video;
        ASSERT_TRUE(video.Open(path, false));
        EXPECT_EQ(video.GetWidth(), 32u);
        video.Update(0.0f);
        video.Update(0.1f);
        EXPECT_EQ(video.GetFramesDecoded(), 2);
        // The top byte of the centre pixel must be 0xFF, so the decoded frame is opaque there.
        EXPECT_EQ(video.GetImage().GetPixel(16, 16) >> 24, 0xFFu);
        video.Update(0.1f);
        EXPECT_FALSE(video.IsOpen());
    }

    m_log.clear();
    aTheoraVideo video;
    EXPECT_FALSE(video.Open("video:none.ogv", true));
    EXPECT_NE(m_log.find("aTheoraVideo::Open(). Cannot find video: video:none.ogv"), std::string::npos) << m_log;
}

TEST_F(VideoFilesTest, MoviesLoadFromDiskAndFromArchives) {
    put("GameData/Flash/Scene1.swf", plainMovie());
    // Clips.pak inside Flash stands for a Clips folder, which flash:Clips/scene2.swf names.
    ziptest::write(m_home + "GameData/Flash/Clips.pak", {{"scene2.swf", plainMovie(), true}});
    file_forgetDiskCache();
    aFlashPlayer player;
    for (const char* path : {"flash:scene1.swf", "flash:Clips/scene2.swf"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(player.load(path, 800, 600));
        EXPECT_EQ(player.getTotalFrames(), 24);
    }
    m_log.clear();
    EXPECT_FALSE(player.load("flash:none.swf", 800, 600));
    EXPECT_NE(m_log.find("aFlashPlayer::load(). Cannot read movie: flash:none.swf"), std::string::npos) << m_log;
}

}  // namespace
