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
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos || line[first] == ';') {
        return {};
    }
    line.remove_prefix(first);
    if (startsWith(line, "#include")) {
        // "#include", at least one character that is no quote, then the name between quotes.
        std::string_view rest = line.substr(8);
        const std::size_t open = rest.find('"');
        std::string_view name;
        if (open != std::string_view::npos && open > 0) {
            rest.remove_prefix(open + 1);
            name = rest.substr(0, rest.find('"'));
        }
        return {Line::INCLUDE, name, {}};
    }
    if (line[0] == '[') {
        const std::string_view body = line.substr(1);
        return {Line::SECTION, body.substr(0, body.find(']')), {}};
    }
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
    std::string path(name);
    if (path.empty() || !file_isSafeDataPath(path.c_str())) {
        path.clear();
    }
    return path;
}

void logIncorrectFile(const char* path) {
    log_puts((std::string("aOptionsFile. Incorrect file: ") + path).c_str());
}

// aOptionsFile::read. The whole text with its includes is walked first, with every message a load
// gives in the order it gives them; then the reader gets the sections and keys.
class Walk {
public:
    void text(const char* text, std::size_t length, const char* path) {
        aIncludeGuard::Scope scope(m_guard, path);
        if (scope) {
            m_entries.reserve(length / 24 + 4);
            walk(text, length, path);
        }
    }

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
    void walk(const char* text, std::size_t length, const char* path) {
        std::vector<std::string_view> lines;
        lines.reserve(length / 24 + 4);
        aStringList::ForEachLine(text, length, [&lines](std::string_view line) { lines.push_back(line); });
        for (const std::string_view raw : lines) {
            const Line line = classify(raw);
            if (line.kind == Line::INCLUDE) {
                const std::string name = includedFile(line.name);
                if (!name.empty()) {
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
    parseFile(path, true);
    m_section = 0;
    m_key = 0;
}

void aOptionsFile::loadFromMemory(const char* text, std::size_t length, const char* name) {
    clear();
    const char* n = name != nullptr ? name : "";
    aIncludeGuard::Scope scope(m_guard, n);
    if (scope) {
        aStringList lines;
        lines.ParseText(text, length);
        m_inSection = false;
        parseLines(lines, n);
    }
    m_section = 0;
    m_key = 0;
}

void aOptionsFile::read(const char* text, std::size_t length, const char* name, Reader& reader) {
    Walk walk;
    walk.text(text, length, name != nullptr ? name : "");
    walk.deliver(reader);
}

void aOptionsFile::clear() {
    m_sections.clear();
    m_section = 0;
    m_key = 0;
}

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
            if (!m_inSection || m_sections.empty()) {
                logIncorrectFile(path);
                continue;
            }
            m_sections.back().keys.emplace_back(std::string(line.name), std::string(line.value));
        }
    }
}

bool aOptionsFile::selectSection(std::string_view name) {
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
    m_section = std::min(index, m_sections.size());
    m_key = 0;
}

void aOptionsFile::firstSection() {
    m_section = 0;
    m_key = 0;
}

void aOptionsFile::nextSection() {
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
    ++m_key;
    return m_key < s->keys.size();
}

bool aOptionsFile::isKeyEnd() const {
    const Section* s = current();
    return s == nullptr || m_key >= s->keys.size();
}

std::string aOptionsFile::getKeyName() const {
    return isKeyEnd() ? std::string() : current()->keys[m_key].first;
}

std::string aOptionsFile::getKeyValue() const {
    return isKeyEnd() ? std::string() : current()->keys[m_key].second;
}

const std::string* aOptionsFile::findKey(std::string_view key) const {
    if (const Section* s = current()) {
        for (const auto& [k, v] : s->keys) {
            if (k == key) {
                return &v;
            }
        }
    }
    return nullptr;
}

bool aOptionsFile::hasKey(std::string_view key) const {
    return findKey(key) != nullptr;
}

bool aOptionsFile::hasSectionKey(std::string_view section, std::string_view key) const {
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
    return string_atol(getKey(key).c_str());
}

int32_t aOptionsFile::getKeyIntDef(std::string_view key, int32_t def) const {
    const std::string* v = findKey(key);
    return v != nullptr ? string_atol(v->c_str()) : def;
}

bool aOptionsFile::getKeyBoolDef(std::string_view key, bool def) const {
    const std::string* v = findKey(key);
    return v != nullptr ? string_atol(v->c_str()) != 0 : def;
}

float aOptionsFile::GetFloat(std::string_view key, float def) const {
    const std::string* v = findKey(key);
    return v != nullptr ? static_cast<float>(string_atof(v->c_str())) : def;
}

void aOptionsFile::getKeyList(std::string_view key, std::vector<std::string>& out) const {
    if (current() == nullptr || hasKey(key)) {
        parseList(getKey(key), out);
    } else {
        getKey(key);  // logs
    }
}

void aOptionsFile::getKeyIntList(std::string_view key, std::vector<int32_t>& out) const {
    if (current() == nullptr || hasKey(key)) {
        parseIntList(getKey(key), out);
    } else {
        getKey(key);
    }
}

std::string aOptionsFile::getSectionKey(std::string_view section, std::string_view key) const {
    for (const Section& s : m_sections) {
        if (s.name != section) {
            continue;
        }
        for (const auto& [k, v] : s.keys) {
            if (k == key) {
                return v;
            }
        }
        log_puts(("aOptionsFile. Cannot find key: [" + std::string(section) + "]." + std::string(key)).c_str());
        return {};
    }
    log_puts(("aOptionsFile. Cannot find section: [" + std::string(section) + "]").c_str());
    return {};
}

int32_t aOptionsFile::getSectionKeyInt(std::string_view section, std::string_view key) const {
    return string_atol(getSectionKey(section, key).c_str());
}

void aOptionsFile::getSectionKeyList(std::string_view section, std::string_view key,
                                     std::vector<std::string>& out) const {
    parseList(getSectionKey(section, key), out);
}

void aOptionsFile::parseList(const std::string& value, std::vector<std::string>& out) {
    string_split(value, ", ", out);
}

void aOptionsFile::parseIntList(const std::string& value, std::vector<int32_t>& out) {
    std::vector<std::string> items;
    parseList(value, items);
    for (const std::string& item : items) {
        out.push_back(string_atol(item.c_str()));
    }
}

void aOptionsFile::setKey(std::string_view key, std::string_view value) {
    if (m_section >= m_sections.size()) {
        log_printf("aOptionsFile. Error set key \"%s\" to unspecified current section!", std::string(key).c_str());
        return;
    }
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
