#include "CPersonage.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <tuple>

#include "CPersonagesManager.h"
#include "util/a_log.h"
#include "items/CSpyItemManager.h"
#include "util/a_payload.h"
#include "util/a_payload_scan.h"
#include "util/a_random.h"

namespace {

std::vector<CPersonage*>& registry() {
    static std::vector<CPersonage*> personages;
    return personages;
}

// The fewest bytes of saved records: empty texts and names, zero counts.
constexpr size_t kMinItemKey = 2;
constexpr size_t kMinItemRecord = kMinItemKey + 4 + 4 + 1 + 1 + 4 + 1 + 1;
constexpr size_t kMinRoomRecord = 1 + 4 + 3 + 4 + 4;
constexpr size_t kMinProperty = 2;

// Saving and loading go over the item records in order and ask for the records a few places on
// ahead of time: the key and the fields the saved block holds.
constexpr std::ptrdiff_t kItemsAhead = 8;
size_t itemBlockBytes() {
    static const size_t bytes = [] {
        const CPersonage::ItemInfoMap::value_type entry;
        const auto* last = reinterpret_cast<const char*>(&entry.second.badUse + 1);
        return static_cast<size_t>(last - reinterpret_cast<const char*>(&entry));
    }();
    return bytes;
}

void writeKey(aPayloadWriter& out, const CItemKey& key) {
    out.writeString(key.GetItemName());
    out.writeString(key.GetRoomName());
}

CItemKey readKey(aPayloadReader& in) {
    std::string item = in.readString();
    std::string room = in.readString();
    return CItemKey(room, item);
}

// The readers of item records below run a few times per record, thousands of records per
// personage, from one loop; called out of line each call would wait for the position it stored
// last, so they are always inlined.
#define ITEM_RECORD_INLINE [[gnu::always_inline]] inline

// One item record as the checking pass finds it: where it starts and how long its texts are. Once
// the whole record has proved sound it is read into the entry of its key from there, without
// looking for the ends of its texts again.
struct ItemRecordSpan {
    const char* start;  // the item name
    uint32_t item, room, about, clickUse, successApply, badUse;  // text lengths
    uint32_t targetCount;  // use targets, two text lengths each (item, room) in the list of lengths
};

// Goes over the item records in place, as the payload reader would, but without a call per
// field: a personage holds thousands of records of a few short texts each. A text without its
// zero byte, a number past the end or a count the bytes left cannot hold fails the scan.
class RecordScanner {
public:
    RecordScanner(const char* at, size_t bytes) : m_at(at), m_end(at + bytes) {}
    bool ok() const { return m_ok; }
    const char* at() const { return m_at; }

    // The length of the text here; the scan goes on after its zero byte.
    ITEM_RECORD_INLINE uint32_t Text() {
        const size_t left = static_cast<size_t>(m_end - m_at);
        const size_t n = payload_zeroByteAt(reinterpret_cast<const uint8_t*>(m_at), left);
        return n < left ? Passed(n) : Fail();
    }
    ITEM_RECORD_INLINE uint32_t Number() {
        if (m_end - m_at < 4) return Fail();
        const uint32_t value = payload_getU32(reinterpret_cast<const uint8_t*>(m_at));
        m_at += 4;
        return value;
    }
    // A list's element count, refused when the bytes left could not hold that many elements.
    ITEM_RECORD_INLINE uint32_t Count(size_t minElementSize) {
        const uint32_t count = Number();
        if (count > static_cast<size_t>(m_end - m_at) / minElementSize) return Fail();
        return count;
    }

private:
    ITEM_RECORD_INLINE uint32_t Passed(size_t length) {
        m_at += length + 1;
        return static_cast<uint32_t>(length);
    }
    // Every later read finds nothing left.
    ITEM_RECORD_INLINE uint32_t Fail() {
        m_ok = false;
        m_at = m_end;
        return 0;
    }

