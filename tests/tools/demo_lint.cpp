/*
 * Checks a demo folder in four stages, each returning Problems: strings that name the file and the
 * place they concern. formatTraps reads the .ini, .ai and picture-list files as plain text and
 * reports layouts the game's readers would accept but read differently. shellTexts compares
 * Main.txt, tips.ini and credits.ini with the names the game's own sources ask for, found by
 * scanning those sources for string arguments. ShellRun starts the program on a test clock, runs
 * frames until the main menu, and then drives the profile windows, the panel, every tip and the
 * credits. InvestigationWorld loads the "Demo" investigation through the game's managers, and the
 * References checks then test what its files name. ShellRun and DemoEngine capture the log into
 * their own string from construction to destruction, missLines searches that string for reader
 * complaints, and lintAll closes each stage's scope before it opens the next.
 */
#include "demo_lint.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Personages/CISpyPool.h"
#include "Personages/CPersonage.h"
#include "Shell/ProfilesManager.h"
#include "Rooms/Common/CInvCards.h"
#include "Rooms/Common/CInvDockets.h"
#include "Rooms/Base/CRoomBase.h"
#include "gfx/a_font.h"
#include "gfx/a_imagemanager.h"
#include "gfx/a_particlemanager.h"
#include "gui_server.h"
#include "gui_widget.h"
#include "items/CItemKey.h"
#include "items/CSpyItem.h"
#include "items/CSpyItemDoor.h"
#include "items/CSpyItemZoomRoom.h"
#include "platform/pf_audio.h"
#include "sound/a_sound_manager.h"
#include "shared_media_standins.h"
#include "util/a_file.h"
#include "util/a_file_server.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "util/a_string_list.h"

namespace fs = std::filesystem;

namespace demolint {

// Reads the whole file as bytes, with its line ends left as they are. A file that cannot be opened
// gives an empty string, so a check that reads it sees no lines.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

namespace {

// Splits at '\n' and keeps empty lines, so a report's line number (index + 1) matches the file.
// One trailing '\r' is dropped, so a blank before a CRLF ending is still the line's last
// character. A text that ends in '\n' gives no empty last line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// ---- the log

// Words that only a reader's report of something it did not find or did not understand puts in
// the log: the dialogs' missing widget line ("CDialogBase::Init(). Window …: widget … not found"),
// the resource managers', the event reader's required-key, not-used, unknown-class and
// duplicate-name lines, the ".ai" expression errors.
const char* const kMissWords[] = {"Cannot",         "cannot",    "not found", "Not found", "not defined",
                                  "Unknown",        "not exist", "Not find",  "not find",  "not used",
                                  "already",        "Error",     "error",     "Warning",   "warning",
                                  "failed",         "Incorrect", "invalid",   "Bad ",      "has no glow image",
                                  "is not a format"};

// Runs before the miss words are tried. These two reports contain "failed" and "not found", but
// they are expected on every run, so their lines are never counted.
bool tolerated(const std::string& line) {
    // Said by the sound layer when it runs on its clock, as every lint run asks it to.
    if (contains(line, "aSound. Initialization failed, forcing no sound!")) return true;
    // The graphics server's report of the display modes depends on the machine.
    if (contains(line, "fullscreen mode not found")) return true;
    return false;
}

// ---- the format traps

// The keys whose values are lists (split at commas and blanks): no entry may hold a blank.
const char* const kListKeys[] = {"PersonagesList",
                                 "StartPersonages",
                                 "AfterEvents",
                                 "BeforeEvents",
                                 "WinItemsList",
                                 "VisibilityItems",
                                 "Items",
                                 "DelItems",
                                 "QuitPersonages",
                                 "NewPersonages",
                                 "SendItemsList",
                                 "SendFinishedTasks",
                                 "DialogWithPersonages",
                                 "ShowInvTasks",
                                 "HideInvTasks",
                                 "ShowRoomTasks",
                                 "HideRoomTasks",
                                 "UseTo",
                                 "MustPickItems",
                                 "MustClickItems",
                                 "MustUseItems",
                                 "MustPickGroups",
                                 "ContainerShow",
                                 "ContainerHide",
                                 "Object",
                                 "ChangeItemInfoAtUse",
                                 "ChangeItemInfoAtPick",
                                 "targets",
                                 "items",
                                 "WinShowItems",
                                 "WinHideItems",
                                 "OneClickItems",
                                 "ExcludeItems"};

// Files none of whose values is a list: a comma in one of them is a slip the reader would keep.
bool commaFree(const std::string& relative) {
    // Compared with the demo-relative path in '/' form, the form formatTraps passes in. Only these
    // two files are checked for commas.
    return relative == "GameData/tips.ini" || relative == "GameData/Language/English/credits.ini";
}

// Walks the file line by line and splits each line as the options reader does. It reports what
// that reader would take in silently: a trailing blank, text after a section's ']', a key without
// '=', a ';' or a stray comma in a value, and a blank inside a list value. The current section
// name serves only to label the reports that follow.
void scanOptionsFile(const std::string& path, const std::string& relative, Problems& out) {
    const std::vector<std::string> all = lines(readText(path));
    std::string section;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string& line = all[i];
        // A report's place reads like 'tips.ini:12', the path relative to the demo followed by the
        // one-based line number.
        const std::string where = relative + ":" + std::to_string(i + 1);
        const std::size_t first = line.find_first_not_of(" \t");
        // Blank and comment lines skip every check except the trailing-blank one. A line of spaces
        // alone is therefore reported.
        if (first == std::string::npos || line[first] == ';') {
            if (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
                out.push_back(where + ": the line ends in a blank or tab");
            }
            continue;
        }
        if (line[first] == '[') {
            const std::size_t close = line.find(']', first);
            // Without a ']', the rest of the line becomes the section's name, so later reports
            // still carry a label. The line itself is reported just below.
            section = line.substr(first + 1, close == std::string::npos ? std::string::npos : close - first - 1);
            if (close == std::string::npos || line.find_first_not_of(" \t", close + 1) != std::string::npos) {
                out.push_back(where + ": section line '" + line + "' holds more than its name");
            }
            continue;
        }
        // Include lines carry a file name rather than a key and are left unchecked.
        if (line.compare(first, 8, "#include") == 0) continue;
        // As the reader splits it: the key runs to a blank or '=', the value starts after the
        // blanks and '=' that follow and runs to a ';' or the line's end, blanks kept.
        const std::size_t keyEnd = std::min(line.find_first_of(" =", first), line.size());
        // Blanks and '=' are skipped together, so 'Key = a b' and 'Key=a b' both give the value 'a
        // b'. An '=' that follows straight after the first one is swallowed the same way.
        std::size_t valueStart = keyEnd;
        while (valueStart < line.size() && (line[valueStart] == ' ' || line[valueStart] == '=')) ++valueStart;
        const std::string key = line.substr(first, keyEnd - first);
        const std::string value = line.substr(valueStart);
        // A line without '=' is reported and still goes through the checks below, with its value
        // being whatever follows the key's first blank.
        if (line.find('=', first) == std::string::npos) {
            out.push_back(where + ": [" + section + "] '" + line + "' has no '='");
        }
        const std::string named = where + ": [" + section + "] " + key + "='" + value + "'";
        // The value runs to the line's end, so a blank at the end of the line belongs to the
        // value.
        if (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
            out.push_back(named + ": the value ends in a blank or tab");
        }
        // A worked case: 'Sound=click ; note' would reach the reader as 'click ', a value with a
        // trailing blank. The ';' is reported here.
        if (value.find(';') != std::string::npos) out.push_back(named + ": a ';' after the value");
        if (commaFree(relative) && value.find(',') != std::string::npos)
            out.push_back(named + ": a comma in the value");
        // The key is matched against every list key. Trailing blanks are trimmed first because
        // they are already reported above. So 'Items=A,B ' gives only the trailing-blank report,
        // and 'Items=A, B' gives only the list-entry report.
        for (const char* list : kListKeys) {
            if (key != list) continue;
            std::string trimmed = value;
            while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.pop_back();
            if (trimmed.find_first_of(" \t") != std::string::npos) {
                out.push_back(named + ": a list entry holds a blank");
            }
        }
    }
}

// A picture list line: the file, then its two texture formats, one blank between each.
void scanImageList(const std::string& path, const std::string& relative, Problems& out) {
    // Each line that is neither blank nor a comment must read exactly 'file f16 f32'. There must
    // be one blank between the fields, both formats must be four characters long, and the file's
    // extension must be one of the picture types listed below.
    const std::vector<std::string> all = lines(readText(path));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string& line = all[i];
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == ';') continue;
        const std::string where = relative + ":" + std::to_string(i + 1) + ": '" + line + "'";
        // The line holds some non-blank character here, so it is not empty and has a last
        // character to test.
        if (line.back() == ' ' || line.back() == '\t') out.push_back(where + ": the line ends in a blank or tab");
        if (line.find_first_of(";,") != std::string::npos) out.push_back(where + ": a ';' or ',' in the line");
        std::istringstream fields(line);
        std::string file, format16, format32, extra;
        // A fourth field means the line has too many entries. A missing field stays empty and
        // fails the length check.
        fields >> file >> format16 >> format32 >> extra;
        // Rebuilding the line from its fields catches leading blanks, tabs and double blanks. For
        // example, 'a.png  abcd efgh' has the right fields but differs from 'a.png abcd efgh'.
        if (format16.size() != 4 || format32.size() != 4 || !extra.empty() ||
            line != file + " " + format16 + " " + format32) {
            out.push_back(where + ": not 'file format16 format32'");
        }
        // The extension is compared as written, so '.PNG' is reported. A file without an extension
        // gives '' and is reported too.
        const std::string ext = fs::path(file).extension().string();
        if (ext != ".png" && ext != ".jpg" && ext != ".jng" && ext != ".bmp" && ext != ".tga" && ext != ".dds") {
            out.push_back(where + ": '" + file + "' is no picture file's name");
        }
    }
}

