/*
 * These tests check CStableSortedMap, with string keys, int values and a transparent comparison,
 * against std::map. Adding through operator[], try_emplace and emplace_hint must give the same
 * entries in key order. An entry's address must stay the same as more keys arrive and when the map
 * is moved, and a copy must be independent of its source. Lookups of absent and present keys are
 * checked. Finally, a personage's item records are iterated in room-then-item order and found by a
 * CItemKeyLess::Ref of two names.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Personages/CPersonage.h"
#include "Personages/CStableSortedMap.h"

namespace {

using Map = CStableSortedMap<std::string, int, std::less<>>;

// Flattens either map into pairs in iteration order, so the two can be compared with one
// EXPECT_EQ.
std::vector<std::pair<std::string, int>> contents(const Map& map) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& [key, value] : map) out.emplace_back(key, value);
    return out;
}

std::vector<std::pair<std::string, int>> contents(const std::map<std::string, int>& map) {
    return {map.begin(), map.end()};
}

}  // namespace

// Random additions through every way in, each checked against the standard ordered map: the same
// entries in the same order, and every entry where it was when it was added.
TEST(StableSortedMap, KeepsKeyOrderAndEntryAddressesLikeAnOrderedMap) {
    // The fixed seed makes every run the same. Drawing 600 keys from at most 150 forces repeats,
    // so each way of adding also meets keys that are already present.
    std::mt19937 rnd(7);
    Map map;
    std::map<std::string, int> model;
    std::map<std::string, const int*> addresses;
    for (int step = 0; step < 600; ++step) {
        const std::string key = "k" + std::to_string(rnd() % 150);
        const int value = static_cast<int>(rnd() % 1000);
        // The three ways of adding take turns, one per step.
        switch (step % 3) {
        case 0:
            map[key] = value;
            model[key] = value;
            break;
        case 1: {
            // For a present key both must report no insertion and keep the old value.
            const auto [it, fresh] = map.try_emplace(key, value);
            const auto [mit, mfresh] = model.try_emplace(key, value);
            EXPECT_EQ(fresh, mfresh);
            EXPECT_EQ(it->second, mit->second);
            break;
        }
        default: {
            // Hints right, wrong and at either end.
            const auto hint = map.begin() + static_cast<std::ptrdiff_t>(rnd() % (map.size() + 1));
            const auto it = map.emplace_hint(hint, key, value);
            // The model uses try_emplace because emplace_hint leaves a present entry's value
            // unchanged, as the lookup test checks with "d".
            model.try_emplace(key, value);
            EXPECT_EQ(it->first, key);
            EXPECT_EQ(it->second, model[key]);
        }
        }
        // The first address seen for a key is recorded. For example, a key added at step 3 and met
        // again at step 40 must be at the same address, despite the insertions in between.
        const int* at = &map.find(key)->second;
        const auto known = addresses.try_emplace(key, at).first;
        EXPECT_EQ(known->second, at) << key;
    }
    EXPECT_EQ(contents(map), contents(model));
    for (const auto& [key, at] : addresses) EXPECT_EQ(&map.at(key), at);
}

TEST(StableSortedMap, LookupsFindPresentKeysOnly) {
    Map map;
    for (const char* key : {"b", "d", "f"}) map[key] = key[0];
    const Map& view = map;
    struct Case {
        std::string_view key;
        bool present;
        std::string_view lowerBound;  // empty: the end
    };
    // "" sorts before "b", so its lower bound is "b"; "g" sorts past "f", so its lower bound is
    // the end.
    const Case cases[] = {{"a", false, "b"}, {"b", true, "b"}, {"c", false, "d"},
                          {"f", true, "f"},  {"g", false, ""}, {"", false, "b"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(view.count(c.key), c.present ? 1u : 0u);
        EXPECT_EQ(view.contains(c.key), c.present);
        EXPECT_EQ(view.find(c.key) != view.end(), c.present);
        const auto lb = view.lower_bound(c.key);
        EXPECT_EQ(lb == view.end() ? std::string_view() : std::string_view(lb->first), c.lowerBound);
        if (c.present) {
            // Each value is its key's first character, so at("b") gives 'b'.
            EXPECT_EQ(view.at(std::string(c.key)), c.key[0]);
        } else {
            EXPECT_THROW(view.at(std::string(c.key)), std::out_of_range);
        }
    }
    EXPECT_EQ(map.size(), 3u);  // no lookup added anything
    // A present key is neither replaced nor rebuilt.
    EXPECT_FALSE(map.try_emplace("d", 0).second);
    // A present key keeps its value 'd' rather than taking the 0 offered.
    EXPECT_EQ(map.emplace_hint(map.end(), "d", 0)->second, 'd');
    EXPECT_EQ(map["d"], 'd');
}

TEST(StableSortedMap, CopiesAreDeepAndMovesKeepTheEntries) {
    Map map;
    map["a"] = 1;
    map["b"] = 2;
    Map copy = map;
    copy["a"] = 10;
    copy["c"] = 30;
    EXPECT_EQ(contents(map), (std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", 2}}));
    // The address is taken before the move, and the moved-to map must hold "b" at the same place.
    const int* b = &copy.at("b");
    Map moved = std::move(copy);
    EXPECT_EQ(&moved.at("b"), b);
    EXPECT_EQ(contents(moved), (std::vector<std::pair<std::string, int>>{{"a", 10}, {"b", 2}, {"c", 30}}));
    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.begin(), moved.end());
}

// The personage's item records are found from a key or from its two names, in room then item order.
TEST(StableSortedMap, PersonageItemRecordsOrderByRoomThenItem) {
    CPersonage p("Anna");
    auto& items = p.GetItemInfos();
    for (const auto& [room, item] : {std::pair{"hall", "Lamp"}, {"attic", "Zip"}, {"hall", "Key"}, {"attic", "Box"}}) {
        // The records are added out of order: hall before attic, and Lamp before Key.
        items[CItemKey(room, item)].about = std::string(room) + ":" + item;
    }
    std::string order;
    for (const auto& [key, info] : items) order += info.about + " ";
    EXPECT_EQ(order, "attic:Box attic:Zip hall:Key hall:Lamp ");
    // The record is found from a Ref holding the room and item names, with no CItemKey built.
    const auto it = items.find(CItemKeyLess::Ref{"hall", "Key"});
    ASSERT_NE(it, items.end());
    EXPECT_EQ(it->second.about, "hall:Key");
    // An item name present only in another room, Box in attic, is not found under hall.
    EXPECT_EQ(items.find(CItemKeyLess::Ref{"hall", "Box"}), items.end());
    EXPECT_TRUE(p.HasItemInfo(CItemKey("attic", "Zip")));
}
