#include "Rooms/Puzzles/BowlOfBatter.h"

#include <algorithm>
#include <cstdint>
#include <numbers>
#include <string>

#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRandomFloat.h"
#include "Rooms/Kit/cRoomValues.h"
#include "items/CSpyItem.h"
#include "sound/a_sound.h"
#include "util/a_log.h"

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kPi = std::numbers::pi_v<float>;
// The whisk turns this much faster than the batter.
constexpr float kWhiskRatio = 1.5f;
// Alpha per second of the fades.
constexpr float kFadeSpeed = 2.5f;

// How far an angle has turned (angles run negative while stirring).
float Turned(float angle) { return angle <= 0.0f ? -angle : kTwoPi - angle; }

void Turn(CSpyItem* item, float angle) {
    if (item != nullptr) item->SetAngle(angle, true);
}

}  // namespace

CBowlOfBatter::CBowlOfBatter() {
    m_fader.m_defaultSpeed = kFadeSpeed;
    m_fader.m_defaultFadeOut = false;
}

void CBowlOfBatter::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    if (m_state != ROOM_INITED) return;
    m_stirSound = GetSound("cooking_mixing_paste");
    ReadSettings();
}

void CBowlOfBatter::ReadSettings() {
    m_groups.clear();
    m_lifeRange = aVector2{0.0f, 0.0f};
    // No count reaches beyond the room's items. Without a usable count the bowl takes the groups
    // the settings name and the items each group has, and reveals one ingredient a stir.
    const auto items = static_cast<int32_t>(std::min<std::size_t>(m_items.GetItemCount(), INT32_MAX));
    m_finalName.clear();
    m_settingsRevealCount = 1;
    // The groups are what the bowl gives: without them (without the first's name) it is stirred for
    // nothing.
    cRoomValues values(*this, m_roomIni);
    m_hasContent = values.Content("Settings");
    if (!m_hasContent) return;
    const std::vector<std::string> keys = values.Keys();
    const auto hasKey = [&keys](const std::string& key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); };
    int32_t named = 0;
    while (named < items && hasKey("ItemsPrefix" + std::to_string(named + 1))) ++named;
    // Without how long an ingredient stays up, or how many come up a stir, the bowl plays them as
    // it ships them.
    values.Section("Settings", {{"LifeTimeGen", "3 8"}, {"ItemGenCount", "2"}});
    const int32_t groups = values.Int("BowlItems", std::max(named, 1), 1, items);
    // Each group's prefix names some of the bowl's items: a group of none cannot be stirred up.
    for (int32_t g = 1; g <= groups && values.Playable(); ++g) {
        const std::string prefixKey = "ItemsPrefix" + std::to_string(g);
        const std::string prefix = values.ItemPrefix(prefixKey.c_str(), "", Need::Content);
        if (prefix.empty()) break;
        int32_t found = 0;
        while (found < items && m_items.FindItem(prefix + std::to_string(found + 1)) != nullptr) ++found;
        const std::string key = "ItemsCount" + std::to_string(g);
        m_groups.emplace_back(prefix, values.Int(key.c_str(), found, 1, items));
    }
    m_hasContent = values.Playable();
    if (!m_hasContent) {
        m_groups.clear();
        return;
    }
    m_lifeRange = values.Point("LifeTimeGen", aVector2{3.0f, 8.0f});
    m_finalName = values.Item("ItemFinal", "");
    m_settingsRevealCount = values.Int("ItemGenCount", 1, 1, std::max(items, 1));
}

void CBowlOfBatter::Reset() {
    if (m_state < ROOM_INITED) return;
    CRoomBase::Reset();
    m_propertys.canSolve = true;
    m_fader.Clear();
    m_canStir = true;
    m_done = false;
    LoadBowl();
}

