/*
 * Runs a deduction puzzle room: cadets walk in from the right edge one at a time, and each one,
 * once standing, can be clicked to show a speech bubble with his statement. The player crosses out
 * numbered lockers until one remains, and clicking that one either opens it or fails.
 * AfterLoadInit reads the numbers, the right one and the cadets from the room's settings into
 * m_numbers and m_cadets, and Reset and SetPos then fix the screen points where crosses are drawn
 * and where cadets start and stop. FrameMove drives the cadets' entry and walk and the hint
 * arrow's fades, OnClick routes clicks to numbers, cadets, bubble and arrow, and ShowHint points
 * the arrow at a number that can be crossed. SaveSelf and LoadSelf write and read the same field
 * order, and a load is taken only when the whole puzzle block checks out against the settings.
 */
#include "Rooms/Puzzles/LockerNumber.h"

#include <cmath>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "Dialogs/CInGameInterface.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "Rooms/Generic/cGenericRooms.h"
#include "a_resmanager.h"
#include "cConvert.h"
#include "gfx/a_image.h"
#include "gfx/a_imagemanager.h"
#include "items/CSpyItem.h"
#include "sound/a_sound.h"
#include "util/a_log.h"
#include "util/a_string.h"

namespace {

// Names of the items the room looks up directly; OnClick compares the focused item's name with
// these to route bubble and arrow clicks.
constexpr const char* kBubble = "#N_SAYCADETS";
constexpr const char* kBubbleText = "TEXTCADETS";
constexpr const char* kHintLeft = "HINT_LEFT";
constexpr const char* kHintRight = "HINT_RIGHT";
// "ShowTime" (seconds between two cadets' entries) and "Speed" (room units a second): a cadet
// slower than the lower bound would take minutes to cross the room.
constexpr float kDefaultEntryInterval = 1.0f;
// Bounds handed to values.Float in AfterLoadInit together with the defaults above.
constexpr float kMaxEntryInterval = 30.0f;
constexpr float kDefaultWalkSpeed = 10.0f;
constexpr float kMinWalkSpeed = 1.0f;
constexpr float kMaxWalkSpeed = 10000.0f;
// The cadets a room without its [CADETS] plays with.
constexpr const char* kCadetPrefix = "CADET";
constexpr const char* kSelectionPrefix = "SCADET";
constexpr const char* kStatementPrefix = "QCADET";
// Given as text because values.Section takes its defaults as name and string pairs; this walk
// speed default is far above kDefaultWalkSpeed, the fallback values.Float uses.
constexpr const char* kPlayableWalkSpeed = "400";
constexpr const char* kCadetCount = "4";
constexpr const char* kEntryInterval = "1.5";

// Tags every settings message with the method that reads the settings, so the log points at
// AfterLoadInit.
void logRoom(const std::string& room, const std::string& text) {
    genericrooms::LogRoom("CLockerNumber::AfterLoadInit", room, text);
}

// The screen point of a room point through the item's adapter (room position + scale x point).
void placeAt(CSpyItem* item, const aVector2& point) {
    // A null item, or an item without an adapter, is left where it stands.
    if (item == nullptr) return;
    if (CScrAdapter<CSpyItem>* adapter = item->GetScrAdapter()) PlaceAtRoomPoint(*adapter, point);
}

// The room point of the item's screen position.
aVector2 roomPointOf(const CSpyItem* item) {
    const aVector2 p = item->GetPos();
    const CScrAdapter<CSpyItem>* adapter = item->GetScrAdapter();
    // Missing adapter parts count as no offset and a scale of one, so the screen point comes back
    // unchanged. Example: screen x 300, room position x 100 and scale 2 give room x 100.
    const aVector2 pos = adapter != nullptr && adapter->roomPos != nullptr ? *adapter->roomPos : aVector2{};
    const aVector2 scale =
        adapter != nullptr && adapter->roomScale != nullptr ? *adapter->roomScale : aVector2{1.0f, 1.0f};
    return {(p.x - pos.x) / scale.x, (p.y - pos.y) / scale.y};
}

// Calls `take(name, n)` for every item of the room named `prefix` and a number n from `first` to `last`
// written as string_fromInt writes it. Used where the settings' range is longer than the room has
// items: the items are walked instead of the numbers, so a wild range costs what the room holds.
template <class Take>
void forNumberedItems(const CSpyItemManager& items, const std::string& prefix, int64_t first, int64_t last, Take take) {
    for (std::size_t i = 0; i < items.GetItemCount(); ++i) {
        const CSpyItem* item = items.GetItemAt(i);
        if (item == nullptr) continue;
        const std::string& name = item->GetKeyRef().GetItemName();
        // The name must be the prefix followed by at least one more character; the bare prefix or
        // a shorter name is skipped.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const char* digits = name.data() + prefix.size();
        const char* end = name.data() + name.size();
        int64_t n = 0;
        const auto [stop, error] = std::from_chars(digits, end, n);
        // Every character after the prefix must belong to the number, and the number must be
        // inside the range: "CADET3b" stops before the end and is skipped, as is "CADET0" when
        // first is 1.
        if (error != std::errc() || stop != end || n < first || n > last) continue;
        // Only the form string_fromInt writes is taken, since AfterLoadInit rebuilds names from
        // the number: "CADET07" parses as 7 but would be looked up as "CADET7".
        if (string_fromInt(static_cast<int32_t>(n)) != std::string(digits, end)) continue;  // "07", "+7"
        take(name, n);
    }
}

// A whole number the room is played with and has no default for (a bound of the numbers): a value
// that is none is told by the reader and leaves the room unplayable.
int32_t NeededInt(cRoomValues& values, const char* key) {
    // Accepts a whole number that fits in 32 bits and is followed only by spaces or tabs: "12 "
    // gives 12, while "12a" and "3000000000" are refused.
    const auto whole = [](const std::string& n, int32_t& out) {
        long long v = 0;
        const std::size_t used = string_readLong(n.c_str(), v);
        if (used == 0 || n.find_first_not_of(" \t", used) != std::string::npos) return false;
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
        out = static_cast<int32_t>(v);
        return true;
    };
    int32_t read = 0;
    const std::string value = values.Name(key, "", Need::Content, ValueKind::Number, "whole number",
                                          [&](const std::string& n) { return whole(n, read); });
    // An empty result gives 0; any other result is the value the check stored in read.
    return value.empty() ? 0 : read;
}

}  // namespace

