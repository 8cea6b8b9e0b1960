/*
 * Raises the engine's assertion exception: a_assertFailed logs the failed check with its source
 * position, then throws aException, which formats the three parts into its fixed buffer.
 */
#include "util/a_exception.h"

#include <cstdio>
#include <cstring>

#include "util/a_log.h"

char* FormatExceptionText(char* buffer, std::size_t size, const char* first, const char* second, const char* third) {
    if (buffer == nullptr || size == 0) {
        return buffer;
    }
    // Null parts print as empty text, since %s must not receive null.
    first = first ? first : "";
    second = second ? second : "";
    third = third ? third : "";
    // A first part starting with "App" gets neither header line, so "App: x", "y", "z" gives "App:
    // x\ny z".
    const bool plain = std::strncmp(first, "App", 3) == 0;
    std::snprintf(buffer, size, "%s%s\n%s%s %s", plain ? "" : "Application generated exception!\n", first,
                  plain ? "" : "\nCatch stack:\n", second, third);
    return buffer;
}

aException::aException(const char* first, const char* second, const char* third) {
    FormatExceptionText(m_text, sizeof(m_text), first, second, third);
}

void a_assertFailed(const char* function, const char* condition, const char* file, unsigned line) {
    const char* where = log_fileLine(file, line);
    log_printf("%s: %s %s", function, condition, where);
    throw aException(function, condition, where);
}
