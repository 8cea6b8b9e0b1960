/*
 * Runs the recipe room. After loading, the mix, sound, fall speed and pair options from room.ini
 * become one Ingredient record per mix entry, and the fixed items are looked up once. A click with
 * a held item does one of three things: it drops an ingredient into the bowl, counting m_remaining
 * down to CompleteRecipe; it puts an ingredient or the quarter back on its drop place; or it feeds
 * the quarter into the slot, which starts the can's fall that FrameMove advances each frame until
 * the can reaches its landing item. RenderItems draws the faint copy over a drop place, ShowHint
 * lists what is still visible, and Solve fills the bowl at once. SaveSelf and LoadSelf carry the
 * recipe flag, count, hint stage and both can flags, in that order.
 */
#include "Rooms/Puzzles/CoffeeStain.h"

#include <algorithm>
#include <limits>
#include <string>

#include "Dialogs/CInGameInterface.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "Rooms/Generic/cGenericRooms.h"
#include "a_resmanager.h"
#include "cConvert.h"
#include "items/CSpyItem.h"
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"
#include "util/a_options_file.h"
#include "util/a_log.h"

namespace {

// Item names that the click and hint code compare against; dropping the sugar into the bowl also
// shows the vase.
constexpr const char* kSugar = "SUGAR";
constexpr const char* kCan = "7UP";
constexpr const char* kQuarter = "QUARTER";
// The can's fall in room units per second: by default, the slowest that still brings it down to
// its tray in seconds, and the fastest that is still seen falling.
constexpr float kFallSpeed = 100.0f;
// Passed to values.Float as the lower and upper bounds of the fallspeed option.
constexpr float kMinFallSpeed = 20.0f;
constexpr float kMaxFallSpeed = 10000.0f;

}  // namespace

// A fresh room starts solvable; Reset, CompleteRecipe and Solve switch this flag together with the
// solve button panel.
CoffeeStain::CoffeeStain() { m_propertys.canSolve = true; }

void CoffeeStain::Play(aSound* sound) {
    // A null sound, left by a lookup that found nothing, is skipped, so callers can pass a
    // record's sound straight through.
    if (sound != nullptr) sound->play(false, -1.0f, -2.0f);
}

// ---- loading

