/*
 * Builds a ZIP archive in memory from a list of named members, and can write it to a file. For
 * each member, build writes a local header, then the name, then the body, stored as is or
 * raw-deflated. At the same time it collects the matching central directory entry in a second
 * buffer, which records where that local header starts. After the last member it appends the whole
 * central directory and the end record that points back to it. Every number goes out little-endian
 * through put16 and put32.
 */
#pragma once

// A tiny ZIP writer for tests: stored or deflated members, no extras.

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace ziptest {

struct Member {
    std::string name;
    std::string data;
    bool deflated = true;
};

// Keeps only the low 16 bits, low byte first, so a name length or member count above 65535 wraps.
inline void put16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Negative window bits make zlib produce raw deflate data, with no zlib header or checksum, as a
// ZIP member holds it. The buffer is sized from deflateBound plus slack so that a single Z_FINISH
// call ends the stream, and it is then trimmed to total_out.
inline std::string deflateRaw(const std::string& data) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline std::string build(const std::vector<Member>& members) {
    std::string out, central;
    for (const Member& m : members) {
        // The CRC and the uncompressed size describe the original data; the compressed size
        // describes the body actually written after the name.
        const uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size())));
        const std::string body = m.deflated ? deflateRaw(m.data) : m.data;
        // Taken before the local header is written, this is the position the central directory
        // entry stores for the member.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        const uint32_t method = m.deflated ? 8 : 0;
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        put16(out, method);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, crc);
        put32(out, static_cast<uint32_t>(body.size()));
        put32(out, static_cast<uint32_t>(m.data.size()));
        put16(out, static_cast<uint32_t>(m.name.size()));
        put16(out, 0);
        out += m.name;
        out += body;

        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0);
        put16(central, method);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, static_cast<uint32_t>(body.size()));
        put32(central, static_cast<uint32_t>(m.data.size()));
        put16(central, static_cast<uint32_t>(m.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, offset);
        central += m.name;
    }
    // The central directory begins right after the last member body; the end record gives its
    // entry count (for this disk and in total), its size and this start offset.
    const uint32_t centralOffset = static_cast<uint32_t>(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<uint32_t>(members.size()));
    put16(out, static_cast<uint32_t>(members.size()));
    put32(out, static_cast<uint32_t>(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

inline void write(const std::string& path, const std::vector<Member>& members) {
    // Writes the finished archive in one piece; a failure to open or write the file is not
    // reported.
    std::ofstream(path, std::ios::binary) << build(members);
}

}  // namespace ziptest