    const char* m_at;
    const char* m_end;
    bool m_ok = true;
};

// Goes over a checked record's bytes: texts of known length (with their zero bytes) and numbers.
class CheckedCursor {
public:
    explicit CheckedCursor(const char* at) : m_at(at) {}
    std::string_view Text(uint32_t length) {
        const std::string_view text(m_at, length);
        m_at += length + 1;
        return text;
    }
    uint32_t Number() {
        const uint32_t value = payload_getU32(reinterpret_cast<const uint8_t*>(m_at));
        m_at += 4;
        return value;
    }

private:
    const char* m_at;
};

// Names and texts of item records are mostly a few bytes long, and a save read over the game it
// came from finds most of them as they are: compared in place they need no library call and no
// copy. Up to 16 bytes are compared as a word from each end (the two may overlap).
ITEM_RECORD_INLINE bool sameText(std::string_view a, std::string_view b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    const auto same = [&a, &b]<class Word>(Word, size_t at) {
        Word x, y;
        std::memcpy(&x, a.data() + at, sizeof x);
        std::memcpy(&y, b.data() + at, sizeof y);
        return x == y;
    };
    if (n >= 8 && n <= 16) return same(uint64_t{}, 0) && same(uint64_t{}, n - 8);
    if (n >= 4 && n < 8) return same(uint32_t{}, 0) && same(uint32_t{}, n - 4);
    if (n < 4) {
        for (size_t i = 0; i < n; ++i) {
            if (a[i] != b[i]) return false;
        }
        return true;
    }
    return a == b;
}

ITEM_RECORD_INLINE void assignText(std::string& to, std::string_view text) {
    if (!sameText(to, text)) to.assign(text);
}

// The text at `at` when it is `expected`: where the record goes on after its zero byte; null when it
// reads otherwise or runs past `end`. Where the next field starts follows from the length expected,
// so the fields after it are read without waiting for this text's end to be looked for: the search
// only confirms it.
ITEM_RECORD_INLINE const char* pastSameText(const char* at, const char* end, const std::string& expected) {
    const size_t n = expected.size();
    const size_t left = static_cast<size_t>(end - at);
    const auto* bytes = reinterpret_cast<const uint8_t*>(at);
    const size_t length = n < 16 && left >= 16 ? payload_zeroByteIn16(bytes) : payload_zeroByteAt(bytes, left);
    if (length != n || n >= left || !sameText(std::string_view(at, n), expected)) return nullptr;
    return at + n + 1;
}

// An item record that repeats its entry: the key, texts and use targets the entry holds. Where the
// next record starts, and the record's counters; null when it reads otherwise. A save read over the
// game it came from is mostly such records.
ITEM_RECORD_INLINE const char* pastSameRecord(const char* at, const char* end,
                                              const CPersonage::ItemInfoMap::value_type& entry, uint32_t& uses,
                                              uint32_t& clicks) {
    const CPersonage::CItemInfo& info = entry.second;
    if (!(at = pastSameText(at, end, entry.first.GetItemName()))) return nullptr;
    if (!(at = pastSameText(at, end, entry.first.GetRoomName()))) return nullptr;
    if (end - at < 8) return nullptr;
    uses = payload_getU32(reinterpret_cast<const uint8_t*>(at));
    clicks = payload_getU32(reinterpret_cast<const uint8_t*>(at + 4));
    at += 8;
    if (!(at = pastSameText(at, end, info.about))) return nullptr;
    if (!(at = pastSameText(at, end, info.clickUse))) return nullptr;
    if (end - at < 4 || payload_getU32(reinterpret_cast<const uint8_t*>(at)) != info.useTo.size()) return nullptr;
    at += 4;
    for (const CItemKey& target : info.useTo) {
        if (!(at = pastSameText(at, end, target.GetItemName()))) return nullptr;
        if (!(at = pastSameText(at, end, target.GetRoomName()))) return nullptr;
    }
    if (!(at = pastSameText(at, end, info.successApply))) return nullptr;
    return pastSameText(at, end, info.badUse);
}

// What the checking pass found of one item record, for the pass that applies it.
struct ItemRecordPlan {
    static constexpr uint32_t kRepeats = UINT32_MAX;
    CPersonage::CItemInfo* entry;  // the entry of its key; null when the key is new
    uint32_t uses;
    uint32_t clicks;
    uint32_t span;  // where its span is noted, or kRepeats: it repeats its entry's texts
};

// Checks `count` item records (key and block, as CItemInfo::LoadBlock reads the block) and moves
// the reader past them; a damaged record fails the reader. Records come in the map's order: each
// is first compared with the entry after the previous record's, and only one that differs is
// looked for the ends of its texts (its span noted) and its entry looked up.
void checkItemRecords(aPayloadReader& in, uint32_t count, CPersonage::ItemInfoMap& items,
                      std::vector<ItemRecordPlan>& plans, std::vector<ItemRecordSpan>& spans,
                      std::vector<uint32_t>& targetLengths) {
    if (count == 0 || !in.ok()) return;
    // The reader gives no address for where it stands; a text read by a copy of it starts there.
    aPayloadReader first = in;
    const char* const start = first.readStringView().data();
    if (!first.ok()) {
        in.fail();
        return;
    }
    const char* const end = start + in.remaining();
    const CItemKeyLess less;
    const size_t recordBytes = itemBlockBytes();
    const auto last = items.end();
    auto expected = items.begin();
    const char* at = start;
    for (uint32_t n = count; n > 0; --n) {
        ItemRecordPlan plan{nullptr, 0, 0, ItemRecordPlan::kRepeats};
        if (expected != last) {
            expected.Prefetch(kItemsAhead, last, recordBytes);
            if (const char* past = pastSameRecord(at, end, *expected, plan.uses, plan.clicks)) {
                plan.entry = &expected->second;
                // A record that changes nothing at all needs nothing of the second pass.
                if (static_cast<uint32_t>(plan.entry->uses) != plan.uses ||
                    static_cast<uint32_t>(plan.entry->clicks) != plan.clicks) {
                    plans.push_back(plan);
                }
                ++expected;
                at = past;
                continue;
            }
        }
        RecordScanner scan(at, static_cast<size_t>(end - at));
        ItemRecordSpan span;
        span.start = at;
        span.item = scan.Text();
        span.room = scan.Text();
        scan.Number();
        scan.Number();
        span.about = scan.Text();
        span.clickUse = scan.Text();
        span.targetCount = scan.Count(kMinItemKey);
        for (uint32_t t = span.targetCount; t > 0 && scan.ok(); --t) {
            targetLengths.push_back(scan.Text());
            targetLengths.push_back(scan.Text());
        }
        span.successApply = scan.Text();
        span.badUse = scan.Text();
        if (!scan.ok()) {
            in.fail();
            return;
        }
        const CItemKeyLess::Ref ref{std::string_view(at + span.item + 1, span.room), std::string_view(at, span.item)};
        expected = items.lower_bound(ref);
        if (expected != last && !less(ref, expected->first)) {
            plan.entry = &expected->second;
            ++expected;
        }
        plan.span = static_cast<uint32_t>(spans.size());
        spans.push_back(span);
        plans.push_back(plan);
        at = scan.at();
    }
    in.skip(static_cast<size_t>(at - start));
}
#undef ITEM_RECORD_INLINE

bool linesDone(const std::vector<CFindItemsGroup>& lines) {
    return std::all_of(lines.begin(), lines.end(), [](const CFindItemsGroup& g) { return g.remaining == 0; });
}

// A uniform permutation driven by the engine's generator.
template <class T>
void shuffle(std::vector<T>& list) {
    for (size_t i = list.size(); i > 1; --i) {
        const size_t j = static_cast<size_t>(a_rand()) % i;
        std::swap(list[i - 1], list[j]);
    }
}

// Same length, and equal wherever the pattern has no '?'.
bool wildcardMatch(std::string_view pattern, std::string_view name) {
    if (pattern.size() != name.size()) return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    }
    return true;
}

}  // namespace

