#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../gui/edit_test_support.h"
#include "Shell/ProfilesManager.h"
#include "Shell/cMain.h"
#include "gui_editbox.h"
#include "platform/pf_file_write.h"
#include "util/a_file.h"
#include "util/a_locale_server.h"
#include "util/a_save_load_codec.h"
#include "util/a_string.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
void putZ(Bytes& b, const std::string& s) {
    put(b, s);
    b.push_back(0);
}
void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A sealed profiles image of the version around one "<profiles>" payload.
Bytes image(const Bytes& payload, uint32_t version = 2) {
    Bytes b;
    put32(b, version);
    put32(b, 1);
    putZ(b, "<profiles>");
    put32(b, static_cast<uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    put32(b, 0);
    save_sealImage(b.data(), b.size());
    return b;
}

// One profile in the file: the name, sound 1.0, music 0.5, ambient 1.0, reserved 7, flags 1 0 1.
void profile(Bytes& b, const std::string& name) {
    putZ(b, name);
    put(b, std::string("\x00\x00\x80\x3f\x00\x00\x00\x3f\x00\x00\x80\x3f\x07\x00\x00\x00\x01\x00\x01", 19));
}

ProfileRecord record(const std::string& name) {
    ProfileRecord p;
    p.name = name;
    p.reserved = 7;
    p.showTips = 0;
    return p;
}

class Profiles : public guitest::EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        g_productName = "Zentha";
        g_currentPlayer = ProfileRecord{};
        file = dir.folder() + "Zentha_profiles.dat";
        profiles.SetFolders(dir.folder(), dir.folder());
    }
    void TearDown() override {
        g_currentPlayer = ProfileRecord{};
        platform::setFileWriteFailHook(nullptr);
        EditFixture::TearDown();
    }
    void write(const std::string& path, const Bytes& b) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        file_forgetDiskCache();
    }
    Bytes read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& path) { return std::ifstream(path).good(); }
    // After a start: each stale temporary removed with its line, everything kept still there.
    void expectCleanedUp(const std::vector<std::string>& stale, const std::vector<std::string>& kept) {
        for (const std::string& path : stale) {
            EXPECT_FALSE(exists(path)) << path;
            EXPECT_TRUE(logged("ProfilesManager. Removed '" + path + "', a temporary file left by an interrupted save"))
                << path;
        }
        for (const std::string& path : kept) EXPECT_TRUE(exists(path)) << path;
    }

    std::string file;
    ProfilesManager profiles;
};

TEST_F(Profiles, FileHoldsTheCurrentPlayerAndTheProfilesInOrder) {
    Bytes payload;
    profile(payload, "Anna");
    put32(payload, 2);
    profile(payload, "Anna");
    profile(payload, "Bob");
    write(file, image(payload));
    EXPECT_EQ(profiles.Load(), 2);
    EXPECT_EQ(profiles.GetSelected(), 0);
    EXPECT_EQ(g_currentPlayer.reserved, 7);
    EXPECT_EQ(g_currentPlayer.showTips, 0);
    EXPECT_FLOAT_EQ(g_currentPlayer.musicVolume, 0.5f);

    g_currentPlayer = record("Anna");  // what the game changed is written into the selected one
    std::remove(file.c_str());
    profiles.Save();
    Bytes written = read(file);
    ASSERT_TRUE(save_openImage(written.data(), written.size()));
    Bytes expected = image(payload);
    save_openImage(expected.data(), expected.size());
    EXPECT_EQ(written, expected);
}

// A save killed between its write and its rename leaves "<file>.zentha-tmp-XXXXXX" beside the file:
// the next start removes those of the game's own files, and only those. Names of the form earlier
// versions wrote ("<file>." and six letters or digits) are a player's as much as the game's: kept.
TEST_F(Profiles, StartRemovesTheTemporariesOfInterruptedSaves) {
    const std::string saves = dir.folder() + "saves/";
    std::filesystem::create_directories(saves + "Zentha_Bob.save.zentha-tmp-QWERTY");  // a folder, not a file
    profiles.SetFolders(dir.folder(), saves);
    Bytes payload;
    profile(payload, "Anna");
    put32(payload, 1);
    profile(payload, "Anna");
    write(file, image(payload));
    const std::vector<std::string> stale = {file + ".zentha-tmp-Ab12Cd", saves + "Zentha_Anna.save.zentha-tmp-x9Y8z7",
                                            saves + "Zentha_+%20+.save.zentha-tmp-000000"};
    const std::vector<std::string> kept = {saves + "Zentha_Anna.save",
                                           saves + "Other.save.zentha-tmp-abcdef",
                                           saves + "Zentha_Anna.save.zentha-tmp-abc",
                                           saves + "Zentha_Anna.save.zentha-tmp-ab-def",
                                           saves + "Zentha_Anna.save.zentha-tmp-x9Y8z7a",
                                           saves + "Zentha_Anna.save.Zentha-tmp-x9Y8z7",
                                           file + ".bad",
                                           file + ".Ab12Cd",
                                           saves + "Zentha_Anna.save.x9Y8z7",
                                           dir.folder() + "Zentha_Anna.save.zentha-tmp-x9Y8z7",
                                           saves + "Zentha_profiles.dat.zentha-tmp-Ab12Cd"};
    for (const std::string& path : stale) write(path, Bytes(100, 1));
    for (const std::string& path : kept) write(path, Bytes(100, 2));
    EXPECT_EQ(profiles.Load(), 1);
    expectCleanedUp(stale, kept);
    EXPECT_TRUE(std::filesystem::is_directory(saves + "Zentha_Bob.save.zentha-tmp-QWERTY"));
    EXPECT_EQ(g_currentPlayer.name, "Anna");
}