void CBowlOfBatter::LoadBowl() {
    m_startSpin = 0.0f;
    m_spin = 0.0f;
    m_stirring = false;
    m_halfTurn = false;
    m_batter = GetItem("#N_TESTO");
    m_whisk = GetItem("#N_MESH");
    Turn(m_batter, 0.0f);
    Turn(m_whisk, 0.0f);
    m_ingredients.clear();
    m_queue.clear();
    m_finalItem = nullptr;
    m_eggs = {};
    m_revealCount = 0;
    if (m_batter == nullptr || m_whisk == nullptr) return;

    for (const auto& [prefix, count] : m_groups) {
        for (int32_t n = 1; n <= count; ++n) {
            CSpyItem* item = m_items.FindItem(prefix + std::to_string(n));
            if (item == nullptr) continue;
            auto ingredient = std::make_shared<TBowlItem>();
            ingredient->item = item;
            item->SetAngle(0.0f, true);
            m_ingredients.push_back(std::move(ingredient));
        }
    }
    for (std::size_t i = 0; i < m_ingredients.size(); ++i) m_queue.push_back(static_cast<int32_t>(i));
    RandomShuffle(m_queue);
    // A final item the settings name none of was told at load: the bowl ends without one.
    m_finalItem = m_finalName.empty() ? nullptr : m_items.FindItem(m_finalName);
    m_eggs = {m_items.FindItem("#N_EGG1"), m_items.FindItem("#N_EGG2")};
    for (CSpyItem* egg : m_eggs) Turn(egg, 0.0f);
    m_revealCount = m_settingsRevealCount;
}

void CBowlOfBatter::SetPos(const aVector2& pos, const aRect* view) {
    CRoomBase::SetPos(pos, view);
    if (m_batter == nullptr) return;
    const aVector2 b = m_batter->GetPos();
    m_centreX = b.x + m_batter->GetWidth() * 0.5f;
    m_centreY = b.y + m_batter->GetHeight() * 0.5f;
    const auto pivot = [this](CSpyItem* item) {
        if (item == nullptr) return;
        const aVector2 p = item->GetPos();
        item->SetPivot(aVector2{m_centreX - p.x, m_centreY - p.y}, true);
    };
    pivot(m_whisk);
    for (const auto& ingredient : m_ingredients) pivot(ingredient->item);
    for (CSpyItem* egg : m_eggs) pivot(egg);
}

int32_t CBowlOfBatter::FrameMove(float dt, bool frozen) {
    if (IsActive()) {
        Spin(dt);
        m_fader.Update(dt);
    }
    return CRoomBase::FrameMove(dt, frozen);
}

void CBowlOfBatter::Reveal(TBowlItem& ingredient) {
    ingredient.state = 2;
    ingredient.lifeTime = RandomFloat(m_lifeRange.x, m_lifeRange.y);
    m_fader.StartFade(ingredient.item);
    ingredient.item->SetDisabled(false);
}

void CBowlOfBatter::Spin(float dt) {
    // 1. Ingredients cannot be picked while the batter turns.
    const bool turning = m_stirring || m_spin > 0.0f;
    for (const auto& ingredient : m_ingredients) {
        if (ingredient->state != 4) ingredient->item->SetDisabled(turning);
    }
    // 2.-4.
    if (m_batter == nullptr || m_whisk == nullptr) return;
    float b = m_batter->GetAngle();
    float w = m_whisk->GetAngle();
    b -= m_spin * dt;
    w -= kWhiskRatio * m_spin * dt;
    if (m_stirring) {
        m_spin += dt;
    } else if (m_spin > 0.0f) {
        m_spin -= 2.0f * dt;
    }
    // 5.-7.
    const float tb = Turned(b);
    if (m_spin <= 0.0f || tb >= kTwoPi) {
        m_spin = 0.0f;
        b = 0.0f;
    }
    if (w < -kPi) {
        m_halfTurn = true;
        w += kTwoPi;
    }
    // 8. A full turn of the whisk: one walk of the queue reveals up to the reveal count of the
    // ingredients not shown yet, in queue order; the queue is shuffled once afterwards.
    const float tw = Turned(w);
    if (m_halfTurn && m_stirring && tw >= 0.0f && tw < kPi) {
        m_stirring = false;
        m_halfTurn = false;
        m_whisk->SetAngle(0.0f, true);
        if (!m_queue.empty() && !m_ingredients.empty()) {
            int32_t budget = m_revealCount;
            for (int32_t index : m_queue) {
                if (budget <= 0) break;
                TBowlItem& ingredient = *m_ingredients[static_cast<std::size_t>(index)];
                if (ingredient.state != 0) continue;
                Reveal(ingredient);
                --budget;
            }
            RandomShuffle(m_queue);
        }
        m_fader.Update(0.0f);
        UpdateHints();
    }
    // 9.
    m_batter->SetAngle(b, true);
    if (m_stirring) m_whisk->SetAngle(w, true);
    for (const auto& ingredient : m_ingredients) {
        if (ingredient->state != 4) ingredient->item->SetAngle(b, true);
    }
    Turn(m_finalItem, b);
    for (CSpyItem* egg : m_eggs) Turn(egg, b);
}

