#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "alloc_counter.h"
#include "file_fixture.h"
#include "temp_dir.h"
#include "platform/pf_disk.h"
#include "platform/pf_folders.h"
#include "util/a_file.h"
#include "util/a_file_server.h"
#include "zip_writer.h"

namespace fs = std::filesystem;

using RootsTest = FileFixture;

TEST_F(RootsTest, FilesAreLookedForWhileStaticObjectsAreDestroyedAtExit) {
    // What is destroyed at exit (a game's last rooms) may still ask for files, after each thread's
    // own objects are gone.
    EXPECT_EXIT(
        {
            static struct LastAsk {
                std::string path;
                ~LastAsk() { std::fputs(file_exists(path.c_str()) ? "found\n" : "missing\n", stderr); }
            } last;
            last.path = m_home + "Rooms/none.ini";
            EXPECT_FALSE(file_exists(last.path.c_str()));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "missing");
}

TEST_F(RootsTest, TranslatesVirtualPaths) {
    m_server->setAssign("GameData", "home:GameData/");
    m_server->setAssign("xy", "home:Two/");
    struct Case {
        const char* path;
        std::string real;
        bool logged;
    };
    const Case cases[] = {
        {"C:/x.txt", "C:/x.txt", false},                        // a drive letter is no root
        {"c:\\x.txt", "c:/x.txt", false},                       // '\\' reads as '/'
        {"xy:a.txt", m_home + "Two/a.txt", false},              // a two-letter root
        {"gamedata:a\\b.txt", m_home + "GameData/a/b.txt", false},  // names without regard to case
        {"GAMEDATA:a", m_home + "GameData/a", false},
        {"nowhere:a.txt", "nowhere:a.txt", true},               // unknown: unchanged, logged
        {"plain/a.txt", "plain/a.txt", false},
        {"/real/a:b.txt", "/real/a:b.txt", false},              // a real path may hold a colon
    };
    for (const Case& c : cases) {
        m_log.clear();
        EXPECT_EQ(m_server->manglePath(c.path), c.real) << c.path;
        EXPECT_EQ(m_log.find("not valid!") != std::string::npos, c.logged) << c.path;
    }

    m_log.clear();
    m_server->setAssign("x", "home:One/");  // one letter: never a root
    EXPECT_NE(m_log.find("aFileServer::setAssign(x) less than 2 chars, ignored"), std::string::npos);
    EXPECT_EQ(m_server->manglePath("x:a"), "x:a");

    m_server->setAssign("HOME", "/elsewhere/");
    EXPECT_NE(m_log.find("aFileServer::setAssign(HOME) override failed!"), std::string::npos);
    EXPECT_EQ(m_server->getAssign("home"), m_home);

    // A root defined through another keeps its first resolution.
    m_server->setAssign("images", "gamedata:Images/");
    m_server->setAssign("gamedata", "home:Other/");
    EXPECT_EQ(m_server->manglePath("images:a.png"), m_home + "GameData/Images/a.png");

    EXPECT_EQ(file_getExt("a.b/c"), "");
    EXPECT_EQ(file_getExt("c.tar.gz"), "gz");
    EXPECT_EQ(file_getName("xy:d\\e.txt"), "e.txt");
    EXPECT_EQ(file_getPath("xy:d\\e.txt"), m_home + "Two/d/");
}

TEST_F(RootsTest, SpecialFoldersAreRealFolders) {
    // Every special root is stored resolved: an absolute folder, never "temp:..." or a relative path.
    for (const char* root : {"temp", "userappdata", "userprof", "userdocs", "usermusic", "uservideo", "userdesktop",
                             "userstart", "userprogs", "alldocs", "allmusic", "allvideo", "allstart", "allprogs",
                             "allappdata"}) {
        const std::string folder = m_server->getAssign(root);
        ASSERT_FALSE(folder.empty()) << root;
        EXPECT_EQ(folder.front(), '/') << root;
        EXPECT_EQ(folder.back(), '/') << root;
        EXPECT_EQ(folder.find(':'), std::string::npos) << root;
    }
    EXPECT_EQ(m_server->getAssign("userprof"), platform::dataHome());
    EXPECT_EQ(m_server->manglePath("userprof:Saved Games/"), platform::dataHome() + "Saved Games/");
    EXPECT_EQ(m_server->getAssign("userprogs"), platform::dataHome() + "applications/");
}

TEST_F(RootsTest, FindsFilesWhateverTheirCaseAndSeparators) {
    put("GameData/Rooms/Hall/Room.ini", "hall");
    m_server->setAssign("gamedata", "home:gamedata/");
    EXPECT_EQ(read("gamedata:ROOMS\\hall\\room.INI"), "hall");
    EXPECT_TRUE(file_existsOnDisk("GameData:rooms/HALL/"));
    EXPECT_TRUE(file_dirExistsOnDisk("gamedata:rooms\\hall\\"));
    EXPECT_FALSE(file_dirExistsOnDisk("gamedata:rooms/hall/room.ini"));

    // The exact name wins over others that differ in case only; else the first in byte order.
    put("Pick/abc.txt", "lower");
    put("Pick/ABC.txt", "upper");
    put("Pick/Abc.txt", "mixed");
    EXPECT_EQ(read("home:Pick/abc.txt"), "lower");
    EXPECT_EQ(read("home:Pick/aBC.txt"), "upper");  // "ABC" < "Abc" < "abc"

    // A long path works.
    std::string deep;
    while (deep.size() < 300) {
        deep += "Folder_With_A_Long_Name/";
    }
    put(deep + "f.txt", "deep");
    std::string asked = deep;
    for (char& c : asked) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(read(("home:" + asked + "F.TXT").c_str()), "deep");
}

TEST_F(RootsTest, WritesAreSeenAfterAFailedLookUp) {
    put("Data/old.txt", "x");
    EXPECT_FALSE(file_exists("home:data/new.txt"));  // the folder's listing is cached now
    EXPECT_EQ(m_log.find("Error open file"), std::string::npos);
    ASSERT_TRUE(file_writeFull("home:DATA/new.txt", "fresh", 5));
    EXPECT_TRUE(fs::exists(m_home + "Data/new.txt"));  // written into the folder as the disk spells it
    EXPECT_EQ(read("home:data/NEW.txt"), "fresh");
    // A file made by others after the listing was read is found under its exact name.
    std::ofstream(m_home + "Data/outside.txt") << "out";
    EXPECT_EQ(read("home:Data/outside.txt"), "out");
    // An existing file in another case is replaced, not doubled.
    ASSERT_TRUE(file_writeFull("home:data/OLD.TXT", "y", 1));
    EXPECT_EQ(read("home:Data/old.txt"), "y");
    EXPECT_FALSE(fs::exists(m_home + "Data/OLD.TXT"));

    ASSERT_TRUE(m_server->deleteFile("home:data/new.TXT"));
    EXPECT_FALSE(file_exists("home:data/new.txt"));
    m_log.clear();
    EXPECT_FALSE(m_server->deleteFile("home:data/new.txt"));
    EXPECT_NE(m_log.find("aFileServer::deleteFile(home:data/new.txt) failed!"), std::string::npos);
}

TEST_F(RootsTest, CaselessMatchReplacedByTheExactNameIsFound) {
    put("Data/Notes.TXT", "old");
    EXPECT_EQ(read("home:Data/notes.txt"), "old");  // found through its caseless match, now cached
    // Others replace it with a file of exactly the asked name; the cache is not told.
    fs::remove(m_home + "Data/Notes.TXT");
    std::ofstream(m_home + "Data/notes.txt") << "new";
    EXPECT_TRUE(file_existsOnDisk("home:Data/notes.txt"));
    EXPECT_TRUE(file_exists("home:Data/notes.txt"));
    EXPECT_EQ(read("home:Data/notes.txt"), "new");
    // The same for a folder on the way.
    put("Sub/Deep/a.txt", "a");
    EXPECT_EQ(read("home:sub/deep/a.txt"), "a");
    fs::rename(m_home + "Sub", m_home + "sub");
    EXPECT_TRUE(file_exists("home:sub/deep/a.txt"));
    EXPECT_TRUE(file_existsOnDisk("home:sub/deep/a.txt"));
}

// A file that changes size between the layer's size query and its read gives the bytes that are
// there when it is read, however it changed.
TEST_F(RootsTest, WholeFileReadTakesTheBytesThatArrive) {
    struct Case {
        const char* name;
        size_t before;
        size_t after;
    };
    const Case cases[] = {{"shrinks", 200000, 1000}, {"grows", 1000, 300000}, {"grows a little", 4096, 4097},
                          {"empties", 5000, 0}};
    static std::string s_path;
    static std::string s_replacement;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before(c.before, 'b');
        std::string after(c.after, 'a');
        for (size_t i = 0; i < after.size(); i += 997) {
            after[i] = static_cast<char>('0' + i % 10);
        }
        put("Change/file.bin", before);
        s_path = m_home + "Change/file.bin";
        s_replacement = after;
        // Rewrites the same file in place while the layer holds it open.
        file_setSizeQueryHook([] {
            std::ofstream(s_path, std::ios::binary | std::ios::trunc) << s_replacement;
        });
        uint32_t size = 0;
        unsigned char* data = file_readFullAndMalloc("home:Change/file.bin", size);
        file_setSizeQueryHook(nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), data != nullptr ? size : 0), after);
        EXPECT_EQ(data == nullptr, after.empty());
        delete[] data;
    }
}