// A list or a save that is a link is written through it, so a write killed before its rename leaves
// its temporary beside the link's target, named after the target. The next start removes it there
// too: the list and the save, and everything else beside the targets, stay as they are.
TEST_F(Profiles, StartRemovesTheTemporariesLeftBesideTheTargetsOfLinks) {
    namespace fs = std::filesystem;
    const std::string saves = dir.folder() + "saves/";
    const std::string elsewhere = dir.folder() + "elsewhere/";
    fs::create_directories(saves);
    fs::create_directories(elsewhere);
    profiles.SetFolders(dir.folder(), saves);
    Bytes payload;
    profile(payload, "Anna");
    put32(payload, 1);
    profile(payload, "Anna");
    const Bytes list = image(payload);
    write(elsewhere + "players.dat", list);
    fs::create_symlink(elsewhere + "players.dat", file);
    const Bytes save(300, 5);
    write(elsewhere + "anna-game", save);
    fs::create_symlink(elsewhere + "anna-game", saves + "Zentha_Anna.save");
    // As a kill between the write and the rename leaves them: full-size, the marker and six letters
    // or digits.
    const std::vector<std::string> stale = {elsewhere + "players.dat.zentha-tmp-Ab12Cd",
                                            elsewhere + "anna-game.zentha-tmp-x9Y8z7"};
    const std::vector<std::string> kept = {elsewhere + "players.dat.zentha-tmp-abc",
                                           elsewhere + "other.dat.zentha-tmp-Ab12Cd",
                                           elsewhere + "anna-game.zentha-tmp-x9Y8-7",
                                           elsewhere + "players.dat.Ab12Cd",
                                           elsewhere + "anna-game.before",
                                           elsewhere + "Zentha_profiles.dat.zentha-tmp-Ab12Cd",
                                           elsewhere + "Zentha_Anna.save.zentha-tmp-x9Y8z7"};
    write(stale[0], list);
    write(stale[1], save);
    for (const std::string& path : kept) write(path, Bytes(100, 2));
    EXPECT_EQ(profiles.Load(), 1);
    expectCleanedUp(stale, kept);
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_TRUE(fs::is_symlink(saves + "Zentha_Anna.save"));
    EXPECT_EQ(read(file), list);
    EXPECT_EQ(read(saves + "Zentha_Anna.save"), save);
    EXPECT_EQ(g_currentPlayer.name, "Anna");
}

TEST_F(Profiles, CurrentPlayerSelectsTheFirstProfileOfThatNameInAnyCase) {
    Bytes payload;
    profile(payload, "ANNA");
    put32(payload, 3);
    for (const char* name : {"Bob", "anna", "Anna"}) profile(payload, name);
    write(file, image(payload));
    EXPECT_EQ(profiles.Load(), 2);  // "Anna" repeats "anna"
    EXPECT_EQ(profiles.GetSelected(), 1);
    EXPECT_TRUE(logged("Profiles list"));
    EXPECT_TRUE(logged("* anna"));
    EXPECT_EQ(profiles.FindProfile("bOB"), 0);
}

TEST_F(Profiles, FindProfileFoldsOnlyAsciiLetters) {
    Bytes payload;
    profile(payload, "x");
    put32(payload, 2);
    profile(payload, "\xc3\xa9va");  // éva
    profile(payload, "Zo\xc3\xab");
    write(file, image(payload));
    ASSERT_EQ(profiles.Load(), 2);
    EXPECT_EQ(profiles.FindProfile("\xc3\x89VA"), -1);  // ÉVA
    EXPECT_EQ(profiles.FindProfile("\xc3\xa9VA"), 0);
    EXPECT_EQ(profiles.FindProfile("zO\xc3\xab"), 1);
    EXPECT_EQ(profiles.FindProfile("Zo"), -1);
}

// A layout without the create dialog: the first start takes the default profile instead of waiting
// for a name nobody can type.
TEST_F(Profiles, FirstStartWithoutTheCreateDialogTakesTheDefaultProfile) {
    server->load("widget other\n{\n  AreaRect 0 0 10 10\n}\n");
    profiles.InitDialogs(server->GetRoot());
    EXPECT_TRUE(logged("CDialogBase::Init(). Window 'create_new_profile': widget 'create_new_profile' not found"));
    EXPECT_EQ(profiles.Load(), 0);
    EXPECT_FALSE(profiles.ShowDialog(true));
    ASSERT_EQ(profiles.GetProfiles().size(), 1u);
    EXPECT_EQ(g_currentPlayer.name, "Player");
    EXPECT_FALSE(profiles.ShowDialog(false));  // no list to show either
}

