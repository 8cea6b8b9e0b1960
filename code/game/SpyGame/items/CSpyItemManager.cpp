#include "items/CSpyItemManager.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "gfx/a_particle.h"
#include "items/CSpyItemContainer.h"
#include "items/CSpyItemDoor.h"
#include "items/CSpyItemZoomRoom.h"
#include "items/objects/CSpyObject.h"
#include "items/cItemValues.h"
#include "util/a_file.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"
#include "util/a_string.h"

namespace {

// A–Z only: names are UTF-8, and the other bytes stay as they are whatever the locale.
std::string asciiUpper(const std::string& text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

const std::string* sectionKey(const aOptionsFile::Section& s, std::string_view key) {
    for (const auto& [k, v] : s.keys) {
        if (k == key) return &v;
    }
    return nullptr;
}

using Keys = std::vector<std::pair<std::string, std::string>>;

// Sets a key as aOptionsFile::setKey does: the first key of that name takes the value, else the
// key is added at the end.
void putKey(Keys& keys, std::string_view key, std::string value) {
    for (auto& kv : keys) {
        if (kv.first == key) {
            kv.second = std::move(value);
            return;
        }
    }
    keys.emplace_back(std::string(key), std::move(value));
}

// The keys as setting them one after the other leaves them: one key per name, at the place of its
// first, with the value of its last.
Keys uniqueKeys(Keys keys) {
    // Names are rarely repeated: then the keys stand as they are.
    bool repeated = false;
    for (std::size_t i = 1; i < keys.size() && !repeated; ++i) {
        for (std::size_t j = 0; j < i && !repeated; ++j) repeated = keys[i].first == keys[j].first;
    }
    if (!repeated) return keys;
    Keys out;
    out.reserve(keys.size());
    for (auto& [k, v] : keys) {
        bool seen = false;
        for (auto& kv : out) {
            if (kv.first == k) {
                kv.second = std::move(v);
                seen = true;
                break;
            }
        }
        if (!seen) out.emplace_back(std::move(k), std::move(v));
    }
    return out;
}

// Appends a section to a reader built section by section and leaves it current.
void appendSection(aOptionsFile& out, const std::string& name,
                   const std::vector<std::pair<std::string, std::string>>& keys) {
    // Past the end: one step when the section added last is current (a reader built so).
    if (!out.isSectionEnd()) out.nextSection();
    if (!out.isSectionEnd()) {
        out.firstSection();
        for (std::size_t i = 0; i < out.sections().size(); ++i) out.nextSection();
    }
    // A section added while none is current becomes the current one.
    out.addSection(name);
    for (const auto& [k, v] : keys) out.setKey(k, v);
}

// How to make an item of a class in place, and the bytes it takes (a multiple of the strictest
// alignment of the kinds, so that items laid one after the other in a block stay aligned).
struct ItemKind {
    const char* name;
    std::size_t size;
    CSpyItem* (*make)(void* at);
};

template <class T>
constexpr std::size_t blockSize() {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    constexpr std::size_t a = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    return (sizeof(T) + a - 1) / a * a;
}

template <class T>
ItemKind kindOf() {
    return {T::GetClassStaticName(), blockSize<T>(), [](void* at) -> CSpyItem* { return new (at) T(); }};
}

const ItemKind* findKind(const std::string& className) {
    static const ItemKind kKinds[] = {kindOf<CSpyItem>(), kindOf<CSpyItemContainer>(), kindOf<CSpyItemZoomRoom>(),
                                      kindOf<CSpyItemDoor>()};
    for (const ItemKind& k : kKinds) {
        if (className == k.name) return &k;
    }
    return nullptr;
}

const std::string kItemClass = CSpyItem::GetClassStaticName();

}  // namespace

CSpyItemManager::CSpyItemManager() = default;

CSpyItemManager::~CSpyItemManager() { DeleteItems(); }

std::unique_ptr<CSpyItem> CSpyItemManager::CreateItem(const std::string& className) {
    if (className == CSpyItem::GetClassStaticName()) return std::make_unique<CSpyItem>();
    if (className == CSpyItemContainer::GetClassStaticName()) return std::make_unique<CSpyItemContainer>();
    if (className == CSpyItemZoomRoom::GetClassStaticName()) return std::make_unique<CSpyItemZoomRoom>();
    if (className == CSpyItemDoor::GetClassStaticName()) return std::make_unique<CSpyItemDoor>();
    return nullptr;
}

CSpyItem* CSpyItemManager::FindItem(std::string_view name) const {
    const auto it = m_names.find(name);
    return it != m_names.end() ? it->second : nullptr;
}

CSpyItem* CSpyItemManager::GetItem(const std::string& name) const {
    CSpyItem* item = FindItem(name);
    if (item == nullptr) log_printf("CSpyItemManager::GetItem(). Cannot find item: %s", name.c_str());
    return item;
}

const CSpyItem* CSpyItemManager::GetItemConst(const std::string& name) const {
    const CSpyItem* item = FindItem(name);
    if (item == nullptr) log_printf("CSpyItemManager::GetItemConst(). Cannot find item: %s", name.c_str());
    return item;
}

bool CSpyItemManager::HasItem(const std::string& name) const { return FindItem(name) != nullptr; }

CSpyItemManager::Group* CSpyItemManager::GetGroup(std::string_view name) {
    const auto it = m_groups.find(name);
    return it != m_groups.end() ? &it->second : nullptr;
}

const CSpyItemManager::Group* CSpyItemManager::GetGroup(std::string_view name) const {
    const auto it = m_groups.find(name);
    return it != m_groups.end() ? &it->second : nullptr;
}

CSpyItemManager::Group* CSpyItemManager::GetISpyGroup(std::string_view name) {
    const auto it = m_iSpyGroups.find(name);
    return it != m_iSpyGroups.end() ? &it->second : nullptr;
}

bool CSpyItemManager::AddItem(std::unique_ptr<CSpyItem>& item) {
    if (m_names.count(item->GetKeyRef().GetItemName()) != 0) {
        log_printf("CSpyItemManager::AddItem(). Error, item '%s' already exist!",
                   item->GetKeyRef().GetItemName().c_str());
        return false;
    }
    ItemPtr owned(item.release());
    return Adopt(owned);
}

bool CSpyItemManager::Adopt(ItemPtr& item) {
    const std::string& name = item->GetKeyRef().GetItemName();
    if (!m_names.emplace(name, item.get()).second) {
        log_printf("CSpyItemManager::AddItem(). Error, item '%s' already exist!", name.c_str());
        return false;
    }
    m_items.push_back(std::move(item));
    CSpyObject::HitLayoutChanged();
    ++s_itemsGeneration;
    return true;
}

void CSpyItemManager::CreateItems(CRoomsManager* roomsManager, const std::string& roomName,
                                  const std::string& dataFolder, const std::string& extFolder,
                                  const std::string& objectsPath) {
    aOptionsFile objects;
    if (file_exists(objectsPath.c_str())) objects.load(objectsPath.c_str());
    aOptionsFile items;
    aOptionsFile itemsExt;
    const std::string itemsPath = dataFolder + "items.ini";
    const std::string extPath = extFolder + "items_ext.ini";
    if (file_exists(itemsPath.c_str())) items.load(itemsPath.c_str());
    if (file_exists(extPath.c_str())) itemsExt.load(extPath.c_str());
    CreateItems(roomsManager, roomName, dataFolder, objects, items, itemsExt);
}

void CSpyItemManager::CreateItems(CRoomsManager* roomsManager, const std::string& roomName,
                                  const std::string& dataFolder, aOptionsFile& objects, aOptionsFile& a,
                                  const aOptionsFile& itemsExt) {
    SetName("SpyItemManager : " + roomName);
    m_roomsManager = roomsManager;
    m_objManager.CreateObjects(objects, roomName.c_str(), dataFolder.c_str());
    // Every value of the two files read and checked first; a value refused is taken out (or left for
    // the item to read as its default), so what follows reads checked values only.
    aOptionsFile b = itemsExt;
    cItemValues::CheckItemFiles(roomName, a, b, m_objManager, roomsManager);

    // Sections of "items.ini" are hidden objects unless the extension file makes them quest items.
    std::unordered_set<std::string_view> questItems;
    for (const aOptionsFile::Section& e : b.sections()) {
        if (sectionKey(e, "IsQuestItem") != nullptr) questItems.insert(e.name);
    }
    // The first section of each name, as selectSection finds it. The names are looked at where the
    // sections hold them: room is made first for every section the extension file can add, so that
    // none moves while the index points at it.
    a.sections().reserve(a.sections().size() + b.sections().size());
    std::unordered_map<std::string_view, std::size_t> firstOfName;
    firstOfName.reserve(a.sections().size() + b.sections().size());
    // A section that does not say whether it is a hidden object is one by default: the flag is
    // kept beside the sections, not added to each section's keys. One that says so is set to 1.
    std::vector<uint8_t> iSpyByDefault(a.sections().size(), 0);
    std::size_t index = 0;
    for (a.firstSection(); !a.isSectionEnd(); a.nextSection(), ++index) {
        const aOptionsFile::Section& section = a.sections()[index];
        firstOfName.emplace(section.name, index);
        if (questItems.count(section.name) != 0) continue;
        if (sectionKey(section, "IsISpyItem") != nullptr) {
            a.setKey("IsISpyItem", "1");
        } else {
            iSpyByDefault[index] = 1;
        }
    }
    // The extension file over the items file, key by key.
    for (const aOptionsFile::Section& e : b.sections()) {
        if (e.keys.empty()) continue;
        const auto found = firstOfName.find(e.name);
        if (found == firstOfName.end()) {
            firstOfName.emplace(e.name, a.sections().size());
            appendSection(a, e.name, {});
            const std::string lower = string_toLower(e.name);
            if (m_objManager.HasObject(lower)) a.setKey("Object", lower);
        } else {
            a.selectSectionAt(found->second);
        }
        for (const auto& [key, value] : e.keys) a.setKey(key, value);
    }
    // Which section each object belongs to (the last mention wins); only objects' names are asked.
    const auto& made = m_objManager.GetObjects();
    constexpr std::size_t kNone = ~std::size_t{0};
    std::unordered_map<std::string_view, std::size_t> owner;
    owner.reserve(made.size());
    for (const auto& obj : made) owner.emplace(obj->GetName(), kNone);
    const auto own = [&owner](std::string_view object, std::size_t section) {
        const auto it = owner.find(object);
        if (it != owner.end()) it->second = section;
    };
    std::vector<aOptionsFile::Section>& sections = a.sections();
    std::vector<std::string> list;
    // How many names each section's "Object" lists.
    std::vector<uint32_t> listed(sections.size(), 0);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        list.clear();
        if (const std::string* o = sectionKey(sections[i], "Object")) aOptionsFile::parseList(*o, list);
        listed[i] = static_cast<uint32_t>(list.size());
        for (const std::string& o : list) own(o, i);
        const std::string* hover = sectionKey(sections[i], "ObjectOnMouseHover");
        if (hover != nullptr && !hover->empty()) own(*hover, i);
        const std::string* locked = sectionKey(sections[i], "ObjectOnItemLocked");
        if (locked != nullptr && !locked->empty()) own(*locked, i);
    }
    // One section per object, in the objects' order, then the items without an object. What each
    // is made from is settled first, so that a section taken whole just once gives its keys up.
    struct Part {
        std::size_t object;   // kNone: the section whole
        std::size_t section;  // kNone: the object alone
        bool split;           // one of a section's several objects
    };
    std::vector<Part> parts;
    parts.reserve(made.size() + sections.size());
    std::vector<uint32_t> wholeUses(sections.size(), 0);
    for (std::size_t k = 0; k < made.size(); ++k) {
        const std::string& o = made[k]->GetName();
        const std::size_t from = owner.find(o)->second;
        if (from == kNone) {
            parts.push_back({k, kNone, false});
            continue;
        }
        const aOptionsFile::Section& s = sections[from];
        const std::string* hover = sectionKey(s, "ObjectOnMouseHover");
        const std::string* locked = sectionKey(s, "ObjectOnItemLocked");
        if ((hover != nullptr && *hover == o) || (locked != nullptr && *locked == o)) continue;
        // Owned otherwise than as the hover or locked object: the section's "Object" lists it.
        if (listed[from] < 2) {
            parts.push_back({kNone, from, false});
            ++wholeUses[from];
        } else {
            parts.push_back({k, from, true});
        }
    }
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::string* obj = sectionKey(sections[i], "Object");
        if (obj == nullptr || obj->empty()) {
            parts.push_back({kNone, i, false});
            ++wholeUses[i];
        }
    }
    iSpyByDefault.resize(sections.size(), 0);  // the sections the extension file added say it themselves
    aOptionsFile c;
    std::vector<uint8_t> madeISpyByDefault;
    madeISpyByDefault.reserve(parts.size());
    for (const Part& part : parts) {
        madeISpyByDefault.push_back(part.section != kNone ? iSpyByDefault[part.section] : 0);
        if (part.section == kNone) {
            const std::string& o = made[part.object]->GetName();
            c.addSection(asciiUpper(o), {{"Object", o}});
        } else if (!part.split) {
            aOptionsFile::Section& s = sections[part.section];
            c.addSection(s.name, uniqueKeys(wholeUses[part.section] == 1 ? std::move(s.keys) : Keys(s.keys)));
        } else {
            const aOptionsFile::Section& s = sections[part.section];
            const std::string& o = made[part.object]->GetName();
            auto keys = s.keys;
            for (auto& kv : keys) {
                if (kv.first == "Object") kv.second = o;
            }
            keys = uniqueKeys(std::move(keys));
            putKey(keys, "ISpyGroup", s.name);
            c.addSection(asciiUpper(o), std::move(keys));
        }
    }
    MakeItems(c, roomName, &madeISpyByDefault);
    // Groups in draw order.
    m_groups.clear();
    m_iSpyGroups.clear();
    for (FirstItem(); !IsItemsEnd(); NextItem()) {
        CSpyItem* item = GetCurrentItem();
        if (!item->GetGroupRef().empty()) m_groups[item->GetGroupRef()].push_back(item);
        if (!item->GetISpyGroupRef().empty()) m_iSpyGroups[item->GetISpyGroupRef()].push_back(item);
    }
}