// ---- records ----

void CPersonage::CItemInfo::Reset() {
    uses = 0;
    clicks = 0;
    about = aboutLoaded;
    clickUse = clickUseLoaded;
    useTo = useToLoaded;
    successApply = successApplyLoaded;
    badUse = badUseLoaded;
}

void CPersonage::CItemInfo::SaveBlock(aPayloadWriter& out) const {
    out.writeUInt(static_cast<uint32_t>(uses));
    out.writeUInt(static_cast<uint32_t>(clicks));
    out.writeString(about);
    out.writeString(clickUse);
    out.writeCount(useTo.size());
    for (const CItemKey& key : useTo) writeKey(out, key);
    out.writeString(successApply);
    out.writeString(badUse);
}

void CPersonage::CItemInfo::LoadBlock(aPayloadReader& in) {
    const int32_t u = static_cast<int32_t>(in.readUInt());
    const int32_t c = static_cast<int32_t>(in.readUInt());
    std::string a = in.readString();
    std::string cu = in.readString();
    std::vector<CItemKey> targets(in.readCount(kMinItemKey));
    for (CItemKey& key : targets) key = readKey(in);
    std::string sa = in.readString();
    std::string bu = in.readString();
    if (!in.ok()) return;
    uses = u;
    clicks = c;
    about = std::move(a);
    clickUse = std::move(cu);
    useTo = std::move(targets);
    successApply = std::move(sa);
    badUse = std::move(bu);
}

void CPersonage::CRoomInfo::Reset() {
    enterCount = 0;
    firstEnter = firstEnterLoaded;
    enterToRoom = enterToRoomLoaded;
    roomTask = roomTaskLoaded;
    for (CFindItemsGroup& g : iSpyList) g.Reset();
    for (CFindItemsGroup& g : findList) g.Reset();
}

void CPersonage::CRoomInfo::SaveBlock(aPayloadWriter& out) const {
    out.writeUInt(static_cast<uint32_t>(enterCount));
    out.writeString(firstEnter);
    out.writeString(enterToRoom);
    out.writeString(roomTask);
    SaveFindGroups(out, iSpyList);
    SaveFindGroups(out, findList);
}

void CPersonage::CRoomInfo::LoadBlock(aPayloadReader& in) {
    const int32_t count = static_cast<int32_t>(in.readUInt());
    std::string fe = in.readString();
    std::string er = in.readString();
    std::string rt = in.readString();
    std::vector<CFindItemsGroup> spy = iSpyList;
    std::vector<CFindItemsGroup> find = findList;
    LoadFindGroups(in, spy);
    LoadFindGroups(in, find);
    if (!in.ok()) return;
    enterCount = count;
    firstEnter = std::move(fe);
    enterToRoom = std::move(er);
    roomTask = std::move(rt);
    iSpyList = std::move(spy);
    findList = std::move(find);
}

