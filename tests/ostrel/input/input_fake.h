/*
 * Stands in for the platform keyboard and mouse so a test can script input. Each read hands over
 * whatever the test put in `next`. The cursor, client-size and picture queries return the public
 * fields. Calls to warp and showCursor are counted and recorded for the test to check afterwards.
 */
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/pf_input.h"

// A keyboard and mouse scripted by the test: whatever `next` holds is what the next update reads.
class FakeInputSource : public platform::InputSource {
public:
    const char* openKeyboard() override { return keyboardError; }
    const char* openMouse() override { return mouseError; }
    void read(platform::InputSnapshot& out) override {
        out = next;
        // Motion and wheel are deltas, so they are zeroed after being handed over and the next
        // read reports no movement unless the test sets them again; buttons and keys stay as set.
        next.dx = next.dy = next.wheel = 0;
    }
    void cursor(int& x, int& y) override {
        x = cursorX;
        y = cursorY;
    }
    void clientSize(int& w, int& h) override {
        w = clientW;
        h = clientH;
    }
    void pictureRect(int& x, int& y, int& w, int& h) override {
        x = picX;
        y = picY;
        w = picW;
        h = picH;
    }
    void warp(int x, int y) override {
        ++warps;
        lastWarp = {x, y};
        // Moving the scripted cursor here makes the next cursor() call return the warp target, as
        // a real warp would.
        cursorX = x;
        cursorY = y;
    }
    void showCursor(bool show, int id) override {
        ++cursorCalls;
        shown = show;
        shownId = id;
    }

    // Client and picture of the same size at the origin.
    void setClient(int w, int h) {
        clientW = picW = w;
        clientH = picH = h;
        picX = picY = 0;
    }

    platform::InputSnapshot next;
    const char* keyboardError = nullptr;
    const char* mouseError = nullptr;
    int cursorX = 0, cursorY = 0;
    int clientW = 1024, clientH = 768;
    int picX = 0, picY = 0, picW = 1024, picH = 768;
    int warps = 0;
    // {-1, -1} until the first warp, so a test can tell that no warp happened.
    std::pair<int, int> lastWarp{-1, -1};
    int cursorCalls = 0;
    bool shown = true;
    int shownId = 0;
};
