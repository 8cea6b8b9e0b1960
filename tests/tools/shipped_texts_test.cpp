// The texts the game's room code asks for by name are in the shipped language files of every room
// that runs that code. A room looks its texts up under its own name, where the game has loaded
// "Text/Room_common.txt", the room's "room.txt" and its "items.txt"; an id that is not there shows
// raw on the screen ("String '<id>' not found!"). The ids are read from the rooms' sources (their
// headers too), not kept in a list here: the literal argument of each call of a room's text getters
// and of the room functions that hand a parameter of theirs on to one (a choice of literals counts
// each; a literal followed by a number is a numbered series, of which at least one must be there; a
// constant stands for the literal it is given, in the source or a header), and the settings keys
// whose value the code passes to a getter (each value the room's settings give such a key must be a
// text). The settings whose values the code turns into ids on its way (a list of ids, a prefix
// numbered up to a count) are named below with the way; their values are read from the settings,
// else from the defaults the room's code lists. A room runs the code of its class, as the room
// factory maps the class name of its "room.ini" to a class, and of that class's bases.
//
// The texts the data names (task scripts, events, task lines, the map, the alarm's settings) are
// checked by the demo lint (DemoInvestigation.NamesResolve).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "demo_lint.h"
#include "temp_dir.h"
#include "util/a_file.h"
#include "util/a_options_file.h"
#include "source_text.h"

namespace fs = std::filesystem;

