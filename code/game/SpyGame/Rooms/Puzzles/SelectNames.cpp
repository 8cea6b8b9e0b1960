/*
 * Runs a pick-four-names puzzle. After loading, it reads the name count, key name and listed names
 * from the room settings and looks up the name, mark, reward and win items; Reset rebuilds the
 * text-to-mark table from them. OnClick marks the focused name freely for the first three, and
 * lets the fourth through only when the key name is among the four; Win then shows the win item
 * and takes the handed-out rewards back. Solve fills the selection from the room's numbered name
 * texts. The save block holds only the selected texts, and the solved state is read back from the
 * win item's visibility.
 */
#include "Rooms/Puzzles/SelectNames.h"

#include <algorithm>
#include <limits>
#include <string>

#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "Rooms/Generic/cGenericRooms.h"
#include "a_application.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "items/CSpyItem.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "util/a_options_file.h"

namespace {

aInputServer* Input() { return g_application != nullptr ? g_application->getInputServer() : nullptr; }

}  // namespace

CSelectNames::CSelectNames() { m_propertys.canSolve = true; }

void CSelectNames::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    // Acts only while the room is loading and its resources are ready; otherwise nothing below is
    // looked up again.
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    m_nameCount = 0;
    m_keyName.clear();
    m_listedNames.clear();
    // A name is the room's items "NAME" + n and "MARK" + n: a count that is no number, fewer names
    // than marks (never won) or more than the last name item takes the names the room has.
    int32_t last = 0;
    const std::size_t itemCount = m_items.GetItemCount();
    // Finds the highest n up to the item count for which a "NAME" + n item exists, so gaps below
    // it do not matter: with NAME1, NAME2 and NAME5 the last is 5.
    for (std::size_t i = 1; i <= itemCount; ++i) {
        if (m_items.HasItem("NAME" + std::to_string(i))) last = static_cast<int32_t>(i);
    }
    // The names and the key name are what the room is played with: without them no name is marked.
    cRoomValues values(*this, m_roomExtIni);
    if (values.Content("MAIN")) {
        // The count defaults to the last name index and may not exceed it; its lower bound is
        // four, or the last index when the room has fewer name items.
        const int32_t count = values.Int("Names", last, std::min(static_cast<int32_t>(kMarks), last), last);
        const std::string keyName = values.Text("KeyName", "", Need::Content);
        m_listedNames = values.Items("Women", {});
        // Only a settings read that has everything it needs sets the count and the key. Otherwise
        // both stay empty, no name items are looked up below and no name can be marked.
        if (values.Playable()) {
            m_nameCount = count;
            m_keyName = GetText(keyName);
        }
    }
    m_playable = values.Playable();
    m_propertys.canSolve = m_playable;
    // Slot i holds NAME(i+1) and MARK(i+1); either may be null when the room lacks that item, and
    // Reset skips a null name.
    m_nameItems.assign(static_cast<std::size_t>(m_nameCount), nullptr);
    m_markItems.assign(static_cast<std::size_t>(m_nameCount), nullptr);
    for (int32_t i = 0; i < m_nameCount; ++i) {
        m_nameItems[static_cast<std::size_t>(i)] = GetItem("NAME" + std::to_string(i + 1));
        m_markItems[static_cast<std::size_t>(i)] = GetItem("MARK" + std::to_string(i + 1));
    }
    // m_rewards[0] is SELNAME1 and m_rewards[3] is SELNAME4; Mark indexes this array from the
    // back.
    for (std::size_t k = 0; k < kMarks; ++k) m_rewards[k] = GetItem("SELNAME" + std::to_string(k + 1));
    m_win = GetItem("WINPUZZLE");
}

void CSelectNames::Reset() {
    CRoomBase::Reset();
    m_propertys.canSolve = m_playable;
    m_selected.clear();
    m_names.clear();
    // Keys the table by the name item's displayed text, which is what OnClick and Solve compare.
    // Two items with the same text leave only the later one's mark. A name is listed when its item
    // name appears in the Women list.
    for (std::size_t i = 0; i < m_nameItems.size(); ++i) {
        const CSpyItem* item = m_nameItems[i];
        if (item == nullptr) continue;
        const std::string& itemName = item->GetKeyRef().GetItemName();
        const bool listed = std::find(m_listedNames.begin(), m_listedNames.end(), itemName) != m_listedNames.end();
        m_names[item->GetText()] = Name{m_markItems[i], listed};
    }
    m_solved = false;
}

bool CSelectNames::IsSelected(const std::u16string& text) const {
    return std::find(m_selected.begin(), m_selected.end(), text) != m_selected.end();
}

void CSelectNames::Mark(const std::u16string& text, bool toInventory) {
    m_selected.push_back(text);
    const auto found = m_names.find(text);
    // A text with no table entry, such as one Solve takes from the room texts, is still recorded
    // but shows no mark.
    if (found != m_names.end() && found->second.mark != nullptr) found->second.mark->SetVisible(true);
    // The k-th mark earns "SELNAME" + (5 - k): index 4 - k of the rewards.
    const std::size_t k = m_selected.size();
    // With two names already held, k is 3 and index 1 gives SELNAME2; the fourth mark gives index
    // 0, SELNAME1.
    CSpyItem* reward = k >= 1 && k <= kMarks ? m_rewards[kMarks - k] : nullptr;
    if (PickItem(reward, false) && toInventory) PutPickedItemToInventory();
}