// A damaged file: the default player, no profiles, the old file kept beside, the next save good.
TEST_F(Profiles, DamagedFilesAreKeptAndReplaced) {
    Bytes current;
    profile(current, "Anna");
    auto with = [&](std::initializer_list<Bytes> parts) {
        Bytes b = current;
        for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
        return b;
    };
    Bytes count1, countMinus1, countHuge, anna, cutName, cutFloats;
    put32(count1, 1);
    put32(countMinus1, 0xffffffffu);
    put32(countHuge, 1000000000u);
    profile(anna, "Anna");
    put(cutName, "An");
    cutFloats.assign(anna.begin(), anna.begin() + 7);
    Bytes badChecksum = image(with({count1, anna}));
    badChecksum[badChecksum.size() - 1] ^= 0x55;
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"cut in a name", image(with({count1, cutName}))},
        {"cut in the floats", image(with({count1, cutFloats}))},
        {"version 4170", image(with({count1, anna}), 4170)},
        {"bad checksum", badChecksum},
        {"count -1", image(with({countMinus1, anna}))},
        {"count 10^9", image(with({countHuge, anna}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProfilesManager fresh;
        fresh.SetFolders(dir.folder(), dir.folder());
        g_currentPlayer = ProfileRecord{};
        write(file, c.file);
        EXPECT_EQ(fresh.Load(), 0);
        EXPECT_EQ(g_currentPlayer.name, "Player");
        EXPECT_EQ(fresh.GetSelected(), -1);
        fresh.Save();
        EXPECT_EQ(read(file + ".bad"), c.file);
        ProfilesManager again;
        again.SetFolders(dir.folder(), dir.folder());
        EXPECT_EQ(again.Load(), 0);
        std::remove((file + ".bad").c_str());
        again.Save();
        EXPECT_FALSE(exists(file + ".bad"));  // a good file is not moved away
    }
}

// A damaged file on each of several starts: each is kept beside the copies kept before, under the
// next free name, and none of them is replaced, nor taken for a temporary file of an interrupted save
// by the starts after. When every name is taken, the damaged file is not kept and that is logged.
TEST_F(Profiles, ADamagedFileIsKeptBesideTheCopiesKeptBefore) {
    std::vector<std::pair<std::string, Bytes>> kept;
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        const Bytes damaged(static_cast<std::size_t>(start * 7), static_cast<uint8_t>(start));
        write(file, damaged);
        ProfilesManager fresh;
        fresh.SetFolders(dir.folder(), dir.folder());
        EXPECT_EQ(fresh.Load(), 0);
        const std::string copy = start == 1 ? file + ".bad" : file + ".bad" + std::to_string(start);
        EXPECT_TRUE(fresh.IsListLost());
        // Moved as it is found, so that the player is told of a copy that is there.
        EXPECT_EQ(fresh.GetKeptCopy(), copy);
        EXPECT_FALSE(exists(file));
        EXPECT_TRUE(logged("the unreadable profiles file is kept as '" + file_resolvePath(copy.c_str()) + "'"));
        fresh.Save();
        EXPECT_EQ(fresh.GetKeptCopy(), copy);
        kept.emplace_back(copy, damaged);
        for (const auto& [path, bytes] : kept) EXPECT_EQ(read(path), bytes) << path;
    }
    // A good file: nothing moved, nothing to tell.
    ProfilesManager good;
    good.SetFolders(dir.folder(), dir.folder());
    EXPECT_EQ(good.Load(), 0);
    EXPECT_FALSE(good.IsListLost());
    EXPECT_EQ(good.GetKeptCopy(), "");
    for (const auto& [path, bytes] : kept) EXPECT_EQ(read(path), bytes) << path;

    // Every name taken (the last one has six characters after its dot, as few as a temporary has).
    for (int n = 4; n <= 99; ++n) write(file + ".bad" + std::to_string(n), Bytes{static_cast<uint8_t>(n)});
    const Bytes last{9, 9, 9};
    write(file, last);
    ProfilesManager full;
    full.SetFolders(dir.folder(), dir.folder());
    EXPECT_EQ(full.Load(), 0);
    EXPECT_TRUE(full.IsListLost());
    EXPECT_EQ(full.GetKeptCopy(), "");
    EXPECT_TRUE(logged("could not be kept (every name to keep it as is taken): the profiles are not saved over it"));
    log.clear();
    full.Save();
    EXPECT_TRUE(logged("could not be kept (every name to keep it as is taken): the profiles are not saved over it"));
    EXPECT_EQ(read(file), last) << "the file that could not be kept aside is written over";
    EXPECT_EQ(read(file + ".bad99"), Bytes{99});
    for (const auto& [path, bytes] : kept) EXPECT_EQ(read(path), bytes) << path;
}