void CPersonage::CInvestigationInfo::SaveBlock(aPayloadWriter& out) const {
    SaveFindGroups(out, taskLines);
}

void CPersonage::CInvestigationInfo::LoadBlock(aPayloadReader& in) {
    LoadFindGroups(in, taskLines);
}

// ---- life ----

CPersonage::CPersonage(const std::string& name)
    : SaveLoadEntity("<Personage:" + name), m_personageName(name) {
    registry().push_back(this);
}

CPersonage::~CPersonage() {
    auto& all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<CPersonage*>& CPersonage::GetRegistry() { return registry(); }

// ---- lookups ----

const CPersonage::CItemInfo* CPersonage::FindItem(CItemKeyLess::Ref key) const {
    auto it = m_items.find(key);
    return it == m_items.end() ? nullptr : &it->second;
}

CPersonage::CItemInfo* CPersonage::FindItem(CItemKeyLess::Ref key) {
    auto it = m_items.find(key);
    return it == m_items.end() ? nullptr : &it->second;
}

CPersonage::CItemInfo& CPersonage::ItemRecord(const CItemKey& key) {
    if (CItemInfo* info = FindItem(key)) return *info;
    return m_items[CItemKey(RoomOf(key), key.GetItemName())];
}

CPersonage::CItemInfo* CPersonage::FindItemAnyRoom(std::string_view itemName) {
    // The records order by room, then item: one search per room that has records, rooms in name
    // order, so the first room holding the name wins.
    std::string nextRoom;
    for (auto it = m_items.begin(); it != m_items.end();) {
        const std::string& room = it->first.GetRoomName();
        auto hit = m_items.lower_bound(CItemKeyLess::Ref{room, itemName});
        if (hit == m_items.end() || hit->first.GetRoomName() != room) {
            it = hit;  // already in the next room
            continue;
        }
        if (hit->first.GetItemName() == itemName) return &hit->second;
        // Past every record of this room: the room's name with a zero byte after it orders right after them.
        nextRoom.assign(room);
        nextRoom.push_back('\0');
        it = m_items.lower_bound(CItemKeyLess::Ref{nextRoom, std::string_view()});
    }
    return nullptr;
}

const CPersonage::CRoomInfo* CPersonage::FindRoom(std::string_view roomName) const {
    auto it = m_rooms.find(roomName);
    return it == m_rooms.end() ? nullptr : &it->second;
}

bool CPersonage::FirstUseTargetIs(CItemKeyLess::Ref key, std::string_view itemName) const {
    const CItemInfo* info = FindItem(key);
    return info != nullptr && !info->useTo.empty() && info->useTo.front().GetItemName() == itemName;
}

// ---- queries ----

bool CPersonage::SetFocusedItem(const std::string& itemName) {
    m_focused = CItemKey(GetCurrentRoomName(), itemName);
    return FindItem(Ref(itemName)) != nullptr;
}

void CPersonage::OnEnterRoom(const std::string& roomName) {
    m_focused = CItemKey(roomName, m_focused.GetItemName());
    auto it = m_rooms.find(roomName);
    if (it != m_rooms.end()) ++it->second.enterCount;
}

int32_t CPersonage::GetRoomEnterCount(const std::string& roomName) const {
    auto it = m_rooms.find(roomName);
    return it == m_rooms.end() ? 0 : it->second.enterCount;
}

bool CPersonage::IsItemActive(CItemKeyLess::Ref key) const {
    if (FirstUseTargetIs(key, "ONESELF")) return false;
    if (const CItemInfo* info = FindItem(key); info != nullptr && !info->useTo.empty()) return true;
    const CRoomInfo* room = FindRoom(key.room);
    if (room == nullptr) return false;
    for (const CFindItemsGroup& group : room->iSpyList) {
        for (auto it = group.items.rbegin(); it != group.items.rend(); ++it) {
            if (it->picked == 0 && it->name == key.item) return true;
        }
    }
    return false;
}

bool CPersonage::CanUseItemOn(const std::string& heldItemName, const CItemKey& target) const {
    const CItemInfo* info = const_cast<CPersonage*>(this)->FindItemAnyRoom(heldItemName);
    if (info == nullptr) return false;
    return std::find(info->useTo.begin(), info->useTo.end(), target) != info->useTo.end();
}

std::string CPersonage::OnItemExamine(const CItemKey& key) {
    CItemInfo* info = FindItem(key);
    if (info == nullptr) return std::string();
    NoteItemInFindLists(key);
    ++info->clicks;
    return info->about;
}

std::string CPersonage::GetFocusedItemAbout() { return OnItemExamine(m_focused); }

std::string CPersonage::OnItemBadUse(const CItemKey& key) {
    CItemInfo* info = FindItem(key);
    if (info == nullptr) return std::string();
    NoteItemInFindLists(key);
    ++info->clicks;
    return info->badUse;
}

void CPersonage::OnClickAtFocusedItem(const CItemKey& key) {
    if (!IsUseOnSelf(key)) {
        log_printf("CPersonage::OnClickAtFocusedItem(). [%s] Not specification use item '%s'",
                   m_personageName.c_str(), CItemKey(RoomOf(key), key.GetItemName()).ToString().c_str());
        return;
    }
    CItemInfo& info = ItemRecord(key);
    ++info.uses;
    ++info.clicks;
    NoteUseInFindLists(key);
    NoteItemInFindLists(key);
    const std::vector<CItemInfoChange> scripts = info.changesAtUse;
    ApplyItemScripts(scripts);
}

void CPersonage::OnApplyItemToFocusedItem(const std::string& heldItemName) {
    CItemInfo* held = FindItemAnyRoom(heldItemName);
    if (held == nullptr) {
        log_printf("CPersonage::OnApplyItemToFocusedItem(). [%s] Not specification use item '%s' to '%s'",
                   m_personageName.c_str(), heldItemName.c_str(), m_focused.GetItemName().c_str());
        return;
    }
    const CItemKey focused = m_focused;
    NoteUseInFindLists(focused);
    NoteItemInFindLists(focused);
    const std::vector<CItemInfoChange> scripts = held->changesAtUse;
    ApplyItemScripts(scripts);
    CItemInfo& target = ItemRecord(focused);
    ++target.clicks;
    ++target.uses;
    if (CItemInfo* again = FindItemAnyRoom(heldItemName)) ++again->clicks;
}

void CPersonage::ApplyFocusedItemScripts() {
    const CItemKey focused = m_focused;
    NotePickInFindLists(focused);
    const std::vector<CItemInfoChange> scripts = ItemRecord(focused).changesAtPick;
    ApplyItemScripts(scripts);
}

std::string CPersonage::GetItemClickUseText(const CItemKey& key) const {
    const CItemInfo* info = FindItem(key);
    return info != nullptr ? info->clickUse : std::string();
}

std::string CPersonage::GetItemBadUseText(const CItemKey& key) const {
    const CItemInfo* info = FindItem(key);
    return info != nullptr ? info->badUse : std::string();
}

std::string CPersonage::GetItemSuccessApplyText(const CItemKey& key) const {
    const CItemInfo* info = FindItem(key);
    return info != nullptr ? info->successApply : std::string();
}

int32_t CPersonage::GetItemAddScoreOnPick(const CItemKey& key) const {
    const CItemInfo* info = FindItem(key);
    return info != nullptr ? info->addScoreOnPick : 0;
}

int32_t CPersonage::GetItemAddScoreOnApply(const CItemKey& key) const {
    const CItemInfo* info = FindItem(key);
    return info != nullptr ? info->addScoreOnApplyItem : 0;
}

CItemKey CPersonage::GetItemCursorBigItem(const CItemKey& key) const {
    const CItemInfo* info = FindItem(key);
    return info != nullptr ? info->cursorBigItem : CItemKey();
}

bool CPersonage::GetItemHideCursorInRoom(const CItemKey& key) const {
    const CItemInfo* info = FindItem(key);
    return info != nullptr && info->hideCursorInRoom;
}

int32_t CPersonage::GetItemUseCount(const CItemKey& key) const {
    const CItemInfo* info = FindItem(key);
    return info != nullptr ? info->uses : 0;
}

int32_t CPersonage::GetItemClickCount(const CItemKey& key) const {
    const CItemInfo* info = FindItem(key);
    return info != nullptr ? info->clicks : 0;
}

std::string CPersonage::GetEnterRoomText() {
    const CRoomInfo& room = m_rooms[GetCurrentRoomName()];
    if (room.enterCount == 1 && !room.firstEnter.empty()) return room.firstEnter;
    return room.enterToRoom;
}

std::string CPersonage::GetRoomTask() { return m_rooms[GetCurrentRoomName()].roomTask; }

// ---- find lists ----

namespace {
template <class Note>
void notePass(std::vector<CFindItemsGroup>& lines, Note note) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (note(*it)) return;
    }
}
}  // namespace

