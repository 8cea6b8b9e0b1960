#pragma once

// Picture files made in memory for the image tests: PNG through libspng's encoder, JPEG through
// libjpeg's compressor, BMP written field by field and JNG assembled from a JPEG with zlib's crc32.

#include <jpeglib.h>
#include <spng.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

// A picture of ARGB words, row after row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;

    uint32_t at(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};

inline uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Distinct, smooth colours (smooth so that JPEG stays close), with a varying alpha when asked.
inline Picture pattern(int width, int height, bool alpha) {
    Picture p{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t r = static_cast<uint32_t>(40 + x * 160 / width);
            const uint32_t g = static_cast<uint32_t>(60 + y * 150 / height);
            const uint32_t b = static_cast<uint32_t>(200 - (x + y) * 100 / (width + height));
            const uint32_t a = alpha ? static_cast<uint32_t>((x * 37 + y * 91) % 256) : 255u;
            p.argb.push_back(argb(a, r, g, b));
        }
    }
    return p;
}

inline void put32be(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
inline void put16le(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32le(Bytes& out, uint32_t v) {
    put16le(out, v & 0xFFFF);
    put16le(out, v >> 16);
}
inline void set32be(Bytes& out, std::size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v >> 24);
    out[at + 1] = static_cast<uint8_t>(v >> 16);
    out[at + 2] = static_cast<uint8_t>(v >> 8);
    out[at + 3] = static_cast<uint8_t>(v);
}
inline void set32le(Bytes& out, std::size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
    out[at + 2] = static_cast<uint8_t>(v >> 16);
    out[at + 3] = static_cast<uint8_t>(v >> 24);
}

// ---- PNG ----

// Encodes samples already in PNG's own layout (16-bit samples big-endian).
inline Bytes encodePngRaw(const spng_ihdr& ihdr, const Bytes& samples, const spng_plte* plte = nullptr,
                          const spng_trns* trns = nullptr) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr h = ihdr;
    spng_set_ihdr(ctx, &h);
    if (plte != nullptr) {
        spng_plte p = *plte;
        spng_set_plte(ctx, &p);
    }
    if (trns != nullptr) {
        spng_trns t = *trns;
        spng_set_trns(ctx, &t);
    }
    Bytes out;
    if (spng_encode_image(ctx, samples.data(), samples.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0) {
        size_t length = 0;
        int error = 0;
        void* data = spng_get_png_buffer(ctx, &length, &error);
        if (data != nullptr) {
            out.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + length);
            free(data);
        }
    }
    spng_ctx_free(ctx);
    return out;
}

inline spng_ihdr pngHeader(int width, int height, int colorType, int depth, bool interlaced = false) {
    spng_ihdr ihdr{};
    ihdr.width = static_cast<uint32_t>(width);
    ihdr.height = static_cast<uint32_t>(height);
    ihdr.bit_depth = static_cast<uint8_t>(depth);
    ihdr.color_type = static_cast<uint8_t>(colorType);
    ihdr.interlace_method = interlaced ? 1 : 0;
    return ihdr;
}

// 8-bit RGBA.
inline Bytes pngRGBA(const Picture& p, bool interlaced = false) {
    Bytes samples;
    for (uint32_t v : p.argb) {
        samples.push_back(static_cast<uint8_t>(v >> 16));
        samples.push_back(static_cast<uint8_t>(v >> 8));
        samples.push_back(static_cast<uint8_t>(v));
        samples.push_back(static_cast<uint8_t>(v >> 24));
    }
    return encodePngRaw(pngHeader(p.width, p.height, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8, interlaced), samples);
}

// 8-bit grey from the green channel; the decoded picture is expected in *expected.
inline Bytes pngGrey(const Picture& p, Picture* expected) {
    Bytes samples;
    *expected = p;
    for (std::size_t i = 0; i < p.argb.size(); ++i) {
        const uint32_t g = (p.argb[i] >> 8) & 0xFF;
        samples.push_back(static_cast<uint8_t>(g));
        expected->argb[i] = argb(255, g, g, g);
    }
    return encodePngRaw(pngHeader(p.width, p.height, SPNG_COLOR_TYPE_GRAYSCALE, 8), samples);
}

// 16-bit RGBA whose samples are each byte twice (v * 257), so any reduction to 8 bits gives v.
inline Bytes png16(const Picture& p) {
    Bytes samples;
    for (uint32_t v : p.argb) {
        for (int shift : {16, 8, 0, 24}) {
            const uint8_t s = static_cast<uint8_t>(v >> shift);
            samples.push_back(s);
            samples.push_back(s);
        }
    }
    return encodePngRaw(pngHeader(p.width, p.height, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 16), samples);
}

