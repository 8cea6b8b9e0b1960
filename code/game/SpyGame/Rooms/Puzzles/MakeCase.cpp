#include "Rooms/Puzzles/MakeCase.h"

#include <algorithm>
#include <string>

#include "Dialogs/CInGameInterface.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomTransform.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_application.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "items/CItemKey.h"
#include "items/CSpyItem.h"
#include "sound/a_sound.h"
#include "util/a_log.h"
#include "util/a_options_file.h"

namespace {

constexpr const char* kNone = "NONE";

aInputServer* Input() { return g_application != nullptr ? g_application->getInputServer() : nullptr; }

bool Shown(const CSpyItem* item) { return item != nullptr && item->IsVisible(); }

}  // namespace

CMakeCase::CMakeCase(const Twin& twin) : m_twin(twin) { m_propertys.canSolve = true; }

std::string CMakeCase::ItemOf(const std::string& key) { return CItemKey(key).GetItemName(); }

CSpyItem* CMakeCase::Lookup(std::map<std::string, CSpyItem*>& seen, const std::string& name) {
    const auto found = seen.find(name);
    if (found != seen.end()) return found->second;
    CSpyItem* item = GetItem(name);
    seen.emplace(name, item);
    return item;
}

CSpyItem* CMakeCase::EvidenceItem(const std::string& key) const {
    const auto found = m_evidenceItems.find(key);
    return found != m_evidenceItems.end() ? found->second : nullptr;
}

// ---- loading

void CMakeCase::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    for (std::size_t i = 0; i < kTableItems; ++i) m_sounds[i] = GetSound(m_twin.sounds[i]);

    m_items.clear();
    m_evidenceMap.clear();
    m_tableRecords.clear();
    m_settingsKeys.clear();
    // The table's items and the evidence of each are the case itself: without them nothing can be
    // laid, so the room offers no Solve and no hint. A table item without a section of its own
    // has no rules (NONE for all three).
    m_hasCase = false;
    // A rule left out of an item's section (or misspelt) is no rule, as for an item without one.
    cRoomValues values(*this, m_roomExtIni);
    // Each card of the list lies on the table: a list with one naming nothing is not the table drawn.
    const auto cardsEach = [&values](const std::string& v) {
        std::vector<std::string> names;
        aOptionsFile::parseList(v, names);
        return !names.empty() && std::all_of(names.begin(), names.end(), [&values](const std::string& n) {
                   return values.HasItem(n, false);
               });
    };
    if (values.Content("RoomItems")) {
        aOptionsFile::parseList(
            values.Name("Items", "", Need::Content, ValueKind::Item, "item of the room for each card", cardsEach), m_items);
    }
    if (values.Playable() && values.Content("EqualItems")) {
        // The evidence of a table item is "<room>:<item>", an item of this room.
        const auto ownEvidence = [this, &values](const std::string& v) {
            const CItemKey named(v);
            return named.GetRoomName() == m_name && values.HasItem(named.GetItemName(), false);
        };
        for (const std::string& t : m_items) {
            const std::string key =
                values.Name(t.c_str(), "", Need::Content, ValueKind::Item, "item of the room", ownEvidence);
            if (key.empty()) continue;
            m_evidenceMap[key] = t;
            m_settingsKeys.push_back(key);
        }
    }
    m_hasCase = values.Playable() && !m_items.empty();
    if (!m_hasCase) {
        m_evidenceMap.clear();
        m_settingsKeys.clear();
    } else {
        const auto rule = [&values](const std::string& v) { return v == kNone || values.HasItem(v, false); };
        for (const std::string& t : m_items) {
            TableRecord record;
            if (values.Optional(t.c_str())) {
                values.Section(t.c_str(), {{"Before", kNone}, {"After", kNone}, {"Evidence", kNone}});
                // A rule whose item is missing never fires: its dialogue and evidence are never handed out.
                record.before = values.Name("Before", kNone, Need::Optional, ValueKind::Item, "item of the room", rule);
                record.after = values.Name("After", kNone, Need::Optional, ValueKind::Item, "item of the room", rule);
                record.evidence =
                    values.Name("Evidence", kNone, Need::Optional, ValueKind::Item, "item of the room", rule);
            }
            m_tableRecords[t] = record;
        }
    }
    m_evidenceKeys = m_settingsKeys;

    // Every item the room uses, looked up once.
    std::map<std::string, CSpyItem*> seen;
    m_parts.clear();
    m_evidenceItems.clear();
    for (const auto& [t, record] : m_tableRecords) {
        TableParts parts;
        parts.item = Lookup(seen, t);
        if (record.before != kNone) {
            parts.before = Lookup(seen, record.before);
            parts.dialogueB = Lookup(seen, t + "_DLG_B");
        }
        if (record.after != kNone) {
            parts.after = Lookup(seen, record.after);
            parts.dialogueA = Lookup(seen, t + "_DLG_A");
        }
        if (record.evidence != kNone) parts.evidence = Lookup(seen, record.evidence);
        for (std::size_t i = 0; i < kTableItems; ++i) {
            if (t == m_twin.tableItems[i]) parts.sound = m_sounds[i];
        }
        m_parts[t] = parts;
    }
    for (const auto& [key, t] : m_evidenceMap) m_evidenceItems[key] = Lookup(seen, ItemOf(key));
    for (std::size_t i = 0; i < kTableItems; ++i) {
        m_winItems[i] = Lookup(seen, m_twin.winOrder[i]);
        m_solveItems[i] = Lookup(seen, m_twin.solveOrder[i]);
    }
    m_table = Lookup(seen, "#N_TABLE");
    m_win = Lookup(seen, "WINPUZZLE");
    m_propertys.canSolve = m_hasCase;
}