void CPersonage::NotePickInFindLists(const CItemKey& key) {
    const std::string& item = key.GetItemName();
    auto note = [&item](CFindItemsGroup& g) { return g.NotePicked(item); };
    notePass(m_investigation.taskLines, note);
    CRoomInfo& room = m_rooms[RoomOf(key)];
    notePass(room.iSpyList, note);
    notePass(room.findList, note);
}

void CPersonage::NoteItemInFindLists(const CItemKey& key) {
    const std::string& item = key.GetItemName();
    auto note = [&item](CFindItemsGroup& g) { return g.NoteClicked(item); };
    notePass(m_investigation.taskLines, note);
    CRoomInfo& room = m_rooms[RoomOf(key)];
    notePass(room.iSpyList, note);
    notePass(room.findList, note);
}

void CPersonage::NoteUseInFindLists(const CItemKey& key) {
    const std::string& item = key.GetItemName();
    auto note = [&item](CFindItemsGroup& g) { return g.NoteUsed(item); };
    notePass(m_investigation.taskLines, note);
    notePass(m_rooms[RoomOf(key)].findList, note);
}

bool CPersonage::CompleteInvTask(const CItemKey& key) {
    auto& lines = m_investigation.taskLines;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->GetName() == key.GetItemName()) {
            it->remaining = 0;
            return true;
        }
    }
    return false;
}

