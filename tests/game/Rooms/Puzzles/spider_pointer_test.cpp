// The spider spray room of the demo inside the investigation, drawn over the room it was entered
// from, on the real SDL pointer of an 800 x 600 window showing the 1024 x 768 back buffer.

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "Rooms/Puzzles/SpiderSpray.h"
#include "a_input_server.h"
#include "gallery_in_case.h"
#include "items/CSpyItem.h"
#include "platform/pf_input.h"
#include "real_pointer.h"

namespace {

class SpiderPointerTest : public invtest::GalleryRoomInCase {
protected:
    // The window's own source, its warps counted, in place of the scripted one.
    ::testing::AssertionResult useRealPointer() {
        ::testing::AssertionResult opened = roomtest::openRealWindow(app, "spiders");
        if (!opened) return opened;
        m_sdl = std::make_unique<platform::SdlInputSource>(dynamic_cast<platform::SdlEventSource*>(&app.getEventSource()),
                                                           &app.getWindow());
        m_counted = std::make_unique<roomtest::CountedWarps>(*m_sdl);
        // Built in the place of the scripted server: the GUI server keeps the address it was given.
        aInputServer* server = input.get();
        server->~aInputServer();
        new (server) aInputServer(*m_counted);
        SDL_GetMouseState(&m_sdlX, &m_sdlY);
        return ::testing::AssertionSuccess();
    }
    int warps() const { return m_counted->warps; }

    // Frames of the game as its loop runs them: the window's events, the input, the update and the
    // drawing. SDL moves its pointer on a warp but reports nothing headless; a window system
    // reports the warp as a motion to the new point, which is pushed here.
    void pump(int frames) {
        for (int i = 0; i < frames; ++i) {
            platform::Message m;
            while (app.getEventSource().peek(m)) {
            }
            input->update();
            investigation.Update(0.04f);
            investigation.Render();
            if (ui.message.IsVisible()) ui.message.Close();
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            if (x == m_sdlX && y == m_sdlY) continue;
            m_sdlX = x;
            m_sdlY = y;
            push(x, y);
        }
    }
    // The mouse moved to a client point (one motion event).
    void push(int x, int y) {
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = x - m_cx;
        e.motion.yrel = y - m_cy;
        m_cx = x;
        m_cy = y;
        SDL_PushEvent(&e);
    }
    void button(bool down) {
        SDL_Event e = {};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = m_cx;
        e.button.y = m_cy;
        SDL_PushEvent(&e);
    }
    // A click at a back-buffer point: moved there, pressed, released.
    void clickAt(int x, int y) {
        push(x * 800 / 1024, y * 600 / 768);
        pump(2);
        button(true);
        pump(1);
        button(false);
        pump(1);
    }
    std::pair<int, int> mouse() const {
        int x = 0, y = 0;
        input->getMousePos(x, y);
        return {x, y};
    }

    int m_cx = 0, m_cy = 0;      // the client point the events reached
    int m_sdlX = 0, m_sdlY = 0;  // SDL's own pointer
    std::unique_ptr<platform::SdlInputSource> m_sdl;
    std::unique_ptr<roomtest::CountedWarps> m_counted;
};

// With the can in hand over the room beneath, every small move of the mouse lands: only the room
// the player is in decides the system cursor, and once it is hidden nothing moves the pointer
// back. A click where the pointer went sprays there and keeps the can.
TEST_F(SpiderPointerTest, TheCanInHandFollowsEverySmallMove) {
    SpiderSpray& room = openInCase<SpiderSpray>("SpiderSpray", {});
    enterPuzzle("SpiderSpray");
    ASSERT_TRUE(useRealPointer());
    pump(5);
    ASSERT_EQ(investigation.GetCurrentRoom(), &room);
    ASSERT_LT(room.GetWidth(), investigation.GetRoomArea().width) << "the room beneath shows around it";

    const CSpyItem* can = room.GetItemManager().FindItem("SPRAY_BIG");
    ASSERT_NE(can, nullptr);
    const aVector2 at = can->GetPos();
    clickAt(static_cast<int>(at.x) + can->GetRoundedWidth() / 2, static_cast<int>(at.y) + can->GetRoundedHeight() / 2);
    for (int f = 0; f < 20 && !room.IsSprayOnCursor(); ++f) pump(1);
    ASSERT_TRUE(room.IsSprayOnCursor()) << log;
    pump(2);
    ASSERT_FALSE(input->isNonExclusive()) << "the system cursor is hidden over the room";
    const int taken = warps();

    // Sixty moves of one client pixel up and to the left, one a frame.
    const int endX = m_cx - 60, endY = m_cy - 60;
    for (int i = 0; i < 60; ++i) {
        push(m_cx - 1, m_cy - 1);
        pump(1);
    }
    pump(2);
    EXPECT_EQ(mouse(), std::make_pair(endX * 1024 / 800, endY * 768 / 600));
    EXPECT_EQ(warps(), taken) << "the pointer is moved by the mouse alone";
    EXPECT_FALSE(input->isNonExclusive());

    button(true);
    pump(1);
    button(false);
    pump(1);
    EXPECT_TRUE(room.IsSprayOnCursor()) << "the click sprays where the pointer is, not on the can's home";
    EXPECT_EQ(warps(), taken);
}

}  // namespace
