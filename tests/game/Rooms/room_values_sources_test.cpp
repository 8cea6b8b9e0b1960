// No room reads a value of its settings itself: every read goes through the room's reader
// (Rooms/Kit/cRoomValues), and the shared section helpers of Rooms/Kit/cPuzzleShared.cpp, which
// hand the values on to it. The sources of every room are read and each call of a raw settings read
// outside those two files is named, file and line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path kRooms = fs::path(ZENTHA_TEST_DATA) / ".." / ".." / "code" / "game" / "SpyGame" / "Rooms";

// Every accessor of an options file (util/a_options_file.h) that hands out what the file holds (a
// value, a key, whether a key is there, a section's keys), and the room helpers that take a value
// from one without the room's reader.
const char* const kRawReads[] = {"getKey",          "getKeyDef",         "getKeyInt",      "getKeyIntDef",
                                 "getKeyBoolDef",   "GetFloat",          "getKeyList",     "getKeyIntList",
                                 "getSectionKey",   "getSectionKeyInt",  "getSectionKeyList", "getKeyValue",
                                 "getKeyName",      "hasKey",            "hasSectionKey",  "currentSection",
                                 "sections",        "firstKey",          "nextKey",        "ReadOptionRect",
                                 "ReadOptionPoint", "GetSoundFromIni"};

// The files that read the settings for the rooms (below Rooms/). The rooms manager reads one key, the
// class that makes a room, before there is a room to read for; a class of no room is told there.
const char* const kReaders[] = {"Kit/cRoomValues.cpp", "Kit/cPuzzleShared.cpp", "CRoomsManager.cpp"};

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The source with its comments, string and character literals blanked (line breaks kept, so that
// offsets keep their lines).
std::string codeOnly(const std::string& source) {
    std::string out = source;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto blankTo = [&](std::size_t end) {
            for (; i < end && i < out.size(); ++i) {
                if (out[i] != '\n') out[i] = ' ';
            }
            --i;
        };
        if (out.compare(i, 2, "//") == 0) {
            blankTo(out.find('\n', i));
        } else if (out.compare(i, 2, "/*") == 0) {
            const std::size_t end = out.find("*/", i + 2);
            blankTo(end == std::string::npos ? out.size() : end + 2);
        } else if (out[i] == '"' || out[i] == '\'') {
            if (out[i] == '"' && i > 0 && out[i - 1] == 'R') {  // a raw string: R"(...)"
                const std::size_t end = out.find(")\"", i);
                blankTo(end == std::string::npos ? out.size() : end + 2);
                continue;
            }
            const char quote = out[i];
            std::size_t end = i + 1;
            while (end < out.size() && out[end] != quote && out[end] != '\n') end += out[end] == '\\' ? 2 : 1;
            blankTo(end + 1);
        }
    }
    return out;
}

// Whether the name at `at` is called there (rather than declared or defined): what stands before
// it, past blanks and qualifiers ("Class::"), is a member access, an operator or a bracket, or the
// word "return"; a type before it makes it a declaration.
bool isCall(const std::string& code, std::size_t at) {
    std::size_t i = at;
    const auto skipBlanks = [&] {
        while (i > 0 && std::isspace(static_cast<unsigned char>(code[i - 1])) != 0) --i;
    };
    skipBlanks();
    while (i >= 2 && code.compare(i - 2, 2, "::") == 0) {
        i -= 2;
        skipBlanks();
        while (i > 0 && (isWordChar(code[i - 1]) || code[i - 1] == '>' || code[i - 1] == '<')) --i;
        skipBlanks();
    }
    if (i == 0) return false;
    const char c = code[i - 1];
    if (c == '.') return true;
    if (c == '>') return i >= 2 && code[i - 2] == '-';  // "->"; else the end of a template type
    if (isWordChar(c)) {
        std::size_t start = i;
        while (start > 0 && isWordChar(code[start - 1])) --start;
        const std::string word = code.substr(start, i - start);
        return word == "return" || word == "co_return" || word == "case" || word == "else" || word == "do";
    }
    if (c == '*' || c == '&') {
        std::size_t j = i - 1;
        while (j > 0 && (code[j - 1] == '*' || code[j - 1] == '&')) --j;
        while (j > 0 && std::isspace(static_cast<unsigned char>(code[j - 1])) != 0) --j;
        return !(j > 0 && (isWordChar(code[j - 1]) || code[j - 1] == '>'));
    }
    return true;
}

struct RawRead {
    std::string file;  // below Rooms/
    std::size_t line = 0;
    std::string name;
    std::string text;  // the line, trimmed
};

