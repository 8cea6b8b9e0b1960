#include "util/a_log.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>

#include "platform/pf_crash.h"
#include "geom/a_rect.h"
#include "util/a_saturate.h"
#include "util/a_timer.h"

FILE* g_logFile = nullptr;

namespace {

// Time stamps count from program start: this clock is built with the static objects, never reset.
aTimer& logClock() {
    static aTimer clock(false);
    return clock;
}
const aTimer& g_logClockAtStart = logClock();

std::mutex g_logMutex;
// One line as written: the stamp and its tab, the message (at most A_LOG_MESSAGE_SIZE - 1
// characters), the line break and a terminator.
constexpr std::size_t kStampRoom = 24;
char g_line[kStampRoom + A_LOG_MESSAGE_SIZE + 1];
char* const g_message = g_line + kStampRoom;
char g_location[300];
std::string* g_capture = nullptr;
// The open log's descriptor, for the crash handler's line, and that line's own buffer (the crashed
// thread may be in the middle of g_line).
std::atomic<int> g_logFd{-1};
char g_signalLine[kStampRoom + A_LOG_MESSAGE_SIZE + 1];

// Writes the message already in g_message (length bytes) as one stamped line.
int writeLine(std::size_t length) {
    char stamp[kStampRoom];
    const float seconds = logClock().GetElapsedSec();
    const uint32_t ms = logClock().GetElapsedMs();
    log_formatStamp(stamp, sizeof(stamp) - 1, seconds, ms);
    const std::size_t stampLength = std::strlen(stamp);
    char* const start = g_message - stampLength - 1;
    std::memcpy(start, stamp, stampLength);
    g_message[-1] = '\t';
    g_message[length] = '\n';
    const std::size_t total = stampLength + 1 + length + 1;
    if (g_capture != nullptr) {
        g_capture->append(start, total);
    }
    if (g_logFile == nullptr) {
        return 0;
    }
    fwrite_unlocked(start, 1, total, g_logFile);
    return fflush_unlocked(g_logFile);
}

int writeLine(const char* text) {
    const std::size_t length = std::min(std::strlen(text), A_LOG_MESSAGE_SIZE - 1);
    std::memmove(g_message, text, length);
    return writeLine(length);
}

bool logging() {
    return g_logFile != nullptr || g_capture != nullptr;
}

}  // namespace

bool log_open(const char* realPath) {
    std::lock_guard lock(g_logMutex);
    if (g_logFile != nullptr) {
        std::fclose(g_logFile);
        g_logFile = nullptr;
    }
    FILE* f = std::fopen(realPath, "a+");
    if (f == nullptr) {
        return false;
    }
    std::fseek(f, 0, SEEK_END);
    if (std::ftell(f) > A_LOG_MAX_START_SIZE) {
        std::fclose(f);
        f = std::fopen(realPath, "w+");
        if (f == nullptr) {
            return false;
        }
    }
    g_logFile = f;
    g_logFd.store(platform::fileDescriptor(f));
    return true;
}

void log_close() {
    std::lock_guard lock(g_logMutex);
    g_logFd.store(-1);
    if (g_logFile != nullptr) {
        std::fclose(g_logFile);
        g_logFile = nullptr;
    }
}

namespace {

// value in decimal, at least `width` digits (zeros in front), cut at end.
char* putNumber(char* p, char* end, uint32_t value, int width) {
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10u);
        value /= 10u;
    } while (value != 0u);
    while (n < width) {
        digits[n++] = '0';
    }
    while (n > 0 && p < end) {
        *p++ = digits[--n];
    }
    return p;
}

char* putChar(char* p, char* end, char c) {
    if (p < end) *p++ = c;
    return p;
}

}  // namespace