// ---- the hint arrow

float cHintArrow::Width(const CSpyItem* item) { return item != nullptr ? item->GetWidth() : 0.0f; }
// Both measures give 0 for a null item, so a missing arrow is placed by the bare offsets alone.
float cHintArrow::Height(const CSpyItem* item) { return item != nullptr ? item->GetHeight() : 0.0f; }

// Moves the given item, whichever arrow it is, to the shared position, the latest point Show
// computed.
void cHintArrow::Place(CSpyItem* item) const { placeAt(item, position); }

// Begins pointing at the room point (x, y), the spot above a number; with no arrow bound nothing
// happens. leftAt sets the arrow's right end 45 units past x and rightAt its left end 45 units
// before x, and both lift it by its own height so it sits above the point: for x 200 and an arrow
// 120 wide, leftAt gives x 125.
void cHintArrow::Show(float roomWidth, float x, float y, const std::string& name) {
    if (m_left == nullptr && m_right == nullptr) return;
    position = {x, y};
    const auto leftAt = [&](const CSpyItem* measure) { return aVector2{x - Width(measure) + 45.0f, y - Height(measure)}; };
    const auto rightAt = [&](const CSpyItem* measure) { return aVector2{x - 45.0f, y - Height(measure)}; };
    // With no arrow on screen, the side held in leftSide is tried first, and the other arrow is
    // taken when the preferred one does not fit or is missing; leftSide itself is not changed on
    // this path, and the new arrow fades in from zero.
    if (state == Idle || arrow == nullptr) {
        CSpyItem* chosen = nullptr;
        if (leftSide) {
            if (m_left != nullptr && LeftFits(m_left, x)) {
                chosen = m_left;
                position = leftAt(m_right != nullptr ? m_right : m_left);
            } else {
                chosen = m_right != nullptr ? m_right : m_left;
                position = chosen == m_right ? rightAt(m_right) : leftAt(m_left);
            }
        } else {
            if (m_right != nullptr && RightFits(m_right, x, roomWidth)) {
                chosen = m_right;
                position = rightAt(m_left != nullptr ? m_left : m_right);
            } else {
                chosen = m_left != nullptr ? m_left : m_right;
                position = chosen == m_left ? leftAt(m_left) : rightAt(m_right);
            }
        }
        Place(chosen);
        chosen->SetAlpha(0.0f, true);
        chosen->SetVisible(true);
        arrow = chosen;
        nextArrow = nullptr;
        target = name;
        alpha = 0.0f;
        state = FadeIn;
        timer = 0.0f;
        return;
    }
    // An arrow already showing is not moved: position and nextArrow are set and the current arrow
    // fades out where it stands, then Update swaps to nextArrow and places it at position once the
    // fade ends. Only this path flips leftSide, when the current side no longer fits.
    if (leftSide) {
        if (LeftFits(arrow, x) || m_right == nullptr) {
            position = leftAt(arrow);
            nextArrow = arrow;
        } else {
            position = rightAt(m_right);
            nextArrow = m_right;
            if (nextArrow != arrow) Place(nextArrow);
            leftSide = false;
        }
    } else {
        if (RightFits(arrow, x, roomWidth) || m_left == nullptr) {
            position = rightAt(arrow);
            nextArrow = arrow;
        } else {
            position = leftAt(m_left);
            nextArrow = m_left;
            if (nextArrow != arrow) Place(nextArrow);
            leftSide = true;
        }
    }
    // The new target waits in nextTarget until the swap; until then target still names the number
    // the visible arrow points at.
    nextTarget = name;
    state = FadeOut;
    switchPending = true;
    timer = 0.0f;
}

