/*
 * Builds picture files in memory together with the ARGB picture a decoder is expected to produce
 * from them. Most makers write the decoded result into *expected in the same loop that writes the
 * bytes, so a file and its expectation come from one pass. pictureKinds gathers these makers into
 * named Kind cases with a channel tolerance, claimSize rewrites the size fields of a finished
 * file, and writeFile stores bytes on disk. Everything is inline in the fixtures namespace.
 */
#pragma once

// Picture files made in memory for the image tests: PNG through libspng's encoder, JPEG through
// libjpeg's compressor, BMP written field by field and JNG assembled from a JPEG with zlib's crc32.

#include <jpeglib.h>
#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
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

    // Row-major lookup at y * width + x; x and y must lie inside the picture.
    uint32_t at(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};

// Same packing as the tests use: alpha in the top byte, each channel at most 255.
inline uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Distinct, smooth colours (smooth so that JPEG stays close), with a varying alpha when asked.
inline Picture pattern(int width, int height, bool alpha) {
    // Red rises with x, green with y and blue falls with x + y; for width 5 red runs 40, 72, 104,
    // 136, 168. When asked for, alpha is (x * 37 + y * 91) % 256.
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

// Big-endian, as PNG and JNG store their numbers.
inline void put32be(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
// Little-endian, as BMP, TGA and DDS store theirs; put32le writes the low half first.
inline void put16le(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32le(Bytes& out, uint32_t v) {
    put16le(out, v & 0xFFFF);
    put16le(out, v >> 16);
}
// set32be and set32le overwrite four bytes in place, so at + 3 must lie inside out.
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
    // The ihdr, plte and trns are copied because libspng's setters take non-const pointers. The
    // result is empty when encoding fails; on success the buffer from spng_get_png_buffer is
    // copied and then released with free.
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    // Encodes into memory, so the finished file can be fetched with spng_get_png_buffer.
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
    // SPNG_ENCODE_FINALIZE completes the whole file, end chunk included, in this one call.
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
    // Value-initialised, so the compression and filter methods are 0; interlace method 1 is Adam7.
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
    // Samples go R, G, B, A for each pixel, taken out of the ARGB word.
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
        // The expectation is the green value in all three channels with alpha 255.
        expected->argb[i] = argb(255, g, g, g);
    }
    return encodePngRaw(pngHeader(p.width, p.height, SPNG_COLOR_TYPE_GRAYSCALE, 8), samples);
}

// 16-bit RGBA whose samples are each byte twice (v * 257), so any reduction to 8 bits gives v.
inline Bytes png16(const Picture& p) {
    Bytes samples;
    for (uint32_t v : p.argb) {
        // Shifts 16, 8, 0 and 24 give R, G, B, A order, and two equal bytes make the big-endian
        // 16-bit sample v * 257.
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
    // Entry i is (i * 50, 255 - i * 40, i * 13 + 7). The first alphas entries get alpha i * 60 (0,
    // 60, 120 ...) and the rest 255, and the expected table holds the same values. colors must fit
    // the 256 palette entries.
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
            // Index (x + 2y) % colors; with 4 colours, row 0 runs 0 1 2 3 0 and row 1 starts at 2.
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

// Runs libjpeg's compressor into a memory buffer the library allocates; the bytes are copied out
// and the buffer freed after the compressor is destroyed. The standard error manager exits the
// process on a libjpeg error instead of returning.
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
    // One component for grey, four for CMYK and three otherwise; in_color_space must be set before
    // jpeg_set_defaults, which chooses the stored colour space from it.
    cinfo.input_components = kind == JpegKind::Grey ? 1 : kind == JpegKind::CMYK ? 4 : 3;
    cinfo.in_color_space = kind == JpegKind::Grey ? JCS_GRAYSCALE : kind == JpegKind::CMYK ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // TRUE forces baseline-compatible quantisation tables.
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // Sized for four components, the widest kind, and reused for every scanline.
    Bytes row(static_cast<std::size_t>(p.width) * 4);
    // next_scanline advances with each written row, so the rows are written top to bottom.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        std::size_t o = 0;
        for (int x = 0; x < p.width; ++x) {
            const uint32_t v = p.at(x, y);
            if (kind == JpegKind::Grey) {
                // Grey takes the green byte.
                row[o++] = static_cast<uint8_t>(v >> 8);
            } else {
                row[o++] = static_cast<uint8_t>(v >> 16);
                row[o++] = static_cast<uint8_t>(v >> 8);
                row[o++] = static_cast<uint8_t>(v);
                if (kind == JpegKind::CMYK) {
                    // K is 0, so there is no black ink.
                    row[o++] = 0;
                }
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Completes the stream; only then do buffer and size describe the whole file.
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
    // 8, 24 or 32 bits, with the 108-byte header only when the file carries an alpha mask.
    const int bits = kind == BmpKind::Palette8 ? 8 : kind == BmpKind::Rgb24 ? 24 : 32;
    const uint32_t headerSize = kind == BmpKind::BitFields32Alpha ? 108 : 40;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> indexes;
    *expected = p;
    for (std::size_t i = 0; i < p.argb.size(); ++i) {
        uint32_t v = p.argb[i];
        // Without an alpha mask the file cannot hold alpha, so both the palette and the
        // expectation use opaque colours.
        if (kind != BmpKind::BitFields32Alpha) {
            v |= 0xFF000000u;
        }
        if (kind == BmpKind::Palette8) {
            // Linear search of the colours seen so far; the index is stored in one byte, so the
            // picture must have at most 256 distinct colours.
            std::size_t at = 0;
            while (at < palette.size() && palette[at] != v) ++at;
            if (at == palette.size()) palette.push_back(v);
            indexes.push_back(static_cast<uint8_t>(at));
        }
        expected->argb[i] = v;
    }
    // Rows are padded to whole 32-bit words: width 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4
    // words, 16 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(p.width) * bits + 31) / 32) * 4;
    // The 14-byte file header, the info header, then four bytes per palette entry.
    const uint32_t pixelOffset = 14 + headerSize + static_cast<uint32_t>(palette.size() * 4);
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    put32le(out, pixelOffset + static_cast<uint32_t>(stride * p.height));
    put32le(out, 0);
    put32le(out, pixelOffset);
    put32le(out, headerSize);
    put32le(out, static_cast<uint32_t>(p.width));
    // A negative height marks top-down rows.
    put32le(out, static_cast<uint32_t>(topDown ? -p.height : p.height));
    put16le(out, 1);
    put16le(out, static_cast<uint32_t>(bits));
    // Compression 3 is bit fields and 0 is plain RGB.
    put32le(out, kind == BmpKind::BitFields32Alpha ? 3u : 0u);
    put32le(out, static_cast<uint32_t>(stride * p.height));
    // 2835 pixels per metre, horizontally and vertically.
    put32le(out, 2835);
    put32le(out, 2835);
    // Colours used equals the palette size, which is 0 when there is no palette.
    put32le(out, static_cast<uint32_t>(palette.size()));
    put32le(out, 0);
    if (headerSize == 108) {
        // Masks in an order of our own (red in the low byte) so that they are really read.
        put32le(out, 0x000000FFu);  // red
        put32le(out, 0x0000FF00u);  // green
        put32le(out, 0x00FF0000u);  // blue
        put32le(out, 0xFF000000u);  // alpha
        put32le(out, 0x73524742u);  // 'sRGB'
        // The twelve zero words are the nine colour-space end points and the three gamma values,
        // which bring the header to 40 + 16 + 4 + 48 = 108 bytes.
        for (int i = 0; i < 12; ++i) put32le(out, 0);
    }
    // The little-endian store of the low 24 bits writes each entry as B, G, R, 0.
    for (uint32_t c : palette) put32le(out, c & 0x00FFFFFFu);
    for (int row = 0; row < p.height; ++row) {
        // A bottom-up file stores the last picture row first.
        const int y = topDown ? row : p.height - 1 - row;
        const std::size_t start = out.size();
        for (int x = 0; x < p.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * p.width + x;
            const uint32_t v = expected->argb[i];
            if (bits == 8) {
                out.push_back(indexes[i]);
            } else if (bits == 24) {
                // 24-bit pixels are stored B, G, R.
                out.push_back(static_cast<uint8_t>(v));
                out.push_back(static_cast<uint8_t>(v >> 8));
                out.push_back(static_cast<uint8_t>(v >> 16));
            } else if (kind == BmpKind::BitFields32Alpha) {
                // R, G, B, A bytes, which as a little-endian word match the masks above.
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

// ---- The other kinds: BMP variants, packed DIB, TGA, DDS, PPM/PGM, CMYK JPEG ----

// A sample of `bits` bits scaled to 0..255 with rounding, as a masked channel reads.
inline uint32_t scaleBits(uint32_t v, int bits) {
    // Rounds to nearest: with 5 bits, v = 16 gives (4080 + 15) / 31 = 132. bits must be from 1 to
    // 31.
    const uint32_t max = (1u << bits) - 1u;
    return (v * 255u + max / 2) / max;
}

// An 8-bit value as a sample of `bits` bits: its top bits, or for wider samples its bits repeated.
inline uint32_t sampleOf(uint32_t eight, int bits) {
    // With 5 bits, 160 gives 160 >> 3 = 20; with 10 bits, 255 gives 0x3FC | 0x3 = 0x3FF, the full
    // range; with 16 bits the byte is doubled, v * 257.
    return bits <= 8 ? eight >> (8 - bits) : (eight << (bits - 8)) | (eight >> (16 - bits));
}

// A BMP or packed DIB from its parts: the info header (12, 40, 52, 56, 108 or 124 bytes; the masks
// in it as far as it has room, from byte 40 on, the rest after it), the palette's raw entries and
// the pixel bytes as the file holds them.
struct BmpParts {
    // bmpFrom handles only 12 specially, as the core header; any other value gets the 40-byte
    // fields, then masks and zero padding up to this size.
    uint32_t headerSize = 40;
    int width = 0;
    int height = 0;  // negative: top-down
    int bits = 8;
    // Written as given: 0 plain, 1 RLE8, 2 RLE4, 3 bit fields, 6 bit fields with alpha.
    uint32_t compression = 0;
    std::vector<uint32_t> masks;  // red, green, blue (, alpha)
    uint32_t colorsUsed = 0;
    Bytes palette;
    Bytes pixels;
    // Without the file header the bytes start at the info header, as in a packed DIB.
    bool fileHeader = true;
};

inline Bytes bmpFrom(const BmpParts& b) {
    Bytes info;
    if (b.headerSize == 12) {
        put32le(info, 12);
        // The core header holds width and height in 16 bits, so a negative height is written as
        // its low 16 bits.
        put16le(info, static_cast<uint32_t>(b.width));
        put16le(info, static_cast<uint32_t>(b.height));
        put16le(info, 1);
        put16le(info, static_cast<uint32_t>(b.bits));
    } else {
        put32le(info, b.headerSize);
        put32le(info, static_cast<uint32_t>(b.width));
        put32le(info, static_cast<uint32_t>(b.height));
        put16le(info, 1);
        put16le(info, static_cast<uint32_t>(b.bits));
        put32le(info, b.compression);
        // The image size field is the pixel byte count.
        put32le(info, static_cast<uint32_t>(b.pixels.size()));
        put32le(info, 2835);
        put32le(info, 2835);
        put32le(info, b.colorsUsed);
        put32le(info, 0);
        // With headerSize 40 and three masks the info grows to 52 bytes, with the masks right
        // after the 40-byte header; with 108 the masks fill bytes 40 to 55 and zeros pad the rest.
        for (std::size_t i = 0; i < b.masks.size(); ++i) put32le(info, b.masks[i]);
        // Masks the header has no room for end up right after it.
        while (info.size() < b.headerSize) info.push_back(0);
    }
    Bytes out;
    // Counts the file header only when it is present, then the info bytes as written (masks
    // included) and the palette.
    const uint32_t pixelOffset = static_cast<uint32_t>((b.fileHeader ? 14 : 0) + info.size() + b.palette.size());
    if (b.fileHeader) {
        out = {'B', 'M'};
        put32le(out, pixelOffset + static_cast<uint32_t>(b.pixels.size()));
        put32le(out, 0);
        put32le(out, pixelOffset);
    }
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), b.palette.begin(), b.palette.end());
    out.insert(out.end(), b.pixels.begin(), b.pixels.end());
    return out;
}

// Palette entries B, G, R (, 0) of opaque ARGB colours.
inline Bytes paletteBytes(const std::vector<uint32_t>& colours, int entrySize) {
    // entrySize 3 gives the core header's three-byte entries; any other value gives four bytes
    // with a zero fourth.
    Bytes out;
    for (uint32_t c : colours) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c >> 16));
        if (entrySize == 4) out.push_back(0);
    }
    return out;
}

inline const std::vector<uint32_t>& testPalette() {
    // Sixteen opaque colours built once: the first two serve 1-bit BMPs and the first six the
    // other indexed BMPs and RLE8, while all sixteen serve RLE4 and the TGA map.
    static const std::vector<uint32_t> colours = {
        argb(255, 0, 0, 0),     argb(255, 255, 0, 0),   argb(255, 0, 200, 0),   argb(255, 10, 20, 250),
        argb(255, 90, 80, 70),  argb(255, 255, 255, 0), argb(255, 3, 99, 160),  argb(255, 240, 240, 240),
        argb(255, 17, 34, 51),  argb(255, 68, 85, 102), argb(255, 119, 136, 1), argb(255, 200, 1, 100),
        argb(255, 5, 6, 7),     argb(255, 250, 128, 4), argb(255, 33, 66, 99),  argb(255, 101, 0, 202)};
    return colours;
}

// Indexed pictures in 1, 4 or 8 bits per pixel (rows padded to 4 bytes), bottom-up unless asked.
inline Bytes bmpIndexed(int width, int height, int bits, int headerSize, bool topDown, Picture* expected,
                        bool fileHeader = true) {
    // 1-bit pictures use two colours, 4- and 8-bit ones six.
    const std::size_t colours = bits == 1 ? 2 : 6;
    const std::vector<uint32_t> table(testPalette().begin(), testPalette().begin() + static_cast<std::ptrdiff_t>(colours));
    BmpParts b;
    b.headerSize = static_cast<uint32_t>(headerSize);
    b.width = width;
    b.height = topDown ? -height : height;
    b.bits = bits;
    // The core header has no colours-used field, so its palette is filled to 2^bits entries with
    // black; the other headers list only the colours used.
    b.colorsUsed = headerSize == 12 ? 0 : static_cast<uint32_t>(colours);
    b.fileHeader = fileHeader;
    std::vector<uint32_t> full = table;
    if (headerSize == 12) full.resize(std::size_t{1} << bits, argb(255, 0, 0, 0));  // the core header has no count
    b.palette = paletteBytes(full, headerSize == 12 ? 3 : 4);
    *expected = Picture{width, height, std::vector<uint32_t>(static_cast<std::size_t>(width) * height)};
    const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        Bytes line(stride, 0);
        for (int x = 0; x < width; ++x) {
            // Index (x * 3 + y * 5 + x * y) modulo the colour count, which places different
            // indexes side by side.
            const uint32_t index = static_cast<uint32_t>((x * 3 + y * 5 + x * y) % static_cast<int>(colours));
            expected->argb[static_cast<std::size_t>(y) * width + x] = table[index];
            const std::size_t bit = static_cast<std::size_t>(x) * bits;
            // Packs from the high bits of each byte: at 4 bits, x 0 goes to the high nibble (shift
            // 4) and x 1 to the low one (shift 0); at 1 bit, x 0 shifts by 7.
            line[bit / 8] |= static_cast<uint8_t>(index << (8 - bits - static_cast<int>(bit % 8)));
        }
        b.pixels.insert(b.pixels.end(), line.begin(), line.end());
    }
    return bmpFrom(b);
}

// RLE8: runs, an absolute run of odd length (padded), ends of rows, a move and the end. 6 x 4.
inline Bytes bmpRle8(Picture* expected) {
    const std::vector<uint32_t>& t = testPalette();
    BmpParts b;
    b.width = 6;
    b.height = 4;
    b.compression = 1;
    b.colorsUsed = 6;
    // Six palette entries, matching colorsUsed.
    b.palette = paletteBytes(std::vector<uint32_t>(t.begin(), t.begin() + 6), 4);
    b.pixels = {3, 1, 0, 3, 2, 3, 4, 0,  // row 0 (bottom): 1 1 1, then 2 3 4 as they are
                0, 0,                    // end of row
                6, 5, 0, 0,              // row 1: six of 5, end of row
                0, 2, 2, 1,              // row 2 left empty: on to (2, 3)
                4, 2, 0, 1};             // row 3: four of 2 from x = 2, end of picture
    // Pixels the codes never reach decode as 0, transparent black.
    const uint32_t none = 0;
    const std::vector<uint32_t> rows[4] = {{t[1], t[1], t[1], t[2], t[3], t[4]},
                                           {t[5], t[5], t[5], t[5], t[5], t[5]},
                                           {none, none, none, none, none, none},
                                           {none, none, t[2], t[2], t[2], t[2]}};
    *expected = Picture{6, 4, {}};
    for (int y = 0; y < 4; ++y) {
        // File row 0 is the bottom, so picture row y comes from rows[3 - y].
        const std::vector<uint32_t>& r = rows[3 - y];  // bottom-up
        expected->argb.insert(expected->argb.end(), r.begin(), r.end());
    }
    return bmpFrom(b);
}

// RLE4: a run of two alternating indexes, absolute nibbles (odd byte count padded, even not). 7 x 2.
inline Bytes bmpRle4(Picture* expected) {
    const std::vector<uint32_t>& t = testPalette();
    BmpParts b;
    b.width = 7;
    b.height = 2;
    b.bits = 4;
    b.compression = 2;
    // All sixteen entries with colorsUsed 0, which in BMP means the full 2^bits table.
    b.palette = paletteBytes(t, 4);
    b.pixels = {2, 0x12, 0, 5, 0x34, 0x56, 0x70, 0, 0, 0,  // row 0: 1 2, then 3 4 5 6 7 (three bytes, padded); end of row
                0, 7, 0x01, 0x23, 0x45, 0x60,              // row 1: 0 1 2 3 4 5 6 as they are
                0, 0, 0, 1};
    *expected = Picture{7, 2, {t[0], t[1], t[2], t[3], t[4], t[5], t[6],  // top row = row 1
                               t[1], t[2], t[3], t[4], t[5], t[6], t[7]}};
    return bmpFrom(b);
}

// 16 or 32 bits per pixel through masks (compression 3, or 6 with an alpha mask after a 40-byte
// header; 0 with the 5-5-5 default). Channel values come from the picture's top bits.
inline Bytes bmpMasked(const Picture& p, int bits, uint32_t compression, uint32_t headerSize,
                       std::vector<uint32_t> masks, Picture* expected, bool fileHeader = true) {
    BmpParts b;
    b.fileHeader = fileHeader;
    b.headerSize = headerSize;
    b.width = p.width;
    b.height = p.height;
    b.bits = bits;
    b.compression = compression;
    // The file gets the masks as passed, so compression 0 writes none, while the expectation below
    // uses the 5-5-5 layout that is the default for that case.
    b.masks = masks;
    if (compression == 0 && bits == 16) masks = {0x7C00, 0x03E0, 0x001F};
    while (masks.size() < 4) masks.push_back(0);
    // Missing masks count as 0, and a zero mask adds nothing to the word or to the expectation.
    const bool alpha = masks[3] != 0;
    *expected = p;
    // Rows are always written bottom-up, since the height stays positive.
    const std::size_t stride = ((static_cast<std::size_t>(p.width) * bits + 31) / 32) * 4;
    for (int row = 0; row < p.height; ++row) {
        const int y = p.height - 1 - row;
        const std::size_t start = b.pixels.size();
        for (int x = 0; x < p.width; ++x) {
            const uint32_t v = p.at(x, y);
            uint32_t word = 0, want = 0;
            for (int c = 0; c < 4; ++c) {
                const uint32_t m = masks[static_cast<std::size_t>(c)];
                const int shiftIn = c == 0 ? 16 : c == 1 ? 8 : c == 2 ? 0 : 24;
                if (m == 0) continue;
                // Finds the channel's lowest set bit and the length of the run of ones from there:
                // 0x07E0 gives lo 5 and width 6. The continue above ensures the mask is not 0.
                int lo = 0;
                while (((m >> lo) & 1u) == 0) ++lo;
                int width = 0;
                while (lo + width < 32 && ((m >> (lo + width)) & 1u) != 0) ++width;
                // With the 5-6-5 masks, red 160 becomes sample 20 stored at bit 11, and the
                // expected red is (20 * 255 + 15) / 31 = 165.
                const uint32_t sample = sampleOf((v >> shiftIn) & 0xFFu, width);
                word |= sample << lo;
                want |= scaleBits(sample, width) << shiftIn;
            }
            // Without an alpha mask the decoder is expected to give opaque pixels.
            if (!alpha) want |= 0xFF000000u;
            expected->argb[static_cast<std::size_t>(y) * p.width + x] = want;
            if (bits == 16) put16le(b.pixels, word);
            else put32le(b.pixels, word);
        }
        while (b.pixels.size() - start < stride) b.pixels.push_back(0);
    }
    return bmpFrom(b);
}

// TGA: colour-mapped (8-bit indexes into a 24-bit map starting at entry 2), true colour 15, 16,
// 24, 32 bits, grey 8 bits; RLE packets over the file's pixel order. The rows are stored top row
// first whichever origin the header names (a reader leaves them as stored), and 5-bit channels
// read as v * 255 / 31 without rounding.
enum class TgaKind { Mapped, Rgb15, Rgb16Alpha, Rgb24, Rgb32, Grey };

inline Bytes tga(const Picture& p, TgaKind kind, bool rle, bool topOrigin, Picture* expected) {
    const int depth = kind == TgaKind::Mapped || kind == TgaKind::Grey ? 8
                      : kind == TgaKind::Rgb15                         ? 15
                      : kind == TgaKind::Rgb16Alpha                    ? 16
                      : kind == TgaKind::Rgb24                         ? 24
                                                                       : 32;
    // Image types 1 colour-mapped, 2 true colour and 3 grey, plus 8 for RLE.
    const int type = (kind == TgaKind::Mapped ? 1 : kind == TgaKind::Grey ? 3 : 2) + (rle ? 8 : 0);
    const std::vector<uint32_t>& map = testPalette();
    // The first byte 4 is the length of the image id, which is also how claimSize recognises these
    // files.
    Bytes out = {4, static_cast<uint8_t>(kind == TgaKind::Mapped ? 1 : 0), static_cast<uint8_t>(type)};
    // The colour map starts at entry 2 and holds the sixteen test colours as 24-bit entries.
    put16le(out, kind == TgaKind::Mapped ? 2 : 0);
    put16le(out, kind == TgaKind::Mapped ? static_cast<uint32_t>(map.size()) : 0);
    out.push_back(kind == TgaKind::Mapped ? 24 : 0);
    // x and y origin are 0.
    put16le(out, 0);
    put16le(out, 0);
    put16le(out, static_cast<uint32_t>(p.width));
    put16le(out, static_cast<uint32_t>(p.height));
    out.push_back(static_cast<uint8_t>(depth));
    const uint8_t alphaBits = kind == TgaKind::Rgb32 ? 8 : kind == TgaKind::Rgb16Alpha ? 1 : 0;
    // The low bits give the alpha bits per pixel (8, 1 or 0), and 0x20 marks a top-left origin.
    out.push_back(static_cast<uint8_t>(alphaBits | (topOrigin ? 0x20 : 0)));
    out.insert(out.end(), {'t', 'e', 's', 't'});  // the image id
    if (kind == TgaKind::Mapped) {
        const Bytes entries = paletteBytes(map, 3);
        out.insert(out.end(), entries.begin(), entries.end());
    }
    // Each pixel as the file stores it, in file order, and what it decodes to.
    std::vector<Bytes> stored;
    *expected = p;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const uint32_t v = p.at(x, y);
            const uint32_t a = v >> 24, r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
            Bytes px;
            uint32_t want = 0;
            switch (kind) {
            case TgaKind::Mapped: {
                // Index (x + 3y) % 16 into the map, stored as index + 2 because the map starts at
                // entry 2.
                const uint32_t index = static_cast<uint32_t>((x + y * 3) % static_cast<int>(map.size()));
                px.push_back(static_cast<uint8_t>(index + 2));
                want = map[index];
                break;
            }
            case TgaKind::Grey:
                px.push_back(static_cast<uint8_t>(g));
                want = argb(255, g, g, g);
                break;
            case TgaKind::Rgb15:
            case TgaKind::Rgb16Alpha: {
                // The top bit carries alpha only in the 16-bit kind and is set for alpha 128 or
                // more; 15-bit pixels are always opaque.
                const uint32_t on = kind == TgaKind::Rgb16Alpha && a >= 128 ? 1 : 0;
                put16le(px, (on << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
                // Truncating 5-bit scale: red 160 gives 20 * 255 / 31 = 164, one below the rounded
                // 165 of the BMP masks.
                want = argb(kind == TgaKind::Rgb15 || on ? 255 : 0, (r >> 3) * 255 / 31, (g >> 3) * 255 / 31,
                            (b >> 3) * 255 / 31);
                break;
            }
            case TgaKind::Rgb24:
                // B, G, R order; the little-endian 32-bit store below gives B, G, R, A.
                px = {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)};
                want = v | 0xFF000000u;
                break;
            case TgaKind::Rgb32:
                put32le(px, v);
                want = v;
                break;
            }
            expected->argb[static_cast<std::size_t>(y) * p.width + x] = want;
            stored.push_back(px);
        }
    }
    // stored holds every pixel in file order, so packets may run across row ends.
    std::size_t i = 0;
    while (i < stored.size()) {
        if (!rle) {
            out.insert(out.end(), stored[i].begin(), stored[i].end());
            ++i;
            continue;
        }
        // A run packet covers up to 128 equal pixels: header 0x80 | (count - 1), then the pixel
        // once.
        std::size_t same = 1;
        while (i + same < stored.size() && same < 128 && stored[i + same] == stored[i]) ++same;
        if (same > 1) {
            out.push_back(static_cast<uint8_t>(0x80 | (same - 1)));
            out.insert(out.end(), stored[i].begin(), stored[i].end());
            i += same;
            continue;
        }
        // A raw packet grows until it would take in the start of a repeat (the next two pixels
        // equal) or reaches 128; its header is count - 1, followed by the pixels. For A A B C C
        // this gives a run of 2, a raw packet of B and a run of 2.
        std::size_t n = 1;
        while (i + n < stored.size() && n < 128 && !(i + n + 1 < stored.size() && stored[i + n] == stored[i + n + 1])) ++n;
        out.push_back(static_cast<uint8_t>(n - 1));
        for (std::size_t k = 0; k < n; ++k) out.insert(out.end(), stored[i + k].begin(), stored[i + k].end());
        i += n;
    }
    return out;
}

// A picture whose colours come in runs that go on across rows (for the RLE kinds).
inline Picture runs(int width, int height) {
    Picture p{width, height, {}};
    const uint32_t colours[] = {argb(255, 255, 0, 0), argb(128, 0, 255, 0), argb(255, 0, 0, 255), argb(0, 200, 100, 50)};
    // The colour index steps every three pixels and moves one further on every seventh pixel,
    // giving runs of various lengths that carry on across rows; the colours include alpha 128 and
    // 0.
    for (int i = 0; i < width * height; ++i) p.argb.push_back(colours[(i / 3 + (i % 7 == 6 ? 1 : 0)) % 4]);
    return p;
}

// DDS: a header for a width x height top level and the given pixel format, then `data`.
inline Bytes ddsFrom(int width, int height, uint32_t formatFlags, uint32_t fourCC, uint32_t bits,
                     std::vector<uint32_t> masks, const Bytes& data, uint32_t mipmaps = 1) {
    Bytes out = {'D', 'D', 'S', ' '};
    // Header size 124, after the four-byte magic.
    put32le(out, 124);
    // Flags for caps, height, width and pixel format (0x1007), plus the mipmap-count flag 0x20000
    // when there is more than one level.
    put32le(out, 0x1007 | (mipmaps > 1 ? 0x20000u : 0u));
    put32le(out, static_cast<uint32_t>(height));
    put32le(out, static_cast<uint32_t>(width));
    // Pitch and depth are left 0.
    put32le(out, 0);
    put32le(out, 0);
    put32le(out, mipmaps);
    // Eleven reserved words.
    for (int i = 0; i < 11; ++i) put32le(out, 0);
    // The 32-byte pixel format block: size, flags, fourCC, bit count and four masks.
    put32le(out, 32);
    put32le(out, formatFlags);
    put32le(out, fourCC);
    put32le(out, bits);
    masks.resize(4, 0);
    for (uint32_t m : masks) put32le(out, m);
    // Caps 0x1000 marks a texture; the four words after it are the remaining caps words and a
    // reserved word.
    put32le(out, 0x1000);
    for (int i = 0; i < 4; ++i) put32le(out, 0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline Bytes ddsMasked(const Picture& p, int bits, std::vector<uint32_t> masks, Picture* expected) {
    // Flag 0x40 marks uncompressed RGB, and 0x1 adds alpha when an alpha mask is given.
    const uint32_t flags = 0x40 | (masks.size() > 3 && masks[3] != 0 ? 0x1u : 0u);
    Bytes data;
    *expected = p;
    std::vector<uint32_t> m = masks;
    m.resize(4, 0);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const uint32_t v = p.at(x, y);
            uint32_t word = 0, want = m[3] == 0 ? 0xFF000000u : 0u;
            for (int c = 0; c < 4; ++c) {
                const uint32_t mask = m[static_cast<std::size_t>(c)];
                if (mask == 0) continue;
                const int shiftIn = c == 0 ? 16 : c == 1 ? 8 : c == 2 ? 0 : 24;
                // The same bit-run search as bmpMasked: lowest set bit, then the width of the run
                // of ones.
                int lo = 0, width = 0;
                while (((mask >> lo) & 1u) == 0) ++lo;
                while (lo + width < 32 && ((mask >> (lo + width)) & 1u) != 0) ++width;
                const uint32_t sample = sampleOf((v >> shiftIn) & 0xFFu, width);
                word |= sample << lo;
                want |= scaleBits(sample, width) << shiftIn;
            }
            expected->argb[static_cast<std::size_t>(y) * p.width + x] = want;
            // Each pixel takes bits / 8 bytes, low byte first, with no row padding and the top row
            // first.
            for (int k = 0; k < bits / 8; ++k) data.push_back(static_cast<uint8_t>(word >> (8 * k)));
        }
    }
    data.insert(data.end(), 16, 0xEE);  // a second level, skipped
    // Two levels are announced, so the decoder must pass over the trailing 16 bytes.
    return ddsFrom(p.width, p.height, flags, 0, static_cast<uint32_t>(bits), masks, data, 2);
}

// DXT blocks over a width x height picture. Colours: white and blue end points (1/3 and 2/3 steps
// are exact), or in DXT1's three-colour blocks black and 132-red (a half step of 66) and
// transparent black. DXT3 alphas are explicit; DXT5 uses 252/0 (eight steps of 36) in even blocks
// and 0/250 (six steps of 50, with 0 and 255) in odd ones.
enum class Dxt { DXT1, DXT1ThreeColour, DXT3, DXT5 };

inline Bytes dds(Dxt kind, int width, int height, Picture* expected) {
    // Blocks are 4 x 4, rounded up: 6 x 5 takes 2 x 2 blocks, and pixels past the edge are encoded
    // but not expected.
    const int across = (width + 3) / 4, down = (height + 3) / 4;
    const uint32_t white = argb(255, 255, 255, 255), blue = argb(255, 0, 0, 255);
    // The last two colours are (2 * end0 + end1) / 3 and (end0 + 2 * end1) / 3, so red and green
    // 170 and 85, with blue 255 throughout.
    const uint32_t four[4] = {white, blue, argb(255, 170, 170, 255), argb(255, 85, 85, 255)};
    // 0x8000 has red field 16, which widened with its top bits repeated (16 << 3 | 16 >> 2) gives
    // 132; index 2 is the midpoint 66 and index 3 transparent black.
    const uint32_t three[4] = {argb(255, 0, 0, 0), argb(255, 132, 0, 0), argb(255, 66, 0, 0), 0};
    Bytes data;
    *expected = Picture{width, height, std::vector<uint32_t>(static_cast<std::size_t>(width) * height)};
    for (int by = 0; by < down; ++by) {
        for (int bx = 0; bx < across; ++bx) {
            const int blockNo = by * across + bx;
            uint32_t alphas[16];
            if (kind == Dxt::DXT3) {
                // Sixteen 4-bit alphas, two per byte, with the even pixel in the low nibble; the
                // expected alpha is the nibble times 17.
                for (int i = 0; i < 16; i += 2) data.push_back(static_cast<uint8_t>(((i + blockNo) % 16) | (((i + 1 + 2 * blockNo) % 16) << 4)));
                for (int i = 0; i < 16; ++i) alphas[i] = static_cast<uint32_t>(((i & 1) ? (i + 2 * blockNo) % 16 : (i + blockNo) % 16) * 17);
            } else if (kind == Dxt::DXT5) {
                const bool eight = blockNo % 2 == 0;
                // End points 252 over 0 select the eight-value table: 252, 0, then six values
                // stepping down by (252 - 0) / 7 = 36. The pair 0 and 250 selects the six-value
                // table, where indexes 6 and 7 mean 0 and 255.
                const uint32_t table8[8] = {252, 0, 216, 180, 144, 108, 72, 36};
                const uint32_t table6[8] = {0, 250, 50, 100, 150, 200, 0, 255};
                data.push_back(eight ? 252 : 0);
                data.push_back(eight ? 0 : 250);
                uint64_t bits = 0;
                for (int i = 0; i < 16; ++i) {
                    const uint32_t index = static_cast<uint32_t>((i * 5 + blockNo) % 8);
                    // Sixteen 3-bit indexes with pixel i at bit 3i, written out as six
                    // little-endian bytes.
                    bits |= static_cast<uint64_t>(index) << (3 * i);
                    alphas[i] = (eight ? table8 : table6)[index];
                }
                for (int k = 0; k < 6; ++k) data.push_back(static_cast<uint8_t>(bits >> (8 * k)));
            }
            const bool threeColour = kind == Dxt::DXT1ThreeColour;
            // 0xFFFF and 0x001F are white and blue in 5-6-5, and the first end point above the
            // second selects four colours; 0x0000 below 0x8000 selects three colours plus
            // transparency.
            put16le(data, threeColour ? 0x0000 : 0xFFFF);
            put16le(data, threeColour ? 0x8000 : 0x001F);
            uint32_t indexes = 0;
            for (int i = 0; i < 16; ++i) {
                // Two bits per pixel, pixel i at bit 2i, row by row within the block.
                const uint32_t index = static_cast<uint32_t>((i * 3 + blockNo * 5 + i / 4) % 4);
                indexes |= index << (2 * i);
                const int x = bx * 4 + i % 4, y = by * 4 + i / 4;
                if (x >= width || y >= height) continue;
                uint32_t colour = threeColour ? three[index] : four[index];
                // DXT3 and DXT5 keep the colour from the four-colour table and take alpha from the
                // alpha block.
                if (kind == Dxt::DXT3 || kind == Dxt::DXT5) colour = (colour & 0x00FFFFFFu) | (alphas[i] << 24);
                expected->argb[static_cast<std::size_t>(y) * width + x] = colour;
            }
            put32le(data, indexes);
        }
    }
    data.insert(data.end(), 8, 0x55);  // the next level, skipped
    const char* name = kind == Dxt::DXT3 ? "DXT3" : kind == Dxt::DXT5 ? "DXT5" : "DXT1";
    uint32_t code = 0;
    // Packs the four characters with the first in the low byte, the usual fourCC order, so the
    // name appears in the file as written.
    for (int i = 3; i >= 0; --i) code = (code << 8) | static_cast<uint8_t>(name[i]);
    // Flag 0x4 says the pixel format is given by its fourCC.
    return ddsFrom(width, height, 0x4, code, 0, {}, data, 2);
}

// PPM (colour) or PGM (the green channel) with samples of `maxval`, binary or text with comments.
// The picture's 8-bit values map to samples v * maxval / 255 where that is exact: pass maxval 255,
// 65535 (v * 257) or 15 with a picture of multiples of 17.
inline Bytes pnm(const Picture& p, bool colour, bool text, uint32_t maxval, Picture* expected) {
    // P3 and P6 are colour and P2 and P5 grey; the digit also selects text or binary samples.
    const char kind = colour ? (text ? '3' : '6') : (text ? '2' : '5');
    // Comment lines sit between the magic and the width and between the height and maxval, and a
    // reader must skip them.
    std::string head = std::string("P") + kind + "\n# made by the test\n" + std::to_string(p.width) + " " +
                       std::to_string(p.height) + "\n#another comment\n" + std::to_string(maxval) + "\n";
    Bytes out(head.begin(), head.end());
    *expected = p;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const uint32_t v = p.at(x, y);
            const uint32_t channels[3] = {(v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF};
            uint32_t want = 0xFF000000u;
            for (int c = 0; c < (colour ? 3 : 1); ++c) {
                const uint32_t eight = colour ? channels[c] : channels[1];
                // Truncating division, exact only in the cases listed above: 255 gives v, 65535
                // gives v * 257, and 15 with 17k gives k.
                const uint32_t sample = eight * maxval / 255;
                if (text) {
                    // Text samples are separated by spaces within a pixel, with a newline after
                    // each pixel's last channel.
                    const std::string number = std::to_string(sample) + (c == 2 || !colour ? "\n" : " ");
                    out.insert(out.end(), number.begin(), number.end());
                } else if (maxval > 255) {
                    // Samples above 255 take two bytes, high byte first.
                    out.push_back(static_cast<uint8_t>(sample >> 8));
                    out.push_back(static_cast<uint8_t>(sample));
                } else {
                    out.push_back(static_cast<uint8_t>(sample));
                }
                // Grey repeats the 8-bit value in all three channels; the expectation starts from
                // opaque alpha.
                want |= colour ? eight << (16 - 8 * c) : eight * 0x010101u;
            }
            expected->argb[static_cast<std::size_t>(y) * p.width + x] = want;
        }
    }
    return out;
}