// ---- the investigation's references

std::vector<std::string> listOf(const std::string& value) {
    // Uses the options reader's own list parser, so each check sees the same entries the reader
    // makes of a value.
    std::vector<std::string> out;
    aOptionsFile::parseList(value, out);
    return out;
}

}  // namespace

// The source tree is the folder two levels above ZENTHA_TEST_DATA. The committed demo is its
// 'demo' folder, and the game's sources that the scans read lie below 'code/game/SpyGame/'.
std::string sourceFolder() { return std::string(ZENTHA_TEST_DATA) + "/../../"; }
std::string committedDemo() { return sourceFolder() + "demo/"; }

// Each log line that is not tolerated and holds any miss word becomes one problem, prefixed with
// the label. The break stops a line with several such words from being reported twice. The match
// is case-sensitive, which is why several words appear in both cases.
Problems missLines(const std::string& log, const std::string& label) {
    Problems out;
    for (const std::string& line : lines(log)) {
        if (tolerated(line)) continue;
        for (const char* word : kMissWords) {
            if (contains(line, word)) {
                out.push_back(label + ": " + line);
                break;
            }
        }
    }
    return out;
}

// Gathers every regular file below the folder first and sorts them, so the reports come in path
// order whatever order the directory walk gives. Files ending in .ini or .ai (in any case) are
// scanned as options files. Files named exactly '_images.list' are scanned as picture lists, and
// all other files are left alone.
Problems formatTraps(const std::string& demo, int* filesScanned) {
    Problems out;
    int scanned = 0;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(demo)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        std::string ext = path.extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        // generic_string gives '/' separators on every platform, which is the form commaFree and
        // the reports use.
        const std::string relative = fs::relative(path, demo).generic_string();
        if (ext == ".ini" || ext == ".ai") {
            scanOptionsFile(path.string(), relative, out);
            ++scanned;
        } else if (path.filename() == "_images.list") {
            scanImageList(path.string(), relative, out);
            ++scanned;
        }
    }
    // filesScanned is optional. When given, it receives the number of files that were actually
    // scanned, ignored files not counted.
    if (filesScanned != nullptr) *filesScanned = scanned;
    return out;
}

// Finds each 'function("' in one game source file and collects the literal up to the next quote,
// so 'findString("app_name")' gives 'app_name'. A call with a blank before the bracket, or one
// whose first argument is not a literal, is not seen. Repeated names collapse in the set.
std::set<std::string> literalArguments(const std::string& sourceFile, const std::string& function) {
    const std::string text = readText(sourceFolder() + "code/game/SpyGame/" + sourceFile);
    const std::string call = function + "(\"";
    std::set<std::string> out;
    for (std::size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
        // A call of this function, not of one whose name ends with it.
        const char before = at > 0 ? text[at - 1] : ' ';
        // 'obj.findString(' still counts, since '.' is neither a letter, a digit nor '_'.
        // 'myfindString(' does not count.
        if (std::isalnum(static_cast<unsigned char>(before)) != 0 || before == '_') continue;
        const std::size_t start = at + call.size();
        const std::size_t end = text.find('"', start);
        if (end != std::string::npos) out.insert(text.substr(start, end - start));
    }
    return out;
}

// Handles calls such as 'f(kCoin)'. The identifier must be followed at once by ')'. Its text is
// taken from the first 'kCoin = "' in the same file, so 'const char* kCoin = "Coin";' gives
// 'Coin'. Only definitions written in that exact form in the same file are found.
std::set<std::string> constantArguments(const std::string& sourceFile, const std::string& function) {
    // Calls whose argument is a named constant "kName" of the same file: the constant's text.
    const std::string text = readText(sourceFolder() + "code/game/SpyGame/" + sourceFile);
    const std::string call = function + "(k";
    std::set<std::string> out;
    for (std::size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
        // The searched text ends in 'k', so start steps back one character to put the 'k' into the
        // name.
        const std::size_t start = at + call.size() - 1;
        std::size_t end = start;
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) != 0 || text[end] == '_')) ++end;
        // An argument followed by anything other than ')', such as another argument or an
        // operator, is not taken.
        if (end >= text.size() || text[end] != ')') continue;
        const std::string definition = text.substr(start, end - start) + " = \"";
        const std::size_t value = text.find(definition);
        if (value == std::string::npos) continue;
        const std::size_t first = value + definition.size();
        const std::size_t last = text.find('"', first);
        if (last != std::string::npos) out.insert(text.substr(first, last - first));
    }
    return out;
}

// Collects the tips the tip events request from the literal arguments of 'ask' calls in their
// source. shellTexts and lookUpEverything both check this same set.
std::set<std::string> tipsAskedFor() { return literalArguments("Investigation/CTipEvents.cpp", "ask"); }