namespace {

using demolint::InvestigationWorld;
using demolint::Problems;

// The getters through which a room shows or writes a text of its own by id: the message, the text
// itself, the room's task in the notepad, the blood typing display, and the look-up they all end in.
// A room function that hands one of its parameters on to a getter is a getter too (found by the scan).
const char* const kTextGetters[] = {"ShowMessage", "GetText", "SetRoomTask", "ShowDisplay", "GetString"};

// Settings whose values the code turns into text ids on the way to a getter.
enum class Naming {
    One,     // the value is an id
    List,    // the value is a list of ids, split at commas
    Series,  // the value is a prefix, numbered 1, 2, … up to the count `bound` gives
};
struct NamedBySettings {
    const char* cppClass;
    const char* key;
    Naming naming;
    // Series: the settings key whose value is the count, or ('~' first) whose value is the prefix of
    // a series of texts as long as this one.
    const char* bound = nullptr;
    // The text may be there empty: the room shows it as it is (an empty line, an answer of silence).
    bool mayBeEmpty = false;
};
const NamedBySettings kNamedBySettings[] = {
    {"CVideoPuzzle", "MonthsLetter", Naming::List},        // a tape's month letter
    {"CVideoPuzzle", "MonthsNames", Naming::List},         // and its month's name
    {"CVideoPuzzle", "TimePrefix", Naming::List},          // morning or evening
    {"CHonorsBoard", "Text", Naming::List},                // the names of a section of the board
    {"CTheQuestionsGame", "EmptyStr", Naming::One, nullptr, true},  // an empty line of the dialog
    {"CTheQuestionsGame", "Q", Naming::One},                        // a question
    {"CTheQuestionsGame", "R", Naming::One, nullptr, true},         // its answer, said in the bubble
    {"CLockerNumber", "NameQCadet", Naming::Series, "CountCadet"},  // a cadet's statement
    {"Decipher", "prefCode", Naming::Series, "~prefLetter"},        // the code of each letter
};

// One text the code asks for: the id (or the start of a numbered series), the class whose code asks
// and where.
struct AskedText {
    std::string cppClass;  // empty: code of the file outside any class's methods
    std::string method;    // the method (or function) that asks
    std::string id;
    bool series = false;
    std::string settingsKey;  // not empty: the id is the value of this settings key
    std::string where;        // "Rooms/…/File.cpp:line"
};

// A source of the game, and for each of its lines the class whose code it is ("" where none, or
// "*" for code outside the rooms, which may run for any room).
struct Source {
    std::string relative;  // below the game's sources
    bool room = false;     // a source of the rooms
    std::string text;
    std::vector<std::size_t> lineStarts;
    std::vector<std::string> classOfLine;
    std::size_t lineOf(std::size_t at) const {
        return static_cast<std::size_t>(std::upper_bound(lineStarts.begin(), lineStarts.end(), at) - lineStarts.begin()) - 1;
    }
    std::vector<std::string> methodOfLine;
    std::vector<std::size_t> definitionOfLine;  // where the parameters of the line's method open, or npos
};

struct RoomCode {
    std::vector<AskedText> asked;
    std::vector<Source> sources;  // every source of the game
    std::map<std::string, std::string> base;                     // class -> its base class
    std::map<std::string, std::set<std::string>> classesOfFile;  // file -> classes with methods there
    std::map<std::string, std::string> classOfName;              // room.ini class name -> class
    std::map<std::string, int> getters;                          // getter -> its id's parameter (-1: all)
};

// The string literals of an argument, in order.
std::vector<std::string> literals(const std::string& argument) {
    std::vector<std::string> out;
    for (std::size_t at = argument.find('"'); at != std::string::npos; at = argument.find('"', at + 1)) {
        const std::size_t end = argument.find('"', at + 1);
        if (end == std::string::npos) break;
        out.push_back(argument.substr(at + 1, end - at - 1));
        at = end;
    }
    return out;
}

// The argument with its literals blanked out: what the code does around them.
std::string withoutLiterals(const std::string& argument) {
    std::string out = argument;
    bool inside = false;
    for (char& c : out) {
        if (c == '"') inside = !inside;
        else if (inside) c = ' ';
    }
    return out;
}

// The class of a method defined on this line ("Type Class::Method(" at the line's start), "" for a
// function of the file's own, nothing for any other line; `method` the method's name.
bool definitionOn(const std::string& line, std::string& cppClass, std::string& method) {
    if (line.empty() || !(std::isalpha(static_cast<unsigned char>(line[0])) != 0 || line[0] == '_')) return false;
    if (line.rfind("namespace", 0) == 0 || line.rfind("using ", 0) == 0 || line.rfind("class ", 0) == 0 ||
        line.rfind("struct ", 0) == 0 || line.rfind("template", 0) == 0) {
        return false;
    }
    const std::size_t open = line.find('(');
    if (open == std::string::npos) return false;
    const std::string head = line.substr(0, open);
    std::size_t name = head.size();
    while (name > 0 && (std::isalnum(static_cast<unsigned char>(head[name - 1])) != 0 || head[name - 1] == '_')) --name;
    method = head.substr(name);
    const std::size_t scope = head.rfind("::");
    if (scope == std::string::npos) {
        cppClass.clear();
        return true;
    }
    std::size_t start = scope;
    while (start > 0 && (std::isalnum(static_cast<unsigned char>(head[start - 1])) != 0 || head[start - 1] == '_')) {
        --start;
    }
    cppClass = head.substr(start, scope - start);
    return true;
}

void scanSource(const fs::path& path, RoomCode& code) {
    const std::string relative = fs::relative(path, demolint::sourceFolder() + "code/game/SpyGame/").generic_string();
    const bool room = relative.rfind("Rooms/", 0) == 0;
    Source source;
    source.relative = relative;
    source.room = room;
    source.text = demolint::readText(path.string());
    const std::string& text = source.text;
    std::vector<std::size_t>& lineStarts = source.lineStarts;
    lineStarts.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') lineStarts.push_back(i + 1);
    }
    // The class whose code each line is: in a room's source the class of the method it is in, in a
    // room's header the class declared last before it.
    std::vector<std::string>& classOfLine = source.classOfLine;
    classOfLine.resize(lineStarts.size(), room ? "" : "*");
    std::vector<std::string>& methodOfLine = source.methodOfLine;
    methodOfLine.resize(lineStarts.size());
    source.definitionOfLine.resize(lineStarts.size(), std::string::npos);
    std::string current, currentMethod;
    std::size_t currentDefinition = std::string::npos;
    static const std::regex declared(R"(^(?:class|struct)\s+(\w+))");
    for (std::size_t n = 0; room && n < lineStarts.size(); ++n) {
        const std::size_t end = n + 1 < lineStarts.size() ? lineStarts[n + 1] - 1 : text.size();
        const std::string line = text.substr(lineStarts[n], end - lineStarts[n]);
        std::string found, method;
        std::smatch m;
        if (path.extension() == ".h") {
            if (std::regex_search(line, m, declared) && line.find(';') == std::string::npos) current = m[1];
        } else if (definitionOn(line, found, method)) {
            current = found;
            currentMethod = method;
            currentDefinition = lineStarts[n] + line.find('(');
            if (!found.empty()) code.classesOfFile[relative].insert(found);
        }
        classOfLine[n] = current;
        methodOfLine[n] = currentMethod;
        source.definitionOfLine[n] = currentDefinition;
    }
    code.sources.push_back(std::move(source));
}