TEST_F(RootsTest, DataPathsStayInsideTheGameFolders) {
    struct Case {
        const char* path;
        bool safe;
    };
    const Case cases[] = {
        {"gamedata:Scripts/common.ini", true}, {"gamedata:a..b/c.ini", true}, {"relative/x.ini", true},
        {"gamedata:../x.ini", false},          {"gamedata:a/../../x", false}, {"gamedata:a\\..\\x", false},
        {"gamedata:/etc/passwd", false},       {"gamedata:\\x.ini", false},   {"/etc/passwd", false},
        {"C:\\x.ini", false},                  {"..", false},
    };
    for (const Case& c : cases) {
        m_log.clear();
        EXPECT_EQ(file_isSafeDataPath(c.path), c.safe) << c.path;
        EXPECT_EQ(m_log.empty(), c.safe) << c.path;
    }
}

TEST_F(RootsTest, MakeDirReportsWhatIsOnDisk) {
    EXPECT_TRUE(m_server->makeDir("home:a/b/c/"));
    EXPECT_TRUE(fs::is_directory(m_home + "a/b/c"));
    EXPECT_TRUE(m_server->makeDir("home:A/B/d"));  // existing folders are used in their own case
    EXPECT_TRUE(fs::is_directory(m_home + "a/b/d"));
    EXPECT_FALSE(fs::exists(m_home + "A"));

    put("file", "x");
    m_log.clear();
    EXPECT_FALSE(m_server->makeDir("home:file/sub"));
    EXPECT_NE(m_log.find("aFileServer::makeDir("), std::string::npos);
    EXPECT_FALSE(m_server->makeDir("home:file"));
    EXPECT_TRUE(m_server->dirExists("home:a/b/c"));
    EXPECT_FALSE(m_server->dirExists("home:file"));
}