void CPersonage::SetInvTaskVisible(const std::string& lineName, bool visible) {
    for (CFindItemsGroup& g : m_investigation.taskLines) {
        if (g.GetName() == lineName) g.visible = visible ? 1 : 0;
    }
}

void CPersonage::SetRoomTaskVisible(const std::string& roomName, const std::string& lineName, bool visible) {
    if (roomName.empty()) log_puts("CPersonage::SetRoomTaskVisible(). Room name is empty!");
    auto it = m_rooms.find(roomName);
    if (it == m_rooms.end()) return;
    for (CFindItemsGroup& g : it->second.findList) {
        if (g.GetName() == lineName) g.visible = visible ? 1 : 0;
    }
}

bool CPersonage::IsRoomISpyListDone(const std::string& roomName) const {
    auto it = m_rooms.find(roomName);
    return it == m_rooms.end() || linesDone(it->second.iSpyList);
}

bool CPersonage::IsRoomFindListDone(const std::string& roomName) const {
    auto it = m_rooms.find(roomName);
    return it == m_rooms.end() || linesDone(it->second.findList);
}

// ---- changes and scripts ----

void CPersonage::ChangeRoomInfo(const std::string& roomName, const std::string& type, const std::string& value) {
    CRoomInfo& room = m_rooms[roomName];
    if (type == "FirstEnter") {
        room.firstEnter = value;
    } else if (type == "EnterToRoom") {
        room.enterToRoom = value;
    } else if (type == "RoomTask") {
        room.roomTask = value;
    }
}

void CPersonage::ChangeItemInfo(const CItemKey& key, const std::string& part, const std::string& value) {
    CItemInfo& info = ItemRecord(key);
    if (part == "About") {
        info.about = value;
    } else if (part == "ClickUse") {
        info.clickUse = value;
    } else if (part == "BadUse") {
        info.badUse = value;
    } else if (part == "SuccessApply") {
        info.successApply = value;
    } else if (part == "UseTo") {
        info.useTo.clear();
        if (!value.empty()) info.useTo.emplace_back(value);
    }
}

void CPersonage::ApplyScriptEntry(const CItemKey& key, const std::string& type, const std::string& value) {
    const std::string& item = key.GetItemName();
    if (item == "ROOM") {
        ChangeRoomInfo(key.GetRoomName(), type, value);
    } else if (item.find('?') == std::string::npos) {
        ChangeItemInfo(key, type, value);
    } else {
        std::vector<CItemKey> matches;
        for (const auto& [recordKey, info] : m_items) {
            if (recordKey.GetRoomName() == key.GetRoomName() && wildcardMatch(item, recordKey.GetItemName())) {
                matches.push_back(recordKey);
            }
        }
        for (const CItemKey& match : matches) ChangeItemInfo(match, type, value);
    }
}

void CPersonage::ApplyItemScripts(const std::vector<CItemInfoChange>& entries) {
    for (const CItemInfoChange& entry : entries) {
        const CItemKey target(entry.target.GetRoomName().empty() ? GetCurrentRoomName() : entry.target.GetRoomName(),
                              entry.target.GetItemName().empty() ? m_focused.GetItemName() : entry.target.GetItemName());
        if (entry.personage.empty()) {
            ApplyScriptEntry(target, entry.type, entry.value);
            continue;
        }
        const bool all = entry.personage == "ALL";
        bool matched = false;
        const std::vector<CPersonage*> personages = registry();
        for (CPersonage* p : personages) {
            if (all || p->m_personageName == entry.personage) {
                p->ApplyScriptEntry(target, entry.type, entry.value);
                matched = true;
            }
        }
        if (!matched) {
            log_printf("CPersonage::ApplyItemScripts(). [%s] Not found dest item '%s' for personage '%s'",
                       m_personageName.c_str(), entry.target.GetItemName().c_str(), entry.personage.c_str());
        }
    }
}

// ---- reset and generation ----

void CPersonage::Reset(bool generate) {
    for (CFindItemsGroup& g : m_investigation.taskLines) g.Reset();
    if (generate) {
        for (auto& [name, room] : m_rooms) GenItemsListToFind(name, room);
    }
    for (auto& [key, info] : m_items) info.Reset();
    for (auto& [name, room] : m_rooms) room.Reset();
    m_inventory.Clear();
    m_properties = m_propertyTemplate;
}