// The arguments of a call, split at its top-level commas.
std::vector<std::string> splitArguments(const std::string& argument) {
    std::vector<std::string> out(1);
    int depth = 0;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        const char c = argument[i];
        if (c == '"') {
            const std::size_t end = argument.find('"', i + 1);
            out.back() += argument.substr(i, end == std::string::npos ? std::string::npos : end - i + 1);
            if (end == std::string::npos) break;
            i = end;
            continue;
        }
        if (c == '(' || c == '{' || c == '[' || c == '<') ++depth;
        if (c == ')' || c == '}' || c == ']' || c == '>') --depth;
        if (c == ',' && depth == 0) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool isIdentifier(const std::string& text) {
    return !text.empty() && (std::isalpha(static_cast<unsigned char>(text[0])) != 0 || text[0] == '_') &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; });
}

// The literal text a constant is given ("kName = "…";" or "kName[] = "…";") in the text, if any.
std::optional<std::string> constantIn(const std::string& text, const std::string& name) {
    const std::regex given("\\b" + name + R"re(\s*(?:\[\s*\])?\s*=\s*"([^"]*)"\s*;)re");
    std::smatch m;
    if (std::regex_search(text, m, given)) return m[1].str();
    return std::nullopt;
}

// The literal a constant named in a room's source stands for: given in that source, else in a header.
std::optional<std::string> constantText(const RoomCode& code, const Source& in, const std::string& name) {
    if (auto text = constantIn(in.text, name)) return text;
    for (const Source& source : code.sources) {
        if (source.relative.size() < 2 || source.relative.compare(source.relative.size() - 2, 2, ".h") != 0) continue;
        if (auto text = constantIn(source.text, name)) return text;
    }
    return std::nullopt;
}

// The calls of the getters in the rooms' sources. A getter called with a parameter of the function it
// is called in makes that function a getter of that parameter: true when one was found. With
// `record`, each id asked for is kept.
bool scanCalls(RoomCode& code, bool record) {
    bool more = false;
    for (const Source& source : code.sources) {
        if (!source.room) continue;
        const std::string& text = source.text;
        const std::map<std::string, int> getters = code.getters;
        for (const auto& [getter, parameter] : getters) {
            const std::string call = getter + "(";
            for (std::size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
                // A call of the getter, not of a function whose name ends with it, nor its definition.
                const char before = at > 0 ? text[at - 1] : ' ';
                if (std::isalnum(static_cast<unsigned char>(before)) != 0 || before == '_' || before == ':') continue;
                std::string argument = bracketedText(text, at + call.size() - 1, '(', ')');
                if (parameter >= 0) {
                    const std::vector<std::string> arguments = splitArguments(argument);
                    if (static_cast<std::size_t>(parameter) >= arguments.size()) continue;
                    argument = arguments[static_cast<std::size_t>(parameter)];
                }
                const std::size_t line = source.lineOf(at);
                const std::string where = source.relative + ":" + std::to_string(line + 1);
                const std::string& cppClass = source.classOfLine[line];
                const std::string& method = source.methodOfLine[line];
                std::vector<std::string> found = literals(argument);
                if (found.empty()) {
                    std::string name = trimmed(argument);
                    if (name.size() > 8 && name.compare(name.size() - 8, 8, ".c_str()") == 0) name.resize(name.size() - 8);
                    if (!isIdentifier(name)) continue;
                    // A parameter of the function the call is in: that function is a getter too.
                    const std::size_t definition = source.definitionOfLine[line];
                    if (definition != std::string::npos && !method.empty()) {
                        const std::vector<std::string> parameters = splitArguments(bracketedText(text, definition, '(', ')'));
                        for (std::size_t k = 0; k < parameters.size(); ++k) {
                            const std::string declared = trimmed(parameters[k].substr(0, parameters[k].find('=')));
                            const std::size_t word = declared.find_last_not_of(
                                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
                            if (declared.substr(word == std::string::npos ? 0 : word + 1) != name) continue;
                            if (code.getters.emplace(method, static_cast<int>(k)).second) more = true;
                        }
                    }
                    // A constant (the sources name them kSomething): the literal it stands for.
                    if (name.size() < 2 || name[0] != 'k' || std::isupper(static_cast<unsigned char>(name[1])) == 0) continue;
                    if (const std::optional<std::string> constant = constantText(code, source, name)) {
                        if (record && !constant->empty()) code.asked.push_back({cppClass, method, *constant, false, "", where});
                    }
                    continue;
                }
                if (!record) continue;
                const std::string around = withoutLiterals(argument);
                static const std::regex settingsKey(R"(^\s*[\w.>-]+\s*\.\s*getKey(Def)?\s*\(\s*"$)");
                if (std::regex_search(around.substr(0, around.find('"') + 1), settingsKey)) {
                    // A text named by the room's settings: the key's value.
                    code.asked.push_back({cppClass, method, "", false, found.front(), where});
                } else if (around.find('+') != std::string::npos) {
                    // A numbered series: the literal the number follows.
                    if (around.find_first_not_of(" \t\n") == around.find('"')) {
                        code.asked.push_back({cppClass, method, found.front(), true, "", where});
                    }
                } else {
                    for (const std::string& id : found) {
                        if (!id.empty()) code.asked.push_back({cppClass, method, id, false, "", where});
                    }
                }
            }
        }
        if (!record) continue;
        // A text the room's settings name, read by the room's reader: the key's value.
        static const std::regex readText(R"re(\.\s*Text\s*\(\s*"(\w+)")re");
        for (std::sregex_iterator m(text.begin(), text.end(), readText), end; m != end; ++m) {
            const std::size_t line = source.lineOf(static_cast<std::size_t>(m->position(0)));
            // The keys the table above knows are checked by it, as it says.
            const bool listed = std::any_of(std::begin(kNamedBySettings), std::end(kNamedBySettings), [&](const NamedBySettings& n) {
                return n.cppClass == source.classOfLine[line] && (*m)[1].str() == n.key;
            });
            if (listed) continue;
            code.asked.push_back({source.classOfLine[line], source.methodOfLine[line], "", false, (*m)[1].str(),
                                  source.relative + ":" + std::to_string(line + 1)});
        }
    }
    return more;
}

RoomCode readRoomCode() {
    RoomCode code;
    static const std::regex derived(R"(class\s+(\w+)(?:\s+final)?\s*:\s*public\s+(\w+))");
    static const std::regex built(R"re(built<(\w+)>\("(\w+)"\))re");
    for (const auto& entry : fs::recursive_directory_iterator(demolint::sourceFolder() + "code/game/SpyGame/")) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext == ".h" || ext == ".cpp") scanSource(entry.path(), code);
        if (ext == ".h") {
            const std::string text = demolint::readText(entry.path().string());
            for (std::sregex_iterator m(text.begin(), text.end(), derived), end; m != end; ++m) {
                code.base[(*m)[1]] = (*m)[2];
            }
        } else if (ext == ".cpp") {
            if (entry.path().filename() == "CRoomFactory.cpp") {
                const std::string text = demolint::readText(entry.path().string());
                for (std::sregex_iterator m(text.begin(), text.end(), built), end; m != end; ++m) {
                    code.classOfName[(*m)[2]] = (*m)[1];
                }
            }
        }
    }
    for (const char* getter : kTextGetters) code.getters[getter] = -1;
    // The getters "GetString" ends in take the id first, the group after it.
    code.getters["GetString"] = 0;
    for (int round = 0; round < 8 && scanCalls(code, false); ++round) {
    }
    scanCalls(code, true);
    return code;
}

// The classes whose code a room of that class runs: the class and its bases.
std::set<std::string> lineage(const RoomCode& code, std::string cppClass) {
    std::set<std::string> out;
    while (!cppClass.empty() && out.insert(cppClass).second) {
        const auto base = code.base.find(cppClass);
        cppClass = base == code.base.end() ? std::string() : base->second;
    }
    return out;
}

// Whether a base class's method that asks for a text is called for a room of these classes: by the
// code of one of them, or by code outside the rooms. (A base's helper that only some rooms call,
// such as the hint's text, asks only their texts.) A room's own class's code always runs.
bool calledFor(const RoomCode& code, const AskedText& asked, const std::set<std::string>& classes) {
    const bool isBase = std::any_of(code.base.begin(), code.base.end(),
                                    [&](const auto& derived) { return derived.second == asked.cppClass; });
    if (!isBase || asked.method.empty()) return true;
    const std::string call = asked.method + "(";
    for (const Source& source : code.sources) {
        for (std::size_t at = source.text.find(call); at != std::string::npos; at = source.text.find(call, at + 1)) {
            const char before = at > 0 ? source.text[at - 1] : ' ';
            if (std::isalnum(static_cast<unsigned char>(before)) != 0 || before == '_' || before == ':') continue;
            // A declaration or a definition has a type before the name; a call has none.
            std::size_t prev = at;
            while (prev > 0 && (source.text[prev - 1] == ' ' || source.text[prev - 1] == '\t')) --prev;
            const char last = prev > 0 ? source.text[prev - 1] : ' ';
            if ((std::isalnum(static_cast<unsigned char>(last)) != 0 || last == '_' || last == '*' || last == '&') &&
                source.text.compare(prev >= 6 ? prev - 6 : 0, 6, "return") != 0) {
                continue;
            }
            const std::string& by = source.classOfLine[source.lineOf(at)];
            if (by == "*" || classes.count(by) != 0) return true;
        }
    }
    return false;
}

// Whether the text asked for runs in a room of these classes: asked in one of their methods, or in
// a function of a file that holds methods of one of them.
bool runsIn(const RoomCode& code, const AskedText& asked, const std::set<std::string>& classes) {
    if (!asked.cppClass.empty()) return classes.count(asked.cppClass) != 0 && calledFor(code, asked, classes);
    const std::string file = asked.where.substr(0, asked.where.rfind(':'));
    const auto of = code.classesOfFile.find(file);
    if (of == code.classesOfFile.end()) return false;
    return std::any_of(of->second.begin(), of->second.end(), [&](const std::string& c) { return classes.count(c) != 0; });
}

// The room's settings files: its "room.ini" and, in the investigation's folder, its "room_ext.ini".
std::vector<std::string> settingsFiles(const CRoomBase& room) {
    std::vector<std::string> out;
    for (const std::string& path : {room.GetDataFolder() + "room.ini", room.GetInvestigationRoomFolder() + "room_ext.ini"}) {
        if (file_exists(path.c_str())) out.push_back(path);
    }
    return out;
}

// The sources that hold methods of the class.
std::vector<const Source*> sourcesOf(const RoomCode& code, const std::string& cppClass) {
    std::vector<const Source*> out;
    for (const Source& source : code.sources) {
        const auto of = code.classesOfFile.find(source.relative);
        if (of != code.classesOfFile.end() && of->second.count(cppClass) != 0) out.push_back(&source);
    }
    return out;
}

// The default the class's code lists for a settings key ({"key", "value"} or {"key", kConstant}).
std::optional<std::string> listedDefault(const RoomCode& code, const std::string& cppClass, const std::string& key) {
    const std::regex pair("\\{\\s*\"" + key + R"re("\s*,\s*(?:"([^"]*)"|(k\w+))\s*\})re");
    for (const Source* source : sourcesOf(code, cppClass)) {
        std::smatch m;
        if (!std::regex_search(source->text, m, pair)) continue;
        if (m[1].matched) return m[1].str();
        return constantText(code, *source, m[2].str());
    }
    return std::nullopt;
}

