/*
 * Parses settings text into an ordered list of sections, each an ordered list of (key, value)
 * pairs, and reads them back through a cursor made of a current section index and a key index.
 * load and loadFromMemory fill that list through parseLines, which follows "#include" lines
 * recursively under m_guard. read instead walks the text with a separate Walk and hands the
 * sections and keys to a Reader without storing them. Key lookups return the first of any repeated
 * keys and warn once per section and key. The typed getters parse the stored string and, when it
 * is unreadable, log a line and fall back to a default.
 */
#include "util/a_options_file.h"

#include <algorithm>
#include <memory>

#include "util/a_file.h"
#include "util/a_include_guard.h"
#include "util/a_log.h"
#include "util/a_string.h"
#include "util/a_string_list.h"

namespace {

const std::string kEmpty;

bool startsWith(std::string_view text, std::string_view prefix) {
    // substr clamps to the text's size, so a prefix longer than the text compares unequal instead
    // of throwing.
    return text.substr(0, prefix.size()) == prefix;
}

// What one line of a settings text says.
struct Line {
    enum Kind { BLANK, INCLUDE, SECTION, KEY };
    Kind kind = BLANK;
    std::string_view name;   // the included file, the section or the key
    std::string_view value;  // a key's value
};

Line classify(std::string_view line) {
    // Only spaces count as leading blanks here, not tabs. An empty line, or one whose first other
    // character is ';', is BLANK.
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos || line[first] == ';') {
        return {};
    }
    line.remove_prefix(first);
    if (startsWith(line, "#include")) {
        // "#include", at least one character that is no quote, then the name between quotes.
        std::string_view rest = line.substr(8);
        // The quote must come after at least one character following "#include", so #include"x"
        // with no gap yields an empty name. A missing closing quote keeps the rest of the line as
        // the name.
        const std::size_t open = rest.find('"');
        std::string_view name;
        if (open != std::string_view::npos && open > 0) {
            rest.remove_prefix(open + 1);
            name = rest.substr(0, rest.find('"'));
        }
        return {Line::INCLUDE, name, {}};
    }
    // The section name stops at the first ']' or, when there is none, runs to the end of the line.
    // Anything after ']' is ignored.
    if (line[0] == '[') {
        const std::string_view body = line.substr(1);
        return {Line::SECTION, body.substr(0, body.find(']')), {}};
    }
    // The key ends at the first space or '='; a line with neither is a key with an empty value.
    // For "width = 640 ; px" the key is "width", and the value is "640 " with its trailing blank,
    // cut at the ';'.
    const std::size_t keyEnd = std::min(line.find_first_of(" ="), line.size());
    std::size_t valueStart = keyEnd;
    while (valueStart < line.size() && (line[valueStart] == ' ' || line[valueStart] == '=')) {
        ++valueStart;
    }
    const std::string_view value = line.substr(valueStart);
    return {Line::KEY, line.substr(0, keyEnd), value.substr(0, value.find(';'))};
}

// The name of an include line when it may be read, else empty.
std::string includedFile(std::string_view name) {
    // An empty path means "skip this include". The callers skip it without a message.
    std::string path(name);
    if (path.empty() || !file_isSafeDataPath(path.c_str())) {
        path.clear();
    }
    return path;
}

// Appends a list's items as integers. On an item that is no integer nothing is added and `bad` names it.
bool appendInts(const std::string& value, std::vector<int32_t>& out, std::string& bad) {
    std::vector<std::string> items;
    aOptionsFile::parseList(value, items);
    // before is the size on entry, so a bad item rolls out back to it and items appended by
    // earlier calls stay. When the second item of a list fails, the first one is removed again and
    // bad holds the second.
    const std::size_t before = out.size();
    for (const std::string& item : items) {
        int32_t number = 0;
        if (!string_parseInt32(item.c_str(), number)) {
            out.resize(before);
            bad = item;
            return false;
        }
        out.push_back(number);
    }
    return true;
}

// The message names only the file, not the line.
void logIncorrectFile(const char* path) {
    log_puts((std::string("aOptionsFile. Incorrect file: ") + path).c_str());
}

