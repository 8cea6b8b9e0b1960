#pragma once

#include <cstdint>
#include <string>

class aPayloadReader;
class aPayloadWriter;

// One item of a find line: the room item to find and what the player has to do with it.
class CFindItem {
public:
    enum : int32_t { TYPE_PICK = 1, TYPE_CLICK = 2, TYPE_USE = 4 };

    CFindItem() = default;
    CFindItem(const std::string& itemName, int32_t itemType) : name(itemName), type(itemType) {}
    CFindItem(const CFindItem&) = default;
    CFindItem(CFindItem&&) noexcept = default;
    CFindItem& operator=(const CFindItem&) = default;
    CFindItem& operator=(CFindItem&&) noexcept = default;
    virtual ~CFindItem() = default;

    // Block: name, type (32 bits), picked, clicked, used (a byte each).
    virtual void SaveSelf(aPayloadWriter& out) const;
    // Reads a block; on a failed reader the item is left as it was.
    virtual void LoadSelf(aPayloadReader& in);

    // Clears the three flags.
    void Reset() { picked = clicked = used = 0; }
    // True when the flag of the item's own type is set; an unknown type is never done.
    bool IsDone() const;

    std::string name;
    int32_t type = TYPE_PICK;
    uint8_t picked = 0;
    uint8_t clicked = 0;
    uint8_t used = 0;
};