void CSpyItemManager::MakeItems(aOptionsFile& merged, const std::string& roomName,
                                 const std::vector<uint8_t>* iSpyByDefault) {
    const auto className = [&merged] { return merged.hasKey("Class") ? merged.getKey("Class") : kItemClass; };
    // The kinds first, so that one block takes every item.
    std::vector<const ItemKind*> kinds;
    kinds.reserve(merged.sections().size());
    std::size_t bytes = 0;
    for (merged.firstSection(); !merged.isSectionEnd(); merged.nextSection()) {
        kinds.push_back(findKind(className()));
        if (kinds.back() != nullptr) bytes += kinds.back()->size;
    }
    m_names.reserve(m_names.size() + kinds.size());
    std::byte* at = nullptr;
    if (bytes > 0) {
        m_itemBlocks.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes));
        at = m_itemBlocks.back().get();
    }
    std::size_t i = 0;
    for (merged.firstSection(); !merged.isSectionEnd(); merged.nextSection(), ++i) {
        const ItemKind* kind = kinds[i];
        // A class of no item was told with the files' values.
        if (kind == nullptr) continue;
        ItemPtr item(kind->make(at), ItemDeleter{true});
        at += kind->size;
        item->Init(CItemKey(roomName, merged.getSectionName()), m_roomsManager, this, &m_objManager);
        // The section's own "IsISpyItem", when it has one, overrides this.
        item->m_isISpyItem = iSpyByDefault != nullptr && i < iSpyByDefault->size() && (*iSpyByDefault)[i] != 0;
        item->OneTimeInit(merged);
        Adopt(item);
    }
}