TEST_F(Profiles, FailedWriteKeepsTheOldFile) {
    Bytes payload;
    profile(payload, "Anna");
    put32(payload, 1);
    profile(payload, "Anna");
    write(file, image(payload));
    ASSERT_EQ(profiles.Load(), 1);
    platform::setFileWriteFailHook([](platform::FileWriteStep step) { return step == platform::FileWriteStep::Write; });
    g_currentPlayer.soundVolume = 0.25f;
    profiles.Save();
    EXPECT_EQ(read(file), image(payload));
    EXPECT_TRUE(logged("ProfilesManager::Save(). Cannot write"));
}

// A list that cannot be written is told once, naming it; a list that is a link to a file in another
// folder is told by that folder, in full, where the list is. The text of each names what it is given.
TEST_F(Profiles, AListNotWrittenIsToldWhereItIs) {
    namespace fs = std::filesystem;
    const std::string elsewhere = dir.folder() + "elsewhere";
    fs::create_directories(elsewhere);
    enum class Kind { File, LinkBeside, LinkElsewhere };
    const struct {
        const char* what;
        Kind kind;
        const char* text;
        std::string named;
    } cases[] = {
        {"a file", Kind::File, ProfilesManager::kListNotWrittenText, file},
        {"a link beside it", Kind::LinkBeside, ProfilesManager::kListNotWrittenText, file},
        {"a link to another folder", Kind::LinkElsewhere, ProfilesManager::kListNotWrittenThereText, elsewhere},
    };
    Bytes payload;
    profile(payload, "Anna");
    put32(payload, 1);
    profile(payload, "Anna");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::setFileWriteFailHook(nullptr);
        std::remove(file.c_str());
        const std::string target = c.kind == Kind::File          ? file
                                   : c.kind == Kind::LinkBeside ? dir.folder() + "list.dat"
                                                                : elsewhere + "/list.dat";
        write(target, image(payload));
        if (c.kind != Kind::File) fs::create_symlink(target, file);
        file_forgetDiskCache();
        ProfilesManager manager;
        manager.SetFolders(dir.folder(), dir.folder());
        ASSERT_EQ(manager.Load(), 1);
        platform::setFileWriteFailHook([](platform::FileWriteStep step) { return step == platform::FileWriteStep::Write; });
        manager.Save();
        std::string named;
        const char* text = manager.TakeNotice(named);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(named, c.named);
        manager.Save();
        EXPECT_EQ(manager.TakeNotice(named), nullptr) << "told once";
        EXPECT_EQ(read(target), image(payload));
    }
    // The game's texts have both, each naming one thing.
    aLocaleServer texts;
    std::ifstream in(std::string(ZENTHA_TEST_DATA) + "/../../demo/GameData/Language/English/Text/Main.txt",
                     std::ios::binary);
    const std::string main((std::istreambuf_iterator<char>(in)), {});
    texts.parseText(main.data(), main.size(), "Main.txt", "");
    for (const char* id : {ProfilesManager::kListNotWrittenText, ProfilesManager::kListNotWrittenThereText}) {
        const std::u16string* found = texts.findString(id);
        ASSERT_NE(found, nullptr) << id;
        const std::string text = string_wideToUtf8(*found);
        EXPECT_NE(text.find("%s"), std::string::npos) << text;
        EXPECT_EQ(text.find("%s", text.find("%s") + 2), std::string::npos) << text;
    }
}

TEST_F(Profiles, SaveFileNames) {
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"Anna", "Zentha_Anna.save"},
        {"Bob!", "Zentha_Bob+%21.save"},
        {"Mr Jones", "Zentha_Mr+%20+Jones.save"},
        {"Zo\xc3\xa9", "Zentha_Zo+%c3%a9.save"},
        {"a%b", "Zentha_a+%25+b.save"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProfilesManager::SaveFileNameOf(c.name), c.file);
    }
    EXPECT_EQ(profiles.GetSaveFileName(record("Anna")), dir.folder() + "Zentha_Anna.save");
    for (const char* fill : {"a", "!"}) {
        const std::string longName(299, fill[0]);
        const std::string one = ProfilesManager::SaveFileNameOf(longName + "x");
        const std::string two = ProfilesManager::SaveFileNameOf(longName + "y");
        EXPECT_LE(one.size(), 255u);
        EXPECT_NE(one, two);
        EXPECT_EQ(one.substr(one.size() - 5), ".save");
        // The game's writer can write the file (its temporary too, whose name cannot hold this one).
        SaveLoadSystem save;
        save.BeginSave((dir.folder() + one).c_str(), 1);
        save.SaveEntity(&profiles);
        EXPECT_TRUE(save.End()) << one;
        EXPECT_TRUE(exists(dir.folder() + one)) << one;
    }
}

