#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "util/a_include_guard.h"

class aStringList;

// Reads block scripts:
//
//   ; comment
//   #define name "text"        later "$name$" on any line is replaced by text
//   #include "other.agui"     read right here, with the same defines and open sections
//   Header tokens             a header is the line right before a "{" line
//   {
//       key "quoted value" plain
//   }
//
// The loader knows nothing of what sections mean: a derived class gets each header through
// BeginSection (returning a section value, 0 to skip the section and everything in it), each key
// line through ParseLine and each section end through EndSection.
class aScriptLoader {
public:
    using Tokens = std::vector<std::string>;

    // A line is never expanded by macros beyond this many characters.
    static constexpr std::size_t MAX_EXPANDED_LINE = 65536;

    aScriptLoader();
    virtual ~aScriptLoader();
    aScriptLoader(const aScriptLoader&) = delete;
    aScriptLoader& operator=(const aScriptLoader&) = delete;

    // OnParseStart, the whole file (with its includes), OnParseFinish.
    void Load(const char* path);
    // The same for a script held in memory; `name` stands for its path in messages and hooks.
    // Includes are still read from files.
    void LoadText(const char* text, std::size_t length, const char* name);

    // Parses one file. At top level everything is reset first; an include keeps the defines, the
    // pending line and the open sections. False when the include guard refused the file (already
    // being read, or nested too deep).
    bool ParseFile(const char* path, bool topLevel);

protected:
    virtual void OnParseStart(const char* path);
    virtual void OnParseFinish(const char* path);
    // The section value for a header; 0 skips the section with everything inside it.
    virtual int32_t BeginSection(int32_t parentSection, const Tokens& headerTokens) = 0;
    virtual void EndSection(int32_t section) = 0;
    virtual void ParseLine(int32_t section, const Tokens& tokens) = 0;
    // A file (the script or one it includes) whose text cannot be read: `why` is "is UTF-16" or
    // "holds nothing but a UTF-8 mark". The file is then read as nothing.
    virtual void OnUnreadableFile(const char* path, const char* why);

private:
    void reset();
    void parseLines(const aStringList& lines, const char* path);
    void parseText(const char* text, std::size_t length, const char* path);
    void expandMacros(std::string& line, const char* path, int lineNumber) const;
    void setPending(const std::string& line);
    bool handleDefine(const std::string& line, std::size_t at);
    bool handleInclude(const std::string& line, std::size_t at);

    std::string m_pending;                   // the last key or header line, not yet handed on
    Tokens m_tokens;                         // its tokens
    std::vector<int32_t> m_sections;         // open sections, innermost last
    std::map<std::string, std::string> m_defines;
    aIncludeGuard m_guard{"aScriptLoader"};
};