CSpyItem* CSpyItemManager::CloneItem(const std::string& sourceName, const std::string& newName,
                                     const aVector2* startPos, const uint32_t* startColor) {
    if (m_names.count(newName) != 0) {
        log_printf("CSpyItemManager::CloneItem(). Error, item '%s' already exist!", newName.c_str());
        return nullptr;
    }
    CSpyItem* src = GetItem(sourceName);
    if (src == nullptr) return nullptr;
    if (src->m_scrAdapter) log_puts("CSpyItemManager::CloneItem(). Error, clone item after Reset().");
    CSpyObject* obj = nullptr;
    if (!src->m_objectName.empty() && !newName.empty()) {
        obj = m_objManager.CloneObject(src->m_objectName, string_toLower(newName), startPos, startColor);
    }
    std::unique_ptr<CSpyItem> made = CreateItem(src->GetClassName());
    if (!made) return nullptr;
    ItemPtr item(made.release());
    item->CopyFrom(*src);
    item->m_key = CItemKey(src->m_key.GetRoomName(), newName);
    item->m_objectName = obj != nullptr ? obj->GetName() : std::string();
    item->m_mainObject = obj;
    CSpyObject::HitLayoutChanged();
    // The clone places, updates and draws itself: an adapter that points at it and its own stars.
    if (src->m_scrAdapter) item->MakeScrAdapter(src->m_scrAdapter->roomPos, src->m_scrAdapter->roomScale);
    if (src->m_magicStars) {
        item->m_magicStars = std::make_shared<aParticleSystem>(*src->m_magicStars);
        item->m_magicStars->KillAll();
        item->SetPos(item->GetPos(), false);
        item->SetZoom(item->GetZoom(), false, false);
        item->m_magicStars->Fire();
    }
    CSpyItem* raw = item.get();
    if (!Adopt(item)) return nullptr;
    if (!raw->m_group.empty()) m_groups[raw->m_group].push_back(raw);
    if (!raw->m_iSpyGroup.empty()) m_iSpyGroups[raw->m_iSpyGroup].push_back(raw);
    return raw;
}

