/*
 * Builds a board of names from cloned letter cards, whose gaps the player fills from a tray.
 * AfterLoadInit makes one NameRow per section text id, with one "CARD" clone per character. Reset
 * lays the rows out at the "LINE_" markers; each '_' of a masked text becomes a gap in m_slots,
 * listed under its letter, and its card goes to m_trayLetters. SetPos moves the gaps and board
 * rectangle with the room and respreads the tray. A held letter goes to the best-covered gap, the
 * tray, another letter or a fall; hints fly a letter to a gap in FrameMove, and an empty tray
 * completes the board.
 */
#include "Rooms/Puzzles/HonorsBoard.h"

#include <algorithm>
#include <cmath>

#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRandomFloat.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_resmanager.h"
#include "gfx/a_particle.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObject.h"
#include "sound/a_sound.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"
#include "util/a_random.h"

namespace {

// Suffixes of the "LINE_" items that mark where rows start; row k uses entry k % 12.
constexpr int kMarkerNumbers[12] = {1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15};
// Text colour given to heading rows, which are those whose text begins with a space.
constexpr uint32_t kHeadingColor = 0xFFFFFF00u;
// The fewest bytes of saved records: an item reference (two empty names), a wide text (its closing
// zero), a row (two counts, three texts, a point count), a gap list (letter and count), a gap.
constexpr std::size_t kItemRefSize = 2;
// Smallest size of one row record: 4 + 4 + 3 x 2 + 4 = 18 bytes. This and the sizes below are
// passed to readCount as the least one element can take.
constexpr std::size_t kRowSize = 4 + 4 + 3 * 2 + 4;
constexpr std::size_t kListSize = 2 + 4;
constexpr std::size_t kSlotSize = 16;
// Fall and hint speeds, pixels per second: from a letter that still arrives in a sensible time to
// one that crosses the board in a frame or two. A saved speed outside them is refused as well.
constexpr float kMinSpeed = 20.0f;
constexpr float kMaxSpeed = 10000.0f;
constexpr float kDefaultSpeed = 100.0f;

// Both ends count as in range; a NaN fails both comparisons and is refused.
bool SpeedInRange(float speed) { return speed >= kMinSpeed && speed <= kMaxSpeed; }

// r x (pi / 2) / 32767 - pi / 4 for the tray (-45 to +45 degrees), r x pi / 32767 - pi / 2 for a
// letter put back by hand (-90 to +90 degrees); the float constants taken in double precision.
float trayTilt(int32_t r) {
    // For example, r = 0 gives -45 degrees and r = 32767 gives +45 degrees.
    return static_cast<float>(static_cast<double>(r) * static_cast<double>(1.5707964f) / 32767.0 -
                              static_cast<double>(0.7853982f));
}
// Here r = 0 gives -90 degrees and r = 32767 gives about +90 degrees.
float dropTilt(int32_t r) {
    return static_cast<float>(static_cast<double>(r) * static_cast<double>(3.1415927f) / 32767.0 -
                              static_cast<double>(1.5707964f));
}

// SetVisible is called only for a hidden item.
void showItem(CSpyItem* item) {
    if (item != nullptr && !item->IsVisible()) item->SetVisible(true);
}

void setTextColor(CSpyItem* item, uint32_t color) {
    if (item != nullptr && item->GetObject() != nullptr) item->GetObject()->SetTextColor(color);
}

// Non-finite values give 0, and the clamp to +/-2e9 keeps the cast inside int32. The cast
// truncates toward zero, so -3.7 gives -3.
int32_t trunc32(float v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -2.0e9f, 2.0e9f));
}

// With a screen adapter, the point is placed through it; otherwise it is mapped by hand as room
// position plus scale times point.
void placeAt(CSpyItem* card, const aVector2& roomPos, const aVector2& roomScale, const aVector2& point) {
    if (CScrAdapter<CSpyItem>* adapter = card->GetScrAdapter()) {
        PlaceAtRoomPoint(*adapter, point);
    } else {
        card->SetPos(aVector2{roomPos.x + roomScale.x * point.x, roomPos.y + roomScale.y * point.y}, true);
    }
}

}  // namespace

// ---- one name

CHonorsBoard::NameRow::NameRow() { path.SetType(aTrajectory::TYPE_POLYLINE); }
CHonorsBoard::NameRow::~NameRow() = default;
CHonorsBoard::NameRow::NameRow(NameRow&&) noexcept = default;
CHonorsBoard::NameRow& CHonorsBoard::NameRow::operator=(NameRow&&) noexcept = default;

// An index outside the text, the shown text or the card list is ignored. Otherwise the card is
// recorded for that place, and the real letter replaces the mask character in shownText.
void CHonorsBoard::NameRow::PutLetter(CSpyItem* card, int32_t i) {
    if (i < 0) return;
    const auto at = static_cast<std::size_t>(i);
    if (at >= text.size() || at >= shownText.size() || at >= placedCards.size()) return;
    placedCards[at] = card;
    shownText[at] = text[at];
}

void CHonorsBoard::NameRow::SetCardsColor(uint32_t color) {
    for (CSpyItem* card : placedCards) setTextColor(card, color);
}

// Drops the particles and the path, and puts all colours and blink counters back to their
// constants, which stops any completion effect.
void CHonorsBoard::NameRow::ClearEffect() {
    particles.reset();
    path.Clear();
    path.SetType(aTrajectory::TYPE_POLYLINE);
    animating = false;
    particlePhase = false;
    plainColor = kPlainColor;
    doneColor = kDoneColor;
    currentColor = kPlainColor;
    blinkTimer = 0.0f;
    blinkCount = 0;
}

