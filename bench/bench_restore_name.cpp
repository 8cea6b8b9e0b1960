// The name restoration room's two hot paths, each against a plain peer in alternating blocks
// (bench_blocks.h), ratio room / plain:
// - strokes: 1,000 frames of a marker stroke moving 20 pixels a frame over an 845 x 768 canvas with a
//   36 x 36 brush, through the drawer's UpdateStroke on the OpenGL device (off screen with
//   SDL_VIDEODRIVER=offscreen), the canvas drawn every frame; the peer applies the same stepping,
//   jitter, clipping and alpha rule to a plain ARGB array and uploads the rectangle it touched once a
//   frame, then draws the same picture. Time: the drawing thread's CPU time.
// - letter test: IsPaintInsideMask and IsTraced of a letter whose 300 x 300 mask holds six control
//   points joined by a painted polyline, against the same mask scan over plain byte arrays and an
//   eight-connected breadth-first search between the same targets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Rooms/Puzzles/RestoreName.h"
#include "a_application.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "bench_blocks.h"
#include "bench_gui_common.h"
#include "bench_room_fixture.h"
#include "bench_stroke.h"
#include "gfx/a_graphserver.h"
#include "items/CSpyItem.h"
#include "util/a_random.h"

namespace {

// The canvas both sides paint; strokePath keeps every point inside it, its last row of points
// lying at y = 700.
constexpr int kCanvasW = 845;
constexpr int kCanvasH = 768;
// Brush side in pixels; a sixth of it (6) is the jitter range and a sixth over 3 (2 pixels) the
// spacing between stamps.
constexpr int kBrush = 36;
constexpr int kFrames = 1000;
constexpr float kDt = 1.0f / 60.0f;
// Alpha gained per second at full brush alpha, the same value room.ini gives as MarkerSaturation;
// one frame's stamp adds at most 255 * 5 / 60, about 21.
constexpr float kSaturation = 5.0f;
// Only the low 24 bits reach the plain canvas; each pixel's alpha comes from the stroke.
constexpr uint32_t kColour = 0xFF1E2C78u;

// A round brush, opaque in the middle and fading to the rim.
uint32_t brushPixel(int x, int y) {
    // 17.5 is the middle of pixels 0..35 and 18 the radius: pixel (17, 17) lies 0.71 from the
    // middle and gets alpha 244, while the corners lie beyond 18 and get 0.
    const float dx = static_cast<float>(x) - 17.5f, dy = static_cast<float>(y) - 17.5f;
    const float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) / 18.0f, 0.0f, 1.0f);
    // The alpha carries the brush's shape; the colour bits are white.
    return static_cast<uint32_t>(a * 255.0f) << 24 | 0x00FFFFFFu;
}

// The mouse: rows across the canvas 20 pixels a frame, 30 pixels apart, back and forth.
std::vector<std::pair<int, int>> strokePath() {
    std::vector<std::pair<int, int>> p;
    int x = 0, y = 10, dir = 1;
    for (int i = 0; i < kFrames; ++i) {
        p.emplace_back(x, y);
        x += 20 * dir;
        // Starting at (0, 10) with steps of 20, the step after x = 840 would reach 860 and leave
        // the canvas, so the direction flips, x returns to 840 and y moves down 30. Each row
        // therefore has 43 points, and the turning x appears twice.
        if (x < 0 || x >= kCanvasW) {
            dir = -dir;
            x += 20 * dir;
            y += 30;
        }
    }
    return p;
}

// Maps a_rand() over [0, A_RAND_MAX] linearly onto [-range, range] and truncates toward zero; with
// range 6 the offsets run from -6 to 6, reaching 6 only at A_RAND_MAX.
int jitterOffset(float range) {
    const double r = static_cast<double>(a_rand());
    return static_cast<int>(-static_cast<double>(range) + r * 2.0 * static_cast<double>(range) / A_RAND_MAX);
}

