#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "a_basemanager.h"
#include "a_step_clock.h"
#include "gfx/image_fixtures.h"
#include "test_clock.h"
#include "util/file_fixture.h"
#include "util/zip_writer.h"

namespace {

// A manager that loads nothing: it writes down what it was asked and lets the clock run for as
// long as each load is said to take.
class RecordingManager : public aBaseManager {
public:
    bool UnloadFile(const char* line, const char* group) override {
        unloads.push_back(std::string(line) + "|" + group);
        return true;
    }
    std::string ParseListLine(const char* line) override {
        const std::string text = line;
        return text.substr(0, text.find(' '));
    }
    void LoadFile(const char* folder, const char* line, const char* group) override {
        loads.push_back(std::string(folder) + "|" + line + "|" + group);
        if (stepMs != nullptr) {
            *stepMs += static_cast<uint32_t>(loadMs);
        } else if (clock != nullptr) {
            clock->advanceMs(loadMs);
        }
    }

    std::vector<std::string> loads;
    std::vector<std::string> unloads;
    TestClock* clock = nullptr;
    uint32_t* stepMs = nullptr;  // when set, loads advance this clock and the engine's stands still
    double loadMs = 0;
};

using BaseManagerTest = FileFixture;

}  // namespace

// ExecuteTaskTimed: how many of four queued files one call loads.
TEST(BaseManagerTimed, LoadsWithinTheBudget) {
    struct Case {
        const char* name;
        uint32_t startedMsAgo;
        uint32_t budget;
        double loadMs;
        std::vector<float> weights;
        std::size_t loaded;
        float loadedWeight;
        bool stepClock = false;  // the step's own clock runs, the engine's stands still
    };
    const Case cases[] = {
        // The budget is spent before the call: one file all the same.
        {"budget spent", 500, 100, 0, {10, 10, 10, 10}, 1, 10},
        // 10 ms per 10 weight: the third file (weight 100) would end at 120 ms > 100.
        {"prediction over budget", 0, 100, 10, {10, 10, 100, 10}, 2, 20},
        {"prediction within budget", 0, 100, 10, {10, 10, 10, 10}, 4, 40},
        // Nothing loaded by weight gives no rate: stop after one file.
        {"zero weights", 0, 100, 10, {0, 0, 0, 0}, 1, 0},
        {"no weights", 0, 100, 10, {}, 1, 0},
        // No time passes: the prediction is 0 and everything loads.
        {"no time", 0, 100, 0, {10, 10, 10, 10}, 4, 40},
        // The step's own clock: the engine's standing still does not make it load everything.
        {"a step clock of its own", 0, 100, 10, {10, 10, 100, 10}, 2, 20, true},
    };
    static uint32_t stepMs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestClock clock;
        RecordingManager m;
        m.clock = &clock;
        m.loadMs = c.loadMs;
        if (c.stepClock) {
            m.stepMs = &stepMs;
            step_clock::set([] { return stepMs; });
        }
        for (const char* line : {"a.png 1", "b.png 2", "c.png 3", "d.png 4"}) {
            m.AddFileToTask("/data/", line, "L");
        }
        m.ResetTaskCursor();
        aBaseManager::WeightList weights(c.weights.begin(), c.weights.end());
        aBaseManager::Progress record;
        record.startTime = step_clock::nowMs() - c.startedMsAgo;
        record.budget = c.budget;
        m.ExecuteTaskTimed(weights, record);
        step_clock::set(nullptr);
        EXPECT_EQ(m.loads.size(), c.loaded);
        EXPECT_FLOAT_EQ(record.loadedWeight, c.loadedWeight);
        ASSERT_FALSE(m.loads.empty());
        EXPECT_EQ(m.loads[0], "/data/|a.png 1|L");
        EXPECT_EQ(m.IsTaskPending(), c.loaded < 4);
    }
}

TEST(BaseManagerTimed, NothingPendingLoadsNothing) {
    TestClock clock;
    RecordingManager m;
    aBaseManager::WeightList weights = {5, 5};
    aBaseManager::Progress record;
    record.startTime = platform::tickMs();
    record.budget = 100;

    m.ExecuteTaskTimed(weights, record);  // empty task
    EXPECT_TRUE(m.loads.empty());

    m.AddFileToTask("/d/", "a.png", "");
    m.ResetTaskCursor();
    m.ExecuteTaskTimed(weights, record);
    ASSERT_EQ(m.loads.size(), 1u);
    // The cursor stands past the end now.
    m.ExecuteTaskTimed(weights, record);
    EXPECT_EQ(m.loads.size(), 1u);
    EXPECT_EQ(weights.size(), 1u);
    EXPECT_FLOAT_EQ(record.loadedWeight, 5.0f);
}