// Needs both a first and a last placed card. The path runs from the middle of the first card's
// left edge to the middle of the last card's right edge: a first card at (100, 200), 40 high, and
// a last card at (300, 200), 30 wide, give a path from (100, 220) to (330, 220).
void CHonorsBoard::NameRow::StartCompletion(const aParticleSystem* prototype) {
    if (placedCards.empty() || placedCards.front() == nullptr || placedCards.back() == nullptr) return;
    const CSpyItem* first = placedCards.front();
    const CSpyItem* last = placedCards.back();
    const aVector2 a{first->GetPos().x, first->GetPos().y + 0.5f * first->GetHeight()};
    const aVector2 b{last->GetPos().x + last->GetWidth(), last->GetPos().y + 0.5f * last->GetHeight()};
    particles.reset();
    if (prototype != nullptr) {
        // A copy of the shared prototype, emptied and then fired at the start of the path.
        particles = std::make_unique<aParticleSystem>(*prototype);
        particles->KillAll();
        particles->FireAt(a);
    }
    path.Clear();
    path.SetType(aTrajectory::TYPE_POLYLINE);
    path.AddPoint(a.x, a.y);
    path.AddPoint(b.x, b.y);
    path.Start();
    currentColor = doneColor;
    blinkTimer = 0.0f;
    blinkCount = 0;
    animating = true;
    // Without particles the name turns green at once and goes on to the blink.
    particlePhase = particles != nullptr;
    if (!particlePhase) SetCardsColor(currentColor);
}

// Returns true only when the effect has ended. Phase one moves the particles along the path at
// kCompletionSpeed times dt; phase two blinks the cards.
bool CHonorsBoard::NameRow::UpdateCompletion(float dt) {
    if (!animating) return true;
    if (particlePhase) {
        if (particles == nullptr) {
            particlePhase = false;
            SetCardsColor(currentColor);
            return false;
        }
        const int result = path.Update(dt * kCompletionSpeed);
        particles->Update(dt);
        // At the end of the path the emitter stops. The phase ends only once the path no longer
        // plays and no particle is alive or running, and then the cards take the done colour.
        if (result == aCurve::REACHED_END) {
            particles->Stop();
        } else if (result == aCurve::NOT_PLAYING) {
            if (particles->IsRunning() || particles->GetLiveCount() > 0) return false;
            particlePhase = false;
            SetCardsColor(currentColor);
        } else {
            aVector2 p;
            path.GetPosition(p.x, p.y, nullptr);
            particles->SetPosition(p);
        }
        return false;
    }
    blinkTimer += dt;
    // Each kBlinkStep switches the colour: count 1 is plain, 2 is done and 3 is plain, and the
    // third switch ends the effect.
    if (blinkTimer > kBlinkStep) {
        ++blinkCount;
        currentColor = (blinkCount % 2) != 0 ? plainColor : doneColor;
        SetCardsColor(currentColor);
        if (blinkCount >= 3) {
            animating = false;
            return true;
        }
        // Subtracting keeps the overshoot, so a long frame does not stretch the next step.
        blinkTimer -= kBlinkStep;
    }
    return false;
}

// Space places and missing cards are skipped; the rest are straightened and put on their laid-out
// points.
void CHonorsBoard::NameRow::SnapCards(const aVector2& roomPos, const aVector2& roomScale) {
    for (std::size_t i = 0; i < cards.size() && i < text.size() && i < points.size(); ++i) {
        CSpyItem* card = cards[i];
        if (card == nullptr || text[i] == u' ') continue;
        card->SetAngle(0.0f, true);
        placeAt(card, roomPos, roomScale, points[i]);
    }
}

// ---- the room

CHonorsBoard::CHonorsBoard() {
    m_hintPath.SetType(aTrajectory::TYPE_POLYLINE);
    m_propertys.canSolve = true;
}

CHonorsBoard::~CHonorsBoard() = default;

// Linear search of the tray list.
bool CHonorsBoard::IsTrayLetter(const CSpyItem* item) const {
    return item != nullptr && std::find(m_trayLetters.begin(), m_trayLetters.end(), item) != m_trayLetters.end();
}

// Binary search, which relies on AfterLoadInit having sorted m_allCards.
bool CHonorsBoard::IsCard(const CSpyItem* item) const {
    return item != nullptr && std::binary_search(m_allCards.begin(), m_allCards.end(), item);
}