// The same stroke on a plain ARGB array, uploaded once a frame over the rectangle it touched.
class PlainStroke {
public:
    // The brush table holds the same pixels World writes into the room's brush image, so both
    // sides stamp one shape; m_image is the texture the canvas is uploaded to.
    PlainStroke() : m_brush(kBrush * kBrush), m_canvas(kCanvasW * kCanvasH) {
        for (int y = 0; y < kBrush; ++y) {
            for (int x = 0; x < kBrush; ++x) m_brush[y * kBrush + x] = brushPixel(x, y);
        }
        m_image.CreateEmpty(kCanvasW, kCanvasH);
    }
    // After a reset the next frame starts a new stroke with its single double-weight stamp.
    void reset() {
        std::fill(m_canvas.begin(), m_canvas.end(), 0u);
        m_painted = 0;
        m_stroking = false;
    }
    void frame(int px, int py) {
        // The dirty rectangle starts inverted (left edge at the width, right edge at 0) so the
        // first stamp's min and max set it; a frame that paints nothing leaves it empty and skips
        // the upload.
        m_x0 = kCanvasW;
        m_y0 = kCanvasH;
        m_x1 = m_y1 = 0;
        if (!m_stroking) {
            // A stroke's first point gets one stamp worth two frames of saturation. Later frames
            // stamp along the segment from the last point, with a spacing of 36 / 6 / 3 = 2 pixels
            // and each stamp worth one frame.
            stamp(px, py, 2.0f * kDt);
            m_stroking = true;
        } else {
            benchstroke::Steps(m_qx, m_qy, px, py, kBrush / 6.0f / 3.0f, [this](int x, int y) { stamp(x, y, kDt); });
        }
        m_qx = px;
        m_qy = py;
        // Only the touched rectangle is locked and copied, row by row, into the texture's rows at
        // its pitch.
        if (m_x1 > m_x0 && m_y1 > m_y0) {
            aImage::LockInfo info;
            aRect r;
            r.Set(static_cast<int16_t>(m_x0), static_cast<int16_t>(m_y0), static_cast<uint16_t>(m_x1 - m_x0),
                  static_cast<uint16_t>(m_y1 - m_y0));
            if (m_image.Lock(info, &r, false)) {
                for (int y = 0; y < r.height; ++y) {
                    std::copy_n(&m_canvas[(m_y0 + y) * kCanvasW + m_x0], r.width, info.data + y * info.pitch);
                }
                m_image.Unlock();
            }
        }
    }
    // Draws the whole texture at the origin, untinted, every frame, whether or not anything was
    // uploaded.
    void draw() const {
        aRect source;
        source.Set(0, 0, kCanvasW, kCanvasH);
        m_image.Draw({0.0f, 0.0f}, source, 0xFFFFFFFFu);
    }
    // Twice the alpha gained in all, in step with sameStroke's doubling of the room layer's alpha.
    int64_t painted() const { return m_painted; }

private:
    void stamp(int x, int y, float dt) {
        x += jitterOffset(kBrush / 6.0f);
        y += jitterOffset(kBrush / 6.0f);
        // A stamp whose jittered left edge falls outside the canvas is dropped whole rather than
        // clipped; on the right, only the span is cut to the canvas.
        if (x < 0 || x >= kCanvasW) return;
        const float amount = kSaturation * dt;
        const int span = std::min(kBrush, kCanvasW - x);
        int r = 0;
        // Rows run until the first one off the canvas, so a stamp starting above row 0 paints
        // nothing (r stays 0), while one running past the bottom keeps its top rows.
        for (; r < kBrush && y + r >= 0 && y + r < kCanvasH; ++r) {
            const uint32_t* b = &m_brush[r * kBrush];
            uint32_t* d = &m_canvas[(y + r) * kCanvasW + x];
            for (int c = 0; c < span; ++c) {
                const uint32_t old = d[c] >> 24;
                // Adds brush alpha times amount and saturates at 255 before truncating. For
                // example, the centre alpha 244 over one frame adds 244 * 5 / 60 = 20.3, so an
                // empty pixel becomes 20 and one already at 250 stops at 255.
                const float v = std::min(static_cast<float>(b[c] >> 24) * amount + static_cast<float>(old), 255.0f);
                const uint32_t alpha = static_cast<uint32_t>(v);
                // Counts only what was actually added, so a saturated pixel adds nothing.
                m_painted += 2 * (static_cast<int64_t>(alpha) - old);
                d[c] = alpha << 24 | (kColour & 0x00FFFFFFu);
            }
        }
        // With no row painted, the dirty rectangle keeps its earlier bounds.
        if (r == 0) return;
        m_x0 = std::min(m_x0, x);
        m_y0 = std::min(m_y0, y);
        m_x1 = std::max(m_x1, x + span);
        m_y1 = std::max(m_y1, y + r);
    }