// 8-bit palette of `colors` entries with a transparency chunk for the first `alphas` of them.
inline Bytes pngPalette(int width, int height, int colors, int alphas, Picture* expected) {
    spng_plte plte{};
    plte.n_entries = static_cast<uint32_t>(colors);
    spng_trns trns{};
    trns.n_type3_entries = static_cast<uint32_t>(alphas);
    std::vector<uint32_t> table;
    for (int i = 0; i < colors; ++i) {
        plte.entries[i].red = static_cast<uint8_t>(i * 50);
        plte.entries[i].green = static_cast<uint8_t>(255 - i * 40);
        plte.entries[i].blue = static_cast<uint8_t>(i * 13 + 7);
        const uint32_t a = i < alphas ? static_cast<uint32_t>(i * 60) : 255u;
        if (i < alphas) {
            trns.type3_alpha[i] = static_cast<uint8_t>(a);
        }
        table.push_back(argb(a, plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue));
    }
    Bytes samples;
    expected->width = width;
    expected->height = height;
    expected->argb.clear();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int index = (x + 2 * y) % colors;
            samples.push_back(static_cast<uint8_t>(index));
            expected->argb.push_back(table[static_cast<std::size_t>(index)]);
        }
    }
    return encodePngRaw(pngHeader(width, height, SPNG_COLOR_TYPE_INDEXED, 8), samples, &plte, &trns);
}

// ---- JPEG ----

// Compresses the picture's colour (or its green channel as grey); CMYK writes the colour with K 0.
enum class JpegKind { Colour, Grey, CMYK };

