/*
 * Writes item references as an item name and a room name, and writes lists and maps of them with a
 * count in front. cItemRefReader turns the names back into items through a lookup function, which
 * comes from the rooms manager, from one room's item manager, or from the caller. The list and map
 * readers empty their container, read up to the stated count, and empty it again if the reader
 * fails, so a cut record never yields a partial container.
 */
#include "Rooms/Kit/cItemRefs.h"

#include "Rooms/CRoomsManager.h"

#include "items/CSpyItem.h"
#include "items/CSpyItemManager.h"
#include "util/a_log.h"

namespace itemrefs {

void WriteItemRef(aPayloadWriter& out, const CSpyItem* item) {
    if (item == nullptr) {
        // Two empty strings mean no item, and ReadItemRef turns them back into null.
        out.writeString("");
        out.writeString("");
        return;
    }
    out.writeString(item->GetKeyRef().GetItemName());
    out.writeString(item->GetKeyRef().GetRoomName());
}

void WriteNameMap(aPayloadWriter& out, const NameMap& map) {
    out.writeCount(map.size());
    for (const auto& [key, value] : map) {
        out.writeString(key);
        out.writeString(value);
    }
}

void WriteItemMap(aPayloadWriter& out, const ItemMap& map) {
    out.writeCount(map.size());
    for (const auto& [key, item] : map) {
        out.writeString(key);
        WriteItemRef(out, item);
    }
}

uint32_t ReadCount(aPayloadReader& in, std::size_t minElementSize, const char* what) {
    const bool wasOk = in.ok();
    const uint32_t n = in.readCount(minElementSize);
    // Only the call that makes the reader fail logs, so a record cut short is logged once and not
    // by every later read.
    if (wasOk && !in.ok()) log_printf("%s. Record cut short, count larger than the data left", what);
    return n;
}

}  // namespace itemrefs

cItemRefReader::cItemRefReader(const CRoomsManager* rooms) {
    // With no rooms manager the lookup stays empty, and every reference reads as null.
    if (rooms == nullptr) return;
    m_lookup = [rooms](const std::string& room, const std::string& name) { return rooms->GetItem(room, name); };
}

cItemRefReader::cItemRefReader(const CSpyItemManager& items)
    : m_lookup([&items](const std::string& room, const std::string& name) -> CSpyItem* {
          CSpyItem* item = items.FindItem(name);
          // An item of the same name that belongs to another room is rejected and logged.
          if (item == nullptr || item->GetKeyRef().GetRoomName() != room) {
              log_printf("cItemRefReader. Cannot find item '%s' of room '%s'", name.c_str(), room.c_str());
              return nullptr;
          }
          return item;
      }) {}

CSpyItem* cItemRefReader::ReadItemRef(aPayloadReader& in) const {
    const std::string name = in.readString();
    const std::string room = in.readString();
    // Both names are read before any check, so the reader ends up past the reference even when the
    // result is null.
    if (!in.ok() || name.empty() || room.empty() || !m_lookup) return nullptr;
    return m_lookup(room, name);
}

void cItemRefReader::ReadItemList(aPayloadReader& in, std::vector<CSpyItem*>& out) const {
    out.clear();
    const uint32_t n = itemrefs::ReadCount(in, itemrefs::REF_MIN_SIZE, "cItemRefReader::ReadItemList()");
    out.reserve(n);
    for (uint32_t i = 0; i < n && in.ok(); ++i) out.push_back(ReadItemRef(in));
    if (!in.ok()) out.clear();
}

void cItemRefReader::ReadItemList(aPayloadReader& in, std::list<CSpyItem*>& out) const {
    std::vector<CSpyItem*> items;
    ReadItemList(in, items);
    out.assign(items.begin(), items.end());
}

void cItemRefReader::ReadNameMap(aPayloadReader& in, std::map<std::string, std::string>& out) const {
    out.clear();
    const uint32_t n = itemrefs::ReadCount(in, 2, "cItemRefReader::ReadNameMap()");
    for (uint32_t i = 0; i < n && in.ok(); ++i) {
        std::string key = in.readString();
        std::string value = in.readString();
        // When a key appears twice, the later value wins.
        out[std::move(key)] = std::move(value);
    }
    if (!in.ok()) out.clear();
}

void cItemRefReader::ReadItemMap(aPayloadReader& in, std::map<std::string, CSpyItem*>& out) const {
    out.clear();
    // An entry takes at least 3 bytes: an empty key of 1 and an empty reference of 2.
    const uint32_t n = itemrefs::ReadCount(in, 1 + itemrefs::REF_MIN_SIZE, "cItemRefReader::ReadItemMap()");
    for (uint32_t i = 0; i < n && in.ok(); ++i) {
        std::string key = in.readString();
        CSpyItem* item = ReadItemRef(in);
        out[std::move(key)] = item;
    }
    if (!in.ok()) out.clear();
}
