// A 1,000-point stroke of a 36 x 36 brush across a 512 x 512 layer revealing a 512 x 512 picture,
// through the painter's Stroke (input server, locks and uploads on the recording device), against a
// plain loop over ARGB arrays that applies the same stepping, jitter, clipping and alpha arithmetic.
// The two alternate in blocks of one stroke each; the ratio painter / plain is reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "Rooms/Kit/cBlockPictureRenderer.h"
#include "a_application.h"
#include "a_input_server.h"
#include "bench_blocks.h"
#include "bench_gui_common.h"
#include "bench_stroke.h"
#include "gfx/a_graphserver.h"
#include "platform/pf_recording_device.h"
#include "util/a_random.h"

namespace {

constexpr int kSize = 512;
constexpr int kBrush = 36;
constexpr int kPoints = 1000;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kStrength = 40.0f;
constexpr uint8_t kMaxAlpha = 230;

// The recording device without its text lines for uploads: a stroke uploads thousands of times and
// the lines would measure the recorder, not the painter.
class UploadDevice : public platform::RecordingDevice {
public:
    UploadDevice() : RecordingDevice(1024, 768) {}
    bool uploadTexture(platform::Texture* texture, int x, int y, int width, int height) override {
        ++uploads;
        return texture != nullptr && x >= 0 && y >= 0 && x + width <= texture->width && y + height <= texture->height;
    }
    long uploads = 0;
};

uint32_t sourcePixel(int x, int y) {
    return 0xFF000000u | static_cast<uint32_t>((x * 7) & 0xFF) << 16 | static_cast<uint32_t>((y * 5) & 0xFF) << 8 |
           static_cast<uint32_t>((x ^ y) & 0xFF);
}

// A round brush, opaque in the middle and fading to the rim.
uint32_t brushPixel(int x, int y) {
    const float dx = static_cast<float>(x) - 17.5f, dy = static_cast<float>(y) - 17.5f;
    const float d = std::sqrt(dx * dx + dy * dy) / 18.0f;
    const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
    return static_cast<uint32_t>(a * 255.0f) << 24 | 0x00FFFFFFu;
}

// The stroke's mouse positions: a closed figure over the whole layer.
std::vector<std::pair<int, int>> strokePoints() {
    std::vector<std::pair<int, int>> p;
    for (int i = 0; i < kPoints; ++i) {
        const double t = 2.0 * M_PI * i / kPoints;
        p.emplace_back(static_cast<int>(256 + 236 * std::sin(3 * t)), static_cast<int>(256 + 236 * std::sin(4 * t + 0.3)));
    }
    return p;
}

void fill(aImage& image, uint32_t (*pixel)(int, int)) {
    aImage::LockInfo info;
    if (!image.Lock(info)) return;
    for (int y = 0; y < info.rect.height; ++y) {
        for (int x = 0; x < info.rect.width; ++x) info.data[x + y * info.pitch] = pixel(x, y);
    }
    image.Unlock();
}

// The same arithmetic on plain arrays, written as a user of plain arrays would.
class PlainPainter {
public:
    PlainPainter() : m_source(kSize * kSize), m_brush(kBrush * kBrush), m_layer(kSize * kSize) {
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) m_source[y * kSize + x] = sourcePixel(x, y);
        }
        for (int y = 0; y < kBrush; ++y) {
            for (int x = 0; x < kBrush; ++x) m_brush[y * kBrush + x] = brushPixel(x, y);
        }
    }
    void reset() {
        std::fill(m_layer.begin(), m_layer.end(), 0u);
        m_painted = 0.0f;
    }
    void stroke(const std::vector<std::pair<int, int>>& points) {
        const float jitter = kBrush / 6.0f;
        bool running = false;
        int qx = 0, qy = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const int px = points[i].first, py = points[i].second;
            if (!running) {
                dab(px, py, kDt * 2.0f);
                running = true;
            } else {
                benchstroke::Steps(qx, qy, px, py, jitter / 3.0f, [&](int x, int y) { dab(x, y, kDt); });
            }
            qx = px;
            qy = py;
        }
        benchmark::DoNotOptimize(m_layer.data());
        benchmark::ClobberMemory();
    }
    float painted() const { return m_painted; }

