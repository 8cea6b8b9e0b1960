/*
 * Turns canvases and float samples into JPEG, JNG, WAV, Ogg Vorbis, header-only Flash and Ogg
 * Theora files. Small helpers append big- or little-endian integers, PNG-family chunks and
 * most-significant-first bit fields to byte vectors, and the writers build a whole file in memory
 * before handing it to writeBytes. encodeJng wraps encodeJpeg's stream in chunks. writeOggVorbis
 * is the exception: libsndfile writes the file itself, which is then read back, has its serial
 * number replaced by setOggSerial, and is written over, so that order of steps must hold.
 */
#include "demogen_media.h"

#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>
#include <ogg/ogg.h>
#include <sndfile.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "demogen.h"

namespace demogen {

namespace {

// Most significant byte first: 0x01020304 appends 01 02 03 04.
void put32be(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Least significant byte first, as RIFF wants: 16 appends 10 00 00 00.
void put32le(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void put16le(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// A chunk of the PNG family: length, type, data and the CRC of type and data.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32be(out, static_cast<uint32_t>(data.size()));
    // The offset is kept rather than a pointer, because the inserts below may reallocate `out`;
    // the CRC's pointer is taken only after them.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and data but not the length field.
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
    put32be(out, static_cast<uint32_t>(crc));
}

// Bits written from the most significant one down, as the Flash header's rectangle wants them.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : m_out(out) {}
    // m_used counts the bits already filled in the last byte, so a fresh zero byte is pushed only
    // when it is 0. put(5, 5) gives 00101, leaving byte 0x28 with m_used at 5.
    void put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (m_used == 0) m_out.push_back(0);
            if ((value >> i) & 1u) m_out.back() |= static_cast<uint8_t>(0x80u >> m_used);
            m_used = (m_used + 1) % 8;
        }
    }

private:
    std::vector<uint8_t>& m_out;
    int m_used = 0;
};

bool readBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Reads the whole file; an empty file gives an empty vector and true.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        error = "cannot write " + path;
        return false;
    }
    // An empty vector skips fwrite, and the result of fclose is checked too, since buffered data
    // may fail to reach the file only when it is closed.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