// Each value a room's settings give the key, in any section, with where; else the default its
// class's code lists, with that as where.
std::vector<std::pair<std::string, std::string>> settingsValues(const RoomCode& code, const CRoomBase& room,
                                                                const std::string& cppClass, const std::string& key) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& path : settingsFiles(room)) {
        const aOptionsFile settings(path.c_str());
        for (const aOptionsFile::Section& s : settings.sections()) {
            for (const auto& [k, v] : s.keys) {
                if (k == key) out.emplace_back(v, "[" + s.name + "] " + k + " in " + path);
            }
        }
    }
    if (out.empty()) {
        if (const std::optional<std::string> listed = listedDefault(code, cppClass, key)) {
            out.emplace_back(*listed, "the default of " + key + " in the code of " + cppClass);
        }
    }
    return out;
}

std::vector<std::string> splitList(const std::string& value) {
    std::vector<std::string> out;
    std::string item;
    for (std::size_t at = 0; at <= value.size(); ++at) {
        if (at == value.size() || value[at] == ',') {
            if (!trimmed(item).empty()) out.push_back(trimmed(item));
            item.clear();
        } else {
            item += value[at];
        }
    }
    return out;
}

struct Seen {
    int rooms = 0;    // rooms checked
    int asked = 0;    // texts looked up (a series once)
    int classes = 0;  // classes of the rooms checked that ask for a text
};