TEST_F(RootsTest, CopiesLiveInAPrivateFolderAndGoWithTheServer) {
    put("GameData/Video/intro.ogv", "first");
    put("GameData/Other/intro.ogv", "second");
    m_server->setAssign("gamedata", "home:GameData/");
    const std::string copy = m_server->getRealPath("gamedata:video/INTRO.ogv");
    const std::string folder = m_server->getPrivateTempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(m_server->getAssign("temp"), folder);
    EXPECT_EQ(copy, folder + "INTRO.ogv");
    EXPECT_EQ(m_server->getRealPath("gamedata:Other/intro.ogv"), m_server->getRealPath("gamedata:Other/intro.ogv"));
    std::ifstream in(copy);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "first");
    EXPECT_EQ(m_server->getRealPath("gamedata:missing.ogv"), "");

    // A copy left on disk by an earlier run is never served: a new server has its own folder.
    put("GameData/Video/intro.ogv", "changed");
    {
        aFileServer next;
        next.setHome(m_home);
        next.setAssign("gamedata", "home:GameData/");
        const std::string fresh = next.getRealPath("gamedata:Video/intro.ogv");
        ASSERT_FALSE(fresh.empty());
        EXPECT_NE(fresh, copy);
        std::ifstream again(fresh);
        std::string changed((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
        EXPECT_EQ(changed, "changed");
        EXPECT_TRUE(fs::exists(copy));
    }
    m_server.reset();
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(folder));
}

