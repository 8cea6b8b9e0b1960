// Input recordings: the input is a recording, handed to the input server for replay and played to
// its end (or until the server stops it), one update per frame, on a scripted device.

#include <cstddef>
#include <cstdint>

#include "a_input_server.h"
#include "fuzz_support.h"
#include "platform/pf_input.h"

namespace {

class Device : public platform::InputSource {
public:
    const char* openKeyboard() override { return nullptr; }
    const char* openMouse() override { return nullptr; }
    void read(platform::InputSnapshot& out) override { out = platform::InputSnapshot{}; }
    void cursor(int& x, int& y) override { x = y = 10; }
    void clientSize(int& w, int& h) override { w = 1024, h = 768; }
    void pictureRect(int& x, int& y, int& w, int& h) override { x = 0, y = 0, w = 1024, h = 768; }
    void warp(int, int) override {}
    void showCursor(bool, int) override {}
};

}  // namespace

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::clearLog();
    Device device;
    aInputServer server(device);
    server.setBackBufferSize(1024, 768);
    if (!server.setLog(data, size)) return 0;
    server.setLogMode(A_INPUT_LOG_REPLAY);
    // A record takes at least 28 bytes, so a replay ends within size / 28 + 1 frames.
    const size_t frames = size / 28 + 2;
    for (size_t i = 0; i < frames && server.getLogMode() == A_INPUT_LOG_REPLAY; ++i) {
        server.update();
        for (int k = 0; k < aInputServer::STATE_COUNT; k += 37) (void)server.getState(k);
        (void)server.isDoubleClicked(0);
    }
    if (server.getLogMode() == A_INPUT_LOG_REPLAY) __builtin_trap();  // the replay must end
    return 0;
}