// The three profile dialogs over a small layout with three list slots.
class ProfileDialogs : public Profiles {
protected:
    void SetUp() override {
        Profiles::SetUp();
        server->load(
            "widget FadeProfileList\n{\n  AreaRect 0 0 400 300\n  Visible 0\n"
            "  widget profiles_list\n  {\n    AreaRect 0 0 400 300\n"
            "    widget slot1\n    {\n      AreaRect 10 10 200 20\n      Tag 1\n    }\n"
            "    widget slot2\n    {\n      AreaRect 10 40 200 20\n      Tag 1\n    }\n"
            "    widget slot3\n    {\n      AreaRect 10 70 200 20\n      Tag 1\n    }\n"
            "    widget selection\n    {\n      AreaRect 5 0 210 20\n    }\n"
            "    widget new_profile\n    {\n      AreaRect 10 200 50 20\n    }\n"
            "    widget del_profile\n    {\n      AreaRect 70 200 50 20\n    }\n"
            "    widget close\n    {\n      AreaRect 130 200 50 20\n    }\n  }\n}\n"
            "widget create_new_profile\n{\n  AreaRect 500 0 300 200\n  Visible 0\n"
            "  editbox name\n  {\n    AreaRect 10 10 280 20\n    MaxLength 32\n  }\n"
            "  widget btn_ok\n  {\n    AreaRect 10 50 50 20\n    Tag 1\n  }\n"
            "  widget btn_cancel\n  {\n    AreaRect 70 50 50 20\n  }\n"
            "  widget profile_exist\n  {\n    AreaRect 10 80 100 20\n    Visible 0\n  }\n}\n"
            "widget confirm_profile_delete\n{\n  AreaRect 500 300 300 200\n  Visible 0\n"
            "  widget name\n  {\n    AreaRect 10 10 100 20\n  }\n"
            "  widget btn_yes\n  {\n    AreaRect 10 50 50 20\n    Tag 1\n  }\n"
            "  widget btn_no\n  {\n    AreaRect 70 50 50 20\n  }\n}\n");
        server->InitializeWidgets();
        nameBox = dynamic_cast<GUI::Editbox*>(find("create_new_profile")->FindChild("name", true));
        ASSERT_NE(nameBox, nullptr);
        nameBox->SetFont(font.get());
        profiles.InitDialogs(server->GetRoot());
        log.clear();
    }
    GUI::Widget* find(const char* name) { return server->GetRoot()->FindChild(name, true); }
    void typeName(const std::u16string& text) { type(nameBox, text); }
    void key(int code) { press(nameBox, code); }
    void clickOn(const char* name) {
        GUI::MouseEventArgs args(find(name));
        find(name)->OnClick(args);
    }
    void mouseDown(GUI::Widget* w) {
        GUI::MouseEventArgs args(w);
        w->OnMouseDown(args);
    }
    bool visible(const char* name) { return find(name)->IsVisible(true); }

    GUI::Editbox* nameBox = nullptr;
    static constexpr int kEnter = 28, kEscape = 1;
};

TEST_F(ProfileDialogs, FirstRunCreatesTheTypedProfile) {
    write(dir.folder() + "Zentha_Bob+%21.save", Bytes{1, 2});
    EXPECT_EQ(profiles.Load(), 0);
    ASSERT_TRUE(profiles.ShowDialog(true));
    EXPECT_EQ(profiles.GetDialogMode(), ProfilesManager::DIALOG_CREATE_FIRST);
    EXPECT_TRUE(visible("create_new_profile"));
    EXPECT_FALSE(find("btn_ok")->IsEnabled(true));
    typeName(u"   ");
    EXPECT_FALSE(find("btn_ok")->IsEnabled(true));
    key(kEnter);  // all blank: nothing
    EXPECT_EQ(profiles.GetProfiles().size(), 0u);
    nameBox->SetText(u"");
    typeName(u"  Bob! ");
    EXPECT_TRUE(find("btn_ok")->IsEnabled(true));
    key(kEnter);
    ASSERT_EQ(profiles.GetProfiles().size(), 1u);
    EXPECT_EQ(profiles.GetProfiles()[0].name, "Bob!");
    EXPECT_EQ(g_currentPlayer.name, "Bob!");
    EXPECT_EQ(profiles.GetDialogMode(), ProfilesManager::DIALOG_NONE);
    EXPECT_FALSE(visible("create_new_profile"));
    EXPECT_TRUE(logged("Created new profile \"Bob!\""));
    // The save left from an earlier Bob! is kept aside, not deleted, and the new profile has none.
    EXPECT_FALSE(exists(dir.folder() + "Zentha_Bob+%21.save"));
    EXPECT_EQ(read(dir.folder() + "Zentha_Bob+%21.save.bad"), (Bytes{1, 2}));
    EXPECT_TRUE(logged("left from an earlier profile named \"Bob!\", is kept as '" +
                       file_resolvePath((dir.folder() + "Zentha_Bob+%21.save.bad").c_str()) + "'"));
    ProfilesManager next;  // kept across runs
    next.SetFolders(dir.folder(), dir.folder());
    g_currentPlayer = ProfileRecord{};
    EXPECT_EQ(next.Load(), 1);
    EXPECT_EQ(g_currentPlayer.name, "Bob!");
}