int32_t CBowlOfBatter::IndexOf(const CSpyItem* item) const {
    for (std::size_t i = 0; i < m_ingredients.size(); ++i) {
        if (m_ingredients[i]->item == item) return static_cast<int32_t>(i);
    }
    return -1;
}

void CBowlOfBatter::OnClick(float dt) {
    CSpyItem* item = m_focusedItem;
    if (!m_mouseClicked || item == nullptr) {
        CRoomBase::OnClick(dt);
        return;
    }
    // 1. Stir.
    if (m_canStir && !m_stirring && m_spin == 0.0f && item == m_whisk && m_activeHints.empty()) {
        m_stirring = true;
        m_spin = m_startSpin;
        m_halfTurn = false;
        m_whisk->SetAngle(0.0f, true);
        StopHintForItem(m_whisk);
        PlayRoomSound(m_stirSound);
        return;
    }
    // 2. Pick an ingredient; one that is not queued ignores the click entirely.
    const int32_t index = m_stirring ? -1 : IndexOf(item);
    if (index >= 0 && !item->IsLocked()) {
        const auto queued = std::find(m_queue.begin(), m_queue.end(), index);
        if (queued == m_queue.end()) return;
        m_queue.erase(queued);
        // The final item fades in enabled: a disabled item takes no click, and its click ends the bowl.
        if (m_queue.empty() && m_finalItem != nullptr) m_fader.StartFade(m_finalItem);
        if (m_queue.empty()) m_canStir = false;
        // Without a final item the last ingredient ends the bowl.
        if (m_queue.empty() && m_finalItem == nullptr) Finish();
        UpdateHints();
        CRoomBase::OnClick(dt);
        m_ingredients[static_cast<std::size_t>(index)]->state = 4;
        return;
    }
    // 3. The final item ends the puzzle.
    if (!m_done && item == m_finalItem) {
        m_finalItem->SetDisabled(false);
        Finish();
    }
    CRoomBase::OnClick(dt);
}

void CBowlOfBatter::Finish() {
    // Finished: the panel offers no Solve for it any more, also on the next entry.
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
    m_done = true;
    m_canStir = false;
}

void CBowlOfBatter::ShowHint() {
    auto& lists = HintLists();
    for (auto& list : lists) list.clear();
    for (const auto& ingredient : m_ingredients) {
        if (ingredient->state == 1 || ingredient->state == 2) {
            lists[0].push_back(ingredient->item->GetKeyRef().GetItemName());
        }
    }
    if (m_finalItem != nullptr && m_finalItem->IsVisible()) {
        lists[0].push_back(m_finalItem->GetKeyRef().GetItemName());
    } else {
        lists[1].push_back("#N_MESH");
    }
    CRoomBase::ShowHint();
}

bool CBowlOfBatter::IsHintAvailable() {
    return !m_done && !m_stirring && m_spin == 0.0f && m_activeHints.empty();
}