// aOptionsFile::read. The whole text with its includes is walked first, with every message a load
// gives in the order it gives them; then the reader gets the sections and keys.
class Walk {
public:
    // The scope covers the whole walk, so the top text counts as open while its includes are read,
    // and an include naming the top text is refused. The reserve guesses one entry per 24 bytes
    // and only sizes the vector.
    void text(const char* text, std::size_t length, const char* path) {
        aIncludeGuard::Scope scope(m_guard, path);
        if (scope) {
            m_entries.reserve(length / 24 + 4);
            walk(text, length, path);
        }
    }

    // Includes are already flattened, so the reader sees an included file's sections and keys at
    // the point where it was included.
    void deliver(aOptionsFile::Reader& reader) const {
        for (const Line& entry : m_entries) {
            if (entry.kind == Line::SECTION) {
                reader.onSection(entry.name);
            } else {
                reader.onKey(entry.name, entry.value);
            }
        }
    }

private:
    // m_inSection is shared by the top text and all its includes, so a section opened in one file
    // keeps taking keys from a file included after it. A key that comes before any section is
    // logged against the file it appears in and dropped.
    void walk(const char* text, std::size_t length, const char* path) {
        std::vector<std::string_view> lines;
        lines.reserve(length / 24 + 4);
        aStringList::ForEachLine(text, length, [&lines](std::string_view line) { lines.push_back(line); }, path);
        for (const std::string_view raw : lines) {
            const Line line = classify(raw);
            if (line.kind == Line::INCLUDE) {
                const std::string name = includedFile(line.name);
                if (!name.empty()) {
                    // The included file is walked right here, so its entries sit between the
                    // includer's earlier and later lines.
                    file(name.c_str());
                }
            } else if (line.kind == Line::SECTION) {
                m_entries.push_back(line);
                m_inSection = true;
            } else if (line.kind == Line::KEY) {
                if (m_inSection) {
                    m_entries.push_back(line);
                } else {
                    logIncorrectFile(path);
                }
            }
        }
    }

    // A refused include is logged only by the guard. An unreadable include is skipped with no
    // message.
    void file(const char* path) {
        aIncludeGuard::Scope scope(m_guard, path);
        if (!scope) {
            return;
        }
        uint32_t size = 0;
        unsigned char* data = file_readFullAndMalloc(path, size);
        if (data == nullptr) {
            return;
        }
        // The included bytes stay alive as long as this Walk, since entries taken from their lines
        // may point into them until deliver runs.
        m_included.emplace_back(data);
        walk(reinterpret_cast<const char*>(data), size, path);
    }

    aIncludeGuard m_guard{"aOptionsFile"};
    bool m_inSection = false;
    std::vector<Line> m_entries;
    std::vector<std::unique_ptr<unsigned char[]>> m_included;
};

}  // namespace

void aOptionsFile::load(const char* path) {
    clear();
    m_path = path != nullptr ? path : "";
    // topLevel true resets m_inSection, so keys before this file's first section are rejected even
    // when the previous load ended inside a section.
    parseFile(path, true);
    // The cursor goes back to the first section only after parsing. A text with no section leaves
    // m_section equal to the section count, so setKey logs an error.
    m_section = 0;
    m_key = 0;
}

void aOptionsFile::loadFromMemory(const char* text, std::size_t length, const char* name) {
    clear();
    const char* n = name != nullptr ? name : "";
    m_path = n;
    // Unlike load, the text in memory passes the guard under its own name, so a "#include" of that
    // same name is refused. Its other includes are read from disk through parseLines.
    aIncludeGuard::Scope scope(m_guard, n);
    if (scope) {
        aStringList lines;
        lines.ParseText(text, length, n);
        m_inSection = false;
        parseLines(lines, n);
    }
    m_section = 0;
    m_key = 0;
}

// A local Walk does the work, so this object's sections, cursor and guard stay untouched.
void aOptionsFile::read(const char* text, std::size_t length, const char* name, Reader& reader) {
    Walk walk;
    walk.text(text, length, name != nullptr ? name : "");
    walk.deliver(reader);
}

void aOptionsFile::clear() {
    m_sections.clear();
    m_repeatsLogged.clear();
    m_section = 0;
    m_key = 0;
}

