#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "items/CSpyItem.h"
#include "items/objects/CSpyObjManager.h"

class aOptionsFile;
class CRoomsManager;

// The items of one room: built by merging the room's "items.ini" and "items_ext.ini" over its scene
// objects, owned in draw order, found by name, by group and by hidden-object group, cloned, reset,
// updated, drawn and saved as one record. Main thread only.
//
// Record: the item count (32 bits), then per item in draw order its name (zero-terminated) and its
// block. A count larger than the bytes left could hold, or a block cut short, ends the load with a
// log line; every item is either restored from a whole block or stays as it was.
class CSpyItemManager : public SaveLoadEntity {
public:
    using Group = std::deque<CSpyItem*>;
    using GroupMap = std::map<std::string, Group, std::less<>>;
    // Owns an item. The items one CreateItems call makes share one block of memory that the
    // manager keeps until DeleteItems, and are only destroyed in place; items added one by one
    // (clones, AddItem) are deleted.
    struct ItemDeleter {
        bool inBlock = false;
        void operator()(CSpyItem* item) const {
            if (inBlock) {
                item->~CSpyItem();
            } else {
                delete item;
            }
        }
    };
    using ItemPtr = std::unique_ptr<CSpyItem, ItemDeleter>;

    CSpyItemManager();
    ~CSpyItemManager() override;
    CSpyItemManager(const CSpyItemManager&) = delete;
    CSpyItemManager& operator=(const CSpyItemManager&) = delete;

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    // The object manager's record goes first.
    void SaveChildren(SaveLoadSystem& system) override;
    void LoadChildren(SaveLoadSystem& system) override;

    // Creates the objects from the objects file, then the items from the data folder's "items.ini"
    // merged with the extension folder's "items_ext.ini" (missing files count as empty).
    void CreateItems(CRoomsManager* roomsManager, const std::string& roomName, const std::string& dataFolder,
                     const std::string& extFolder, const std::string& objectsPath);
    // The same from readers already read (tests, tools); `items` is used up by the merge (its
    // sections are changed, and some give their keys up).
    void CreateItems(CRoomsManager* roomsManager, const std::string& roomName, const std::string& dataFolder,
                     aOptionsFile& objects, aOptionsFile& items, const aOptionsFile& itemsExt);

    // A new item of the class (exact, case included), or null.
    static std::unique_ptr<CSpyItem> CreateItem(const std::string& className);
    // Moves whenever any manager takes or deletes items: pointers found by name before it moved
    // may be stale or missing an item created since.
    static uint32_t GetItemsGeneration() { return s_itemsGeneration; }
    CSpyItem* GetItem(const std::string& name) const;
    const CSpyItem* GetItemConst(const std::string& name) const;
    bool HasItem(const std::string& name) const;
    // The item of the name or null, without a log line.
    CSpyItem* FindItem(std::string_view name) const;
    Group* GetGroup(std::string_view name);
    const Group* GetGroup(std::string_view name) const;
    Group* GetISpyGroup(std::string_view name);
    // The hidden-object groups in name order (find lists walk them so).
    const GroupMap& GetISpyGroups() const { return m_iSpyGroups; }
    // Takes the item when its name is new; otherwise logs, returns false and the caller keeps it.
    bool AddItem(std::unique_ptr<CSpyItem>& item);
    CSpyItem* CloneItem(const std::string& sourceName, const std::string& newName, const aVector2* startPos,
                        const uint32_t* startColor);
    void MoveItemToTop(const std::string& name);
    void Reset();
    void FrameMove(float dt);
    void Render(float factor);
    // Render, leaving out the items given.
    void RenderExcept(float factor, std::span<const CSpyItem* const> except);
    void DeleteItems();

    void FirstItem() { m_cursor = 0; }
    void NextItem() {
        if (m_cursor < m_items.size()) ++m_cursor;
    }
    bool IsItemsEnd() const { return m_cursor >= m_items.size(); }
    CSpyItem* GetCurrentItem() const { return IsItemsEnd() ? nullptr : m_items[m_cursor].get(); }

    std::size_t GetItemCount() const { return m_items.size(); }
    CSpyItem* GetItemAt(std::size_t i) const { return i < m_items.size() ? m_items[i].get() : nullptr; }
    // The items in draw order, for loops that visit them all.
    const std::deque<ItemPtr>& GetItems() const { return m_items; }
    CSpyObjManager& GetObjManager() { return m_objManager; }
    CRoomsManager* GetRoomsManager() const { return m_roomsManager; }

private:
    static inline uint32_t s_itemsGeneration = 0;
    void RenderItem(CSpyItem& item, float factor);
    // AddItem for an item of either kind of ownership.
    bool Adopt(ItemPtr& item);
    // Puts the items into the drawing order a record listed them in (a whole order only).
    void RestoreDrawOrder(const std::vector<CSpyItem*>& order);
    // Makes the items of the merged file's sections, in order, in one block of memory.
    // iSpyByDefault: per section of `merged`, whether an item that does not say otherwise is a
    // hidden object.
    void MakeItems(aOptionsFile& merged, const std::string& roomName,
                   const std::vector<uint8_t>* iSpyByDefault = nullptr);
    // The item a record's entry at `index` of that name restores (null: none).
    CSpyItem* ItemForEntry(std::size_t index, std::string_view name) const;

    CRoomsManager* m_roomsManager = nullptr;
    CSpyObjManager m_objManager;
    // The blocks the items of CreateItems live in; they go after the items (see ItemDeleter).
    std::vector<std::unique_ptr<std::byte[]>> m_itemBlocks;
    std::deque<ItemPtr> m_items;
    std::size_t m_cursor = 0;
    // The items a record listed, in its order (LoadSelf's, kept for its capacity).
    std::vector<CSpyItem*> m_loadOrder;
    // Looked up by any text kind (string_view included) without making a string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, CSpyItem*, NameHash, std::equal_to<>> m_names;
    GroupMap m_groups;
    GroupMap m_iSpyGroups;
};
