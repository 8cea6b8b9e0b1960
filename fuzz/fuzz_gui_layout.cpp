// GUI layout scripts (".agui": fontlist, regionlist, style, template, cursor and widget sections):
// the input is a script loaded by the GUI server from memory; the parts after "\n====\n" lines are
// the files "gui:inc.agui" (a script it may include), "gui:r.bmp" (a region bitmap) and "gui:f.ini"
// (a font description). The tree is initialised, run for a few frames of scripted mouse and
// keyboard input and drawn on the recording device.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "a_input_server.h"
#include "../tests/ostrel/input/input_fake.h"
#include "fuzz_support.h"
#include "gui_server.h"
#include "gui_widget.h"
#include "platform/pf_input.h"

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init({"gui"});
    fuzz::initGraphics();
    aImageManager& pictures = fuzz::pictures();
    static FakeInputSource* device = new FakeInputSource;  // the input server reads it until the process ends
    static std::unique_ptr<aInputServer> input = std::make_unique<aInputServer>(*device);
    fuzz::clearLog();
    const std::vector<std::string_view> parts = fuzz::splitParts(data, size, 4);
    fuzz::putParts(parts, {"gui/inc.agui", "gui/r.bmp", "gui/f.ini"});

    {
        GUI::Server server(&pictures, nullptr);
        server.LoadText(parts[0].data(), parts[0].size(), "gui:fuzz.agui");
        server.InitializeWidgets();
        // A click and a drag across the middle, a key press, the wheel.
        const int path[][3] = {{100, 100, 0}, {512, 384, 0x80}, {520, 390, 0x80}, {600, 400, 0}, {10, 10, 0}};
        for (const auto& step : path) {
            device->cursorX = step[0];
            device->cursorY = step[1];
            device->next.buttons[0] = static_cast<uint8_t>(step[2]);
            device->next.keys[0x1E] = static_cast<uint8_t>(step[2]);
            device->next.wheel = 120;
            input->update();
            server.Update(0.05f);
        }
        // Drawn without a scene: the recording device takes the sprites all the same, and clearing
        // its back buffer would cost more than the rest of the input.
        server.Render();
    }
    device->next = platform::InputSnapshot{};
    input->update();
    return 0;
}
