/*
 * Reads a Flash movie's header (plain, or zlib-compressed by its first 21 body bytes) to get its
 * size, frame rate and frame count, then plays it on a clock. Time is kept as seconds in m_time.
 * Every query first calls advance, which adds the counter time since the last stamp only while the
 * player runs, then wraps or ends at the movie's length. Every live player is kept in
 * g_flashPlayers. One pause listener shared by them all forwards the application's pause to each
 * player's counted pause, and the last player to go removes it.
 */
#include "video/a_flash_player.h"

#include <zlib.h>

#include <cmath>
#include <string>

#include "a_application.h"
#include "platform/pf_time.h"
#include "util/a_file.h"
#include "util/a_payload.h"

// Players add themselves in their constructor and remove themselves in their destructor; pauseAll
// walks this set.
std::set<aFlashPlayer*> g_flashPlayers;

namespace {

// A header is 8 bytes of signature, version and length, then at most 17 bytes of frame rectangle
// (5 + 4 × 31 bits) and 4 bytes of frame rate and count.
constexpr std::size_t kFixedPart = 8;
// For a compressed movie, only these 21 bytes after the fixed 8 are inflated: enough for the
// widest rectangle plus rate and count.
constexpr std::size_t kMaxBody = 17 + 4;
constexpr float kDefaultFrameRate = 12.0f;

// Bits from the most significant one down, never past the end.
class BitCursor {
public:
    BitCursor(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    // Each bit is checked against the size before it is read, so a cut-short body gives false
    // instead of reading past the end.
    bool readUnsigned(int count, uint32_t& value) {
        value = 0;
        for (int i = 0; i < count; ++i) {
            const std::size_t byte = m_bit >> 3;
            if (byte >= m_size) {
                return false;
            }
            value = (value << 1) | ((m_data[byte] >> (7 - (m_bit & 7))) & 1u);
            ++m_bit;
        }
        return true;
    }

    bool readSigned(int count, int32_t& value) {
        uint32_t raw = 0;
        if (!readUnsigned(count, raw)) {
            return false;
        }
        // The top bit of the field is the sign. With 5 bits, for example 11111, the mask extends
        // it to -1. A count of 0 reads nothing and gives 0.
        if (count > 0 && (raw & (1u << (count - 1))) != 0) {
            raw |= ~((count >= 32) ? 0u : ((1u << count) - 1u));  // sign-extend
        }
        value = static_cast<int32_t>(raw);
        return true;
    }

    // The byte after the last bit read.
    std::size_t bytePosition() const { return (m_bit + 7) >> 3; }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_bit = 0;
};

// The frame rectangle, frame rate and frame count from the body that follows the first 8 bytes.
bool readBody(const uint8_t* body, std::size_t size, aSwfHeader& header) {
    BitCursor bits(body, size);
    uint32_t fieldBits = 0;
    if (!bits.readUnsigned(5, fieldBits)) {
        return false;
    }
    // The 5-bit field width is at most 31. For a width of 15, the rectangle ends at bit 65, so
    // bytePosition is (65 + 7) >> 3 = 9; rate and count take bytes 9 to 12, and size must be at
    // least 13.
    const int n = static_cast<int>(fieldBits);
    if (!bits.readSigned(n, header.xMin) || !bits.readSigned(n, header.xMax) || !bits.readSigned(n, header.yMin) ||
        !bits.readSigned(n, header.yMax)) {
        return false;
    }
    const std::size_t pos = bits.bytePosition();
    if (size < pos + 4) {
        return false;
    }
    const uint16_t rate = payload_getU16(body + pos);
    // The rate is fixed-point with 8 fraction bits: a raw value of 3072 gives 12.0 frames per
    // second.
    header.frameRate = static_cast<float>(rate) / 256.0f;
    header.frameCount = payload_getU16(body + pos + 2);
    // Coordinates are in twentieths, so xMin 0 and xMax 12800 give a width of 640. The difference
    // is taken in 64 bits so that it cannot overflow.
    header.width = static_cast<int>((static_cast<int64_t>(header.xMax) - header.xMin) / 20);
    header.height = static_cast<int>((static_cast<int64_t>(header.yMax) - header.yMin) / 20);
    return true;
}

// Inflates the start of a zlib stream into out (at most outSize bytes); the number of bytes produced.
std::size_t inflateStart(const uint8_t* data, std::size_t size, uint8_t* out, std::size_t outSize) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return 0;
    }
    stream.next_in = const_cast<Bytef*>(data);
    // zlib takes a 32-bit count of input bytes, so a larger input is capped there; only the start
    // is needed anyway.
    stream.avail_in = static_cast<uInt>(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size);
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(outSize);
    // The loop ends once out is full, or as soon as inflate returns anything but Z_OK. Stream end,
    // bad data and lack of progress all stop it, and the bytes produced so far are kept.
    while (stream.avail_out > 0) {
        const int result = inflate(&stream, Z_SYNC_FLUSH);
        if (result != Z_OK) {
            break;  // end of stream, damaged data or no more input
        }
    }
    const std::size_t produced = outSize - stream.avail_out;
    inflateEnd(&stream);
    return produced;
}

