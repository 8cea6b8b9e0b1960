#pragma once

// An application with a graphics server and an input server read from a scripted mouse, for the
// context menu and the curves editor.

#include <gtest/gtest.h>

#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "../input/input_fake.h"
#include "a_application.h"
#include "a_input_server.h"
#include "gfx/a_graphserver.h"
#include "test_clock.h"
#include "util/a_log.h"

class ScriptedUi : public ::testing::Test {
protected:
    // A recording graphics server by default; the pixel tests pass the OpenGL one.
    void SetUp() override { start(std::make_unique<aGraphServer>()); }

    void start(std::unique_ptr<aGraphServer> server) {
        log_setCapture(&log);
        graph = std::move(server);
        fake.setClient(graph->getWidth(), graph->getHeight());
        input = std::make_unique<aInputServer>(fake);
        input->setBackBufferSize(graph->getWidth(), graph->getHeight());
        input->update();
    }
    void TearDown() override {
        input.reset();
        graph.reset();
        log_setCapture(nullptr);
    }

    // One frame of input: the cursor at (x, y), the buttons as given.
    void frame(int x, int y, bool left = false, bool right = false, double ms = 16) {
        fake.cursorX = x;
        fake.cursorY = y;
        fake.next.buttons[0] = left ? 0x80 : 0;
        fake.next.buttons[1] = right ? 0x80 : 0;
        clock.advanceMs(ms);
        input->update();
    }

    TestClock clock;
    aApplication app;
    std::string log;
    std::unique_ptr<aGraphServer> graph;
    FakeInputSource fake;
    std::unique_ptr<aInputServer> input;
};

// The same on the OpenGL device off screen, with the back buffer read back.
class PixelUi : public ScriptedUi {
protected:
    static constexpr int W = 320;
    static constexpr int H = 240;

    void SetUp() override {
        log_setCapture(&log);
        try {
            start(std::make_unique<aGraphServer>(W, H, false, true, "tests", 101, true, false));
        } catch (uint32_t code) {
            FAIL() << "no OpenGL device: " << std::hex << code << "\n" << log;
        }
        graph->setClearColor(0xFF000000);
    }
    std::vector<uint32_t> grab() {
        std::vector<uint32_t> pixels(static_cast<std::size_t>(W * H));
        EXPECT_TRUE(graph->getDevice()->readPixels(0, 0, W, H, pixels.data()));
        return pixels;
    }
    static uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) {
        return pixels[static_cast<std::size_t>(y * W + x)];
    }
    // Pixels of the rectangle whose colour matches the test.
    template <typename Test>
    static int count(const std::vector<uint32_t>& pixels, int x0, int y0, int x1, int y1, Test test) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += test(at(pixels, x, y)) ? 1 : 0;
            }
        }
        return n;
    }
    static int brightness(uint32_t argb) {
        return static_cast<int>(((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF)) / 3;
    }
};