// Every text the rooms' code asks for that a shipped room running that code lacks, one line each.
Problems roomTextsTheCodeNames(InvestigationWorld& world, const RoomCode& code, Seen* seen = nullptr) {
    Problems out;
    std::set<std::string> asking;
    std::vector<std::string> rooms = {"GlobalMap", "InvCards"};
    rooms.insert(rooms.end(), world.roomNames.begin(), world.roomNames.end());
    for (const std::string& name : rooms) {
        CRoomBase* room = world.rooms.GetRoom(name);
        if (room == nullptr) continue;
        const std::string roomClass = room->GetClassName();
        const auto cppClass = code.classOfName.find(roomClass);
        if (cppClass == code.classOfName.end()) {
            out.push_back(name + ": the class '" + roomClass + "' is not in the room factory's sources");
            continue;
        }
        if (seen != nullptr) ++seen->rooms;
        const std::set<std::string> classes = lineage(code, cppClass->second);
        const std::string intro = "the room " + name + " (" + cppClass->second + "): ";
        const auto has = [&](const std::string& id) {
            const std::u16string* text = world.text(id, name);
            return text != nullptr && !text->empty();
        };
        for (const AskedText& asked : code.asked) {
            if (!runsIn(code, asked, classes)) continue;
            if (asked.cppClass != "CRoomBase") asking.insert(cppClass->second);
            if (!asked.settingsKey.empty()) {
                // Each value the room's settings give the key, in any section.
                for (const std::string& path : settingsFiles(*room)) {
                    const aOptionsFile settings(path.c_str());
                    for (const aOptionsFile::Section& s : settings.sections()) {
                        for (const auto& [k, v] : s.keys) {
                            if (k != asked.settingsKey) continue;
                            if (seen != nullptr) ++seen->asked;
                            if (!v.empty() && !has(v)) {
                                out.push_back(intro + "no text '" + v + "', the value of [" + s.name + "] " + k +
                                              " in " + path + ", read as a text at " + asked.where);
                            }
                        }
                    }
                }
                continue;
            }
            if (seen != nullptr) ++seen->asked;
            if (!asked.series) {
                if (!has(asked.id)) out.push_back(intro + "no text '" + asked.id + "', asked for at " + asked.where);
                continue;
            }
            bool any = false;
            for (int n = 0; n <= 20 && !any; ++n) any = has(asked.id + std::to_string(n));
            if (!any) {
                out.push_back(intro + "no text of the series '" + asked.id + "<n>', asked for at " + asked.where);
            }
        }
    }
    if (seen != nullptr) seen->classes = static_cast<int>(asking.size());
    // The texts that settings name on the code's way.
    for (const std::string& name : rooms) {
        CRoomBase* room = world.rooms.GetRoom(name);
        if (room == nullptr) continue;
        const auto cppClass = code.classOfName.find(room->GetClassName());
        if (cppClass == code.classOfName.end()) continue;
        const std::set<std::string> classes = lineage(code, cppClass->second);
        const std::string intro = "the room " + name + " (" + cppClass->second + "): ";
        const auto has = [&](const std::string& id) {
            const std::u16string* text = world.text(id, name);
            return text != nullptr && !text->empty();
        };
        for (const NamedBySettings& named : kNamedBySettings) {
            if (classes.count(named.cppClass) == 0) continue;
            const auto values = settingsValues(code, *room, named.cppClass, named.key);
            if (values.empty()) out.push_back(intro + "no value of " + named.key + " to read its texts from");
            for (const auto& [value, where] : values) {
                std::vector<std::string> ids;
                if (named.naming == Naming::One) {
                    if (!trimmed(value).empty()) ids.push_back(trimmed(value));
                } else if (named.naming == Naming::List) {
                    ids = splitList(value);
                } else {
                    // As many as the bound gives, and at least the first.
                    int count = 1;
                    const std::string bound = named.bound != nullptr ? named.bound : "";
                    const bool bySeries = !bound.empty() && bound[0] == '~';
                    const auto bounds = settingsValues(code, *room, named.cppClass, bySeries ? bound.substr(1) : bound);
                    if (!bounds.empty() && bySeries) {
                        int n = 1;
                        while (n < 1000 && world.text(trimmed(bounds.front().first) + std::to_string(n), name) != nullptr) ++n;
                        count = std::max(1, n - 1);
                    } else if (!bounds.empty()) {
                        count = std::max(1, std::atoi(bounds.front().first.c_str()));
                    }
                    for (int n = 1; n <= count && n < 1000; ++n) ids.push_back(trimmed(value) + std::to_string(n));
                }
                if (seen != nullptr) seen->asked += static_cast<int>(ids.size());
                for (const std::string& id : ids) {
                    const bool there = named.mayBeEmpty ? world.text(id, name) != nullptr : has(id);
                    if (!there) out.push_back(intro + "no text '" + id + "', named by " + where);
                }
            }
        }
    }
    return out;
}

