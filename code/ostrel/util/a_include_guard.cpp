/*
 * Tracks the files open through includes by their resolved real path. enter refuses a path already
 * open (compared without case) or past MAX_DEPTH and logs why; leave pops the newest entry.
 */
#include "util/a_include_guard.h"

#include "util/a_file.h"
#include "util/a_log.h"
#include "util/a_string_less.h"

bool aIncludeGuard::enter(const char* path) {
    const std::string name = path != nullptr ? path : "";
    const std::string real = file_resolvePath(name.c_str());
    for (const std::string& open : m_open) {
        if (a_equalsNoCase(open, real)) {
            log_puts((m_owner + ". Recursive include skipped: " + name).c_str());
            return false;
        }
    }
    if (m_open.size() >= MAX_DEPTH) {
        log_puts((m_owner + ". Include nested too deep, skipped: " + name).c_str());
        return false;
    }
    m_open.push_back(real);
    return true;
}

void aIncludeGuard::leave() {
    // On an empty stack leave does nothing, so an extra call is harmless.
    if (!m_open.empty()) {
        m_open.pop_back();
    }
}
