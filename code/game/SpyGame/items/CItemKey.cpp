/*
 * Splits a "room:item" text into a room name and an item name and joins them back, orders keys by
 * room and then by item, and writes a list of names to a payload.
 */
#include "items/CItemKey.h"

#include "util/a_payload.h"

CItemKey::CItemKey(const std::string& roomName, const std::string& itemName)
    : m_itemName(itemName), m_roomName(roomName) {}

CItemKey::CItemKey(const std::string& keyText) { Parse(keyText); }

// "hall:box" gives room "hall" and item "box", and "box" gives item "box" with no room. ":box"
// also gives an empty room, so what ToString writes for a key of no room reads back as the same
// key.
void CItemKey::Parse(const std::string& keyText) {
    const std::size_t colon = keyText.find(':');
    if (colon == std::string::npos) {
        m_itemName = keyText;
        m_roomName.clear();
        return;
    }
    m_roomName = keyText.substr(0, colon);
    m_itemName = keyText.substr(colon + 1);
}

std::string CItemKey::ToString() const { return m_roomName + ":" + m_itemName; }

bool CItemKey::operator==(const CItemKey& other) const {
    return m_itemName == other.m_itemName && m_roomName == other.m_roomName;
}

bool CItemKey::operator<(const CItemKey& other) const {
    if (m_roomName != other.m_roomName) return m_roomName < other.m_roomName;
    return m_itemName < other.m_itemName;
}

// A name list is written as its count followed by each name. The count comes from the vector's
// size, so an empty list writes only the count.
void SaveStringList(aPayloadWriter& out, const std::vector<std::string>& list) {
    out.writeCount(list.size());
    for (const std::string& s : list) out.writeString(s);
}
