// Drawing a room on the recording device: order and clipping, the pulse of picks, hint rings,
// bad-click signs, the system cursor, the cursor item, and moving and scaling the room.

#include <cmath>
#include <string>
#include <vector>

#include "a_input_server.h"
#include "sound/a_sound.h"
#include "../room_open_fixture.h"

namespace roomtest {
namespace {

class RoomRenderTest : public OpenRoomTest {
protected:
    // Each draw as "<texture w>x<h> at <x>,<y>", each clip as recorded.
    std::vector<std::string> frame() const {
        // Clip lines are kept word for word, and each draw is reduced to texture size and
        // position, so "%g" turns 100.0 into "100" and the expected strings stay short.
        std::vector<std::string> out;
        for (const std::string& l : rec->lines({"draw", "clip"})) {
            // A starts-with test: rfind from position 0 only matches at the start.
            if (l.rfind("clip", 0) == 0) {
                out.push_back(l);
                continue;
            }
            // Each line is parsed alone; at(0) throws rather than reading past the end if the line
            // yields no draw.
            const Draw d = parseDraws({l}).at(0);
            char text[96];
            std::snprintf(text, sizeof text, "%dx%d at %g,%g", d.texW, d.texH, d.x, d.y);
            out.push_back(text);
        }
        return out;
    }
    // Texture size serves as the picture's identity in these tests: 10x10 is LAMP, 4x4 CUP, 6x6 a
    // star, 8x6 a bad-click sign and 6x2 PEN.
    std::vector<Draw> drawsOf(int texW, int texH) const {
        std::vector<Draw> out;
        for (const Draw& d : parseDraws(rec->lines({"draw"}))) {
            if (d.texW == texW && d.texH == texH) out.push_back(d);
        }
        return out;
    }
    void mouseAt(int x, int y) { input->setMousePos(x, y); }
};

TEST_F(RoomRenderTest, DrawsBackgroundItemsPicksRingsAndSignsClippedToTheView) {
    loadGlobalPictures();
    OpenRoom& room = openRoom();
    room.m_state = ROOM_ACTIVE;
    room.SetPos(aVector2{100.0f, 50.0f});
    room.m_pendingPicks.push_back({&itemOf(room, "CUP"), 1.0f});
    room.m_activeHints[&itemOf(room, "LAMP")] = 0.0f;
    room.m_badClickSigns.push_back({5.0f, 6.0f, 1.0f});
    rec->calls.clear();
    room.Render();

    // The order is: clip to the view, the background at the room's corner, LAMP at its 30,20 plus
    // the room's 100,50, and then CUP as the pick, drawn after the other items. Next come the ring
    // and the sign at its own screen point 5,6, not shifted by the room, and finally the clip back
    // to the full screen.
    std::vector<std::string> expected = {"clip 100,50 64x48", "64x48 at 100,50", "10x10 at 130,70", "4x4 at 110,70"};
    // A 10 x 10 item gets the smallest ring: nine stars at 60 pixels around its centre, the first
    // straight to its right.
    expected.push_back("6x6 at 192,72");
    for (int i = 1; i < 9; ++i) expected.push_back("star");
    expected.insert(expected.end(), {"8x6 at 5,6", "clip 0,0 1024x768"});
    std::vector<std::string> got = frame();
    // Entries 5 to 12 are the other eight stars; their positions depend on the angle step, so only
    // their count and order are checked.
    for (std::size_t i = 5; i < got.size() && i < 13; ++i) {
        if (got[i].rfind("6x6 at", 0) == 0) got[i] = "star";
    }
    EXPECT_EQ(got, expected);
}

TEST_F(RoomRenderTest, ViewIsCutToTheScreen) {
    OpenRoom& room = openRoom();
    room.SetPos(aVector2{1000.0f, -10.0f});
    rec->calls.clear();
    room.Render();
    const std::vector<std::string> clips = rec->lines({"clip"});
    ASSERT_EQ(clips.size(), 2u);
    // A view at 1000,-10 of 64x48 is cut to the screen: x from 1000 to 1024 gives width 24, and y
    // from -10 to 38 becomes 0 to 38.
    EXPECT_EQ(clips[0], "clip 1000,0 24x38");
    EXPECT_EQ(clips[1], "clip 0,0 1024x768");
}

TEST_F(RoomRenderTest, PickPulsesAndIsPutBackAfterTheFrame) {
    OpenRoom& room = openRoom();
    room.m_state = ROOM_ACTIVE;
    CSpyItem& lamp = itemOf(room, "LAMP");
    const struct {
        float timer;
        float factor;
    } cases[] = {{1.0f, 1.0f}, {1.25f, 1.25f}, {1.5f, 1.0f}, {1.75f, 0.75f}, {2.0f, 1.0f}, {3.0f, 2.0f}};
    for (const auto& c : cases) {
        room.m_pendingPicks.assign(1, {&lamp, c.timer});
        rec->calls.clear();
        room.Render();
        const std::vector<Draw> draws = drawsOf(10, 10);
        ASSERT_EQ(draws.size(), 1u) << c.timer;
        EXPECT_FLOAT_EQ(draws[0].w, 10.0f * c.factor) << c.timer;
        // Scaled about the item's centre (35, 25).
        EXPECT_FLOAT_EQ(draws[0].x + draws[0].w / 2, 35.0f) << c.timer;
        // The zoom and position used for the pulse are restored after the frame, so the item
        // itself keeps zoom 1 and 30,20.
        EXPECT_EQ(lamp.GetZoom().x, 1.0f);
        EXPECT_EQ(lamp.GetZoom().y, 1.0f);
        EXPECT_EQ(lamp.GetPos().x, 30.0f);
        EXPECT_EQ(lamp.GetPos().y, 20.0f);
    }
}

TEST_F(RoomRenderTest, PickWithALoopingSoundKeepsItsChannelWhileDrawn) {
    soundList(data + "Sounds/", {"whirr"});
    writeText(data + "items.ini",
              "[CUP]\nObject = cup\nIsWinItem = Examine\nSoundOnPlayAnim = whirr\nLoopAnimSound = 1\n[LAMP]\nObject = lamp\n"
              "[BOX]\nObject = box\n");
    // Drops cached file contents, so the items.ini written above is read rather than an earlier
    // copy.
    file_forgetDiskCache();
    OpenRoom& room = openRoom();
    room.m_state = ROOM_ACTIVE;
    CSpyItem& cup = itemOf(room, "CUP");
    cup.PlayAnim(false);
    aSound* sound = cup.GetAnimSound();
    ASSERT_NE(sound, nullptr);
    const int32_t channel = sound->getChannel();
    room.m_pendingPicks.push_back({&cup, 1.0f});
    // Three frames of the pick keep the looping sound on the same channel and playing.
    for (int i = 0; i < 3; ++i) {
        rec->calls.clear();
        room.Render();
        EXPECT_EQ(drawsOf(4, 4).size(), 1u);
        EXPECT_EQ(sound->getChannel(), channel);
        EXPECT_FALSE(sound->isPaused());
    }
    // Drawing a pick neither hides CUP nor marks it as won.
    EXPECT_TRUE(cup.IsVisible());
    EXPECT_FALSE(cup.IsWinConditionMet());
}

TEST_F(RoomRenderTest, RingOfALargeItemFadesInAndOut) {
    loadGlobalPictures();
    OpenRoom& room = openRoom();
    room.m_state = ROOM_ACTIVE;
    CSpyItem& box = itemOf(room, "BOX");
    for (float seconds : {0.2f, 1.0f, 3.8f}) {
        room.m_activeHints.clear();
        room.m_activeHints[&box] = seconds;
        rec->calls.clear();
        room.Render();
        const std::vector<Draw> stars = drawsOf(6, 6);
        // The box's ring has 14 stars, all 111.8 from the centre within a small tolerance.
        ASSERT_EQ(stars.size(), 14u) << seconds;
        for (const Draw& s : stars) {
            // Around the box's centre (200, 150), less half the star.
            EXPECT_NEAR(std::hypot(s.x - 197.0f, s.y - 147.0f), 111.8f, 0.05f) << seconds;
            // Full alpha at 1 second and half alpha at 0.2 and 3.8 seconds, one near each end of
            // the hint's life.
            EXPECT_EQ(s.colour >> 24, seconds == 1.0f ? 0xFFu : 0x80u) << seconds;
        }
        // The ring turns with time: the first star's angle is pi less the hint's age, about 2.1416
        // at 1 second.
        EXPECT_NEAR(stars[0].angle, 3.14159265f - seconds, 1e-4f);
    }
}

TEST_F(RoomRenderTest, SignsFadeWithTheirLife) {
    loadGlobalPictures();
    OpenRoom& room = openRoom();
    room.m_state = ROOM_ACTIVE;
    room.m_badClickSigns = {{1.0f, 2.0f, 1.0f}, {3.0f, 4.0f, 0.5f}, {5.0f, 6.0f, 0.25f}, {7.0f, 8.0f, 0.0f}};
    rec->calls.clear();
    room.Render();
    const std::vector<Draw> signs = drawsOf(8, 6);
    ASSERT_EQ(signs.size(), 4u);
    // Alpha is 255 times the sign's life, truncated: 0.5 gives 127.5, so 127, and 0.25 gives
    // 63.75, so 63.
    const uint32_t alphas[] = {255, 127, 63, 0};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(signs[i].colour, alphas[i] << 24 | 0xFFFFFFu) << i;
        EXPECT_EQ(signs[i].x, room.m_badClickSigns[i].x);
    }
}

TEST_F(RoomRenderTest, MissingStarAndSignPicturesAreReportedOnceAndNotDrawn) {
    // Both flags false, which in this test leaves out the star and sign pictures.
    loadGlobalPictures(false, false);
    OpenRoom& room = openRoom();
    room.m_state = ROOM_ACTIVE;
    room.m_activeHints[&itemOf(room, "LAMP")] = 1.0f;
    room.m_badClickSigns.push_back({5.0f, 6.0f, 1.0f});
    log.clear();
    rec->calls.clear();
    for (int i = 0; i < 3; ++i) room.Render();
    EXPECT_EQ(countLogged("no \"star\" image"), 1) << log;
    EXPECT_EQ(countLogged("no \"bad_use_item\" image"), 1) << log;
    // Background and the two pictured items, three frames.
    EXPECT_EQ(rec->lines({"draw"}).size(), 9u);
}

TEST_F(RoomRenderTest, DrawsOnlyWhenIdleOrActive) {
    OpenRoom& room = openRoom();
    // Assumes the state constants are consecutive integers from ROOM_CREATED up to ROOM_ACTIVE.
    for (int32_t state = ROOM_CREATED; state <= ROOM_ACTIVE; ++state) {
        room.m_state = state;
        rec->calls.clear();
        room.Render();
        EXPECT_EQ(rec->lines({"draw"}).empty(), state < ROOM_IDLE) << state;
    }
}

TEST_F(RoomRenderTest, SystemCursorFollowsTheRoomsFlagsInsideTheWindow) {
    OpenRoom& room = openRoom();
    room.m_state = ROOM_ACTIVE;
    room.SetPos(aVector2{100.0f, 100.0f});
    const struct {
        int x, y;
        bool inView, outside;
        bool shown;
    } cases[] = {
        {-1, 10, false, false, true},   {10, 768, false, false, true}, {1024, 10, false, false, true},
        {120, 120, false, true, false}, {120, 120, true, false, true}, {50, 50, true, false, false},
        {50, 50, false, true, true},
    };
    for (const auto& c : cases) {
        room.m_systemCursorInView = c.inView;
        room.m_systemCursorOutside = c.outside;
        input->initMouse(!c.shown, false);
        mouseAt(c.x, c.y);
        room.Render();
        EXPECT_EQ(input->isNonExclusive(), c.shown) << c.x << "," << c.y;
        // Rendering never moves the mouse.
        int x = 0, y = 0;
        input->getMousePos(x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(RoomRenderTest, CursorItemIsItsImageInsideTheViewAndItsIconOutside) {
    OpenRoom& room = openRoom();
    OpenRoom& study = openRoom("study");
    room.m_state = ROOM_ACTIVE;
    room.m_cursorItem = &itemOf(room, "CUP");
    room.m_cursorImage = &itemOf(study, "PEN");
    room.m_cursorImage->SetVisible(false);
    // The room has not been moved, so 20,20 lies inside its 64x48 view.
    mouseAt(20, 20);
    rec->calls.clear();
    room.RenderCursorItem();
    ASSERT_EQ(drawsOf(6, 2).size(), 1u);
    // The image is drawn while its own visible flag stays false.
    EXPECT_FALSE(room.m_cursorImage->IsVisible());
    mouseAt(200, 200);
    rec->calls.clear();
    room.RenderCursorItem();
    EXPECT_TRUE(drawsOf(6, 2).empty());
    // In ROOM_IDLE nothing of the cursor item is drawn, even inside the view.
    room.m_state = ROOM_IDLE;
    mouseAt(20, 20);
    rec->calls.clear();
    room.RenderCursorItem();
    EXPECT_TRUE(rec->lines({"draw"}).empty());
}

TEST_F(RoomRenderTest, SetPosMovesItemsAndTheView) {
    OpenRoom& room = openRoom();
    room.SetPos(aVector2{10.9f, -3.7f});
    // The view's corner drops the fraction toward zero: 10.9 gives 10, and -3.7 gives -3, not -4.
    EXPECT_EQ(room.GetViewRect(), (aRect{10, -3, 64, 48}));
    EXPECT_FLOAT_EQ(itemOf(room, "CUP").GetPos().x, 20.9f);
    EXPECT_FLOAT_EQ(itemOf(room, "CUP").GetPos().y, 16.3f);
    // An item in the inventory is skipped by the move below.
    itemOf(room, "LAMP").SetInInventory(true);
    const aRect view{1, 2, 3, 4};
    // An explicit view rectangle replaces the one that would be worked out from the position.
    room.SetPos(aVector2{0.0f, 0.0f}, &view);
    EXPECT_EQ(room.GetViewRect(), view);
    EXPECT_FLOAT_EQ(itemOf(room, "CUP").GetPos().x, 10.0f);
    // In the inventory: left where it was.
    EXPECT_FLOAT_EQ(itemOf(room, "LAMP").GetPos().x, 40.9f);
    EXPECT_FLOAT_EQ(itemOf(room, "LAMP").GetPos().y, 16.3f);
}

TEST_F(RoomRenderTest, RoomWithoutBackgroundKeepsTheBackBuffersSize) {
    // Lists only the two item pictures, so the room has no background picture.
    writeText(data + "Images/_images.list", "cup.png 8888 8888\nlamp.png 8888 8888\n");
    file_forgetDiskCache();
    OpenRoom& room = openRoom();
    room.SetPos(aVector2{5.0f, 6.0f});
    // With no background, the view takes the back buffer's 1024x768.
    EXPECT_EQ(room.GetViewRect(), (aRect{5, 6, 1024, 768}));
    room.SetScale(aVector2{0.5f, 0.5f}, true);
    EXPECT_EQ(room.GetWidth(), 512);
    // Scaling about the centre moves x by half the lost width: (1024 minus 512) divided by 2 is
    // 256.
    EXPECT_FLOAT_EQ(room.GetPos().x, 5.0f + 256.0f);
}

TEST_F(RoomRenderTest, ScaleIsAtLeastOneHundredthAndKeepsTheCentre) {
    OpenRoom& room = openRoom();
    room.SetPos(aVector2{100.0f, 100.0f});
    // A zero and a negative scale both become 0.01.
    room.SetScale(aVector2{0.0f, -2.0f}, true);
    EXPECT_EQ(room.GetScale().x, 0.01f);
    EXPECT_EQ(room.GetScale().y, 0.01f);
    // The centre (132, 124) stays.
    EXPECT_NEAR(room.GetPos().x + 64 * 0.01f / 2, 132.0f, 1e-3f);
    EXPECT_NEAR(room.GetPos().y + 48 * 0.01f / 2, 124.0f, 1e-3f);
    EXPECT_NEAR(itemOf(room, "CUP").GetZoom().x, 0.01f, 1e-6f);
    // CUP was 10 pixels right of the room's corner: now a hundredth of that.
    EXPECT_NEAR(itemOf(room, "CUP").GetPos().x - room.GetPos().x, 0.1f, 1e-4f);
    // Without the centre flag the corner stays put; width 64 times 2 is 128 and height 48 times
    // 0.5 is 24, and items scale with the room.
    room.SetScale(aVector2{2.0f, 0.5f}, false);
    EXPECT_EQ(room.GetWidth(), 128);
    EXPECT_EQ(room.GetHeight(), 24);
    EXPECT_NEAR(itemOf(room, "CUP").GetZoom().x, 2.0f, 1e-6f);
    EXPECT_NEAR(itemOf(room, "CUP").GetPos().x - room.GetPos().x, 20.0f, 0.01f);
}

TEST_F(RoomRenderTest, RoomAlphaFadesBackgroundAndItems) {
    OpenRoom& room = openRoom();
    room.SetAlpha(0.5f);
    rec->calls.clear();
    room.Render();
    const std::vector<Draw> draws = parseDraws(rec->lines({"draw"}));
    ASSERT_EQ(draws.size(), 3u);
    // Alpha 0.5 reaches each of the three draws as 127, half of 255 truncated.
    for (const Draw& d : draws) EXPECT_EQ(d.colour >> 24, 127u);
}

}  // namespace
}  // namespace roomtest
