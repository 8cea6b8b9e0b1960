/*
 * Reads back what a running playthrough shows: item and widget texts through the driver, the
 * current personage's notepad task and the visible message, plus plain-text helpers that pull out
 * numbers and lower-case letters. The text readers return an empty string when nothing shows.
 * Items are put in reading order by their positions, and swapUntilEachLocks relies on that order
 * to pick the first loose place and the pieces to try in it. paintedFrame scans a read-back screen
 * for long runs of one colour to find the inside of a frame.
 */
#include "screen_reading_b.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "Investigation/CSpyMain.h"
#include "Personages/CPersonage.h"
#include "items/CSpyItem.h"
#include "playthrough_steps.h"

namespace playthrough {

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

std::string shownText(PlaythroughDriver& run, const char* item) {
    const CSpyItem* shown = run.shownItem(item);
    return shown != nullptr ? toUtf8(shown->GetText()) : std::string();
}

bool shownIfAny(PlaythroughDriver& run, const std::string& name) {
    CRoomBase* room = run.currentRoom();
    // A null room gives false, and the && asks shownItem only about a name the room's own FindItem
    // has.
    return room != nullptr && room->GetItemManager().FindItem(name) != nullptr && run.shownItem(name) != nullptr;
}

std::string shownTask(PlaythroughDriver& run) {
    const CPersonage* personage = currentPersonage(run);
    if (personage == nullptr) return {};
    // The widget path comes from the personage's name, so a personage named Ann reads
    // "PersonagesNotepads/Ann/text2".
    const std::string heading = "PersonagesNotepads/" + personage->GetName() + "/text2";
    return toUtf8(widgetText(run, heading.c_str()));
}

std::string shownMessage(PlaythroughDriver& run) {
    if (!spyMain(run).GetInvestigation().IsMessageVisible()) return {};
    return toUtf8(widgetText(run, "Message/text"));
}

std::vector<int> numbersIn(const std::string& text) {
    std::vector<int> numbers;
    for (std::size_t i = 0; i < text.size();) {
        if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) {
            ++i;
            continue;
        }
        int n = 0;
        // Digits stop adding once n reaches 100000000, which keeps n within int; any further
        // digits start a new number, so "1234567890" gives 123456789 and 0. Signs are not read, so
        // "-5" gives 5.
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0 && n < 100000000; ++i) {
            n = n * 10 + (text[i] - '0');
        }
        numbers.push_back(n);
    }
    return numbers;
}

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<CSpyItem*> inReadingOrder(std::vector<CSpyItem*> items, float rowSlack) {
    std::stable_sort(items.begin(), items.end(), [rowSlack](const CSpyItem* a, const CSpyItem* b) {
        const aVector2 p = a->GetPos(), q = b->GetPos();
        // With the default slack of 4, items at y 10 and 13 share a row and go by x, while items
        // at y 10 and 14 go by y.
        if (std::fabs(p.y - q.y) >= rowSlack) return p.y < q.y;
        return p.x < q.x;
    });
    return items;
}

bool lockedLook(const CSpyItem& item) { return item.IsDisabled(); }

