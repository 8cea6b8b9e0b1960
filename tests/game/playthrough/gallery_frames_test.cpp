// The frames of the puzzle gallery's rooms as a player spends them: each room entered from its
// plaque in the hub, the pointer moved over it for a while once the entry has settled, and left
// through the panel's Back. None of those frames allocates or asks for a file. The same walk, with
// more frames per room, is the recording the gallery's frame benchmark replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "platform/pf_text_font.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"
#include "quiet_device.h"
#include "util/a_file.h"

namespace {

using namespace playthrough;

struct GalleryRoom {
    const char* plaque;
    const char* room;
};

// Every room of the gallery, in the order its plaques hang.
const GalleryRoom kGalleryRooms[] = {
    {"Plaque_BowlOfBatter", "BowlOfBatter"},
    {"Plaque_ClimbIvyWall", "ClimbIvyWall"},
    {"Plaque_CoffeeStain", "CoffeeStain"},
    {"Plaque_CoffeeStainTable", "CoffeeStainTable"},
    {"Plaque_LetterBoxSlider", "LetterBoxSlider"},
    {"Plaque_LaundrySortPuzzle", "LaundrySortPuzzle"},
    {"Plaque_MorseCode", "MorseCode"},
    {"Plaque_FlowerNameMatch", "FlowerNameMatch"},
    {"Plaque_FixingIntercom", "FixingIntercom"},
    {"Plaque_AtticPuzzle", "AtticPuzzle"},
    {"Plaque_Decipher", "Decipher"},
    {"Plaque_LockerNumber", "LockerNumber"},
    {"Plaque_MakeCaseSheriff", "MakeCaseSheriff"},
    {"Plaque_MakeCaseTarrow", "MakeCaseTarrow"},
    {"Plaque_SelectNames", "SelectNames"},
    {"Plaque_SecretDrawer", "SecretDrawer"},
    {"Plaque_TheQuestionsGame", "TheQuestionsGame"},
    {"Plaque_MorseQuestionAnagram", "MorseQuestionAnagram"},
    {"Plaque_HonorsBoard", "HonorsBoard"},
    {"Plaque_SortBalls", "SortBalls"},
    {"Plaque_IvyWall", "IvyWall"},
    {"Plaque_UnlockingTrunk", "UnlockingTrunk"},
    {"Plaque_BlueBombardier", "BlueBombardier"},
    {"Plaque_ShredderSwap", "ShredderSwap"},
    {"Plaque_PickingLock", "PickingLock"},
    {"Plaque_PresidioBarrack4", "PresidioBarrack4"},
    {"Plaque_SpiderSpray", "SpiderSpray"},
    {"Plaque_CommanderOffice", "CommanderOffice"},
    {"Plaque_Microfiche", "Microfiche"},
    {"Plaque_MicroficheNotes", "MicroficheNotes"},
    {"Plaque_JigsawBluePaper", "JigsawBluePaper"},
    {"Plaque_BloodTyping", "BloodTyping"},
    {"Plaque_BloodTypingInv3", "BloodTypingInv3"},
    {"Plaque_VideoPuzzle", "VideoPuzzle"},
    {"Plaque_DormHallway", "DormHallway"},
    {"Plaque_DormHallwayNight", "DormHallwayNight"},
    {"Plaque_RestoreName", "RestoreName"},
    {"Plaque_Dryer", "Dryer"},
};

// Where the pointer is in the n-th frame of a room: rows swept left to right and back, over the
// room and the panel below it.
void pointerAt(int n, int& x, int& y) {
    constexpr int kPerRow = 12;
    const int row = n / kPerRow % 7, step = n % kPerRow;
    const int along = 40 + step * (PlaythroughDriver::kScreenWidth - 80) / (kPerRow - 1);
    x = row % 2 == 0 ? along : PlaythroughDriver::kScreenWidth - along;
    y = 30 + row * (PlaythroughDriver::kScreenHeight - 60) / 6;
}

// The quiet device with the text fonts the game draws with on screen, and no line kept for indexed
// quads either: a frame drawn on it allocates only what the game allocates. While `painting` (from
// its start), it also paints clears and upright sprites into a picture of its own (nearest texel, normal
// blending), enough for the way into the gallery to read its screens back.
class FrameDevice : public QuietDevice {
public:
    FrameDevice()
        : m_quads(static_cast<std::size_t>(platform::MAX_INDEXED_QUADS) * 4),
          m_picture(static_cast<std::size_t>(PlaythroughDriver::kScreenWidth) * PlaythroughDriver::kScreenHeight,
                    0xFF000000u) {
        maxTextureSize = 16384;
    }
    std::unique_ptr<platform::TextFont> createFont(const platform::FontDesc& desc) override {
        return platform::createTextFont(*this, desc, m_lastError);
    }
    void finish() override {}
    platform::QuadVertex* lockQuadVertices(int quadCount) override {
        if (!quadBuffers || quadCount < 1 || quadCount > platform::MAX_INDEXED_QUADS) return nullptr;
        return m_quads.data();
    }
    bool unlockQuadVertices() override { return quadBuffers; }
    bool drawIndexedQuads(const platform::Texture* texture, int quadCount) override {
        return quadBuffers && texture != nullptr && quadCount >= 1 && quadCount <= platform::MAX_INDEXED_QUADS;
    }
    void setClip(int x, int y, int width, int height) override {
        QuietDevice::setClip(x, y, width, height);
        m_clip = {std::max(x, 0), std::max(y, 0), std::min(x + std::max(width, 0), PlaythroughDriver::kScreenWidth),
                  std::min(y + std::max(height, 0), PlaythroughDriver::kScreenHeight)};
    }
    void clear(uint32_t argb) override {
        if (!painting) return;
        for (int y = m_clip[1]; y < m_clip[3]; ++y) {
            for (int x = m_clip[0]; x < m_clip[2]; ++x) at(x, y) = argb;
        }
    }
    void drawSprite(const platform::Texture* texture, const platform::SpriteDraw& s) override {
        QuietDevice::drawSprite(texture, s);
        if (!painting || texture == nullptr || texture->bytesPerPixel != 4 || texture->pixels.empty() ||
            s.angle != 0.0f || s.scaleX <= 0.0f || s.scaleY <= 0.0f) {
            return;
        }
        const int x0 = std::max(static_cast<int>(s.x), m_clip[0]);
        const int y0 = std::max(static_cast<int>(s.y), m_clip[1]);
        const int x1 = std::min(static_cast<int>(s.x + s.srcWidth * s.scaleX), m_clip[2]);
        const int y1 = std::min(static_cast<int>(s.y + s.srcHeight * s.scaleY), m_clip[3]);
        for (int y = y0; y < y1; ++y) {
            const int ty = std::clamp(static_cast<int>(s.srcY + (static_cast<float>(y) - s.y) / s.scaleY), 0, texture->height - 1);
            const auto* row = reinterpret_cast<const uint32_t*>(texture->pixels.data() +
                                                                static_cast<std::size_t>(ty) * static_cast<std::size_t>(texture->pitch));
            for (int x = x0; x < x1; ++x) {
                const int tx = std::clamp(static_cast<int>(s.srcX + (static_cast<float>(x) - s.x) / s.scaleX), 0, texture->width - 1);
                blend(at(x, y), row[tx], s.color);
            }
        }
    }
    bool readPixels(int x, int y, int width, int height, uint32_t* argb) override {
        if (argb == nullptr || x < 0 || y < 0 || x + width > PlaythroughDriver::kScreenWidth ||
            y + height > PlaythroughDriver::kScreenHeight) {
            return false;
        }
        for (int row = 0; row < height; ++row) {
            for (int col = 0; col < width; ++col) argb[row * width + col] = at(x + col, y + row);
        }
        return true;
    }