TEST_F(ProfileDialogs, EscapeOnFirstRunTakesTheDefaultName) {
    aLocaleServer texts;
    aLocaleServer* old = g_localeServer;
    g_localeServer = &texts;
    const std::string def = "default_player \"Zo\xc3\xab\"\n";
    texts.parseText(def.c_str(), def.size(), "test.txt");
    profiles.Load();
    profiles.ShowDialog(true);
    key(kEscape);
    g_localeServer = old;
    ASSERT_EQ(profiles.GetProfiles().size(), 1u);
    EXPECT_EQ(profiles.GetProfiles()[0].name, "Zo\xc3\xab");
    EXPECT_EQ(profiles.GetDialogMode(), ProfilesManager::DIALOG_NONE);
}

TEST_F(ProfileDialogs, ExistingNameIsRefusedAndLongNamesStopAtThirtyTwo) {
    profiles.Load();
    profiles.ShowDialog(true);
    typeName(u"Bob!");
    key(kEnter);
    ASSERT_TRUE(profiles.ShowDialog(false));
    clickOn("new_profile");
    typeName(u"Zo\u00e9");
    key(kEnter);
    ASSERT_EQ(profiles.GetProfiles().size(), 2u);
    EXPECT_EQ(profiles.GetProfiles()[1].name, "Zo\xc3\xa9");
    clickOn("new_profile");
    typeName(u"BOB!");
    key(kEnter);
    EXPECT_EQ(profiles.GetProfiles().size(), 2u);
    EXPECT_EQ(profiles.GetSelected(), 0);
    EXPECT_TRUE(visible("profile_exist"));
    EXPECT_TRUE(visible("create_new_profile"));
    EXPECT_EQ(find("selection")->GetAreaRect().y, 10);
    nameBox->SetText(u"");
    typeName(std::u16string(33, u'x'));
    EXPECT_EQ(nameBox->GetText().size(), 32u);
}

// After the first profile the name box is hidden: keys typed in the menu reach neither it nor
// the profiles, and its Return creates nothing.
TEST_F(ProfileDialogs, HiddenNameBoxMakesNoProfile) {
    profiles.Load();
    profiles.ShowDialog(true);
    typeName(u"Wren");
    key(kEnter);
    ASSERT_EQ(profiles.GetProfiles().size(), 1u);
    ASSERT_FALSE(visible("create_new_profile"));
    for (int code : {45, kEnter}) {  // x, Return
        GuiFixture::key(code, true);
        frame();
        GuiFixture::key(code, false);
        frame();
    }
    EXPECT_EQ(server->GetFocus(), nullptr);
    key(kEnter);
    ASSERT_EQ(profiles.GetProfiles().size(), 1u);
    EXPECT_EQ(profiles.GetProfiles()[0].name, "Wren");
    EXPECT_EQ(g_currentPlayer.name, "Wren");
}

// A file with one name twice (written before names were kept apart) loads the first of them, and
// deleting what is left never takes the saved game of that name.
TEST_F(ProfileDialogs, RepeatedNamesLoadOnceAndKeepTheirSave) {
    Bytes payload;
    profile(payload, "Wren");
    put32(payload, 4);
    for (const char* name : {"Wren", "Wren", "WREN", "Bob"}) profile(payload, name);
    write(file, image(payload));
    EXPECT_EQ(profiles.Load(), 2);
    EXPECT_TRUE(logged("A second profile named \"WREN\" is dropped"));
    const std::string save = dir.folder() + "Zentha_Wren.save";
    write(save, Bytes{1});
    ASSERT_TRUE(profiles.ShowDialog(false));
    mouseDown(find("slot2"));
    clickOn("del_profile");
    clickOn("btn_yes");
    ASSERT_EQ(profiles.GetProfiles().size(), 1u);
    EXPECT_EQ(profiles.GetProfiles()[0].name, "Wren");
    EXPECT_TRUE(exists(save));
}