void CBowlOfBatter::Solve() {
    // A bowl without its settings has nothing to finish.
    if (!m_hasContent) return;
    if (!m_done) {
        m_done = true;
        m_canStir = false;
        if (m_finalItem != nullptr) m_finalItem->SetVisible(true);
        // Those picked already are the player's: they stay off the batter.
        for (const auto& ingredient : m_ingredients) {
            if (ingredient->state != 4) ingredient->item->SetVisible(true);
        }
    }
    CRoomBase::Solve();
    // What the base solve took counts as picked, so that the frames do not offer it again.
    for (std::size_t i = 0; i < m_ingredients.size(); ++i) {
        TBowlItem& ingredient = *m_ingredients[i];
        if (ingredient.state == 4 || (!IsPendingPick(ingredient.item) && !ingredient.item->IsInInventory())) continue;
        ingredient.state = 4;
        m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), static_cast<int32_t>(i)), m_queue.end());
    }
    m_propertys.canSolve = false;
}

// ---- saves

aPayloadWriter& CBowlOfBatter::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    out.writeFloat(m_startSpin);
    out.writeFloat(m_spin);
    out.writeCount(m_queue.size());
    for (int32_t index : m_queue) out.writeInt(index);
    for (const auto& ingredient : m_ingredients) {
        SaveItemRef(out, ingredient->item);
        out.writeFloat(ingredient->lifeTime);
        out.writeInt(ingredient->state);
    }
    out.writeFlag(m_stirring);
    out.writeFlag(m_halfTurn);
    out.writeFlag(m_canStir);
    out.writeFlag(m_done);
    m_fader.Save(out, this);
    return out;
}

aPayloadReader& CBowlOfBatter::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    aPayloadReader block = TakePuzzleBlock(in);
    const float startSpin = block.readFloat();
    const float spin = block.readFloat();
    const uint32_t queued = block.readCount(4);
    std::vector<int32_t> queue;
    for (uint32_t i = 0; i < queued && block.ok(); ++i) queue.push_back(block.readInt());
    // The ingredient records name the ingredients this reset built, in order.
    bool valid = AllFinite({startSpin, spin});
    std::vector<TBowlItem> records(m_ingredients.size());
    for (std::size_t i = 0; i < m_ingredients.size() && block.ok(); ++i) {
        ItemRefNames ref;
        ReadItemRef(block, ref);
        records[i].item = m_ingredients[i]->item;
        records[i].lifeTime = block.readFloat();
        records[i].state = block.readInt();
        const CItemKey& key = m_ingredients[i]->item->GetKeyRef();
        const int32_t s = records[i].state;
        valid = valid && ref.item == key.GetItemName() && ref.room == key.GetRoomName() &&
                AllFinite({records[i].lifeTime}) && (s == 0 || s == 1 || s == 2 || s == 4);
    }
    const bool stirring = block.readFlag();
    const bool halfTurn = block.readFlag();
    const bool canStir = block.readFlag();
    const bool done = block.readFlag();
    cItemFader fader = m_fader;
    fader.Load(block, cItemRefReader(m_items));
    // The queue holds each ingredient not picked, once.
    std::size_t unpicked = 0;
    for (const TBowlItem& r : records) unpicked += r.state != 4 ? 1u : 0u;
    valid = valid && queue.size() == unpicked;
    std::vector<bool> seen(m_ingredients.size(), false);
    for (int32_t index : queue) {
        if (!valid) break;
        valid = IndexIn(index, records.size()) && !seen[static_cast<std::size_t>(index)] &&
                records[static_cast<std::size_t>(index)].state != 4;
        if (valid) seen[static_cast<std::size_t>(index)] = true;
    }
    if (!AcceptPuzzleBlock(*this, "CBowlOfBatter::LoadSelf", block, valid)) return in;
    m_startSpin = startSpin;
    m_spin = spin;
    m_queue = std::move(queue);
    for (std::size_t i = 0; i < records.size(); ++i) *m_ingredients[i] = records[i];
    m_stirring = stirring;
    m_halfTurn = halfTurn;
    m_canStir = canStir;
    m_done = done;
    // A finished bowl saved by an older game may still carry the solve switch.
    if (m_done) m_propertys.canSolve = false;
    m_fader = std::move(fader);
    return in;
}