// Checks the texts the code reads by name. It first takes Main.txt's parser complaints, then every
// key that the shell, the profiles, the panel and the tips ask for. It then checks the tips file's
// sections and the credits file's cross-references. Each problem starts with the demo-relative
// path it concerns.
Problems shellTexts(const std::string& demo) {
    Problems out;
    const std::string mainPath = "GameData/Language/English/Text/Main.txt";
    aLocaleServer texts;
    std::string log;
    // Capture is on only around the parse, so the lines gathered are Main.txt's own. Each one is
    // reported as it stands, with no miss-word filter.
    log_setCapture(&log);
    const std::string main = readText(demo + mainPath);
    texts.parseText(main.data(), main.size(), "Main.txt");
    log_setCapture(nullptr);
    for (const std::string& line : lines(log)) out.push_back(mainPath + ": " + line);

    // What the shell, the panel and the investigation's questions ask for, and what the
    // profiles, the panel and the title read by name in the code; each tip's text.
    std::set<std::string> keys = {"app_name",           "default_player", "game_score",           "investigation",
                                  "skip_scene_confirm", "save_failed",    "loading_investigation"};
    for (const char* source : {"Shell/cMain.cpp", "Shell/ProfilesManager.cpp"}) {
        // The profile and main-shell keys come from 'findString("…")' calls, and the panel's keys
        // from 'Text("…")' calls.
        for (const std::string& key : literalArguments(source, "findString")) keys.insert(key);
    }
    for (const std::string& key : literalArguments("Dialogs/CDialogSpyGamePanel.cpp", "Text")) keys.insert(key);
    const std::set<std::string> tips = tipsAskedFor();
    // A tip requested as 'ask("x")' needs the text 'tip.x' here, and a section [x] in tips.ini
    // further down.
    for (const std::string& tip : tips) keys.insert("tip." + tip);
    for (const std::string& key : keys) {
        // Every key is looked up in the group "". A key that is found but holds an empty text
        // counts as missing.
        const std::u16string* text = texts.findString(key.c_str(), "");
        if (text == nullptr || text->empty())
            out.push_back(mainPath + ": text '" + key + "' the code reads is missing");
    }

    // Every tip is a section of the tips file with its count per level and its corner.
    const std::string tipsPath = "GameData/tips.ini";
    aOptionsFile file;
    file.load((demo + tipsPath).c_str());
    std::set<std::string> sections;
    // Every section needs both keys, [General] included, and so does a section that no code asks
    // for.
    for (const aOptionsFile::Section& section : file.sections()) {
        sections.insert(section.name);
        for (const char* key : {"TimesPerLevel", "Quarter"}) {
            const bool present =
                std::any_of(section.keys.begin(), section.keys.end(), [&](const auto& kv) { return kv.first == key; });
            if (!present) out.push_back(tipsPath + ": [" + section.name + "] has no " + key);
        }
    }
    if (sections.count("General") == 0) out.push_back(tipsPath + ": no [General]");
    for (const std::string& tip : tips) {
        if (sections.count(tip) == 0)
            out.push_back(tipsPath + ": no section [" + tip + "] for a tip the code asks for");
    }

    // The credits scene names only styles and labels it defines.
    const std::string creditsPath = "GameData/Language/English/credits.ini";
    aOptionsFile credits;
    credits.load((demo + creditsPath).c_str());
    std::set<std::string> styles, labels;
    std::vector<std::pair<std::string, std::string>> used;
    // Styles come from every section named Style, while labels and uses come only from [Main].
    // Uses are collected first and checked after the loop, so a label defined below the line that
    // starts from it still counts.
    for (const aOptionsFile::Section& section : credits.sections()) {
        for (const auto& [key, value] : section.keys) {
            if (section.name == "Style" && key == "Name") styles.insert(value);
            if (section.name != "Main") continue;
            if (key == "Label") labels.insert(value);
            if (key == "Style" || key == "StartFromLabel") used.emplace_back(key, value);
        }
    }
    for (const auto& [key, value] : used) {
        // A Style value must match some style's Name, and a StartFromLabel value must match some
        // Label.
        const bool found = key == "Style" ? styles.count(value) != 0 : labels.count(value) != 0;
        if (!found) out.push_back(creditsPath + ": [Main] " + key + "='" + value + "' is not defined in the file");
    }
    return out;
}

// ---- the program's start

ShellRun::ShellRun(const std::string& demo) {
    // Capture starts before anything else, so the start-up messages land in log for
    // lookUpEverything. The destructor ends it.
    log_setCapture(&log);
    // The current player is cleared before the start and again in the destructor, so one run's
    // profile does not carry into the next.
    g_currentPlayer = ProfileRecord{};
    // The instance lock goes into this run's own temporary folder, which the run removes when it
    // ends.
    game.setLockFolder(dir.folder() + "run/");
    game.getFileServer().setHome(demo);
    file_forgetDiskCache();
    // A non-zero result from init ends the run here. lookUpEverything still reports this problem,
    // since it starts from problems.
    if (game.init("ZenthaDemoLint", nullptr, "", "") != 0) {
        problems.push_back("the program did not start on " + demo);
        return;
    }
    shell = game.getShell();
    // On to the menus: the first start ends in the profile dialog over the main menu.
    for (int i = 0; i < 2000 && shell != nullptr && shell->GetState() < cMainShell::STATE_MAIN_MENU; ++i) {
        if (frame() != 0) break;
    }
    if (shell == nullptr || shell->GetState() < cMainShell::STATE_MAIN_MENU) {
        problems.push_back("the program did not reach the main menu on " + demo);
        // With no shell, lookUpEverything skips every interface check and reports only the
        // recorded problems and the log.
        shell = nullptr;
    }
}

// The in-game interface goes first, while the game whose layout it was built over is still
// running. Then the game shuts down and capture ends.
ShellRun::~ShellRun() {
    ui.reset();
    game.shutdown();
    log_setCapture(nullptr);
    g_currentPlayer = ProfileRecord{};
}

// Runs one frame. The clock moves 40 ms (25 frames a second), then come the input, the update and,
// only when the update returned 0, the drawing. The first non-zero result is returned, and every
// caller treats it as a failed frame and stops.
int ShellRun::frame() {
    clock.advanceMs(40);
    game.getInputServer()->update();
    int result = game.update();
    if (result == 0) result = game.render();
    return result;
}

namespace {

// The longest name the profiles' name box takes (its MaxLength of the widest letter its font has
// among the Latin and Cyrillic letters) fits every place that shows a player's name: within the
// place, and the place within each window it lies in.
Problems nameRoomProblems(GUI::Widget& root) {
    Problems out;
    GUI::Widget* create = root.FindChild("create_new_profile", false);
    GUI::Widget* box = create != nullptr ? create->FindChild("name", true) : nullptr;
    // MaxLength is stored as text. A missing or non-numeric value gives 0, which is reported on
    // its own because nothing else can then be measured.
    const int longest = box != nullptr ? std::atoi(box->Get("MaxLength").c_str()) : 0;
    if (longest <= 0) return {"the name box 'create_new_profile/name' takes no name"};
    const std::pair<const char*, const char*> places[] = {
        {"FadeProfileList", "slot1"},          {"FadeProfileList", "slot2"}, {"FadeProfileList", "slot3"},
        {"confirm_profile_delete", "name"}, {"create_new_profile", "name"}, {"MainMenu", "UserName"},
    };
    for (const auto& [window, name] : places) {
        const std::string path = std::string(window) + "/" + name;
        GUI::Widget* top = root.FindChild(window, false);
        GUI::Widget* place = top != nullptr ? top->FindChild(name, true) : nullptr;
        aFont* font = place != nullptr ? place->GetFont() : nullptr;
        if (font == nullptr) {
            out.push_back("'" + path + "' is missing or has no font");
            continue;
        }
        // The widest character is searched again for each place, since each place may use its own
        // font. 'W' is only the starting value and gives way to the first character with any
        // width.
        char16_t widest = u'W';
        float widestWidth = 0.0f;
        // Tries printable ASCII, Latin-1's upper half and the Cyrillic block, and keeps the widest
        // character.
        for (const auto& [from, to] : {std::pair<char16_t, char16_t>{0x20, 0x7E}, {0xC0, 0xFF}, {0x400, 0x45F}}) {
            for (char16_t c = from; c <= to; ++c) {
                const float w = font->getTextSize(std::u16string_view(&c, 1)).x;
                if (w > widestWidth) {
                    widestWidth = w;
                    widest = c;
                }
            }
        }
        // With MaxLength 32, this measures 32 copies of the widest character in the place's own
        // font. The result is compared with the place's own width.
        const float width = font->getTextSize(std::u16string(static_cast<std::size_t>(longest), widest)).x;
        const aRect rect = place->GetAreaRect();
        if (width > rect.width) {
            out.push_back("'" + path + "' is " + std::to_string(rect.width) + " pixels wide, the longest name " +
                          std::to_string(static_cast<int>(width)));
        }
        // The place within each window it lies in.
        int right = rect.x + rect.width;
        // right is the place's right edge in its parent's coordinates. Each window up the chain
        // compares it with its own width, then adds its own x to move it into the next window's
        // coordinates. For example, a place at x 10 and 200 wide, in a window 300 wide at x 50,
        // gives 210, which fits, and 260 is passed up. The root itself is never compared.
        for (GUI::Widget* w = place->GetParent(); w != nullptr && w != &root; w = w->GetParent()) {
            const aRect outer = w->GetAreaRect();
            if (right > outer.width) out.push_back("'" + path + "' runs out of '" + w->GetName() + "'");
            right += outer.x;
        }
    }
    return out;
}

}  // namespace