void CHonorsBoard::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    // The rest runs only once the base has brought the room to ROOM_INITED.
    if (m_state != ROOM_INITED) return;
    m_takeSound = GetSound("hb_letter_take");
    m_putCorrectSound = GetSound("hb_letter_put_correct");
    m_putWrongSound = GetSound("hb_letter_put_wrong");
    m_nameCompletedSound = GetSound("hb_name_completed");
    // Without its speeds a letter falls and flies at the board's own.
    cRoomValues values(*this, m_roomExtIni);
    values.Section("OPTION", {{"SpeedFall", "300"}, {"SpeedHint", "350"}});
    m_fallSpeed = values.Float("SpeedFall", kDefaultSpeed, kMinSpeed, kMaxSpeed);
    m_hintSpeed = values.Float("SpeedHint", kDefaultSpeed, kMinSpeed, kMaxSpeed);
    m_card = GetItem("CARD");
    m_tray = GetItem("#N_DIP");
    m_winItem = GetItem("WINPUZZLE");
    m_markers.clear();
    for (int m : kMarkerNumbers) m_markers.push_back(GetItem("LINE_" + std::to_string(m)));
    // Without the card template or the tray, the board is inert: no rows, no layout and no hints.
    m_inert = m_card == nullptr || m_tray == nullptr;
    if (m_inert) {
        log_printf("%s(). Room '%s', %s", "CHonorsBoard::AfterLoadInit", m_name.c_str(),
                   "no \"CARD\" or \"#N_DIP\": the board stays empty");
        return;
    }
    const aLocaleServer* texts = m_resManager != nullptr ? m_resManager->GetLocaleServer() : nullptr;
    m_rows.clear();
    // The names are what the board is played with: without the first section it stays empty. A
    // section of the board without its names, or naming a text the board does not have, leaves the
    // board as drawn, as one left out would.
    const auto roomTexts = [this, &values](const std::string& v) {
        std::vector<std::string> ids;
        aOptionsFile::parseList(v, ids);
        return !ids.empty() &&
               std::all_of(ids.begin(), ids.end(), [this, &values](const std::string& id) { return values.HasText(id, m_name); });
    };
    std::vector<std::string> ids;
    std::vector<std::size_t> rowStarts;
    if (values.Content("SECTION_1")) {
        // SECTION_1 is read first, then SECTION_2, 3 and so on, while each one exists and the
        // values stay playable; all ids are collected into one list.
        for (int n = 1; values.Playable() && (n == 1 || values.Optional(("SECTION_" + std::to_string(n)).c_str())); ++n) {
            std::vector<std::string> sectionIds;
            aOptionsFile::parseList(values.Name("Text", "", Need::Content, ValueKind::Text, "text", roomTexts), sectionIds);
            ids.insert(ids.end(), sectionIds.begin(), sectionIds.end());
            // The first name of each section starts a line of the board.
            if (!sectionIds.empty()) rowStarts.push_back(ids.size() - sectionIds.size());
        }
    }
    // A failure found while reading the sections leaves the board inert and without rows.
    m_inert = !values.Playable();
    for (std::size_t j = 0; !m_inert && j < ids.size(); ++j) {
        const std::string& id = ids[j];
        NameRow row;
        row.text = GetText(id);
        // A row that starts a section gets a leading space, so a five-letter text becomes six
        // characters; PlaceRow draws such a row, when unmasked, in kHeadingColor.
        if (std::find(rowStarts.begin(), rowStarts.end(), j) != rowStarts.end()) row.text.insert(row.text.begin(), u' ');
        // The masked form, if the locale has id + "_M", decides which letters become gaps.
        const std::u16string* masked = texts != nullptr ? texts->findString((id + "_M").c_str(), m_name.c_str()) : nullptr;
        if (masked != nullptr) row.maskedText = *masked;
        row.shownText = row.maskedText.empty() ? row.text : row.maskedText;
        // Cards are named id + "_" + n, with n counting from 1.
        BuildRowCards(row, id + "_");
        m_rows.push_back(std::move(row));
    }
    m_allCards.clear();
    for (const NameRow& row : m_rows) m_allCards.insert(m_allCards.end(), row.cards.begin(), row.cards.end());
    // Sorted for IsCard's binary search.
    std::sort(m_allCards.begin(), m_allCards.end());
}

// Makes one clone per character, spaces included. A refused clone is skipped, so the card list can
// be shorter than the text; placedCards starts as the same list.
void CHonorsBoard::BuildRowCards(NameRow& row, const std::string& prefix) {
    row.cards.clear();
    row.placedCards.clear();
    for (std::size_t n = 1; n <= row.text.size(); ++n) {
        CSpyItem* card = m_items.CloneItem("CARD", prefix + std::to_string(n), nullptr, nullptr);
        if (card != nullptr) row.cards.push_back(card);
    }
    row.placedCards = row.cards;
}

void CHonorsBoard::Reset() {
    CRoomBase::Reset();
    // Only a room at ROOM_IDLE or later is laid out again.
    if (m_state < ROOM_IDLE) return;
    // A board completed earlier gets its solve button back.
    if (!m_propertys.canSolve) {
        m_propertys.canSolve = true;
        Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, true);
    }
    // Offset from the pointer to the held card's corner, so the card hangs with its bottom centre
    // at the pointer; a card 40 wide and 60 high gives (-20, -60).
    m_hotspot = m_card != nullptr ? aVector2{-0.5f * m_card->GetWidth(), -m_card->GetHeight()} : aVector2{0.0f, 0.0f};
    m_slots.clear();
    m_trayLetters.clear();
    // Cards return to the text colour of the "CARD" template, or to NameRow::kPlainColor if the
    // template has no object.
    const uint32_t plain = m_card != nullptr && m_card->GetObject() != nullptr ? m_card->GetObject()->GetTextColor()
                                                                              : NameRow::kPlainColor;
    for (NameRow& row : m_rows) {
        row.placedCards = row.cards;
        row.shownText = row.maskedText.empty() ? row.text : row.maskedText;
        row.points.clear();
        row.ClearEffect();
        for (CSpyItem* card : row.cards) setTextColor(card, plain);
    }
    if (!m_inert) {
        // At most kLaidOutRows rows are placed, and row k uses marker k % 12. Rows from the
        // thirteenth on sit kSecondColumn to the right, so row 12 takes the place of "LINE_1"
        // moved over.
        const int laidOut = std::min<int>(kLaidOutRows, static_cast<int>(m_rows.size()));
        for (int k = 0; k < laidOut; ++k) {
            const CSpyItem* marker = m_markers[static_cast<std::size_t>(k % 12)];
            if (marker == nullptr) continue;
            const aVector2 p = marker->GetPos();
            PlaceRow(k, k < 12 ? p.x : p.x + kSecondColumn, p.y);
        }
    }
    m_fallingLetter = nullptr;
    m_hintLetter = nullptr;
    m_fallPos = m_hintPos = m_hintTarget = aVector2{0.0f, 0.0f};
    m_fallAngle = 0.0f;
    m_fallSpin = 0.0f;
    // Board area for drops before any move; SetPos shifts it.
    m_boardRect.Set(82, 178, 682, 540);
    m_solved = false;
    // The layout stands for the room's place now (the base Reset put it at 0, 0).
    m_placedX = trunc32(m_pos.x);
    m_placedY = trunc32(m_pos.y);
    m_gapsLowered = false;
}

