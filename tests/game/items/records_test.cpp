// The object manager: the factory, lookups, clones, the save blocks of every kind and the record,
// read from damaged data too.
#include <cstdlib>
#include <map>

#include "items/objects/CSpyObjAdvAnim.h"
#include "items/objects/CSpyObjAnimation.h"
#include "items/objects/CSpyObjImage.h"
#include "items/objects/CSpyObjStrLine.h"
#include "items/objects/CSpyObjText.h"
#include "objects_fixture.h"
#include "gfx/a_anim.h"

using namespace objtest;

namespace {

// One object of every kind, each with its resources.
const std::string kEveryKind =
    "[obj]\nClass = object\nX = 1\nY = 2\nWidth = 10\nHeight = 10\n"
    "[img]\nClass = image\nX = 3\nY = 4\nImage = pic\n"
    "[walk]\nClass = animation\nX = 5\nY = 6\n"
    "[flag]\nClass = adv_animation\nX = 7\nY = 8\n"
    "[smoke]\nClass = particles\nX = 9\nY = 10\n"
    "[intro]\nClass = video\nX = 11\nY = 12\n"
    "[label]\nClass = strline\nX = 13\nY = 14\nWidth = 100\nHeight = 20\nFont = digits\n"
    "[note]\nClass = text\nX = 15\nY = 16\nWidth = 100\nHeight = 40\nFont = digits\n";

// Every kind has its resources. walk2 and flag2 also have "_icon" companions and walk and flag do
// not, which GoldenBlocks shows as different block tails.
class RecordsTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        addPicture("pic", box(8, 8, 2, 2, 6, 6));
        addPicture("strip", box(32, 8, 0, 0, 32, 8));
        addPicture("ico", box(6, 6, 0, 0, 6, 6));
        addAnim("walk", "strip", 8, 4, 1);
        addAnim("walk2", "strip", 8, 4, 1);
        addAnim("walk2_icon", "ico", 6, 1, 1);
        addAdvAnim("flag", "strip", 8, 4, true);
        addAdvAnim("flag2", "strip", 8, 4, true);
        addAdvAnim("flag2_icon", "ico", 6, 1, true);
        addParticles("smoke", "fps 50\nemit_per_sec 20\nparticle_life 1 2\nvelocity 10 20\n");
        addFont();
        // The lines logged while loading resources are dropped, so the tests see only their own.
        log.clear();
    }
    // Every object's own block, by position in the manager.
    static std::vector<std::vector<uint8_t>> blocks(const CSpyObjManager& m) {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& o : m.GetObjects()) out.push_back(save(*o));
        return out;
    }
    // Every object's own block, by name, in the manager's order.
    static std::map<std::string, std::vector<std::vector<uint8_t>>> blocksByName(const CSpyObjManager& m) {
        std::map<std::string, std::vector<std::vector<uint8_t>>> out;
        for (const auto& o : m.GetObjects()) out[o->GetName()].push_back(save(*o));
        return out;
    }
    static void resetAll(const CSpyObjManager& m) {
        for (const auto& o : m.GetObjects()) o->Reset();
    }
    // A manager made from the text, reset, then stirred.
    CSpyObjManager& stirred(const std::string& ini) {
        CSpyObjManager& m = make(ini);
        resetAll(m);
        stir(m);
        return m;
    }
    // Gives every object a state of its own, unlike its reset state.
    static void stir(const CSpyObjManager& m) {
        float k = 1.0f;
        for (const auto& o : m.GetObjects()) {
            o->SetPos({100.0f + k, 200.0f - k});
            o->SetColor(0x80000000u + static_cast<uint32_t>(k));
            o->SetAlpha(0.5f);
            o->SetAngle(0.25f * k);
            o->SetPivot({k, 2.0f * k});
            o->SetZoom({1.5f, 1.5f}, false);
            o->SetText(u"12" + std::u16string(1, static_cast<char16_t>(u'0' + static_cast<int>(k) % 10)));
            k += 1.0f;
        }
    }
};

}  // namespace

