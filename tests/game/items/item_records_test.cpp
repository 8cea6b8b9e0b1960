// The item block and the item manager's record: golden bytes, round trips, entries without their
// item or sound, damaged records; and frames that allocate nothing.
#include "../../support/alloc_counter.h"
#include "items_fixture.h"

using namespace itemtest;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

const std::string kObjects = "[cup]\nClass = object\nWidth = 10\nHeight = 10\n[fan]\nClass = object\nX = 20\n"
                             "Width = 10\nHeight = 10\n[lamp]\nClass = object\nX = 40\nWidth = 10\nHeight = 10\n";

const std::string kWithSound =
    "[CUP]\nObject = cup\nUserData = abc\n[FAN]\nObject = fan\nSoundOnPlayAnim = whirr\nLoopAnimSound = 1\n";

class ItemRecordsTest : public ItemsTest {
protected:
    // Every item's own block, in draw order.
    static std::vector<std::vector<uint8_t>> blocks(CSpyItemManager& m) {
        std::vector<std::vector<uint8_t>> out;
        for (std::size_t i = 0; i < m.GetItemCount(); ++i) out.push_back(save(*m.GetItemAt(i)));
        return out;
    }
    // A manager of the same room, reset, with the items text given.
    std::unique_ptr<CSpyItemManager> fresh(const std::string& ext) {
        auto m = std::make_unique<CSpyItemManager>();
        aOptionsFile o, a, b;
        o.loadFromMemory(kObjects.data(), kObjects.size(), "objects.ini");
        b.loadFromMemory(ext.data(), ext.size(), "items_ext.ini");
        m->CreateItems(nullptr, kRoom, kDataFolder, o, a, b);
        m->Reset();
        return m;
    }
    // The room with the fan's animation sound playing and every item stirred, saved.
    std::vector<uint8_t> saveStirredRoom() {
        addSound("whirr", 5.0);
        build(kObjects, "", kWithSound);
        items->Reset();
        item("FAN").PlayAnim(true);
        stir(*items);
        return save(*items);
    }
    // Gives the items states of their own.
    static void stir(CSpyItemManager& m) {
        for (std::size_t i = 0; i < m.GetItemCount(); ++i) {
            CSpyItem* it = m.GetItemAt(i);
            it->SetHighlight(i % 2 == 0);
            it->SetFlashMode(2);
            it->FrameMove(0.1f * static_cast<float>(i + 1));
            it->SetUserData("state" + std::to_string(i));
            it->SetDisabled(i == 1);
        }
    }
};

}  // namespace

TEST_F(ItemRecordsTest, GoldenBlock) {
    build(kObjects, "", "[CUP]\nObject = cup\nUserData = abc\n");
    items->Reset();
    const auto bytes = save(item("CUP"));
    Bytes expected;
    expected.u8(0).u8(1).u8(1).u8(0).u8(0).u8(0);  // inventory, visible, applied, highlight, win, hover
    expected.u32(0).f32(0.0f);                      // flash mode and phase
    expected.u8(1).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(1).u8(0);  // rising .. was playing
    expected.f32(0.0f).str("abc");
    ASSERT_EQ(expected.v.size(), 31u);
    expected.u8(0).u8(0);  // no animation sound, not started
    EXPECT_EQ(bytes, expected.v);
    // The later "disabled" byte wins on load.
    std::vector<uint8_t> twice = bytes;
    twice[18] = 1;
    twice[19] = 0;
    EXPECT_TRUE(load(item("CUP"), twice));
    EXPECT_FALSE(item("CUP").IsDisabled());
    twice[18] = 0;
    twice[19] = 1;
    EXPECT_TRUE(load(item("CUP"), twice));
    EXPECT_TRUE(item("CUP").IsDisabled());
}

TEST_F(ItemRecordsTest, RoundTripsWithAndWithoutAnAnimationSound) {
    const auto record = saveStirredRoom();
    const auto before = blocks(*items);
    auto other = fresh(kWithSound);
    ASSERT_TRUE(load(*other, record));
    EXPECT_EQ(blocks(*other), before);
    EXPECT_EQ(save(*other), record);
    aSound* s = other->FindItem("FAN")->GetAnimSound();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(other->FindItem("CUP")->GetUserData(), "state0");
}

TEST_F(ItemRecordsTest, EntriesWithoutTheirItemOrSoundAreSkippedExactly) {
    const auto record = saveStirredRoom();
    const auto before = blocks(*items);
    ASSERT_EQ(before.size(), 3u);  // CUP, FAN, LAMP
    // FAN is gone: its block with a present sound state is read by a stand-in and dropped.
    auto noFan = fresh("[CUP]\nObject = cup\n[FAN]\nClass = Robot\n");
    ASSERT_EQ(noFan->GetItemCount(), 2u);
    log.clear();
    ASSERT_TRUE(load(*noFan, record));
    EXPECT_EQ(save(*noFan->FindItem("CUP")), before[0]);
    EXPECT_EQ(save(*noFan->FindItem("LAMP")), before[2]);
    // FAN is there but its sound has left the lists: the state is read and nothing applied.
    auto silent = fresh("[CUP]\nObject = cup\n[FAN]\nObject = fan\nSoundOnPlayAnim = gone\n");
    ASSERT_TRUE(load(*silent, record));
    EXPECT_EQ(silent->FindItem("FAN")->GetAnimSound(), nullptr);
    EXPECT_EQ(save(*silent->FindItem("CUP")), before[0]);
    EXPECT_EQ(save(*silent->FindItem("LAMP")), before[2]);
    EXPECT_EQ(silent->FindItem("FAN")->GetUserData(), "state1");
    EXPECT_FALSE(logged("damaged"));
}