TEST_F(BaseManagerTest, ListsQueueLoadAndUnload) {
    put("Images/_images.list", "a.png x\r\n\r\nb.png y\nb.png y\n");
    put("Images/empty.list", "\n\r\n\n");
    RecordingManager m;
    const std::string folder = m_home + "Images/";

    m.AddListToTask("home:Images/_images.list", "Menu");
    // The same file twice: queued twice, the second time logged with its key.
    EXPECT_NE(m_log.find("aBaseManager::AddFileToTask : Iterative adding file to task  \"" + folder + "b.png\""),
              std::string::npos);
    EXPECT_TRUE(m.IsInTask((folder + "a.png").c_str()));
    EXPECT_FALSE(m.IsInTask("a.png"));
    m.ExecuteTask();
    EXPECT_EQ(m.loads, (std::vector<std::string>{folder + "|a.png x|Menu", folder + "|b.png y|Menu",
                                                 folder + "|b.png y|Menu"}));
    EXPECT_FALSE(m.IsTaskPending());
    EXPECT_TRUE(m.GetTask().empty());
    EXPECT_FALSE(m.IsInTask((folder + "a.png").c_str()));

    // A list of no lines queues and loads nothing.
    m.loads.clear();
    EXPECT_EQ(m.GetListSize("home:Images/empty.list"), 0u);
    m.AddListToTask("home:Images/empty.list", "E");
    EXPECT_TRUE(m.GetTask().empty());
    m.LoadList("home:Images/empty.list", "E");
    EXPECT_TRUE(m.loads.empty());

    m.LoadList("home:Images/_images.list", "G");
    EXPECT_EQ(m.loads.size(), 3u);
    m.UnloadList("home:Images/_images.list", "G");
    EXPECT_EQ(m.unloads, (std::vector<std::string>{"a.png x|G", "b.png y|G", "b.png y|G"}));
    std::vector<std::string> files = {"before"};
    m.GetListFiles("home:Images/_images.list", files);
    EXPECT_EQ(files, (std::vector<std::string>{"before", folder + "a.png", folder + "b.png", folder + "b.png"}));
}

TEST_F(BaseManagerTest, OpenListKeepsTheListItReadLast) {
    put("a.list", "one\ntwo\n");
    put("b.list", "three\n");
    RecordingManager m;
    EXPECT_EQ(m.GetListSize("home:a.list"), 2u);
    put("a.list", "one\ntwo\nthree\nfour\n");
    m.OpenList("home:a.list");
    EXPECT_EQ(m.GetListSize("home:a.list"), 2u);
    m.LoadList("home:a.list", "");
    EXPECT_EQ(m.loads.size(), 2u);
    // Another list in between: the first is read anew.
    EXPECT_EQ(m.GetListSize("home:b.list"), 1u);
    EXPECT_EQ(m.GetListSize("home:a.list"), 4u);
}

TEST_F(BaseManagerTest, ListAndFileNamesThatDisagreeStopTheQueueing) {
    struct ShortLister : RecordingManager {
        void GetListFiles(const char*, std::vector<std::string>& files) override { files.push_back("only one"); }
    } m;
    put("l.list", "a\nb\nc\n");
    m.AddListToTask("home:l.list", "");
    EXPECT_EQ(m.GetTask().size(), 1u);
    EXPECT_NE(m_log.find("aBaseManager::AddListToTask decode error! \"home:l.list\""), std::string::npos);
}