inline Bytes jpeg(const Picture& p, JpegKind kind = JpegKind::Colour, int quality = 95) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(p.width);
    cinfo.image_height = static_cast<JDIMENSION>(p.height);
    cinfo.input_components = kind == JpegKind::Grey ? 1 : kind == JpegKind::CMYK ? 4 : 3;
    cinfo.in_color_space = kind == JpegKind::Grey ? JCS_GRAYSCALE : kind == JpegKind::CMYK ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row(static_cast<std::size_t>(p.width) * 4);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        std::size_t o = 0;
        for (int x = 0; x < p.width; ++x) {
            const uint32_t v = p.at(x, y);
            if (kind == JpegKind::Grey) {
                row[o++] = static_cast<uint8_t>(v >> 8);
            } else {
                row[o++] = static_cast<uint8_t>(v >> 16);
                row[o++] = static_cast<uint8_t>(v >> 8);
                row[o++] = static_cast<uint8_t>(v);
                if (kind == JpegKind::CMYK) {
                    row[o++] = 0;
                }
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    free(buffer);
    return out;
}

// ---- BMP ----

enum class BmpKind { Palette8, Rgb24, Rgb32, BitFields32Alpha };

// A BMP of the picture; 8-bit files use a palette of the picture's distinct colours (at most 256).
// expected receives the picture as the file can carry it (alpha 255 unless the file has an alpha mask).
inline Bytes bmp(const Picture& p, BmpKind kind, bool topDown, Picture* expected) {
    const int bits = kind == BmpKind::Palette8 ? 8 : kind == BmpKind::Rgb24 ? 24 : 32;
    const uint32_t headerSize = kind == BmpKind::BitFields32Alpha ? 108 : 40;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> indexes;
    *expected = p;
    for (std::size_t i = 0; i < p.argb.size(); ++i) {
        uint32_t v = p.argb[i];
        if (kind != BmpKind::BitFields32Alpha) {
            v |= 0xFF000000u;
        }
        if (kind == BmpKind::Palette8) {
            std::size_t at = 0;
            while (at < palette.size() && palette[at] != v) ++at;
            if (at == palette.size()) palette.push_back(v);
            indexes.push_back(static_cast<uint8_t>(at));
        }
        expected->argb[i] = v;
    }
    const std::size_t stride = ((static_cast<std::size_t>(p.width) * bits + 31) / 32) * 4;
    const uint32_t pixelOffset = 14 + headerSize + static_cast<uint32_t>(palette.size() * 4);
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    put32le(out, pixelOffset + static_cast<uint32_t>(stride * p.height));
    put32le(out, 0);
    put32le(out, pixelOffset);
    put32le(out, headerSize);
    put32le(out, static_cast<uint32_t>(p.width));
    put32le(out, static_cast<uint32_t>(topDown ? -p.height : p.height));
    put16le(out, 1);
    put16le(out, static_cast<uint32_t>(bits));
    put32le(out, kind == BmpKind::BitFields32Alpha ? 3u : 0u);
    put32le(out, static_cast<uint32_t>(stride * p.height));
    put32le(out, 2835);
    put32le(out, 2835);
    put32le(out, static_cast<uint32_t>(palette.size()));
    put32le(out, 0);
    if (headerSize == 108) {
        // Masks in an order of our own (red in the low byte) so that they are really read.
        put32le(out, 0x000000FFu);  // red
        put32le(out, 0x0000FF00u);  // green
        put32le(out, 0x00FF0000u);  // blue
        put32le(out, 0xFF000000u);  // alpha
        put32le(out, 0x73524742u);  // 'sRGB'
        for (int i = 0; i < 12; ++i) put32le(out, 0);
    }
    for (uint32_t c : palette) put32le(out, c & 0x00FFFFFFu);
    for (int row = 0; row < p.height; ++row) {
        const int y = topDown ? row : p.height - 1 - row;
        const std::size_t start = out.size();
        for (int x = 0; x < p.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * p.width + x;
            const uint32_t v = expected->argb[i];
            if (bits == 8) {
                out.push_back(indexes[i]);
            } else if (bits == 24) {
                out.push_back(static_cast<uint8_t>(v));
                out.push_back(static_cast<uint8_t>(v >> 8));
                out.push_back(static_cast<uint8_t>(v >> 16));
            } else if (kind == BmpKind::BitFields32Alpha) {
                out.push_back(static_cast<uint8_t>(v >> 16));
                out.push_back(static_cast<uint8_t>(v >> 8));
                out.push_back(static_cast<uint8_t>(v));
                out.push_back(static_cast<uint8_t>(v >> 24));
            } else {
                put32le(out, (v & 0x00FFFFFFu) | 0x5A000000u);  // a stray high byte that must not become alpha
            }
        }
        while (out.size() - start < stride) out.push_back(0);
    }
    return out;
}

// ---- JNG ----

inline void pngChunk(Bytes& out, const char* type, const Bytes& data) {
    put32be(out, static_cast<uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
    put32be(out, static_cast<uint32_t>(crc));
}

// A JNG of one JPEG stream: JHDR, JDAT, IEND.
inline Bytes jng(const Bytes& jpegBytes, int width, int height, bool grey) {
    Bytes out = {0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes jhdr;
    put32be(jhdr, static_cast<uint32_t>(width));
    put32be(jhdr, static_cast<uint32_t>(height));
    jhdr.push_back(grey ? 8 : 10);  // colour type
    jhdr.push_back(8);              // sample depth
    jhdr.push_back(8);              // compression: baseline JPEG
    jhdr.push_back(0);              // sequential
    jhdr.push_back(0);              // no alpha
    jhdr.push_back(0);
    jhdr.push_back(0);
    jhdr.push_back(0);
    pngChunk(out, "JHDR", jhdr);
    pngChunk(out, "JDAT", jpegBytes);
    pngChunk(out, "IEND", {});
    return out;
}

// Rewrites the CRC of the chunk whose length field starts at `at` (PNG and JNG).
inline void fixChunkCrc(Bytes& file, std::size_t at) {
    const uint32_t length = (static_cast<uint32_t>(file[at]) << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
    const uLong crc = crc32(0L, file.data() + at + 4, 4 + length);
    set32be(file, at + 8 + length, static_cast<uint32_t>(crc));
}

// The same file claiming a picture of width x height in its header.
inline Bytes claimSize(Bytes file, uint32_t width, uint32_t height) {
    if (file.size() < 24) return file;
    if (file[0] == 0x89 || file[0] == 0x8B) {  // PNG or JNG: the first chunk is the header
        set32be(file, 16, width);
        set32be(file, 20, height);
        fixChunkCrc(file, 8);
    } else if (file[0] == 'B') {
        set32le(file, 18, width);
        set32le(file, 22, height);
    } else if (file[0] == 0xFF) {  // JPEG: the frame header holds 16-bit sizes
        for (std::size_t i = 2; i + 9 < file.size(); ++i) {
            if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) {
                const uint32_t h = height > 0xFFFF ? 0xFFFF : height;
                const uint32_t w = width > 0xFFFF ? 0xFFFF : width;
                file[i + 5] = static_cast<uint8_t>(h >> 8);
                file[i + 6] = static_cast<uint8_t>(h);
                file[i + 7] = static_cast<uint8_t>(w >> 8);
                file[i + 8] = static_cast<uint8_t>(w);
                break;
            }
        }
    }
    return file;
}

inline bool writeFile(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace fixtures