// A run that copies nothing leaves nothing in the system's temporary folder, also when it ends
// abnormally: the private folder is made at the first copy (or first use of root "temp").
TEST_F(RootsTest, ThePrivateTemporaryFolderIsMadeWhenFirstNeeded) {
    const std::string tmp = m_root + "tmp/";
    fs::create_directories(tmp);
    ScopedEnv tmpdir("TMPDIR", tmp);
    put("GameData/intro.ogv", "movie");
    auto server = std::make_unique<aFileServer>();
    server->setHome(m_home);
    server->setAssign("gamedata", "home:GameData/");
    EXPECT_EQ(read("gamedata:intro.ogv"), "movie");
    EXPECT_TRUE(fs::is_empty(tmp));
    EXPECT_EQ(server->getPrivateTempFolder(), "");

    const std::string copy = server->getRealPath("gamedata:intro.ogv");
    const std::string folder = server->getPrivateTempFolder();
    EXPECT_EQ(folder.rfind(tmp + "ostrel-", 0), 0u) << folder;
    EXPECT_EQ(copy, folder + "intro.ogv");
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp), fs::directory_iterator()), 1);
    EXPECT_EQ(server->manglePath("temp:x.txt"), folder + "x.txt");  // the same folder, not a second one
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp), fs::directory_iterator()), 1);
    server.reset();
    EXPECT_TRUE(fs::is_empty(tmp));
}

// ---------------------------------------------------------------------------------------------------

class ArchiveTest : public FileFixture {
protected:
    void SetUp() override {
        FileFixture::SetUp();
        m_server->setAssign("gamedata", "home:GameData/");
        m_server->setAssign("images", "gamedata:Images/");
        fs::create_directories(m_home + "GameData");
    }
    void zip(const std::string& relative, const std::vector<ziptest::Member>& members) {
        ziptest::write(m_home + relative, members);
        file_forgetDiskCache();
    }
};

TEST_F(ArchiveTest, ReadsMembersOfArchivesStandingForFolders) {
    const std::string big(5000, 'z');
    zip("GameData/images.PAK", {{"menu/back.png", "packed", true}, {"Menu/Stored.txt", "plain", false},
                                {"menu/big.bin", big, true}});
    EXPECT_EQ(read("images:menu/back.png"), "packed");
    EXPECT_EQ(read("Images:MENU\\BACK.PNG"), "packed");
    EXPECT_EQ(read("images:menu/stored.txt"), "plain");
    EXPECT_TRUE(file_exists("images:menu/back.png"));
    EXPECT_FALSE(file_existsOnDisk("images:menu/back.png"));
    EXPECT_TRUE(file_dirExists("images:Menu/"));
    EXPECT_TRUE(file_dirExists("images:"));
    EXPECT_FALSE(file_dirExists("images:nothing/"));
    // A member weighs its own size, not the archive's.
    EXPECT_EQ(file_getSize("images:menu/big.bin"), big.size());
    EXPECT_EQ(read("images:menu/big.bin"), big);

    aFileBuffer buffer("images:menu/back.png");
    ASSERT_TRUE(buffer.ownsData());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.getData()), buffer.getSize()), "packed");

    // A file on disk wins over the archive.
    put("GameData/Images/menu/back.png", "disk");
    EXPECT_EQ(read("images:menu/back.png"), "disk");

    m_log.clear();
    EXPECT_EQ(read("images:menu/none.png"), "");
    EXPECT_NE(m_log.find("file_readFullAndMalloc. Error open file: images:menu/none.png"), std::string::npos);
    EXPECT_EQ(file_getSize("images:menu/none.png"), 0u);
}

// Once the listings are read and the archive is open, reading members asks the disk nothing; a
// file the layer writes where a member was looked for is found at once and wins.
TEST_F(ArchiveTest, WarmMemberReadsAskTheDiskNothing) {
    zip("GameData/Images.pak", {{"menu/a.png", "a", true}, {"menu/b.png", "b", false}, {"C.png", "c", true}});
    EXPECT_EQ(read("images:menu/a.png"), "a");
    const uint64_t before = platform::diskStatCalls();
    EXPECT_EQ(read("images:menu/b.png"), "b");
    EXPECT_EQ(read("images:c.PNG"), "c");
    EXPECT_EQ(read("images:MENU/A.png"), "a");
    EXPECT_FALSE(file_exists("images:menu/none.png"));
    EXPECT_EQ(platform::diskStatCalls() - before, 0u);

    ASSERT_TRUE(m_server->makeDir("images:menu/"));
    ASSERT_TRUE(file_writeFull("images:menu/b.png", "disk", 4));
    EXPECT_EQ(read("images:menu/b.png"), "disk");
    EXPECT_EQ(read("images:menu/a.png"), "a");
}

