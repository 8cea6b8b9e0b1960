/*
 * Tests the loading screen driver against a real graphics server on a recording device, a scripted
 * input server, the resource hub and the GUI server. The screen's image list, font and layout are
 * written into a temporary folder that the file server's assigns point at. A listener advances the
 * test clock 60 ms for each file the hub loads, which limits each loading step to one file, so
 * progress moves in whole files. The tests follow the driver's states through Init, ShowScreen,
 * StartLoading and Update, the number shown in the blair font, and the fades. They also check the
 * centred progress bar, the mouse's exclusive mode while loading, and screens with missing
 * widgets, bar image or layout.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../gui/gui_test_support.h"
#include "Shell/CResLoader.h"
#include "a_resmanager.h"
#include "gfx/a_font.h"
#include "test_clock.h"
#include "util/a_file.h"

using guitest::DrawRecorder;
using guitest::ScriptedInput;

namespace {

// A grey 24-bit bitmap of the size, its folders made first.
void writeBmp(const std::string& path, int width, int height) {
    // Creates the parent folders first, since the tests write into a fresh temporary folder.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    guitest::writeGreyBmp(path, width, height);
}

void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Binary mode writes the text byte for byte, without newline translation.
    std::ofstream(path, std::ios::binary) << text;
}

// The loading screen with every widget the driver looks for.
const char* const kFullLayout =
    "widget LoadingScreen\n{\n  AreaRect 0 0 1024 768\n"
    "  staticimage ColoredInlay\n  {\n    AreaRect 67 571 100 4\n  }\n"
    "  staticimage ProgressBorderLeft\n  {\n    AreaRect 60 571 7 4\n  }\n"
    "  staticimage ProgressBorderRight\n  {\n    AreaRect 167 571 7 4\n  }\n"
    "  staticimage LoadInvBack\n  {\n    AreaRect 400 300 200 60\n  }\n"
    "  statictext LoadInvText\n  {\n    AreaRect 400 300 150 60\n    Text Case\n  }\n"
    "  statictext InvNumber\n  {\n    AreaRect 550 300 50 60\n  }\n"
    "}\n";

// A graphics server on a recording device, a scripted input server, the hub and the GUI server,
// with the loading screen's files in a temporary game folder. Every image the hub loads takes 60
// ms on the test clock, so a loading step holds one file.
class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_setCapture(&log);
        const std::string f = dir.folder();
        // The "gui" assign lies inside the language folder, so the layout is written under
        // language/gui/.
        app.getFileServer().setAssign("images", (f + "images/").c_str());
        app.getFileServer().setAssign("language", (f + "language/").c_str());
        app.getFileServer().setAssign("gui", (f + "language/gui/").c_str());

        writeBmp(f + "images/LoadingScreen/progress_bar.bmp", 100, 4);
        // This list puts progress_bar.bmp into the LoadingScreen group that Init loads;
        // PartialScreenTest empties it to remove the bar.
        writeText(f + "images/LoadingScreen/_images.list", "progress_bar.bmp 8888 8888\n");
        writeText(f + "language/Images/LoadingScreen/_images.list", "");
        writeBmp(f + "language/fonts/blair.bmp", 80, 8);
        // The font's char list gets ten entries, keys 30 to 39, each an 8 x 8 cell at x = 8 *
        // digit, filling the 80 x 8 texture.
        std::string font = "[General]\nFormat16 = 4444\nFormat32 = 8888\nTexture = blair.bmp\nCharSpacing = 0\n"
                           "[Charlist]\n";
        for (int digit = 0; digit < 10; ++digit) {
            font += std::to_string(30 + digit) + " = " + std::to_string(8 * digit) + " 0 8 8 0 0\n";
        }
        writeText(f + "language/fonts/blair.ini", font);
        writeLayout(kFullLayout);
        for (int i = 0; i < 4; ++i) writeBmp(f + "load/file" + std::to_string(i) + ".bmp", 8, 8);
        // Called after each batch of writes so that later reads see the files just written.
        file_forgetDiskCache();

        auto device = std::make_unique<DrawRecorder>();
        // The graphics server takes ownership of the device; `rec` stays a borrowed pointer for
        // reading the recorded calls.
        rec = device.get();
        graphics = std::make_unique<aGraphServer>(std::move(device), 1024, 768, false, true, true);
        input = std::make_unique<aInputServer>(source);
        hub = std::make_unique<CResManager>();
        // Each loaded file advances the clock 60 ms; with this, each Update loads one file, so
        // queue(2) gives progress 0.5 after the first step.
        hub->SetLoadedFileListener([this](const char*) { clock.advanceMs(60); });
        gui = std::make_unique<GUI::Server>(hub->GetImageManager(), hub->GetSoundManager());
        loader = std::make_unique<CResLoader>();
    }
    // Tears down in reverse order of creation, and turns off log capture last.
    void TearDown() override {
        loader.reset();
        gui.reset();
        hub.reset();
        input.reset();
        graphics.reset();
        log_setCapture(nullptr);
    }

    // Every layout starts with a fontlist naming blair, so a layout without named widgets still
    // loads the font.
    void writeLayout(const std::string& widgets) {
        writeText(dir.folder() + "language/gui/LoadingScreen.agui",
                  "fontlist\n{\n  blair language:fonts/blair.ini\n}\n" + widgets);
        file_forgetDiskCache();
    }
    // Queues the first `count` test images, each of the same weight.
    void queue(int count) {
        const std::string folder = dir.folder() + "load/";
        for (int i = 0; i < count; ++i) {
            // Entries use the same "name format format" form as the image lists and go into the
            // "Test" group, which HasImage checks.
            hub->GetImageManager()->AddFileToTask(folder.c_str(), ("file" + std::to_string(i) + ".bmp 8888 8888").c_str(),
                                                  "Test");
        }
    }
    // Searches the whole widget tree by name.
    GUI::Widget* widget(const char* name) const { return gui->GetRoot()->FindChild(name, true); }
    float alpha(const char* name) const { return widget(name)->GetAlpha(true); }
    // The draws of the 100 x 4 progress bar since the last call.
    std::vector<std::string> barDraws() {
        std::vector<std::string> out;
        for (const std::string& line : rec->lines({"draw 100x4"})) out.push_back(line);
        // Clearing the recorded calls makes each call return only the draws since the previous
        // one.
        rec->calls.clear();
        return out;
    }
    void render() {
        graphics->beginScene();
        loader->Render();
        graphics->endScene();
    }

    // Declared first, so it is destroyed after every server that might still log.
    std::string log;
    TempDir dir;
    TestClock clock;
    aApplication app;
    ScriptedInput source;
    DrawRecorder* rec = nullptr;
    std::unique_ptr<aGraphServer> graphics;
    std::unique_ptr<aInputServer> input;
    std::unique_ptr<CResManager> hub;
    std::unique_ptr<GUI::Server> gui;
    std::unique_ptr<CResLoader> loader;
};

// In the raw Update results, LoadingScreen tests show 3 is STATE_LOADING and 4 is STATE_FINISHED.
// With two files queued, the run is: one file loaded, the last file loaded, then 1 on each later
// frame.
TEST_F(LoaderTest, StatesFollowInitShowStartAndTheHubsEnd) {
    // Nothing works before Init.
    loader->ShowScreen(-1);
    loader->StartLoading();
    // Before Init, Update returns STATE_NONE.
    EXPECT_EQ(loader->Update(0.01f), CResLoader::STATE_NONE);

    // Init empties the image task first: an entry queued before it never loads.
    queue(1);
    loader->Init();
    EXPECT_EQ(loader->GetState(), CResLoader::STATE_READY);
    EXPECT_TRUE(hub->GetImageManager()->GetTask().empty());
    EXPECT_TRUE(hub->GetImageManager()->HasImage("progress_bar", "LoadingScreen"));
    EXPECT_FALSE(hub->GetImageManager()->HasImage("file0", "Test"));
    ASSERT_NE(loader->GetScreen(), nullptr);
    EXPECT_FALSE(loader->GetScreen()->IsVisible(true));

    loader->StartLoading();  // not shown yet
    // StartLoading on a screen that is not shown is ignored, and the state stays READY.
    EXPECT_EQ(loader->Update(0.01f), CResLoader::STATE_READY);
    loader->ShowScreen(-1);
    EXPECT_EQ(loader->GetState(), CResLoader::STATE_SHOWN);
    EXPECT_TRUE(loader->GetScreen()->IsVisible(true));
    // While SHOWN, ShowScreen is ignored, so the number stays hidden.
    loader->ShowScreen(5);  // only when ready or finished
    EXPECT_FALSE(widget("InvNumber")->IsVisible(true));
    EXPECT_EQ(loader->Update(0.01f), CResLoader::STATE_SHOWN);

    queue(2);
    loader->StartLoading();
    EXPECT_EQ(loader->GetState(), CResLoader::STATE_LOADING);
    std::vector<int> results;
    for (int frame = 0; frame < 4; ++frame) results.push_back(loader->Update(0.01f));
    EXPECT_EQ(results, (std::vector<int>{3, 4, 1, 1}));
    EXPECT_TRUE(hub->GetImageManager()->HasImage("file1", "Test"));

    // Finished, the screen may be shown again at once; with nothing queued the first update ends.
    loader->ShowScreen(-1);
    loader->StartLoading();
    // With nothing queued, the first Update after StartLoading already reports FINISHED.
    EXPECT_EQ(loader->Update(0.01f), CResLoader::STATE_FINISHED);
    // From FINISHED, ShowScreen is accepted and writes the number, here "2".
    loader->ShowScreen(2);
    EXPECT_EQ(loader->GetState(), CResLoader::STATE_SHOWN);
    EXPECT_EQ(std::u16string(widget("InvNumber")->GetText()), u"2");
}

TEST_F(LoaderTest, NumberShowsInBlairOrHidesWithItsTexts) {
    loader->Init();
    // A negative number hides the number and both of its texts; a number of 0 or more shows them.
    loader->ShowScreen(-1);
    for (const char* name : {"LoadInvText", "LoadInvBack", "InvNumber"}) {
        EXPECT_FALSE(widget(name)->IsVisible(true)) << name;
    }
    EXPECT_TRUE(widget("ColoredInlay")->IsVisible(true));

    loader->StartLoading();
    ASSERT_EQ(loader->Update(0.01f), CResLoader::STATE_FINISHED);
    loader->ShowScreen(3);
    for (const char* name : {"LoadInvText", "LoadInvBack", "InvNumber"}) {
        EXPECT_TRUE(widget(name)->IsVisible(true)) << name;
    }
    EXPECT_EQ(std::u16string(widget("InvNumber")->GetText()), u"3");
    ASSERT_NE(gui->GetFont("blair"), nullptr);
    EXPECT_EQ(widget("InvNumber")->GetFont(true), gui->GetFont("blair"));
    // Showing starts every fade again: the texts and borders invisible, the inlay covering the slot.
    for (const char* name : {"LoadInvText", "LoadInvBack", "InvNumber", "ProgressBorderLeft", "ProgressBorderRight"}) {
        EXPECT_EQ(alpha(name), 0.0f) << name;
    }
    EXPECT_EQ(alpha("ColoredInlay"), 1.0f);
}

TEST_F(LoaderTest, FadesAndAlphasFollowTimeAndProgress) {
    loader->Init();
    loader->ShowScreen(1);
    queue(2);
    loader->StartLoading();
    // After 0.1 s the texts are at 0.4. With half the files loaded, the inlay is at 1 - 0.5 and
    // the borders at 0.5, so the inlay falls and the borders rise with progress at both points
    // checked.
    ASSERT_EQ(loader->Update(0.1f), CResLoader::STATE_LOADING);
    ASSERT_FLOAT_EQ(hub->GetProgress(), 0.5f);
    for (const char* name : {"LoadInvText", "LoadInvBack", "InvNumber"}) {
        EXPECT_FLOAT_EQ(alpha(name), 0.4f) << name;
    }
    EXPECT_FLOAT_EQ(alpha("ColoredInlay"), 0.5f);
    EXPECT_FLOAT_EQ(alpha("ProgressBorderLeft"), 0.5f);
    EXPECT_FLOAT_EQ(alpha("ProgressBorderRight"), 0.5f);

    // The fade stops at 1; at the end the inlay is gone and the borders are lit.
    ASSERT_EQ(loader->Update(0.3f), CResLoader::STATE_FINISHED);
    EXPECT_FLOAT_EQ(alpha("InvNumber"), 1.0f);
    EXPECT_FLOAT_EQ(alpha("ColoredInlay"), 0.0f);
    EXPECT_FLOAT_EQ(alpha("ProgressBorderRight"), 1.0f);
}

TEST_F(LoaderTest, BarGrowsFromItsCentreAndBrightens) {
    loader->Init();
    loader->ShowScreen(-1);
    render();
    EXPECT_TRUE(barDraws().empty());  // shown, not loading: no bar

    queue(4);
    loader->StartLoading();
    render();
    EXPECT_TRUE(barDraws().empty());  // nothing loaded: no width

    ASSERT_EQ(loader->Update(0.01f), CResLoader::STATE_LOADING);
    // One of four files: the bar is 25 px wide, cut from the middle of the 100 px picture at x
    // (100 - 25) / 2 = 37 and drawn at 67 + 37 = 104. Its alpha is 0.625 (0x9f); 0.5 + progress /
    // 2 fits this and the full 0xff at the end.
    render();
    // A quarter of 100 pixels: the middle 25 of the picture, centred on 117, alpha 0.625.
    EXPECT_EQ(barDraws(), std::vector<std::string>{"draw 100x4 src 37,0 25x4 at 104,571 25x4 9fffffff angle 0"});

    // Hidden, the bar is not drawn either.
    loader->GetScreen()->SetVisible(false);
    render();
    EXPECT_TRUE(barDraws().empty());
    loader->GetScreen()->SetVisible(true);

    int state = CResLoader::STATE_LOADING;
    // At most ten frames, so a loader that never finishes fails instead of hanging.
    for (int frame = 0; frame < 10 && state == CResLoader::STATE_LOADING; ++frame) state = loader->Update(0.01f);
    ASSERT_EQ(state, CResLoader::STATE_FINISHED);
    render();
    // At the end the whole picture is drawn over the slot at x 67 with full alpha.
    EXPECT_EQ(barDraws(), std::vector<std::string>{"draw 100x4 src 0,0 100x4 at 67,571 100x4 ffffffff angle 0"});
}

TEST_F(LoaderTest, MouseFollowsTheDisplayModeWhileLoading) {
    loader->Init();
    loader->ShowScreen(-1);
    queue(3);
    loader->StartLoading();
    // The mouse starts exclusive in a window; while loading in a window, the driver makes it
    // non-exclusive.
    input->initMouse(false, false);  // exclusive in a window
    ASSERT_EQ(loader->Update(0.01f), CResLoader::STATE_LOADING);
    EXPECT_TRUE(input->isNonExclusive());

    // Switching to full screen mid-load makes the next Update take the mouse exclusively.
    graphics->setFullScreen(true);
    ASSERT_EQ(loader->Update(0.01f), CResLoader::STATE_LOADING);
    EXPECT_FALSE(input->isNonExclusive());
    // Loading over, the mouse is handed back to the desktop.
    ASSERT_EQ(loader->Update(0.01f), CResLoader::STATE_FINISHED);
    EXPECT_TRUE(input->isNonExclusive());
}

// One case of a partly missing screen; `name` also names the instantiated test.
struct PartialScreen {
    const char* name;
    const char* layout;   // widgets of the layout; null: no layout file
    bool progressBar;     // whether the list holds the bar
    std::size_t barDraws; // in the finished frame
};

class PartialScreenTest : public LoaderTest, public ::testing::WithParamInterface<PartialScreen> {};

TEST_P(PartialScreenTest, LoadsAndDrawsWhatIsThere) {
    const PartialScreen& c = GetParam();
    // With no layout file, Init must still load the images and run without a screen.
    if (c.layout == nullptr) {
        std::filesystem::remove(dir.folder() + "language/gui/LoadingScreen.agui");
    } else {
        writeLayout(c.layout);
    }
    if (!c.progressBar) {
        writeText(dir.folder() + "images/LoadingScreen/_images.list", "");
    }
    file_forgetDiskCache();

    loader->Init();
    loader->ShowScreen(7);
    queue(3);
    loader->StartLoading();
    std::vector<int> results;
    for (int frame = 0; frame < 5; ++frame) {
        results.push_back(loader->Update(0.01f));
        // Frames whose result is 1 are not rendered.
        if (results.back() != CResLoader::STATE_READY) render();
    }
    // Three files: two steps still loading, the third finishes, then 1, the same run as with a
    // full screen.
    EXPECT_EQ(results, (std::vector<int>{3, 3, 4, 1, 1}));
    EXPECT_TRUE(hub->GetImageManager()->HasImage("file2", "Test"));
    // A second round with nothing queued finishes on its first Update, so the frame rendered next
    // is a finished one.
    loader->ShowScreen(8);
    loader->StartLoading();
    ASSERT_EQ(loader->Update(0.01f), CResLoader::STATE_FINISHED);
    // Clears the draws of the earlier frames so that only the finished frame is counted.
    rec->calls.clear();
    render();
    EXPECT_EQ(barDraws().size(), c.barDraws);
}

// The bar is drawn only when both the layout and the bar image exist; the named widgets are not
// needed for it.
INSTANTIATE_TEST_SUITE_P(Loader, PartialScreenTest,
                         ::testing::Values(
                             PartialScreen{"NoNamedWidgets", "widget LoadingScreen\n{\n}\n", true, 1},
                             PartialScreen{"NoProgressBar", kFullLayout, false, 0},
                             PartialScreen{"NoLayout", nullptr, true, 0},
                             PartialScreen{"NothingAtAll", nullptr, false, 0}),
                         [](const ::testing::TestParamInfo<PartialScreen>& info) { return info.param.name; });

}  // namespace
