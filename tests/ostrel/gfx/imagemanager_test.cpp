/*
 * Tests an image manager that reads list lines of the form "file format16 format32" and keeps the
 * loaded pictures in tables keyed by list and by file name without its last extension, ignoring
 * case in both. Each test drives it through the fixture's `load`, which passes the test folder,
 * one line and a list name. The tests then check the table through `HasImage`, `GetImage`,
 * `UnloadFile` and the texture formats. The base fixture supplies `put`, `dir`, `device`, `log`
 * and `logged`. A global vector records the file names that the load callback reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/a_imagemanager.h"
#include "image_test_support.h"

using namespace fixtures;

namespace {

// Filled by `onLoaded`, which is a plain function and so cannot reach the fixture; `SetUp` empties
// it so that each test sees only its own loads.
std::vector<std::string> g_loaded;
void onLoaded(const char* name) {
    g_loaded.push_back(name);
}

class ImageManagerTest : public ImageServerTest {
protected:
    // The base fixture comes up first, since `put` and `dir` belong to it. The three pictures are
    // 4 x 3, 2 x 2 and 5 x 1, and those widths are what `ListLinesAndKeys` expects back.
    void SetUp() override {
        ImageServerTest::SetUp();
        g_loaded.clear();
        manager = std::make_unique<aImageManager>();
        manager->SetLoadCallback(onLoaded);
        put("Logo.png", pngRGBA(pattern(4, 3, false)));
        put("a.b.png", pngRGBA(pattern(2, 2, false)));
        put("wide.png", pngRGBA(pattern(5, 1, false)));
    }
    void TearDown() override {
        // The manager is destroyed before the base teardown runs, so its images are freed while
        // the base fixture's objects still exist.
        manager.reset();
        ImageServerTest::TearDown();
    }
    void load(const std::string& line, const char* list) { manager->LoadFile(dir.folder().c_str(), line.c_str(), list); }

    std::unique_ptr<aImageManager> manager;
};

}  // namespace

TEST_F(ImageManagerTest, ListLinesAndKeys) {
    struct Case {
        const char* line;
        const char* list;
        const char* name;     // looked up as
        const char* lookIn;   // list looked up in
        int width;            // 0: no texture; -1: no entry
        int format16, format32;
        const char* logs;     // a log line it leaves, or null
    };
    const Case cases[] = {
        {"Logo.png 4444 8888", "Menu", "logo", "menu", 4, A_FORMAT_A4R4G4B4, A_FORMAT_A8R8G8B8, nullptr},
        {"a.b.png 0565 0888", "", "a.b", "", 2, A_FORMAT_R5G6B5, A_FORMAT_R8G8B8, nullptr},
        {"wide.png   1555 \t DXT5  ", "Room", "WIDE", "room", 5, A_FORMAT_A1R5G5B5, A_FORMAT_DXT5, nullptr},
        {"wide.png 8888", "One", "wide", "one", -1, 0, 0, "aImageManager: Error in line: wide.png 8888"},
        {"wide.png 8888 ", "Two", "wide", "two", -1, 0, 0, "aImageManager: Error in line: wide.png 8888 "},
        {"wide 8888 8888", "Three", "wide", "three", -1, 0, 0, "aImageManager: Error in line: wide 8888 8888"},
        {"Logo.png 4444 RGBA", "Rgba", "logo", "rgba", 4, A_FORMAT_A4R4G4B4, 0,
         "aImageManager. Unknown image format: Logo.png 4444 RGBA"},
        {"Logo.png 8888 8888", "", "logo", "", 4, A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8, nullptr},
        {"Missing.png 8888 8888", "Menu", "missing", "Menu", 0, A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8,
         "load failed"},
        // A name leaving the folder is refused like a missing file.
        {"../Logo.png 8888 8888", "Out", "../Logo", "Out", 0, 0, 0, "Path leaves the game folders"},
    };
    // The log is cleared for each case, so `logged` can only match a message left by this case's
    // line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        log.clear();
        load(c.line, c.list);
        if (c.logs != nullptr) {
            EXPECT_TRUE(logged(c.logs)) << log;
        }
        // A width of -1 marks lines that make no entry: fewer than three words, or a name with no
        // dot.
        if (c.width < 0) {
            EXPECT_FALSE(manager->HasImage(c.name, c.lookIn));
            continue;
        }
        // A width of 0 still expects an entry. The missing file and the path out of the folder are
        // both kept, but without a texture.
        ASSERT_TRUE(manager->HasImage(c.name, c.lookIn));
        const aImage* image = manager->GetImage(c.name, c.lookIn);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), c.width);
        EXPECT_EQ(image->GetTextureData()->format16, c.format16);
        EXPECT_EQ(image->GetTextureData()->format32, c.format32);
    }
    // The callback hears of every line that made an entry.
    EXPECT_EQ(g_loaded, (std::vector<std::string>{"Logo.png", "a.b.png", "wide.png", "Logo.png", "Logo.png",
                                                  "Missing.png", "../Logo.png"}));
    // A missing picture draws nothing.
    device->sprites.clear();
    // An entry made under "Menu" is found with "menu". Its picture has no texture, so `DrawAt`
    // records no sprite.
    manager->GetImage("missing", "menu")->DrawAt(0, 0);
    EXPECT_TRUE(device->sprites.empty());
}

TEST_F(ImageManagerTest, SecondLineForAFileKeepsTheFirst) {
    load("Logo.png 4444 8888", "Menu");
    const aImage* first = manager->GetImage("Logo", "Menu");
    // "MENU" is the same key as "Menu", so this line is refused and the first image, with its 4444
    // format, stays.
    load("Logo.png 0565 0565", "MENU");
    EXPECT_TRUE(logged("aImageManager. Image with name \"Logo.png\" already loaded!"));
    EXPECT_EQ(manager->GetImage("Logo", "Menu"), first);
    EXPECT_EQ(first->GetTextureData()->format16, A_FORMAT_A4R4G4B4);

    // The same file in two lists: two images of their own.
    load("Logo.png 4444 8888", "Other");
    const aImage* other = manager->GetImage("Logo", "Other");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->GetTextureData(), first->GetTextureData());
    // An entry for the same file under "Other" is a key of its own, with its own texture data, so
    // the count is 2.
    EXPECT_EQ(manager->GetImageCount(), 2u);
}

TEST_F(ImageManagerTest, LookupsAndUnload) {
    load("Logo.png 8888 8888", "Menu");
    log.clear();
    EXPECT_EQ(manager->GetImage("Nothing", "Menu"), nullptr);
    // A failed lookup with a list logs "name : list", while a lookup with no list logs the bare
    // name followed by a newline. `HasImage` looks up without logging.
    EXPECT_TRUE(logged("aImageManager. Cannot find image: Nothing : Menu"));
    log.clear();
    EXPECT_EQ(manager->GetImage("Logo"), nullptr);  // the bare name is another key
    EXPECT_TRUE(logged("aImageManager. Cannot find image: Logo\n"));
    log.clear();
    EXPECT_FALSE(manager->HasImage("Nothing", "Menu"));
    EXPECT_TRUE(log.empty());

    // Unloading goes by file name with its extension, with case ignored, and it returns false when
    // that list has no such entry.
    EXPECT_FALSE(manager->UnloadFile("Logo.png", "Other"));
    EXPECT_TRUE(manager->UnloadFile("logo.png", "menu"));
    EXPECT_FALSE(manager->HasImage("Logo", "Menu"));

    // `ParseListLine` returns the file name from a good line, and returns an empty string after
    // logging a line whose name has no dot.
    EXPECT_EQ(manager->ParseListLine("a.b.png  8888 8888"), "a.b.png");
    log.clear();
    EXPECT_EQ(manager->ParseListLine("nodot 8888 8888"), "");
    EXPECT_TRUE(logged("aImageManager: Error in line: nodot 8888 8888"));
}

TEST_F(ImageManagerTest, ListsLoadThroughTheTask) {
    // The first line ends in CRLF and the second in LF, so both line endings have to be accepted.
    const std::string text = "Logo.png 4444 8888\r\nwide.png 8888 8888\n";
    const std::string list = put("_images.list", Bytes(text.begin(), text.end()));
    manager->AddListToTask(list.c_str(), "Menu");
    manager->ExecuteTask();
    EXPECT_TRUE(manager->HasImage("logo", "menu"));
    EXPECT_EQ(manager->GetImage("wide", "Menu")->GetWidth(), 5);
    manager->UnloadList(list.c_str(), "Menu");
    EXPECT_EQ(manager->GetImageCount(), 0u);
    // An empty list name makes the same key as a lookup given no list at all.
    manager->LoadList(list.c_str(), "");
    EXPECT_TRUE(manager->HasImage("Logo"));
}
