#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CFindItem.h"

// One line of a find list: its items and how many of them are still to do. A line takes part in
// the tasks only while both the remaining count and the visible flag are non-zero.
class CFindItemsGroup {
public:
    CFindItemsGroup() = default;
    // A line of one item named as the line.
    CFindItemsGroup(const std::string& itemName, int32_t itemType, bool initiallyVisibleFlag);
    CFindItemsGroup(const CFindItemsGroup&) = default;
    CFindItemsGroup(CFindItemsGroup&&) noexcept = default;
    CFindItemsGroup& operator=(const CFindItemsGroup&) = default;
    CFindItemsGroup& operator=(CFindItemsGroup&&) noexcept = default;
    virtual ~CFindItemsGroup() = default;

    // Block: name, remaining (16 bits), visible (byte), item count, the items. The initially
    // visible flag is not part of it.
    virtual void SaveSelf(aPayloadWriter& out) const;
    // Reads a block; a damaged block fails the reader and leaves the line as it was.
    virtual void LoadSelf(aPayloadReader& in);

    // Appends an item with clear flags; one more to do.
    void AddItem(const std::string& itemName, int32_t itemType);
    // The line's own name, else its first item's name, else empty.
    const std::string& GetName() const;
    bool IsSameName(const CFindItemsGroup& other) const { return GetName() == other.GetName(); }
    // All items outstanding and the visibility of a fresh start.
    void Reset();
    // The last item of that name that is not picked yet, or null.
    CFindItem* FindItem(std::string_view itemName);
    // Note an action on an item of the line; true when it completes that item's requirement.
    bool NotePicked(std::string_view itemName) { return Note(itemName, CFindItem::TYPE_PICK); }
    bool NoteClicked(std::string_view itemName) { return Note(itemName, CFindItem::TYPE_CLICK); }
    bool NoteUsed(std::string_view itemName) { return Note(itemName, CFindItem::TYPE_USE); }
    bool IsDone() const { return remaining == 0; }

    std::string name;
    std::vector<CFindItem> items;
    int16_t remaining = 0;
    uint8_t initiallyVisible = 1;
    uint8_t visible = 1;

private:
    bool Note(std::string_view itemName, int32_t action);
};

// A find list block: the line count, then every line.
void SaveFindGroups(aPayloadWriter& out, const std::vector<CFindItemsGroup>& list);
// Resizes the list to the saved count and loads every line into it. A damaged block fails the
// reader and leaves the list as it was; false then.
bool LoadFindGroups(aPayloadReader& in, std::vector<CFindItemsGroup>& list);
