// The video player's cost per frame (demux, decode, conversion into the frame image) against what a
// user of libtheora writes: its decoder over the same packets, already taken out of the Ogg stream, and
// SDL's own conversion (SDL_ConvertPixels from planar IYUV into ARGB8888, after the planes are copied
// into the one buffer that layout asks for). A 1024 × 768 clip of moving gradients, 100 frames at
// 25 fps, is encoded into memory when the program starts. The two sides take turns in blocks of 20
// frames inside one process; the ratio's median and spread are printed.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <theora/theoradec.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/theora_fixture.h"
#include "bench_blocks.h"
#include "a_application.h"
#include "gfx/a_graphserver.h"
#include "platform/pf_recording_device.h"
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

// The application with a graphics server over a device that keeps textures on the CPU, so that the
// player's frame costs demux, decode and conversion into the frame image, as the reference's does
// (the upload to a GPU is the render device's own cost, measured with it).
struct Engine {
    aApplication app;
    platform::RecordingDevice* device = nullptr;
    std::unique_ptr<aGraphServer> server;
    Engine() {
        auto owned = std::make_unique<platform::RecordingDevice>(kWidth, kHeight);
        device = owned.get();
        server = std::make_unique<aGraphServer>(std::move(owned), kWidth, kHeight, false, false, true);
        app.setGraphServer(server.get());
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

// SDL's conversion: the decoder's planes (each with its own stride) copied into one IYUV buffer,
// then SDL_ConvertPixels into ARGB8888 (B, G, R, A bytes, as the frame image holds them).
class SdlConvert {
public:
    SdlConvert() : m_planar(static_cast<std::size_t>(kWidth) * kHeight * 3 / 2) {}
    bool operator()(const th_ycbcr_buffer frame, uint8_t* out, int pitch) {
        uint8_t* to = m_planar.data();
        const int widths[3] = {kWidth, kWidth / 2, kWidth / 2};
        const int heights[3] = {kHeight, kHeight / 2, kHeight / 2};
        for (int p = 0; p < 3; ++p) {
            for (int y = 0; y < heights[p]; ++y) {
                std::memcpy(to, frame[p].data + static_cast<std::ptrdiff_t>(y) * frame[p].stride,
                            static_cast<std::size_t>(widths[p]));
                to += widths[p];
            }
        }
        return SDL_ConvertPixels(kWidth, kHeight, SDL_PIXELFORMAT_IYUV, m_planar.data(), kWidth,
                                 SDL_PIXELFORMAT_ARGB8888, out, pitch) == 0;
    }

private:
    std::vector<uint8_t> m_planar;
};

constexpr int kBlockFrames = 20;
constexpr int kBlocks = 15;

// The player's Update against libtheora's decode and SDL's conversion, frame for frame.
void BM_PlayerAgainstDecodeAndConvert(benchmark::State& state) {
    Engine& e = engine();
    aTheoraVideo video;
    if (!video.OpenMemory(clip().ogg.data(), clip().ogg.size(), true, "bench.ogv")) {
        state.SkipWithError("the clip does not open");
        return;
    }
    ReferenceDecoder decoder;
    if (!decoder.ok()) {
        state.SkipWithError("libtheora does not take the headers");
        return;
    }
    std::vector<uint8_t> picture(static_cast<std::size_t>(kWidth) * kHeight * 4);
    SdlConvert convert;
    const float frameTime = 1.0f / kFps;
    int updates = 0;
    const auto player = [&] {
        return benchblocks::timeBlock([&] {
            for (int i = 0; i < kBlockFrames; ++i) video.Update(frameTime);
            updates += kBlockFrames;
        });
    };
    const auto reference = [&] {
        return benchblocks::timeBlock([&] {
            for (int i = 0; i < kBlockFrames; ++i) {
                th_ycbcr_buffer frame;
                decoder.frame(frame);
                convert(frame, picture.data(), kWidth * 4);
            }
            benchmark::DoNotOptimize(picture.data());
        });
    };
    player();  // both warm
    reference();
    updates = 0;
    const int decodedBefore = video.GetFramesDecoded();
    for (auto _ : state) {
        const benchblocks::Pairs r = benchblocks::runPairs(kBlocks, player, reference);
        benchblocks::reportPairs(state, "Theora frame", r, kBlockFrames, "frame");
        e.device->calls.clear();
    }
    if (video.GetFramesDecoded() - decodedBefore != updates) {
        state.SkipWithError("not one frame per update");
    }
}
BENCHMARK(BM_PlayerAgainstDecodeAndConvert)->Iterations(1)->Unit(benchmark::kMillisecond);

// The player's Update against libtheora's decode alone (no conversion on that side): what the
// player adds to the decoder.
void BM_PlayerAgainstDecodeAlone(benchmark::State& state) {
    Engine& e = engine();
    aTheoraVideo video;
    if (!video.OpenMemory(clip().ogg.data(), clip().ogg.size(), true, "bench.ogv")) {
        state.SkipWithError("the clip does not open");
        return;
    }
    ReferenceDecoder decoder;
    if (!decoder.ok()) {
        state.SkipWithError("libtheora does not take the headers");
        return;
    }
    const float frameTime = 1.0f / kFps;
    const auto player = [&] {
        return benchblocks::timeBlock([&] {
            for (int i = 0; i < kBlockFrames; ++i) video.Update(frameTime);
        });
    };
    const auto reference = [&] {
        return benchblocks::timeBlock([&] {
            for (int i = 0; i < kBlockFrames; ++i) {
                th_ycbcr_buffer frame;
                decoder.frame(frame);
                benchmark::DoNotOptimize(frame[0].data);
            }
        });
    };
    player();
    reference();
    for (auto _ : state) {
        benchblocks::reportPairs(state, "Theora frame against the decoder alone",
                            benchblocks::runPairs(kBlocks, player, reference), kBlockFrames, "frame");
        e.device->calls.clear();
    }
}
BENCHMARK(BM_PlayerAgainstDecodeAlone)->Iterations(1)->Unit(benchmark::kMillisecond);

// The converters alone over one decoded frame: the engine's against SDL's (its copy of the planes
// included, as a user of both libraries needs it).
void BM_ConverterAgainstSdl(benchmark::State& state) {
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
    SdlConvert convert;
    if (!convert(frame, out.data(), kWidth * 4)) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    const auto engineSide = [&] {
        return benchblocks::timeBlock([&] {
            for (int i = 0; i < kBlockFrames; ++i) yuv_toBgra(planes, 0, 0, kWidth, kHeight, out.data(), kWidth * 4);
            benchmark::DoNotOptimize(out.data());
        });
    };
    const auto sdlSide = [&] {
        return benchblocks::timeBlock([&] {
            for (int i = 0; i < kBlockFrames; ++i) convert(frame, out.data(), kWidth * 4);
            benchmark::DoNotOptimize(out.data());
        });
    };
    for (auto _ : state) {
        benchblocks::reportPairs(state, "Conversion", benchblocks::runPairs(kBlocks, engineSide, sdlSide), kBlockFrames,
                            "frame");
    }
}
BENCHMARK(BM_ConverterAgainstSdl)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    clip();  // encoded before any timing
    engine();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