void CPersonage::GenItemsListToFind(const std::string& roomName, CRoomInfo& record) {
    record.findList = record.taskLines;
    const CRoomsView* rooms = m_owner != nullptr ? m_owner->GetRoomsView() : nullptr;
    CSpyItemManager* items = rooms != nullptr ? rooms->GetRoomItems(roomName) : nullptr;
    if (items == nullptr) {
        record.iSpyList.clear();
        log_printf("CPersonage::GenItemsListToFind(). Room '%s' is not a room of the investigation, only its task "
                   "lines are kept!",
                   roomName.c_str());
        return;
    }
    for (CFindItemsGroup& line : record.findList) {
        if (line.name.empty() || !line.items.empty()) continue;
        const CSpyItemManager::Group* group = items->GetISpyGroup(line.name);
        if (group == nullptr) {
            log_printf("CPersonage::GenItemsListToFind(). Not found ISpy group '%s' in room '%s'!", line.name.c_str(),
                       roomName.c_str());
            continue;
        }
        for (const CSpyItem* item : *group) {
            if (item->IsInventoryItem() || item->IsCursorItem()) line.AddItem(item->GetKeyRef().GetItemName(), CFindItem::TYPE_PICK);
        }
    }

    record.iSpyList.clear();
    const uint32_t diff = std::min<uint32_t>(record.iSpyDiffLevel, 5);
    bool refilled = false;
    CISpyLevels* levels = &m_owner->GetISpyPool()[roomName];
    for (int32_t drawn = 0; drawn < record.iSpyItemsCount;) {
        CISpyLevels& pool = *levels;
        const int32_t start = kStartLevels[static_cast<uint32_t>(a_rand()) % (diff + 1)];
        int32_t order[7];
        size_t n = 0;
        for (int32_t level = start; level >= 0; --level) order[n++] = level;
        for (int32_t level = 0; level <= 2; ++level) order[n++] = level;
        std::vector<CFindItemsGroup>* list = nullptr;
        for (size_t i = 0; i < n && list == nullptr; ++i) {
            auto it = pool.find(order[i]);
            if (it != pool.end() && !it->second.empty()) list = &it->second;
        }
        if (list != nullptr) {
            const size_t index = static_cast<size_t>(a_rand()) % list->size();
            record.iSpyList.push_back(std::move((*list)[index]));
            list->erase(list->begin() + static_cast<std::ptrdiff_t>(index));
            ++drawn;
            continue;
        }
        if (refilled) {
            log_printf("CPersonage::GenItemsListToFind(). Room: %s. Warning, scarce ISpy items!", roomName.c_str());
            break;
        }
        m_owner->BuildISpyPool(roomName);
        levels = &m_owner->GetISpyPool()[roomName];
        CISpyLevels& again = *levels;
        for (const CFindItemsGroup& taken : record.iSpyList) {
            for (int32_t level = 0; level <= 2; ++level) {
                auto it = again.find(level);
                if (it == again.end()) continue;
                auto same = std::find_if(it->second.begin(), it->second.end(),
                                         [&taken](const CFindItemsGroup& g) { return g.IsSameName(taken); });
                if (same != it->second.end()) {
                    it->second.erase(same);
                    break;
                }
            }
        }
        refilled = true;
    }
    shuffle(record.iSpyList);
    record.findList.insert(record.findList.end(), record.iSpyList.begin(), record.iSpyList.end());
    if (record.shuffleTasks) shuffle(record.findList);
}

// ---- saving ----

void CPersonage::SaveBlock(aPayloadWriter& out) const {
    out.writeString(m_focused.GetItemName());
    out.writeString(m_focused.GetRoomName());
    out.writeCount(m_properties.size());
    for (const auto& [key, value] : m_properties) {
        out.writeString(key);
        out.writeString(value);
    }
    out.writeCount(m_items.size());
    const auto end = m_items.end();
    const size_t recordBytes = itemBlockBytes();
    for (auto it = m_items.begin(); it != end; ++it) {
        it.Prefetch(kItemsAhead, end, recordBytes);
        writeKey(out, it->first);
        it->second.SaveBlock(out);
    }
    out.writeCount(m_rooms.size());
    for (const auto& [name, room] : m_rooms) {
        out.writeString(name);
        room.SaveBlock(out);
    }
    m_investigation.SaveBlock(out);
}

