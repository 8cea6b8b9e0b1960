#pragma once

#include <cstdint>
#include <string>

// The application's command line split into at most 64 arguments; argument 0 is the placeholder
// "invalid" (the command line carries no program name). Blanks and tabs separate, double quotes group.
class aCmdLine {
public:
    static constexpr int MAX_ARGS = 64;

    // Splits the command line of the application object.
    aCmdLine();
    // Splits the given text (the application's constructor passes its own).
    explicit aCmdLine(const char* commandLine);

    int32_t count() const { return m_count; }
    const char* arg(int32_t i) const { return i >= 0 && i < m_count ? m_args[i] : nullptr; }

    aCmdLine(const aCmdLine&) = delete;
    aCmdLine& operator=(const aCmdLine&) = delete;

private:
    void split(const char* commandLine);

    std::string m_text;
    const char* m_args[MAX_ARGS] = {};
    int32_t m_count = 1;
};