TEST_F(RecordsTest, FactoryKnowsExactlyEightClasses) {
    const char* known[] = {"object", "image", "animation", "adv_animation", "particles", "text", "strline", "video"};
    for (const char* name : known) {
        auto obj = CSpyObjManager::CreateObject(name);
        ASSERT_TRUE(obj) << name;
        EXPECT_STREQ(obj->GetClassName(), name);
    }
    // Class names must match exactly: case and a trailing space both count.
    for (const char* name : {"Image", "OBJECT", "", "sprite", "image "}) {
        EXPECT_FALSE(CSpyObjManager::CreateObject(name)) << name;
    }
    // [x] has a wrongly cased Class and [y] has none, so only [z] is made. Both omissions are
    // logged.
    CSpyObjManager& m = make("[x]\nClass = Image\nImage = pic\n[y]\nX = 0\n[z]\nClass = image\nX = 0\nY = 0\nImage = pic\n");
    EXPECT_EQ(m.GetObjects().size(), 1u);
    EXPECT_TRUE(logged("CSpyObjManager::CreateObjects(). Room 'hall', file 'objects.ini' [x]: Class 'Image' names no "
                       "object class: the object is left out.")) << log;
    EXPECT_TRUE(logged("CSpyObjManager::CreateObjects(). Room 'hall', file 'objects.ini' [y]: Class is missing: the "
                       "object is left out.")) << log;
    // This name appears in the record's log lines checked later, such as the damaged-record and
    // short-read messages.
    EXPECT_EQ(m.GetName(), "SpyObjManager : hall");

    CSpyObjManager fromFile;
    // A file that does not exist yields no objects rather than an error.
    fromFile.CreateObjects((root + "missing/objects.ini").c_str(), kRoom, kDataFolder);
    EXPECT_TRUE(fromFile.GetObjects().empty());
    writeText(root + "Rooms/hall/objects.ini", "[z]\nClass = object\nX = 4\nY = 0\n");
    // The disk cache is forgotten so that the file just written is seen by the next read.
    file_forgetDiskCache();
    fromFile.CreateObjects("gamedata:Rooms/hall/objects.ini", kRoom, kDataFolder);
    ASSERT_EQ(fromFile.GetObjects().size(), 1u);
    EXPECT_EQ(fromFile.GetObject("z")->GetStartPos().x, 4.0f);
}

TEST_F(RecordsTest, LookupsFindTheFirstOfAName) {
    // Duplicate names are both kept, and lookups return the first in file order.
    CSpyObjManager& m = make("[d]\nClass = object\nX = 1\nY = 0\n[d]\nClass = image\nX = 2\nY = 0\nImage = pic\n");
    ASSERT_EQ(m.GetObjects().size(), 2u);
    EXPECT_STREQ(m.GetObject("d")->GetClassName(), "object");
    EXPECT_TRUE(m.HasObject("d"));
    log.clear();
    // HasObject is case-sensitive and silent. GetObject logs its miss.
    EXPECT_FALSE(m.HasObject("D"));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(m.GetObject("D"), nullptr);
    EXPECT_TRUE(logged("CSpyObjManager::GetObject(). Cannot find object: D"));
}

TEST_F(RecordsTest, ClonesTakeTheGivenOrTheSourcesStartValues) {
    CSpyObjManager& m = stirred(kEveryKind);
    const aVector2 pos{40.0f, 50.0f};
    const uint32_t colour = 0x11223344;
    struct Case {
        const aVector2* pos;
        const uint32_t* colour;
    };
    const Case cases[] = {{nullptr, nullptr}, {&pos, nullptr}, {nullptr, &colour}, {&pos, &colour}};
    // n runs across all names, four cases each. walk is the third name, so its clones are
    // walk_8..walk_11, and walk_8 is the one with no given position or colour.
    const std::vector<std::string> names = {"obj", "img", "walk", "flag", "smoke", "intro", "label", "note"};
    int n = 0;
    for (const std::string& name : names) {
        for (const Case& c : cases) {
            const CSpyObject* src = m.GetObject(name);
            const std::string cloneName = name + "_" + std::to_string(n++);
            CSpyObject* clone = m.CloneObject(name, cloneName, c.pos, c.colour);
            ASSERT_NE(clone, nullptr) << name;
            EXPECT_STREQ(clone->GetClassName(), src->GetClassName());
            EXPECT_EQ(clone->GetName(), cloneName);
            EXPECT_EQ(m.GetObject(cloneName), clone);
            EXPECT_EQ(clone->GetStartPos().x, c.pos ? pos.x : src->GetStartPos().x) << name;
            EXPECT_EQ(clone->GetStartPos().y, c.pos ? pos.y : src->GetStartPos().y) << name;
            EXPECT_EQ(clone->GetStartColor(), c.colour ? colour : src->GetStartColor()) << name;
            // Until its reset the clone stands where the source stands.
            EXPECT_EQ(clone->GetPos().x, src->GetPos().x) << name;
            EXPECT_EQ(clone->GetZoom().x, src->GetZoom().x) << name;
            clone->Reset();
            EXPECT_EQ(clone->GetPos().x, c.pos ? pos.x : src->GetStartPos().x) << name;
        }
    }
    EXPECT_EQ(m.CloneObject("nothing", "n", nullptr, nullptr), nullptr);
    // Clones animate on their own.
    auto* walk = static_cast<CSpyObjAnimation*>(m.GetObject("walk"));
    auto* copy = static_cast<CSpyObjAnimation*>(m.GetObject("walk_8"));
    EXPECT_NE(walk->GetAnim(), copy->GetAnim());
    // The frames are set in this order so that a shared animation would show frame 1 in the copy.
    copy->SetFrame(3);
    walk->SetFrame(1);
    EXPECT_EQ(copy->GetAnim()->getFrame(), 3);
}