// The committed demo: every room has every text its code asks for. The scan saw the rooms' code:
// the shelf close-up's two messages among many ids, asked by the classes of most shipped rooms.
TEST(ShippedTexts, EveryTextTheRoomsCodeAsksForIsInTheRoomsTexts) {
    const RoomCode code = readRoomCode();
    const auto coffee = std::find_if(code.asked.begin(), code.asked.end(), [](const AskedText& a) {
        return a.cppClass == "cCoffeRoom" && a.id == "MSG_NOCOFECUP";
    });
    EXPECT_NE(coffee, code.asked.end()) << "the scan does not see the shelf's messages";
    EXPECT_GT(code.asked.size(), 90u);
    EXPECT_GT(code.classOfName.size(), 40u);
    // The scan follows the functions that hand an id on (the intercom's display) and the constants.
    for (const char* id : {"MSG_READY", "MSG_TOWEL_DRY"}) {
        EXPECT_TRUE(std::any_of(code.asked.begin(), code.asked.end(), [&](const AskedText& a) { return a.id == id; }))
            << "the scan does not see " << id;
    }
    // Each setting named as naming texts is still read by its class's code.
    for (const NamedBySettings& named : kNamedBySettings) {
        const std::vector<const Source*> sources = sourcesOf(code, named.cppClass);
        EXPECT_TRUE(std::any_of(sources.begin(), sources.end(), [&](const Source* source) {
            return source->text.find(std::string("\"") + named.key + "\"") != std::string::npos;
        })) << named.cppClass << " reads no key " << named.key;
    }

    InvestigationWorld world(demolint::committedDemo());
    world.load();
    ASSERT_EQ(world.problems, Problems{});
    Seen seen;
    EXPECT_EQ(roomTextsTheCodeNames(world, code, &seen), Problems{});
    EXPECT_EQ(seen.rooms, 2 + static_cast<int>(world.roomNames.size()));
    EXPECT_GE(seen.asked, 140);
    EXPECT_GE(seen.classes, 25);
}