// A profiles file of three players that cannot be read (one bit flipped, or empty) costs nobody's
// saved game: the name typed at the first question keeps its save, so does a profile made later in
// that run and, while the damaged file is kept beside the new one, in the runs after. Once the list
// was read whole and no copy of a damaged one is kept, a save of a new name is taken as left from an
// earlier profile: it is kept aside as a copy, never deleted.
TEST_F(ProfileDialogs, NoSavedGameIsTakenForANameTypedAfterTheListWasLost) {
    Bytes payload;
    profile(payload, "Anna");
    put32(payload, 3);
    for (const char* name : {"Anna", "Bob", "Carl"}) profile(payload, name);
    Bytes flipped = image(payload);
    flipped[flipped.size() / 2] ^= 0x04;
    const struct {
        const char* what;
        Bytes file;
    } damages[] = {{"one bit flipped", flipped}, {"empty", Bytes{}}};
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.what);
        for (const auto& entry : std::filesystem::directory_iterator(dir.folder())) {
            if (entry.path().filename().string().rfind("Zentha_", 0) == 0) std::filesystem::remove(entry);
        }
        write(file, damage.file);
        std::map<std::string, Bytes> saves;
        for (const char* name : {"Anna", "Bob", "Carl", "Dora"}) {
            saves[name] = Bytes(20, static_cast<uint8_t>(name[0]));
            write(profiles.GetSaveFileName(record(name)), saves[name]);
        }
        const auto untouched = [&] {
            for (const auto& [name, bytes] : saves) {
                EXPECT_EQ(read(profiles.GetSaveFileName(record(name))), bytes) << name;
            }
        };
        log.clear();
        EXPECT_EQ(profiles.Load(), 0);
        EXPECT_TRUE(profiles.IsListLost());
        EXPECT_EQ(profiles.GetKeptCopy(), file + ".bad");
        EXPECT_FALSE(profiles.TakesSavesAsLeftovers());
        ASSERT_TRUE(profiles.ShowDialog(true));
        typeName(u"Anna");
        key(kEnter);
        ASSERT_EQ(profiles.GetProfiles().size(), 1u);
        EXPECT_EQ(g_currentPlayer.name, "Anna");
        EXPECT_TRUE(logged("is kept for profile \"Anna\""));
        EXPECT_EQ(read(file + ".bad"), damage.file);
        untouched();
        // Another player of the lost list, made again in the same run.
        ASSERT_TRUE(profiles.ShowDialog(false));
        clickOn("new_profile");
        typeName(u"Bob");
        key(kEnter);
        clickOn("close");
        ASSERT_EQ(profiles.GetProfiles().size(), 2u);
        untouched();

        // The next run reads the new file whole; the damaged one is still kept beside it.
        EXPECT_EQ(profiles.Load(), 2);
        EXPECT_FALSE(profiles.IsListLost());
        EXPECT_FALSE(profiles.TakesSavesAsLeftovers());
        ASSERT_TRUE(profiles.ShowDialog(false));
        clickOn("new_profile");
        typeName(u"Carl");
        key(kEnter);
        clickOn("close");
        ASSERT_EQ(profiles.GetProfiles().size(), 3u);
        untouched();

        // With the kept copy gone, a save of a name new to a list read whole is a leftover.
        std::filesystem::remove(file + ".bad");
        file_forgetDiskCache();
        EXPECT_EQ(profiles.Load(), 3);
        EXPECT_TRUE(profiles.TakesSavesAsLeftovers());
        ASSERT_TRUE(profiles.ShowDialog(false));
        frame(2.0f);  // no double click with the row before
        mouseDown(find("slot3"));
        clickOn("del_profile");
        clickOn("btn_yes");  // a free slot for Dora
        saves.erase("Carl");
        clickOn("new_profile");
        typeName(u"Dora");
        key(kEnter);
        clickOn("close");
        const std::string dora = profiles.GetSaveFileName(record("Dora"));
        EXPECT_FALSE(exists(dora)) << log;
        EXPECT_EQ(read(dora + ".bad"), saves["Dora"]) << "the leftover save kept aside";
        saves.erase("Dora");
        untouched();
    }
}