// Each frame adds timer × 0.2 to the alpha while timer counts up and wraps at one second, so the
// fade speeds up and its length depends on the frame rate. At 60 frames a second, timer is n/60
// after n frames and alpha reaches n(n+1)/600, passing 1 on the 25th frame, about 0.42 seconds.
void cHintArrow::Update(float dt) {
    if (state == Idle) return;
    if (arrow == nullptr) {
        // Nothing to fade: back to idle.
        Stop();
        return;
    }
    switch (state) {
        case FadeIn:
            timer += dt;
            if (timer > 1.0f) timer = 0.0f;
            alpha += timer * 0.2f;
            if (alpha > 1.0f) {
                alpha = 1.0f;
                state = Shown;
                timer = 0.0f;
            }
            arrow->SetAlpha(alpha, true);
            break;
        case Shown:
            timer += dt;
            // A fully shown arrow stays five seconds before fading out on its own.
            if (timer > 5.0f) {
                state = FadeOut;
                timer = 0.0f;
            }
            break;
        case FadeOut:
            timer += dt;
            if (timer > 1.0f) timer = 0.0f;
            alpha -= timer * 0.2f;
            if (alpha < 0.0f) {
                alpha = 0.0f;
                arrow->SetVisible(false);
                // A switch requested by Show brings in the other arrow, or the same one now at the
                // new point, from zero alpha; otherwise the arrow is done and every field returns
                // to idle.
                if (switchPending && nextArrow != nullptr) {
                    arrow = nextArrow;
                    nextArrow = nullptr;
                    Place(arrow);
                    arrow->SetAlpha(0.0f, true);
                    arrow->SetVisible(true);
                    target = nextTarget;
                    nextTarget.clear();
                    state = FadeIn;
                    switchPending = false;
                } else {
                    target.clear();
                    nextTarget.clear();
                    arrow = nullptr;
                    nextArrow = nullptr;
                    switchPending = false;
                    state = Idle;
                }
            } else {
                arrow->SetAlpha(alpha, true);
            }
            break;
        default:
            break;
    }
}

// Hides both arrows whatever their state and drops any pending switch, so the next Show takes its
// idle branch.
void cHintArrow::Stop() {
    for (CSpyItem* item : {m_left, m_right}) {
        if (item != nullptr) item->SetVisible(false);
    }
    state = Idle;
    arrow = nullptr;
    nextArrow = nullptr;
    target.clear();
    nextTarget.clear();
    timer = -1.0f;
    alpha = 0.0f;
    switchPending = false;
}

// A click on an arrow while idle just hides that item; otherwise it starts the fade-out, and a
// switch that Show left pending still goes ahead when the fade ends.
void cHintArrow::Clicked(CSpyItem* item) {
    if (state == Idle || arrow == nullptr) {
        if (item != nullptr) item->SetVisible(false);
        return;
    }
    state = FadeOut;
}

// ---- the room

CLockerNumber::CLockerNumber() { m_propertys.canSolve = true; }

// A null sound is skipped, so a room lacking one of the locker sounds stays silent there.
void CLockerNumber::Play(aSound* sound) {
    if (sound != nullptr) sound->play(false, -1.0f, -2.0f);
}

void CLockerNumber::Show(CSpyItem* item, bool visible) {
    if (item != nullptr) item->SetVisible(visible);
}