// A section is appended even when one of that name exists. selectSection and the section getters
// find the first one; setSectionKey writes to each of them.
void aOptionsFile::addSection(std::string_view name) {
    m_sections.push_back(Section{std::string(name), {}});
}

void aOptionsFile::addSection(std::string name, std::vector<std::pair<std::string, std::string>> keys) {
    m_sections.push_back(Section{std::move(name), std::move(keys)});
}

void aOptionsFile::parseFile(const char* path, bool topLevel) {
    if (topLevel) {
        m_inSection = false;
    }
    const char* p = path != nullptr ? path : "";
    aIncludeGuard::Scope scope(m_guard, p);
    if (!scope) {
        return;
    }
    const aStringList lines(p);
    parseLines(lines, p);
}

void aOptionsFile::parseLines(const aStringList& list, const char* path) {
    for (const std::string& raw : list.lines()) {
        const Line line = classify(raw);
        if (line.kind == Line::INCLUDE) {
            const std::string name = includedFile(line.name);
            if (!name.empty()) {
                parseFile(name.c_str(), false);
            }
        } else if (line.kind == Line::SECTION) {
            m_sections.push_back(Section{std::string(line.name), {}});
            m_inSection = true;
        } else if (line.kind == Line::KEY) {
            // The second check keeps back() valid whatever m_inSection holds.
            if (!m_inSection || m_sections.empty()) {
                logIncorrectFile(path);
                continue;
            }
            // Repeated keys are appended as they come; findIn later takes the first and warns.
            m_sections.back().keys.emplace_back(std::string(line.name), std::string(line.value));
        }
    }
}

bool aOptionsFile::selectSection(std::string_view name) {
    // The first section of that name wins. On no match the cursor is left where it was.
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        if (m_sections[i].name == name) {
            m_section = i;
            m_key = 0;
            return true;
        }
    }
    return false;
}

void aOptionsFile::selectSectionAt(std::size_t index) {
    // An index past the end is clamped to the section count, the end position with no section in
    // it.
    m_section = std::min(index, m_sections.size());
    m_key = 0;
}

void aOptionsFile::firstSection() {
    m_section = 0;
    m_key = 0;
}

void aOptionsFile::nextSection() {
    // The cursor stops one past the last section, so further calls at the end keep it there.
    if (m_section < m_sections.size()) {
        ++m_section;
    }
    m_key = 0;
}

std::string aOptionsFile::getSectionName() const {
    const Section* s = current();
    return s != nullptr ? s->name : std::string();
}

bool aOptionsFile::firstKey() {
    m_key = 0;
    return current() != nullptr;
}

bool aOptionsFile::nextKey() {
    const Section* s = current();
    if (s == nullptr || m_key >= s->keys.size()) {
        return false;
    }
    // Returns whether the new position holds a key. With 2 keys the cursor goes from 0 to 1
    // (true), then to 2 (false), and further calls stay at 2 and return false.
    ++m_key;
    return m_key < s->keys.size();
}

bool aOptionsFile::isKeyEnd() const {
    const Section* s = current();
    return s == nullptr || m_key >= s->keys.size();
}

std::string aOptionsFile::getKeyName() const {
    // At the end position this gives an empty string instead of indexing past the keys.
    return isKeyEnd() ? std::string() : current()->keys[m_key].first;
}

std::string aOptionsFile::getKeyValue() const {
    return isKeyEnd() ? std::string() : current()->keys[m_key].second;
}

const std::string* aOptionsFile::findKey(std::string_view key) const {
    const Section* s = current();
    return s != nullptr ? findIn(*s, key) : nullptr;
}