// Starts from the start-up problems. With a shell, it checks the menu layout, builds the in-game
// interface, shows every tip and plays the credits. Last, it adds the miss lines of the whole
// captured log, start-up included.
Problems ShellRun::lookUpEverything() {
    Problems out = problems;
    if (shell != nullptr) {
        // The profile windows are direct children of the root, as the profiles look them up; a
        // name takes up to 32 characters.
        GUI::Widget* root = GUI::Server::getSingleton()->GetRoot();
        const std::string layout = "GameData/Language/English/GUI/index.agui";
        for (const char* window : {"FadeProfileList", "create_new_profile", "confirm_profile_delete"}) {
            // FindChild is not recursive here, so a profile window nested below another window is
            // reported.
            if (root->FindChild(window, false) == nullptr) {
                out.push_back(layout + ": window '" + window + "' is not a direct child of the root");
            }
        }
        for (const char* font : {"blair", "main", "sys_s"}) {
            if (GUI::Server::getSingleton()->GetFont(font) == nullptr)
                out.push_back(layout + ": no font '" + font + "'");
        }
        // Each name-room problem is prefixed with the menu layout's path, since the widths come
        // from that file.
        for (const std::string& problem : nameRoomProblems(*root)) out.push_back(layout + ": " + problem);

        // The in-game interface over the same layout, as the game's main object builds it, and a
        // frame drawn with the panel up: the glowing buttons find their glow.
        ui = std::make_unique<CInGameInterface>();
        ui->Init();
        // The panel is shown and given a score, an investigation number and both personages, so
        // the frame below draws it filled in.
        ui->panel.Show();
        ui->panel.SetScore(120);
        ui->panel.SetInvestigationNumber(1);
        for (const char* personage : {"Detective", "Quenna"}) ui->panel.SetPersonage(personage);
        // With both glows on, the frame draws the glow pictures. A button without one logs 'has no
        // glow image', a miss word that the final log check picks up.
        ui->panel.evidencesGlow = ui->panel.cluesGlow = true;
        if (frame() != 0) out.push_back("a frame with the game panel up failed");
        ui->HideAll();

        // Every tip the tip events ask for shows its own text in the balloon.
        ui->tips.ResetCounters(true);
        // The player's tips are switched on, and the counters were reset just above, so every tip
        // gets its chance to show.
        g_currentPlayer.showTips = 1;
        GUI::Widget* balloon = root->FindChild("ToolTip", true);
        GUI::Widget* balloonText = balloon != nullptr ? balloon->FindChild("text", true) : nullptr;
        if (balloonText == nullptr) out.push_back(layout + ": no widget 'text' in the window 'ToolTip'");
        for (const std::string& tip : tipsAskedFor()) {
            // A tip that does not show is reported against tips.ini. One that shows with an empty
            // balloon text is reported separately, and only when the balloon's text widget exists.
            if (!ui->tips.TryShowTip(tip, -1, -1, std::u16string())) {
                out.push_back("GameData/tips.ini: the tip '" + tip + "' is not shown");
            } else if (balloonText != nullptr && balloonText->GetText().empty()) {
                out.push_back("the tip '" + tip + "' shows an empty balloon");
            }
            // Each tip is hidden before the next one is tried.
            ui->tips.Hide();
        }

        // The credits end by themselves, in less than half a minute.
        shell->StartCredits();
        // 750 frames at 40 ms are the 30 seconds the credits may take. Ending within 100 frames (4
        // seconds) or fewer counts as too short.
        int frames = 0;
        while (shell->GetState() == cMainShell::STATE_CREDITS && frames < 750) {
            if (frame() != 0) break;
            ++frames;
        }
        if (shell->GetState() == cMainShell::STATE_CREDITS) {
            out.push_back("GameData/Language/English/credits.ini: the credits do not end within 30 s");
        } else if (frames <= 100) {
            // A scene, not a flash.
            out.push_back("GameData/Language/English/credits.ini: the credits end after " + std::to_string(frames) +
                          " frames");
        }
    }
    // The log is read last, so it holds the start-up, the panel frame, the tips and the credits.
    for (const std::string& miss : missLines(log, "log of the program's start")) out.push_back(miss);
    return out;
}

// ---- the investigation

const std::string InvestigationWorld::kInvestigation = "Demo";
const std::string InvestigationWorld::kFolder = "gamedata:_Investigations/Demo/";

// Host answers the event reader's lookups. The investigation's name is always "Demo", and
// personages and items come from the world's own managers.
const std::string& Host::GetInvestigationName() const { return InvestigationWorld::kInvestigation; }
CPersonage* Host::GetCurrentPersonage() const { return m_personages.GetCurrentPersonage(); }
CPersonage* Host::GetPersonage(const std::string& name) const { return m_personages.GetPersonage(name); }
bool Host::HasItem(const CItemKey& key) const { return m_rooms.HasItem(key.GetRoomName(), key.GetItemName()); }
CSpyItem* Host::GetItem(const CItemKey& key) const { return m_rooms.GetItem(key.GetRoomName(), key.GetItemName()); }

// Capture starts first, and sound output is switched off before any manager exists. The file
// server's home is the demo folder, and the game's named roots ('images:', 'gamedata:',
// 'language:' and the rest) are declared for English, so every path used below resolves inside the
// demo. The graphics server draws on a recording device at 1024 × 768.
DemoEngine::DemoEngine(const std::string& demo) {
    log_setCapture(&log);
    platform::Audio::setOutput(platform::AudioOutput::None);
    aFileServer& files = app.getFileServer();
    files.setHome(demo);
    DeclareGameRoots(files, "English");
    file_forgetDiskCache();
    graphics = std::make_unique<aGraphServer>(std::make_unique<guitest::DrawRecorder>(), 1024, 768, false, true, true);
}

// Undoes the constructor in reverse order: first the graphics server, then sound output back to
// the device, then capture off.
DemoEngine::~DemoEngine() {
    graphics.reset();
    platform::Audio::setOutput(platform::AudioOutput::Device);
    log_setCapture(nullptr);
    file_forgetDiskCache();
}

// The DemoEngine base is built first, so the capture, the roots and the graphics server exist
// before any manager is made.
InvestigationWorld::InvestigationWorld(const std::string& demo) : DemoEngine(demo), root(demo) {
    input = std::make_unique<aInputServer>(source);
    hub = std::make_unique<CResManager>();
    // Particles look their pictures up in the 'Particles' list, the one load() queues from
    // images:Particles/.
    hub->GetParticleManager()->SetImageManager(hub->GetImageManager(), "Particles");
    gui = std::make_unique<guitest::TestServer>(hub->GetImageManager(), hub->GetSoundManager());
    gameIni.language = "English";
    gameIni.ambient = false;
    // The rooms manager gets the personages and the interface before any room is added.
    rooms.Init(&personages, &ui);
}

// Rooms are cleared before the personages, and every manager goes before the base destructor
// removes the graphics server.
InvestigationWorld::~InvestigationWorld() {
    rooms.ClearRooms();
    personages.Clear();
    gui.reset();
    hub.reset();
    input.reset();
}

// A room as the rooms manager adds it.
void InvestigationWorld::addRoom(const std::string& name, const std::string& investigation,
                                 const std::string& roomFolder) {
    // A room that AddRoom refuses is reported against _rooms.list and left out, and loading goes
    // on with the rest.
    if (rooms.AddRoom(name, investigation, roomFolder)) return;
    problems.push_back("GameData/_Investigations/Demo/_rooms.list: the room '" + name + "' was not made");
}