TEST_F(RecordsTest, GoldenBlocks) {
    CSpyObjManager& m = make(
        "[a]\nClass = object\nX = 0\nY = 0\n"
        "[walk]\nClass = animation\nX = 0\nY = 0\n[walk2]\nClass = animation\nX = 0\nY = 0\n"
        "[flag]\nClass = adv_animation\nX = 0\nY = 0\n[flag2]\nClass = adv_animation\nX = 0\nY = 0\n");
    resetAll(m);
    for (const auto& o : m.GetObjects()) {
        o->SetPos({1.5f, -2.0f});
        o->SetZoom({2.0f, 0.5f}, false);
        o->SetColor(0x80112233);
        o->SetAlpha(0.25f);
        o->SetAngle(0.5f);
        o->SetPivot({3.0f, 4.0f});
        o->SetIconMode(true);
        o->SetPaused(true);
    }
    auto* walk = static_cast<CSpyObjAnimation*>(m.GetObject("walk"));
    auto* walk2 = static_cast<CSpyObjAnimation*>(m.GetObject("walk2"));
    walk->SetFrame(2);
    walk->SetAnimMode(5);
    walk2->SetFrame(3);
    walk2->SetAnimMode(4);
    auto* flag2 = static_cast<CSpyObjAdvAnim*>(m.GetObject("flag2"));
    ASSERT_TRUE(flag2->SetFrame(2));

    // The base block is 38 bytes. That is nine 4-byte values (position, zoom, colour, alpha,
    // angle, pivot) and two flag bytes, both 1 here since icon mode and pause were both set.
    const std::vector<uint8_t> base = Bytes()
                                          .f32(1.5f)
                                          .f32(-2.0f)
                                          .f32(2.0f)
                                          .f32(0.5f)
                                          .u32(0x80112233)
                                          .f32(0.25f)
                                          .f32(0.5f)
                                          .f32(3.0f)
                                          .f32(4.0f)
                                          .u8(1)
                                          .u8(1)
                                          .v;
    ASSERT_EQ(base.size(), 38u);
    struct Case {
        const char* name;
        std::vector<uint8_t> own;
    };
    // The layered animation stores no angle: the base block keeps what was last given to the base.
    std::vector<uint8_t> advBase = base;
    // walk has a 7-byte tail: frame, mode and a zero flag. walk2, which has an icon resource, has
    // the flag 1 and six more bytes, 13 in all. flag has 9 bytes. flag2 has 17, with its frame 2
    // in the u32 and a flag byte 1 followed by a second group.
    const Case cases[] = {
        {"a", {}},
        {"walk", Bytes().u16(2).u32(5).u8(0).v},
        {"walk2", Bytes().u16(3).u32(4).u8(1).u16(0).u32(4).v},
        {"flag", Bytes().u8(1).u8(0).u8(0).u8(0).u32(0).u8(0).v},
        {"flag2", Bytes().u8(1).u8(0).u8(0).u8(0).u32(2).u8(1).u8(1).u8(0).u8(0).u8(0).u32(0).v},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> expected = std::string(c.name).rfind("flag", 0) == 0 ? advBase : base;
        if (std::string(c.name).rfind("flag", 0) == 0) {
            // Angle stays 0 on layered animations.
            const std::vector<uint8_t> zeroAngle = Bytes().f32(0.0f).v;
            // Position, zoom, colour and alpha take 8 + 8 + 4 + 4 = 24 bytes, so the angle starts
            // at offset 24.
            std::copy(zeroAngle.begin(), zeroAngle.end(), expected.begin() + 24);
        }
        expected.insert(expected.end(), c.own.begin(), c.own.end());
        EXPECT_EQ(save(*m.GetObject(c.name)), expected) << c.name;
    }
    EXPECT_EQ(save(*m.GetObject("walk")).size(), 38u + 7u);
    EXPECT_EQ(save(*m.GetObject("walk2")).size(), 38u + 13u);
    EXPECT_EQ(save(*m.GetObject("flag")).size(), 38u + 9u);
    EXPECT_EQ(save(*m.GetObject("flag2")).size(), 38u + 17u);

    // The record: count, then per entry the name, the block's length and the block.
    CSpyObjManager one;
    aOptionsFile reader;
    const std::string ini = "[a]\nClass = object\nX = 0\nY = 0\n";
    reader.loadFromMemory(ini.data(), ini.size(), "objects.ini");
    one.CreateObjects(reader, kRoom, kDataFolder);
    one.GetObject("a")->Reset();
    const std::vector<uint8_t> reset = save(*one.GetObject("a"));
    EXPECT_EQ(save(one), Bytes().u32(1).str("a").u32(38).bytes(reset).v);
}