void CoffeeStain::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    // Acts only while the room is still loading and its resources are all in; any other call
    // leaves the room as it is.
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    // The transform is given the addresses of the room's own position and scale, for the later
    // ToScreen and SizeToScreen calls.
    m_transform.Set(&m_pos, &m_scale);
    m_ingredients.clear();
    m_fallSpeed = kFallSpeed;

    // Without its options the room plays the recipe its own items are made for.
    cRoomValues values(*this, m_roomIni);
    values.Section("OPTIONS", {{"mix", "FLOUR, SUGAR, MILK, 7UP"},
                               {"sound", "cs_flour, cs_sugar, cs_milk, cs_soda"},
                               {"fallspeed", "200"}});
    // The sounds go with the ingredients by their place: a mix with an entry naming no item of the
    // room plays on the room's own recipe, as one given none.
    const auto itemsEach = [&values](const std::string& v) {
        std::vector<std::string> names;
        aOptionsFile::parseList(v, names);
        return !names.empty() && std::all_of(names.begin(), names.end(), [&values](const std::string& n) {
                   return values.HasItem(n, false);
               });
    };
    std::vector<std::string> mix;
    aOptionsFile::parseList(values.Name("mix", "FLOUR, SUGAR, MILK, 7UP", Need::Optional, ValueKind::Item,
                                        "item of the room for each ingredient", itemsEach),
                            mix);
    // One sound per ingredient, by its place in "mix"; a list short of one, or naming no sound, plays
    // on the room's own sounds.
    aSoundManager* sounds = Sounds();
    // A sound list passes only if it has at least as many names as the mix has entries, each found
    // for this room or under an empty room name; with no sound manager every name passes. With
    // four mix entries, a list of three fails.
    const auto soundList = [this, sounds, &mix](const std::string& v) {
        std::vector<std::string> names;
        aOptionsFile::parseList(v, names);
        return names.size() >= mix.size() && std::all_of(names.begin(), names.end(), [this, sounds](const std::string& n) {
                   return sounds == nullptr || sounds->HasSound(n, m_name) || sounds->HasSound(n, std::string());
               });
    };
    std::vector<std::string> soundNames;
    aOptionsFile::parseList(values.Name("sound", "cs_flour, cs_sugar, cs_milk, cs_soda", Need::Optional, ValueKind::Sound,
                                        "sound for each ingredient", soundList),
                            soundNames);
    m_fallSpeed = values.Float("fallspeed", kFallSpeed, kMinFallSpeed, kMaxFallSpeed);
    // One record per ingredient the room has: its sound by the ingredient's place in "mix", its
    // pair (and the pair's tick, the pair's name + "DONE") by its own key of [Pair], so a part
    // missing from the data leaves the other ingredients' parts where they belong.
    // Without its pairs each ingredient ticks the recipe line its own items are made for.
    values.Section("Pair", {{"FLOUR", "REC_FLOUR"}, {"SUGAR", "REC_SUGAR"}, {"MILK", "REC_MILK"}, {"7UP", "REC_SODA"}});
    // A pair given none, or naming no item with its tick, is the room's own for its ingredient (the
    // section's list above).
    static const std::pair<std::string, std::string> ownPairs[] = {
        {"FLOUR", "REC_FLOUR"}, {"SUGAR", "REC_SUGAR"}, {"MILK", "REC_MILK"}, {"7UP", "REC_SODA"}};
    // A pair value passes only if the room has both the named item and its DONE item, such as
    // REC_SUGAR and REC_SUGARDONE.
    const auto pairItems = [&values](const std::string& v) {
        return values.HasItem(v, false) && values.HasItem(v + "DONE", false);
    };
    // One record per mix entry, in mix order, kept even when FindItem finds no item for it; an
    // entry beyond the end of the sound list gets no sound.
    for (std::size_t i = 0; i < mix.size(); ++i) {
        Ingredient ing;
        ing.item = m_items.FindItem(mix[i]);
        if (i < soundNames.size()) ing.sound = GetSound(soundNames[i]);
        // The built-in pair of this ingredient is passed as the default; an ingredient outside the
        // four known ones gets an empty default.
        const auto own = std::find_if(std::begin(ownPairs), std::end(ownPairs), [&](const auto& p) { return p.first == mix[i]; });
        const std::string pair = values.Name(mix[i].c_str(), own != std::end(ownPairs) ? own->second : std::string(),
                                             Need::Optional, ValueKind::Item, "item of the room with its tick", pairItems);
        // An empty pair name leaves pair and done null, so a bowl drop of this ingredient shows no
        // done item.
        if (!pair.empty()) {
            ing.pair = m_items.FindItem(pair);
            ing.done = m_items.FindItem(pair + "DONE");
        }
        // A null place makes IsOverDropPlace test the item's own rectangle at its start position
        // instead.
        ing.place = m_items.FindItem("PLACE_" + mix[i]);
        m_ingredients.push_back(ing);
    }
    m_doneSound = GetSound("recipe_done");
    m_coinSound = GetSound("cs_coin_put");

    m_bowl = GetItem("BOWL");
    m_blackboard = GetItem("BLACKBOARD");
    m_machine = GetItem("SODA_MACHINE");
    m_quarter = GetItem(kQuarter);
    // The quarter's drop place is looked up the same optional way as the ingredients' places.
    m_quarterPlace = m_items.FindItem(std::string("PLACE_") + kQuarter);
    m_slot = GetItem("HOLE_FOR_COIN");
    m_can = GetItem(kCan);
    m_canEnd = GetItem("END_7UP_MOVE");
    m_vase = GetItem("VASE");
    m_paper = GetItem("#H_PAPER");
    m_inited = true;
}