void CSpyItemManager::MoveItemToTop(const std::string& name) {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (!m_items[i]->IsNamed(name)) continue;
        ItemPtr item = std::move(m_items[i]);
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
        m_cursor = i;
        m_items.push_back(std::move(item));
        CSpyObject::HitLayoutChanged();
        return;
    }
}

void CSpyItemManager::Reset() {
    for (auto& item : m_items) item->Reset();
    for (auto& item : m_items) item->CheckUnlock();
}

void CSpyItemManager::FrameMove(float dt) {
    for (auto& item : m_items) item->FrameMove(dt);
}

void CSpyItemManager::RenderItem(CSpyItem& item, float factor) {
    if (factor == 1.0f) {
        item.Render();
        return;
    }
    const float a = item.GetAlpha();
    item.SetAlpha(a * factor, false);
    item.Render();
    item.SetAlpha(a, false);
}

void CSpyItemManager::Render(float factor) {
    for (auto& item : m_items) RenderItem(*item, factor);
}

void CSpyItemManager::RenderExcept(float factor, std::span<const CSpyItem* const> except) {
    for (auto& item : m_items) {
        if (std::find(except.begin(), except.end(), item.get()) == except.end()) RenderItem(*item, factor);
    }
}

void CSpyItemManager::DeleteItems() {
    ++s_itemsGeneration;
    m_items.clear();
    m_itemBlocks.clear();
    m_objManager.Clear();
    CSpyObject::HitLayoutChanged();
    m_names.clear();
    m_groups.clear();
    m_iSpyGroups.clear();
    m_cursor = 0;
}