TEST_F(BaseManagerTest, FilesWeighByTheirType) {
    put("d/small.png", std::string(10, 'x'));
    put("d/BIG.PNG", std::string(10, 'x'));
    put("d/large.png", std::string(5000, 'x'));
    put("d/sound.ogg", std::string(3000, 'x'));
    // An archive standing for folder "p": its member weighs its own size.
    std::string member;
    for (int i = 0; i < 4000; ++i) member.push_back(static_cast<char>('a' + i % 3));
    ziptest::write(m_home + "p.pak", {{"member.dat", member, true}, {"other.dat", std::string(9000, 'z'), true}});
    file_forgetDiskCache();

    RecordingManager m;
    m.SetTypeWeight("png", 2.0f, 1000);
    m.SetTypeWeight("ogg", 0.5f, 100);
    struct Case {
        const char* path;
        float weight;
    };
    const Case cases[] = {
        {"home:d/small.png", 2000.0f},  // below the minimum: factor x minimum
        {"home:d/BIG.PNG", 10.0f},      // "PNG" is not "png": plain size
        {"home:d/large.png", 10000.0f},
        {"home:d/sound.ogg", 1500.0f},
        {"home:p/member.dat", 4000.0f},  // no type weight: its size inside the archive
        {"home:d/missing.png", 2000.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(m.GetFileWeight(c.path), c.weight) << c.path;
    }

    // Task weights follow the queue.
    m.AddFileToTask((m_home + "d/").c_str(), "large.png", "");
    m.AddFileToTask((m_home + "d/").c_str(), "small.png", "");
    aBaseManager::WeightList weights = {1.0f};
    m.GetTaskWeights(weights);
    EXPECT_EQ(weights, (aBaseManager::WeightList{1.0f, 10000.0f, 2000.0f}));
}

// Pictures weigh by the pixels their header gives (at least the minimum), whatever the file's size
// or name, from disk and from an archive; a picture whose header is cut short or broken weighs by
// its bytes, as a file that is no picture does.
TEST_F(BaseManagerTest, PicturesWeighByThePixelsOfTheirHeader) {
    using namespace fixtures;
    const Picture p = pattern(40, 30, true);
    constexpr float kPixels = 40 * 30;
    Picture drawn;  // what the fixtures say the files hold: not looked at here
    // A JPEG whose frame header lies past the first bytes read, behind a large application segment.
    Bytes late = jpeg(p);
    Bytes app = {0xFF, 0xE1, 0x10, 0x02};  // 4098 bytes with the length
    app.resize(2 + 0x1002, 0x45);
    late.insert(late.begin() + 2, app.begin(), app.end());
    // A PNG cut inside its header chunk, a JPEG whose first segment runs past its end, a BMP of no
    // width, a PPM whose height is cut off.
    Bytes cutPng = pngRGBA(p);
    cutPng.resize(20);
    Bytes runaway = {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xF0, 'x', 'y'};
    Bytes noWidth = bmp(p, BmpKind::Rgb24, false, &drawn);
    set32le(noWidth, 18, 0);
    const std::string cutPpm = "P6\n40 3";
    const auto text = [](const Bytes& b) { return std::string(b.begin(), b.end()); };
    const auto bytesOf = [](std::size_t size) { return static_cast<float>(size); };
    struct Case {
        const char* name;
        std::string bytes;
        float weight;
    };
    const Case cases[] = {
        {"d/photo.png", text(pngRGBA(p)), 3.0f * kPixels},
        {"d/interlaced.png", text(pngRGBA(p, true)), 3.0f * kPixels},
        {"d/photo.jpg", text(jpeg(p)), 2.0f * kPixels},
        {"d/late.jpg", text(late), 2.0f * kPixels},
        {"d/grey.jpg", text(jpeg(p, JpegKind::Grey)), 2.0f * kPixels},
        {"d/plain.bmp", text(bmp(p, BmpKind::Rgb24, false, &drawn)), kPixels},
        {"d/topdown.bmp", text(bmp(p, BmpKind::Rgb32, true, &drawn)), kPixels},
        {"d/core.bmp", text(bmpIndexed(40, 30, 4, 12, false, &drawn)), kPixels},
        {"d/packed.dib", text(bmpIndexed(40, 30, 8, 40, false, &drawn, false)), kPixels},
        {"d/pic.tga", text(tga(p, TgaKind::Rgb32, true, false, &drawn)), 0.5f * kPixels},
        {"d/pic.dds", text(dds(Dxt::DXT5, 40, 30, &drawn)), 0.25f * kPixels},
        {"d/text.ppm", text(pnm(p, true, true, 255, &drawn)), 1.5f * kPixels},
        {"d/grey.pgm", text(pnm(p, false, false, 255, &drawn)), 1.5f * kPixels},
        // The name has no say: a PNG named .jpg is a PNG.
        {"d/named.jpg", text(pngRGBA(p)), 3.0f * kPixels},
        // Below the minimum.
        {"d/tiny.png", text(pngRGBA(pattern(4, 4, false))), 3.0f * 100.0f},
        // JNG's pixels weigh more the larger the picture: 1 + 1200 / 600 times.
        {"d/pic.jng", text(jng(jpeg(p), 40, 30, false)), 3.0f * 4.0f * kPixels},
        // An archive's member.
        {"p/member.png", text(pngRGBA(p)), 3.0f * kPixels},
        // Broken: by their bytes (the png type weight: twice its size, at least 1000 bytes).
        {"d/cut.png", text(cutPng), 2.0f * 1000.0f},
        {"d/runaway.jpg", text(runaway), bytesOf(runaway.size())},
        {"d/nowidth.bmp", text(noWidth), bytesOf(noWidth.size())},
        {"d/cut.ppm", cutPpm, bytesOf(cutPpm.size())},
        {"d/notes.txt", "P6 is no picture here", bytesOf(21)},
    };
    std::vector<ziptest::Member> members;
    for (const Case& c : cases) {
        const std::string name = c.name;
        if (name.rfind("p/", 0) == 0) {
            members.push_back({name.substr(2), c.bytes, true});
        } else {
            put(name, c.bytes);
        }
    }
    ziptest::write(m_home + "p.pak", members);
    file_forgetDiskCache();

    RecordingManager m;
    m.SetTypeWeight("png", 2.0f, 1000);
    const std::pair<aImageKind, float> perPixel[] = {
        {aImageKind::PNG, 3.0f}, {aImageKind::JPEG, 2.0f}, {aImageKind::BMP, 1.0f}, {aImageKind::TGA, 0.5f},
        {aImageKind::DDS, 0.25f}, {aImageKind::PNM, 1.5f}, {aImageKind::JNG, 4.0f},
    };
    for (const auto& [kind, weight] : perPixel) m.SetPixelWeight(kind, weight, 100, kind == aImageKind::JNG ? 600 : 0);
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(m.GetFileWeight(("home:" + std::string(c.name)).c_str()), c.weight) << c.name;
    }
    // A kind taken back weighs by its bytes again.
    m.SetPixelWeight(aImageKind::PNG, 0.0f, 0);
    EXPECT_FLOAT_EQ(m.GetFileWeight("home:d/photo.png"), 2.0f * std::max(bytesOf(pngRGBA(p).size()), 1000.0f));
}