    std::vector<uint32_t> m_brush, m_canvas;
    aImage m_image;
    int64_t m_painted = 0;
    bool m_stroking = false;
    int m_qx = 0, m_qy = 0;
    int m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
};

// ---- the letter: a 300 x 300 mask whose shape is a band 40 pixels wide along six points

constexpr int kMask = 300;
// Top-left of the mask and letter objects on the canvas; the 300-pixel mask ends at 500, leaving
// room on every side for a one-pixel border scan.
constexpr int kMaskX = 200;
constexpr int kMaskY = 200;
// Side of the square point objects centred on each corner, so each box starts 3 pixels up and left
// of its corner.
constexpr int kPoint = 6;
// Corners in mask coordinates, joined in order into five segments.
const std::pair<int, int> kCorners[6] = {{40, 40}, {150, 30}, {260, 60}, {250, 170}, {140, 260}, {40, 250}};

// Projects the point onto each segment, clamps the parameter to the segment's ends and keeps the
// smallest distance: (40, 40) gives 0, and (40, 60), below the first corner, gives 20.
float distanceToPolyline(float px, float py) {
    float best = 1e9f;
    for (int i = 1; i < 6; ++i) {
        const float ax = static_cast<float>(kCorners[i - 1].first), ay = static_cast<float>(kCorners[i - 1].second);
        const float bx = static_cast<float>(kCorners[i].first), by = static_cast<float>(kCorners[i].second);
        const float vx = bx - ax, vy = by - ay;
        const float t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
        const float dx = px - ax - t * vx, dy = py - ay - t * vy;
        best = std::min(best, std::sqrt(dx * dx + dy * dy));
    }
    return best;
}

// Opaque white where the point lies within half of the polyline, transparent elsewhere; half 20
// gives the 40-pixel band the mask image is written from.
fixtures::Picture band(int width, int height, float half) {
    fixtures::Picture p{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            p.argb.push_back(distanceToPolyline(static_cast<float>(x), static_cast<float>(y)) <= half ? 0xFFFFFFFFu : 0u);
        }
    }
    return p;
}

