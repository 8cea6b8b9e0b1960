// The room's save record and the item reference rooms and their helpers write into records.
//
// Record (little-endian): the four flags (bytes), state (int32), position, scale (2 floats each),
// alpha (float), view rectangle (4 x int16), system cursor in and outside the view (bytes), cursor
// item, cursor image (references), hotspot (flag, then 2 floats when set), entry item (reference),
// running hints (count, then reference and seconds, in item order), hinted names (count, strings),
// pending picks (count, then timer and item name), solve count (int32), picked item's name (empty
// for none). Derived rooms append their own fields.

#include <map>
#include <set>
#include <string_view>

#include "Personages/CPersonagesManager.h"
#include "Rooms/Base/CRoomBase.h"
#include "Rooms/CRoomsManager.h"
#include "Rooms/Kit/cItemRefs.h"

namespace {

void writeInt16(aPayloadWriter& out, int16_t value) {
    const auto bits = static_cast<uint16_t>(value);
    out.writeByte(static_cast<uint8_t>(bits));
    out.writeByte(static_cast<uint8_t>(bits >> 8));
}

int16_t readInt16(aPayloadReader& in) {
    const uint8_t lo = in.readByte();
    const uint8_t hi = in.readByte();
    return static_cast<int16_t>(static_cast<uint16_t>(lo | hi << 8));
}

// The fewest bytes an entry can take: a reference is two empty strings.
constexpr size_t kMinRefSize = 2;
constexpr size_t kMinHintSize = kMinRefSize + 4;
constexpr size_t kMinNameSize = 1;
constexpr size_t kMinPickSize = 4 + 1;

const std::string& itemName(const CSpyItem* item) { return item->GetKeyRef().GetItemName(); }

// An item reference as read: views into the record.
struct RefView {
    std::string_view item;
    std::string_view room;
};

RefView readRef(aPayloadReader& in) {
    RefView ref;
    ref.item = in.readStringView();
    ref.room = in.readStringView();
    return ref;
}

// The record's running hints, hinted names and pending picks, each entry handed to its sink as it is
// read. LoadSelf reads them twice: once to check the record, and again to apply them once the whole
// record has been read, so that no entry is copied in between.
template <class OnHint, class OnName, class OnPick>
void readLists(aPayloadReader& in, OnHint&& onHint, OnName&& onName, OnPick&& onPick) {
    // A count is no promise that its entries are there: the loops stop at the first failed read.
    for (uint32_t n = in.readCount(kMinHintSize); n > 0 && in.ok(); --n) {
        const RefView item = readRef(in);
        const float seconds = in.readFloat();
        if (in.ok()) onHint(item, seconds);
    }
    for (uint32_t n = in.readCount(kMinNameSize); n > 0 && in.ok(); --n) {
        const std::string_view name = in.readStringView();
        if (in.ok()) onName(name);
    }
    for (uint32_t n = in.readCount(kMinPickSize); n > 0 && in.ok(); --n) {
        const float timer = in.readFloat();
        const std::string_view name = in.readStringView();
        if (in.ok()) onPick(timer, name);
    }
}

// The item a reference names: null for none and, after the rooms manager's log line, for one that
// does not exist.
CSpyItem* resolve(const CRoomsManager* rooms, std::string_view item, std::string_view room) {
    if (item.empty() || room.empty() || rooms == nullptr) return nullptr;
    return rooms->GetItem(std::string(room), std::string(item));
}

// The item of the name, or null after the manager's log line for a missing item.
CSpyItem* itemOrLogged(const CSpyItemManager& items, std::string_view name) {
    if (CSpyItem* item = items.FindItem(name)) return item;
    return items.GetItem(std::string(name));
}

}  // namespace

void CRoomBase::SaveItemRef(aPayloadWriter& out, const CSpyItem* item) { itemrefs::WriteItemRef(out, item); }

void CRoomBase::ReadItemRef(aPayloadReader& in, ItemRefNames& ref) {
    ref.item = in.readString();
    ref.room = in.readString();
}

CSpyItem* CRoomBase::ResolveItemRef(const ItemRefNames& ref) const {
    return resolve(m_roomsManager, ref.item, ref.room);
}

aPayloadReader& CRoomBase::LoadItemRef(aPayloadReader& in, CSpyItem*& item) const {
    ItemRefNames ref;
    ReadItemRef(in, ref);
    item = in.ok() ? ResolveItemRef(ref) : nullptr;
    return in;
}

void CRoomBase::SaveChildren(SaveLoadSystem& system) { system.SaveEntity(&m_items); }

