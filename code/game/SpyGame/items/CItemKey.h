#pragma once

#include <string>
#include <vector>

class aPayloadWriter;

// Names an item of some room: "room:item" as text. An empty room name means the room that resolves
// the key. Names compare byte for byte, case included.
class CItemKey {
public:
    CItemKey() = default;
    // Room first, then the item.
    CItemKey(const std::string& roomName, const std::string& itemName);
    explicit CItemKey(const std::string& keyText);

    // Splits at the first colon: the room before it, the item after it (further colons included);
    // without a colon the whole text is the item and the room is empty.
    void Parse(const std::string& keyText);
    // room + ":" + item; the colon is written also for an empty room.
    std::string ToString() const;

    bool operator==(const CItemKey& other) const;
    // By room, then by item.
    bool operator<(const CItemKey& other) const;

    const std::string& GetItemName() const { return m_itemName; }
    const std::string& GetRoomName() const { return m_roomName; }

private:
    std::string m_itemName;
    std::string m_roomName;
};

// A list of names: the count (32 bits), then every name with its zero byte.
void SaveStringList(aPayloadWriter& out, const std::vector<std::string>& list);