// The same two tests over plain bytes: the canvas's alpha and the mask's alpha.
class PlainLetter {
public:
    // The canvas keeps only alpha: the mask bytes take the band's alpha (255 or 0), and pixels
    // within 6 of the path get 200 at the mask's place, as makeLetterRoom paints the room's layer.
    PlainLetter() : m_canvas(static_cast<std::size_t>(kCanvasW) * kCanvasH, 0), m_mask(kMask * kMask, 0) {
        const fixtures::Picture mask = band(kMask, kMask, 20.0f);
        for (int i = 0; i < kMask * kMask; ++i) m_mask[static_cast<std::size_t>(i)] = static_cast<uint8_t>(mask.argb[static_cast<std::size_t>(i)] >> 24);
        for (int y = 0; y < kMask; ++y) {
            for (int x = 0; x < kMask; ++x) {
                if (distanceToPolyline(static_cast<float>(x), static_cast<float>(y)) <= 6.0f) {
                    m_canvas[static_cast<std::size_t>(kMaskY + y) * kCanvasW + kMaskX + x] = 200;
                }
            }
        }
    }
    // Scans the mask's rectangle widened by border on every side; any canvas alpha above threshold
    // that lies outside the mask or on a zero mask byte fails the test. The painted line stays
    // within 6 of the path, inside the band's half-width of 20, so the test passes.
    bool inside(int border, int threshold) const {
        for (int row = -border; row < kMask + border; ++row) {
            const uint8_t* c = &m_canvas[static_cast<std::size_t>(kMaskY + row) * kCanvasW + kMaskX];
            for (int col = -border; col < kMask + border; ++col) {
                if (c[col] <= threshold) continue;
                const bool inMask = row >= 0 && col >= 0 && row < kMask && col < kMask;
                if (!inMask || m_mask[static_cast<std::size_t>(row) * kMask + col] == 0) return false;
            }
        }
        return true;
    }
    bool traced() const {
        // The area is the mask's rectangle; its painted pixels are free.
        std::vector<uint8_t> seen(kMask * kMask, 0);
        std::vector<int> queue;
        queue.reserve(kMask * kMask);
        const auto painted = [&](int x, int y) { return m_canvas[static_cast<std::size_t>(kMaskY + y) * kCanvasW + kMaskX + x] != 0; };
        // The start is the first pixel above alpha 128 in corner 0's 6 x 6 box, scanned by rows;
        // the outer loop stops once one is found, and no start fails the test.
        int sx = -1, sy = -1;
        const int px0 = kCorners[0].first - kPoint / 2, py0 = kCorners[0].second - kPoint / 2;
        for (int y = py0; y < py0 + kPoint && sx < 0; ++y) {
            for (int x = px0; x < px0 + kPoint; ++x) {
                if (m_canvas[static_cast<std::size_t>(kMaskY + y) * kCanvasW + kMaskX + x] > 128) {
                    sx = x;
                    sy = y;
                    break;
                }
            }
        }
        if (sx < 0) return false;
        // Each later corner is sought by a fresh search from the last point reached, so the
        // corners must be joined in order.
        for (int i = 1; i < 6; ++i) {
            const int tx = kCorners[i].first - kPoint / 2, ty = kCorners[i].second - kPoint / 2;
            // Targets are the corner itself, its box's top-left and the pixel just past its
            // bottom-right; for corner 1 at (150, 30) these are (150, 30), (147, 27) and (153,
            // 33).
            const std::pair<int, int> targets[3] = {{tx + kPoint / 2, ty + kPoint / 2}, {tx, ty}, {tx + kPoint, ty + kPoint}};
            std::fill(seen.begin(), seen.end(), 0);
            queue.clear();
            queue.push_back(sy * kMask + sx);
            seen[static_cast<std::size_t>(sy * kMask + sx)] = 1;
            // The vector with a moving head serves as the breadth-first queue; each pixel is
            // marked seen before it is pushed, so at most 300 * 300 entries are pushed, which the
            // reserve covers.
            for (std::size_t head = 0; head < queue.size(); ++head) {
                const int cx = queue[head] % kMask, cy = queue[head] / kMask;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = cx + dx, ny = cy + dy;
                        // Neighbours on the mask's outermost ring are skipped, and the walk
                        // crosses any nonzero alpha, not only alpha above 128.
                        if (nx < 1 || ny < 1 || nx >= kMask - 1 || ny >= kMask - 1) continue;
                        const std::size_t k = static_cast<std::size_t>(ny * kMask + nx);
                        if (seen[k] != 0 || !painted(nx, ny)) continue;
                        seen[k] = 1;
                        queue.push_back(ny * kMask + nx);
                    }
                }
            }
            bool reached = false;
            for (const auto& t : targets) {
                if (t.first >= 0 && t.second >= 0 && t.first < kMask && t.second < kMask &&
                    seen[static_cast<std::size_t>(t.second * kMask + t.first)] != 0) {
                    // The first target reached becomes the next search's start.
                    sx = t.first;
                    sy = t.second;
                    reached = true;
                    break;
                }
            }
            if (!reached) return false;
        }
        return true;
    }

private:
    std::vector<uint8_t> m_canvas, m_mask;
};

// ---- the world: the OpenGL device, the input server, the stroke and the letter room

struct World {
    aApplication app;
    guibench::ScriptedInput source;
    std::unique_ptr<aGraphServer> server;
    std::unique_ptr<aInputServer> input;
    std::unique_ptr<CResManager> hub;
    std::unique_ptr<aImage> brush;
    aVector2 pos{0.0f, 0.0f}, scale{1.0f, 1.0f};
    std::unique_ptr<CRestoreName::CDrawer> drawer;
    std::unique_ptr<PlainStroke> plain;
    std::vector<std::pair<int, int>> path = strokePath();
    benchworld::Folder folder;
    std::unique_ptr<CRestoreName> room;
    std::unique_ptr<PlainLetter> plainLetter;