// Character i goes at x plus card i's width times i, on the row's y, and spaces get a (0, 0)
// placeholder point. With a masked text, each '_' becomes a gap listed under the real letter:
// masked "A_B" over "AXB" lists a gap under "X" and sends card 2, now showing "X", to the tray.
// Every other character is placed and shown.
void CHonorsBoard::PlaceRow(int32_t k, float x, float y) {
    NameRow& row = m_rows[static_cast<std::size_t>(k)];
    row.points.clear();
    const auto cardAt = [&](std::size_t i) -> CSpyItem* { return i < row.cards.size() ? row.cards[i] : nullptr; };
    const auto pointAt = [&](std::size_t i) {
        const CSpyItem* card = cardAt(i);
        return aVector2{x + (card != nullptr ? card->GetWidth() : 0.0f) * static_cast<float>(i), y};
    };
    if (!row.maskedText.empty()) {
        row.shownText = row.maskedText;
        for (std::size_t i = 0; i < row.maskedText.size(); ++i) {
            const char16_t c = row.maskedText[i];
            CSpyItem* card = cardAt(i);
            if (c == u' ') {
                row.points.push_back(aVector2{0.0f, 0.0f});
                continue;
            }
            const aVector2 p = pointAt(i);
            row.points.push_back(p);
            if (card == nullptr) continue;
            if (c == u'_') {
                // A mask longer than the text has no letter for this place.
                if (i >= row.text.size()) continue;
                const std::u16string letter(1, row.text[i]);
                LetterSlot slot;
                slot.rect.Set(static_cast<int16_t>(trunc32(p.x)), static_cast<int16_t>(trunc32(p.y)),
                              card->GetRoundedWidth(), card->GetRoundedHeight());
                slot.row = k;
                slot.position = static_cast<int32_t>(i);
                m_slots[letter].push_back(slot);
                card->SetText(letter);
                m_trayLetters.push_back(card);
            } else {
                card->SetPos(p, true);
                card->SetText(std::u16string(1, c));
                showItem(card);
            }
        }
    } else {
        row.shownText = row.text;
        // An unmasked row shows every letter; a heading row also takes kHeadingColor.
        const bool heading = !row.text.empty() && row.text.front() == u' ';
        for (std::size_t i = 0; i < row.text.size(); ++i) {
            const char16_t c = row.text[i];
            if (c == u' ') {
                row.points.push_back(aVector2{0.0f, 0.0f});
                continue;
            }
            const aVector2 p = pointAt(i);
            row.points.push_back(p);
            CSpyItem* card = cardAt(i);
            if (card == nullptr) continue;
            card->SetPos(p, true);
            card->SetText(std::u16string(1, c));
            if (heading) setTextColor(card, kHeadingColor);
            showItem(card);
        }
    }
    // Any completion effect from an earlier layout is dropped.
    row.ClearEffect();
}

void CHonorsBoard::SetPos(const aVector2& pos, const aRect* view) {
    CRoomBase::SetPos(pos, view);
    if (m_state < ROOM_IDLE) return;
    // Gaps and board rectangle move by the change of the truncated room position; the gaps go half
    // a card lower once per layout.
    const int32_t x = trunc32(m_pos.x);
    const int32_t y = trunc32(m_pos.y);
    const int32_t dx = x - m_placedX;
    const int32_t dy = y - m_placedY;
    // For example, a hotspot y of -60 lowers the gaps by 30 on the first move after a layout, and
    // not again until the next layout.
    const int32_t lower = m_gapsLowered ? 0 : HalfCardLower();
    for (auto& [letter, slots] : m_slots) {
        for (LetterSlot& s : slots) {
            s.rect.x = static_cast<int16_t>(s.rect.x + dx);
            s.rect.y = static_cast<int16_t>(s.rect.y + dy + lower);
        }
    }
    m_placedX = x;
    m_placedY = y;
    m_gapsLowered = true;
    // The tray point follows the tray item as the base moved it.
    if (m_tray != nullptr) m_trayPoint = m_tray->GetPos();
    m_boardRect.x = static_cast<int16_t>(m_boardRect.x + dx);
    m_boardRect.y = static_cast<int16_t>(m_boardRect.y + dy);
    // Every move reshuffles the tray and respreads its letters.
    LayOutTray();
}

void CHonorsBoard::LayOutTray() {
    if (m_trayLetters.empty() || m_tray == nullptr) return;
    RandomShuffle(m_trayLetters);
    SpreadTray();
}