private:
    void dab(int x, int y, float dt) {
        const float jitter = kBrush / 6.0f;
        x += static_cast<int>(static_cast<float>(a_rand()) * (1.0f / A_RAND_MAX) * 2.0f * jitter - jitter);
        y += static_cast<int>(static_cast<float>(a_rand()) * (1.0f / A_RAND_MAX) * 2.0f * jitter - jitter);
        if (x < 0 || x >= kSize) return;
        const float k = kStrength * dt;
        const int x1 = std::min(x + kBrush, kSize);
        for (int r = 0; r < kBrush && y + r >= 0 && y + r < kSize; ++r) {
            const uint32_t* b = &m_brush[r * kBrush];
            const uint32_t* s = &m_source[(y + r) * kSize + x];
            uint32_t* d = &m_layer[(y + r) * kSize + x];
            for (int c = 0; c < x1 - x; ++c) {
                const uint32_t old = d[c] >> 24;
                const float v = std::min(static_cast<float>(b[c] >> 24) * k + static_cast<float>(old),
                                         static_cast<float>(kMaxAlpha));
                const uint32_t alpha = static_cast<uint32_t>(v);
                m_painted += static_cast<float>(static_cast<int>(alpha) - static_cast<int>(old));
                d[c] = alpha << 24 | (s[c] & 0x00FFFFFFu);
            }
        }
    }

    std::vector<uint32_t> m_source, m_brush, m_layer;
    float m_painted = 0.0f;
};

struct World {
    aApplication app;
    guibench::ScriptedInput source;
    UploadDevice* device = nullptr;
    std::unique_ptr<aGraphServer> graphics;
    std::unique_ptr<aInputServer> input;
    std::unique_ptr<aImage> picture, brush;
    aVector2 roomPos{0.0f, 0.0f}, roomScale{1.0f, 1.0f};
    cBlockPictureRenderer painter{&roomPos, &roomScale};
    std::vector<std::pair<int, int>> points = strokePoints();

    World() {
        auto d = std::make_unique<UploadDevice>();
        device = d.get();
        graphics = std::make_unique<aGraphServer>(std::move(d), 1024, 768, false, true, true);
        input = std::make_unique<aInputServer>(source);
        picture = std::make_unique<aImage>(kSize, kSize);
        brush = std::make_unique<aImage>(kBrush, kBrush);
        fill(*picture, sourcePixel);
        fill(*brush, brushPixel);
        painter.Init(picture.get(), brush.get(), 0.0f, 0.0f, 0, kMaxAlpha, kStrength);
    }
    ~World() {
        painter.GetLayer() = aImage(1, 1);
        picture.reset();
        brush.reset();
        input.reset();
        graphics.reset();
    }
    void reset() {
        aRect layer;
        layer.Set(0, 0, kSize, kSize);
        painter.SetLayerRect(layer);
        painter.SetPaintedAmount(0.0f);
        painter.EndStroke();
        // Released, at the first point, so that the stroke's first frame is a fresh press.
        source.next.buttons[0] = 0;
        source.cursorX = points[0].first - 1;
        source.cursorY = points[0].second;
        input->update();
    }
    // One frame per point: the button held, the cursor moved to the point.
    void stroke() {
        source.next.buttons[0] = 0x80;
        for (const auto& [x, y] : points) {
            source.next.dx = x - source.cursorX;
            source.next.dy = y - source.cursorY;
            source.cursorX = x;
            source.cursorY = y;
            input->update();
            painter.Stroke(kDt);
        }
    }
};

void BM_PainterStrokeRatio(benchmark::State& state) {
    World world;
    PlainPainter plain;
    // The same jitter on both sides: each block starts the generator from the same seed.
    auto engineSide = [&] {
        world.reset();
        a_srand(7);
        const double start = benchblocks::wallSeconds();
        world.stroke();
        return benchblocks::wallSeconds() - start;
    };
    auto peerSide = [&] {
        plain.reset();
        a_srand(7);
        const double start = benchblocks::wallSeconds();
        plain.stroke(world.points);
        return benchblocks::wallSeconds() - start;
    };
    engineSide();
    peerSide();
    if (std::fabs(world.painter.GetPaintedAmount() - plain.painted()) > 1e-3f * plain.painted()) {
        state.SkipWithError("the two sides painted different amounts");
        return;
    }
    for (auto _ : state) {
        const benchblocks::Result r = benchblocks::alternate(15, engineSide, peerSide);
        benchblocks::report(state, r, "painter", "plain", 1.0);
        std::printf("painter stroke / plain loop: median %.3f (%.3f .. %.3f); painter %.3f ms, plain %.3f ms a stroke\n",
                    r.ratioMedian, r.ratioLow, r.ratioHigh, r.engineMedian * 1e3, r.peerMedian * 1e3);
    }
    state.counters["painted"] = world.painter.GetPaintedAmount();
    state.counters["uploads_per_stroke"] = static_cast<double>(world.device->uploads) / (2.0 + 15.0);
}
BENCHMARK(BM_PainterStrokeRatio)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
