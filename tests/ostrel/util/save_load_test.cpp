#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/pf_file_write.h"
#include "util/a_log.h"
#include "util/a_payload.h"
#include "util/a_random.h"
#include "util/a_save_load.h"
#include "util/a_save_load_codec.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Every kind of field an entity can store.
struct Fields {
    bool flag = false;
    int32_t number = 0;
    uint32_t id = 0;
    float real = 0.0f;
    std::string text;
    std::string emptyText;
    std::u16string wide;
    std::u16string emptyWide;
    std::vector<int32_t> numbers;
    std::vector<std::string> emptyList;
    std::vector<std::u16string> wides;
    std::optional<int32_t> absent;
    std::optional<std::u16string> present;
    std::string room;
    std::string item;
    bool operator==(const Fields&) const = default;
};

Fields sampleFields(int seed) {
    Fields f;
    f.flag = true;
    f.number = -123456 * seed;
    f.id = 0xFEDCBA98u - static_cast<uint32_t>(seed);
    f.real = -2.5f * static_cast<float>(seed);
    f.text = "Caf\xC3\xA9 " + std::to_string(seed);
    f.wide = u"Z\u00E9\u0416 \U0001F600 end";  // a surrogate pair among 16-bit units
    f.numbers = {1, -2, seed, 0x7FFFFFFF};
    f.wides = {u"", u"\u4E2D\u6587", u"x"};
    f.present = u"\u00C5ngstr\u00F6m";
    f.room = "Kitchen";
    f.item = "knife_" + std::to_string(seed);
    return f;
}

void writeFields(aPayloadWriter& out, const Fields& f) {
    out.writeFlag(f.flag);
    out.writeInt(f.number);
    out.writeUInt(f.id);
    out.writeFloat(f.real);
    out.writeString(f.text);
    out.writeString(f.emptyText);
    out.writeWString(f.wide);
    out.writeWString(f.emptyWide);
    out.writeCount(f.numbers.size());
    for (int32_t n : f.numbers) {
        out.writeInt(n);
    }
    out.writeCount(f.emptyList.size());
    for (const std::string& s : f.emptyList) {
        out.writeString(s);
    }
    out.writeCount(f.wides.size());
    for (const std::u16string& s : f.wides) {
        out.writeWString(s);
    }
    out.writeFlag(f.absent.has_value());
    if (f.absent) {
        out.writeInt(*f.absent);
    }
    out.writeFlag(f.present.has_value());
    if (f.present) {
        out.writeWString(*f.present);
    }
    out.writeItemRef(f.room, f.item);
}

Fields readFields(aPayloadReader& in) {
    Fields f;
    f.flag = in.readFlag();
    f.number = in.readInt();
    f.id = in.readUInt();
    f.real = in.readFloat();
    f.text = in.readString();
    f.emptyText = in.readString();
    f.wide = in.readWString();
    f.emptyWide = in.readWString();
    for (uint32_t n = in.readCount(4); n > 0; --n) {
        f.numbers.push_back(in.readInt());
    }
    for (uint32_t n = in.readCount(1); n > 0; --n) {
        f.emptyList.push_back(in.readString());
    }
    for (uint32_t n = in.readCount(2); n > 0; --n) {
        f.wides.push_back(in.readWString());
    }
    if (in.readFlag()) {
        f.absent = in.readInt();
    }
    if (in.readFlag()) {
        f.present = in.readWString();
    }
    in.readItemRef(f.room, f.item);
    return f;
}

class TestEntity : public SaveLoadEntity {
public:
    explicit TestEntity(std::string name, Fields f = {}) : SaveLoadEntity(std::move(name)), fields(std::move(f)) {}

    aPayloadReader& LoadSelf(SaveLoadSystem&, aPayloadReader& in) override {
        ++loadCalls;
        if (!empty) {
            Fields read = readFields(in);
            if (in.ok()) {
                fields = std::move(read);
            }
        }
        return in;
    }
    aPayloadWriter& SaveSelf(SaveLoadSystem&, aPayloadWriter& out) override {
        if (!raw.empty()) {
            out.writeBytes(raw.data(), raw.size());
        } else if (!empty) {
            writeFields(out, fields);
        }
        return out;
    }
    void SaveChildren(SaveLoadSystem& system) override {
        for (TestEntity* child : children) {
            system.SaveEntity(child);
        }
    }
    void LoadChildren(SaveLoadSystem& system) override {
        for (TestEntity* child : children) {
            system.LoadEntity(child);
        }
    }

    Fields fields;
    std::vector<TestEntity*> children;
    Bytes raw;           // when set, written in place of the fields
    bool empty = false;  // writes and reads nothing
    int loadCalls = 0;
};