const std::string* aOptionsFile::findIn(const Section& section, std::string_view key) const {
    const std::string* first = nullptr;
    std::size_t count = 0;
    // All keys are scanned, not just up to the first match, so that repeats can be counted.
    for (const auto& [k, v] : section.keys) {
        if (k == key) {
            if (first == nullptr) {
                first = &v;
            }
            ++count;
        }
    }
    if (count > 1) {
        // The section's index comes from its address within m_sections, so section must be an
        // element of that vector. The (index, key) pair is stored in m_repeatsLogged, which this
        // const method updates, so each repeat is warned once until clear.
        const std::size_t at = static_cast<std::size_t>(&section - m_sections.data());
        const auto logged = std::find_if(m_repeatsLogged.begin(), m_repeatsLogged.end(),
                                         [&](const auto& r) { return r.first == at && r.second == key; });
        if (logged == m_repeatsLogged.end()) {
            m_repeatsLogged.emplace_back(at, std::string(key));
            log_printf("aOptionsFile. Warning: file '%s', section [%s], key '%s' given %zu times; the first one counts",
                       m_path.c_str(), section.name.c_str(), std::string(key).c_str(), count);
        }
    }
    return first;
}

void aOptionsFile::logUnreadable(const Section& section, std::string_view key, const std::string& value,
                                 const char* kind, const std::string& def) const {
    log_printf("aOptionsFile. Cannot read %s: file '%s', section [%s], key '%s' = '%s'; %s used", kind,
               m_path.c_str(), section.name.c_str(), std::string(key).c_str(), value.c_str(), def.c_str());
}

bool aOptionsFile::readInt(const Section& section, std::string_view key, const std::string& value, int32_t def,
                           int32_t& out) const {
    // On failure out is set to def, whatever the parse left in it. For value "abc" and def 5, the
    // log ends with "= 'abc'; the default 5 used".
    if (string_parseInt32(value.c_str(), out)) {
        return true;
    }
    logUnreadable(section, key, value, "an integer", "the default " + string_fromInt(def));
    out = def;
    return false;
}

bool aOptionsFile::hasKey(std::string_view key) const {
    return findKey(key) != nullptr;
}

bool aOptionsFile::hasSectionKey(std::string_view section, std::string_view key) const {
    // Every section of that name is checked, unlike getSectionKey, which looks only at the first.
    for (const Section& s : m_sections) {
        if (s.name != section) {
            continue;
        }
        for (const auto& kv : s.keys) {
            if (kv.first == key) {
                return true;
            }
        }
    }
    return false;
}

std::string aOptionsFile::getKey(std::string_view key) const {
    const std::string k(key);
    // Two separate messages tell a missing section apart from a missing key; both return an empty
    // string.
    if (current() == nullptr) {
        log_printf("aOptionsFile. Error get key \"%s\" from unspecified current section!", k.c_str());
        return {};
    }
    if (const std::string* v = findKey(key)) {
        return *v;
    }
    log_printf("aOptionsFile. Cannot find key \"%s\" in current section!", k.c_str());
    return {};
}

std::string aOptionsFile::getKeyDef(std::string_view key, std::string_view def) const {
    const std::string* v = findKey(key);
    return v != nullptr ? *v : std::string(def);
}

int32_t aOptionsFile::getKeyInt(std::string_view key) const {
    const std::string* v = findKey(key);
    if (v == nullptr) {
        return string_atol(getKey(key).c_str());  // logs the missing key or section; 0
    }
    int32_t value = 0;
    // A value that is present but not an integer is logged by readInt and gives 0.
    readInt(*current(), key, *v, 0, value);
    return value;
}

int32_t aOptionsFile::getKeyIntDef(std::string_view key, int32_t def) const {
    const std::string* v = findKey(key);
    int32_t value = def;
    // A missing key returns def with no message; only an unreadable value is logged.
    if (v != nullptr) {
        readInt(*current(), key, *v, def, value);
    }
    return value;
}

bool aOptionsFile::getKeyBoolDef(std::string_view key, bool def) const {
    const std::string* v = findKey(key);
    if (v == nullptr) {
        return def;
    }
    int32_t value = 0;
    // Any integer other than 0 reads as true, so "2" and "-1" are true. A word such as "yes" is
    // unreadable and gives def.
    if (!string_parseInt32(v->c_str(), value)) {
        logUnreadable(*current(), key, *v, "a flag (an integer)", def ? "the default 1" : "the default 0");
        return def;
    }
    return value != 0;
}

float aOptionsFile::GetFloat(std::string_view key, float def) const {
    const std::string* v = findKey(key);
    float value = def;
    if (v != nullptr && !string_parseFloat(v->c_str(), value)) {
        logUnreadable(*current(), key, *v, "a finite number", string_format("the default %g", static_cast<double>(def)));
        // def is written again after a failed parse, whatever string_parseFloat left in value.
        value = def;
    }
    return value;
}