TEST_F(ItemRecordsTest, CutAndFlippedRecordsRestoreWholeItemsOrNone) {
    const auto record = saveStirredRoom();
    const auto saved = blocks(*items);
    const auto reset = blocks(*fresh(kWithSound));
    for (std::size_t n = 0; n < record.size(); ++n) {
        auto m = fresh(kWithSound);
        const std::vector<uint8_t> cut(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(n));
        log.clear();
        EXPECT_FALSE(load(*m, cut)) << n;
        EXPECT_TRUE(logged("CSpyItemManager::LoadSelf(). Record")) << n;
        const auto now = blocks(*m);
        for (std::size_t i = 0; i < now.size(); ++i) EXPECT_TRUE(now[i] == saved[i] || now[i] == reset[i]) << n << " " << i;
    }
    // A count larger than the bytes could hold.
    std::vector<uint8_t> big = record;
    big[3] = 0x7F;
    auto m = fresh(kWithSound);
    log.clear();
    EXPECT_FALSE(load(*m, big));
    EXPECT_TRUE(logged("is damaged: item count"));
    EXPECT_EQ(blocks(*m), reset);
    // Flipped bytes: whatever they say, nothing reads outside the record.
    for (std::size_t i = 0; i < record.size(); ++i) {
        std::vector<uint8_t> bad = record;
        bad[i] ^= 0xFF;
        auto f = fresh(kWithSound);
        load(*f, bad);
        for (std::size_t k = 0; k < f->GetItemCount(); ++k) f->GetItemAt(k)->FrameMove(kFrame);
    }
}

TEST_F(ItemRecordsTest, ThousandFramesOfTwoHundredItemsAllocateNothing) {
    if (!alloc_counter::available()) GTEST_SKIP() << "needs the sanitizer allocator";
    // The same world on a device that keeps no lines.
    QuietDevice* quiet = useQuietDevice();
    hub->GetParticleManager()->SetImageManager(hub->GetImageManager(), kRoom);
    addPicture("pic", box(16, 16, 0, 0, 16, 16));
    addPicture("hov", box(16, 16, 0, 0, 16, 16));
    // Sparkles of a fixed life: their particle pools stop growing once warm.
    writeText(root + "psys/MagicStars.psys", "fps 50\nemit_per_sec 30\nemitter_size 4 4\nparticle_life 1 1\n");
    file_forgetDiskCache();
    hub->GetParticleManager()->LoadFile((root + "psys/").c_str(), "MagicStars", "");
    std::string objects, ext;
    for (int i = 0; i < 200; ++i) {
        const std::string n = "o" + std::to_string(i);
        objects += "[" + n + "]\nClass = image\nImage = pic\nX = " + std::to_string(i % 40 * 20) + "\nY = " +
                   std::to_string(i / 40 * 20) + "\n";
        ext += "[" + std::string("O") + std::to_string(i) + "]\nObject = " + n + "\nGroup = G" + std::to_string(i % 5) + "\n";
        if (i < 50) {
            ext += "DepFromAccessItem = O" + std::to_string(i + 100) + "\nDepFromVisibleGroup = G" +
                   std::to_string((i + 1) % 5) + "\n";
        } else if (i < 80) {
            ext += "Flash = " + std::string(i % 2 ? "Rapid" : "Smooth") + "\n";
        } else if (i < 100) {
            objects += "[h" + std::to_string(i) + "]\nClass = image\nImage = hov\n";
            ext += "ObjectOnMouseHover = h" + std::to_string(i) + "\nHighlightOnMouseHover = 1\n";
        } else if (i < 110) {
            ext += "MagicStars = 1\n";
        }
    }
    build(objects, "", ext);
    ASSERT_EQ(items->GetItemCount(), 200u);
    items->Reset();
    auto run = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            items->GetItemAt(85)->HitTest(85 % 40 * 20 + 3, 85 / 40 * 20 + 3);
            items->FrameMove(1.0f / 60.0f);
            items->Render(f % 10 == 0 ? 0.5f : 1.0f);
        }
    };
    run(300);  // every path once, and the particle pools at their steady size
    const int sprites = quiet->sprites;
    const int blends = quiet->blends;
    alloc_counter::Scope scope;
    run(1000);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_GT(quiet->sprites, sprites + 1000 * 200);
    EXPECT_GT(quiet->blends, blends);
}
