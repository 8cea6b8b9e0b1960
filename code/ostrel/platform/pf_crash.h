#pragma once

namespace platform {

// Called on the crashing thread with the signal number (SIGABRT for an unhandled exception).
// The process ends when it returns.
using CrashHandler = void (*)(int signal);

// Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT and std::terminate.
void installCrashHandler(CrashHandler handler);

// Writes a readable report (signal name and backtrace) to a new file at path; false on failure.
bool writeCrashReport(const char* path, int signal);

const char* signalName(int signal);

}  // namespace platform
