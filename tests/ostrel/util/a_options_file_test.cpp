/*
 * Tests the options-file parser on text built in memory through parse or put on disk under the
 * fixture's home root, then checked through its sections and its getters. Tests that read the log
 * either capture it with log_setCapture and release the capture with nullptr before returning, or
 * use the fixture's m_log. The include tests follow #include directives across files, where
 * sections carry over in both directions, and check how cycles, deep chains and paths leaving the
 * home root end. The last test checks that the streaming aOptionsFile::read reports exactly what
 * loadFromMemory keeps and logs the same messages.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "file_fixture.h"
#include "util/a_options_file.h"
#include "source_text.h"

namespace {

// The source name "memory" is what the typed getters put into their log lines, as the checks for
// "'memory'" further down expect.
aOptionsFile parse(const std::string& text) {
    aOptionsFile file;
    file.loadFromMemory(text.data(), text.size(), "memory");
    return file;
}

}  // namespace

// Each line is wrapped in "[S]\n" so every case must give exactly one section with one key. The
// cases show the rules: the split is at the first '=', and any further '=' right after it are
// skipped. Leading spaces of the key are trimmed but a leading tab is kept. The value keeps
// trailing blanks up to a ';' comment, as in "value ".
TEST(OptionsFileTest, KeyLines) {
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"key=value", "key", "value"},
        {"key==value", "key", "value"},
        {"key", "key", ""},
        {"key = value ; c", "key", "value "},
        {"\tkey = v", "\tkey", "v"},
        {"a = b = c", "a", "b = c"},
        {"   k=v\t", "k", "v\t"},
        {"k=;all comment", "k", ""},
        {"#define x", "#define", "x"},  // only "#include" is a directive
    };
    for (const Case& c : cases) {
        const aOptionsFile file = parse(std::string("[S]\n") + c.line + "\n");
        ASSERT_EQ(file.sections().size(), 1u) << c.line;
        ASSERT_EQ(file.sections()[0].keys.size(), 1u) << c.line;
        EXPECT_EQ(file.sections()[0].keys[0].first, c.key) << c.line;
        EXPECT_EQ(file.sections()[0].keys[0].second, c.value) << c.line;
    }
    // Comment and blank lines add no keys. Text after "]" is ignored, and an unclosed "[U" still
    // opens a section named "U".
    const aOptionsFile skipped = parse("[S]\n; comment\n    \n  ;x\n[T] trailing\n[U\n");
    ASSERT_EQ(skipped.sections().size(), 3u);
    EXPECT_TRUE(skipped.sections()[0].keys.empty());
    EXPECT_EQ(skipped.sections()[1].name, "T");
    EXPECT_EQ(skipped.sections()[2].name, "U");
}

TEST(OptionsFileTest, SectionsAndTypedGetters) {
    std::string log;
    log_setCapture(&log);
    // 2147483647 is the largest 32-bit value. In "a, b,,c" the empty item is dropped, and "1,-2 3"
    // shows that integers may be separated by commas or spaces.
    aOptionsFile file = parse(
        "[Main]\nname = Hall\ncount = 2147483647\nflag = 0\non = 2\nf = 2.5\nlist = a, b,,c\nints = 1,-2 3\n"
        "[Dup]\nk = first\n[Dup]\nk = second\nonly = here\n");
    EXPECT_EQ(file.getSectionName(), "Main");  // the first section is current after a load
    EXPECT_EQ(file.getKey("name"), "Hall");
    EXPECT_EQ(file.getKeyInt("count"), 2147483647);
    EXPECT_FALSE(file.getKeyBoolDef("flag", true));
    EXPECT_TRUE(file.getKeyBoolDef("on", false));
    EXPECT_TRUE(file.getKeyBoolDef("none", true));
    EXPECT_EQ(file.getKeyIntDef("none", -4), -4);
    EXPECT_FLOAT_EQ(file.GetFloat("f", 0.0f), 2.5f);
    EXPECT_EQ(file.getKeyDef("none", "def"), "def");
    std::vector<std::string> items;
    file.getKeyList("list", items);
    EXPECT_EQ(items, (std::vector<std::string>{"a", "b", "c"}));
    std::vector<int32_t> ints;
    file.getKeyIntList("ints", ints);
    EXPECT_EQ(ints, (std::vector<int32_t>{1, -2, 3}));
    EXPECT_TRUE(log.empty());

    // A missing key gives "" and logs, so the log is only checked for emptiness before this line.
    EXPECT_EQ(file.getKey("missing"), "");
    EXPECT_NE(log.find("aOptionsFile. Cannot find key \"missing\" in current section!"), std::string::npos);

    // Two sections of one name: lookups see the first, hasSectionKey and setSectionKey both.
    ASSERT_TRUE(file.selectSection("Dup"));
    EXPECT_EQ(file.getKey("k"), "first");
    EXPECT_EQ(file.getSectionKey("Dup", "k"), "first");
    EXPECT_TRUE(file.hasSectionKey("Dup", "only"));
    EXPECT_FALSE(file.hasKey("only"));
    file.setSectionKey("Dup", "k", "set");
    file.setSectionKey("Dup", "new", "n");
    EXPECT_EQ(file.sections()[1].keys[0].second, "set");
    EXPECT_EQ(file.sections()[2].keys[0].second, "set");
    EXPECT_EQ(file.sections()[1].keys.back().second, "n");
    EXPECT_EQ(file.sections()[2].keys.back().second, "n");

    log.clear();
    EXPECT_EQ(file.getSectionKey("Dup", "only"), "");
    EXPECT_NE(log.find("aOptionsFile. Cannot find key: [Dup].only"), std::string::npos);
    // The section name holds "%s" so the log must show it literally, not read it as a format.
    EXPECT_EQ(file.getSectionKey("No%s", "k"), "");
    EXPECT_NE(log.find("aOptionsFile. Cannot find section: [No%s]"), std::string::npos);
    file.setSectionKey("None", "k", "v");
    EXPECT_NE(log.find("aOptionsFile. Cannot find section for set: None"), std::string::npos);
    // A failed select leaves the current section as it was.
    EXPECT_FALSE(file.selectSection("dup"));  // names compare exactly
    EXPECT_EQ(file.getSectionName(), "Dup");

    // Walks.
    std::vector<std::string> names;
    // The walk ends past the last section, so no section is current afterwards. That is why
    // getSectionName gives "" and firstKey fails, and why getKey and setKey log "unspecified
    // current section" below.
    for (file.firstSection(); !file.isSectionEnd(); file.nextSection()) {
        names.push_back(file.getSectionName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Main", "Dup", "Dup"}));
    EXPECT_EQ(file.getSectionName(), "");
    EXPECT_FALSE(file.firstKey());
    EXPECT_TRUE(file.isKeyEnd());
    log.clear();
    EXPECT_EQ(file.getKey("k"), "");
    file.setKey("k", "v");
    EXPECT_NE(log.find("aOptionsFile. Error get key \"k\" from unspecified current section!"), std::string::npos);
    EXPECT_NE(log.find("aOptionsFile. Error set key \"k\" to unspecified current section!"), std::string::npos);

    file.selectSection("Main");
    std::vector<std::string> keys;
    for (file.firstKey(); !file.isKeyEnd(); file.nextKey()) {
        keys.push_back(file.getKeyName() + "=" + file.getKeyValue());
    }
    // Main holds seven keys: name, count, flag, on, f, list and ints.
    ASSERT_EQ(keys.size(), 7u);
    EXPECT_EQ(keys[0], "name=Hall");
    // setKey replaces the value of an existing key and appends a key that is not there yet.
    file.setKey("name", "Attic");
    file.setKey("added", "1");
    EXPECT_EQ(file.getKey("name"), "Attic");
    EXPECT_EQ(file.getKeyInt("added"), 1);
    log_setCapture(nullptr);
}

// Every typed getter on one value: a value that is not wholly the number asked for gives what a
// missing key gives and logs one line naming the file, the section, the key and the value.
TEST(OptionsFileTest, NumbersThatDoNotReadKeepTheDefault) {
    // isInt also rules the flag getter: an unreadable value gives the flag's default, and a
    // readable one gives true when it is nonzero.
    struct Case {
        const char* value;
        bool isInt;  // reads as a 32-bit integer (and as a flag)
        int32_t integer;
        bool isFloat;
        float real;
    };
    // -2147483648 is written as -2147483647 - 1 because 2147483648 is not an int literal.
    // 3000000000 overflows int32 but still reads as a float. NaN, infinities and 1e39, which lies
    // beyond float's range, are refused by every getter.
    const Case cases[] = {
        {"12", true, 12, true, 12.0f},
        {"\t-7\t", true, -7, true, -7.0f},
        {"+5 ; comment", true, 5, true, 5.0f},
        {"-2147483648", true, -2147483647 - 1, true, -2147483648.0f},
        {"0", true, 0, true, 0.0f},
        {"1.5", false, 0, true, 1.5f},
        {"1e3", false, 0, true, 1000.0f},
        {"3000000000", false, 0, true, 3.0e9f},
        {"abc", false, 0, false, 0.0f},
        {"", false, 0, false, 0.0f},
        {"12 px", false, 0, false, 0.0f},
        {"5,6", false, 0, false, 0.0f},
        {"-", false, 0, false, 0.0f},
        {"nan", false, 0, false, 0.0f},
        {"-NaN", false, 0, false, 0.0f},
        {"inf", false, 0, false, 0.0f},
        {"-infinity", false, 0, false, 0.0f},
        {"1e39", false, 0, false, 0.0f},
    };
    std::string log;
    log_setCapture(&log);
    // Counts the captured log lines, one newline per message.
    const auto lines = [&log] { return std::count(log.begin(), log.end(), '\n'); };
    for (const Case& c : cases) {
        const aOptionsFile file = parse(std::string("[Set]\nk = ") + c.value + "\n");
        // After a load the first key of the first section is current, so this is the stored value.
        // The log line must quote it exactly, trimmed and without its comment.
        const std::string value = file.getKeyValue();
        // The log is cleared after each getter so every getter is held to at most one line of its
        // own.
        const auto expectLogged = [&](bool logged, const char* getter) {
            if (!logged) {
                EXPECT_EQ(lines(), 0) << getter << " of '" << c.value << "': " << log;
            } else {
                EXPECT_EQ(lines(), 1) << getter << " of '" << c.value << "': " << log;
                for (const std::string& part : {std::string("'memory'"), std::string("[Set]"), std::string("'k'"),
                                               "'" + value + "'"}) {
                    EXPECT_NE(log.find(part), std::string::npos) << getter << ": " << part << " in " << log;
                }
            }
            log.clear();
        };
        EXPECT_EQ(file.getKeyIntDef("k", 77), c.isInt ? c.integer : 77) << c.value;
        expectLogged(!c.isInt, "getKeyIntDef");
        EXPECT_EQ(file.getKeyInt("k"), c.isInt ? c.integer : 0) << c.value;
        expectLogged(!c.isInt, "getKeyInt");
        EXPECT_EQ(file.getSectionKeyInt("Set", "k"), c.isInt ? c.integer : 0) << c.value;
        expectLogged(!c.isInt, "getSectionKeyInt");
        EXPECT_EQ(file.getKeyBoolDef("k", true), c.isInt ? c.integer != 0 : true) << c.value;
        expectLogged(!c.isInt, "getKeyBoolDef");
        EXPECT_EQ(file.GetFloat("k", 7.5f), c.isFloat ? c.real : 7.5f) << c.value;
        expectLogged(!c.isFloat, "GetFloat");
    }

    struct ListCase {
        const char* value;
        std::vector<int32_t> items;
        bool logged;
    };
    // Empty items are dropped. One bad item makes the whole list add nothing and log one line, and
    // then parseIntList returns false.
    const ListCase lists[] = {
        {"1, -2 3", {1, -2, 3}, false},
        {"1,,2,", {1, 2}, false},
        {"", {}, false},
        {"1,x,3", {}, true},
        {"4 2.5", {}, true},
        {"3000000000", {}, true},
        {"nan", {}, true},
    };
    for (const ListCase& c : lists) {
        const aOptionsFile file = parse(std::string("[Set]\nk = ") + c.value + "\n");
        // The leading 9 shows that getKeyIntList appends to the vector and leaves it untouched
        // when the value fails.
        std::vector<int32_t> items{9};  // what the list is added to stays
        file.getKeyIntList("k", items);
        std::vector<int32_t> expected{9};
        expected.insert(expected.end(), c.items.begin(), c.items.end());
        EXPECT_EQ(items, expected) << c.value;
        EXPECT_EQ(lines(), c.logged ? 1 : 0) << c.value << ": " << log;
        log.clear();
        std::vector<int32_t> parsed;
        EXPECT_EQ(aOptionsFile::parseIntList(c.value, parsed), !c.logged) << c.value;
        EXPECT_EQ(parsed, c.items) << c.value;
        EXPECT_EQ(lines(), c.logged ? 1 : 0) << c.value << ": " << log;
        log.clear();
    }
    log_setCapture(nullptr);
}

// A key given twice: lookups take the first and log it once (file, section, key); a walk sees both.
TEST(OptionsFileTest, RepeatedKeyIsLoggedOnceAndTheFirstCounts) {
    std::string log;
    log_setCapture(&log);
    // [Other] also holds k, so repeats are counted per section: k appears three times in [Set],
    // and only the first lookup logs "3 times". hasKey, getSectionKey and the lookup in [Other]
    // add no line.
    aOptionsFile file = parse("[Other]\nk = 0\n[Set]\nk = 1\nj = 5\nk = 2\nk = 3\n");
    EXPECT_EQ(file.path(), "memory");
    EXPECT_TRUE(log.empty()) << log;  // the walkers read repeated keys on purpose: loading says nothing
    ASSERT_TRUE(file.selectSection("Set"));
    EXPECT_EQ(file.getKeyIntDef("j", 0), 5);
    EXPECT_TRUE(log.empty()) << log;
    EXPECT_EQ(file.getKeyIntDef("k", 0), 1);
    EXPECT_TRUE(file.hasKey("k"));
    EXPECT_EQ(file.getSectionKey("Set", "k"), "1");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    for (const char* part : {"'memory'", "[Set]", "'k'", "3 times"}) {
        EXPECT_NE(log.find(part), std::string::npos) << part << " in " << log;
    }
    int walked = 0;
    for (file.firstKey(); !file.isKeyEnd(); file.nextKey()) walked += file.getKeyName() == "k" ? 1 : 0;
    EXPECT_EQ(walked, 3);
    ASSERT_TRUE(file.selectSection("Other"));
    EXPECT_EQ(file.getKeyIntDef("k", 9), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    log_setCapture(nullptr);
}

using OptionsIncludeTest = FileFixture;

// opens.ini starts with a key, so b lands in [Top], and its [Opened] swallows the includer's "c =
// 3". That leaves three sections, as the assert expects. KEYS.ini is found as keys.ini through the
// caseless file layer.
TEST_F(OptionsIncludeTest, IncludesCarrySectionsBothWays) {
    put("Data/main.ini",
        "[Top]\na = 1\n#include \"home:Data/opens.ini\"\nc = 3\n[Next]\n#include \"home:data/KEYS.ini\"\n"
        "#include \"home:Data/missing.ini\"\nz = 26\n");
    put("Data/opens.ini", "b = 2\n[Opened]\n");
    put("Data/keys.ini", "k = 11\n");
    aOptionsFile file("home:Data/main.ini");
    ASSERT_EQ(file.sections().size(), 3u);
    EXPECT_EQ(file.getSectionKey("Top", "b"), "2");     // the included file continues the section
    EXPECT_EQ(file.getSectionKey("Opened", "c"), "3");  // and the includer continues the included one
    EXPECT_EQ(file.getSectionKey("Next", "k"), "11");
    EXPECT_EQ(file.getSectionKey("Next", "z"), "26");   // read on after a missing include
    EXPECT_NE(m_log.find("Error open file: home:Data/missing.ini"), std::string::npos);
}

// The self-include is caught even when spelled in another case. In the cycle, b's include of a is
// skipped, so "y = b" and then a's "x = a" both land in [B]. Both escaping paths are refused and
// logged, leaving only [E].
TEST_F(OptionsIncludeTest, CyclesEndAndPathsStayInside) {
    put("self.ini", "[S]\na = 1\n#include \"HOME:SELF.INI\"\nb = 2\n");
    put("a.ini", "[A]\n#include \"home:b.ini\"\nx = a\n");
    put("b.ini", "[B]\n#include \"home:a.ini\"\ny = b\n");
    put("../outside.ini", "[Outside]\nsecret = 1\n");
    put("escape.ini", "[E]\n#include \"home:../outside.ini\"\n#include \"/etc/hostname\"\n");

    aOptionsFile self("home:self.ini");
    EXPECT_EQ(self.getKey("b"), "2");
    EXPECT_EQ(self.sections().size(), 1u);
    EXPECT_NE(m_log.find("aOptionsFile. Recursive include skipped: HOME:SELF.INI"), std::string::npos);

    m_log.clear();
    aOptionsFile cycle("home:a.ini");
    EXPECT_EQ(cycle.sections().size(), 2u);
    EXPECT_EQ(cycle.getSectionKey("A", "x"), "");  // "x = a" follows the include of b, which opened [B]
    EXPECT_EQ(cycle.getSectionKey("B", "x"), "a");
    EXPECT_NE(m_log.find("Recursive include skipped: home:a.ini"), std::string::npos);

    m_log.clear();
    aOptionsFile escape("home:escape.ini");
    EXPECT_EQ(escape.sections().size(), 1u);
    EXPECT_FALSE(escape.hasSectionKey("Outside", "secret"));
    EXPECT_NE(m_log.find("home:../outside.ini"), std::string::npos);
    EXPECT_NE(m_log.find("/etc/hostname"), std::string::npos);
}

// Each file n<i> sets k<i> and then includes n<i+1>. Files n0 through n15 are read, and the
// include of n16 is skipped with a log line.
TEST_F(OptionsIncludeTest, DeepIncludesStop) {
    for (int i = 0; i < 20; ++i) {
        put("n" + std::to_string(i) + ".ini",
            (i == 0 ? std::string("[S]\n") : std::string()) + "k" + std::to_string(i) + " = 1\n#include \"home:n" +
                std::to_string(i + 1) + ".ini\"\n");
    }
    aOptionsFile file("home:n0.ini");
    EXPECT_TRUE(file.hasKey("k15"));
    EXPECT_FALSE(file.hasKey("k16"));
    EXPECT_NE(m_log.find("aOptionsFile. Include nested too deep, skipped: home:n16.ini"), std::string::npos);
}

// The key before any section is dropped, the file name keeps "%s" literally in the log, and
// reading goes on into [S].
TEST_F(OptionsIncludeTest, KeyBeforeSectionNamesTheFileLiterally) {
    put("Bad%sName.ini", "key = 1\n[S]\nk = v\n");
    aOptionsFile file("home:Bad%sName.ini");
    EXPECT_NE(m_log.find("aOptionsFile. Incorrect file: home:Bad%sName.ini"), std::string::npos);
    EXPECT_EQ(file.getKey("k"), "v");
    EXPECT_FALSE(file.hasSectionKey("S", "key"));
}

namespace {

// Writes what a reader gets in the form the kept sections are listed in.
class Recorder final : public aOptionsFile::Reader {
public:
    void onSection(std::string_view name) override { text += "[" + std::string(name) + "]\n"; }
    void onKey(std::string_view key, std::string_view value) override {
        text += std::string(key) + "=" + std::string(value) + "\n";
    }
    std::string text;
};

std::string listed(const aOptionsFile& file) {
    std::string text;
    for (const aOptionsFile::Section& s : file.sections()) {
        text += "[" + s.name + "]\n";
        for (const auto& [k, v] : s.keys) text += k + "=" + v + "\n";
    }
    return text;
}

}  // namespace

TEST_F(OptionsIncludeTest, ReadWalksWhatLoadKeeps) {
    put("inc.ini", "x = 1\n[Inc]\n" + std::string(1100, 'L') + "\ny = 2\n");
    put("self.ini", "[Self]\n#include \"home:self.ini\"\n");
    // The texts cover an empty input, CR lines, an embedded NUL (the explicit length of 27 keeps
    // it and the bytes after it), includes that are missing or recursive, and lines longer than
    // 1000 characters. The source name "home:self.ini" makes an include of that path a recursion.
    const std::string texts[] = {
        "",
        "k = 0\n;c\n[A]\n a = 1 ; c\n\r\n[B] x\nb==2\nc\n",
        std::string("[A]\nk = v\0hidden\nz = 1\r\r[B\n", 27),
        "[A]\n#include \"home:inc.ini\"\nafter = 3\n#include \"home:missing.ini\"\n#include \"home:self.ini\"\nend\n",
        "#include \"home:inc.ini\"\nkey = 1\n" + std::string(1030, 'k') + " = v\n",
    };
    for (const std::string& text : texts) {
        m_log.clear();
        aOptionsFile loaded;
        loaded.loadFromMemory(text.data(), text.size(), "home:self.ini");
        const std::string loadLog = logMessages(m_log);
        m_log.clear();
        Recorder recorder;
        aOptionsFile::read(text.data(), text.size(), "home:self.ini", recorder);
        EXPECT_EQ(recorder.text, listed(loaded)) << text;
        // Both paths must produce the same log messages in the same order, not just the same keys.
        EXPECT_EQ(logMessages(m_log), loadLog) << text;
    }
}