void CSelectNames::Win() {
    if (m_win != nullptr) m_win->SetVisible(true);
    m_solved = true;
    m_propertys.canSolve = false;
    // Reached from both OnClick and Solve; clearing canSolve and hiding the button keeps Solve
    // from being offered again.
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
    TakeBackRewards();
}

void CSelectNames::PutPickedItemToInventory() {
    CRoomBase::PutPickedItemToInventory();
    // The last mark's reward arrives after the win.
    if (m_solved) TakeBackRewards();
}

void CSelectNames::TakeBackRewards() {
    for (const CSpyItem* reward : m_rewards) {
        if (reward == nullptr) continue;
        const std::string& name = reward->GetKeyRef().GetItemName();
        // A reward stays when it is not in the inventory, is the active item, or IsUseOnSelf
        // reports it.
        if (!Services().InventoryHasItem(name) || Services().IsItemActive(name) || Services().IsUseOnSelf(name)) continue;
        Services().RemoveFromInventory(name);
    }
}

void CSelectNames::OnClick(float dt) {
    aInputServer* input = Input();
    // Only a press of button 0 can mark a name. A released button, an unplayable room or a shown
    // win item falls through to the base click handling.
    const bool pressed = input != nullptr && input->getButtonState(0) == A_INPUT_PRESSED;
    if (!m_playable || (m_win != nullptr && m_win->IsVisible()) || !pressed) {
        CRoomBase::OnClick(dt);
        return;
    }
    int x = 0, y = 0;
    input->getMousePos(x, y);
    const CSpyItem* focused = GetFocusedItem();
    if (focused != nullptr) {
        const std::u16string text = focused->GetText();
        // A click counts only on an unselected name while fewer than four are held; the first
        // three are marked without further checks.
        if (m_names.count(text) != 0 && !IsSelected(text) && m_selected.size() < kMarks) {
            if (m_selected.size() + 1 < kMarks) {
                Mark(text, false);
                return;
            }
            // The fourth name is accepted only if it is the key name or the key is already held,
            // so every completed selection contains the key. A refused fourth shows the error and,
            // like a click on anything that is not a name, leaves a bad-click mark.
            if (IsSelected(m_keyName) || text == m_keyName) {
                Mark(text, false);
                Win();
                return;
            }
            ShowMessage("ORVELA_ERROR");
        }
    }
    AddBadClickMark(x, y);
    CRoomBase::OnClick(dt);
}

// Walks the room's NAME_<index> texts upward. On success index points past the returned text, so
// the next call resumes there; on failure it stays on the missing id.
bool CSelectNames::NextNameText(int32_t& index, bool skipKey, std::u16string& text) const {
    const aLocaleServer* locale = m_resManager != nullptr ? m_resManager->GetLocaleServer() : nullptr;
    if (locale == nullptr) return false;
    for (;; ++index) {
        const std::u16string* found = locale->findString(("NAME_" + std::to_string(index)).c_str(), m_name.c_str());
        if (found == nullptr) return false;
        if ((skipKey && *found == m_keyName) || IsSelected(*found)) continue;
        text = *found;
        ++index;
        return true;
    }
}

void CSelectNames::Solve() {
    if (!m_playable) return;
    // Every name marked here is a name text that exists, so the walk ends at the first missing one
    // instead of looking for names the texts cannot give.
    int32_t index = 1;
    std::u16string text;
    // With nothing selected, it marks up to three non-key names and then the key as the fourth.
    // With NAME_1..NAME_5 and NAME_2 as the key, it marks NAME_1, NAME_3, NAME_4, then the key.
    if (m_selected.empty()) {
        while (m_selected.size() + 1 < kMarks && NextNameText(index, true, text)) Mark(text, true);
        Mark(m_keyName, true);
    } else {
        // With a partial selection, the key is added first if it is missing, and any unselected
        // names fill the rest.
        if (!IsSelected(m_keyName) && m_selected.size() < kMarks) Mark(m_keyName, true);
        while (m_selected.size() < kMarks && NextNameText(index, false, text)) Mark(text, true);
    }
    // Too few name texts still ends in Win with fewer than four marks, after the shortfall is
    // logged.
    if (m_selected.size() < kMarks) {
        genericrooms::LogRoom("CSelectNames::Solve", m_name,
                              "only " + std::to_string(m_selected.size()) + " names could be marked");
    }
    Win();
}

void CSelectNames::ShowHint() { ShowHintText(); }

bool CSelectNames::IsHintAvailable() { return !m_solved; }

aPayloadWriter& CSelectNames::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    SaveWStringVector(out, m_selected);
    return out;
}

aPayloadReader& CSelectNames::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    aPayloadReader block = TakePuzzleBlock(in);
    std::vector<std::u16string> selected;
    LoadWStringVector(block, selected);
    // A block holding more than four names is rejected, and the room's selection stays as it was.
    if (!AcceptPuzzleBlock(*this, "CSelectNames::LoadSelf", block, selected.size() <= kMarks)) return in;
    m_selected = std::move(selected);
    // Solved is what the room showed when it was saved.
    m_solved = m_win != nullptr && m_win->IsVisible();
    return in;
}