// Rebuilds the room's lookups from its settings; maps and item pointers are cleared or reassigned
// first, so nothing from an earlier call is left over.
void CLockerNumber::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    m_markSound = GetSound("locker_mark");
    m_unmarkSound = GetSound("locker_unmark");
    m_openSound = GetSound("locker_open");
    m_failedSound = GetSound("locker_failed");
    m_numbers.clear();
    m_cadets.clear();
    m_winning.clear();
    m_crossImage = nullptr;
    m_entryInterval = kDefaultEntryInterval;
    m_walkSpeed = kDefaultWalkSpeed;

    // The numbers and the right one are what the room is played with: without them the cadets still
    // walk in and talk, and nothing opens.
    cRoomValues values(*this, m_roomExtIni);
    if (values.Content("SOLUTIONS")) {
        const std::string prefix = values.ItemPrefix("NameSol", "", Need::Content);
        const int32_t first = NeededInt(values, "FirstNumSol");
        const int32_t last = NeededInt(values, "LastNumSol");
        // Asked again after the prefix and both bounds are read, so numbers are only built while
        // the room is still playable.
        if (values.Playable()) {
            // The span is taken in 64 bits, so the widest 32-bit range does not overflow; when
            // last is below first the span is zero or negative, and the loop below builds no
            // numbers.
            const int64_t span = static_cast<int64_t>(last) - first + 1;
            // Example: FirstNumSol 1 and LastNumSol 2000000000 in a room of 300 items walks those
            // 300 items instead of two billion names.
            if (span > static_cast<int64_t>(m_items.GetItemCount())) {
                // More numbers than the room has items to show them: only those with an item are taken.
                logRoom(m_name, string_format("\"FirstNumSol\" %d to \"LastNumSol\" %d are more numbers than the room's "
                                              "%zu items, only numbers with an item taken",
                                              first, last, m_items.GetItemCount()));
                forNumberedItems(m_items, prefix, first, last, [&](const std::string& name, int64_t) {
                    SNumber number;
                    number.item = GetItem(name);
                    m_numbers[name] = number;
                });
            } else {
                for (int64_t n = first; n <= last; ++n) {
                    const std::string name = prefix + string_fromInt(static_cast<int32_t>(n));
                    SNumber number;
                    number.item = GetItem(name);
                    // A number without its item is left out, so m_numbers holds only numbers that
                    // can be drawn and clicked.
                    if (number.item == nullptr) continue;
                    m_numbers[name] = number;
                }
            }
        }
        // The right number is one of the numbers: another could never be opened. (Without the
        // numbers the room is told unplayable already.)
        if (values.Playable()) m_winning = values.Name("WinNameSol", "", Need::Content, ValueKind::Item, "number of the lockers",
                                [this](const std::string& n) { return m_numbers.count(n) != 0; });
    }
    // A room that fails any solution check keeps no numbers and no right number, so it shows
    // cadets only, Reset leaves Solve off, and Solve returns at once.
    m_hasSolutions = values.Playable();
    if (m_hasSolutions) {
        // The cross image is looked up only for a playable room; RenderItems draws nothing while
        // it is null.
        if (aImageManager* images = Images()) m_crossImage = images->GetImage("redx", m_name.c_str());
    } else {
        m_numbers.clear();
        m_winning.clear();
    }
    // Without the section, or a key of it, the cadets are the room's own items and texts, the four
    // of them walking in one every one and a half seconds at a pace a player waits for (the
    // reader's default takes minutes to cross the room).
    values.Section("CADETS", {{"NameCadet", kCadetPrefix},
                              {"NameSCadet", kSelectionPrefix},
                              {"NameQCadet", kStatementPrefix},
                              {"CountCadet", kCadetCount},
                              {"ShowTime", kEntryInterval},
                              {"Speed", kPlayableWalkSpeed}});
    const std::string prefix = values.ItemPrefix("NameCadet", kCadetPrefix);
    const std::string selectionPrefix = values.ItemPrefix("NameSCadet", kSelectionPrefix);
    // A cadet is two items, himself and his selection: the last number with both is the count
    // the room holds, taken for one that is no number, none, or more than that.
    int32_t held = 0;
    // Example: items CADET1 to CADET5 with SCADET1 to SCADET4 give held 4, as CADET5 has no
    // selection.
    forNumberedItems(m_items, prefix, 1, std::numeric_limits<int32_t>::max(), [&](const std::string& name, int64_t n) {
        if (m_items.HasItem(selectionPrefix + name.substr(prefix.size()))) held = std::max(held, static_cast<int32_t>(n));
    });
    // CountCadet defaults to held and is kept between 1 and held; with held 0 the only count is 0,
    // and the room has no cadets.
    const int32_t count = values.Int("CountCadet", held, std::min(held, 1), held);
    // Each cadet says the text of the prefix and his number.
    const std::string statementPrefix =
        values.TextPrefix("NameQCadet", kStatementPrefix, Need::Optional, nullptr, static_cast<std::size_t>(std::max(count, 1)));
    m_entryInterval = values.Float("ShowTime", kDefaultEntryInterval, kAboveZero, kMaxEntryInterval);
    m_walkSpeed = values.Float("Speed", kDefaultWalkSpeed, kMinWalkSpeed, kMaxWalkSpeed);
    // A gap is skipped rather than renumbered: with CADET2 missing and a count of 3, the room
    // plays with cadets 1 and 3.
    for (int32_t i = 1; i <= count; ++i) {
        const std::string index = string_fromInt(i);
        SCadet cadet;
        cadet.selectionName = selectionPrefix + index;
        cadet.statementId = statementPrefix + index;
        cadet.item = GetItem(prefix + index);
        cadet.selection = GetItem(cadet.selectionName);
        if (cadet.item == nullptr || cadet.selection == nullptr) continue;
        // m_cadets is a std::map keyed by name, so every loop over it runs in string order:
        // CADET10 comes before CADET2 when there are ten or more, and that is also their order of
        // entry.
        m_cadets[prefix + index] = cadet;
    }
    m_bubble = GetItem(kBubble);
    m_bubbleText = GetItem(kBubbleText);
    m_winningItem = nullptr;
    m_openN = nullptr;
    m_open = nullptr;
    // The open items are named after the right number with "_N" and "_OPEN" added; an unplayable
    // room leaves all three pointers null.
    if (const auto it = m_numbers.find(m_winning); it != m_numbers.end()) {
        m_winningItem = it->second.item;
        m_openN = GetItem(m_winning + "_N");
        m_open = GetItem(m_winning + "_OPEN");
    }
    m_arrow.Bind(GetItem(kHintLeft), GetItem(kHintRight));
}

