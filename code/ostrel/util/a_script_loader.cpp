/*
 * Parses block scripts line by line. Raw bytes are checked for UTF-16 or a lone UTF-8 mark and
 * split into lines by aStringList. Each line then has its "$name$" macros expanded and is sorted
 * into a comment, #define, #include, brace or plain line. A plain line waits in m_pending until
 * the next line decides its role: a "{" makes it a section header for BeginSection, and anything
 * else makes it a key line for ParseLine. m_sections stacks the section values, so a 0 silences
 * the whole subtree. Includes recurse through ParseFile and share the defines, the pending line
 * and the section stack.
 */
#include "util/a_script_loader.h"

#include "util/a_file.h"
#include "util/a_log.h"
#include "util/a_string_list.h"

namespace {

constexpr const char* BLANKS = " \t";

// Strips spaces and tabs from both ends, so "  { \t" becomes "{" and an all-blank line becomes
// empty.
std::string trimmed(const std::string& line) {
    const size_t first = line.find_first_not_of(BLANKS);
    if (first == std::string::npos) {
        return {};
    }
    const size_t last = line.find_last_not_of(BLANKS);
    return line.substr(first, last - first + 1);
}

void reportLine(const char* path, int lineNumber) {
    // A null path is logged as an empty name.
    log_printf("Error in script \"%s\", line %i", path != nullptr ? path : "", lineNumber);
}

// Quoted tokens keep their blanks; an unclosed quote drops the rest of the line.
void tokenize(const std::string& line, aScriptLoader::Tokens& tokens) {
    // Cleared first so no token of the previous line survives. Only a quote at the start of a
    // token opens a quoted token: `ab"c d"` gives `ab"c` and `d"`.
    tokens.clear();
    size_t i = 0;
    while (i < line.size()) {
        i = line.find_first_not_of(BLANKS, i);
        if (i == std::string::npos) {
            break;
        }
        if (line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string::npos) {
                break;
            }
            tokens.push_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            size_t end = line.find_first_of(BLANKS, i);
            if (end == std::string::npos) {
                end = line.size();
            }
            tokens.push_back(line.substr(i, end - i));
            i = end;
        }
    }
}

// The text between the first double quote at or after `from` and the last one of the line.
bool quoted(const std::string& line, size_t from, std::string& text) {
    // `close` is the last quote of the whole line, so `"a.agui" ; "x"` yields `a.agui" ; "x`. A
    // line with a single quote has close == open and fails.
    const size_t open = from < line.size() ? line.find('"', from) : std::string::npos;
    const size_t close = line.rfind('"');
    if (open == std::string::npos || close == open) {
        return false;
    }
    text = line.substr(open + 1, close - open - 1);
    return true;
}

}  // namespace

aScriptLoader::aScriptLoader() = default;
aScriptLoader::~aScriptLoader() = default;

// The default hooks do nothing; derived classes override the ones they need.
void aScriptLoader::OnParseStart(const char*) {}
void aScriptLoader::OnUnreadableFile(const char*, const char*) {}

void aScriptLoader::parseText(const char* text, std::size_t length, const char* path) {
    // A null text is read as empty whatever `length` says.
    const std::string_view whole(text != nullptr ? text : "", text != nullptr ? length : 0);
    // `body` is used only for the check below; the whole text, mark included, still goes to
    // aStringList.
    const std::string_view body = aStringList::WithoutSignature(whole);
    if (aStringList::IsUtf16(whole)) {
        OnUnreadableFile(path, "is UTF-16");
    } else if (body.size() != whole.size() && body.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        OnUnreadableFile(path, "holds nothing but a UTF-8 mark");
    }
    // The two checks above only report through the hook. Parsing still goes on with the whole
    // buffer.
    aStringList list;
    list.ParseText(whole.data(), whole.size(), path);
    parseLines(list, path);
}
void aScriptLoader::OnParseFinish(const char*) {}

void aScriptLoader::Load(const char* path) {
    // Copied so a null path becomes "" for every hook and for ParseFile, which resets all state
    // because topLevel is true.
    const std::string p = path != nullptr ? path : "";
    OnParseStart(p.c_str());
    ParseFile(p.c_str(), true);
    OnParseFinish(p.c_str());
}

void aScriptLoader::LoadText(const char* text, std::size_t length, const char* name) {
    const std::string n = name != nullptr ? name : "";
    OnParseStart(n.c_str());
    // Reset here because this path never calls ParseFile with topLevel. The inner block ends the
    // guard scope before OnParseFinish runs.
    reset();
    {
        aIncludeGuard::Scope scope(m_guard, n.c_str());
        if (scope) {
            parseText(text, length, n.c_str());
        }
    }
    OnParseFinish(n.c_str());
}

void aScriptLoader::reset() {
    m_tokens.clear();
    // m_guard is left alone; its scopes are released as each file's parse ends.
    m_pending.clear();
    m_sections.clear();
    m_defines.clear();
}

bool aScriptLoader::ParseFile(const char* path, bool topLevel) {
    if (topLevel) {
        reset();
    }
    // The scope stays alive through all nested includes, so the guard sees every file still being
    // read.
    aIncludeGuard::Scope scope(m_guard, path);
    if (!scope) {
        return false;
    }
    uint32_t size = 0;
    unsigned char* data = file_readFullAndMalloc(path, size);
    // A failed read gives a null buffer, which parseText treats as an empty script.
    parseText(reinterpret_cast<const char*>(data), data != nullptr ? size : 0, path);
    delete[] data;
    return true;
}