TEST_F(ArchiveTest, CachedArchiveStandsOnlyForItsOwnFolder) {
    zip("GameData/Images.pak", {{"a.txt", "one", true}});
    zip("GameData/Images2.pak", {{"a.txt", "two", true}, {"b.txt", "bee", true}});
    EXPECT_EQ(read("gamedata:Images/a.txt"), "one");  // Images.pak is cached now
    EXPECT_EQ(read("gamedata:Images2/a.txt"), "two");
    EXPECT_EQ(read("gamedata:Images2/b.txt"), "bee");
    EXPECT_EQ(read("gamedata:Images/b.txt"), "");
}

TEST_F(ArchiveTest, NoArchiveOutsideTheGameFolder) {
    // An archive beside the game folder, named after it, would answer every missing file.
    ziptest::write(m_root + "Game.zip", {{"GameData/secret.txt", "outside", true}, {"x.txt", "x", true}});
    ziptest::write(m_root + "game.pak", {{"GameData/secret.txt", "outside", true}});
    file_forgetDiskCache();
    EXPECT_EQ(read("gamedata:secret.txt"), "");
    EXPECT_EQ(read("home:x.txt"), "");
    EXPECT_FALSE(file_exists((m_root + "Game/x.txt").c_str()));
    // An archive inside the game folder standing for GameData works.
    zip("GameData.zip", {{"secret.txt", "inside", true}});
    EXPECT_EQ(read("gamedata:secret.txt"), "inside");
}

TEST_F(ArchiveTest, DamagedArchiveFailsQuietly) {
    put("GameData/Broken.zip", "PK this is no archive");
    m_log.clear();
    EXPECT_EQ(read("gamedata:Broken/a.txt"), "");
    EXPECT_NE(m_log.find("Damaged archive"), std::string::npos);
    EXPECT_NE(m_log.find("Error open file"), std::string::npos);
}

TEST_F(ArchiveTest, MemberClaimingMoreThanItsDataHoldsIsRefused) {
    // Sizes in both headers of each member raised to 2 GB: a stored member holds exactly its data,
    // a deflated one cannot hold more than deflate's largest ratio of it.
    std::string archive = ziptest::build({{"stored.txt", "abc", false}, {"packed.txt", "xyz", true},
                                          {"good.txt", "fine", true}});
    auto setSize = [&archive](std::size_t at) {
        archive[at] = '\xff';
        archive[at + 1] = '\xff';
        archive[at + 2] = '\xff';
        archive[at + 3] = '\x7f';
    };
    int patched = 0;
    for (std::size_t at = 0; (at = archive.find("PK\x03\x04", at)) != std::string::npos && patched < 2; at += 4, ++patched) {
        setSize(at + 22);
    }
    patched = 0;
    for (std::size_t at = 0; (at = archive.find("PK\x01\x02", at)) != std::string::npos && patched < 2; at += 4, ++patched) {
        setSize(at + 24);
    }
    put("GameData/Claims.zip", archive);
    m_log.clear();
    EXPECT_EQ(read("gamedata:Claims/stored.txt"), "");
    EXPECT_EQ(read("gamedata:Claims/packed.txt"), "");
    EXPECT_EQ(file_getSize("gamedata:Claims/packed.txt"), 0u);
    EXPECT_NE(m_log.find("file_open. Damaged archive member: "), std::string::npos);
    EXPECT_EQ(read("gamedata:Claims/good.txt"), "fine");
}

