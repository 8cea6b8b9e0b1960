// The video player's cost per frame (demux, decode, convert, copy into the frame image) against
// libtheora alone decoding the same packets, already taken out of the Ogg stream. A 1024 × 768 clip of
// moving gradients, 100 frames at 25 fps, is encoded into memory when the program starts.
#include <benchmark/benchmark.h>
#include <theora/theoradec.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/theora_fixture.h"
#include "a_application.h"
#include "gfx/a_graphserver.h"
#include "video/a_theora_video.h"
#include "video/a_yuv_convert.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kFrames = 100;
constexpr int kFps = 25;

const theora_fixture::Clip& clip() {
    static const theora_fixture::Clip c = theora_fixture::movingGradients(kWidth, kHeight, kFrames, kFps);
    return c;
}

// The application with a graphics server on OpenGL (off-screen when no display is set), so that the
// frame image is a real texture.
struct Engine {
    aApplication app;
    std::unique_ptr<aGraphServer> server;
    Engine() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        try {
            server = std::make_unique<aGraphServer>(kWidth, kHeight, false, true, "bench", 0, false, false);
            app.setGraphServer(server.get());
        } catch (...) {
            std::fputs("no OpenGL device: the frame image is not uploaded\n", stderr);
        }
    }
    ~Engine() { app.setGraphServer(nullptr); }
};

Engine& engine() {
    static Engine e;
    return e;
}

// libtheora's own decoder over the packets.
class ReferenceDecoder {
public:
    ReferenceDecoder() {
        th_info_init(&m_info);
        th_comment_init(&m_comment);
        for (const auto& bytes : clip().headerPackets) {
            ogg_packet packet = makePacket(bytes, m_number++);
            th_decode_headerin(&m_info, &m_comment, &m_setup, &packet);
        }
        restart();
    }
    bool ok() const { return m_decoder != nullptr; }
    ~ReferenceDecoder() {
        if (m_decoder) th_decode_free(m_decoder);
        th_setup_free(m_setup);
        th_comment_clear(&m_comment);
        th_info_clear(&m_info);
    }

    // One frame; at the end of the clip the decoder starts again, as a looping video does.
    void frame(th_ycbcr_buffer out) {
        const auto& packets = clip().framePackets;
        if (m_next == packets.size()) {
            restart();
        }
        ogg_packet packet = makePacket(packets[m_next], m_number++);
        ++m_next;
        th_decode_packetin(m_decoder, &packet, nullptr);
        th_decode_ycbcr_out(m_decoder, out);
    }

private:
    static ogg_packet makePacket(const std::vector<uint8_t>& bytes, long number) {
        ogg_packet packet{};
        packet.packet = const_cast<unsigned char*>(bytes.data());
        packet.bytes = static_cast<long>(bytes.size());
        packet.packetno = number;
        packet.b_o_s = number == 0;
        packet.granulepos = -1;
        return packet;
    }
    void restart() {
        if (m_decoder) th_decode_free(m_decoder);
        m_decoder = th_decode_alloc(&m_info, m_setup);
        m_next = 0;
    }

    th_info m_info;
    th_comment m_comment;
    th_setup_info* m_setup = nullptr;
    th_dec_ctx* m_decoder = nullptr;
    std::size_t m_next = 0;
    long m_number = 0;
};

void BM_LibtheoraDecode(benchmark::State& state) {
    ReferenceDecoder decoder;
    if (!decoder.ok()) {
        state.SkipWithError("libtheora does not take the headers");
        return;
    }
    th_ycbcr_buffer out;
    for (auto _ : state) {
        decoder.frame(out);
        benchmark::DoNotOptimize(out[0].data);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LibtheoraDecode)->Unit(benchmark::kMicrosecond);

void BM_TheoraVideoUpdate(benchmark::State& state) {
    Engine& e = engine();
    if (e.server == nullptr) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    platform::RenderDevice* device = e.server->getDevice();
    aTheoraVideo video;
    if (!video.OpenMemory(clip().ogg.data(), clip().ogg.size(), true, "bench.ogv")) {
        state.SkipWithError("the clip does not open");
        return;
    }
    const float frameTime = 1.0f / kFps;
    for (auto _ : state) {
        video.Update(frameTime);
        device->finish();  // the upload is done
    }
    if (video.GetFramesDecoded() != static_cast<int>(state.iterations())) {
        state.SkipWithError("not one frame per update");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TheoraVideoUpdate)->Unit(benchmark::kMicrosecond);

// The frame image's part alone: lock the whole picture, change a pixel, unlock (the device receives the
// rectangle) and wait for the device.
void BM_FrameImageUpload(benchmark::State& state) {
    Engine& e = engine();
    if (e.server == nullptr) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    aImage image;
    image.CreateEmpty(kWidth, kHeight);
    aRect rect;
    rect.Set(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        aImage::LockInfo lock;
        if (!image.Lock(lock, &rect)) {
            state.SkipWithError("the image does not lock");
            break;
        }
        lock.data[0] += 1;
        image.Unlock();
        e.server->getDevice()->finish();
    }
}
BENCHMARK(BM_FrameImageUpload)->Unit(benchmark::kMicrosecond);

// The converter alone over one decoded frame.
void BM_ConvertFrame(benchmark::State& state) {
    ReferenceDecoder decoder;
    if (!decoder.ok()) {
        state.SkipWithError("libtheora does not take the headers");
        return;
    }
    th_ycbcr_buffer frame;
    for (int i = 0; i < 10; ++i) decoder.frame(frame);
    aYuvPlanes planes;
    planes.y = frame[0].data;
    planes.u = frame[1].data;
    planes.v = frame[2].data;
    planes.yStride = frame[0].stride;
    planes.uvStride = frame[1].stride;
    std::vector<uint8_t> out(static_cast<std::size_t>(kWidth) * kHeight * 4);
    for (auto _ : state) {
        yuv_toBgra(planes, 0, 0, kWidth, kHeight, out.data(), kWidth * 4);
        benchmark::ClobberMemory();
    }
    const double pixels = static_cast<double>(state.iterations()) * kWidth * kHeight;
    state.counters["s/pixel"] = benchmark::Counter(pixels, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConvertFrame)->Unit(benchmark::kMicrosecond);

// Prints the player's time per frame over libtheora's at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Single runs, or the medians of repeated ones.
            if (!run.aggregate_name.empty() && run.aggregate_name != "median") {
                continue;
            }
            m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
            if (run.counters.count("s/pixel")) {
                m_nsPerPixel = run.counters.at("s/pixel").value * 1e9;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto player = m_times.find("BM_TheoraVideoUpdate");
        const auto base = m_times.find("BM_LibtheoraDecode");
        const auto upload = m_times.find("BM_FrameImageUpload");
        if (player != m_times.end() && base != m_times.end() && base->second > 0) {
            std::printf("player / libtheora time per frame: %.3f\n", player->second / base->second);
            if (upload != m_times.end()) {
                std::printf("the same without the device's upload: %.3f\n",
                            (player->second - upload->second) / base->second);
            }
        }
        if (m_nsPerPixel > 0) {
            std::printf("converter: %.3f ns per pixel\n", m_nsPerPixel);
        }
    }

private:
    std::map<std::string, double> m_times;
    double m_nsPerPixel = 0;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    clip();  // encoded before any timing
    engine();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
