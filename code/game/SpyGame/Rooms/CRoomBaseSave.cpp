// The room's save record and the item reference rooms and their helpers write into records.
//
// Record (little-endian): the four flags (bytes), state (int32), position, scale (2 floats each),
// alpha (float), view rectangle (4 x int16), system cursor in and outside the view (bytes), cursor
// item, cursor image (references), hotspot (flag, then 2 floats when set), entry item (reference),
// running hints (count, then reference and seconds, in item order), hinted names (count, strings),
// pending picks (count, then timer and item name), solve count (int32), picked item's name (empty
// for none). Derived rooms append their own fields.

#include <vector>

#include "Personages/CPersonagesManager.h"
#include "Rooms/CRoomBase.h"
#include "Rooms/CRoomsManager.h"
#include "Rooms/cItemRefs.h"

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

}  // namespace

void CRoomBase::SaveItemRef(aPayloadWriter& out, const CSpyItem* item) { itemrefs::WriteItemRef(out, item); }

void CRoomBase::ReadItemRef(aPayloadReader& in, ItemRefNames& ref) {
    ref.item = in.readString();
    ref.room = in.readString();
}

CSpyItem* CRoomBase::ResolveItemRef(const ItemRefNames& ref) const {
    if (ref.item.empty() || ref.room.empty() || m_roomsManager == nullptr) return nullptr;
    return m_roomsManager->GetItem(ref.room, ref.item);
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
    ItemRefNames cursorItem, cursorImage, entryItem;
    ReadItemRef(in, cursorItem);
    ReadItemRef(in, cursorImage);
    const bool hasHotspot = in.readFlag();
    aVector2 hotspot{0.0f, 0.0f};
    if (hasHotspot) {
        hotspot.x = in.readFloat();
        hotspot.y = in.readFloat();
    }
    ReadItemRef(in, entryItem);

    struct Hint {
        ItemRefNames item;
        float seconds = 0.0f;
    };
    // The lists grow as their entries are read: a count is no promise that they are there.
    std::vector<Hint> hints;
    for (uint32_t n = in.readCount(kMinHintSize); n > 0 && in.ok(); --n) {
        Hint hint;
        ReadItemRef(in, hint.item);
        hint.seconds = in.readFloat();
        if (in.ok()) hints.push_back(std::move(hint));
    }
    std::vector<std::string> hinted;
    for (uint32_t n = in.readCount(kMinNameSize); n > 0 && in.ok(); --n) {
        std::string name = in.readString();
        if (in.ok()) hinted.push_back(std::move(name));
    }
    struct Pick {
        float timer = 0.0f;
        std::string name;
    };
    std::vector<Pick> picks;
    for (uint32_t n = in.readCount(kMinPickSize); n > 0 && in.ok(); --n) {
        Pick pick;
        pick.timer = in.readFloat();
        pick.name = in.readString();
        if (in.ok()) picks.push_back(std::move(pick));
    }
    const int32_t solveCount = in.readInt();
    const std::string picked = in.readString();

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
    m_cursorItem = ResolveItemRef(cursorItem);
    m_cursorImage = ResolveItemRef(cursorImage);
    if (hasHotspot) {
        m_cursorHotspot = std::make_shared<aVector2>(hotspot);
    } else {
        m_cursorHotspot.reset();
    }
    m_entryItem = ResolveItemRef(entryItem);

    // Hints run on the room's own items only; hints of items that are gone or belong to another room
    // are dropped. Each item restores its own flash from its record.
    m_activeHints.clear();
    for (const Hint& hint : hints) {
        if (hint.item.item.empty() || hint.item.room.empty()) continue;
        if (hint.item.room != m_name) {
            log_printf("CRoomBase::LoadSelf(). Room '%s', hint of item '%s' of room '%s' dropped: not an item of "
                       "this room",
                       m_name.c_str(), hint.item.item.c_str(), hint.item.room.c_str());
            continue;
        }
        if (CSpyItem* item = m_items.GetItem(hint.item.item)) m_activeHints[item] = hint.seconds;
    }

    if (IsActive()) {
        m_personage = m_personagesManager != nullptr ? m_personagesManager->GetCurrentPersonage() : nullptr;
        UpdateHints();
        m_badClickSigns.clear();
        m_ambient.Play();
    }

    m_hintedNames.clear();
    m_hintedNames.insert(hinted.begin(), hinted.end());

    m_pendingPicks.clear();
    for (const Pick& pick : picks) {
        if (CSpyItem* item = m_items.GetItem(pick.name)) m_pendingPicks.push_back(PendingPick{item, pick.timer});
    }
    m_solveCount = solveCount;

    m_pickedItem = nullptr;
    if ((m_state == ROOM_PICKING || m_state == ROOM_PICKED) && !picked.empty()) m_pickedItem = m_items.GetItem(picked);
    return in;
}