// A picture whose channels are multiples of 17 (exact in 4-bit samples).
inline Picture steps(int width, int height) {
    Picture p{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        // i % 16, (7i) % 16 and (3i + 5) % 16 times 17 give values from 0 to 255 in steps of 17.
        p.argb.push_back(argb(255, static_cast<uint32_t>(i % 16) * 17, static_cast<uint32_t>((i * 7) % 16) * 17,
                              static_cast<uint32_t>((i * 3 + 5) % 16) * 17));
    }
    return p;
}

// CMYK JPEG of the picture with no black ink: with the APP14 colour marker (as libjpeg and print-oriented
// editors write it) the inks are stored inverted, without it plainly; YCCK is the inverted form transformed.
enum class InkJpeg { MarkedCMYK, PlainCMYK, YCCK };

inline Bytes jpegInks(const Picture& p, InkJpeg kind) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(p.width);
    cinfo.image_height = static_cast<JDIMENSION>(p.height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    // With YCCK the inverted inks are stored after a colour transform.
    if (kind == InkJpeg::YCCK) jpeg_set_colorspace(&cinfo, JCS_YCCK);
    // Without the Adobe marker the file carries no sign that the inks are inverted.
    if (kind == InkJpeg::PlainCMYK) cinfo.write_Adobe_marker = FALSE;
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // The marked CMYK and YCCK forms store inverted inks, and only the plain form stores inks as
    // they are.
    const bool inverted = kind != InkJpeg::PlainCMYK;
    Bytes row(static_cast<std::size_t>(p.width) * 4);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < p.width; ++x) {
            const uint32_t v = p.at(x, y);
            // Inks are 255 minus each channel, with K 0, so for the inverted forms the stored
            // value 255 - ink is the channel itself.
            const uint8_t inks[4] = {static_cast<uint8_t>(255 - ((v >> 16) & 0xFF)), static_cast<uint8_t>(255 - ((v >> 8) & 0xFF)),
                                     static_cast<uint8_t>(255 - (v & 0xFF)), 0};
            for (int c = 0; c < 4; ++c) row[static_cast<std::size_t>(x) * 4 + c] = inverted ? static_cast<uint8_t>(255 - inks[c]) : inks[c];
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

// ---- JNG ----

inline void pngChunk(Bytes& out, const char* type, const Bytes& data) {
    put32be(out, static_cast<uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length field.
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
    put32be(out, static_cast<uint32_t>(crc));
}

// A JNG of one JPEG stream: JHDR, JDAT, IEND.
inline Bytes jng(const Bytes& jpegBytes, int width, int height, bool grey) {
    // The JNG signature: 0x8B, the letters JNG, then the same line-ending check bytes as PNG.
    Bytes out = {0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes jhdr;
    put32be(jhdr, static_cast<uint32_t>(width));
    put32be(jhdr, static_cast<uint32_t>(height));
    // Colour type 8 is grey and 10 is colour.
    jhdr.push_back(grey ? 8 : 10);  // colour type
    jhdr.push_back(8);              // sample depth
    jhdr.push_back(8);              // compression: baseline JPEG
    jhdr.push_back(0);              // sequential
    jhdr.push_back(0);              // no alpha
    // Alpha compression, filter and interlace methods, all 0 when there is no alpha.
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
    // The length is big-endian at at, the type at at + 4, the data at at + 8 and the CRC right
    // after the data.
    const uint32_t length = (static_cast<uint32_t>(file[at]) << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
    const uLong crc = crc32(0L, file.data() + at + 4, 4 + length);
    set32be(file, at + 8 + length, static_cast<uint32_t>(crc));
}

// The same file claiming a picture of width x height in its header.
inline Bytes claimSize(Bytes file, uint32_t width, uint32_t height) {
    // A file too short for any header this rewrites comes back unchanged.
    if (file.size() < 24) return file;
    // The first byte tells every kind handled apart: 0x89 PNG, 0x8B JNG, 'B', 'D', 'P', 4, the DIB
    // header sizes and 0xFF for JPEG.
    if (file[0] == 0x89 || file[0] == 0x8B) {  // PNG or JNG: the first chunk is the header
        // After the 8-byte signature and the chunk's length and type, the header data starts at 16
        // with width then height; the CRC is rewritten so the chunk still checks.
        set32be(file, 16, width);
        set32be(file, 20, height);
        fixChunkCrc(file, 8);
    } else if (file[0] == 'B') {
        // Past the 14-byte file header and the 4-byte info size.
        set32le(file, 18, width);
        set32le(file, 22, height);
    } else if (file[0] == 'D') {  // DDS
        // DDS stores height before width, after the magic and two header words.
        set32le(file, 12, height);
        set32le(file, 16, width);
    } else if (file[0] == 'P') {  // PPM/PGM: the first two numbers of the text header
        // Starts past the two-character magic. Each round skips whitespace and whole comment lines
        // to the next number, replaces its digits with the new size and moves on, so the text may
        // change length.
        std::size_t at = 2;
        std::string head;
        for (int n = 0; n < 2; ++n) {
            while (at < file.size() && (file[at] == '#' || !std::isdigit(file[at]))) {
                if (file[at] == '#') {
                    while (at < file.size() && file[at] != '\n') ++at;
                } else {
                    ++at;
                }
            }
            std::size_t end = at;
            while (end < file.size() && std::isdigit(file[end])) ++end;
            const std::string number = std::to_string(n == 0 ? width : height);
            file.erase(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(end));
            file.insert(file.begin() + static_cast<std::ptrdiff_t>(at), number.begin(), number.end());
            at += number.size();
        }
    } else if (file[0] == 4) {  // the TGAs here: image id of 4 bytes; 16-bit sizes
        // TGA sizes are 16 bits at bytes 12 to 15, and larger values are clamped to 0xFFFF.
        file[12] = static_cast<uint8_t>(std::min<uint32_t>(width, 0xFFFF));
        file[13] = static_cast<uint8_t>(std::min<uint32_t>(width, 0xFFFF) >> 8);
        file[14] = static_cast<uint8_t>(std::min<uint32_t>(height, 0xFFFF));
        file[15] = static_cast<uint8_t>(std::min<uint32_t>(height, 0xFFFF) >> 8);
    } else if (file[0] == 12) {  // packed DIB, core header
        // The core header's sizes are 16 bits at bytes 4 to 7 and keep only their low 16 bits,
        // without clamping.
        file[4] = static_cast<uint8_t>(width);
        file[5] = static_cast<uint8_t>(width >> 8);
        file[6] = static_cast<uint8_t>(height);
        file[7] = static_cast<uint8_t>(height >> 8);
    } else if (file[0] == 40 || file[0] == 52 || file[0] == 56 || file[0] == 108 || file[0] == 124) {  // packed DIB
        set32le(file, 4, width);
        set32le(file, 8, height);
    } else if (file[0] == 0xFF) {  // JPEG: the frame header holds 16-bit sizes
        for (std::size_t i = 2; i + 9 < file.size(); ++i) {
            // Finds the first baseline (C0) or progressive (C2) frame marker. Past the marker, the
            // length and the precision byte, the height sits at +5 and the width at +7, both
            // big-endian and clamped to 0xFFFF.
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

// One decoder case: the file, the picture it holds and the largest channel difference allowed
// (0: exact; JPEG's loss otherwise).
struct Kind {
    std::string name;
    Bytes bytes;
    Picture expected;
    int tolerance;
};

// Every kind of BMP, DIB, TGA, DDS, PPM/PGM and ink JPEG the loader reads, each tiny.
inline std::vector<Kind> pictureKinds() {
    std::vector<Kind> list;
    // Each maker fills the expected picture while producing bytes; makers that capture locals by
    // reference are called at once inside add, so the locals outlive them.
    auto add = [&list](const std::string& name, auto make, int tolerance = 0) {
        Picture expected;
        Bytes bytes = make(&expected);
        list.push_back({name, std::move(bytes), std::move(expected), tolerance});
    };
    // A 5 x 3 picture with varying alpha, a 6 x 4 opaque one and a 7 x 4 one of runs for the RLE
    // kinds.
    const Picture colour = pattern(5, 3, true);
    const Picture opaque = pattern(6, 4, false);
    const Picture banded = runs(7, 4);

    add("bmp 1-bit", [](Picture* e) { return bmpIndexed(11, 3, 1, 40, false, e); });
    add("bmp 4-bit top-down", [](Picture* e) { return bmpIndexed(5, 4, 4, 40, true, e); });
    add("bmp 8-bit 124-byte header", [](Picture* e) { return bmpIndexed(5, 3, 8, 124, false, e); });
    add("bmp core 8-bit", [](Picture* e) { return bmpIndexed(6, 2, 8, 12, false, e); });
    add("bmp core 4-bit", [](Picture* e) { return bmpIndexed(3, 3, 4, 12, false, e); });
    add("bmp rle8 with a move", bmpRle8);
    add("bmp rle4", bmpRle4);
    // Compression 0 with no masks leaves the file to the 5-5-5 default.
    add("bmp 16-bit 5-5-5", [&](Picture* e) { return bmpMasked(colour, 16, 0, 40, {}, e); });
    add("bmp 16-bit 5-6-5", [&](Picture* e) { return bmpMasked(colour, 16, 3, 40, {0xF800, 0x07E0, 0x001F}, e); });
    // Compression 6 after a 40-byte header places all four masks right after that header.
    add("bmp 16-bit 4-4-4-4 alpha masks", [&](Picture* e) { return bmpMasked(colour, 16, 6, 40, {0x0F00, 0x00F0, 0x000F, 0xF000}, e); });
    add("packed dib 16-bit alpha masks 52-byte header",
        [&](Picture* e) { return bmpMasked(colour, 16, 6, 52, {0x0F00, 0x00F0, 0x000F, 0xF000}, e, false); });
    add("bmp 16-bit 1-5-5-5 56-byte header", [&](Picture* e) { return bmpMasked(colour, 16, 3, 56, {0x7C00, 0x03E0, 0x001F, 0x8000}, e); });
    // Ten-bit channels in 32 bits with no alpha mask, so alpha reads opaque.
    add("bmp 32-bit 52-byte header masks", [&](Picture* e) { return bmpMasked(colour, 32, 3, 52, {0x3FF00000, 0x000FFC00, 0x000003FF}, e); });
    // The masks put alpha in the low byte and the colours above it, an order a decoder can only
    // get right by reading them.
    add("bmp 32-bit 124-byte header alpha", [&](Picture* e) { return bmpMasked(colour, 32, 3, 124, {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF}, e); });
    add("packed dib 8-bit", [](Picture* e) { return bmpIndexed(7, 2, 8, 40, false, e, false); });
    add("packed dib core 1-bit", [](Picture* e) { return bmpIndexed(9, 2, 1, 12, false, e, false); });

    add("tga colour-mapped", [&](Picture* e) { return tga(colour, TgaKind::Mapped, false, false, e); });
    add("tga 15-bit", [&](Picture* e) { return tga(colour, TgaKind::Rgb15, false, false, e); });
    add("tga 16-bit alpha top", [&](Picture* e) { return tga(colour, TgaKind::Rgb16Alpha, false, true, e); });
    add("tga 24-bit top", [&](Picture* e) { return tga(colour, TgaKind::Rgb24, false, true, e); });
    add("tga 32-bit", [&](Picture* e) { return tga(colour, TgaKind::Rgb32, false, false, e); });
    add("tga grey", [&](Picture* e) { return tga(colour, TgaKind::Grey, false, false, e); });
    add("tga rle colour-mapped", [&](Picture* e) { return tga(banded, TgaKind::Mapped, true, true, e); });
    add("tga rle 16-bit", [&](Picture* e) { return tga(banded, TgaKind::Rgb16Alpha, true, false, e); });
    add("tga rle 24-bit", [&](Picture* e) { return tga(banded, TgaKind::Rgb24, true, false, e); });
    add("tga rle 32-bit top", [&](Picture* e) { return tga(banded, TgaKind::Rgb32, true, true, e); });
    add("tga rle grey", [&](Picture* e) { return tga(banded, TgaKind::Grey, true, false, e); });

    add("dds 16-bit 5-6-5", [&](Picture* e) { return ddsMasked(colour, 16, {0xF800, 0x07E0, 0x001F}, e); });
    add("dds 16-bit 1-5-5-5", [&](Picture* e) { return ddsMasked(colour, 16, {0x7C00, 0x03E0, 0x001F, 0x8000}, e); });
    add("dds 24-bit", [&](Picture* e) { return ddsMasked(colour, 24, {0xFF0000, 0x00FF00, 0x0000FF}, e); });
    add("dds 32-bit argb", [&](Picture* e) { return ddsMasked(colour, 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, e); });
    add("dds 32-bit xbgr", [&](Picture* e) { return ddsMasked(colour, 32, {0x000000FF, 0x0000FF00, 0x00FF0000}, e); });
    add("dds dxt1", [](Picture* e) { return dds(Dxt::DXT1, 6, 5, e); });
    add("dds dxt1 three colours", [](Picture* e) { return dds(Dxt::DXT1ThreeColour, 5, 6, e); });
    add("dds dxt3", [](Picture* e) { return dds(Dxt::DXT3, 8, 4, e); });
    add("dds dxt5", [](Picture* e) { return dds(Dxt::DXT5, 9, 7, e); });

    add("ppm binary", [&](Picture* e) { return pnm(opaque, true, false, 255, e); });
    add("ppm text", [&](Picture* e) { return pnm(opaque, true, true, 255, e); });
    add("ppm binary 16-bit", [&](Picture* e) { return pnm(opaque, true, false, 65535, e); });
    // steps gives multiples of 17, which are exact at maxval 15.
    add("pgm binary 4-bit", [](Picture* e) { return pnm(steps(5, 3), false, false, 15, e); });
    add("pgm text 16-bit", [&](Picture* e) { return pnm(opaque, false, true, 65535, e); });
    add("pgm text of single digits without a last newline", [](Picture* e) {
        Picture levels{5, 3, {}};
        for (uint32_t i = 0; i < 15; ++i) levels.argb.push_back(argb(255, 0, 85 * (i % 4), 0));
        // With maxval 3 the green levels 0, 85, 170 and 255 become the single-digit samples 0 to
        // 3; dropping the final newline leaves the last number at the very end of the file.
        Bytes b = pnm(levels, false, true, 3, e);
        b.pop_back();
        return b;
    });

    const Picture photo = pattern(32, 24, false);
    // The expectation is the source picture itself, with a tolerance of 10 per channel for JPEG's
    // loss.
    add("jpeg cmyk app14", [&](Picture* e) { *e = photo; return jpegInks(photo, InkJpeg::MarkedCMYK); }, 10);
    add("jpeg cmyk plain", [&](Picture* e) { *e = photo; return jpegInks(photo, InkJpeg::PlainCMYK); }, 10);
    add("jpeg ycck", [&](Picture* e) { *e = photo; return jpegInks(photo, InkJpeg::YCCK); }, 10);
    return list;
}

// Returns false when the file cannot be opened, the write is short or closing fails; an empty
// vector writes nothing and succeeds if the close does.
inline bool writeFile(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace fixtures