void CoffeeStain::Reset() {
    // Does nothing until AfterLoadInit has built the records and the room has reached ROOM_INITED.
    if (!m_inited || m_state < ROOM_INITED) return;
    m_recipeDone = false;
    // The count restarts at the number of records; with the four default ingredients, four bowl
    // drops complete the recipe.
    m_remaining = static_cast<int32_t>(m_ingredients.size());
    m_propertys.canSolve = true;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, true);
    // At stage 1 the next ShowHint only shows its message; see ShowHint.
    m_hintStage = 1;
    m_canFalling = false;
    m_canLanded = false;
    CRoomBase::Reset();
}

// ---- play

int32_t CoffeeStain::FrameMove(float dt, bool frozen) {
    // The can moves only while the room is active, the can has been released and has not yet
    // landed, and both it and its landing item exist.
    if (IsActive() && m_canFalling && !m_canLanded && m_can != nullptr && m_canEnd != nullptr) {
        aVector2 p = m_can->GetPos();
        // Each frame adds dt * m_fallSpeed room units, converted to screen size; at 100 units per
        // second and dt 0.016 that is 1.6 units.
        p.y += m_transform.SizeToScreen(0.0f, dt * m_fallSpeed).y;
        const aVector2 end = m_canEnd->GetPos();
        // Once the next position passes the landing item's y, the can snaps onto the landing item
        // and is enabled again; it stays disabled during the fall.
        if (end.y < p.y) {
            m_canLanded = true;
            m_can->SetPos(end, true);
            m_can->SetDisabled(false);
        } else {
            m_can->SetPos(p, true);
        }
    }
    return CRoomBase::FrameMove(dt, frozen);
}

// A linear search by pointer; the returned pointer points into m_ingredients and stays valid until
// AfterLoadInit rebuilds the list.
const CoffeeStain::Ingredient* CoffeeStain::FindIngredient(const CSpyItem* item) const {
    if (item == nullptr) return nullptr;
    for (const Ingredient& ing : m_ingredients) {
        if (ing.item == item) return &ing;
    }
    return nullptr;
}

bool CoffeeStain::IsOverDropPlace(const CSpyItem* held, const CSpyItem* place, const cRoomTransform& transform) {
    if (held == nullptr) return false;
    int x = 0;
    int y = 0;
    // Returns false when the mouse position is not available.
    if (!genericrooms::MousePos(x, y)) return false;
    int64_t left = 0;
    int64_t top = 0;
    int64_t width = 0;
    int64_t height = 0;
    if (place != nullptr) {
        const aRect r = GetItemObjectRect(place);
        left = r.x;
        top = r.y;
        width = r.width;
        height = r.height;
    } else {
        const aRect own = GetItemObjectRect(held);
        const aVector2 start = transform.ToScreen(held->GetStartPos());
        left = c_truncSat<int32_t>(start.x);
        top = c_truncSat<int32_t>(start.y);
        width = own.width;
        height = own.height;
    }
    // The sums are 64-bit, so left + width cannot overflow for 32-bit values. Example: start (100,
    // 40) and size 30x20 put x = 129 inside and x = 130 outside.
    return left <= x && x < left + width && top <= y && y < top + height;
}

void CoffeeStain::DrawDropGhost(CSpyItem* held, const cRoomTransform& transform, float roomAlpha, float factor) {
    if (held == nullptr) return;
    const uint32_t colour = held->GetColor();
    // The top byte of the colour is scaled: 0xFF with room alpha 1 and factor 0.5 gives 127.5,
    // which truncates to 127.
    const float alpha = static_cast<float>(colour >> 24) * roomAlpha * factor;
    held->RenderAt(transform.ToScreen(held->GetStartPos()), ColorWithAlpha(colour, c_truncSat<uint8_t>(alpha)));
}