void CMakeCase::Reset() {
    CRoomBase::Reset();
    // A win clears the solve switch; a new game offers Solve again (a room without its case none).
    m_propertys.canSolve = m_hasCase;
    // A new game lays every piece again, so every piece is offered by the hint again.
    m_evidenceKeys = m_settingsKeys;
    m_hintCycle = static_cast<int32_t>(m_evidenceKeys.size());
    m_hintIndex = 0;
    m_won = false;
}

// ---- play

void CMakeCase::Enter(CSpyItem* entryItem) {
    CRoomBase::Enter(entryItem);
    for (const auto& [key, t] : m_evidenceMap) {
        CSpyItem* evidence = EvidenceItem(key);
        if (evidence == nullptr) continue;
        const auto parts = m_parts.find(t);
        const bool placed = parts != m_parts.end() && Shown(parts->second.item);
        if (!placed && !Services().InventoryHasItem(ItemOf(key))) Services().AddToInventory(evidence);
    }
    // A case closed in a game saved while its statements were still carried.
    if (m_won) TakeBackHandedOut();
}

void CMakeCase::TakeBackHandedOut() {
    for (const auto& [t, parts] : m_parts) {
        for (const CSpyItem* item : {parts.dialogueA, parts.dialogueB, parts.evidence}) {
            if (item == nullptr) continue;
            const std::string& name = item->GetKeyRef().GetItemName();
            // A piece that the personage's script gives a use (in another room) is kept.
            if (!Services().InventoryHasItem(name) || Services().IsItemActive(name) || Services().IsUseOnSelf(name)) {
                continue;
            }
            Services().RemoveFromInventory(name);
        }
    }
}

void CMakeCase::PutPickedItemToInventory() {
    CRoomBase::PutPickedItemToInventory();
    // What the last piece laid hands out arrives after the case closed.
    if (m_won) TakeBackHandedOut();
}

