// GUI definitions given as key lines ("key value ...", as inside a "cursor" or "style" section of a
// layout script): every line is stored into a mouse cursor and a style, which are then built from
// their properties, shown, moved and drawn on the recording device; every value also goes through
// each property value reader and the hotkey reader. The GUI server (kept for the whole run) finds
// the pictures "a" (PNG), "b" (JPEG), "c" (BMP) and "d" (JNG) by name.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "a_input_server.h"
#include "fuzz_support.h"
#include "gui_mouse_cursor.h"
#include "gui_property_set.h"
#include "gui_server.h"
#include "gui_style.h"
#include "platform/pf_input.h"

namespace {

class Device : public platform::InputSource {
public:
    const char* openKeyboard() override { return nullptr; }
    const char* openMouse() override { return nullptr; }
    void read(platform::InputSnapshot& out) override { out = platform::InputSnapshot{}; }
    void cursor(int& x, int& y) override { x = 0, y = 0; }
    void clientSize(int& w, int& h) override { w = 1024, h = 768; }
    void pictureRect(int& x, int& y, int& w, int& h) override { x = 0, y = 0, w = 1024, h = 768; }
    void warp(int, int) override {}
    void showCursor(bool, int) override {}
};

// A definition has a few dozen lines; longer inputs only repeat what shorter ones do.
constexpr std::size_t kMaxLines = 64;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::initGraphics();
    aImageManager& pictures = fuzz::pictures();
    static Device* device = new Device;  // the input server reads it until the process ends
    static std::unique_ptr<aInputServer> input = std::make_unique<aInputServer>(*device);
    static std::unique_ptr<GUI::Server> server = std::make_unique<GUI::Server>(&pictures, nullptr);
    fuzz::clearLog();

    GUI::MouseCursor cursor;
    GUI::Style style;
    cursor.BeginFillProperties();
    style.BeginFillProperties();
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (std::size_t lines = 0; !rest.empty() && lines < kMaxLines; ++lines) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
        std::size_t cut = 0;
        while (cut < line.size() && !isBlank(line[cut])) ++cut;
        const std::string_view key = line.substr(0, cut);
        std::string_view value = line.substr(cut);
        while (!value.empty() && isBlank(value.front())) value.remove_prefix(1);
        while (!value.empty() && isBlank(value.back())) value.remove_suffix(1);
        cursor.Set(key, value);
        style.Set(key, value);

        GUI::PropertyValue property{std::string(value), true};
        (void)property.AsInt();
        (void)property.AsFloat();
        (void)property.AsBool();
        (void)property.AsRect();
        aVector2 point{1.0f, 2.0f};
        property.AsPoint(point);
        (void)property.AsColor();
        uint32_t colors[4];
        property.AsColor4(colors);
        int32_t hotkey = 0;
        int32_t modifiers = 0;
        GUI::ParseHotkey(value, hotkey, modifiers);
    }

    cursor.EndFillProperties();
    cursor.Show(true);
    cursor.GetFrames().update(0.25f);
    cursor.SetHotSpot(cursor.GetHotSpotX() + 1, -3);
    (void)cursor.GetFrameCount();
    cursor.Show(false);

    style.EndFillProperties();
    (void)style.GetMinWidth();
    (void)style.GetMinHeight();
    style.Draw(10, 20, 300, 200, 0xFFFFFFFF);
    style.Draw(0, 0, 3, 2, 0x80FF0000);
    return 0;
}