void CHonorsBoard::SpreadTray() {
    if (m_trayLetters.empty() || m_tray == nullptr) return;
    // Letters sit evenly across the tray's width, starting from its point: a tray 600 wide with 12
    // letters puts them 50 apart, each with a random tilt.
    const float step = m_tray->GetWidth() / static_cast<float>(m_trayLetters.size());
    aVector2 p = m_trayPoint;
    for (CSpyItem* letter : m_trayLetters) {
        letter->SetPos(p, true);
        letter->SetAngle(trayTilt(a_rand()), true);
        showItem(letter);
        p.x += step;
    }
}

// ---- play

void CHonorsBoard::HoldLetter(CSpyItem* letter) {
    // The letter is straightened and hung on the cursor at the hotspot.
    letter->SetAngle(0.0f, true);
    SetCursorItem(letter, letter, std::make_shared<aVector2>(m_hotspot));
}

// Only the letter that is falling stops; a different letter keeps falling.
void CHonorsBoard::StopFall(CSpyItem* letter) {
    if (letter == m_fallingLetter) m_fallingLetter = nullptr;
}

void CHonorsBoard::OnClick(float dt) {
    // Clicking a tray letter picks it up, even in mid-fall, instead of passing the click to the
    // base.
    if (m_mouseClicked && IsTrayLetter(m_focusedItem)) {
        CSpyItem* letter = m_focusedItem;
        StopFall(letter);
        HoldLetter(letter);
        PlayRoomSound(m_takeSound);
        return;
    }
    CRoomBase::OnClick(dt);
}

aVector2 CHonorsBoard::GapLetterPos(const LetterSlot& slot) const {
    // With a hotspot y of -60 and gaps lowered by 30, this is the gap's laid-out y plus 1;
    // ShowHint aims at the same point.
    return aVector2{static_cast<float>(slot.rect.x), static_cast<float>(slot.rect.y) + 0.5f * m_hotspot.y + 1.0f};
}

// Half the card's height as a positive offset. Integer division truncates, so -60 and -61 both
// give 30.
int32_t CHonorsBoard::HalfCardLower() const { return -(trunc32(m_hotspot.y) / 2); }

std::vector<CHonorsBoard::LetterSlot>::iterator CHonorsBoard::CoveredGap(std::vector<LetterSlot>& slots,
                                                                       const CSpyItem& held) const {
    // The held card is taken where it is drawn, at pointer plus hotspot, and each gap is compared
    // at its laid-out y before the lowering. The gap with the largest overlapping area wins; no
    // overlap returns end.
    const auto clamp16 = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); };
    aRect drawn;
    drawn.Set(clamp16(trunc32(static_cast<float>(m_mouseX) + m_hotspot.x)),
              clamp16(trunc32(static_cast<float>(m_mouseY) + m_hotspot.y)), held.GetRoundedWidth(),
              held.GetRoundedHeight());
    const int32_t lowered = m_gapsLowered ? HalfCardLower() : 0;
    auto best = slots.end();
    int32_t bestArea = 0;
    for (auto it = slots.begin(); it != slots.end(); ++it) {
        aRect gap = it->rect;
        gap.y = clamp16(gap.y - lowered);
        const aRect covered = drawn.Intersect(gap);
        const int32_t area = int32_t{covered.width} * covered.height;
        // The first of equal covers, in list order.
        if (area > bestArea) {
            best = it;
            bestArea = area;
        }
    }
    return best;
}

// The cases are tried in order: drop on the tray, swap with another tray letter, fill a gap, fall
// inside the board, and otherwise the base.
void CHonorsBoard::OnClickWithCursorItem(float dt) {
    CSpyItem* held = m_cursorItem;
    // Only the board's own letters are handled here; anything else on the cursor is the base's.
    if (!m_mouseClicked || held == nullptr || !IsTrayLetter(held)) {
        CRoomBase::OnClickWithCursorItem(dt);
        return;
    }
    const float mouseX = static_cast<float>(m_mouseX);
    const float mouseY = static_cast<float>(m_mouseY);
    // The letter lies centred on the pointer's x, at the tray's y, with a random tilt.
    if (m_focusedItem != nullptr && m_focusedItem == m_tray) {
        SetCursorItem(nullptr, nullptr, nullptr);
        held->SetPos(aVector2{mouseX - 0.5f * held->GetWidth(), m_tray->GetPos().y}, true);
        held->SetAngle(dropTilt(a_rand()), true);
        showItem(held);
        return;
    }
    // The held letter takes the other's place, and the other is picked up; any fall of the other
    // stops.
    if (IsTrayLetter(m_focusedItem) && m_focusedItem != held) {
        CSpyItem* other = m_focusedItem;
        SetCursorItem(nullptr, nullptr, nullptr);
        held->SetPos(other->GetPos(), true);
        held->SetAngle(RandomFloat(-1.5707964f, 1.5707964f), true);
        showItem(held);
        StopFall(other);
        HoldLetter(other);
        return;
    }
    const std::u16string letter = held->GetText();
    const auto entry = m_slots.find(letter);
    // A letter with no gap list at all goes straight to the base; an emptied list falls through to
    // the board check.
    if (entry == m_slots.end()) {
        CRoomBase::OnClickWithCursorItem(dt);
        return;
    }
    // Clamped into int16 for the board rectangle test.
    const auto x = static_cast<int16_t>(std::clamp<int32_t>(m_mouseX, INT16_MIN, INT16_MAX));
    const auto y = static_cast<int16_t>(std::clamp<int32_t>(m_mouseY, INT16_MIN, INT16_MAX));
    std::vector<LetterSlot>& slots = entry->second;
    if (const auto it = CoveredGap(slots, *held); it != slots.end()) {
        // Copied, since the list entry is erased below. The row is updated and checked before the
        // gap and tray entries are removed, and the board completes once the tray is empty.
        const LetterSlot slot = *it;
        SetCursorItem(nullptr, nullptr, nullptr);
        held->SetPos(GapLetterPos(slot), true);
        showItem(held);
        PlayRoomSound(m_putCorrectSound);
        m_rows[static_cast<std::size_t>(slot.row)].PutLetter(held, slot.position);
        CheckRowCompleted(slot.row);
        slots.erase(it);
        m_trayLetters.erase(std::find(m_trayLetters.begin(), m_trayLetters.end(), held));
        if (m_trayLetters.empty()) CompleteBoard();
        return;
    }
    if (m_boardRect.Contains(x, y)) {
        SetCursorItem(nullptr, nullptr, nullptr);
        // A letter dropped while another falls takes the fall over; the other stays where it is.
        m_fallingLetter = held;
        m_fallPos = aVector2{mouseX - 0.5f * held->GetWidth(), mouseY};
        m_items.MoveItemToTop(held->GetKeyRef().GetItemName());
        showItem(held);
        m_fallAngle = 0.0f;
        // The spin is positive when a_rand() % 3 is 2, and negative for 0 or 1.
        m_fallSpin = a_rand() % 3 == 2 ? 1.0f : -1.0f;
        PlayRoomSound(m_putWrongSound);
        return;
    }
    CRoomBase::OnClickWithCursorItem(dt);
}

