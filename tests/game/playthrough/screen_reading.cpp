#include "screen_reading.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui_widget.h"
#include "playthrough_steps.h"

namespace playthrough {

int inkPixels(const std::vector<uint32_t>& screen, const aRect& rect, uint32_t ink, int tolerance) {
    constexpr int w = PlaythroughDriver::kScreenWidth, h = PlaythroughDriver::kScreenHeight;
    if (screen.size() < static_cast<std::size_t>(w) * h) return 0;
    const auto near = [tolerance](uint32_t a, uint32_t b, int shift) {
        return std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) <= tolerance;
    };
    int count = 0;
    for (int y = std::max<int>(rect.y, 0); y < std::min(rect.y + rect.height, h); ++y) {
        for (int x = std::max<int>(rect.x, 0); x < std::min(rect.x + rect.width, w); ++x) {
            const uint32_t c = screen[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)];
            if (near(c, ink, 16) && near(c, ink, 8) && near(c, ink, 0)) ++count;
        }
    }
    return count;
}

::testing::AssertionResult widgetShownInside(const GUI::Widget& widget, const GUI::Widget& inside) {
    for (const GUI::Widget* w = &widget; w != nullptr; w = w->GetParent()) {
        if (!w->IsVisible(true)) return ::testing::AssertionFailure() << "'" << w->GetName() << "' is hidden";
    }
    const aRect r = widget.GetScreenRect(), box = inside.GetScreenRect();
    const auto rectText = [](const aRect& a) {
        return std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.width) + "x" + std::to_string(a.height);
    };
    if (r.width <= 0 || r.height <= 0 || r.x < 0 || r.y < 0 || r.x + r.width > PlaythroughDriver::kScreenWidth ||
        r.y + r.height > PlaythroughDriver::kScreenHeight) {
        return ::testing::AssertionFailure() << "'" << widget.GetName() << "' lies at " << rectText(r) << ", off the screen";
    }
    if (r.x < box.x || r.y < box.y || r.x + r.width > box.x + box.width || r.y + r.height > box.y + box.height) {
        return ::testing::AssertionFailure() << "'" << widget.GetName() << "' at " << rectText(r) << " is not inside '"
                                             << inside.GetName() << "' at " << rectText(box);
    }
    return ::testing::AssertionSuccess();
}

// A picture of the demo's data, decoded; empty when it cannot be read.
aImageBuffer demoPicture(const std::string& path) {
    aImageBuffer picture;
    const std::string file = std::string(ZENTHA_TEST_DATA) + "/../../demo/GameData/" + path;
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
        uint8_t chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    if (bytes.empty() || image_decode(bytes.data(), bytes.size(), 4096, picture) != aImageError::None) picture.clear();
    return picture;
}

// The share (0 to 1) of the picture's opaque pixels, sampled every `step` pixels at least `inset`
// pixels inside its edges, that the screen shows at (x0, y0) + their place within 24 in each
// colour: 1 for a picture drawn as it is, little for one under a layer or not drawn at all.
double pictureShown(const std::vector<uint32_t>& screen, const aImageBuffer& picture, int x0, int y0, int inset, int step) {
    int seen = 0, same = 0;
    for (int y = inset; y < picture.height - inset; y += step) {
        for (int x = inset; x < picture.width - inset; x += step) {
            const uint32_t p = picture.at(x, y);
            const int sx = x0 + x, sy = y0 + y;
            if ((p >> 24) < 250 || sx < 0 || sy < 0 || sx >= PlaythroughDriver::kScreenWidth ||
                sy >= PlaythroughDriver::kScreenHeight) {
                continue;
            }
            const Rgb s = pixelAt(screen, sx, sy);
            ++seen;
            same += std::abs(s.r - static_cast<int>((p >> 16) & 0xFF)) <= 24 &&
                    std::abs(s.g - static_cast<int>((p >> 8) & 0xFF)) <= 24 && std::abs(s.b - static_cast<int>(p & 0xFF)) <= 24;
        }
    }
    return seen == 0 ? 0.0 : static_cast<double>(same) / seen;
}

}  // namespace playthrough