// A damaged record must leave the personage as it was, so a first pass runs over the whole record
// and notes what each item record holds; only a whole record is then read into the entries, the item
// records from those notes: a record that repeats its entry's texts only sets the counters, the
// others are read from where the first pass found their texts.
bool CPersonage::LoadBlock(aPayloadReader& in) {
    aPayloadReader probe = in;
    probe.readStringView();
    probe.readStringView();
    for (uint32_t n = probe.readCount(kMinProperty); n > 0 && probe.ok(); --n) {
        probe.readStringView();
        probe.readStringView();
    }
    std::vector<ItemRecordPlan> itemPlans;
    std::vector<ItemRecordSpan> itemSpans;
    std::vector<uint32_t> targetLengths;
    const uint32_t itemCount = probe.readCount(kMinItemRecord);
    itemPlans.reserve(itemCount);
    checkItemRecords(probe, itemCount, m_items, itemPlans, itemSpans, targetLengths);
    const aPayloadReader roomsStart = probe;
    CRoomInfo roomScratch;
    for (uint32_t n = probe.readCount(kMinRoomRecord); n > 0 && probe.ok(); --n) {
        probe.readStringView();
        roomScratch.LoadBlock(probe);
    }
    CInvestigationInfo investigationScratch;
    investigationScratch.LoadBlock(probe);
    if (!probe.ok()) {
        in = probe;
        return false;
    }

    const std::string_view item = in.readStringView();
    const std::string_view room = in.readStringView();
    m_focused = CItemKey(std::string(room), std::string(item));
    std::map<std::string, std::string> properties;
    for (uint32_t n = in.readCount(kMinProperty); n > 0; --n) {
        std::string key(in.readStringView());
        properties[std::move(key)] = in.readStringView();
    }
    m_properties = std::move(properties);
    const CItemKeyLess less;
    auto targetLength = targetLengths.begin();
    for (const ItemRecordPlan& plan : itemPlans) {
        CItemInfo* info = plan.entry;
        if (plan.span == ItemRecordPlan::kRepeats) {
            info->uses = static_cast<int32_t>(plan.uses);
            info->clicks = static_cast<int32_t>(plan.clicks);
            continue;
        }
        const ItemRecordSpan& span = itemSpans[plan.span];
        CheckedCursor record(span.start);
        const std::string_view itemName = record.Text(span.item);
        const std::string_view roomName = record.Text(span.room);
        if (info == nullptr) {
            // A key the personage has no entry for (or one made by an earlier record of this load).
            const CItemKeyLess::Ref ref{roomName, itemName};
            auto it = m_items.lower_bound(ref);
            if (it == m_items.end() || less(ref, it->first)) {
                it = m_items.emplace_hint(it, std::piecewise_construct,
                                          std::forward_as_tuple(std::string(roomName), std::string(itemName)),
                                          std::forward_as_tuple());
            }
            info = &it->second;
        }
        info->uses = static_cast<int32_t>(record.Number());
        info->clicks = static_cast<int32_t>(record.Number());
        assignText(info->about, record.Text(span.about));
        assignText(info->clickUse, record.Text(span.clickUse));
        record.Number();
        info->useTo.resize(span.targetCount);
        for (CItemKey& target : info->useTo) {
            const std::string_view targetItem = record.Text(*targetLength++);
            const std::string_view targetRoom = record.Text(*targetLength++);
            if (!sameText(target.GetRoomName(), targetRoom) || !sameText(target.GetItemName(), targetItem)) {
                target = CItemKey(std::string(targetRoom), std::string(targetItem));
            }
        }
        assignText(info->successApply, record.Text(span.successApply));
        assignText(info->badUse, record.Text(span.badUse));
    }
    in = roomsStart;
    for (uint32_t n = in.readCount(kMinRoomRecord); n > 0; --n) {
        const std::string_view name = in.readStringView();
        auto it = m_rooms.find(name);
        if (it == m_rooms.end()) it = m_rooms.try_emplace(std::string(name)).first;
        it->second.LoadBlock(in);
    }
    m_investigation.LoadBlock(in);
    return in.ok();
}

aPayloadWriter& CPersonage::SaveSelf(SaveLoadSystem&, aPayloadWriter& out) {
    SaveBlock(out);
    return out;
}

aPayloadReader& CPersonage::LoadSelf(SaveLoadSystem&, aPayloadReader& in) {
    if (!LoadBlock(in)) log_printf("CPersonage::LoadSelf(). [%s] Damaged record, kept as it was", m_personageName.c_str());
    return in;
}

void CPersonage::SaveChildren(SaveLoadSystem& system) { system.SaveEntity(&m_inventory); }

void CPersonage::LoadChildren(SaveLoadSystem& system) { system.LoadEntity(&m_inventory); }

aPayloadWriter& CPersonage::CRoomInfo::SaveSelf(SaveLoadSystem&, aPayloadWriter& out) {
    SaveBlock(out);
    return out;
}
aPayloadReader& CPersonage::CRoomInfo::LoadSelf(SaveLoadSystem&, aPayloadReader& in) {
    LoadBlock(in);
    return in;
}
aPayloadWriter& CPersonage::CInvestigationInfo::SaveSelf(SaveLoadSystem&, aPayloadWriter& out) {
    SaveBlock(out);
    return out;
}
aPayloadReader& CPersonage::CInvestigationInfo::LoadSelf(SaveLoadSystem&, aPayloadReader& in) {
    LoadBlock(in);
    return in;
}