void CMakeCase::OnClickWithCursorItem(float dt) {
    aInputServer* input = Input();
    if (input == nullptr || input->getButtonState(0) != A_INPUT_PRESSED) {
        CRoomBase::OnClickWithCursorItem(dt);
        return;
    }
    CSpyItem* focused = GetFocusedItem();
    if (m_cursorItem == nullptr || focused == nullptr || !focused->IsNamed("#N_TABLE")) return;
    const auto found = m_evidenceMap.find(m_cursorItem->GetKeyRef().ToString());
    if (found == m_evidenceMap.end()) return;
    const std::string& t = found->second;
    if (m_twin.placedLeaveHints) {
        m_evidenceKeys.erase(std::remove(m_evidenceKeys.begin(), m_evidenceKeys.end(), found->first), m_evidenceKeys.end());
        m_hintCycle = static_cast<int32_t>(m_evidenceKeys.size());
    }
    const auto parts = m_parts.find(t);
    if (parts != m_parts.end()) {
        const TableParts& p = parts->second;
        if (p.sound != nullptr) p.sound->play(false, -1.0f, -2.0f);
        if (p.item != nullptr) p.item->SetVisible(true);
        // A later pick of one drop takes effect only when the earlier left the room active.
        if (p.before != nullptr && !p.before->IsVisible()) {
            PickItem(p.dialogueB, true);
            PickItem(p.evidence, false);
        }
        if (p.after != nullptr && p.after->IsVisible()) {
            PickItem(p.dialogueA, true);
            PickItem(p.evidence, false);
        }
    }
    SetCursorItem(nullptr, nullptr, nullptr);
}

int32_t CMakeCase::FrameMove(float dt, bool frozen) {
    if (!m_won) {
        m_won = std::all_of(m_winItems.begin(), m_winItems.end(), [](const CSpyItem* item) { return Shown(item); });
        if (m_won) {
            if (m_win != nullptr) m_win->SetVisible(true);
            // Won by play: the room offers no Solve any more (a Solve would count against the win).
            m_propertys.canSolve = false;
            Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
            TakeBackHandedOut();
        }
    }
    return CRoomBase::FrameMove(dt, frozen);
}

void CMakeCase::Solve() {
    if (!m_hasCase) return;
    CRoomBase::Solve();
    for (const auto& [key, t] : m_evidenceMap) {
        const std::string item = ItemOf(key);
        if (Services().InventoryHasItem(item)) Services().RemoveFromInventory(item);
    }
    for (CSpyItem* item : m_solveItems) {
        if (item != nullptr && !item->IsVisible()) item->SetVisible(true);
    }
    m_won = true;
    if (m_win != nullptr) m_win->SetVisible(true);
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
    TakeBackHandedOut();
}

void CMakeCase::ShowHint() {
    if (m_interface != nullptr) m_interface->panel.SetHintsCount(m_interface->panel.GetHintsCount() + 1);
    if (m_evidenceKeys.empty()) return;
    if (m_hintIndex >= m_hintCycle || m_hintIndex >= static_cast<int32_t>(m_evidenceKeys.size())) m_hintIndex = 0;
    const std::string item = ItemOf(m_evidenceKeys[static_cast<std::size_t>(m_hintIndex)]);
    CSpyItem* held = Services().RemoveFromInventory(item);
    if (held != nullptr) {
        Services().AddToInventory(held);
        const aRect r = GetItemObjectRect(held);
        if (m_interface != nullptr) {
            m_interface->tips.ShowUserTip(GetText("PUZZLE_HINT"), static_cast<int32_t>(r.x + r.width * 0.5f),
                                          static_cast<int32_t>(r.y + r.height * 0.5f), -1, -1, 1);
        }
    }
    ++m_hintIndex;
}

bool CMakeCase::IsHintAvailable() { return !m_won && !m_evidenceKeys.empty(); }

// ---- saving

aPayloadWriter& CMakeCase::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    SaveStringVector(out, m_evidenceKeys);
    out.writeFlag(m_won);
    return out;
}

aPayloadReader& CMakeCase::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    aPayloadReader block = TakePuzzleBlock(in);
    std::vector<std::string> keys;
    LoadStringVector(block, keys);
    const bool won = block.readFlag();
    const bool valid = keys.size() <= m_settingsKeys.size() &&
                       std::all_of(keys.begin(), keys.end(), [this](const std::string& k) { return m_evidenceMap.count(k) != 0; });
    const std::string method = std::string(m_twin.className) + "::LoadSelf";
    if (!AcceptPuzzleBlock(*this, method.c_str(), block, valid)) return in;
    m_evidenceKeys = std::move(keys);
    m_hintCycle = static_cast<int32_t>(m_evidenceKeys.size());
    m_hintIndex = 0;
    m_won = won;
    return in;
}
