/*
 * Checks CItemKey. The text "room:item" is split at its first colon, and a text without a colon
 * has an empty room. The written form always carries a colon and parses back to an equal key. Keys
 * order by room before item. SaveStringList writes a four-byte count, low byte first, followed by
 * the bytes of each string ending in a zero byte.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/CItemKey.h"
#include "util/a_payload.h"

TEST(ItemKey, ParsesAndWritesKeyTexts) {
    struct Case {
        const char* text;
        const char* room;
        const char* item;
        const char* written;
    };
    // "a:b:c" keeps "b:c" as the item. The empty text gives two empty names, written as a lone
    // colon.
    const Case cases[] = {
        {"kitchen:knife", "kitchen", "knife", "kitchen:knife"},
        {"knife", "", "knife", ":knife"},
        {"a:b:c", "a", "b:c", "a:b:c"},
        {":knife", "", "knife", ":knife"},
        {"", "", "", ":"},
    };
    for (const Case& c : cases) {
        const CItemKey key(std::string(c.text));
        EXPECT_EQ(key.GetRoomName(), c.room) << c.text;
        EXPECT_EQ(key.GetItemName(), c.item) << c.text;
        EXPECT_EQ(key.ToString(), c.written) << c.text;
        // The written text names the same item again.
        EXPECT_TRUE(CItemKey(key.ToString()) == key) << c.text;
    }
    EXPECT_TRUE(CItemKey("kitchen", "knife") == CItemKey(std::string("kitchen:knife")));
    EXPECT_FALSE(CItemKey("kitchen", "knife") == CItemKey("hall", "knife"));
}

TEST(ItemKey, OrdersByRoomFirst) {
    // Every attic key sorts before every barn key, whatever the item names, empty names included.
    const std::vector<CItemKey> attic = {{"attic", "zebra"}, {"attic", "a"}, {"attic", ""}};
    const std::vector<CItemKey> barn = {{"barn", "a"}, {"barn", ""}, {"barn", "zzz"}};
    for (const CItemKey& a : attic) {
        for (const CItemKey& b : barn) {
            EXPECT_TRUE(a < b) << a.ToString() << " " << b.ToString();
            EXPECT_FALSE(b < a) << a.ToString() << " " << b.ToString();
        }
    }
    EXPECT_TRUE(CItemKey("attic", "a") < CItemKey("attic", "b"));
    EXPECT_FALSE(CItemKey("attic", "a") < CItemKey("attic", "a"));
}

TEST(ItemKey, SaveStringListWritesCountAndTerminatedStrings) {
    struct Case {
        std::vector<std::string> list;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {{}, {0, 0, 0, 0}},
        {{"a", "bc"}, {0x02, 0, 0, 0, 0x61, 0x00, 0x62, 0x63, 0x00}},
    };
    for (const Case& c : cases) {
        aPayloadWriter out;
        SaveStringList(out, c.list);
        ASSERT_TRUE(out.ok());
        EXPECT_EQ(std::vector<uint8_t>(out.data(), out.data() + out.position()), c.bytes);
    }
}