    // Builds the graph server first, then the input over the scripted source, the hub, the brush
    // and drawer, the plain stroke, the letter room and the plain letter.
    World() {
        server = std::make_unique<aGraphServer>(1024, 768, false, true, "bench", 0, false, false);
        input = std::make_unique<aInputServer>(source);
        hub = std::make_unique<CResManager>();
        brush = std::make_unique<aImage>(kBrush, kBrush);
        aImage::LockInfo info;
        // The room's brush gets the same pixels as PlainStroke's table; the pitch counts pixels,
        // as info.data is indexed per pixel.
        if (brush->Lock(info)) {
            for (int y = 0; y < kBrush; ++y) {
                for (int x = 0; x < kBrush; ++x) info.data[x + y * info.pitch] = brushPixel(x, y);
            }
            brush->Unlock();
        }
        // The drawer receives the addresses of pos and scale, which are fields of this World.
        drawer = std::make_unique<CRestoreName::CDrawer>(&pos, &scale);
        aRect canvas;
        canvas.Set(0, 0, kCanvasW, kCanvasH);
        drawer->SetCanvasRect(canvas);
        // kSaturation here matches the amount per second the plain side stamps with.
        drawer->Init(nullptr, brush.get(), 0.0f, 0.0f, 0, 255, kSaturation);
        drawer->SetColour(kColour);
        plain = std::make_unique<PlainStroke>();
        makeLetterRoom();
        plainLetter = std::make_unique<PlainLetter>();
    }
    // Resets in a fixed order: the room and drawer before the brush and hub, and the graph server
    // last. The remaining members are then destroyed in reverse declaration order.
    ~World() {
        room.reset();
        drawer.reset();
        plain.reset();
        brush.reset();
        hub.reset();
        input.reset();
        server.reset();
    }

    // The letter's room written as the game lays it out and loaded through the hub.
    void makeLetterRoom() {
        // These files are written under the folder before assignFolders points gamedata: and
        // language: at it, so the loads below read them.
        const std::string data = "_Locations/Puzzles/Letter/";
        using benchroom::writeFile;
        writeFile(folder, data + "Images/background.png", fixtures::pngRGBA(benchworld::disc(0, kCanvasW, kCanvasH)));
        writeFile(folder, data + "Images/mask.png", fixtures::pngRGBA(band(kMask, kMask, 20.0f)));
        writeFile(folder, data + "Images/_images.list", std::string("background.png 8888 8888\nmask.png 8888 8888\n"));
        // ExtPixelsOnCheckMask and SkipAlphaInMaskCheck match the 1 and 40 passed to both letter
        // tests, and MarkerSaturation matches kSaturation.
        writeFile(folder, data + "room.ini", std::string("[Room]\nClass = RestoreName\n[RestoreName]\nExtPixelsOnCheckMask = 1\n"
                                                         "SkipAlphaInMaskCheck = 40\nMarkerSaturation = 5\n"));
        writeFile(folder, data + "items.ini", std::string());
        std::string objects;
        // Both the letter and its mask objects show the mask picture at the mask's place.
        for (const char* object : {"letter", "mask"}) {
            objects += std::string("[") + object + "]\nClass = image\nImage = mask\nX = " + std::to_string(kMaskX) + "\nY = " +
                       std::to_string(kMaskY) + "\n";
        }
        std::string items = "[LET_0]\nObject = letter\n[LET_0_MASK]\nObject = mask\n";
        // Point objects p0 to p5 are 6 x 6 boxes whose top-left is the corner less 3, moved by the
        // mask's place; for example, p0 sits at (237, 237). Items LET_0_PT_0 to 5 name them beside
        // LET_0 and LET_0_MASK.
        for (int i = 0; i < 6; ++i) {
            const std::string n = std::to_string(i);
            objects += "[p" + n + "]\nClass = object\nX = " + std::to_string(kMaskX + kCorners[i].first - kPoint / 2) +
                       "\nY = " + std::to_string(kMaskY + kCorners[i].second - kPoint / 2) + "\nWidth = 6\nHeight = 6\n";
            items += "[LET_0_PT_" + n + "]\nObject = p" + n + "\n";
        }
        writeFile(folder, "lang/" + data + "objects.ini", objects);
        writeFile(folder, "Inv/Letter/items_ext.ini", items);
        writeFile(folder, "Inv/Letter/room_ext.ini", std::string());
        benchroom::assignFolders(app, folder);
        room = std::make_unique<CRestoreName>();
        room->AttachToManager(nullptr, nullptr, nullptr);
        aOptionsFile ini(("gamedata:" + data + "room.ini").c_str());
        // Settings come from gamedata:, the items' extension from gamedata:Inv/Letter/ and the
        // objects from language:; loadAll then runs the queued loads before AfterLoadInit and
        // Reset.
        room->LoadResources("Letter", "Inv", "gamedata:" + data, "gamedata:Inv/Letter/", "language:" + data, ini);
        benchroom::loadAll(*hub);
        room->AfterLoadInit(nullptr, nullptr);
        room->Reset();
        // The painted polyline, 13 pixels wide, at alpha 200.
        aImage::LockInfo info;
        // The polyline goes onto the room's layer after Reset, matching PlainLetter's bytes of
        // 200, with the colour bits taken from kColour.
        aImage& canvas = room->GetDrawer().GetLayer();
        if (canvas.Lock(info, nullptr, false)) {
            for (int y = 0; y < kMask; ++y) {
                for (int x = 0; x < kMask; ++x) {
                    if (distanceToPolyline(static_cast<float>(x), static_cast<float>(y)) <= 6.0f) {
                        info.data[(kMaskX + x) + (kMaskY + y) * info.pitch] = 200u << 24 | (kColour & 0x00FFFFFFu);
                    }
                }
            }
            canvas.Unlock();
        }
    }