TEST_F(RecordsTest, EveryKindRoundTrips) {
    CSpyObjManager& m = stirred(kEveryKind);
    static_cast<CSpyObjAnimation*>(m.GetObject("walk"))->SetFrame(2);
    static_cast<CSpyObjAdvAnim*>(m.GetObject("flag"))->SetFrame(3);
    // Ping-pong is switched on against the file's setting, so the loaded value can only have come
    // from the record.
    static_cast<CSpyObjAdvAnim*>(m.GetObject("flag"))->GetAnim()->SetPingPong(true);  // the file says no
    const std::vector<uint8_t> record = save(m);
    const auto saved = blocks(m);

    auto loaded = another(kEveryKind);
    // The objects are reset first because a load restores the saved state over the reset state the
    // objects already have.
    resetAll(*loaded);
    ASSERT_TRUE(load(*loaded, record)) << log;
    EXPECT_EQ(blocks(*loaded), saved);
    // Text and width are compared directly, in addition to the block comparison.
    EXPECT_EQ(loaded->GetObject("label")->GetText(), m.GetObject("label")->GetText());
    EXPECT_EQ(loaded->GetObject("note")->GetText(), m.GetObject("note")->GetText());
    EXPECT_EQ(loaded->GetObject("note")->GetWidth(), m.GetObject("note")->GetWidth());
    EXPECT_EQ(static_cast<CSpyObjAdvAnim*>(loaded->GetObject("flag"))->GetAnim()->GetFrameNumber(), 3);
    EXPECT_TRUE(static_cast<CSpyObjAdvAnim*>(loaded->GetObject("flag"))->GetAnim()->IsPingPong());
    EXPECT_EQ(static_cast<CSpyObjAnimation*>(loaded->GetObject("walk"))->GetAnim()->getFrame(), 2);
    EXPECT_FALSE(logged("CSpyObjManager::LoadSelf")) << log;
}