// An image sealed with the one-byte-at-a-time definitions, independent of the system's fast pass.
Bytes sealBytewise(Bytes plain) {
    const uint32_t sum = save_checksumBytewise(plain.data(), plain.size());
    for (int i = 0; i < 4; ++i) {
        plain.push_back(static_cast<uint8_t>(sum >> (8 * i)));
    }
    save_scrambleBytewise(plain.data(), plain.size());
    return plain;
}

void putU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

void putName(Bytes& b, const std::string& name) {
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
}

Bytes header(uint32_t version, uint32_t count) {
    Bytes b;
    putU32(b, version);
    putU32(b, count);
    return b;
}

// The record names of a closed image, in file order.
std::vector<std::string> recordNames(Bytes image) {
    std::vector<std::string> names;
    if (!save_openImage(image.data(), image.size())) {
        return names;
    }
    aPayloadReader in(image.data(), image.size() - 4);
    in.readUInt();
    for (uint32_t n = in.readUInt(); n > 0 && in.ok(); --n) {
        names.push_back(in.readString());
        in.skip(in.readUInt());
    }
    return names;
}

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class LogCapture {
public:
    LogCapture() { log_setCapture(&text); }
    ~LogCapture() { log_setCapture(nullptr); }
    bool has(const std::string& part) const { return text.find(part) != std::string::npos; }
    std::string text;
};

class TempFolder {
public:
    TempFolder() {
        path = fs::temp_directory_path() / ("zentha_save_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(path)) {
            names.push_back(e.path().filename().string());
        }
        return names;
    }
    fs::path path;
};