// Anything but a readable file at the profiles' name (a folder, a link whose target is missing, a
// pipe) is a list that cannot be read: it is moved aside as it is found, under the next name that
// nothing takes, the name typed keeps its saved game, and the new list is written in its place. What
// cannot be moved (the folder refusing every change) is not written over, and no copy is named.
TEST_F(ProfileDialogs, AnythingButAReadableFileIsAListThatCannotBeRead) {
    namespace fs = std::filesystem;
    const std::string missing = dir.folder() + "unmounted/Zentha_profiles.dat";
    enum class Kind { Folder, DanglingLink, Pipe };
    const struct {
        const char* what;
        Kind kind;
        bool badTaken;  // ".bad" is taken already, by a link whose target is missing
        bool movable;
    } cases[] = {
        {"a folder", Kind::Folder, false, true},
        {"a link whose target is missing", Kind::DanglingLink, false, true},
        {"a pipe", Kind::Pipe, true, true},
        {"a folder that cannot be moved", Kind::Folder, false, false},
    };
    const auto isThe = [&](Kind kind, const std::string& path) {
        const fs::file_status st = fs::symlink_status(path);
        switch (kind) {
            case Kind::Folder:
                return fs::is_directory(st) && fs::exists(path + "/inside");
            case Kind::DanglingLink:
                return fs::is_symlink(st) && fs::read_symlink(path) == missing;
            case Kind::Pipe:
                return fs::is_fifo(st);
        }
        return false;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(dir.folder())) {
            if (entry.path().filename().string().rfind("Zentha_", 0) == 0) fs::remove_all(entry.path());
        }
        switch (c.kind) {
            case Kind::Folder:
                fs::create_directory(file);
                write(file + "/inside", Bytes{5});
                break;
            case Kind::DanglingLink:
                fs::create_symlink(missing, file);
                break;
            case Kind::Pipe:
                ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
                break;
        }
        if (c.badTaken) fs::create_symlink(missing, file + ".bad");
        const std::string copy = c.badTaken ? file + ".bad2" : file + ".bad";
        const Bytes anna(20, 'A');
        write(profiles.GetSaveFileName(record("Anna")), anna);
        file_forgetDiskCache();
        if (!c.movable) {
            platform::setFileWriteFailHook([](platform::FileWriteStep step) {
                return step == platform::FileWriteStep::Open || step == platform::FileWriteStep::Rename;
            });
        }
        log.clear();
        EXPECT_EQ(profiles.Load(), 0);  // and does not wait on the pipe
        EXPECT_TRUE(profiles.IsListLost());
        EXPECT_TRUE(logged("is not a file the profiles can be read from")) << log;
        EXPECT_FALSE(profiles.TakesSavesAsLeftovers());
        if (c.movable) {
            EXPECT_EQ(profiles.GetKeptCopy(), copy);
            EXPECT_TRUE(isThe(c.kind, copy)) << copy;
        } else {
            EXPECT_EQ(profiles.GetKeptCopy(), "");
            EXPECT_FALSE(fs::exists(fs::symlink_status(copy)));
        }
        if (c.badTaken) EXPECT_EQ(fs::read_symlink(file + ".bad"), missing) << "the copy kept before, as it was";
        ASSERT_TRUE(profiles.ShowDialog(true));
        typeName(u"Anna");
        key(kEnter);
        ASSERT_EQ(profiles.GetProfiles().size(), 1u);
        EXPECT_EQ(read(profiles.GetSaveFileName(record("Anna"))), anna);
        EXPECT_FALSE(fs::exists(profiles.GetSaveFileName(record("Anna")) + ".bad"));
        platform::setFileWriteFailHook(nullptr);
        if (c.movable) {
            // The new list, read whole at the next start.
            ProfilesManager next;
            next.SetFolders(dir.folder(), dir.folder());
            EXPECT_EQ(next.Load(), 1);
            EXPECT_FALSE(next.IsListLost());
        } else {
            EXPECT_TRUE(isThe(c.kind, file)) << "what could not be moved is written over";
            EXPECT_TRUE(logged("could not be kept: the profiles are not saved over it")) << log;
        }
    }
}

TEST_F(ProfileDialogs, ListSelectsDeletesAndCloses) {
    profiles.Load();
    profiles.ShowDialog(true);
    typeName(u"Anna");
    key(kEnter);
    ASSERT_TRUE(profiles.ShowDialog(false));
    EXPECT_FALSE(find("del_profile")->IsEnabled(true));  // one profile
    for (const char16_t* name : {u"Bob", u"Carl"}) {
        clickOn("new_profile");
        typeName(name);
        key(kEnter);
    }
    EXPECT_FALSE(find("new_profile")->IsEnabled(true));  // as many as slots
    EXPECT_TRUE(find("del_profile")->IsEnabled(true));
    EXPECT_EQ(find("slot3")->GetText(), u"Carl");
    mouseDown(find("slot2"));
    EXPECT_EQ(profiles.GetSelected(), 1);
    EXPECT_EQ(find("selection")->GetAreaRect().y, 40);
    EXPECT_EQ(find("selection")->GetAreaRect().x, 5);

    mouseDown(find("slot3"));
    write(profiles.GetSaveFileName(profiles.GetProfiles()[2]), Bytes{1});
    clickOn("del_profile");
    EXPECT_EQ(find("confirm_profile_delete")->FindChild("name", true)->GetText(), u"Carl");
    clickOn("btn_yes");
    EXPECT_TRUE(logged("Profile \"Carl\" deleted"));
    EXPECT_FALSE(exists(dir.folder() + "Zentha_Carl.save"));
    EXPECT_EQ(profiles.GetSelected(), 1);
    EXPECT_EQ(find("selection")->GetAreaRect().y, 40);
    EXPECT_FALSE(find("slot3")->IsVisible(true));
    ProfilesManager written;  // every refresh writes the file
    written.SetFolders(dir.folder(), dir.folder());
    EXPECT_EQ(written.Load(), 2);

    GUI::MouseEventArgs twice(find("slot1"));
    find("slot1")->OnDoubleClick(twice);
    EXPECT_EQ(profiles.GetSelected(), 0);
    EXPECT_EQ(profiles.GetDialogMode(), ProfilesManager::DIALOG_NONE);
    EXPECT_EQ(g_currentPlayer.name, "Anna");
    EXPECT_FALSE(visible("FadeProfileList"));

    ASSERT_TRUE(profiles.ShowDialog(false));
    mouseDown(find("slot2"));
    clickOn("close");
    EXPECT_EQ(g_currentPlayer.name, "Bob");
}

}  // namespace