TEST_F(RecordsTest, EntriesFollowTheirObjectsByNameAndOrder) {
    // Saved: a duplicate name, an animation that will be gone, a text after it.
    const std::string before =
        "[img]\nClass = image\nX = 0\nY = 0\nImage = pic\n"
        "[dup]\nClass = object\nX = 0\nY = 0\nWidth = 5\nHeight = 5\n"
        "[dup]\nClass = object\nX = 0\nY = 0\nWidth = 6\nHeight = 6\n"
        "[walk]\nClass = animation\nX = 0\nY = 0\n"
        "[note]\nClass = text\nX = 0\nY = 0\nWidth = 100\nHeight = 40\nFont = digits\n"
        "[changed]\nClass = animation\nX = 0\nY = 0\n"
        "[label]\nClass = strline\nX = 0\nY = 0\nWidth = 100\nHeight = 20\nFont = digits\n";
    // Loaded: the animation gone, a kind changed, a new object.
    const std::string after =
        "[img]\nClass = image\nX = 0\nY = 0\nImage = pic\n"
        "[dup]\nClass = object\nX = 0\nY = 0\nWidth = 5\nHeight = 5\n"
        "[dup]\nClass = object\nX = 0\nY = 0\nWidth = 6\nHeight = 6\n"
        "[note]\nClass = text\nX = 0\nY = 0\nWidth = 100\nHeight = 40\nFont = digits\n"
        "[changed]\nClass = object\nX = 0\nY = 0\n"
        "[label]\nClass = strline\nX = 0\nY = 0\nWidth = 100\nHeight = 20\nFont = digits\n"
        "[fresh]\nClass = image\nX = 9\nY = 9\nImage = pic\n";
    CSpyObjManager& m = stirred(before);
    auto saved = blocksByName(m);
    const std::vector<uint8_t> record = save(m);

    auto loaded = another(after);
    resetAll(*loaded);
    const std::vector<uint8_t> freshReset = save(*loaded->GetObject("fresh"));
    ASSERT_TRUE(load(*loaded, record)) << log;
    // nth counts each name's occurrences, so the i-th dup takes the i-th saved dup.
    std::map<std::string, int> nth;
    for (const auto& o : loaded->GetObjects()) {
        const std::string& name = o->GetName();
        const int i = nth[name]++;
        if (name == "fresh") {
            // fresh has no entry in the record and must keep its reset block.
            EXPECT_EQ(save(*o), freshReset);
        } else if (name == "changed") {
            // The base part of the animation's block, the rest skipped by its length.
            const auto& block = saved[name][0];
            EXPECT_EQ(save(*o), std::vector<uint8_t>(block.begin(), block.begin() + 38));
        } else {
            EXPECT_EQ(save(*o), saved[name][static_cast<std::size_t>(i)]) << name << " #" << i;
        }
    }
    // The animation entry was 38 + 7 = 45 bytes. The object, now of the base kind, reads only 38
    // and skips the rest by the stored length.
    EXPECT_TRUE(logged("Object 'changed' of record 'SpyObjManager : hall' read 38 of 45 bytes")) << log;
}

TEST_F(RecordsTest, EachObjectTakesItsOwnEntryWhateverTheOrderOfTheRecord) {
    // Sections by name; "b" twice. The n-th "b" of the loaded manager takes the n-th "b" entry,
    // before and after the first entry that is out of place.
    const auto section = [](char name) { return std::string("[") + name + "]\nClass = object\nX = 0\nY = 0\n"; };
    const struct {
        std::string saved, loaded;
    } cases[] = {
        {"abbc", "abbc"},   // the manager's own order
        {"abbc", "bbac"},   // out of place from the first entry
        {"babc", "bbac"},   // one "b" taken in place, the other after the first miss
        {"abbc", "abcb"},   // out of place after both "a" and a "b" were taken in place
        {"abxbc", "abbc"},  // an entry whose object is gone
        {"abbc", "abbbc"},  // a third "b" with no entry keeps its state
    };
    for (const auto& c : cases) {
        std::string before, after;
        for (char n : c.saved) before += section(n);
        for (char n : c.loaded) after += section(n);
        CSpyObjManager& m = stirred(before);
        auto saved = blocksByName(m);
        const std::vector<uint8_t> record = save(m);

        auto loaded = another(after);
        resetAll(*loaded);
        // Every section is the same base object, so the first object's reset block stands for any
        // object's untouched state.
        const std::vector<uint8_t> untouched = save(*loaded->GetObjects().front());
        ASSERT_TRUE(load(*loaded, record)) << c.saved << " into " << c.loaded << ": " << log;
        std::map<std::string, std::size_t> nth;
        for (const auto& o : loaded->GetObjects()) {
            const std::string& name = o->GetName();
            const std::size_t i = nth[name]++;
            const auto& entries = saved[name];
            // The i-th object of a name takes the i-th entry of that name. An object with no such
            // entry keeps its reset block.
            EXPECT_EQ(save(*o), i < entries.size() ? entries[i] : untouched)
                << c.saved << " into " << c.loaded << ": " << name << " #" << i;
        }
    }
}