void log_formatStamp(char* out, std::size_t size, float seconds, uint32_t ms) {
    if (size == 0) {
        return;
    }
    const uint32_t s = a_saturateCast<uint32_t>(seconds);
    const uint32_t hours = s / 3600u;
    const uint32_t minutes = (s % 3600u) / 60u;
    const uint32_t secs = s % 60u;
    // A 32-bit float and the millisecond count can disagree by one step; keep the field in 0..999.
    int32_t millis = static_cast<int32_t>(ms - s * 1000u);
    if (millis < 0) millis = 0;
    if (millis > 999) millis = 999;
    // "%.2u:%.2u:%.2u.%.3u", written by hand: the crash handler may not call the formatter.
    char* const end = out + size - 1;
    char* p = putNumber(out, end, hours, 2);
    p = putChar(p, end, ':');
    p = putNumber(p, end, minutes, 2);
    p = putChar(p, end, ':');
    p = putNumber(p, end, secs, 2);
    p = putChar(p, end, '.');
    p = putNumber(p, end, static_cast<uint32_t>(millis), 3);
    *p = '\0';
}

int log_printf(const char* format, ...) {
    if (!logging()) {
        return 0;
    }
    std::lock_guard lock(g_logMutex);
    if (format == nullptr) {
        return writeLine("a_log. NULL log string");
    }
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(g_message, A_LOG_MESSAGE_SIZE, format, args);
    va_end(args);
    if (n < 0) {
        return 0;
    }
    return writeLine(std::min(static_cast<std::size_t>(n), A_LOG_MESSAGE_SIZE - 1));
}

int log_puts(const char* text) {
    if (!logging()) {
        return 0;
    }
    std::lock_guard lock(g_logMutex);
    return writeLine(text ? text : "a_log. NULL log string");
}

void log_raw(const char* text) {
    std::lock_guard lock(g_logMutex);
    if (g_capture != nullptr) {
        g_capture->append(text);
    }
    if (g_logFile != nullptr) {
        std::fputs(text, g_logFile);
        std::fflush(g_logFile);
    }
}

void log_putsFromSignal(const char* text) {
    const int fd = g_logFd.load();
    if (fd < 0 || text == nullptr) {
        return;
    }
    // Lines are flushed whole and a crash ends the process without flushing the stream, so nothing
    // of the stream's buffer lands after this line.
    log_formatStamp(g_signalLine, kStampRoom, logClock().GetElapsedSec(), logClock().GetElapsedMs());
    std::size_t length = std::strlen(g_signalLine);
    g_signalLine[length++] = '\t';
    for (std::size_t i = 0; text[i] != '\0' && i < A_LOG_MESSAGE_SIZE - 1; ++i) {
        g_signalLine[length++] = text[i];
    }
    g_signalLine[length++] = '\n';
    platform::writeAll(fd, g_signalLine, length);
}

const char* log_fileLine(const char* sourcePath, unsigned line) {
    const char* name = sourcePath ? sourcePath : "";
    for (const char* p = name; *p; ++p) {
        if (*p == '\\' || *p == '/') {
            name = p + 1;
        }
    }
    std::snprintf(g_location, sizeof(g_location), "(%s, line %u)", name, line);
    return g_location;
}

void log_setCapture(std::string* capture) {
    std::lock_guard lock(g_logMutex);
    g_capture = capture;
}

aPointL string_toPoint(const char* text) {
    aPointL p;
    if (text != nullptr) {
        long x = 0;
        long y = 0;
        const int n = std::sscanf(text, "%li %li", &x, &y);
        if (n >= 1) p.x = static_cast<int32_t>(x);
        if (n >= 2) p.y = static_cast<int32_t>(y);
    }
    return p;
}

aRect& string_toRect(aRect& rect, const char* text) {
    if (text != nullptr) {
        std::sscanf(text, "%hi %hi %hu %hu", &rect.x, &rect.y, &rect.width, &rect.height);
    }
    return rect;
}

aVector2& string_toVector(aVector2& vector, const char* text) {
    if (text != nullptr) {
        std::sscanf(text, "%f %f", &vector.x, &vector.y);
    }
    return vector;
}