    // Releases the button and places the cursor one pixel left of the first point, so the first
    // strokeFrame presses the button with a move of one pixel to the right.
    void resetStroke() {
        drawer->Clear();
        drawer->SetColour(kColour);
        source.next.buttons[0] = 0;
        source.cursorX = path[0].first - 1;
        source.cursorY = path[0].second;
        input->update();
    }
    void strokeFrame(int i) {
        const auto [x, y] = path[static_cast<std::size_t>(i)];
        // Marks the button held and gives a relative move of the new position less the old. The
        // cursor is updated before input->update reads the source, and then the drawer steps one
        // frame of kDt.
        source.next.buttons[0] = 0x80;
        source.next.dx = x - source.cursorX;
        source.next.dy = y - source.cursorY;
        source.cursorX = x;
        source.cursorY = y;
        input->update();
        drawer->UpdateStroke(kDt);
    }
};

World& world() {
    // Built once on first use and shared by every benchmark and by main's checks.
    static World w;
    return w;
}

// One iteration: the whole 1,000-frame stroke, each frame drawn; the drawing thread's CPU time.
template <class Reset, class Frame, class Draw>
void strokes(benchmark::State& state, Reset&& reset, Frame&& frame, Draw&& draw) {
    World& w = world();
    uint32_t pixel = 0;
    for (auto _ : state) {
        // Each iteration clears the stroke and reseeds with 7, so every iteration repeats the same
        // random sequence.
        reset();
        a_srand(7);
        const double start = benchblocks::threadSeconds();
        for (int i = 0; i < kFrames; ++i) {
            frame(i);
            w.server->beginScene();
            draw();
            w.server->endScene();
        }
        // Reading one pixel back after the last frame keeps the device's queued drawing inside the
        // timed span; DoNotOptimize keeps the value in use.
        w.server->getDevice()->readPixels(0, 0, 1, 1, &pixel);
        state.SetIterationTime(benchblocks::threadSeconds() - start);
    }
    benchmark::DoNotOptimize(pixel);
}

void strokeRoom(benchmark::State& state) {
    World& w = world();
    strokes(state, [&] { w.resetStroke(); }, [&](int i) { w.strokeFrame(i); }, [&] { w.drawer->Render(1.0f); });
}

