#pragma once

#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "util/a_payload.h"

class CRoomsManager;
class CSpyItem;
class CSpyItemManager;

// Item references inside a room's record: the item name and then the room name, each closed by a
// zero byte, both empty for no item. Lists and maps of them (and of names) are a 32-bit count and
// the elements; maps in key order.
namespace itemrefs {

using ItemList = std::vector<CSpyItem*>;
using NameMap = std::map<std::string, std::string>;
using ItemMap = std::map<std::string, CSpyItem*>;

// Fewest bytes an element can take: an empty reference is two zero bytes, an empty name one.
inline constexpr std::size_t REF_MIN_SIZE = 2;

void WriteItemRef(aPayloadWriter& out, const CSpyItem* item);
template <class Range>
void WriteItemList(aPayloadWriter& out, const Range& items) {
    out.writeCount(items.size());
    for (const CSpyItem* item : items) WriteItemRef(out, item);
}
void WriteNameMap(aPayloadWriter& out, const NameMap& map);
void WriteItemMap(aPayloadWriter& out, const ItemMap& map);

// Reads a count through readCount; a count the bytes left cannot hold fails the reader and is
// logged with the record's name.
uint32_t ReadCount(aPayloadReader& in, std::size_t minElementSize, const char* what);

}  // namespace itemrefs

// Turns saved item references back into items: through the rooms manager (an item of any room; a
// missing one is logged by the manager), or one room's item manager (that room's items only).
class cItemRefReader {
public:
    using Lookup = std::function<CSpyItem*(const std::string& room, const std::string& item)>;

    cItemRefReader() = default;
    explicit cItemRefReader(const CRoomsManager* rooms);
    explicit cItemRefReader(const CSpyItemManager& items);
    explicit cItemRefReader(Lookup lookup) : m_lookup(std::move(lookup)) {}

    // Null when either name is empty, when nothing resolves it, or when the reader has failed.
    CSpyItem* ReadItemRef(aPayloadReader& in) const;
    // Each empties the container first; a count above the bytes left ends the record (logged),
    // leaving the container empty. Null items stay as null entries.
    void ReadItemList(aPayloadReader& in, std::vector<CSpyItem*>& out) const;
    void ReadItemList(aPayloadReader& in, std::list<CSpyItem*>& out) const;
    void ReadNameMap(aPayloadReader& in, std::map<std::string, std::string>& out) const;
    void ReadItemMap(aPayloadReader& in, std::map<std::string, CSpyItem*>& out) const;

private:
    Lookup m_lookup;
};