Bytes saveToImage(TestEntity& root, uint32_t version = 4170) {
    SaveLoadSystem sls;
    sls.BeginSave("memory", version);
    sls.SaveEntity(&root);
    Bytes image;
    EXPECT_TRUE(sls.End(image));
    return image;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TEST(SaveLoad, RoundTripKeepsEveryFieldKindAndWritesChildrenFirst) {
    TestEntity a1("A1", sampleFields(1)), a("A", sampleFields(2)), b("B", sampleFields(3)), r("R", sampleFields(4));
    a.children = {&a1};
    r.children = {&a, &b};
    TestEntity silent("Silent");
    silent.empty = true;
    r.children.push_back(&silent);

    const Bytes image = saveToImage(r);
    EXPECT_EQ(recordNames(image), (std::vector<std::string>{"A1", "A", "B", "Silent", "R"}));

    TestEntity la1("A1"), la("A"), lb("B"), lr("R"), lsilent("Silent");
    lsilent.empty = true;
    la.children = {&la1};
    lr.children = {&la, &lb, &lsilent};
    SaveLoadSystem sls;
    ASSERT_TRUE(sls.BeginLoad(image.data(), image.size(), 4170));
    EXPECT_TRUE(sls.LoadEntity(&lr));
    EXPECT_TRUE(sls.End());
    EXPECT_EQ(la1.fields, a1.fields);
    EXPECT_EQ(la.fields, a.fields);
    EXPECT_EQ(lb.fields, b.fields);
    EXPECT_EQ(lr.fields, r.fields);
    EXPECT_EQ(lr.fields.wide.size(), 10u);  // the emoji is two UTF-16 units
    EXPECT_EQ(lsilent.loadCalls, 1);        // a record of length 0 is still read
    // After End nothing is found any more.
    EXPECT_FALSE(sls.LoadEntity(&lb));
}

TEST(SaveLoad, WideTextIsStoredAsLittleEndianUtf16Units) {
    aPayloadWriter out;
    out.writeWString(u"A\u0416\U0001F600");
    const Bytes expected = {0x41, 0x00, 0x16, 0x04, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0x00};
    ASSERT_EQ(out.position(), expected.size());
    EXPECT_EQ(Bytes(out.data(), out.data() + out.position()), expected);
}

TEST(SaveLoad, EmptyRecordHasLengthZero) {
    TestEntity e("E");
    e.empty = true;
    Bytes image = saveToImage(e);
    ASSERT_TRUE(save_openImage(image.data(), image.size()));
    // version, count 1, "E\0", length 0, checksum
    ASSERT_EQ(image.size(), 8u + 2u + 4u + 4u);
    EXPECT_EQ(image[4], 1);
    EXPECT_EQ(Bytes(image.begin() + 10, image.begin() + 14), Bytes(4, 0));
}

TEST(SaveLoad, FastSealMatchesTheBytewiseDefinition) {
    a_srand(77);
    // The widest blocks the CPU has, 16-byte blocks, and the plain loop.
    for (size_t width : {0u, 16u, 1u}) {
        save_limitBlockWidth(width);
        for (size_t size : {4u, 5u, 11u, 12u, 19u, 20u, 35u, 36u, 257u, 4096u + 4u, 4096u + 13u, 70001u}) {
            SCOPED_TRACE("width " + std::to_string(width) + ", size " + std::to_string(size));
            Bytes data(size);
            for (uint8_t& b : data) {
                b = static_cast<uint8_t>(a_rand());
            }
            Bytes fast = data;
            save_sealImage(fast.data(), fast.size());
            const Bytes plain(data.begin(), data.end() - 4);
            EXPECT_EQ(fast, sealBytewise(plain));
            EXPECT_TRUE(save_openImage(fast.data(), fast.size()));
            EXPECT_TRUE(std::equal(plain.begin(), plain.end(), fast.begin()));
        }
    }
    save_limitBlockWidth(0);
}

// One table of whole files, each given as its plain bytes and closed with the bytewise definitions.
TEST(SaveLoad, WholeFileChecks) {
    TestEntity probe("x");
    Bytes twoSameName = header(4170, 2);
    putName(twoSameName, "x");
    putU32(twoSameName, 4);
    putU32(twoSameName, 0);
    putName(twoSameName, "x");
    putU32(twoSameName, 4);
    putU32(twoSameName, 0xFFFFFFFF);

    Bytes oneRecord = header(4170, 1);
    putName(oneRecord, "x");
    putU32(oneRecord, 4);
    putU32(oneRecord, 0x04030201);
    Bytes changedPayload = sealBytewise(oneRecord);
    changedPayload[8 + 2 + 4 + 1] ^= 0x01;  // the payload's second byte, scrambled

    struct Case {
        const char* what;
        Bytes image;  // already scrambled
        int32_t expected;
        bool loads;
    };
    Bytes emptyImage = {0x4A, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x6A, 0x00, 0x00, 0x00};
    save_scrambleBytewise(emptyImage.data(), emptyImage.size());
    Bytes eleven = emptyImage;
    eleven.pop_back();
    const Case cases[] = {
        {"no records", emptyImage, 4170, true},
        {"11 bytes", eleven, SaveLoadSystem::ANY_VERSION, false},
        {"any version accepts 2", sealBytewise(header(2, 0)), SaveLoadSystem::ANY_VERSION, true},
        {"4170 refuses 2", sealBytewise(header(2, 0)), 4170, false},
        {"one record", sealBytewise(oneRecord), 4170, true},
        {"one changed payload byte", changedPayload, 4170, false},
        {"two records of one name", sealBytewise(twoSameName), 4170, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        SaveLoadSystem sls;
        EXPECT_EQ(sls.BeginLoad(c.image.data(), c.image.size(), c.expected, "case.save"), c.loads);
        EXPECT_EQ(log.has("SaveLoadSystem: file \"case.save\" load failed!"), !c.loads);
        EXPECT_EQ(sls.GetMode(), c.loads ? SaveLoadSystem::MODE_LOADING : SaveLoadSystem::MODE_IDLE);
        if (std::string(c.what) == "no records") {
            EXPECT_FALSE(sls.LoadEntity(&probe));
        }
    }

    // Of two records with one name the first is read: its payload is four zero bytes.
    class Raw : public SaveLoadEntity {
    public:
        Raw() : SaveLoadEntity("x") {}
        aPayloadReader& LoadSelf(SaveLoadSystem&, aPayloadReader& in) override {
            value = in.readUInt();
            return in;
        }
        aPayloadWriter& SaveSelf(SaveLoadSystem&, aPayloadWriter& out) override { return out; }
        uint32_t value = 7;
    } raw;
    const Bytes image = sealBytewise(twoSameName);
    SaveLoadSystem sls;
    ASSERT_TRUE(sls.BeginLoad(image.data(), image.size(), 4170));
    EXPECT_TRUE(sls.LoadEntity(&raw));
    EXPECT_EQ(raw.value, 0u);
}

// Every record is found by its name whatever the order of the loads: many names, some the start
// of others, the empty one among them; a name not in the file finds nothing.
TEST(SaveLoad, RecordsAreFoundByNameInAnyOrder) {
    std::vector<std::string> names = {"", "a", "ab", "abc", "b"};
    for (int i = 0; i < 300; ++i) {
        names.push_back("record_" + std::to_string(i));
    }
    std::vector<TestEntity> saved, loaded;
    for (size_t i = 0; i < names.size(); ++i) {
        Fields f;
        f.number = static_cast<int32_t>(i) + 1;
        saved.emplace_back(names[i], f);
        loaded.emplace_back(names[i]);
    }
    TestEntity root("root");
    for (TestEntity& e : saved) {
        root.children.push_back(&e);
    }
    const Bytes image = saveToImage(root);

    SaveLoadSystem sls;
    ASSERT_TRUE(sls.BeginLoad(image.data(), image.size(), 4170));
    for (size_t i = loaded.size(); i-- > 0;) {
        EXPECT_TRUE(sls.LoadEntity(&loaded[i])) << names[i];
        EXPECT_EQ(loaded[i].fields.number, static_cast<int32_t>(i) + 1) << names[i];
    }
    for (const char* missing : {"abcd", "record_300", "record_", "c"}) {
        TestEntity probe(missing);
        EXPECT_FALSE(sls.LoadEntity(&probe)) << missing;
        EXPECT_EQ(probe.loadCalls, 0) << missing;
    }
}

// Records whose framing is damaged, re-checksummed so that the framing checks are reached.
TEST(SaveLoad, DamagedFramingFailsTheLoad) {
    auto withRecord = [](uint32_t count, const std::string& name, uint32_t length, size_t payloadBytes) {
        Bytes b = header(4170, count);
        putName(b, name);
        putU32(b, length);
        b.insert(b.end(), payloadBytes, 0x11);
        return b;
    };
    Bytes nameWithoutZero = header(4170, 1);
    for (const char c : std::string("abcdefgh")) {
        nameWithoutZero.push_back(static_cast<uint8_t>(c));
    }
    Bytes hugeCount = withRecord(1, "a", 0, 0);
    hugeCount[4] = hugeCount[5] = hugeCount[6] = hugeCount[7] = 0xFF;

    struct Case {
        const char* what;
        Bytes plain;
    };
    const Case cases[] = {
        {"name without its zero byte", nameWithoutZero},
        {"length 0xFFFFFFFF", withRecord(1, "a", 0xFFFFFFFF, 16)},
        {"length one byte past the checksum", withRecord(1, "a", 17, 16)},
        {"count 0xFFFFFFFF", hugeCount},
        {"a second record cut in its length", [] {
             Bytes b = header(4170, 2);
             putName(b, "a");
             putU32(b, 0);
             putName(b, "b");
             b.push_back(1);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        const Bytes image = sealBytewise(c.plain);
        SaveLoadSystem sls;
        EXPECT_FALSE(sls.BeginLoad(image.data(), image.size(), 4170, "bad.save"));
        EXPECT_TRUE(log.has("SaveLoadSystem: file \"bad.save\" load failed!"));
        EXPECT_EQ(sls.GetMode(), SaveLoadSystem::MODE_IDLE);
    }
    // The limit cases themselves load: a record that ends exactly at the checksum.
    const Bytes exact = sealBytewise(withRecord(1, "a", 16, 16));
    SaveLoadSystem sls;
    EXPECT_TRUE(sls.BeginLoad(exact.data(), exact.size(), 4170));
}

// A damaged payload fails only its own record; the entity keeps its state and its siblings load.
TEST(SaveLoad, DamagedPayloadFailsOnlyItsRecord) {
    aPayloadWriter unterminated;
    unterminated.writeFlag(true);
    unterminated.writeInt(1);
    unterminated.writeUInt(2);
    unterminated.writeFloat(3.0f);
    unterminated.writeBytes("abc", 3);  // a string whose end lies outside the record

    aPayloadWriter hugeList;
    hugeList.writeFlag(true);
    hugeList.writeInt(1);
    hugeList.writeUInt(2);
    hugeList.writeFloat(3.0f);
    hugeList.writeString("x");
    hugeList.writeString("");
    hugeList.writeWString(u"w");
    hugeList.writeWString(u"");
    hugeList.writeUInt(0x7FFFFFFF);  // the list of numbers
    hugeList.writeBytes("\1\0\0\0\2\0\0\0", 8);

    for (const aPayloadWriter* payload : {&unterminated, &hugeList}) {
        TestEntity left("left", sampleFields(5)), bad("bad"), right("right", sampleFields(6)), root("root");
        bad.raw.assign(payload->data(), payload->data() + payload->position());
        root.children = {&left, &bad, &right};
        const Bytes image = saveToImage(root);

        TestEntity lleft("left"), lbad("bad", sampleFields(9)), lright("right"), lroot("root");
        lroot.children = {&lleft, &lbad, &lright};
        LogCapture log;
        SaveLoadSystem sls;
        ASSERT_TRUE(sls.BeginLoad(image.data(), image.size(), 4170));
        EXPECT_TRUE(sls.LoadEntity(&lleft));
        EXPECT_FALSE(sls.LoadEntity(&lbad));
        EXPECT_TRUE(sls.LoadEntity(&lright));
        // The refused record is counted; a missing one is not.
        TestEntity missing("missing");
        EXPECT_FALSE(sls.LoadEntity(&missing));
        EXPECT_EQ(sls.GetRefusedCount(), 1u);
        EXPECT_TRUE(log.has("SaveLoadSystem: record \"bad\" damaged!"));
        EXPECT_EQ(lbad.fields, sampleFields(9));
        EXPECT_EQ(lleft.fields, left.fields);
        EXPECT_EQ(lright.fields, right.fields);
    }
}

TEST(SaveLoad, FailedReaderGivesNeutralValuesAndCountsAreBounded) {
    const uint8_t data[] = {3, 0, 0, 0, 1, 2, 3, 'a'};
    {
        aPayloadReader in(data, sizeof(data));
        EXPECT_EQ(in.readCount(1), 3u);  // 4 bytes left: three single bytes fit
    }
    {
        aPayloadReader in(data, sizeof(data));
        EXPECT_EQ(in.readCount(2), 0u);  // three 2-byte elements do not
        EXPECT_FALSE(in.ok());
        // Every later read is neutral, even where the bytes would be there.
        EXPECT_EQ(in.readByte(), 0);
        EXPECT_EQ(in.readUInt(), 0u);
        EXPECT_EQ(in.readFloat(), 0.0f);
        EXPECT_EQ(in.readString(), "");
        EXPECT_EQ(in.readWString(), u"");
        std::u16string held = u"kept from before";
        in.readWString(held);
        EXPECT_EQ(held, u"");  // a failed read into a held string empties it too
        EXPECT_EQ(in.readCount(1), 0u);
    }
    {
        // A wide string whose terminator would straddle the end.
        const uint8_t odd[] = {'a', 0, 0};
        aPayloadReader in(odd + 1, 2);
        EXPECT_EQ(in.readWString(), u"");
        EXPECT_TRUE(in.ok());
        aPayloadReader cut(odd, 3);
        cut.readWString();
        EXPECT_FALSE(cut.ok());
    }
}

TEST(SaveLoad, BlockCursorEndsAtItsSizeAndPassesTheOuterOneOver) {
    const uint8_t data[] = {2, 1, 0, 0, 0, 7, 9};
    aPayloadReader in(data, sizeof(data));
    EXPECT_EQ(in.readByte(), 2);
    aPayloadReader block = in.readBlock(2);
    EXPECT_TRUE(block.ok());
    EXPECT_EQ(in.position(), 3u);
    EXPECT_EQ(block.readByte(), 1);
    EXPECT_EQ(block.readUInt(), 0u);  // would run past the block's end, though the outer bytes are there
    EXPECT_FALSE(block.ok());
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.readByte(), 0);
    // Longer than what is left: both fail, and the outer cursor stays failed.
    aPayloadReader tooLong = in.readBlock(4);
    EXPECT_FALSE(tooLong.ok());
    EXPECT_EQ(tooLong.readByte(), 0);
    EXPECT_FALSE(in.ok());
    EXPECT_EQ(in.readByte(), 0);
    // An empty block at the end is a good, empty cursor.
    aPayloadReader end(data, sizeof(data));
    end.skip(sizeof(data));
    aPayloadReader empty = end.readBlock(0);
    EXPECT_TRUE(empty.ok());
    EXPECT_TRUE(empty.atEnd());
    EXPECT_TRUE(end.ok());
}

TEST(SaveLoad, ReaderWithoutDataFailsItsStrings) {
    aPayloadReader none;
    EXPECT_EQ(none.readString(), "");
    EXPECT_FALSE(none.ok());
    aPayloadReader null(nullptr, 16);  // a size without data counts as no data
    std::string room = "x", item = "y";
    null.readItemRef(room, item);
    EXPECT_EQ(room, "");
    EXPECT_EQ(item, "");
    EXPECT_FALSE(null.ok());
    // At the end of real data the string fails the same way.
    const uint8_t one[] = {'a', 0};
    aPayloadReader end(one, sizeof(one));
    EXPECT_EQ(end.readString(), "a");
    EXPECT_TRUE(end.ok());
    EXPECT_EQ(end.readString(), "");
    EXPECT_FALSE(end.ok());
}

TEST(SaveLoad, StringViewsPointIntoTheDataAndFailLikeStrings) {
    const uint8_t data[] = {'a', 'b', 0, 0, 'c'};
    aPayloadReader in(data, sizeof(data));
    const std::string_view ab = in.readStringView();
    EXPECT_EQ(ab, "ab");
    EXPECT_EQ(static_cast<const void*>(ab.data()), static_cast<const void*>(data));
    EXPECT_EQ(in.readStringView(), "");
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.readStringView(), "");  // "c" has no terminator
    EXPECT_FALSE(in.ok());
    EXPECT_EQ(in.position(), 4u);  // a failed string passes over nothing
    aPayloadReader none;
    EXPECT_EQ(none.readStringView(), "");
    EXPECT_FALSE(none.ok());
}

// The text ends at its first zero byte whatever its length, its place in the data and its bytes (the
// ones a word-wise search may take for a zero beside it included); without a zero it fails.
TEST(SaveLoad, StringViewsEndAtTheFirstZeroOfAnyLengthAndPlace) {
    const uint8_t fillers[] = {'a', 0x01, 0x80, 0xFF, 0x7F};
    for (uint8_t filler : fillers) {
        for (size_t lead = 0; lead < 8; ++lead) {
            for (size_t length = 0; length <= 150; ++length) {
                SCOPED_TRACE(testing::Message() << "filler " << int(filler) << ", lead " << lead
                                                << ", length " << length);
                Bytes data(lead, 'x');
                data.push_back(0);
                data.insert(data.end(), length, filler);
                const size_t textEnd = data.size();
                Bytes whole = data;
                whole.push_back(0);
                whole.push_back(0x80);
                whole.push_back(0);
                aPayloadReader in(whole.data(), whole.size());
                EXPECT_EQ(in.readStringView().size(), lead);
                const std::string_view text = in.readStringView();
                EXPECT_EQ(text, std::string(length, static_cast<char>(filler)));
                EXPECT_EQ(in.position(), textEnd + 1);
                EXPECT_TRUE(in.ok());

                aPayloadReader cut(data.data(), data.size());
                cut.readStringView();
                EXPECT_EQ(cut.readStringView(), "");
                EXPECT_FALSE(cut.ok());
                EXPECT_EQ(cut.position(), lead + 1);
            }
        }
    }
}

// A wide text ends at its first zero unit whatever its length and its place in the data, also where
// units with one zero byte stand side by side (a zero byte pair across two units is no terminator);
// without a zero unit it fails and passes over nothing.
TEST(SaveLoad, WideTextsEndAtTheFirstZeroUnitOfAnyLengthAndPlace) {
    const std::pair<char16_t, char16_t> fillers[] = {
        {u'a', u'b'}, {0x0100, 0x0001}, {0x0001, 0x0100}, {0x8000, 0x0080}, {0xFFFF, 0x7F7F}};
    for (const auto& [even, odd] : fillers) {
        for (size_t lead = 0; lead < 8; ++lead) {
            for (size_t length = 0; length <= 40; ++length) {
                SCOPED_TRACE(testing::Message() << "units " << int(even) << "/" << int(odd) << ", lead " << lead
                                                << ", length " << length);
                std::u16string expected;
                for (size_t i = 0; i < length; ++i) {
                    expected.push_back(i % 2 == 0 ? even : odd);
                }
                Bytes data(lead, 'x');
                for (char16_t unit : expected) {
                    data.push_back(static_cast<uint8_t>(unit));
                    data.push_back(static_cast<uint8_t>(unit >> 8));
                }
                const size_t textEnd = data.size();
                Bytes whole = data;
                whole.insert(whole.end(), {0, 0, 0x80, 0, 0x41, 0});

                aPayloadReader in(whole.data(), whole.size());
                in.skip(lead);
                EXPECT_EQ(in.readWString(), expected);
                EXPECT_EQ(in.position(), textEnd + 2);
                EXPECT_TRUE(in.ok());

                // The same units with a lone zero byte after them: no terminator.
                data.push_back(0);
                aPayloadReader cut(data.data(), data.size());
                cut.skip(lead);
                EXPECT_EQ(cut.readWString(), u"");
                EXPECT_FALSE(cut.ok());
                EXPECT_EQ(cut.position(), lead);
            }
        }
    }
}

// A text is written up to its first zero byte (what a reader would see of it), then its terminator.
TEST(SaveLoad, WrittenTextsEndAtTheirFirstZero) {
    for (size_t length = 0; length <= 150; ++length) {
        for (size_t zero : {size_t{0}, length / 2, length > 0 ? length - 1 : 0, length}) {
            SCOPED_TRACE(testing::Message() << "length " << length << ", zero at " << zero);
            std::string text(length, static_cast<char>(0x80));
            if (zero < length) text[zero] = '\0';
            aPayloadWriter out;
            out.writeString(text);
            Bytes expected(zero, 0x80);
            expected.push_back(0);
            EXPECT_EQ(Bytes(out.data(), out.data() + out.position()), expected);
        }
    }
}

// Bit flips, cuts and random counts over a valid image, each re-sealed so the readers are reached.
TEST(SaveLoad, MutatedImagesNeverCrash) {
    std::vector<TestEntity> nodes;
    nodes.reserve(8);
    for (int i = 0; i < 8; ++i) {
        nodes.emplace_back("n" + std::to_string(i), sampleFields(i));
    }
    nodes[0].children = {&nodes[1], &nodes[2], &nodes[3]};
    nodes[1].children = {&nodes[4], &nodes[5]};
    nodes[3].children = {&nodes[6], &nodes[7]};
    Bytes plain = saveToImage(nodes[0]);
    ASSERT_TRUE(save_openImage(plain.data(), plain.size()));
    plain.resize(plain.size() - 4);

    a_srand(12345);
    auto rnd = [] { return static_cast<uint32_t>(a_rand()) << 15 | static_cast<uint32_t>(a_rand()); };
    int loaded = 0;
    for (int iter = 0; iter < 3000; ++iter) {
        Bytes m = plain;
        const int kind = iter % 3;
        if (kind == 0) {
            for (int flips = 1 + static_cast<int>(rnd() % 4); flips > 0; --flips) {
                m[rnd() % m.size()] ^= static_cast<uint8_t>(1u << (rnd() % 8));
            }
        } else if (kind == 1) {
            m.resize(rnd() % m.size());
        } else {
            const size_t at = rnd() % (m.size() - 3);
            const uint32_t values[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, rnd(), rnd() % 64, 0};
            const uint32_t v = values[rnd() % 6];
            std::memcpy(m.data() + at, &v, 4);
        }
        const Bytes image = sealBytewise(m);
        LogCapture log;
        SaveLoadSystem sls;
        if (sls.BeginLoad(image.data(), image.size(), SaveLoadSystem::ANY_VERSION)) {
            ++loaded;
            std::vector<TestEntity> fresh;
            fresh.reserve(nodes.size());
            for (const TestEntity& n : nodes) {
                fresh.emplace_back(n.GetName());
            }
            for (TestEntity& n : fresh) {
                sls.LoadEntity(&n);
            }
        }
        sls.End();
    }
    EXPECT_GT(loaded, 100);  // the loop did reach the entity readers
}

TEST(SaveLoad, Modes) {
    TempFolder dir;
    const std::string path = (dir.path / "game.save").string();
    TestEntity e("e", sampleFields(1));
    {
        LogCapture log;
        SaveLoadSystem sls;
        EXPECT_EQ(sls.GetMode(), SaveLoadSystem::MODE_IDLE);
        sls.BeginSave(path.c_str(), 4170);
        EXPECT_FALSE(sls.LoadEntity(&e));
        EXPECT_TRUE(log.has("SaveLoadSystem: Error call to LoadEntity() in save progress!"));
        sls.SaveEntity(&e);
        EXPECT_TRUE(sls.End());
    }
    {
        LogCapture log;
        SaveLoadSystem sls;
        ASSERT_TRUE(sls.BeginLoad(path.c_str(), 4170));
        sls.SaveEntity(&e);
        EXPECT_TRUE(log.has("SaveLoadSystem: Error call to SaveEntity() in load progress!"));
        EXPECT_TRUE(sls.End());
    }
    // A failed load after BeginSave leaves the system idle: nothing is written afterwards.
    {
        LogCapture log;
        const std::string other = (dir.path / "other.save").string();
        SaveLoadSystem sls;
        sls.BeginSave(other.c_str(), 4170);
        sls.SaveEntity(&e);
        EXPECT_FALSE(sls.BeginLoad((dir.path / "missing.save").string().c_str(), 4170));
        EXPECT_EQ(sls.GetMode(), SaveLoadSystem::MODE_IDLE);
        sls.SaveEntity(&e);
        sls.End();
        EXPECT_FALSE(fs::exists(other));
        EXPECT_FALSE(sls.LoadEntity(&e));
    }
}

namespace {

platform::FileWriteStep g_failAt;
bool failAtStep(platform::FileWriteStep step) {
    return step == g_failAt;
}

// Writes a record of `payload` bytes, so that the image is payload + 22 bytes long.
bool saveBlob(const std::string& path, size_t payload, uint8_t fill) {
    TestEntity blob("blob");
    blob.raw.assign(payload, fill);
    SaveLoadSystem sls;
    sls.BeginSave(path.c_str(), 4170);
    sls.SaveEntity(&blob);
    return sls.End();
}

// The expected reason with "%" standing for the target's path and "XXXXXX" for the six letters or
// digits of the temporary's name as the log line shows them after the text before them.
std::string failReason(std::string reason, const std::string& path, const std::string& log) {
    const std::size_t percent = reason.find('%');
    if (percent != std::string::npos) reason.replace(percent, 1, path);
    const std::size_t x = reason.find("XXXXXX");
    const std::size_t at = x != std::string::npos ? log.find(reason.substr(0, x)) : std::string::npos;
    if (at != std::string::npos && at + x + 6 <= log.size()) reason.replace(x, 6, log.substr(at + x, 6));
    return reason;
}

}  // namespace

// Every failure keeps the old file and logs why: the step, the file and the system's error text.
TEST(SaveLoad, SafeSaveKeepsTheOldFileOnEveryFailure) {
    constexpr size_t overhead = 8 + 5 + 4 + 4;  // header, "blob\0", length, checksum
    const std::string io = std::strerror(EIO);
    struct Case {
        const char* what;
        std::optional<platform::FileWriteStep> failAt;
        size_t payload;
        std::string reason;  // after "save failed! " in the log line
    };
    const Case cases[] = {
        {"write fails", platform::FileWriteStep::Write, 1000, "writing \"%.zentha-tmp-XXXXXX\": " + io},
        {"flush fails", platform::FileWriteStep::Flush, 1000, "flushing \"%.zentha-tmp-XXXXXX\": " + io},
        {"close fails", platform::FileWriteStep::Close, 1000, "closing \"%.zentha-tmp-XXXXXX\": " + io},
        {"rename fails", platform::FileWriteStep::Rename, 1000, "renaming over \"%\": " + io},
        {"image of 10,000,001 bytes", std::nullopt, SaveLoadSystem::IMAGE_LIMIT + 1 - overhead,
         "the image is larger than the limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const fs::path path = dir.path / "game.save";
        ASSERT_TRUE(saveBlob(path.string(), 50, 0x33));
        const Bytes old = readFile(path);
        if (c.failAt) {
            g_failAt = *c.failAt;
            platform::setFileWriteFailHook(failAtStep);
        }
        LogCapture log;
        EXPECT_FALSE(saveBlob(path.string(), c.payload, 0x44));
        platform::setFileWriteFailHook(nullptr);
        EXPECT_TRUE(log.has("SaveLoadSystem: file \"" + path.string() + "\" save failed! " +
                            failReason(c.reason, path.string(), log.text)))
            << log.text;
        EXPECT_EQ(readFile(path), old);
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"game.save"});
    }
    // A folder standing where the file should go: the rename fails for real.
    {
        TempFolder dir;
        const fs::path path = dir.path / "game.save";
        fs::create_directories(path / "inside");
        LogCapture log;
        EXPECT_FALSE(saveBlob(path.string(), 10, 1));
        EXPECT_TRUE(log.has("save failed! renaming over \"" + path.string() + "\": " + std::strerror(EISDIR)))
            << log.text;
        EXPECT_TRUE(fs::is_directory(path / "inside"));
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"game.save"});
    }
    // Exactly at the limit the save is written, and it loads back.
    {
        TempFolder dir;
        const fs::path path = dir.path / "game.save";
        ASSERT_TRUE(saveBlob(path.string(), SaveLoadSystem::IMAGE_LIMIT - overhead, 0x55));
        EXPECT_EQ(fs::file_size(path), SaveLoadSystem::IMAGE_LIMIT);
        SaveLoadSystem sls;
        EXPECT_TRUE(sls.BeginLoad(path.string().c_str(), 4170));
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"game.save"});
    }
}

// A save written by an earlier build: the scramble constants and the encoding must never change.
TEST(SaveLoad, GoldenImageLoadsAndIsReproduced) {
    TestEntity child("child", sampleFields(1)), root("root", sampleFields(2));
    root.children = {&child};
    const std::string golden = std::string(ZENTHA_TEST_DATA) + "/save/golden.save";
    const Bytes stored = readFile(golden);
    ASSERT_FALSE(stored.empty()) << golden;

    TestEntity lchild("child"), lroot("root");
    lroot.children = {&lchild};
    SaveLoadSystem sls;
    ASSERT_TRUE(sls.BeginLoad(golden.c_str(), 4170));
    EXPECT_TRUE(sls.LoadEntity(&lroot));
    EXPECT_EQ(lchild.fields, child.fields);
    EXPECT_EQ(lroot.fields, root.fields);
    EXPECT_EQ(saveToImage(root), stored);
}