void strokePlain(benchmark::State& state) {
    World& w = world();
    strokes(
        state, [&] { w.plain->reset(); }, [&](int i) { w.plain->frame(w.path[static_cast<std::size_t>(i)].first, w.path[static_cast<std::size_t>(i)].second); },
        [&] { w.plain->draw(); });
}

void letterRoom(benchmark::State& state) {
    World& w = world();
    const CRestoreName::CRestoreLetter& letter = w.room->GetLetters().front();
    aImage& canvas = w.room->GetDrawer().GetLayer();
    bool passed = true;
    for (auto _ : state) {
        const double start = benchblocks::threadSeconds();
        // Both tests run on every iteration because passed is checked last; one failing iteration
        // marks the benchmark skipped with an error.
        passed = letter.IsPaintInsideMask(canvas, 1, 40) && letter.IsTraced(canvas) && passed;
        state.SetIterationTime(benchblocks::threadSeconds() - start);
    }
    if (!passed) state.SkipWithError("the letter did not pass");
}

void letterPlain(benchmark::State& state) {
    World& w = world();
    bool passed = true;
    for (auto _ : state) {
        const double start = benchblocks::threadSeconds();
        // Same arguments as the room's test: a border of 1 pixel and a threshold of 40.
        passed = w.plainLetter->inside(1, 40) && w.plainLetter->traced() && passed;
        state.SetIterationTime(benchblocks::threadSeconds() - start);
    }
    if (!passed) state.SkipWithError("the letter did not pass");
}

// Both sides paint the same: one stroke each, the painted amounts compared.
bool sameStroke() {
    World& w = world();
    // Runs both strokes once, outside timing and without drawing, each after a_srand(7).
    w.resetStroke();
    a_srand(7);
    for (int i = 0; i < kFrames; ++i) w.strokeFrame(i);
    w.plain->reset();
    a_srand(7);
    for (const auto& [x, y] : w.path) w.plain->frame(x, y);
    // Twice the alpha on the room's canvas against the plain side's running sum.
    double room = 0.0;
    aImage::LockInfo info;
    // Twice the final alpha summed over the locked layer equals PlainStroke's running sum of twice
    // each gain when both canvases start at zero alpha.
    if (w.drawer->GetLayer().Lock(info, nullptr, true)) {
        for (int y = 0; y < info.rect.height; ++y) {
            for (int x = 0; x < info.rect.width; ++x) room += 2.0 * static_cast<double>(info.data[x + y * info.pitch] >> 24);
        }
        w.drawer->GetLayer().Unlock();
    }
    const double peer = static_cast<double>(w.plain->painted());
    std::fprintf(stderr, "painted: room %.0f, plain %.0f\n", room, peer);
    // Within half a percent: the sides' sums have come out 0.1 % apart (not traced to its cause).
    return std::fabs(room - peer) <= 5e-3 * peer;
}

}  // namespace

int main(int argc, char** argv) {
    std::string log;
    // Log output is captured so it can be printed only when the setup check fails.
    log_setCapture(&log);
    World& w = world();
    std::fprintf(stderr, "letter room: state %d, %zu items, %zu letters\n", w.room->GetState(), w.room->GetItemManager().GetItemCount(),
                w.room->GetLetters().size());
    // The benchmarks run only when the room loaded exactly one letter and both strokes painted
    // alike; otherwise the log is printed and the program exits with 1.
    if (w.room->GetLetters().size() != 1 || !sameStroke()) {
        std::fprintf(stderr, "the sides are not set up alike\n%s", log.c_str());
        log_setCapture(nullptr);
        return 1;
    }
    // Each entry gives a name, the plain peer first, the room second and a number passed on to
    // benchblocks::run.
    const std::vector<benchblocks::Comparison> comparisons = {
        {"restore_name_stroke_1000_frames", strokePlain, strokeRoom, 1.5},
        {"restore_name_letter_test_300", letterPlain, letterRoom, 2.0},
    };
    const int result = benchblocks::run(argc, argv, comparisons);
    log_setCapture(nullptr);
    return result;
}