void CHonorsBoard::CheckRowCompleted(int32_t row) {
    // An out-of-range row is ignored. The "#par_clips" prototype may be missing, in which case the
    // cards turn the done colour at once.
    if (!IndexIn(row, m_rows.size())) return;
    NameRow& r = m_rows[static_cast<std::size_t>(row)];
    if (!r.IsComplete()) return;
    const aParticleSystem* prototype = m_resManager != nullptr ? m_resManager->GetParticle("#par_clips", m_name.c_str()) : nullptr;
    r.StartCompletion(prototype);
    PlayRoomSound(m_nameCompletedSound);
}

void CHonorsBoard::CompleteBoard() {
    // Also reached from LandHint and Solve.
    showItem(m_winItem);
    m_solved = true;
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
}

void CHonorsBoard::LandHint() {
    // The letter is released first, so FrameMove stops moving it and hints become possible again;
    // ShowHint already removed its gap and tray entry.
    CSpyItem* letter = m_hintLetter;
    m_hintLetter = nullptr;
    letter->SetPos(m_hintPos, true);
    if (IndexIn(m_hintRow, m_rows.size())) m_rows[static_cast<std::size_t>(m_hintRow)].PutLetter(letter, m_hintPosition);
    CheckRowCompleted(m_hintRow);
    if (m_trayLetters.empty()) CompleteBoard();
}

int32_t CHonorsBoard::FrameMove(float dt, bool frozen) {
    if (m_hintLetter != nullptr) {
        // The hint path advances m_hintSpeed pixels per second.
        const int result = m_hintPath.Update(m_hintSpeed * dt);
        m_hintPath.GetPosition(m_hintPos.x, m_hintPos.y, nullptr);
        if (result == aCurve::REACHED_END) {
            LandHint();
        } else if (result == aCurve::NOT_PLAYING) {
            // A path that cannot play (its two points fell together) lands the letter at once.
            m_hintPos = m_hintTarget;
            LandHint();
        } else {
            m_hintLetter->SetPos(m_hintPos, true);
        }
    }
    if (m_fallingLetter != nullptr) {
        // For example, at 300 pixels per second and a dt of 0.02, the letter drops 6 pixels; once
        // it passes the tray point's y, it stops there and the fall ends.
        m_fallPos.y += m_fallSpeed * dt;
        m_fallAngle += m_fallSpin * dt;
        CSpyItem* letter = m_fallingLetter;
        if (m_fallPos.y > m_trayPoint.y) {
            m_fallPos.y = m_trayPoint.y;
            m_fallingLetter = nullptr;
        }
        letter->SetPos(m_fallPos, true);
        letter->SetAngle(m_fallAngle, true);
    }
    for (NameRow& row : m_rows) {
        // A finished effect frees its particle system.
        if (row.animating && row.UpdateCompletion(dt)) row.particles.reset();
    }
    return CRoomBase::FrameMove(dt, frozen);
}

// ---- hints and Solve

bool CHonorsBoard::IsHintAvailable() {
    // A hint is offered only while no hint letter is flying and some tray letter still has a gap
    // listed under its text.
    if (m_inert || m_solved || m_hintLetter != nullptr) return false;
    for (const CSpyItem* letter : m_trayLetters) {
        const auto entry = m_slots.find(letter->GetText());
        if (entry != m_slots.end() && !entry->second.empty()) return true;
    }
    return false;
}