TEST_F(RecordsTest, DamagedRecordsLoadWithoutHarm) {
    CSpyObjManager& m = stirred(kEveryKind);
    const auto saved = blocks(m);
    const std::vector<uint8_t> record = save(m);
    auto fresh = another(kEveryKind);
    resetAll(*fresh);
    const auto reset = blocks(*fresh);

    // Every cut: each object is either restored or left as reset, and the load says so.
    for (std::size_t n = 0; n < record.size(); ++n) {
        auto loaded = another(kEveryKind);
        resetAll(*loaded);
        log.clear();
        // Every cut from 0 to size - 1 bytes must fail. Each object must end up either fully
        // restored or as reset, never half-loaded.
        const std::vector<uint8_t> cut(record.begin(), record.begin() + static_cast<long>(n));
        EXPECT_FALSE(load(*loaded, cut)) << n;
        EXPECT_TRUE(logged("CSpyObjManager::LoadSelf(). Record 'SpyObjManager : hall' is damaged")) << n;
        const auto now = blocks(*loaded);
        for (std::size_t i = 0; i < now.size(); ++i) {
            EXPECT_TRUE(now[i] == saved[i] || now[i] == reset[i]) << "cut " << n << " object " << i;
        }
    }
    // Flipped bytes: whatever they say, the load ends without harm.
    for (std::size_t at = 0; at < record.size(); at += 3) {
        for (uint8_t mask : {uint8_t{0xFF}, uint8_t{0x80}, uint8_t{0x01}}) {
            std::vector<uint8_t> bad = record;
            bad[at] ^= mask;
            auto loaded = another(kEveryKind);
            resetAll(*loaded);
            load(*loaded, bad);
            for (const auto& o : loaded->GetObjects()) {
                o->GetRect();
                o->HitTest(10, 10);
            }
        }
    }
    // A huge count is refused before any entry is read.
    std::vector<uint8_t> huge = record;
    // The record starts with a little-endian u32 count, so byte 3 is its high byte. 0x7F makes the
    // count at least 0x7F000000.
    huge[3] = 0x7F;
    auto loaded = another(kEveryKind);
    resetAll(*loaded);
    log.clear();
    EXPECT_FALSE(load(*loaded, huge));
    EXPECT_TRUE(logged("is damaged: entry count")) << log;
    // Since the count is refused first, every object keeps its reset block.
    EXPECT_EQ(blocks(*loaded), reset);
}

// The records of the object manager's fuzz target's seeds (written when ZENTHA_RECORD_SEEDS names a
// folder): the objects of the fuzz target, reset, moved, cloned and with a duplicate name, each
// loading back without a log line.
TEST_F(RecordsTest, FuzzSeedsLoadCleanly) {
    // A second [obj] gives the manager a duplicate name from the start.
    const std::string ini = kEveryKind + "[obj]\nClass = object\nX = 0\nY = 0\nWidth = 4\nHeight = 4\n";
    std::vector<std::vector<uint8_t>> seeds;
    CSpyObjManager& m = make(ini);
    resetAll(m);
    seeds.push_back(save(m));
    stir(m);
    m.GetObject("flag")->SetIconMode(true);
    static_cast<CSpyObjAnimation*>(m.GetObject("walk"))->SetFrame(2);
    seeds.push_back(save(m));
    // These clones add a second "walk" and a third "obj" (a text block). The managers made from
    // ini lack them, so their entries find no object, and the loads are still expected to log
    // nothing.
    m.CloneObject("walk", "walk", nullptr, nullptr);
    m.CloneObject("note", "obj", nullptr, nullptr);
    seeds.push_back(save(m));
    for (const auto& seed : seeds) {
        auto loaded = another(ini);
        resetAll(*loaded);
        log.clear();
        EXPECT_TRUE(load(*loaded, seed));
        EXPECT_FALSE(logged("CSpyObjManager::LoadSelf")) << log;
    }
    // Seed files are written only when the variable is set, after the loads have been checked.
    if (const char* folder = std::getenv("ZENTHA_RECORD_SEEDS")) {
        for (std::size_t i = 0; i < seeds.size(); ++i) {
            writeBytes(std::string(folder) + "/seed_" + std::to_string(i), seeds[i]);
        }
    }
}