// Members are found through the archive's index whatever their case, among many; of names that differ
// only in case the first in the archive's directory wins, as it always did.
TEST_F(ArchiveTest, IndexFindsMembersWhateverTheirCase) {
    std::vector<ziptest::Member> members;
    for (int i = 0; i < 400; ++i) {
        const std::string name = "Dir" + std::to_string(i % 7) + "/Item" + std::to_string(i) + ".Bin";
        members.push_back({name, "data " + name, i % 3 != 0});
    }
    members.push_back({"Twin/Case.txt", "first", true});
    members.push_back({"twin/case.txt", "second", false});
    members.push_back({"TWIN/CASE.TXT", "third", true});
    zip("GameData/Pack.zip", members);

    for (int i = 0; i < 400; i += 37) {
        const std::string name = "Dir" + std::to_string(i % 7) + "/Item" + std::to_string(i) + ".Bin";
        std::string upper = "gamedata:PACK/" + name;
        for (char& c : upper) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        EXPECT_EQ(read(upper.c_str()), "data " + name);
        EXPECT_TRUE(file_exists(("gamedata:pack/" + name).c_str()));
    }
    EXPECT_EQ(read("gamedata:Pack/Dir3/Item400.Bin"), "");
    EXPECT_TRUE(file_dirExists("gamedata:Pack/dir5"));
    EXPECT_TRUE(file_dirExists("gamedata:Pack/TWIN/"));
    EXPECT_FALSE(file_dirExists("gamedata:Pack/Dir9/"));

    for (const char* asked : {"gamedata:Pack/Twin/Case.txt", "gamedata:Pack/twin/case.txt", "gamedata:Pack/TWIN/CASE.TXT",
                              "gamedata:Pack/tWIN/cASE.txt"}) {
        EXPECT_EQ(read(asked), "first") << asked;
    }
    // Without the caseless mode only the exact name opens.
    const std::string base = m_home + "GameData/Pack/";
    aFilePtr exact = file_open((base + "twin/case.txt").c_str(), 0, 0);
    ASSERT_NE(exact, nullptr);
    char text[8] = {};
    EXPECT_EQ(exact->read(text, sizeof text), 6);
    EXPECT_EQ(std::string(text, 6), "second");
    EXPECT_EQ(file_open((base + "Twin/CASE.txt").c_str(), 0, 0), nullptr);
}

// Reads in pieces and seeks work on stored and deflated members alike, and a member stays readable
// after its archive is dropped from the cache.
TEST_F(ArchiveTest, MembersSeekAndOutliveTheCache) {
    std::string body;
    for (int i = 0; i < 20000; ++i) {
        body += static_cast<char>('a' + (i * 7 + i / 13) % 26);
    }
    zip("GameData/Seek.zip", {{"packed.bin", body, true}, {"stored.bin", body, false}});
    for (const char* name : {"packed.bin", "stored.bin"}) {
        SCOPED_TRACE(name);
        aFilePtr file = file_open((m_home + "GameData/Seek/" + name).c_str());
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->isArchiveMember());
        file_clearArchiveCache();
        char piece[100];
        EXPECT_EQ(file->seek(15000, 0), 15000);
        EXPECT_EQ(file->read(piece, 100), 100);
        EXPECT_EQ(std::string(piece, 100), body.substr(15000, 100));
        EXPECT_EQ(file->seek(-14000, 1), 1100);
        EXPECT_EQ(file->read(piece, 100), 100);
        EXPECT_EQ(std::string(piece, 100), body.substr(1100, 100));
        EXPECT_EQ(file->seek(-30, 2), 19970);
        EXPECT_EQ(file->read(piece, 100), 30);
        EXPECT_EQ(std::string(piece, 30), body.substr(19970));
        EXPECT_EQ(file->seek(-1, 0), -1);
        EXPECT_EQ(file->seek(0, 0), 0);
        EXPECT_EQ(file->read(piece, 10), 10);
        EXPECT_EQ(std::string(piece, 10), body.substr(0, 10));
    }
}

// A warm read of a member costs the bytes it returns and the path's translation, nothing per member
// beside them: no open-file objects, no inflater set up again, no folded copy of the name.
TEST_F(ArchiveTest, WarmMemberReadAllocatesItsPathAndItsBytesOnly) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    std::vector<ziptest::Member> members;
    for (int i = 0; i < 20; ++i) {
        members.push_back({"Folder/Member" + std::to_string(i) + ".bin", std::string(3000 + i, 'a' + i % 26), i % 4 != 0});
    }
    zip("GameData/Warm.pak", members);
    EXPECT_EQ(read("gamedata:Warm/folder/member0.bin"), members[0].data);
    EXPECT_EQ(read("gamedata:Warm/folder/member1.bin"), members[1].data);
    for (int i = 2; i < 20; ++i) {
        const std::string path = "gamedata:Warm/folder/member" + std::to_string(i) + ".bin";
        uint32_t size = 0;
        unsigned char* data = nullptr;
        std::size_t count = 0;
        {
            alloc_counter::Scope counting;
            data = file_readFullAndMalloc(path.c_str(), size);
            count = counting.count();
        }
        ASSERT_NE(data, nullptr) << path;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), members[static_cast<std::size_t>(i)].data);
        delete[] data;
        // The translated path, the game folder's name it is checked against and the bytes.
        EXPECT_LE(count, 3u) << path;
    }
}