void CHonorsBoard::ShowHint() {
    if (m_inert || m_solved || m_hintLetter != nullptr) return;
    // The first tray letter that still has an open gap.
    for (auto it = m_trayLetters.begin(); it != m_trayLetters.end(); ++it) {
        CSpyItem* letter = *it;
        const auto entry = m_slots.find(letter->GetText());
        if (entry == m_slots.end() || entry->second.empty()) continue;
        // The first gap of that letter's list is taken. The gap and the tray entry are removed at
        // once, so neither a drop nor a second hint can use them while the letter flies.
        const LetterSlot slot = entry->second.front();
        m_hintTarget = aVector2{static_cast<float>(slot.rect.x), 0.5f * m_hotspot.y + static_cast<float>(slot.rect.y) + 1.0f};
        m_hintRow = slot.row;
        m_hintPosition = slot.position;
        m_hintPos = letter->GetPos();
        m_hintPath.Clear();
        m_hintPath.SetType(aTrajectory::TYPE_POLYLINE);
        m_hintPath.AddPoint(m_hintPos.x, m_hintPos.y);
        m_hintPath.AddPoint(m_hintTarget.x, m_hintTarget.y);
        m_hintPath.Start();
        entry->second.erase(entry->second.begin());
        m_trayLetters.erase(it);
        // The letter leaves the hand and stops falling: the flight alone moves it now.
        if (m_cursorItem == letter) SetCursorItem(nullptr, nullptr, nullptr);
        StopFall(letter);
        m_items.MoveItemToTop(letter->GetKeyRef().GetItemName());
        letter->SetAngle(0.0f, true);
        m_hintLetter = letter;
        return;
    }
}

void CHonorsBoard::Solve() {
    // The base runs first. Any board card on the cursor is dropped, moving letters stop, and every
    // card goes to its laid-out point before the gaps and the tray are emptied.
    CRoomBase::Solve();
    if (IsCard(m_cursorItem)) SetCursorItem(nullptr, nullptr, nullptr);
    m_fallingLetter = nullptr;
    m_hintLetter = nullptr;
    for (NameRow& row : m_rows) row.SnapCards(m_pos, m_scale);
    m_slots.clear();
    m_trayLetters.clear();
    CompleteBoard();
}

// ---- drawing

void CHonorsBoard::RenderItems() {
    // Particles are drawn after the items, so they appear over them.
    CRoomBase::RenderItems();
    for (NameRow& row : m_rows) {
        if (row.particles != nullptr) row.particles->Render();
    }
}

// ---- the save block

aPayloadWriter& CHonorsBoard::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    // LoadSelf reads these fields back in exactly this order.
    CRoomBase::SaveSelf(system, out);
    out.writeCount(m_rows.size());
    for (const NameRow& row : m_rows) {
        SaveItemList(out, row.cards);
        SaveItemList(out, row.placedCards);
        out.writeWString(row.text);
        out.writeWString(row.maskedText);
        out.writeWString(row.shownText);
        SavePointVector(out, row.points);
    }
    out.writeCount(m_slots.size());
    for (const auto& [letter, slots] : m_slots) {
        out.writeWString(letter);
        out.writeCount(slots.size());
        for (const LetterSlot& s : slots) {
            WriteRect16(out, s.rect);
            out.writeInt(s.row);
            out.writeInt(s.position);
        }
    }
    SaveItemList(out, m_trayLetters);
    out.writeFloat(m_hotspot.x);
    out.writeFloat(m_hotspot.y);
    out.writeFloat(m_trayPoint.x);
    out.writeFloat(m_trayPoint.y);
    WriteRect16(out, m_boardRect);
    SaveItemRef(out, m_fallingLetter);
    out.writeFloat(m_fallPos.x);
    out.writeFloat(m_fallPos.y);
    out.writeFloat(m_fallAngle);
    out.writeFloat(m_fallSpin);
    out.writeFloat(m_fallSpeed);
    SaveItemRef(out, m_hintLetter);
    out.writeFloat(m_hintPos.x);
    out.writeFloat(m_hintPos.y);
    out.writeFloat(m_hintTarget.x);
    out.writeFloat(m_hintTarget.y);
    // Save(nullptr) gives the size, and a second call fills the buffer; the bytes are written
    // after their length.
    const uint32_t pathSize = m_hintPath.Save(nullptr);
    std::vector<uint8_t> path(pathSize);
    m_hintPath.Save(path.data());
    out.writeUInt(pathSize);
    out.writeBytes(path.data(), path.size());
    out.writeFloat(m_hintSpeed);
    out.writeInt(m_hintRow);
    out.writeInt(m_hintPosition);
    out.writeFlag(m_solved);
    return out;
}