std::vector<uint8_t> encodeJpeg(const Canvas& canvas, int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and sets `size`, both known only after
    // jpeg_finish_compress; the bytes are copied out before the buffer is freed.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(canvas.width());
    cinfo.image_height = static_cast<JDIMENSION>(canvas.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // The canvas holds four bytes per pixel (RGBA); each row is repacked into three, dropping
    // alpha.
    std::vector<uint8_t> row(static_cast<std::size_t>(canvas.width()) * 3);
    const std::vector<uint8_t>& pixels = canvas.pixels();
    while (cinfo.next_scanline < cinfo.image_height) {
        const std::size_t y = cinfo.next_scanline;
        for (std::size_t x = 0; x < static_cast<std::size_t>(canvas.width()); ++x) {
            // For width 1024, pixel (2, 1) starts at (1 × 1024 + 2) × 4 = 4104.
            const std::size_t at = (y * static_cast<std::size_t>(canvas.width()) + x) * 4;
            row[x * 3] = pixels[at];
            row[x * 3 + 1] = pixels[at + 1];
            row[x * 3 + 2] = pixels[at + 2];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

bool writeJpeg(const std::string& path, const Canvas& canvas, int quality, std::string& error) {
    return writeBytes(path, encodeJpeg(canvas, quality), error);
}

std::vector<uint8_t> encodeJng(const Canvas& canvas, int quality) {
    // The eight-byte JNG signature.
    std::vector<uint8_t> out = {0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    put32be(header, static_cast<uint32_t>(canvas.width()));
    put32be(header, static_cast<uint32_t>(canvas.height()));
    header.push_back(10);  // colour type: colour, no alpha
    header.push_back(8);   // sample depth
    header.push_back(8);   // compression: baseline JPEG
    header.push_back(0);   // interlace: sequential
    header.push_back(0);   // alpha sample depth: no alpha
    header.push_back(0);   // alpha compression
    header.push_back(0);   // alpha filter
    header.push_back(0);   // alpha interlace
    chunk(out, "JHDR", header);
    chunk(out, "JDAT", encodeJpeg(canvas, quality));
    chunk(out, "IEND", {});
    return out;
}

bool writeJng(const std::string& path, const Canvas& canvas, int quality, std::string& error) {
    return writeBytes(path, encodeJng(canvas, quality), error);
}

bool writeWav(const std::string& path, const std::vector<float>& samples, int rate, std::string& error) {
    const uint32_t count = static_cast<uint32_t>(samples.size());
    std::vector<uint8_t> bytes;
    const auto tag = [&bytes](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size counts everything after this field: 36 header bytes plus the data, so 1000
    // samples give 2036.
    put32le(bytes, 36 + count * 2);
    tag("WAVE");
    tag("fmt ");
    put32le(bytes, 16);
    put16le(bytes, 1);  // PCM
    put16le(bytes, 1);  // mono
    put32le(bytes, static_cast<uint32_t>(rate));
    // Byte rate and then block align: two bytes per mono 16-bit sample.
    put32le(bytes, static_cast<uint32_t>(rate) * 2);
    put16le(bytes, 2);
    put16le(bytes, 16);
    tag("data");
    put32le(bytes, count * 2);
    for (float v : samples) {
        // 1.0 becomes 32767 and -1.0 becomes -32767; 0.5 gives 16383.5, which lround takes to
        // 16384. The int16_t cast keeps negative values in two's complement.
        const long s = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        put16le(bytes, static_cast<uint16_t>(static_cast<int16_t>(s)));
    }
    return writeBytes(path, bytes, error);
}

bool setOggSerial(std::vector<uint8_t>& ogg, uint32_t serial) {
    // An empty vector has no pages and gives true.
    std::size_t at = 0;
    while (at < ogg.size()) {
        // Each page starts with "OggS" and a 27-byte header whose last byte is the count of lacing
        // values that follow.
        if (ogg.size() - at < 27 || ogg[at] != 'O' || ogg[at + 1] != 'g' || ogg[at + 2] != 'g' || ogg[at + 3] != 'S') {
            return false;
        }
        const std::size_t segments = ogg[at + 26];
        if (ogg.size() - at < 27 + segments) return false;
        std::size_t body = 0;
        // The lacing values add up to the body length.
        for (std::size_t i = 0; i < segments; ++i) body += ogg[at + 27 + i];
        const std::size_t headerLength = 27 + segments;
        // Cannot wrap, because the check above ensures at least headerLength bytes remain.
        if (ogg.size() - at - headerLength < body) return false;
        // The serial number sits little-endian at offset 14 of the page header. libogg then
        // recomputes the page's checksum over the header and body in place.
        for (int i = 0; i < 4; ++i) ogg[at + 14 + i] = static_cast<uint8_t>(serial >> (8 * i));
        ogg_page page;
        page.header = ogg.data() + at;
        page.header_len = static_cast<long>(headerLength);
        page.body = ogg.data() + at + headerLength;
        page.body_len = static_cast<long>(body);
        ogg_page_checksum_set(&page);
        at += headerLength + body;
    }
    return true;
}

bool writeOggVorbis(const std::string& path, const std::vector<float>& samples, int rate, double quality,
                    std::string& error) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    // The Vorbis quality is set before any samples are written.
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    const sf_count_t count = static_cast<sf_count_t>(samples.size());
    const bool wrote = sf_write_float(file, samples.data(), count) == count;
    if (sf_close(file) != 0 || !wrote) {
        error = "cannot write " + path;
        return false;
    }
    std::vector<uint8_t> bytes;
    // The file is read back only after sf_close, so every page is complete.
    if (!readBytes(path, bytes) || !setOggSerial(bytes, 0x5A3E7A00u)) {
        error = "cannot read back " + path;
        return false;
    }
    return writeBytes(path, bytes, error);
}

std::vector<uint8_t> encodeSwfHeaderOnly(int width, int height, int framesPerSecond, int frameCount) {
    // Uncompressed signature and version 10; the four zero bytes hold the file length, filled in
    // at the end.
    std::vector<uint8_t> out = {'F', 'W', 'S', 10, 0, 0, 0, 0};
    // The frame rectangle in twips: x 0 .. width × 20, y 0 .. height × 20, all with one bit count.
    const uint32_t xMax = static_cast<uint32_t>(width) * 20u, yMax = static_cast<uint32_t>(height) * 20u;
    int bits = 1;  // signed fields: one bit more than the largest value needs
    while ((std::max(xMax, yMax) >> (bits - 1)) != 0) ++bits;
    BitWriter writer(out);
    writer.put(static_cast<uint32_t>(bits), 5);
    writer.put(0, bits);
    writer.put(xMax, bits);
    writer.put(0, bits);
    writer.put(yMax, bits);
    // The frame rate in 8.8 fixed point: 12 becomes 0x0C00, written as 00 0C.
    put16le(out, static_cast<uint16_t>(framesPerSecond << 8));
    put16le(out, static_cast<uint16_t>(frameCount));
    put16le(out, 0);  // End tag
    // The length counts the whole file, header included.
    const uint32_t length = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) out[4 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
    return out;
}

bool writeTheora(const std::string& path, const theora::Format& format, int frames, const theora::Fill& fill,
                 std::string& error) {
    const theora::Clip clip = theora::encode(format, frames, fill);
    // A clip without frame packets counts as a failed encode, and nothing is written.
    if (clip.framePackets.empty()) {
        error = "cannot encode " + path;
        return false;
    }
    return writeBytes(path, clip.ogg, error);
}

}  // namespace demogen