// Follows this order: the shared picture, particle and sound lists are queued, and the rooms are
// added (the two common ones, then those in _rooms.list). Everything is then loaded in steps,
// followed by layouts, texts, settings and personages. Last come the rooms' after-load set-up, the
// resets and the events. The lint's own findings go to problems, and the readers' complaints go to
// the captured log.
void InvestigationWorld::load() {
    CResManager& h = *hub;
    h.GetImageManager()->AddListToTask("images:LoadingScreen/_images.list", "LoadingScreen");
    h.GetImageManager()->AddListToTask("language:Images/LoadingScreen/_images.list", "LoadingScreen");
    h.GetImageManager()->AddListToTask("images:Particles/_images.list", "Particles");
    h.GetImageManager()->AddListToTask("images:NpcDialogs/_images.list", "NpcDialogs");
    h.GetImageManager()->AddListToTask("images:PhoneRings/_images.list", "PhoneRings");
    h.GetImageManager()->AddListToTask("images:_images.list", "");
    h.GetParticleManager()->AddListToTask("particles:_particles.list", "");
    h.GetSoundManager()->AddListToTask("sounds:_sounds.list", "");
    // The two common rooms are added with their own folders, as the game adds them.
    addRoom("GlobalMap", "", "gamedata:_Locations/Global/GlobalMap/");
    addRoom("InvCards", "", "gamedata:_Locations/Global/InvCards/");
    aStringList list;
    list.LoadFile((kFolder + "_rooms.list").c_str());
    // Each line of _rooms.list names a room whose folder is kFolder + name + '/'. The names are
    // kept for the checks that walk the rooms' scripts and settings.
    roomNames = list.lines();
    for (const std::string& name : roomNames) addRoom(name, kInvestigation, kFolder + name + "/");
    h.StartLoading();
    // Runs at most 100000 steps. Anything still loading after that is reported, and the checks run
    // on what did load.
    for (int i = 0; i < 100000 && !h.IsDone(); ++i) h.LoadStep();
    if (!h.IsDone()) problems.push_back("the investigation's resources did not finish loading");
    h.ClearTasks();
    gui->Load("gui:LoadingScreen.agui");
    // The fonts of the menus' layout, which the game has read before a new game starts (rooms look
    // fonts up by those names at their reset); its widgets are the shell's and stay out.
    const std::string layout = readText(root + "GameData/Language/English/GUI/index.agui");
    // Only the fontlist block is loaded, from the line that starts with 'fontlist' to the first
    // '}' after it. That block must therefore hold no '}' of its own. If either mark is missing,
    // no fonts are loaded.
    const std::size_t fonts = layout.find("\nfontlist");
    const std::size_t fontsEnd = layout.find('}', fonts);
    if (fonts != std::string::npos && fontsEnd != std::string::npos) gui->load(layout.substr(fonts, fontsEnd + 1 - fonts));
    standInsForSharedMedia(h, root, temp.folder() + "shared/");
    h.GetLocaleServer()->loadFile("language:Text/Main.txt");
    // Main.txt is loaded under no group, and the investigation's texts under 'Demo', the group the
    // checks look them up with.
    h.GetLocaleServer()->loadFile("language:_Investigations/Demo/investigation.txt", kInvestigation.c_str());

    settings.load((kFolder + "_investigation.ini").c_str());
    personages.CreatePersonages(settings, &ui, &rooms);
    personages.LoadGlobalMapAi(kFolder + "GlobalMap.AI/", "GlobalMap");
    personages.LoadPersonagesAi(kFolder, kInvestigation);
    // InvDocketsRoom must name a room of the evidence-box class. The cast gives null for any other
    // room, and so does a name that matches no room.
    auto* box = dynamic_cast<CInvDockets*>(rooms.GetRoom(settings.getSectionKey("Main", "InvDocketsRoom")));
    auto* cards = dynamic_cast<CInvCards*>(rooms.GetRoom("InvCards"));
    if (box == nullptr || cards == nullptr) {
        problems.push_back("GameData/_Investigations/Demo/_investigation.ini: [Main] InvDocketsRoom='" +
                           settings.getSectionKey("Main", "InvDocketsRoom") +
                           "' is no evidence box, or the cards room is missing");
        // Without the box and the cards room, the after-load set-up, the resets and the events are
        // all skipped. The event checks then find no events.
        return;
    }
    // The two common rooms get the box and the cards before the investigation's rooms do.
    rooms.AfterLoadInitRoom("GlobalMap", box, cards);
    rooms.AfterLoadInitRoom("InvCards", box, cards);
    rooms.AfterLoadInitRooms(kFolder, box, cards);
    personages.ResetPersonages(false);
    // Personages are reset first, then every room, including the common ones. The rooms' resets
    // look up the fonts loaded above.
    for (auto& [name, room] : rooms.GetRooms()) room->Reset();
    // The events get the host before their file is read, so their lookups of the investigation go
    // through it.
    events.SetInvestigation(&host);
    events.AddEvents((kFolder + "_events.ini").c_str());
}

// Gives null when the id is missing from the group, and hasText rests on that.
const std::u16string* InvestigationWorld::text(const std::string& id, const std::string& group) const {
    return hub->GetLocaleServer()->findString(id.c_str(), group.c_str());
}

namespace {

// The reference checks over one loaded investigation, each adding the problems it finds.
class References {
public:
    // Each check appends its findings to out and counts what it walked in seen.
    // investigationReferences reads both once every check has run.
    explicit References(InvestigationWorld& world) : w(world) {}
    void checkRooms();
    void checkQuestItems();
    void checkEvents();
    void checkScripts();
    void checkTaskLines();
    void checkRoomSettings();
    void checkMapAndPictures();

    Problems out;
    ReferenceCounts seen;

private:
    bool hasRoom(const std::string& name) const { return w.rooms.HasRoom(name); }
    bool hasText(const std::string& id, const std::string& group) const { return w.text(id, group) != nullptr; }
    bool usableByAnyone(const CItemKey& key) const;
    bool laterUsable(const std::string& room, const std::string& item) const;