void aOptionsFile::getKeyList(std::string_view key, std::vector<std::string>& out) const {
    // With no current section, getKey logs and returns empty, and parseList still receives that
    // empty string. With a section but no such key, only the log happens and out is untouched.
    if (current() == nullptr || hasKey(key)) {
        parseList(getKey(key), out);
    } else {
        getKey(key);  // logs
    }
}

void aOptionsFile::getKeyIntList(std::string_view key, std::vector<int32_t>& out) const {
    const std::string* v = findKey(key);
    if (v == nullptr) {
        getKey(key);  // logs
        return;
    }
    std::string bad;
    // On a bad item, out keeps its earlier content and gets none of this key's items.
    if (!appendInts(*v, out, bad)) {
        logUnreadable(*current(), key, *v, ("a list of integers ('" + bad + "')").c_str(), "no item");
    }
}

std::string aOptionsFile::getSectionKey(std::string_view section, std::string_view key) const {
    // Only the first section of that name is searched. If the key sits in a later section of the
    // same name, this still logs "Cannot find key".
    for (const Section& s : m_sections) {
        if (s.name != section) {
            continue;
        }
        if (const std::string* v = findIn(s, key)) {
            return *v;
        }
        log_puts(("aOptionsFile. Cannot find key: [" + std::string(section) + "]." + std::string(key)).c_str());
        return {};
    }
    log_puts(("aOptionsFile. Cannot find section: [" + std::string(section) + "]").c_str());
    return {};
}

int32_t aOptionsFile::getSectionKeyInt(std::string_view section, std::string_view key) const {
    for (const Section& s : m_sections) {
        if (s.name == section) {
            if (const std::string* v = findIn(s, key)) {
                int32_t value = 0;
                readInt(s, key, *v, 0, value);
                return value;
            }
            // The loop stops at the first matching section, as getSectionKey does. The call below
            // then logs the missing key, or the missing section when the loop found none.
            break;
        }
    }
    return string_atol(getSectionKey(section, key).c_str());  // logs the missing key or section; 0
}

void aOptionsFile::getSectionKeyList(std::string_view section, std::string_view key,
                                     std::vector<std::string>& out) const {
    parseList(getSectionKey(section, key), out);
}

void aOptionsFile::parseList(const std::string& value, std::vector<std::string>& out) {
    string_split(value, ", ", out);
}

bool aOptionsFile::parseIntList(const std::string& value, std::vector<int32_t>& out) {
    std::string bad;
    // Uses the same rollback as getKeyIntList, but the message has no file or section since only
    // the value is known. Returns whether every item parsed.
    if (!appendInts(value, out, bad)) {
        log_printf("aOptionsFile. Cannot read a list of integers ('%s'): '%s'; no item used", bad.c_str(), value.c_str());
        return false;
    }
    return true;
}

void aOptionsFile::setKey(std::string_view key, std::string_view value) {
    if (m_section >= m_sections.size()) {
        log_printf("aOptionsFile. Error set key \"%s\" to unspecified current section!", std::string(key).c_str());
        return;
    }
    // Only the first key of that name is replaced, and later repeats keep their old values. findIn
    // returns the first, so readers see the new one.
    for (auto& kv : m_sections[m_section].keys) {
        if (kv.first == key) {
            kv.second = value;
            return;
        }
    }
    m_sections[m_section].keys.emplace_back(std::string(key), std::string(value));
}

void aOptionsFile::setSectionKey(std::string_view section, std::string_view key, std::string_view value) {
    bool any = false;
    // Every section of that name is updated, each at its first matching key or by appending,
    // unlike the getters, which read only the first such section.
    for (Section& s : m_sections) {
        if (s.name != section) {
            continue;
        }
        any = true;
        bool replaced = false;
        for (auto& kv : s.keys) {
            if (kv.first == key) {
                kv.second = value;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            s.keys.emplace_back(std::string(key), std::string(value));
        }
    }
    if (!any) {
        log_puts(("aOptionsFile. Cannot find section for set: " + std::string(section)).c_str());
    }
}