    bool painting = true;

private:
    uint32_t& at(int x, int y) {
        return m_picture[static_cast<std::size_t>(y) * PlaythroughDriver::kScreenWidth + static_cast<std::size_t>(x)];
    }
    static void blend(uint32_t& dst, uint32_t texel, uint32_t color) {
        const auto channel = [](uint32_t v, int shift) { return (v >> shift) & 0xFFu; };
        const uint32_t a = channel(texel, 24) * channel(color, 24) / 255u;
        uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t src = channel(texel, shift) * channel(color, shift) / 255u;
            out |= ((src * a + channel(dst, shift) * (255u - a)) / 255u) << shift;
        }
        dst = out;
    }

    std::vector<platform::QuadVertex> m_quads;
    std::vector<uint32_t> m_picture;
    std::array<int, 4> m_clip{0, 0, PlaythroughDriver::kScreenWidth, PlaythroughDriver::kScreenHeight};
};

// What the frames spent in one room: each frame's allocations and file requests, summed.
struct RoomFrames {
    std::string room;
    std::size_t allocations = 0;
    std::size_t bytes = 0;
    std::size_t opens = 0;
    int firstAllocating = -1;  // the first frame (of the room's) that allocated
};

// Walks the gallery: each room from its plaque, `frames` frames of pointer moves once it plays, and
// Back into the hub. With `counted`, each of those frames is counted alone. Fatal failures end it.
void walkTheGallery(PlaythroughDriver& run, int frames, std::vector<RoomFrames>* counted,
                    FrameDevice* const* device = nullptr) {
    // The way in reads its screens back: the device paints until the gallery is reached.
    enterTheGallery(run);
    if (device != nullptr && *device != nullptr) (*device)->painting = false;
    if (::testing::Test::HasFatalFailure()) return;
    for (const GalleryRoom& gallery : kGalleryRooms) {
        SCOPED_TRACE(gallery.room);
        ASSERT_TRUE(enterByItem(run, gallery.plaque, gallery.room)) << shownItems(run);
        ASSERT_TRUE(playOnClosingTips(run, gallery.room));
        RoomFrames spent{gallery.room};
        run.setObserving(counted == nullptr);
        for (int n = 0; n < frames; ++n) {
            int x = 0, y = 0;
            pointerAt(n, x, y);
            const std::size_t opensBefore = file_openCount();
            alloc_counter::Scope allocations;
            run.moveTo(x, y);
            const std::size_t allocated = allocations.count();
            spent.allocations += allocated;
            spent.bytes += allocations.bytes();
            spent.opens += file_openCount() - opensBefore;
            if (allocated > 0 && spent.firstAllocating < 0) spent.firstAllocating = n;
        }
        run.setObserving(true);
        if (counted != nullptr) counted->push_back(spent);
        ASSERT_TRUE(inRoom(run, gallery.room)) << "the pointer's moves left the room; " << run.where();
        ASSERT_TRUE(run.clickWidget("BackBtnPanel/Back"));
        ASSERT_TRUE(playOnClosingTips(run, "PuzzleGallery"));
    }
}