// Clears every cross without touching m_crossedCount, and hides every cadet, his selection and the
// bubble; callers set the count themselves. Item and selection are not null here, because
// AfterLoadInit keeps only cadets that have both.
void CLockerNumber::ResetCadets() {
    for (auto& [name, number] : m_numbers) number.crossed = false;
    for (auto& [name, cadet] : m_cadets) {
        cadet.selection->SetVisible(false);
        cadet.item->SetVisible(false);
        cadet.walking = false;
        cadet.current = {0.0f, 0.0f};
        cadet.phase = 0.0f;
    }
    Show(m_bubble, false);
    Show(m_bubbleText, false);
    m_selectedCadet.clear();
}

void CLockerNumber::Reset() {
    CRoomBase::Reset();
    // The marks are the numbers' screen points now; SetPos moves them by the room's later changes.
    m_markOriginX = c_truncSat<int32_t>(m_pos.x);
    m_markOriginY = c_truncSat<int32_t>(m_pos.y);
    for (auto& [name, number] : m_numbers) {
        const aVector2 p = number.item->GetPos();
        // Each mark is offset from its item's position by 20 in x and 26 in y, in whole pixels;
        // m_markOriginX and m_markOriginY record the room position the marks were taken at.
        number.markX = c_truncSat<int32_t>(p.x) + 20;
        number.markY = c_truncSat<int32_t>(p.y) + 26;
    }
    ResetCadets();
    m_entryTimer = 0.0f;
    m_oneLeft = false;
    m_opened = false;
    m_crossedCount = 0;
    // With every cadet hidden by ResetCadets, clearing this has FrameMove send them in again one
    // by one.
    m_cadetsSettled = false;
    m_arrow.Stop();
    if (m_winningItem != nullptr) m_winningItem->SetMagicStars(false);
    // Solve is offered only where the room can be played.
    m_propertys.canSolve = m_hasSolutions;
}