// A member whose deflated bytes are damaged, or end before its declared size, fails on its own,
// logged; the members read after it are whole.
TEST_F(ArchiveTest, DamagedDeflatedMemberFailsAndTheNextOneReads) {
    const std::string body(4000, 'q');
    std::string archive = ziptest::build({{"bad.bin", body, true}, {"short.bin", body, true}, {"good.bin", body, true}});
    // The first member's data: a block of a type deflate does not have.
    const std::size_t bad = archive.find("bad.bin") + 7;
    archive[bad] = '\xff';
    archive[bad + 1] = '\xff';
    // The second one's size, in both headers, 100 bytes more than its data gives.
    int patched = 0;
    for (const char* magic : {"PK\x03\x04", "PK\x01\x02"}) {
        std::size_t at = archive.find(magic);
        at = archive.find(magic, at + 4);  // the second member's header
        const std::size_t sizeAt = at + (magic[2] == '\x03' ? 22 : 24);
        const uint32_t declared = static_cast<uint32_t>(body.size() + 100);
        for (int k = 0; k < 4; ++k) archive[sizeAt + static_cast<std::size_t>(k)] = static_cast<char>(declared >> (8 * k));
        ++patched;
    }
    ASSERT_EQ(patched, 2);
    put("GameData/Damaged.zip", archive);
    for (int round = 0; round < 2; ++round) {
        for (const char* name : {"gamedata:Damaged/bad.bin", "gamedata:Damaged/short.bin"}) {
            m_log.clear();
            EXPECT_EQ(read(name), "") << name;
            EXPECT_NE(m_log.find(std::string("file_readFullAndMalloc. Error read file: ") + name), std::string::npos)
                << m_log;
            EXPECT_EQ(read("gamedata:Damaged/good.bin"), body);
        }
    }
}

// Without regard to case means ASCII letters only: the characters beside 'A'..'Z' and 'a'..'z' and
// bytes above 0x7F name other members.
TEST_F(ArchiveTest, CaselessNamesFoldLettersOnly) {
    const std::vector<ziptest::Member> members = {{"@[.txt", "at", true},        {"`{.txt", "grave", true},
                                                  {"\xC3\x84.txt", "upper", true}, {"\xC3\xA4.txt", "lower", true},
                                                  {"Folder.Name/AbcdefghIJ.txt", "long", true}};
    zip("GameData/Fold.zip", members);
    const std::pair<const char*, const char*> cases[] = {
        {"gamedata:Fold/@[.txt", "at"},      {"gamedata:Fold/`{.txt", "grave"},
        {"gamedata:Fold/\xC3\x84.TXT", "upper"}, {"gamedata:Fold/\xC3\xA4.txt", "lower"},
        {"gamedata:Fold/folder.name/abcdefghij.TXT", "long"}, {"gamedata:Fold/FOLDER.NAME/ABCDEFGHIJ.txt", "long"},
        {"gamedata:Fold/folder.name/abcdefghij.tx", ""}};
    for (const auto& [asked, data] : cases) {
        EXPECT_EQ(read(asked), data) << asked;
    }
}

// Members are read whole while static objects are destroyed at exit too, after each thread's own
// objects are gone.
TEST_F(ArchiveTest, MembersAreReadWhileStaticObjectsAreDestroyedAtExit) {
    zip("GameData/Last.zip", {{"a.txt", std::string(3000, 'a'), true}, {"b.txt", std::string(2000, 'b'), true}});
    EXPECT_EXIT(
        {
            static struct LastRead {
                ~LastRead() {
                    uint32_t size = 0;
                    unsigned char* data = file_readFullAndMalloc("gamedata:Last/b.txt", size);
                    std::fprintf(stderr, "read %u\n", data != nullptr ? size : 0u);
                    delete[] data;
                }
            } last;
            EXPECT_EQ(read("gamedata:Last/a.txt"), std::string(3000, 'a'));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "read 2000");
}