    InvestigationWorld& w;
    // inv is the investigation's name, used as the text group of its own scripts and events.
    // invPath is the demo-relative folder used in reports, while files are opened through
    // kFolder's 'gamedata:' form.
    const std::string& inv = InvestigationWorld::kInvestigation;
    const std::string invPath = "GameData/_Investigations/Demo/";
};

// Checks that the start room and the evidence box exist. It then checks that every door and
// close-up entrance in every loaded room leads to an existing room and can be used by some
// personage.
void References::checkRooms() {
    for (const char* key : {"StartRoom", "InvDocketsRoom"}) {
        const std::string v = w.settings.getSectionKey("Main", key);
        if (!hasRoom(v)) out.push_back(invPath + "_investigation.ini: [Main] " + key + "='" + v + "': no such room");
    }

    // Doors and close-up entrances lead to rooms that exist. The line names the file that
    // declares the item.
    const auto itemFile = [&](const std::string& room, const std::string& item) {
        // A report names the items_ext.ini that declares the item, when one does, and otherwise
        // the room's items.ini. GlobalMap and InvCards keep theirs under _Locations/Global/, and
        // every other room under the investigation.
        const std::string ext = (room == "GlobalMap" || room == "InvCards")
                                    ? "_Locations/Global/" + room + "/items_ext.ini"
                                    : "_Investigations/Demo/" + room + "/items_ext.ini";
        if (file_exists(("gamedata:" + ext).c_str())) {
            const aOptionsFile declared(("gamedata:" + ext).c_str());
            for (const aOptionsFile::Section& s : declared.sections()) {
                if (s.name == item) return "GameData/" + ext;
            }
        }
        return std::string("items.ini of ") + room;
    };
    for (auto& [name, room] : w.rooms.GetRooms()) {
        const CSpyItemManager& items = room->GetItemManager();
        for (std::size_t i = 0; i < items.GetItemCount(); ++i) {
            const CSpyItem* item = items.GetItemAt(i);
            std::string target;
            // Only doors and zoom entrances are counted and checked. Every other item is skipped.
            if (const auto* d = dynamic_cast<const CSpyItemDoor*>(item)) {
                target = d->GetUseRoom();
            } else if (const auto* z = dynamic_cast<const CSpyItemZoomRoom*>(item)) {
                target = z->GetUseRoom();
            } else {
                continue;
            }
            ++seen.doors;
            const std::string itemName = item->GetKeyRef().GetItemName();
            if (!hasRoom(target)) {
                out.push_back(itemFile(name, itemName) + ": [" + itemName + "] UseRoom='" + target + "': no such room");
            }
            // A room disables a door or entrance its personage may not use on itself: one without
            // such a record in any script, and that no event or script gives one later, is shut
            // for good.
            if (!usableByAnyone(item->GetKeyRef()) && !laterUsable(name, itemName)) {
                // GlobalMap's scripts live in 'GlobalMap.AI/', and every other room's scripts in
                // its own folder.
                out.push_back(invPath + (name == "GlobalMap" ? name + ".AI" : name) + "/: [" + itemName +
                              "]: no personage's script has UseTo=ONESELF for it");
            }
        }
    }
}

// Quest items reach the player. A quest item (one that goes into the inventory or onto the cursor)
// that shows when its room opens is picked only when some personage's script makes it active;
// without that a click on it does nothing (one hidden at first is the room's own to show and hand
// over). One that another room takes from the inventory (named in that room's settings, or by a
// puzzle room's code) must also have a use other than NONE in some script: with NONE alone it is
// picked and gone, and the room that wants it can never have it.
void References::checkQuestItems() {
    // What the rooms take from the inventory: the name (or "Room:Item" key) with the room or
    // source file that names it; a room's settings name their own items too, which is no carrying.
    std::multimap<std::string, std::pair<std::string, std::string>> taken;  // name -> (room, source)
    // Every entry of every value in both of a room's settings files is recorded with the room that
    // holds it, whatever the key.
    for (auto& [name, room] : w.rooms.GetRooms()) {
        for (const aOptionsFile* ini : {&room->GetRoomIni(), &room->GetRoomExtIni()}) {
            for (const aOptionsFile::Section& s : ini->sections()) {
                for (const auto& [k, v] : s.keys) {
                    for (const std::string& entry : listOf(v)) taken.emplace(entry, std::pair(name, "the room " + name));
                }
            }
        }
    }
    const std::string puzzles = sourceFolder() + "code/game/SpyGame/Rooms/Puzzles/";
    for (const auto& file : fs::directory_iterator(puzzles)) {
        if (file.path().extension() != ".cpp") continue;
        const std::string source = "Rooms/Puzzles/" + file.path().filename().string();
        for (const char* call : {"RemoveFromInventory", "InventoryHasItem"}) {
            // Adds the names the puzzle rooms' code passes, literally or by constant. These carry
            // an empty room, so they count against items of every room.
            for (const std::string& entry : literalArguments(source, call)) taken.emplace(entry, std::pair("", source));
            for (const std::string& entry : constantArguments(source, call)) taken.emplace(entry, std::pair("", source));
        }
    }
    const std::vector<std::string> who = listOf(w.settings.getSectionKey("Personages", "PersonagesList"));
    for (auto& [name, room] : w.rooms.GetRooms()) {
        const CSpyItemManager& items = room->GetItemManager();
        for (std::size_t i = 0; i < items.GetItemCount(); ++i) {
            const CSpyItem* item = items.GetItemAt(i);
            // Items of quest kind 0 and items hidden when the room opens are not checked.
            if (item->GetQuestKind() == 0 || !item->IsVisible()) continue;
            const CItemKey& key = item->GetKeyRef();
            bool active = false, carried = false;
            for (const std::string& personage : who) {
                const CPersonage* p = w.personages.GetPersonage(personage);
                if (p == nullptr) continue;
                active = active || p->IsItemActive(key);
                // An item is carried when some personage's script records it with a use other than
                // NONE and ONESELF. Such an item reaches the inventory and needs no further check.
                carried = carried || (p->HasItemInfo(key) && !p->IsUseNone(key) && !p->IsUseOnSelf(key));
            }
            const std::string where = invPath + name + "/: [" + key.GetItemName() + "]";
            if (!active) {
                out.push_back(where + ": a quest item that no personage's script lets the player pick");
                continue;
            }
            // Items that are not inventory items, and inventory items that some script carries,
            // need nothing more.
            if (!item->IsInventoryItem() || carried) continue;
            const std::string* by = nullptr;
            // Both the 'Room:Item' key and the bare name are looked up. The first taker outside
            // the item's own room is named in the report.
            for (const std::string& naming : {key.ToString(), key.GetItemName()}) {
                for (auto [at, end] = taken.equal_range(naming); at != end && by == nullptr; ++at) {
                    if (at->second.first != name) by = &at->second.second;
                }
            }
            if (by != nullptr) {
                out.push_back(where + ": taken from the inventory by " + *by +
                              ", but every personage's script has UseTo=NONE for it: it never reaches the inventory");
            }
        }
    }
}

// Returns true when any personage of PersonagesList may use the key on itself. A listed name with
// no personage is skipped.
bool References::usableByAnyone(const CItemKey& key) const {
    for (const std::string& who : listOf(w.settings.getSectionKey("Personages", "PersonagesList"))) {
        const CPersonage* p = w.personages.GetPersonage(who);
        if (p != nullptr && p->IsUseOnSelf(key)) return true;
    }
    return false;
}

bool References::laterUsable(const std::string& room, const std::string& item) const {
    // An event that changes the item's use, or a script's change at the use of another item.
    const auto value = [](const aOptionsFile::Section& s, const char* key) {
        // value gives the first matching key's value, or an empty string when the section has no
        // such key.
        for (const auto& [k, v] : s.keys) {
            if (k == key) return v;
        }
        return std::string();
    };
    const aOptionsFile events((InvestigationWorld::kFolder + "_events.ini").c_str());
    for (const aOptionsFile::Section& s : events.sections()) {
        // For example, a ChangePersonageInfo section with TypeInfo=UseTo and Item='Hall:Door'
        // makes Door of Hall usable later.
        if (s.name == "ChangePersonageInfo" && value(s, "TypeInfo") == "UseTo" && value(s, "Item") == room + ":" + item) {
            return true;
        }
    }
    // Only the rooms of _rooms.list are searched, and only Detective's and Quenna's scripts. For
    // item Door, any ChangeItemInfoAtUse holding '$Door:UseTo:' counts, whatever room it names.
    for (const std::string& r : w.roomNames) {
        for (const char* who : {"Detective", "Quenna"}) {
            const std::string path = InvestigationWorld::kFolder + r + "/" + who + ".ai";
            if (!file_exists(path.c_str())) continue;
            const aOptionsFile ai(path.c_str());
            for (const aOptionsFile::Section& s : ai.sections()) {
                if (contains(value(s, "ChangeItemInfoAtUse"), ("$" + item + ":UseTo:").c_str())) return true;
            }
        }
    }
    return false;
}

void References::checkEvents() {
    // What the events name: rooms, items, texts (dialog pages from page 1), pictures, sounds,
    // other events.
    const std::string eventsPath = invPath + "_events.ini";
    aOptionsFile file((InvestigationWorld::kFolder + "_events.ini").c_str());
    // An entry such as '!@Quenna:Hall:Vase' loses its '!', has its personage Quenna checked, and
    // is then looked up as 'Hall:Vase'. With the item name TASK or ISPY, only the room must exist.
    const auto itemKey = [&](std::string entry, const std::string& where) {
        if (!entry.empty() && entry[0] == '!') entry.erase(0, 1);
        if (!entry.empty() && entry[0] == '@') {
            const std::size_t colon = entry.find(':');
            if (colon == std::string::npos) {
                // Returns early because nothing follows the personage that could be looked up as
                // an item.
                out.push_back(where + ": '" + entry + "' names a personage but no item");
                return;
            }
            if (w.personages.GetPersonage(entry.substr(1, colon - 1)) == nullptr) {
                out.push_back(where + ": '" + entry + "': no such personage");
            }
            entry.erase(0, colon + 1);
        }
        const CItemKey key(entry);
        const bool whole = key.GetItemName() == "TASK" || key.GetItemName() == "ISPY";
        if (whole ? !hasRoom(key.GetRoomName()) : !w.rooms.HasItem(key.GetRoomName(), key.GetItemName())) {
            out.push_back(where + ": '" + entry + "': no such item");
        }
    };
    std::set<std::string> classes;
    for (const aOptionsFile::Section& s : file.sections()) {
        // Section names are event classes, and their distinct count becomes eventClasses. Several
        // events of one class count once.
        classes.insert(s.name);
        std::string itemOfEvent;
        // The section's Item key, the last one when there are several, fixes the room under whose
        // texts NewInfo is looked up.
        for (const auto& [k, v] : s.keys) {
            if (k == "Item") itemOfEvent = v;
        }
        for (const auto& [k, v] : s.keys) {
            const std::string where = eventsPath + ": [" + s.name + "] " + k + "='" + v + "'";
            if ((k == "Location" || k == "JumpRoomName") && !hasRoom(v)) out.push_back(where + ": no such room");
            if (k == "WinItemsList" || k == "VisibilityItems" || k == "Items") {
                for (const std::string& e : listOf(v)) itemKey(e, where);
            }
            if (k == "ShowItem" || k == "HideItem" || k == "OpenItem" || k == "TaskItem" || k == "Item") {
                itemKey(v, where);
            }
            if (k == "TextId" && !hasText(v, inv)) out.push_back(where + ": no such text in " + inv);
            if (k == "NewInfo") {
                // The new text is shown where the item is, under its room's texts.
                const std::string room = CItemKey(itemOfEvent).GetRoomName();
                if (!hasText(v, room)) out.push_back(where + ": no such text in " + room);
            }
            if (k == "TextIdPrefix") {
                // Each exchange starts with page 1 under prefix, speaker, page ("%s_%s_%u").
                bool pageOne = false;
                // Page 1 under either personage's name is enough. For prefix P, that is
                // 'P_Detective_1' or 'P_Quenna_1'.
                for (const char* who : {"Detective", "Quenna"}) pageOne = pageOne || hasText(v + "_" + who + "_1", inv);
                if (!pageOne) out.push_back(where + ": no page 1 ('" + v + "_<personage>_1') in " + inv);
            }
            // Sounds and NPC pictures must come from the shared lists, the ones loaded under the
            // empty group.
            if ((k == "Ringtone" || k == "Sound") && !w.hub->GetSoundManager()->HasSound(v, "")) {
                out.push_back(where + ": no such sound");
            }
            if (k == "NPC_Image" && !w.hub->GetImageManager()->HasImage(v.c_str(), "")) {
                out.push_back(where + ": no such image in the shared list");
            }
            if (k == "AfterEvents" || k == "BeforeEvents") {
                for (const std::string& n : listOf(v)) {
                    // GetEvent sees only the events load() read. When load() stopped early, every
                    // name listed here is reported.
                    if (w.events.GetEvent(n) == nullptr) out.push_back(where + ": no event '" + n + "'");
                }
            }
        }
    }
    seen.eventClasses = static_cast<int>(classes.size());
}

void References::checkScripts() {
    // The task scripts: the texts they name (under the room's texts for a room's script, under the
    // investigation's for the investigation's), the items of every task line, evidences, cards,
    // item-info changes and use targets.
    const char* const textKeys[] = {"About",      "ClickUse",    "SuccessApply", "BadUse",
                                    "FirstEnter", "EnterToRoom", "RoomTask",     "InvTask"};
    struct Script {
        std::string folder, room, group;
    };
    // The investigation's own scripts use 'Demo' as both room and text group, GlobalMap.AI uses
    // 'GlobalMap', and each listed room uses its own name.
    std::vector<Script> scripts = {{InvestigationWorld::kFolder, inv, inv},
                                   {InvestigationWorld::kFolder + "GlobalMap.AI/", "GlobalMap", "GlobalMap"}};
    for (const std::string& r : w.roomNames) scripts.push_back({InvestigationWorld::kFolder + r + "/", r, r});
    for (const Script& script : scripts) {
        const std::string& room = script.room;
        for (const char* who : {"Detective", "Quenna"}) {
            const std::string path = script.folder + who + ".ai";
            // Only Detective's and Quenna's scripts are read, and each one found adds one to
            // scripts.
            if (!file_exists(path.c_str())) continue;
            ++seen.scripts;
            // Shows the path in demo-relative form: 'gamedata:_Investigations/Demo/Hall/Quenna.ai'
            // is shown as 'GameData/_Investigations/Demo/Hall/Quenna.ai'.
            const std::string shown = "GameData/" + path.substr(std::string("gamedata:").size());
            aOptionsFile ai(path.c_str());
            for (const aOptionsFile::Section& s : ai.sections()) {
                // A section other than ROOM and INVESTIGATION must be an item of the script's
                // room.
                if (s.name != "ROOM" && s.name != "INVESTIGATION" && !w.rooms.HasItem(room, s.name)) {
                    out.push_back(shown + ": [" + s.name + "]: no such item in " + room);
                }
                for (const auto& [k, v] : s.keys) {
                    const std::string where = shown + ": [" + s.name + "] " + k + "='" + v + "'";
                    for (const char* t : textKeys) {
                        // EVIDENCE, EVIDENCE_WT and INVCARD are markers rather than text ids, so
                        // they are not looked up.
                        if (k == t && v != "EVIDENCE" && v != "EVIDENCE_WT" && v != "INVCARD" &&
                            !hasText(v, script.group)) {
                            out.push_back(where + ": no such text in " + script.group);
                        }
                    }
                    // The ROOM section's Must* keys, MustPickGroups aside, list items. A leading
                    // '*' is dropped, and 'Coin[3]' stands for Coin_1, Coin_2 and Coin_3.
                    if (s.name == "ROOM" && k.rfind("Must", 0) == 0 && k != "MustPickGroups") {
                        for (std::string e : listOf(v)) {
                            if (!e.empty() && e[0] == '*') e.erase(0, 1);
                            const std::size_t open = e.rfind('[');
                            if (open == std::string::npos) {
                                if (!w.rooms.HasItem(room, e))
                                    out.push_back(where + ": no item '" + e + "' in " + room);
                                continue;
                            }
                            // A count that does not parse gives 0, so no item is checked for it.
                            const int count = std::atoi(e.c_str() + open + 1);
                            for (int n = 1; n <= count; ++n) {
                                const std::string item = e.substr(0, open) + "_" + std::to_string(n);
                                if (!w.rooms.HasItem(room, item))
                                    out.push_back(where + ": no item '" + item + "' in " + room);
                            }
                        }
                    }
                    if (k == "ClickUse" && (v == "EVIDENCE" || v == "EVIDENCE_WT") &&
                        !w.rooms.HasItem("EvidenceBox", s.name)) {
                        // An evidence shows in the evidence box under its own name.
                        out.push_back(where + ": no item '" + s.name + "' in EvidenceBox");
                    }
                    if (k == "ClickUse" && v == "INVCARD") {
                        // A card opens its thumbnail on the board and shows its picture.
                        if (!w.rooms.HasItem("InvCards", "ICO_" + s.name)) {
                            out.push_back(where + ": no item 'ICO_" + s.name + "' in InvCards");
                        }
                        const std::string card =
                            "gamedata:_Locations/Global/InvCards/Images/InvCards/" + s.name + ".jng";
                        if (!file_exists(card.c_str())) out.push_back(where + ": no card picture " + card);
                    }
                    if (k == "ChangeItemInfoAtUse" || k == "ChangeItemInfoAtPick") {
                        for (const std::string& e : listOf(v)) {
                            // An entry reads '#Room:$Item:Type:Value', where the '#Room:' part is
                            // optional. '#Hall:$Vase:About:vase_new' changes Vase of Hall and
                            // needs the text 'vase_new' under Hall. Without '#', the item belongs
                            // to the script's own room.
                            const std::size_t hash = e.find('#'), dollar = e.find('$');
                            if (dollar == std::string::npos) {
                                out.push_back(where + ": '" + e + "' names no item");
                                continue;
                            }
                            const std::string target =
                                hash == std::string::npos ? room : e.substr(hash + 1, e.find(':', hash) - hash - 1);
                            const std::size_t itemEnd = e.find(':', dollar);
                            const std::string item = e.substr(dollar + 1, itemEnd - dollar - 1);
                            if (!w.rooms.HasItem(target, item))
                                out.push_back(where + ": no item '" + item + "' in " + target);
                            // A new text of the item, shown under its room's texts.
                            const std::size_t typeEnd =
                                itemEnd == std::string::npos ? itemEnd : e.find(':', itemEnd + 1);
                            // An entry with no type after the item has only its item checked.
                            if (typeEnd != std::string::npos) {
                                const std::string type = e.substr(itemEnd + 1, typeEnd - itemEnd - 1);
                                const std::string value = e.substr(typeEnd + 1);
                                const bool textType =
                                    type == "About" || type == "ClickUse" || type == "BadUse" || type == "SuccessApply";
                                // CLS is not a text id and is skipped.
                                if (textType && value != "CLS" && !hasText(value, target)) {
                                    out.push_back(where + ": no text '" + value + "' in " + target);
                                }
                            }
                        }
                    }
                    if (k == "UseTo") {
                        for (const std::string& e : listOf(v)) {
                            // ONESELF and NONE are uses rather than targets, so only the other
                            // entries are looked up as items.
                            if (e == "ONESELF" || e == "NONE") continue;
                            const CItemKey key(e);
                            // The personage matches "room:item" whole, so every target names its room.
                            if (key.GetRoomName().empty()) {
                                out.push_back(where + ": '" + e + "' names no room");
                            } else if (!w.rooms.HasItem(key.GetRoomName(), key.GetItemName())) {
                                out.push_back(where + ": no item '" + e + "'");
                            }
                        }
                    }
                }
            }
        }
    }
}

void References::checkTaskLines() {
    // The task lines as the panel writes them: a line's text is its name, '_' and the count still
    // to find ("Coin_2", then "Coin_1"; "Key_1" for a single item), under the room's texts for a
    // room's lines and the investigation's for the investigation's. A room that draws hidden
    // objects may draw any of its lines, so each needs its texts too.
    const auto lineTexts = [&](const CFindItemsGroup& line, int count, const std::string& group,
                               const std::string& where) {
        // Even a line with no items needs its first text. A named line with count 0 checks
        // 'name_1', and a line without a name checks GetName() as it stands.
        for (int n = 1; n <= std::max(1, count); ++n) {
            const std::string id = line.name.empty() ? line.GetName() : line.name + "_" + std::to_string(n);
            if (!hasText(id, group)) {
                out.push_back(where + ": the task line '" + line.GetName() + "' has no text '" + id + "' in " + group);
            }
        }
    };
    for (const char* who : {"Detective", "Quenna"}) {
        CPersonage* personage = w.personages.GetPersonage(who);
        if (personage == nullptr) {
            out.push_back(invPath + "_investigation.ini: [Personages] no personage '" + std::string(who) + "'");
            continue;
        }
        for (const CFindItemsGroup& line : personage->GetInvestigationInfo().taskLines) {
            // The investigation's lines use the 'Demo' texts, and each room's lines use its room's
            // texts.
            lineTexts(line, static_cast<int>(line.items.size()), inv, invPath + who + ".ai [INVESTIGATION]");
        }
        for (const auto& [room, info] : personage->GetRoomInfos()) {
            const std::string where = invPath + room + "/" + who + ".ai [ROOM]";
            CRoomBase* roomObject = w.rooms.GetRoom(room);
            for (const CFindItemsGroup& line : info.taskLines) {
                int count = static_cast<int>(line.items.size());
                if (!line.name.empty() && line.items.empty() && roomObject != nullptr) {
                    // A group line: the group's items that go to the inventory or the cursor.
                    const CSpyItemManager::Group* group = roomObject->GetItemManager().GetISpyGroup(line.name);
                    // A missing group is reported, and the line's texts are then not checked.
                    if (group == nullptr) {
                        out.push_back(where + ": no hidden-object group '" + line.name + "' in " + room);
                        continue;
                    }
                    count = 0;
                    // Each bool adds 0 or 1, so count is the number of the group's items that go
                    // to the inventory or onto the cursor.
                    for (const CSpyItem* item : *group) count += item->IsInventoryItem() || item->IsCursorItem();
                    if (count == 0) {
                        // Only the group's quest items fill the line: without any it is done at once.
                        out.push_back(where + " MustPickGroups: the group '" + line.name + "' of " + room +
                                      " has no quest item, so its task line is empty");
                    }
                }
                // Also runs for an empty group line, which then still needs 'name_1'.
                lineTexts(line, count, room, where);
            }
            // Checks every line that any level could draw, not only the ones a single game would
            // show.
            if (info.iSpyItemsCount > 0 && roomObject != nullptr) {
                CISpyLevels levels;
                BuildISpyLevels(roomObject->GetItemManager(), levels);
                for (const auto& [level, drawn] : levels) {
                    for (const CFindItemsGroup& line : drawn) {
                        lineTexts(line, static_cast<int>(line.items.size()), room, where + " ISpyItemsCount");
                    }
                }
            }
        }
    }
}

void References::checkRoomSettings() {
    // The settings of the data-configured rooms name items of their own room (their classes check
    // nothing of this before they are built), and the alarm's texts are in the room's texts.
    const auto roomItems = [&](const std::string& roomName, const std::string& value, const std::string& where) {
        // An empty value is reported, and every entry must be an item of the room that owns the
        // file.
        const std::vector<std::string> names = listOf(value);
        if (names.empty()) out.push_back(where + ": names no item");
        for (const std::string& n : names) {
            if (!w.rooms.HasItem(roomName, n)) out.push_back(where + ": no item '" + n + "' in " + roomName);
        }
    };
    for (const std::string& r : w.roomNames) {
        const std::string path = InvestigationWorld::kFolder + r + "/room_ext.ini";
        if (!file_exists(path.c_str())) continue;
        aOptionsFile ext(path.c_str());
        for (const aOptionsFile::Section& s : ext.sections()) {
            for (const auto& [k, v] : s.keys) {
                const std::string where = invPath + r + "/room_ext.ini: [" + s.name + "] " + k + "='" + v + "'";
                // In these sections the keys name items too, and so do the values, except in
                // AutoHotSpotAndReturn, where only the keys are checked.
                if (s.name == "Counter" || s.name == "HintsReplaceList" || s.name == "ApplyItems" ||
                    s.name == "DoubleHints" || s.name == "AutoHotSpotAndReturn") {
                    roomItems(r, k, where);
                    if (s.name != "AutoHotSpotAndReturn") roomItems(r, v, where);
                } else if (k == "targets" || k == "TextItem" || k == "items" || k == "WinShowItems" ||
                           k == "WinHideItems" || k == "CoffeCup") {
                    roomItems(r, v, where);
                } else if ((k == "TextId1" || k == "TextId2") && !hasText(v, r)) {
                    out.push_back(where + ": no such text in " + r);
                } else if (k == "CupGroupName" && w.rooms.GetRoom(r)->GetItemManager().GetGroup(v) == nullptr) {
                    out.push_back(where + ": no such group in " + r);
                } else if (k == "snd_fill_cup" && !w.hub->GetSoundManager()->HasSound(v, r)) {
                    out.push_back(where + ": no such sound in " + r);
                }
            }
        }
    }
}

void References::checkMapAndPictures() {
    // Each place of the map has its balloon text.
    if (CRoomBase* map = w.rooms.GetRoom("GlobalMap")) {
        const CSpyItemManager& mapItems = map->GetItemManager();
        for (std::size_t i = 0; i < mapItems.GetItemCount(); ++i) {
            const CSpyItem* item = mapItems.GetItemAt(i);
            if (dynamic_cast<const CSpyItemDoor*>(item) == nullptr) continue;
            ++seen.mapPlaces;
            const std::string& place = item->GetKeyRef().GetItemName();
            if (!hasText(place, "GlobalMap")) {
                out.push_back("GameData/Language/English/_Locations/Global/GlobalMap/room.txt: no balloon text '" +
                              place + "'");
            }
        }
    }

    // The personages' pictures in the phone call, the conversation and the panel.
    aImageManager& images = *w.hub->GetImageManager();
    // For each personage, the checks need five phone pictures, three dialog pictures and an icon
    // in the shared list. For Quenna those are 'Quenna_left_0' to 'Quenna_name' in PhoneRings,
    // 'Quenna', 'Quenna_name' and 'Quenna_dialog' in NpcDialogs, and 'Quenna_icon'.
    for (const std::string who : {"Detective", "Quenna"}) {
        for (const char* side : {"_left_0", "_left_1", "_right_0", "_right_1", "_name"}) {
            if (!images.HasImage((who + side).c_str(), "PhoneRings")) {
                out.push_back("GameData/Images/PhoneRings/_images.list: no picture '" + who + side + "'");
            }
        }
        for (const char* suffix : {"", "_name", "_dialog"}) {
            if (!images.HasImage((who + suffix).c_str(), "NpcDialogs")) {
                out.push_back("GameData/Images/NpcDialogs/_images.list: no picture '" + who + suffix + "'");
            }
        }
        if (!images.HasImage((who + "_icon").c_str(), ""))
            out.push_back("GameData/Images/_images.list: no picture '" + who + "_icon'");
    }
}

}  // namespace