// Everything is read into locals and checked before anything is applied. The row count and each
// row's card counts must match the board, item references must be board cards, sizes must agree,
// numbers must be finite, speeds must be in range, and gap and hint places must lie inside the
// read rows.
aPayloadReader& CHonorsBoard::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    // Kept so a refused block can lay the board out again at the same place.
    const aVector2 place = m_pos;
    aPayloadReader block = TakePuzzleBlock(in);
    bool valid = true;
    const auto readCards = [&](std::vector<CSpyItem*>& cards, bool allowNone) {
        cards.resize(block.readCount(kItemRefSize));
        for (CSpyItem*& card : cards) {
            LoadItemRef(block, card);
            valid = valid && (IsCard(card) || (allowNone && card == nullptr));
        }
    };

    const uint32_t rowCount = block.readCount(kRowSize);
    valid = valid && rowCount == m_rows.size();
    std::vector<NameRow> rows;
    // Reading rows stops at the first bad one.
    for (uint32_t k = 0; k < rowCount && block.ok() && valid; ++k) {
        NameRow row;
        readCards(row.cards, false);
        readCards(row.placedCards, false);
        row.text = block.readWString();
        row.maskedText = block.readWString();
        row.shownText = block.readWString();
        valid = LoadPointVector(block, row.points) && valid;
        const std::size_t shown = row.maskedText.empty() ? row.text.size() : row.maskedText.size();
        // As many cards as the board made for the row: one per letter, fewer where a clone was
        // refused (a text id listed twice).
        const std::size_t made = m_rows[k].cards.size();
        valid = valid && row.cards.size() == made && row.placedCards.size() == made && made <= row.text.size() &&
                row.shownText.size() == shown && (row.points.empty() || row.points.size() == shown);
        for (const aVector2& p : row.points) valid = valid && AllFinite({p.x, p.y});
        rows.push_back(std::move(row));
    }
    const auto inRows = [&](int32_t row, int32_t position) {
        if (!IndexIn(row, rows.size())) return false;
        const NameRow& r = rows[static_cast<std::size_t>(row)];
        return IndexIn(position, r.text.size()) && IndexIn(position, r.shownText.size());
    };
    std::map<std::u16string, std::vector<LetterSlot>> slots;
    // After a failure, the gap lists and the tray are not read.
    const uint32_t listCount = valid ? block.readCount(kListSize) : 0;
    for (uint32_t n = 0; n < listCount && block.ok() && valid; ++n) {
        const std::u16string letter = block.readWString();
        std::vector<LetterSlot> list(block.readCount(kSlotSize));
        for (LetterSlot& s : list) {
            s.rect = ReadRect16(block);
            s.row = block.readInt();
            s.position = block.readInt();
            valid = valid && inRows(s.row, s.position);
        }
        slots[letter] = std::move(list);
    }
    std::vector<CSpyItem*> tray;
    if (valid) readCards(tray, false);
    aVector2 hotspot, trayPoint, fallPos, hintPos, hintTarget;
    hotspot.x = block.readFloat();
    hotspot.y = block.readFloat();
    trayPoint.x = block.readFloat();
    trayPoint.y = block.readFloat();
    const aRect boardRect = ReadRect16(block);
    CSpyItem* falling = nullptr;
    LoadItemRef(block, falling);
    fallPos.x = block.readFloat();
    fallPos.y = block.readFloat();
    const float fallAngle = block.readFloat();
    const float fallSpin = block.readFloat();
    const float fallSpeed = block.readFloat();
    CSpyItem* hintLetter = nullptr;
    LoadItemRef(block, hintLetter);
    hintPos.x = block.readFloat();
    hintPos.y = block.readFloat();
    hintTarget.x = block.readFloat();
    hintTarget.y = block.readFloat();
    aCurve path;
    const uint32_t pathSize = block.readUInt();
    // The path bytes are read only if the block still holds that many; otherwise the block is
    // marked failed.
    if (block.ok() && pathSize <= block.remaining()) {
        std::vector<uint8_t> bytes(pathSize);
        block.readBytes(bytes.data(), bytes.size());
        valid = valid && path.Load(bytes.data(), bytes.size());
    } else {
        block.fail();
    }
    const float hintSpeed = block.readFloat();
    const int32_t hintRow = block.readInt();
    const int32_t hintPosition = block.readInt();
    const bool solved = block.readFlag();
    valid = valid && (falling == nullptr || IsCard(falling)) && (hintLetter == nullptr || IsCard(hintLetter)) &&
            (hintLetter == nullptr || inRows(hintRow, hintPosition)) &&
            AllFinite({hotspot.x, hotspot.y, trayPoint.x, trayPoint.y, fallPos.x, fallPos.y, fallAngle, fallSpin,
                       hintPos.x, hintPos.y, hintTarget.x, hintTarget.y}) &&
            SpeedInRange(fallSpeed) && SpeedInRange(hintSpeed);
    if (!AcceptPuzzleBlock(*this, "CHonorsBoard::LoadSelf", block, valid)) {
        // The board was reset: laid out again where the room stands.
        SetPos(place);
        return in;
    }

    for (std::size_t k = 0; k < rows.size(); ++k) {
        NameRow& row = m_rows[k];
        row.cards = std::move(rows[k].cards);
        row.placedCards = std::move(rows[k].placedCards);
        row.text = std::move(rows[k].text);
        row.maskedText = std::move(rows[k].maskedText);
        row.shownText = std::move(rows[k].shownText);
        row.points = std::move(rows[k].points);
        // Completion effects are not saved, so each row restarts with none.
        row.ClearEffect();
    }
    m_slots = std::move(slots);
    m_trayLetters = std::move(tray);
    m_hotspot = hotspot;
    m_trayPoint = trayPoint;
    m_boardRect = boardRect;
    m_fallingLetter = falling;
    m_fallPos = fallPos;
    m_fallAngle = fallAngle;
    m_fallSpin = fallSpin;
    m_fallSpeed = fallSpeed;
    m_hintLetter = hintLetter;
    m_hintPos = hintPos;
    m_hintTarget = hintTarget;
    m_hintPath = path;
    m_hintSpeed = hintSpeed;
    m_hintRow = hintRow;
    m_hintPosition = hintPosition;
    m_solved = solved;
    // The saved gap rectangles are taken as already lowered, so later moves only shift them.
    m_placedX = trunc32(m_pos.x);
    m_placedY = trunc32(m_pos.y);
    m_gapsLowered = true;
    // The moving letters are drawn over the board again (the item records keep no drawing order).
    if (m_hintLetter != nullptr) m_items.MoveItemToTop(m_hintLetter->GetKeyRef().GetItemName());
    if (m_fallingLetter != nullptr) m_items.MoveItemToTop(m_fallingLetter->GetKeyRef().GetItemName());
    return in;
}