AssertionResult swapUntilEachLocks(const std::function<std::vector<CSpyItem*>()>& pieces,
                                   const std::function<AssertionResult(CSpyItem&, CSpyItem&)>& swap, int maxSwaps) {
    const auto samePlace = [](const aVector2& a, const aVector2& b) {
        return std::fabs(a.x - b.x) < 0.5f && std::fabs(a.y - b.y) < 0.5f;
    };
    // Starts far off every real position, so the first loose piece always counts as a new place.
    aVector2 place{-1.0e9f, -1.0e9f};
    std::vector<aVector2> tried;  // the places whose piece was swapped into `place`
    // Runs maxSwaps + 1 passes so that the state after the last allowed swap is still checked for
    // success.
    for (int swaps = 0; swaps <= maxSwaps; ++swaps) {
        const std::vector<CSpyItem*> order = inReadingOrder(pieces());
        auto loose = std::find_if(order.begin(), order.end(), [](const CSpyItem* p) { return !lockedLook(*p); });
        if (loose == order.end()) return AssertionSuccess();
        // A different first loose place means the previous one locked, so the list of positions
        // already tried there is reset.
        if (!samePlace((*loose)->GetPos(), place)) {
            place = (*loose)->GetPos();
            tried.clear();
        }
        // Partners are loose pieces later in reading order whose position has not yet been swapped
        // into this place; positions match within half a pixel.
        auto next = std::find_if(loose + 1, order.end(), [&](const CSpyItem* p) {
            return !lockedLook(*p) &&
                   std::none_of(tried.begin(), tried.end(), [&](const aVector2& t) { return samePlace(t, p->GetPos()); });
        });
        if (next == order.end()) {
            return AssertionFailure() << "no loose piece locks at " << place.x << "," << place.y << " ("
                                      << (*loose)->GetKeyRef().GetItemName() << " lies there)";
        }
        tried.push_back((*next)->GetPos());
        if (auto r = swap(**loose, **next); !r) return r;
    }
    return AssertionFailure() << "pieces still loose after " << maxSwaps << " swaps";
}

aRect paintedFrame(PlaythroughDriver& run, const aRect& area, uint32_t colour, int minRun) {
    const std::vector<uint32_t> screen = run.readScreen();
    if (screen.empty()) return {};
    // Splits colour as 0xRRGGBB; the `is` check below allows each channel to differ by up to 6
    // levels.
    const Rgb want{static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                   static_cast<int>(colour & 0xFF)};
    // The area is clamped to the screen so that pixelAt stays in range.
    const int x0 = std::max(0, static_cast<int>(area.x)), y0 = std::max(0, static_cast<int>(area.y));
    const int x1 = std::min(PlaythroughDriver::kScreenWidth, area.x + static_cast<int>(area.width));
    const int y1 = std::min(PlaythroughDriver::kScreenHeight, area.y + static_cast<int>(area.height));
    const auto is = [&](int x, int y) {
        const Rgb c = pixelAt(screen, x, y);
        return std::abs(c.r - want.r) <= 6 && std::abs(c.g - want.g) <= 6 && std::abs(c.b - want.b) <= 6;
    };
    // The longest run of the colour along a row or a column.
    const auto longestRun = [&](int fixed, bool row) {
        int best = 0, run = 0;
        for (int v = row ? x0 : y0; v < (row ? x1 : y1); ++v) {
            run = (row ? is(v, fixed) : is(fixed, v)) ? run + 1 : 0;
            best = std::max(best, run);
        }
        return best;
    };
    std::vector<int> rows, cols;
    for (int y = y0; y < y1; ++y) {
        if (longestRun(y, true) >= minRun) rows.push_back(y);
    }
    for (int x = x0; x < x1; ++x) {
        if (longestRun(x, false) >= minRun) cols.push_back(x);
    }
    // At least two rows and two columns are needed, one for each pair of opposite sides; otherwise
    // an empty rect is returned.
    if (rows.size() < 2 || cols.size() < 2) return {};
    // The frame's thickness: the rows that follow its top row.
    int thick = 1;
    while (static_cast<std::size_t>(thick) < rows.size() && rows[static_cast<std::size_t>(thick)] == rows.front() + thick) ++thick;
    aRect inside;
    // The frame's thickness is measured on the rows only and taken off all four sides. For
    // example, rows 10–12 and 50–52 give thick 3, y 13 and height 52 − 10 + 1 − 6 = 37.
    inside.Set(static_cast<int16_t>(cols.front() + thick), static_cast<int16_t>(rows.front() + thick),
               static_cast<uint16_t>(std::max(0, cols.back() - cols.front() + 1 - 2 * thick)),
               static_cast<uint16_t>(std::max(0, rows.back() - rows.front() + 1 - 2 * thick)));
    return inside;
}

}  // namespace playthrough
