/*
 * Splits a command line into arguments held as pointers into the object's own copy of the text,
 * with a placeholder in slot 0, so real arguments start at 1. Blanks separate arguments, double
 * quotes group one, and splitting stops at MAX_ARGS.
 */
#include "util/a_cmdline.h"

#include <cstring>

#include "a_application.h"
#include "util/a_log.h"

namespace {
const char kPlaceholder[] = "invalid";
}

aCmdLine::aCmdLine() {
    m_args[0] = kPlaceholder;
    // With no application object, the line is never split and only slot 0 is set.
    if (g_application == nullptr) {
        log_puts("aCmdLine. Error, aApplication object not created!");
        return;
    }
    split(g_application->getCommandLine());
}

aCmdLine::aCmdLine(const char* commandLine) {
    m_args[0] = kPlaceholder;
    split(commandLine);
}

void aCmdLine::split(const char* commandLine) {
    // Separators in the copy are overwritten with '\0', so each argument ends in place; the last
    // one ends at the copy's own terminator.
    m_text = commandLine ? commandLine : "";
    char* p = m_text.data();
    char* const end = p + m_text.size();
    m_count = 1;
    while (m_count < MAX_ARGS && p < end) {
        while (p < end && (*p == ' ' || *p == '\t')) {
            ++p;
        }
        // Blanks up to the end still leave one (empty) argument: "a  " splits into "a" and "".
        if (p < end && *p == '"') {
            // A quoted argument is the text between the quotes, blanks included. The next argument
            // starts right after the closing quote, so "a"b gives a and b.
            if (char* close = static_cast<char*>(std::memchr(p + 1, '"', static_cast<size_t>(end - p - 1)))) {
                *close = '\0';
                m_args[m_count++] = p + 1;
                p = close + 1;
                continue;
            }
            ++p;  // an unmatched quote: the rest is read as an unquoted argument
        }
        char* stop = p;
        // '\r' and '\n' end an argument but are not skipped as leading blanks, so "a\r\n" splits
        // into "a" and an empty argument.
        while (stop < end && *stop != ' ' && *stop != '\r' && *stop != '\n' && *stop != '\t') {
            ++stop;
        }
        m_args[m_count++] = p;
        if (stop >= end) {
            break;
        }
        *stop = '\0';
        p = stop + 1;
    }
}
