/*
 * Keeps a find line: its items, how many are not yet done and whether it is visible, and saves and
 * loads it together with lists of lines. Note marks an action on the last unpicked item of a name
 * and counts remaining down only when that item becomes done. Loading builds the new state apart
 * and assigns it only when the reader is still ok, so a failed load leaves the line or the list as
 * it was.
 */
#include "CFindItemsGroup.h"

#include <algorithm>

#include "util/a_payload.h"

namespace {
// The fewest bytes a saved item or line takes: empty name, then its fixed fields.
constexpr size_t kMinItemBlock = 1 + 4 + 3;
// A name length byte, two bytes of remaining, the visible byte and a four-byte count. Each size is
// passed to readCount as the least one saved entry takes.
constexpr size_t kMinGroupBlock = 1 + 2 + 1 + 4;
}  // namespace

CFindItemsGroup::CFindItemsGroup(const std::string& itemName, int32_t itemType, bool initiallyVisibleFlag)
    : name(itemName), items{CFindItem(itemName, itemType)}, remaining(1),
      initiallyVisible(initiallyVisibleFlag ? 1 : 0), visible(initiallyVisible) {}

void CFindItemsGroup::AddItem(const std::string& itemName, int32_t itemType) {
    items.emplace_back(itemName, itemType);
    ++remaining;
}

const std::string& CFindItemsGroup::GetName() const {
    static const std::string empty;
    if (!name.empty()) return name;
    // With no name of its own, the line takes its first item's name; the static empty string gives
    // a reference that outlives the call.
    return items.empty() ? empty : items.front().name;
}

void CFindItemsGroup::Reset() {
    for (CFindItem& item : items) item.Reset();
    remaining = static_cast<int16_t>(items.size());
    visible = initiallyVisible;
}

CFindItem* CFindItemsGroup::FindItem(std::string_view itemName) {
    // Searched from the back and past picked items, so of two items with one name, the later
    // unpicked one is marked.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (it->picked == 0 && it->name == itemName) return &*it;
    }
    return nullptr;
}

bool CFindItemsGroup::Note(std::string_view itemName, int32_t action) {
    CFindItem* item = FindItem(itemName);
    if (item == nullptr || item->IsDone()) return false;
    switch (action) {
    case CFindItem::TYPE_PICK: item->picked = 1; break;
    case CFindItem::TYPE_CLICK: item->clicked = 1; break;
    // Any action other than pick or click marks a use.
    default: item->used = 1; break;
    }
    // remaining drops only on the action that makes the item done; clicking a TYPE_USE item, for
    // example, sets clicked and returns false.
    if (!item->IsDone()) return false;
    --remaining;
    return true;
}

void CFindItemsGroup::SaveSelf(aPayloadWriter& out) const {
    out.writeString(name);
    uint8_t count[2];
    payload_putU16(count, static_cast<uint16_t>(remaining));
    out.writeBytes(count, sizeof count);
    out.writeByte(visible);
    out.writeCount(items.size());
    for (const CFindItem& item : items) item.SaveSelf(out);
}

void CFindItemsGroup::LoadSelf(aPayloadReader& in) {
    std::string n = in.readString();
    uint8_t count[2] = {0, 0};
    in.readBytes(count, sizeof count);
    const uint8_t v = in.readByte();
    // Starts from the current items, so entries beyond the current count begin at their defaults,
    // and the block overwrites the rest.
    std::vector<CFindItem> loaded = items;
    loaded.resize(in.readCount(kMinItemBlock));
    for (CFindItem& item : loaded) item.LoadSelf(in);
    if (!in.ok()) return;
    name = std::move(n);
    remaining = static_cast<int16_t>(payload_getU16(count));
    visible = v;
    items = std::move(loaded);
}

void SaveFindGroups(aPayloadWriter& out, const std::vector<CFindItemsGroup>& list) {
    out.writeCount(list.size());
    for (const CFindItemsGroup& group : list) group.SaveSelf(out);
}

bool LoadFindGroups(aPayloadReader& in, std::vector<CFindItemsGroup>& list) {
    const uint32_t count = in.readCount(kMinGroupBlock);
    if (!in.ok()) return false;
    // Keeps up to count of the current groups as a base, then grows or shrinks the list to the
    // saved count.
    std::vector<CFindItemsGroup> loaded(list.begin(), list.begin() + std::min<size_t>(count, list.size()));
    loaded.resize(count);
    for (CFindItemsGroup& group : loaded) group.LoadSelf(in);
    if (!in.ok()) return false;
    list = std::move(loaded);
    return true;
}
