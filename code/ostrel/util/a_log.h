#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct aRect;

// The open log file, or null: while null (and nothing captures) every logging call does nothing.
extern FILE* g_logFile;

inline constexpr long A_LOG_MAX_START_SIZE = 50000;
inline constexpr std::size_t A_LOG_MESSAGE_SIZE = 2000;

// Opens the log for appending; a file over 50000 bytes is emptied first. Returns success.
bool log_open(const char* realPath);
void log_close();

// One line "hh:mm:ss.mmm\t<message>\n", flushed at once. A message longer than the buffer is cut.
int log_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One message taken literally: no directive in text is interpreted.
int log_puts(const char* text);
// Writes text straight to the file, with no stamp (the blank lines before the banner).
void log_raw(const char* text);
// The crash handler's line: stamped like log_puts, written straight to the log file's descriptor with
// no lock, no allocation and no stdio call, so it works inside a signal handler also when the crash
// came inside a log call. Tests' captures do not see it.
void log_putsFromSignal(const char* text);

// "(file, line N)" with the part of sourcePath after its last separator; valid until the next call.
const char* log_fileLine(const char* sourcePath, unsigned line);

// The stamp of a message written after `seconds` (ms = the same time in milliseconds). Makes no
// library call, so the crash handler may use it.
void log_formatStamp(char* out, std::size_t size, float seconds, uint32_t ms);

// Tests: every line written is also appended to *capture (null stops capturing).
void log_setCapture(std::string* capture);

struct aPointL {
    int32_t x = 0;
    int32_t y = 0;
};
struct aVector2 {
    float x = 0.0f;
    float y = 0.0f;
};

aPointL string_toPoint(const char* text);
aRect& string_toRect(aRect& rect, const char* text);
aVector2& string_toVector(aVector2& vector, const char* text);