void CRoomBase::LoadChildren(SaveLoadSystem& system) { system.LoadEntity(&m_items); }

aPayloadWriter& CRoomBase::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    m_propertys.SaveSelf(system, out);
    out.writeInt(m_state);
    out.writeFloat(m_pos.x);
    out.writeFloat(m_pos.y);
    out.writeFloat(m_scale.x);
    out.writeFloat(m_scale.y);
    out.writeFloat(m_alpha);
    writeInt16(out, m_view.x);
    writeInt16(out, m_view.y);
    writeInt16(out, static_cast<int16_t>(m_view.width));
    writeInt16(out, static_cast<int16_t>(m_view.height));
    out.writeFlag(m_systemCursorInView);
    out.writeFlag(m_systemCursorOutside);
    SaveItemRef(out, m_cursorItem);
    SaveItemRef(out, m_cursorImage);
    out.writeFlag(m_cursorHotspot != nullptr);
    if (m_cursorHotspot != nullptr) {
        out.writeFloat(m_cursorHotspot->x);
        out.writeFloat(m_cursorHotspot->y);
    }
    SaveItemRef(out, m_entryItem);

    // Running hints in item order, so that two saves of one game are the same bytes.
    size_t hints = 0;
    for (size_t i = 0; i < m_items.GetItemCount(); ++i) hints += m_activeHints.count(m_items.GetItemAt(i));
    out.writeCount(hints);
    for (size_t i = 0; i < m_items.GetItemCount() && hints != 0; ++i) {
        CSpyItem* item = m_items.GetItemAt(i);
        const auto hint = m_activeHints.find(item);
        if (hint == m_activeHints.end()) continue;
        SaveItemRef(out, item);
        out.writeFloat(hint->second);
    }

    out.writeCount(m_hintedNames.size());
    for (const std::string& name : m_hintedNames) out.writeString(name);

    out.writeCount(m_pendingPicks.size());
    for (const PendingPick& pick : m_pendingPicks) {
        out.writeFloat(pick.timer);
        out.writeString(pick.item != nullptr ? itemName(pick.item) : std::string());
    }
    out.writeInt(m_solveCount);

    // The item handed over while a dialog is open, so that it still reaches the inventory after a
    // load.
    const bool picking = (m_state == ROOM_PICKING || m_state == ROOM_PICKED) && m_pickedItem != nullptr;
    out.writeString(picking ? itemName(m_pickedItem) : std::string());
    return out;
}