void logWithPath(const char* text, const char* path) {
    std::string line = "aFlashPlayer::load(). ";
    line += text;
    line += ": ";
    line += path ? path : "";
    log_puts(line.c_str());
}

void onApplicationPaused(bool paused, void*) {
    aFlashPlayer::pauseAll(paused);
}

}  // namespace

bool swf_readHeader(const uint8_t* data, std::size_t size, aSwfHeader& header, const char** error) {
    header = aSwfHeader{};
    const char* unused = nullptr;
    // why refers either to the caller's pointer or to a local one, so each failure below sets it
    // without checking error for null.
    const char*& why = error ? *error : unused;
    why = nullptr;
    if (data == nullptr || size < 3) {
        why = "Movie header is cut short";
        return false;
    }
    if (data[1] != 'W' || data[2] != 'S' || (data[0] != 'F' && data[0] != 'C' && data[0] != 'Z')) {
        why = "Unknown movie format";
        return false;
    }
    header.signature = static_cast<char>(data[0]);
    if (header.signature == 'Z') {
        why = "LZMA-compressed movies are not supported";
        return false;
    }
    if (size < kFixedPart) {
        why = "Movie header is cut short";
        return false;
    }
    header.version = data[3];
    header.fileLength = payload_getU32(data + 4);
    bool ok = false;
    if (header.signature == 'F') {
        ok = readBody(data + kFixedPart, size - kFixedPart, header);
    } else {
        // Inflating fills at most kMaxBody bytes; readBody then sees only what was produced and
        // fails if that is too short.
        uint8_t body[kMaxBody];
        const std::size_t produced = inflateStart(data + kFixedPart, size - kFixedPart, body, sizeof(body));
        ok = readBody(body, produced, header);
    }
    if (!ok) {
        why = "Movie header is cut short";
        return false;
    }
    return true;
}

aFlashPlayer::aFlashPlayer() {
    if (g_application == nullptr) {
        log_puts("aFlashPlayer. Error, aApplication object not created!");
    } else {
        m_graphServer = g_application->getGraphServer();
        if (m_graphServer == nullptr) {
            log_puts("aFlashPlayer. Error, aGraphServer object not created!");
        }
        // One listener for all players, with whichever application object is current.
        g_application->removePauseListener(&onApplicationPaused, nullptr);
        g_application->addPauseListener(&onApplicationPaused, nullptr);
    }
    g_flashPlayers.insert(this);
}

aFlashPlayer::~aFlashPlayer() {
    g_flashPlayers.erase(this);
    // The listener is removed only when the last player goes, as all players share it.
    if (g_flashPlayers.empty() && g_application != nullptr) {
        g_application->removePauseListener(&onApplicationPaused, nullptr);
    }
}