// Every call of a raw read in one source.
std::vector<RawRead> rawReadsIn(const fs::path& path, const std::string& shown) {
    const std::string source = fileText(path);
    const std::string code = codeOnly(source);
    std::vector<RawRead> out;
    for (const char* name : kRawReads) {
        const std::size_t size = std::char_traits<char>::length(name);
        for (std::size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1)) {
            if ((at > 0 && isWordChar(code[at - 1])) || (at + size < code.size() && isWordChar(code[at + size]))) continue;
            const std::size_t open = code.find_first_not_of(" \t\r\n", at + size);
            if (open == std::string::npos || code[open] != '(' || !isCall(code, at)) continue;
            const std::size_t lineStart = source.rfind('\n', at) == std::string::npos ? 0 : source.rfind('\n', at) + 1;
            std::string text = source.substr(lineStart, source.find('\n', at) - lineStart);
            text.erase(0, text.find_first_not_of(" \t"));
            out.push_back(RawRead{shown, static_cast<std::size_t>(std::count(source.begin(), source.begin() +
                                                                                 static_cast<std::ptrdiff_t>(at), '\n')) + 1,
                                  name, text});
        }
    }
    std::sort(out.begin(), out.end(), [](const RawRead& a, const RawRead& b) { return a.line < b.line; });
    return out;
}

// The room sources (below Rooms/, "/" separated, in name order).
std::vector<std::string> roomSources() {
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kRooms)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) {
            files.push_back(fs::relative(entry.path(), kRooms).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST(RoomValuesSources, NoRoomReadsARawSettingsValue) {
    const std::vector<std::string> files = roomSources();
    ASSERT_GT(files.size(), 100u) << kRooms;
    std::string found;
    std::size_t count = 0, filesWith = 0;
    for (const std::string& file : files) {
        if (std::find(std::begin(kReaders), std::end(kReaders), file) != std::end(kReaders)) continue;
        const std::vector<RawRead> reads = rawReadsIn(kRooms / file, file);
        filesWith += reads.empty() ? 0 : 1;
        for (const RawRead& r : reads) {
            found += "\n  Rooms/" + r.file + ":" + std::to_string(r.line) + ": " + r.name + ": " + r.text;
            ++count;
        }
    }
    EXPECT_EQ(count, 0u) << count << " raw settings reads in " << filesWith << " files outside the reader:" << found;
}

// The scan finds what it looks for: the reader's own reads, each call of the table below, and
// nothing in declarations, definitions, comments or texts.
TEST(RoomValuesSources, TheScanFindsCallsAndOnlyCalls) {
    const std::vector<RawRead> reader = rawReadsIn(kRooms / "Kit" / "cRoomValues.cpp", "Kit/cRoomValues.cpp");
    EXPECT_FALSE(reader.empty()) << "the reader reads its file itself";

    const struct {
        const char* code;
        std::size_t calls;
        std::size_t line = 2;  // of the scratch file below
    } cases[] = {
        {"x = m_roomIni.getKey(\"a\");", 1},
        {"ini->getKeyIntDef(\"a\", 0)", 1},
        {"if (!settings.getKeyBoolDef(\"a\", false)) {}", 1},
        {"return GetSoundFromIni(m_roomIni, \"Sound\");", 1},
        {"const aRect r = ReadOptionRect(settings, \"Rect\", aRect{});", 1},
        {"f(ini.GetFloat(\"a\", 0.0f), settings.getKeyList(\"b\", out));", 2},
        {"m_roomIni\n    .getSectionKey(\"S\", \"k\")", 1, 3},
        {"aSound* GetSoundFromIni(const aOptionsFile& settings, const char* key) const;", 0},
        {"aSound* CRoomBase::GetSoundFromIni(const aOptionsFile& settings, const char* key) const {", 0},
        {"aRect ReadOptionRect(const aOptionsFile& settings, const char* key, const aRect& def);", 0},
        {"// reads m_roomIni.getKey(\"a\") here", 0},
        {"/* ini.getKeyInt(\"a\") */ log(\"getKey(x)\");", 0},
        {"const std::string key = reader.getKeyName();", 1},
        {"const std::string key = reader.getKeyNameOf(); getKeyNames();", 0},
        {"if (ini.hasSectionKey(\"S\", \"k\") && m_roomIni.getSectionKeyInt(\"S\", \"k\") > 0) {}", 2},
        {"for (const auto& s : m_roomIni.sections()) n += ini.currentSection() != nullptr;", 2},
        {"m_items.getKeyFrom(\"a\"); mygetKey(\"b\");", 0},
    };
    const fs::path scratch = fs::temp_directory_path() / ("room_values_scan_" + std::to_string(::getpid()) + ".cpp");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        std::ofstream(scratch, std::ios::binary) << "void f() {\n" << c.code << "\n}\n";
        const std::vector<RawRead> reads = rawReadsIn(scratch, "scratch.cpp");
        EXPECT_EQ(reads.size(), c.calls);
        for (const RawRead& r : reads) EXPECT_EQ(r.line, c.line);
    }
    fs::remove(scratch);
}
