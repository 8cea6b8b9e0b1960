/*
 * Five callbacks give libsndfile's virtual I/O a file held in memory: each receives the same
 * MemFile through the user pointer, reads and writes copy at its pos and advance it, seek and tell
 * move and report pos, and length is the vector's size. memoryIo packs them in the order
 * SF_VIRTUAL_IO declares, so sf_open_virtual can write a sound into the bytes and the same bytes
 * can then be decoded.
 */
#pragma once

// A sound file in memory for libsndfile's virtual I/O: benchmarks write their test sounds into one
// and decode them from it.

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace benchsound {

struct MemFile {
    std::vector<uint8_t> bytes;
    sf_count_t pos = 0;
};

inline sf_count_t memLength(void* u) { return static_cast<sf_count_t>(static_cast<MemFile*>(u)->bytes.size()); }

inline sf_count_t memSeek(sf_count_t o, int w, void* u) {
    auto* f = static_cast<MemFile*>(u);
    f->pos = (w == SEEK_SET ? 0 : w == SEEK_CUR ? f->pos : static_cast<sf_count_t>(f->bytes.size())) + o;
    return f->pos;
}

// The copy is clamped to the bytes left after pos, so a read at the end returns fewer bytes than
// asked, or zero.
inline sf_count_t memRead(void* out, sf_count_t n, void* u) {
    auto* f = static_cast<MemFile*>(u);
    const sf_count_t k =
        std::max<sf_count_t>(0, std::min<sf_count_t>(n, static_cast<sf_count_t>(f->bytes.size()) - f->pos));
    std::memcpy(out, f->bytes.data() + f->pos, static_cast<size_t>(k));
    f->pos += k;
    return k;
}

inline sf_count_t memWrite(const void* in, sf_count_t n, void* u) {
    auto* f = static_cast<MemFile*>(u);
    // A write that runs past the end grows the vector first; after a seek beyond the end, the gap
    // is filled with zero bytes.
    if (f->pos + n > static_cast<sf_count_t>(f->bytes.size())) {
        f->bytes.resize(static_cast<size_t>(f->pos + n));
    }
    std::memcpy(f->bytes.data() + f->pos, in, static_cast<size_t>(n));
    f->pos += n;
    return n;
}

inline sf_count_t memTell(void* u) { return static_cast<MemFile*>(u)->pos; }

inline SF_VIRTUAL_IO memoryIo() { return {memLength, memSeek, memRead, memWrite, memTell}; }

}  // namespace benchsound