bool aFlashPlayer::load(const char* path, int width, int height) {
    // Read whole through the file layer: a movie inside an archive needs no copy on disk.
    aFileBuffer movie(path);
    if (movie.getData() == nullptr) {
        logWithPath("Cannot read movie", path);
        return false;
    }
    return loadFromMemory(movie.getData(), movie.getSize(), width, height, path);
}

bool aFlashPlayer::loadFromMemory(const uint8_t* data, std::size_t size, int width, int height, const char* name) {
    aSwfHeader header;
    const char* error = nullptr;
    if (!swf_readHeader(data, size, header, &error)) {
        logWithPath(error, name);
        return false;
    }
    if (header.frameCount == 0) {
        logWithPath("Movie has no frames", name);
        return false;
    }
    float rate = header.frameRate;
    // A rate field of 0 would make the movie's length infinite, so 12 frames per second is used
    // instead.
    if (rate <= 0.0f) {
        logWithPath("Movie frame rate is 0, playing at 12 frames per second", name);
        rate = kDefaultFrameRate;
    }
    m_movieWidth = header.width;
    m_movieHeight = header.height;
    m_frameCount = header.frameCount;
    m_frameRate = rate;
    m_started = false;
    m_ended = false;
    m_time = 0.0;
    // The stamp starts at load, so time before play is not added later.
    m_stamp = platform::counter();
    m_renderedFrame = -1;
    setSize(width, height);
    return true;
}

void aFlashPlayer::setSize(int width, int height) {
    m_width = width;
    m_height = height;
    createBuffer();
}

bool aFlashPlayer::createBuffer() {
    return true;
}

void aFlashPlayer::draw(float, float, const aRect&, uint32_t, const aVector2*, float, const aVector2*) {
    const int frame = getCurrentFrame();
    if (frame != m_renderedFrame) {
        m_renderedFrame = frame;  // a drawing player would render the frame here
    }
}

void aFlashPlayer::advance() {
    const uint64_t now = platform::counter();
    if (running()) {
        const uint64_t frequency = platform::counterFrequency();
        // A counter that did not move forward, or a zero frequency, adds no time.
        if (now > m_stamp && frequency > 0) {
            m_time += static_cast<double>(now - m_stamp) / static_cast<double>(frequency);
        }
        // The length in seconds: 24 frames at 12 per second take 2.0 seconds. A time of 2.5
        // becomes 0.5 when looping; without looping, it becomes 2.0 and the movie ends.
        const double length = static_cast<double>(m_frameCount) / m_frameRate;
        if (m_time >= length) {
            if (m_loop) {
                m_time = std::fmod(m_time, length);
            } else {
                m_time = length;
                m_ended = true;
            }
        }
    }
    // The stamp moves even while the player is not running, so paused time is never counted when
    // it runs again.
    m_stamp = now;
}

int aFlashPlayer::getCurrentFrame() {
    if (m_frameCount <= 0) {
        return 0;
    }
    advance();
    // At the non-looping end, m_time * m_frameRate equals the frame count (24 in the example), so
    // the result is held at the last frame, 23.
    const double frame = std::floor(m_time * m_frameRate);
    const double last = static_cast<double>(m_frameCount - 1);
    return static_cast<int>(frame < last ? frame : last);
}

void aFlashPlayer::play() {
    advance();
    m_started = true;
    // Playing clears every pending pause. advance runs first, so the time before this call is
    // judged by the old state.
    m_pauseCount = 0;
}

void aFlashPlayer::pause(bool paused) {
    advance();
    if (paused) {
        // Pauses nest: two pause(true) calls need two pause(false) calls. Extra resumes stop at 0.
        ++m_pauseCount;
    } else if (m_pauseCount > 0) {
        --m_pauseCount;
    }
}

bool aFlashPlayer::isPlaying() {
    advance();
    return running();
}

void aFlashPlayer::setLoop(bool loop) {
    advance();
    m_loop = loop;
}

void aFlashPlayer::pauseAll(bool paused) {
    // Each registered player receives the same pause or resume, adding to or taking from its own
    // count.
    for (aFlashPlayer* player : g_flashPlayers) {
        player->pause(paused);
    }
}