// The check names what is missing: in a copy of the demo with a text taken out of a room of each
// kind of asking (a choice of literals, a literal, a numbered series, a settings key, a function that
// hands its id on, a constant, a list of ids in a setting, a prefix numbered up to a count or along
// another series), each is named with the room, the id and the code or the setting that asks.
TEST(ShippedTexts, NamesEachTextTakenOut) {
    TempDir dir;
    const std::string demo = dir.folder() + "demo/";
    fs::copy(demolint::committedDemo(), demo, fs::copy_options::recursive);
    struct Cut {
        const char* file;  // below the demo's English texts
        const char* id;    // the line of this id is taken out (every line of the series for a series)
        const char* named[3];
    };
    const Cut cuts[] = {
        {"_Locations/CloseUps/ShelfCU/room.txt", "MSG_NOCOFECUP",
         {"the room ShelfCU (cCoffeRoom)", "no text 'MSG_NOCOFECUP'", "Rooms/Generic/cCoffeRoom.cpp:"}},
        {"_Locations/CloseUps/ShelfCU/room.txt", "MSG_FULLCUP",
         {"the room ShelfCU (cCoffeRoom)", "no text 'MSG_FULLCUP'", "Rooms/Generic/cCoffeRoom.cpp:"}},
        {"_Locations/Puzzles/SecretDrawer/room.txt", "ROOM_TASK3",
         {"the room SecretDrawer (SecretDrawer)", "no text 'ROOM_TASK3'", "Rooms/Puzzles/SecretDrawer.cpp:"}},
        {"_Locations/Puzzles/MorseCode/room.txt", "morse_answer",
         {"the room MorseCode (MorseCode)", "no text 'morse_answer'", "[MORSE] stringAnswer"}},
        {"_Locations/Puzzles/FixingIntercom/room.txt", "MSG_READY",
         {"(CFixingIntercom)", "no text 'MSG_READY'", "Rooms/Puzzles/FixingIntercom.cpp:"}},
        {"_Locations/Puzzles/CoffeeStainTable/room.txt", "MSG_TOWEL_DRY",
         {"no text 'MSG_TOWEL_DRY'", "Rooms/Puzzles/CoffeeStainTable.cpp:", "the room CoffeeStainTable"}},
        {"_Locations/Puzzles/VideoPuzzle/room.txt", "M_N5", {"(CVideoPuzzle)", "no text 'M_N5'", "MonthsNames"}},
        {"_Locations/Puzzles/VideoPuzzle/room.txt", "T_PM", {"(CVideoPuzzle)", "no text 'T_PM'", "TimePrefix"}},
        {"_Locations/Puzzles/LockerNumber/room.txt", "QCADET4", {"(CLockerNumber)", "no text 'QCADET4'", "NameQCadet"}},
        {"_Locations/Puzzles/Decipher/room.txt", "CODE2", {"(Decipher)", "no text 'CODE2'", "prefCode"}},
        {"_Locations/Puzzles/TheQuestionsGame/room.txt", "RESP_Q1", {"(CTheQuestionsGame)", "no text 'RESP_Q1'", "] R in"}},
    };
    for (const Cut& cut : cuts) {
        const std::string path = demo + "GameData/Language/English/" + cut.file;
        std::string text = demolint::readText(path);
        const std::size_t at = text.find(std::string("\n") + cut.id + " ");
        ASSERT_NE(at, std::string::npos) << cut.id << " not in " << cut.file;
        text.erase(at, text.find('\n', at + 1) - at);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    InvestigationWorld world(demo);
    world.load();
    const Problems report = roomTextsTheCodeNames(world, readRoomCode());
    for (const Cut& cut : cuts) {
        const bool named = std::any_of(report.begin(), report.end(), [&](const std::string& line) {
            return std::all_of(std::begin(cut.named), std::end(cut.named),
                               [&](const char* part) { return line.find(part) != std::string::npos; });
        });
        EXPECT_TRUE(named) << cut.id << " is not named in:\n" << ::testing::PrintToString(report);
    }
}

}  // namespace