void CSpyItemManager::SaveChildren(SaveLoadSystem& system) { system.SaveEntity(&m_objManager); }

void CSpyItemManager::LoadChildren(SaveLoadSystem& system) { system.LoadEntity(&m_objManager); }

aPayloadWriter& CSpyItemManager::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    FirstItem();
    out.writeCount(m_items.size());
    for (auto& item : m_items) {
        out.writeString(item->GetKeyRef().GetItemName());
        item->SaveSelf(system, out);
    }
    return out;
}

CSpyItem* CSpyItemManager::ItemForEntry(std::size_t index, std::string_view name) const {
    // A record this manager wrote lists the items in its own order: the item at the entry's place
    // is tried before the lookup by name (names are unique, so both find the same item).
    if (index < m_items.size() && m_items[index]->GetKeyRef().GetItemName() == name) return m_items[index].get();
    return FindItem(name);
}

aPayloadReader& CSpyItemManager::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    const uint32_t count = in.readCount(1 + CSpyItem::MIN_BLOCK_SIZE);
    if (!in.ok()) {
        log_printf("CSpyItemManager::LoadSelf(). Record '%s' is damaged: item count", GetName().c_str());
        return in;
    }
    // Entries of items that no longer exist are read by a stand-in without sounds and dropped.
    std::optional<CSpyItem> standIn;
    // The entries are in the drawing order the items had when saved (items moved to the top last).
    std::vector<CSpyItem*>& order = m_loadOrder;  // kept between loads: a load in play allocates nothing here
    order.clear();
    order.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The name is looked at in place in the record: no copy is made of it.
        const std::string_view name = in.readStringView();
        CSpyItem* item = in.ok() ? ItemForEntry(i, name) : nullptr;
        if (item == nullptr && !standIn) {
            standIn.emplace();
            standIn->Init(CItemKey(), m_roomsManager, this, &m_objManager);
        }
        (item != nullptr ? *item : *standIn).LoadSelf(system, in);
        if (!in.ok()) {
            log_printf("CSpyItemManager::LoadSelf(). Record '%s' is damaged at item %u", GetName().c_str(), i);
            return in;
        }
        order.push_back(item);
    }
    RestoreDrawOrder(order);
    return in;
}

void CSpyItemManager::RestoreDrawOrder(const std::vector<CSpyItem*>& order) {
    // Only a record that names every item once gives a whole order; otherwise (the room's items
    // changed since the save) the items keep the order of their files.
    if (order.size() != m_items.size()) return;
    bool same = true;
    for (std::size_t i = 0; i < order.size() && same; ++i) same = order[i] == m_items[i].get();
    if (same) return;
    std::unordered_map<const CSpyItem*, std::size_t> slot;
    slot.reserve(m_items.size());
    for (std::size_t i = 0; i < m_items.size(); ++i) slot.emplace(m_items[i].get(), i);
    std::vector<std::size_t> from;
    from.reserve(order.size());
    std::vector<bool> taken(m_items.size(), false);
    for (const CSpyItem* item : order) {
        const auto it = slot.find(item);
        if (it == slot.end() || taken[it->second]) return;
        taken[it->second] = true;
        from.push_back(it->second);
    }
    std::deque<ItemPtr> sorted;
    for (std::size_t i : from) sorted.push_back(std::move(m_items[i]));
    m_items.swap(sorted);
    m_cursor = 0;
    CSpyObject::HitLayoutChanged();
}