void aScriptLoader::setPending(const std::string& line) {
    m_pending = line;
    // Tokens are made once, when the line is stored, and are what BeginSection or ParseLine later
    // receive.
    tokenize(m_pending, m_tokens);
}

// "$name$" becomes the name's text; the inserted text is not searched again, and an unknown name
// stays as it is with its second '$' free to open the next name.
void aScriptLoader::expandMacros(std::string& line, const char* path, int lineNumber) const {
    bool tooLong = false;
    size_t pos = 0;
    while (true) {
        const size_t open = line.find('$', pos);
        if (open == std::string::npos) {
            break;
        }
        const size_t close = line.find('$', open + 1);
        if (close == std::string::npos) {
            break;
        }
        const auto it = m_defines.find(line.substr(open + 1, close - open - 1));
        if (it == m_defines.end()) {
            // Example: with only `a` defined as "1", "$q$a$" fails on "q", restarts at index 1,
            // and then finds "$a$", giving "$q1".
            pos = open + 1;
            continue;
        }
        const size_t macroLength = close - open + 1;
        // Cannot underflow, because the macro is part of the line.
        if (line.size() - macroLength + it->second.size() > MAX_EXPANDED_LINE) {
            // Defines built from defines can double a line at every step: such a line keeps the
            // rest of its macros as text.
            tooLong = true;
            pos = open + 1;
            continue;
        }
        line.replace(open, macroLength, it->second);
        // Moving past the inserted text keeps its own '$' signs from being expanded.
        pos = open + it->second.size();
    }
    if (tooLong) {
        // One error per line, however many macros were left unexpanded.
        reportLine(path, lineNumber);
    }
}

// "#define name "text"": the name is entered as soon as it is found, the text when both quotes are
// there.
bool aScriptLoader::handleDefine(const std::string& line, size_t at) {
    // Skips the seven letters of "#define" and the one character after them.
    const size_t from = at + 8;
    const size_t nameStart = from < line.size() ? line.find_first_not_of(BLANKS, from) : std::string::npos;
    if (nameStart == std::string::npos) {
        return false;
    }
    const size_t nameEnd = line.find_first_of(BLANKS, nameStart);
    // A name with nothing after it is an error, and nothing is entered.
    if (nameEnd == std::string::npos) {
        return false;
    }
    // A new name is entered with empty text, and an existing name keeps its text until a valid
    // quoted part replaces it.
    const auto entry = m_defines.try_emplace(line.substr(nameStart, nameEnd - nameStart)).first;
    std::string text;
    if (!quoted(line, nameEnd, text)) {
        return false;
    }
    entry->second = std::move(text);
    return true;
}

// "#include "name"": read right here. A name that would leave the game folders reads as a missing
// file; a file already being read, or one nested too deep, is an error of this line.
bool aScriptLoader::handleInclude(const std::string& line, size_t at) {
    std::string name;
    // Skips "#include" and the one character after it.
    if (!quoted(line, at + 9, name)) {
        return false;
    }
    if (!file_isSafeDataPath(name.c_str())) {
        // Returns true, so a refused name is silently skipped and no error is reported.
        return true;
    }
    return ParseFile(name.c_str(), false);
}

void aScriptLoader::parseLines(const aStringList& list, const char* path) {
    int lineNumber = 0;
    // Line numbers restart at 1 in each included file. A line still pending when a file ends stays
    // in m_pending, so the includer's next line decides its role.
    for (const std::string& raw : list.lines()) {
        ++lineNumber;
        std::string line = raw;
        // Expansion comes before classification, so a macro can turn a line into a comment, a
        // directive or a brace.
        expandMacros(line, path, lineNumber);

        const size_t start = line.find_first_not_of(BLANKS);
        if (start == std::string::npos || line[start] == ';') {
            continue;
        }
        // A prefix match on the keyword alone.
        if (line.compare(start, 7, "#define") == 0) {
            if (!handleDefine(line, start)) {
                reportLine(path, lineNumber);
            }
            continue;
        }
        if (line.compare(start, 8, "#include") == 0) {
            if (!handleInclude(line, start)) {
                reportLine(path, lineNumber);
            }
            continue;
        }

        const std::string text = trimmed(line);
        if (text == "{") {
            // A "{" needs a header line right before it.
            if (m_pending.empty()) {
                reportLine(path, lineNumber);
                continue;
            }
            int32_t value = 0;
            // Children of a skipped section get 0 without any call to BeginSection. Top-level
            // headers pass 0 as their parent.
            if (m_sections.empty() || m_sections.back() != 0) {
                value = BeginSection(m_sections.empty() ? 0 : m_sections.back(), m_tokens);
            }
            m_sections.push_back(value);
            m_pending.clear();
            m_tokens.clear();
        } else if (text == "}") {
            if (m_sections.empty()) {
                reportLine(path, lineNumber);
                continue;
            }
            const int32_t value = m_sections.back();
            if (value != 0) {
                // A key line still pending at "}" is the section's last key, so it is handed on
                // before EndSection.
                if (!m_pending.empty()) {
                    ParseLine(value, m_tokens);
                }
                EndSection(value);
            }
            m_sections.pop_back();
            m_pending.clear();
            m_tokens.clear();
        } else {
            // A plain line turns the previous pending line into a key line. In no section or in a
            // skipped one, that line is dropped.
            if (!m_pending.empty() && !m_sections.empty() && m_sections.back() != 0) {
                ParseLine(m_sections.back(), m_tokens);
            }
            setPending(text);
        }
    }
}