aPayloadReader& CRoomBase::LoadSelf(SaveLoadSystem& /*system*/, aPayloadReader& in) {
    // Everything is read before anything is applied: a damaged record leaves the room as it was.
    bool flags[4];
    for (bool& flag : flags) flag = in.readFlag();
    const int32_t state = in.readInt();
    aVector2 pos, scale;
    pos.x = in.readFloat();
    pos.y = in.readFloat();
    scale.x = in.readFloat();
    scale.y = in.readFloat();
    const float alpha = in.readFloat();
    aRect view;
    view.x = readInt16(in);
    view.y = readInt16(in);
    view.width = static_cast<uint16_t>(readInt16(in));
    view.height = static_cast<uint16_t>(readInt16(in));
    const bool cursorInView = in.readFlag();
    const bool cursorOutside = in.readFlag();
    const RefView cursorItem = readRef(in);
    const RefView cursorImage = readRef(in);
    const bool hasHotspot = in.readFlag();
    aVector2 hotspot{0.0f, 0.0f};
    if (hasHotspot) {
        hotspot.x = in.readFloat();
        hotspot.y = in.readFloat();
    }
    const RefView entryItem = readRef(in);

    aPayloadReader lists = in;  // read again below
    const auto skip = [](auto&&...) {};
    // A record read over the play it came from lists the hinted names the room holds: the set is
    // then left as it is.
    auto heldName = m_hintedNames.cbegin();
    bool sameNames = true;
    const auto compareName = [&](std::string_view name) {
        if (sameNames && heldName != m_hintedNames.cend() && *heldName == name) {
            ++heldName;
        } else {
            sameNames = false;
        }
    };
    readLists(in, skip, compareName, skip);
    sameNames = sameNames && heldName == m_hintedNames.cend();
    const int32_t solveCount = in.readInt();
    const std::string_view picked = in.readStringView();

    // A room whose items are made was reset before any save: an earlier state would leave it
    // drawing nothing and refusing to be entered.
    const int32_t lowest = m_state >= ROOM_INITED ? ROOM_IDLE : ROOM_CREATED;
    if (!in.ok() || state < lowest || state > ROOM_ACTIVE) {
        log_printf("CRoomBase::LoadSelf(). Room '%s', damaged record: the room stays as it was", m_name.c_str());
        in.fail();
        return in;
    }

    m_propertys.hintsTip = flags[0];
    m_propertys.showInventory = flags[1];
    m_propertys.canSolve = flags[2];
    m_propertys.showBadClickSigns = flags[3];
    m_state = state;
    m_pos = pos;
    m_scale = scale;
    m_alpha = alpha;
    m_view = view;
    m_systemCursorInView = cursorInView;
    m_systemCursorOutside = cursorOutside;
    m_cursorItem = resolve(m_roomsManager, cursorItem.item, cursorItem.room);
    m_cursorImage = resolve(m_roomsManager, cursorImage.item, cursorImage.room);
    if (hasHotspot) {
        m_cursorHotspot = std::make_shared<aVector2>(hotspot);
    } else {
        m_cursorHotspot.reset();
    }
    m_entryItem = resolve(m_roomsManager, entryItem.item, entryItem.room);

    if (IsActive()) {
        m_personage = m_personagesManager != nullptr ? m_personagesManager->GetCurrentPersonage() : nullptr;
        m_hintsStale = true;
        m_badClickSigns.clear();
        m_ambient.Play();
    }

    // The lists are filled again through the nodes they hold already, so that loading a room in play
    // allocates next to nothing.
    std::map<CSpyItem*, float> spareHints;
    spareHints.swap(m_activeHints);
    std::set<std::string> spareNames;
    if (!sameNames) spareNames.swap(m_hintedNames);
    auto nextPick = m_pendingPicks.begin();
    // Hints run on the room's own items only; hints of items that are gone or belong to another room
    // are dropped. Each item restores its own flash from its record.
    const auto applyHint = [&](const RefView& ref, float seconds) {
        if (ref.item.empty() || ref.room.empty()) return;
        if (ref.room != m_name) {
            log_printf("CRoomBase::LoadSelf(). Room '%s', hint of item '%.*s' of room '%.*s' dropped: not an item "
                       "of this room",
                       m_name.c_str(), static_cast<int>(ref.item.size()), ref.item.data(),
                       static_cast<int>(ref.room.size()), ref.room.data());
            return;
        }
        // The hint the room runs already, read again, keeps its item without a lookup.
        CSpyItem* item = !spareHints.empty() && spareHints.begin()->first != nullptr &&
                                 itemName(spareHints.begin()->first) == ref.item
                             ? spareHints.begin()->first
                             : itemOrLogged(m_items, ref.item);
        if (item == nullptr) return;
        if (spareHints.empty()) {
            m_activeHints[item] = seconds;
            return;
        }
        auto node = spareHints.extract(spareHints.begin());
        node.key() = item;
        node.mapped() = seconds;
        const auto placed = m_activeHints.insert(std::move(node));
        if (!placed.inserted) placed.position->second = seconds;  // the later entry of an item holds
    };
    // The names were written in the set's order: each one is placed at the end first.
    const auto applyName = [&](std::string_view name) {
        if (spareNames.empty()) {
            m_hintedNames.emplace_hint(m_hintedNames.end(), name);
            return;
        }
        auto node = spareNames.extract(spareNames.begin());
        node.value().assign(name);
        m_hintedNames.insert(m_hintedNames.end(), std::move(node));
    };
    const auto applyPick = [&](float timer, std::string_view name) {
        // So does a pick pending already in the same place.
        CSpyItem* item = nextPick != m_pendingPicks.end() && nextPick->item != nullptr && itemName(nextPick->item) == name
                             ? nextPick->item
                             : itemOrLogged(m_items, name);
        if (item == nullptr) return;
        if (nextPick == m_pendingPicks.end()) {
            m_pendingPicks.push_back(PendingPick{item, timer});
        } else {
            *nextPick++ = PendingPick{item, timer};
        }
    };
    if (sameNames) {
        readLists(lists, applyHint, skip, applyPick);
    } else {
        readLists(lists, applyHint, applyName, applyPick);
    }
    m_pendingPicks.erase(nextPick, m_pendingPicks.end());
    m_solveCount = solveCount;

    m_pickedItem = nullptr;
    if ((m_state == ROOM_PICKING || m_state == ROOM_PICKED) && !picked.empty()) {
        m_pickedItem = itemOrLogged(m_items, picked);
    }
    return in;
}