void CoffeeStain::ReturnToStart(CSpyItem* held) {
    if (held == nullptr) return;
    // The cursor is cleared before the item is placed at the screen position of its start and
    // shown again.
    SetCursorItem(nullptr, nullptr, nullptr);
    held->SetPos(m_transform.ToScreen(held->GetStartPos()), true);
    held->SetVisible(true);
    m_systemCursorInView = true;
}

// Plays the done sound, turns the solve button off, disables the bowl, blackboard and soda
// machine, then shows the done message.
void CoffeeStain::CompleteRecipe() {
    m_recipeDone = true;
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
    Play(m_doneSound);
    for (CSpyItem* fixture : {m_bowl, m_blackboard, m_machine}) {
        if (fixture != nullptr) fixture->SetDisabled(true);
    }
    ShowMessage("MSG_RECIPE_DONE");
}

void CoffeeStain::OnClickWithCursorItem(float dt) {
    CSpyItem* held = m_cursorItem;
    // After the recipe is done, on anything other than a click, or with nothing held, the base
    // class handles the call.
    if (m_recipeDone || !m_mouseClicked || held == nullptr) {
        CRoomBase::OnClickWithCursorItem(dt);
        return;
    }
    const Ingredient* ing = FindIngredient(held);
    // An ingredient clicked onto the bowl is used up: it is hidden, its done item is shown and the
    // cursor is cleared.
    if (ing != nullptr && m_bowl != nullptr && m_focusedItem == m_bowl) {
        held->SetVisible(false);
        if (ing->done != nullptr) ing->done->SetVisible(true);
        SetCursorItem(nullptr, nullptr, nullptr);
        if (held->IsNamed(kSugar) && m_vase != nullptr) m_vase->SetVisible(true);
        // The count never drops below zero, and the drop that reaches zero completes the recipe;
        // with four ingredients, the fourth drop calls CompleteRecipe.
        if (m_remaining > 0) --m_remaining;
        Play(ing->sound);
        if (m_remaining == 0) CompleteRecipe();
        return;
    }
    // Tested after the bowl, so a click on the bowl never counts as putting an ingredient back.
    if (ing != nullptr && IsOverDropPlace(held, ing->place, m_transform)) {
        ReturnToStart(held);
        return;
    }
    if (held == m_quarter && IsOverDropPlace(held, m_quarterPlace, m_transform)) {
        ReturnToStart(held);
        return;
    }
    // The first quarter in the slot shows the can and starts its fall; a can already falling is
    // not restarted, though the quarter is still used up.
    if (held == m_quarter && m_slot != nullptr && m_focusedItem == m_slot) {
        if (m_can != nullptr && !m_canFalling) {
            m_can->SetVisible(true);
            m_can->SetDisabled(true);
            m_canFalling = true;
        }
        Play(GetSound("quarter_put"));
        held->SetVisible(false);
        SetCursorItem(nullptr, nullptr, nullptr);
        Play(m_coinSound);
        return;
    }
    CRoomBase::OnClickWithCursorItem(dt);
}

// The faint copy is drawn after the base items, at half the held item's alpha.
void CoffeeStain::RenderItems() {
    CRoomBase::RenderItems();
    CSpyItem* held = m_cursorItem;
    if (held == nullptr) return;
    if (const Ingredient* ing = FindIngredient(held)) {
        if (IsOverDropPlace(held, ing->place, m_transform)) DrawDropGhost(held, m_transform, m_alpha, 0.5f);
    }
    if (held == m_quarter && IsOverDropPlace(held, m_quarterPlace, m_transform)) {
        DrawDropGhost(held, m_transform, m_alpha, 0.5f);
    }
}

// ---- hints and solving

