#pragma once

#include <cstddef>
#include <cstdio>

namespace platform {

// Called on the crashing thread, inside the signal handler, with the signal number (SIGABRT for an
// unhandled exception). The process ends with the signal's default action when it returns; a second
// crash while it runs ends the process at once.
//
// The crashed code may hold any lock (the heap's, the log's), so the handler may only make
// async-signal-safe calls (writeCrashReport, writeAll and the log's signal line) until it has armed the
// crash alarm; after that a hang ends the process when the alarm goes off.
using CrashHandler = void (*)(int signal);

// Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT and std::terminate.
void installCrashHandler(CrashHandler handler);

// Writes a readable report (signal line, the unhandled exception's text, backtrace) to a new file at
// path; false on failure. Async-signal-safe.
bool writeCrashReport(const char* path, int signal);

// When the process still runs `seconds` from now, it ends with `signal`'s default action.
// Async-signal-safe; the crash handler arms it before the steps that may block.
void armCrashAlarm(int signal, unsigned seconds);

// The descriptor under a stdio stream, -1 for none.
int fileDescriptor(std::FILE* file);
// Writes all of data to fd, going on after short writes; false on an error. Async-signal-safe.
bool writeAll(int fd, const void* data, std::size_t size);

const char* signalName(int signal);

}  // namespace platform