// No frame of a gallery room, once its entry has settled, allocates or asks for a file while the
// pointer moves over it.
TEST(GalleryFrames, NoFrameOfAGalleryRoomAllocatesOrOpensAFile) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    PlaythroughWorld world;
    FrameDevice* device = nullptr;
    PlaythroughDriver run(world, {.device = [&device] {
                                      auto made = std::make_unique<FrameDevice>();
                                      device = made.get();
                                      return made;
                                  }});
    std::vector<RoomFrames> rooms;
    walkTheGallery(run, 36, &rooms, &device);
    if (HasFatalFailure()) return printLogTail(world);
    ASSERT_EQ(rooms.size(), std::size(kGalleryRooms));
    for (const RoomFrames& r : rooms) {
        EXPECT_EQ(r.allocations, 0u) << r.room << ": " << r.allocations << " allocations (" << r.bytes
                                     << " bytes), the first in its frame " << r.firstAllocating;
        EXPECT_EQ(r.opens, 0u) << r.room << ": " << r.opens << " files asked for";
    }
}

// The walk the gallery's frame benchmark replays: 120 frames of pointer moves per room, its input
// recorded and written where ZENTHA_GALLERY_WALK_RECORDING names (refresh it after a change to the
// demo's data or to the way into the gallery). Without the variable there is nothing to write.
TEST(GalleryFrames, RecordedWalkForTheFrameBenchmark) {
    const char* keep = std::getenv("ZENTHA_GALLERY_WALK_RECORDING");
    if (keep == nullptr || *keep == '\0') GTEST_SKIP() << "ZENTHA_GALLERY_WALK_RECORDING names no file";
    PlaythroughWorld world;
    PlaythroughDriver run(world, {.recordInput = true});
    walkTheGallery(run, 120, nullptr);
    if (HasFatalFailure()) return printLogTail(world);
    EXPECT_EQ(run.finish(), 1);
    const std::vector<uint8_t>& recording = run.recording();
    ASSERT_FALSE(recording.empty());
    std::FILE* file = std::fopen(keep, "wb");
    ASSERT_NE(file, nullptr) << keep;
    const bool written = std::fwrite(recording.data(), 1, recording.size(), file) == recording.size();
    EXPECT_EQ(std::fclose(file), 0) << keep;
    EXPECT_TRUE(written) << keep;
}

}  // namespace