void CoffeeStain::ShowHint() {
    // Handled here only while m_bowl->IsMagicStars() holds, the recipe is not done and the paper
    // is hidden; otherwise the base hint runs.
    if (m_bowl == nullptr || !m_bowl->IsMagicStars() || m_recipeDone || m_paper == nullptr || m_paper->IsVisible()) {
        CRoomBase::ShowHint();
        return;
    }
    ShowMessage("HINT_MSG");
    // The first call only shows the message. From the second call on, the first hint list names
    // every ingredient still visible, the hint count rises by one, and the base hint runs only if
    // a name was found.
    if (m_hintStage > 1) {
        for (auto& list : HintLists()) list.clear();
        std::vector<std::string>& names = HintLists()[0];
        for (const Ingredient& ing : m_ingredients) {
            if (ing.item->IsNamed(kCan)) {
                // The quarter stands for the can until the can is out.
                if (m_quarter != nullptr && !m_quarter->IsVisible()) {
                    if (ing.item->IsVisible()) names.push_back(kCan);
                } else if (m_quarter != nullptr && m_quarter->IsVisible()) {
                    names.push_back(kQuarter);
                }
            } else if (ing.item->IsVisible()) {
                names.push_back(ing.item->GetKeyRef().GetItemName());
            }
        }
        if (m_interface != nullptr) m_interface->panel.SetHintsCount(m_interface->panel.GetHintsCount() + 1);
        if (!names.empty()) CRoomBase::ShowHint();
    }
    // The stage stops at the largest int32 instead of overflowing.
    if (m_hintStage < std::numeric_limits<int32_t>::max()) ++m_hintStage;
}

void CoffeeStain::Solve() {
    // Before loading, before ROOM_IDLE, or once the recipe is done, only the base Solve runs.
    if (!m_inited || m_state < ROOM_IDLE || m_recipeDone) {
        CRoomBase::Solve();
        return;
    }
    SetCursorItem(nullptr, nullptr, nullptr);
    if (m_quarter != nullptr) m_quarter->SetVisible(false);
    for (const Ingredient& ing : m_ingredients) {
        ing.item->SetVisible(false);
        if (ing.done != nullptr) ing.done->SetVisible(true);
    }
    // Every ingredient is in the bowl now, those put in before as well.
    m_remaining = 0;
    m_recipeDone = true;
    // Unlike CompleteRecipe, no sound or message is played here and the fixtures stay enabled; the
    // bowl gets its magic stars instead.
    if (m_bowl != nullptr) m_bowl->SetMagicStars(true);
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
    CRoomBase::Solve();
}

// ---- saving

aPayloadWriter& CoffeeStain::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    // The write order must match the reads in LoadSelf: flag, int, int, flag, flag.
    CRoomBase::SaveSelf(system, out);
    out.writeFlag(m_recipeDone);
    out.writeInt(m_remaining);
    out.writeInt(m_hintStage);
    out.writeFlag(m_canFalling);
    out.writeFlag(m_canLanded);
    return out;
}

aPayloadReader& CoffeeStain::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    // The values are read into locals and stored only if AcceptPuzzleBlock accepts the block.
    aPayloadReader block = TakePuzzleBlock(in);
    const bool done = block.readFlag();
    const int32_t remaining = block.readInt();
    const int32_t hintStage = block.readInt();
    const bool falling = block.readFlag();
    const bool landed = block.readFlag();
    // A block is refused when remaining lies outside 0 to the record count, when the hint stage is
    // below 1, or when the can is marked landed without falling; with four ingredients, a
    // remaining of 5 is refused and the room keeps its current state.
    const bool valid = remaining >= 0 && remaining <= static_cast<int32_t>(m_ingredients.size()) && hintStage >= 1 &&
                       (falling || !landed);
    if (!AcceptPuzzleBlock(*this, "CoffeeStain::LoadSelf", block, valid)) return in;
    m_recipeDone = done;
    m_remaining = remaining;
    m_hintStage = hintStage;
    m_canFalling = falling;
    m_canLanded = landed;
    return in;
}
