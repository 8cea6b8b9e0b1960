#include "screen_reading.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "gui_widget.h"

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

}  // namespace playthrough
