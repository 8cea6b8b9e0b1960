#pragma once

#include <cstddef>
#include <exception>

inline constexpr std::size_t A_EXCEPTION_TEXT_SIZE = 4096;

// Writes "%s%s\n%s%s %s" into buffer (size bytes, always terminated). Unless first begins with
// "App", the words "Application generated exception!\n" precede it and "\nCatch stack:\n"
// precedes second; third follows second after one blank. Returns buffer.
char* FormatExceptionText(char* buffer, std::size_t size, const char* first, const char* second, const char* third);

// The engine's assertion exception; nothing catches it, so it ends in the crash report.
class aException : public std::exception {
public:
    aException(const char* first, const char* second, const char* third);
    const char* what() const noexcept override { return m_text; }

private:
    char m_text[A_EXCEPTION_TEXT_SIZE];
};

// A failed check: logs "%s: %s %s" (function, condition, source position) and throws.
[[noreturn]] void a_assertFailed(const char* function, const char* condition, const char* file, unsigned line);

#define A_ASSERT(cond)                                                       \
    do {                                                                     \
        if (!(cond)) a_assertFailed(__func__, #cond, __FILE__, __LINE__);    \
    } while (0)