// The checks run in this order, and their problems come in the same order. counts, when given,
// receives what they walked.
Problems investigationReferences(InvestigationWorld& world, ReferenceCounts* counts) {
    References refs(world);
    refs.checkRooms();
    refs.checkQuestItems();
    refs.checkEvents();
    refs.checkScripts();
    refs.checkTaskLines();
    refs.checkRoomSettings();
    refs.checkMapAndPictures();
    if (counts != nullptr) *counts = refs.seen;
    return refs.out;
}

// Returns the problems of every stage in one list: format traps, texts, the program's start, then
// the investigation. The shell run sits in its own block, so its game is shut down and its capture
// ended before the investigation world starts capturing.
Problems lintAll(const std::string& demo) {
    Problems out = formatTraps(demo);
    for (const std::string& p : shellTexts(demo)) out.push_back(p);
    {
        ShellRun shell(demo);
        for (const std::string& p : shell.lookUpEverything()) out.push_back(p);
    }
    {
        InvestigationWorld world(demo);
        world.load();
        for (const std::string& p : world.problems) out.push_back(p);
        for (const std::string& p : investigationReferences(world)) out.push_back(p);
        // The world's log is read after the reference checks, so it also holds anything they
        // wrote.
        for (const std::string& p : missLines(world.log, "log of the investigation's loading")) out.push_back(p);
    }
    return out;
}

}  // namespace demolint