// Marks move by the room's whole-pixel shift since the last origin, clamped into 32 bits: an
// origin of 100 and a new x of 130.7 move every mark 30 in x.
void CLockerNumber::SetPos(const aVector2& pos, const aRect* view) {
    CRoomBase::SetPos(pos, view);
    const int32_t x = c_truncSat<int32_t>(m_pos.x);
    const int32_t y = c_truncSat<int32_t>(m_pos.y);
    const int64_t dx = static_cast<int64_t>(x) - m_markOriginX;
    const int64_t dy = static_cast<int64_t>(y) - m_markOriginY;
    for (auto& [name, number] : m_numbers) {
        number.markX = static_cast<int32_t>(
            std::clamp<int64_t>(number.markX + dx, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
        number.markY = static_cast<int32_t>(
            std::clamp<int64_t>(number.markY + dy, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    }
    m_markOriginX = x;
    m_markOriginY = y;
    // Each cadet not yet in the room takes the end of his walk from where his item stands now,
    // turned into a room point, and starts at the view's width at the same height, so he enters
    // from the right and walks left to that point.
    for (auto& [name, cadet] : m_cadets) {
        // A cadet who entered already keeps his place (his item stands where he walked to).
        if (!cadet.item->IsVisible()) cadet.end = roomPointOf(cadet.item);
        cadet.start = {static_cast<float>(m_view.width), cadet.end.y};
    }
}

// Until every cadet stands still, one more cadet is let in each time the entry timer passes
// m_entryInterval; the excess over the interval is dropped when the timer restarts at 0.
int32_t CLockerNumber::FrameMove(float dt, bool frozen) {
    if (!m_cadetsSettled) {
        m_entryTimer += dt;
        if (m_entryTimer > m_entryInterval) {
            // The first hidden cadet in map order is the one let in, and the break lets in at most
            // one per interval.
            for (auto& [name, cadet] : m_cadets) {
                if (cadet.item->IsVisible()) continue;
                cadet.item->SetVisible(true);
                cadet.walking = true;
                cadet.phase = 0.0f;
                cadet.current = cadet.start;
                break;
            }
            m_entryTimer = 0.0f;
        }
        if (m_cadets.empty()) {
            m_cadetsSettled = true;
        } else {
            bool moving = false;
            for (auto& [name, cadet] : m_cadets) {
                // A cadet not yet in counts as moving, so the room is not settled until all have
                // entered and stopped.
                if (!cadet.item->IsVisible()) {
                    moving = true;
                    continue;
                }
                if (!cadet.walking) continue;
                moving = true;
                cadet.phase += dt;
                if (cadet.phase > 1.0f) cadet.phase = 0.0f;
                // A cadet walks left at m_walkSpeed room units a second and is snapped to his end
                // once he passes it: going from x 800 to x 300 at 400 a second takes 1.25 seconds.
                cadet.current.x -= dt * m_walkSpeed;
                if (cadet.end.x > cadet.current.x) {
                    cadet.walking = false;
                    cadet.current = cadet.end;
                }
                cadet.item->SetPos(aVector2{m_pos.x + m_scale.x * cadet.current.x, m_pos.y + m_scale.x * cadet.current.y},
                                   true);
            }
            // Once settled, this block does not run until Reset or a load clears m_cadetsSettled.
            m_cadetsSettled = !moving;
        }
    }
    // The arrow fades every frame, whether or not the cadets have settled.
    m_arrow.Update(dt);
    return CRoomBase::FrameMove(dt, frozen);
}

// The empty string is static, so the returned reference stays valid; the one caller asks only when
// the count says a single number is left, where map order does not matter.
const std::string& CLockerNumber::FirstUncrossed() const {
    static const std::string kNone;
    for (const auto& [name, number] : m_numbers) {
        if (!number.crossed) return name;
    }
    return kNone;
}

// No hint once the locker is open, while one number is left, or when the count equals the number
// of numbers.
bool CLockerNumber::IsHintAvailable() {
    return !m_opened && !m_oneLeft && static_cast<std::size_t>(m_crossedCount) != m_numbers.size();
}

// ---- play

void CLockerNumber::CloseBubble() {
    if (const auto it = m_cadets.find(m_selectedCadet); it != m_cadets.end()) it->second.selection->SetVisible(false);
    Show(m_bubble, false);
    Show(m_bubbleText, false);
    m_selectedCadet.clear();
}

void CLockerNumber::HideSolveButton() {
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
}

// A click toggles the number's cross unless one number is left; then only crossed numbers can be
// uncrossed, and a click on the last uncrossed number is taken as the answer.
void CLockerNumber::ClickNumber(const std::string& name, SNumber& number) {
    if (!m_oneLeft || number.crossed) {
        number.crossed = !number.crossed;
        if (!number.crossed) {
            --m_crossedCount;
            Play(m_unmarkSound);
        } else {
            // Crossing the number the arrow points at fades the arrow out, and any pending switch
            // is left as it is.
            if (m_arrow.state != cHintArrow::Idle && m_arrow.arrow != nullptr && m_arrow.target == name) {
                m_arrow.state = cHintArrow::FadeOut;
            }
            ++m_crossedCount;
            Play(m_markSound);
        }
        // Example: with 10 numbers, crossing the ninth sets m_oneLeft, and the stars light only if
        // the number left is the right one; any other count clears the stars.
        if (static_cast<std::size_t>(m_crossedCount) + 1 == m_numbers.size()) {
            if (FirstUncrossed() == m_winning && m_winningItem != nullptr) m_winningItem->SetMagicStars(true);
            m_oneLeft = true;
        } else {
            if (m_winningItem != nullptr && m_winningItem->IsMagicStars()) m_winningItem->SetMagicStars(false);
            m_oneLeft = false;
        }
        return;
    }
    // Opening hides the cadets and the bubble, clears every cross while m_crossedCount keeps its
    // value (which LoadSelf's check expects), swaps the number's item for its open items, and ends
    // the cadets' walk.
    if (name == m_winning) {
        ResetCadets();
        number.item->SetVisible(false);
        Show(m_openN, true);
        Show(m_open, true);
        ShowMessage("VALIED_SOLUTION");
        m_opened = true;
        m_cadetsSettled = true;
        HideSolveButton();
        Play(m_openSound);
        return;
    }
    // A wrong answer closes the bubble and clears m_oneLeft, and the next toggle sets it again
    // from the count. Example: with 10 numbers and 9 crossed, crossing the last one makes 10, and
    // the player must uncross one to answer again.
    CloseBubble();
    ShowMessage("INVALIED_SOLUTION");
    m_oneLeft = false;
    Play(m_failedSound);
}

// Only a click on a focused item is handled here; anything else, and number clicks after opening,
// go straight to CRoomBase. Arrow and number clicks return without the base call, while every
// cadet and bubble click ends with it.
void CLockerNumber::OnClick(float dt) {
    CSpyItem* focused = m_focusedItem;
    if (focused == nullptr || !m_mouseClicked) {
        CRoomBase::OnClick(dt);
        return;
    }
    const std::string& name = focused->GetKeyRef().GetItemName();
    if (name == kHintLeft || name == kHintRight) {
        m_arrow.Clicked(focused);
        return;
    }
    if (const auto it = m_numbers.find(name); it != m_numbers.end()) {
        if (m_opened) {
            CRoomBase::OnClick(dt);
            return;
        }
        ClickNumber(name, it->second);
        return;
    }
    const auto cadet = m_cadets.find(name);
    // A walking cadet ignores clicks, and a click on the bubble or its text closes the bubble; a
    // click on the selected cadet closes it too, and any other settled cadet takes over the bubble
    // with his statement text.
    if (cadet == m_cadets.end() || cadet->second.walking) {
        if (name == kBubble || name == kBubbleText) CloseBubble();
    } else if (name == m_selectedCadet) {
        CloseBubble();
    } else {
        if (const auto old = m_cadets.find(m_selectedCadet); old != m_cadets.end()) old->second.selection->SetVisible(false);
        cadet->second.selection->SetVisible(true);
        if (m_bubble != nullptr && !m_bubble->IsVisible()) m_bubble->SetVisible(true);
        if (m_bubbleText != nullptr) {
            m_bubbleText->SetText(GetText(cadet->second.statementId));
            if (!m_bubbleText->IsVisible()) m_bubbleText->SetVisible(true);
        }
        m_selectedCadet = name;
    }
    CRoomBase::OnClick(dt);
}

void CLockerNumber::Solve() {
    // Without its numbers there is nothing to solve: the room stays as it is.
    if (!m_hasSolutions) return;
    CRoomBase::Solve();
    ResetCadets();
    // Crosses every number but the right one and sets the count to match, which leaves the room in
    // the one-left state, so the next click on the right number opens it.
    for (auto& [name, number] : m_numbers) number.crossed = name != m_winning;
    if (m_winningItem != nullptr) m_winningItem->SetMagicStars(true);
    m_crossedCount = static_cast<int16_t>(m_numbers.empty() ? 0 : m_numbers.size() - 1);
    m_oneLeft = true;
    m_cadetsSettled = true;
    HideSolveButton();
}

void CLockerNumber::ShowHint() {
    // Hint list 0 holds at most the one number picked here.
    HintLists()[0].clear();
    m_hintCandidates.clear();
    for (const auto& [name, number] : m_numbers) {
        if (!number.crossed && name != m_winning) m_hintCandidates.push_back(name);
    }
    // With no number to point at, the panel's hint count is raised by one and nothing is shown.
    if (m_hintCandidates.empty()) {
        if (m_interface != nullptr) m_interface->panel.SetHintsCount(m_interface->panel.GetHintsCount() + 1);
        return;
    }
    const std::string& pick =
        m_hintCandidates[static_cast<std::size_t>(a_rand()) % m_hintCandidates.size()];
    HintLists()[0].push_back(pick);
    const CSpyItem* item = m_numbers[pick].item;
    const aVector2 p = roomPointOf(item);
    const float roomWidth = static_cast<float>(m_view.width) / m_scale.x;
    m_arrow.Show(roomWidth, p.x + item->GetWidth() * 0.5f, p.y + 35.0f, pick);
}

void CLockerNumber::RenderItems() {
    // Crosses are drawn after the base items, so they sit over them, at the screen points that
    // Reset and SetPos keep.
    CRoomBase::RenderItems();
    if (m_crossImage == nullptr) return;
    for (const auto& [name, number] : m_numbers) {
        if (!number.crossed) continue;
        m_crossImage->DrawWhole(aVector2{static_cast<float>(number.markX), static_cast<float>(number.markY)}, 0xFFFFFFFFu);
    }
}

// ---- saving

namespace {

// Two bytes, low byte first: -2 is written as 0xFE and then 0xFF. readInt16 turns a failed read
// into 0.
void writeInt16(aPayloadWriter& out, int16_t value) {
    const uint16_t v = static_cast<uint16_t>(value);
    const uint8_t bytes[2] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
    out.writeBytes(bytes, 2);
}

int16_t readInt16(aPayloadReader& in) {
    uint8_t bytes[2] = {0, 0};
    if (!in.readBytes(bytes, 2)) return 0;
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

}  // namespace

// LoadSelf reads the fields in the order they are written here, so a field added in one method
// must go at the same place in the other. Numbers and cadets are written in map order with their
// names, so a load matches them by name; the arrow is not saved.
aPayloadWriter& CLockerNumber::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    out.writeInt(static_cast<int32_t>(m_numbers.size()));
    for (const auto& [name, number] : m_numbers) {
        out.writeString(name);
        out.writeFlag(number.crossed);
        out.writeInt(number.markX);
        out.writeInt(number.markY);
    }
    out.writeInt(static_cast<int32_t>(m_cadets.size()));
    for (const auto& [name, cadet] : m_cadets) {
        out.writeString(name);
        out.writeFlag(cadet.walking);
        for (float v : {cadet.start.x, cadet.start.y, cadet.end.x, cadet.end.y, cadet.current.x, cadet.current.y,
                        cadet.phase}) {
            out.writeFloat(v);
        }
        out.writeString(cadet.statementId);
        out.writeString(cadet.selectionName);
    }
    out.writeString(m_winning);
    out.writeFlag(m_oneLeft);
    out.writeFlag(m_opened);
    writeInt16(out, m_crossedCount);
    out.writeString(m_selectedCadet);
    out.writeFlag(m_cadetsSettled);
    out.writeFloat(m_entryTimer);
    out.writeFloat(m_entryInterval);
    out.writeFloat(m_walkSpeed);
    return out;
}

// Reads into copies and checks them, and changes the room only if AcceptPuzzleBlock takes the
// block; on refusal the room keeps its state and only the arrow is stopped.
aPayloadReader& CLockerNumber::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    aPayloadReader block = TakePuzzleBlock(in);
    // Read into copies: only numbers and cadets the settings made are taken, entries not in the
    // save keep their values.
    std::map<std::string, SNumber> numbers = m_numbers;
    std::map<std::string, SCadet> cadets = m_cadets;
    bool valid = true;
    const uint32_t numberCount = block.readCount(7);
    for (uint32_t i = 0; i < numberCount && block.ok(); ++i) {
        const std::string name = block.readString();
        const bool crossed = block.readFlag();
        const int32_t x = block.readInt();
        const int32_t y = block.readInt();
        const auto it = numbers.find(name);
        // An unknown name still has all its fields read, so the next entry starts at the right
        // place; it only makes the block invalid.
        if (it == numbers.end()) {
            valid = false;
            continue;
        }
        it->second.crossed = crossed;
        it->second.markX = x;
        it->second.markY = y;
    }
    const uint32_t cadetCount = block.readCount(32);
    for (uint32_t i = 0; i < cadetCount && block.ok(); ++i) {
        const std::string name = block.readString();
        const bool walking = block.readFlag();
        float v[7];
        for (float& f : v) f = block.readFloat();
        const std::string statement = block.readString();
        const std::string selection = block.readString();
        const auto it = cadets.find(name);
        // A cadet must exist in the settings with the same selection item and seven finite values;
        // his statement id is taken from the save.
        if (it == cadets.end() || selection != it->second.selectionName ||
            !AllFinite({v[0], v[1], v[2], v[3], v[4], v[5], v[6]})) {
            valid = false;
            continue;
        }
        SCadet& c = it->second;
        c.walking = walking;
        c.start = {v[0], v[1]};
        c.end = {v[2], v[3]};
        c.current = {v[4], v[5]};
        c.phase = v[6];
        c.statementId = statement;
    }
    const std::string winning = block.readString();
    const bool oneLeft = block.readFlag();
    const bool opened = block.readFlag();
    const int16_t crossedCount = readInt16(block);
    const std::string selected = block.readString();
    const bool settled = block.readFlag();
    const float timer = block.readFloat();
    const float interval = block.readFloat();
    const float speed = block.readFloat();

    std::size_t crossed = 0;
    for (const auto& [name, number] : numbers) crossed += number.crossed ? 1 : 0;
    // The right answer clears every cross and keeps the count: an open locker has no crosses.
    const bool counted = opened ? crossed == 0 && static_cast<std::size_t>(std::max<int16_t>(crossedCount, 0)) <= numbers.size()
                                : static_cast<std::size_t>(std::max<int16_t>(crossedCount, 0)) == crossed &&
                                      (!oneLeft || crossed + 1 == numbers.size());
    // The right number must be one of the numbers or, in a room without numbers, the same as the
    // settings'; a selected cadet must exist, and the speed must be above zero.
    valid = valid && (numbers.count(winning) == 1 || (numbers.empty() && winning == m_winning)) && crossedCount >= 0 &&
            counted &&
            (selected.empty() || cadets.count(selected) == 1) && AllFinite({timer, interval, speed}) &&
            speed > 0.0f;  // a cadet who never arrives
    if (!AcceptPuzzleBlock(*this, "CLockerNumber::LoadSelf", block, valid)) {
        m_arrow.Stop();
        return in;
    }
    m_numbers = std::move(numbers);
    m_cadets = std::move(cadets);
    // A right number other than the settings' also moves the open items and stars to that number's
    // items.
    if (winning != m_winning) {
        m_winning = winning;
        m_winningItem = m_numbers[m_winning].item;
        m_openN = GetItem(m_winning + "_N");
        m_open = GetItem(m_winning + "_OPEN");
    }
    m_oneLeft = oneLeft;
    m_opened = opened;
    m_crossedCount = crossedCount;
    m_selectedCadet = selected;
    m_cadetsSettled = settled;
    m_entryTimer = timer;
    m_entryInterval = interval;
    m_walkSpeed = speed;
    // The marks stay as saved: they hold the room position loaded with the base record.
    m_markOriginX = c_truncSat<int32_t>(m_pos.x);
    m_markOriginY = c_truncSat<int32_t>(m_pos.y);
    // The arrow's fades are not saved, so it starts idle after a load.
    m_arrow.Stop();
    return in;
}
