/*
 * Runs a two-stage puzzle room: the question's characters are dealt onto tilted letter tiles,
 * scattered in shuffled order and swapped in pairs until every tile rests on a place of its own
 * character, after which the player decodes the question on a Morse table one character at a time.
 * AfterLoadInit reads the settings and builds the letters once; Reset clears progress and marks
 * the layout pending, and the next Enter scatters the tiles and lays out the table. Clicks go to
 * ClickTile until m_swapDone is set, then to ClickBook. Swaps travel as flights moved by
 * FrameMove, and each landing re-runs CheckLetterPlacement, which opens the book once every tile
 * is locked. Decoding adds marks and their sounds in step, so a mark's index matches the sound
 * queue's index; SaveSelf and LoadSelf must read and write the block's fields in the same order.
 */
#include "Rooms/Puzzles/MorseQuestionAnagram.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "Dialogs/CInGameInterface.h"
#include "Personages/CPersonage.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "Rooms/Kit/cPuzzleHelpers.h"
#include "cConvert.h"
#include "gfx/a_font.h"
#include "gui_server.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObject.h"
#include "platform/pf_time.h"
#include "sound/a_sound.h"
#include "util/a_log.h"
#include "util/a_payload.h"
#include "util/a_random.h"
#include "util/a_string.h"

namespace {

// "timefly": seconds a swapped letter takes to its new place; 0 swaps at once.
constexpr float kMaxFlyTime = 30.0f;
// The win sign of a room whose settings name none.
constexpr const char* kWinItem = "WIN_ANAGRAM";
// The order in which the room gives out its cards to the question's letters (a number met again
// gives a copy of that card).
constexpr const char* kTileOrder = "3 1 4 1 5 9 2 6 12 8";

// Names an original tile by its number, e.g. 3 gives "LET3"; clones reuse the same form with
// "Clone" appended.
std::string tileName(int32_t n) { return "LET" + std::to_string(n); }

// "1, 2 3" -> {1, 2, 3}; anything not a number separates values.
std::vector<int32_t> parseIntList(const std::string& text) {
    std::vector<int32_t> values;
    std::size_t i = 0;
    while (i < text.size()) {
        // A '-' counts as a sign only when a digit follows: "a-5" yields -5, while a lone "-" is
        // skipped like any other separator.
        const bool sign = text[i] == '-' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
        if (!sign && !std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        const std::size_t begin = i;
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        // The digit run is unbounded, so the value is clamped to the int32 range rather than
        // wrapped; "99999999999" becomes INT32_MAX.
        const long long v = std::strtoll(text.substr(begin, i - begin).c_str(), nullptr, 10);
        values.push_back(static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)));
    }
    return values;
}

// Whether p has reached or passed the target on an axis going from start to target.
bool reached(float start, float target, float p) {
    if (target > start) return p >= target;
    if (target < start) return p <= target;
    // With no distance to cover on this axis, the flight has already arrived on it, so MoveFlights
    // snaps it to the target at once.
    return true;
}

// Writes the low byte first; readUInt16 reads the bytes back in the same order, and LoadSelf casts
// x and y back to int16 so negative values survive the round trip.
void writeInt16(aPayloadWriter& out, int32_t value) {
    const auto bits = static_cast<uint16_t>(value);
    out.writeByte(static_cast<uint8_t>(bits & 0xFFu));
    out.writeByte(static_cast<uint8_t>(bits >> 8));
}

uint16_t readUInt16(aPayloadReader& in) {
    const uint16_t lo = in.readByte();
    const uint16_t hi = in.readByte();
    return static_cast<uint16_t>(lo | (hi << 8));
}

}  // namespace

// The transform keeps pointers to the base room's position and scale, so ToScreen follows the room
// wherever it is placed.
MorseQuestionAnagram::MorseQuestionAnagram() : m_transform(&m_pos, &m_scale) {
    m_propertys.canSolve = true;
    // Tile selections and decoding clicks are the room's own moves: the base adds no failure sound.
    m_propertys.showBadClickSigns = false;
}

MorseQuestionAnagram::~MorseQuestionAnagram() = default;

// ---- loading

void MorseQuestionAnagram::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    // Builds letters only on the first initialisation; a later call would otherwise deal the
    // question onto the tiles a second time.
    if (m_state != ROOM_INITED) return;
    // Without its options the room shows the win on its own item, its cards fly for a third of a
    // second and are given out in the room's own order.
    cRoomValues values(*this, m_roomIni);
    values.Section("OPTIONS", {{"winitem", kWinItem}, {"timefly", "0.35"}, {"rand", kTileOrder}});
    // The carried cards the room takes from the inventory are named by the prefix and 1 on.
    m_inventoryPrefix = values.CarriedItemPrefix("prefixInvent", "");
    const std::string win = values.Item("winitem", kWinItem);
    m_winItem = win.empty() ? nullptr : GetItem(win);
    // The settings value is kept between 0 and kMaxFlyTime; 0 makes MoveFlights land swaps in a
    // single frame.
    m_flyTime = values.Float("timefly", 0.0f, 0.0f, kMaxFlyTime);
    // Numbers at or below 0 or above the tile count are not tiles; CreateLetters drops their
    // characters and logs the first one.
    m_letterItemOrder = parseIntList(values.Word("rand", kTileOrder));
    // Without its sounds the marks sound the room's own; a name of no sound decodes them in silence.
    values.Section("SOUND", {{"sndot", "anagram_dot"}, {"sndashe", "anagram_dash"}});
    m_dotSound = values.Sound("sndot", "anagram_dot");
    m_dashSound = values.Sound("sndashe", "anagram_dash");
    m_swapSound = GetSound("morse_letter_swap");
    m_onPlaceSound = GetSound("morse_letter_on_place");
    m_completeSound = GetSound("morse_question_complete");
    m_bookItem = GetItem("BOOK");
    m_dotItem = GetItem("DOT");
    m_dashItem = GetItem("DASHE");
    // The column items of the book are looked up once here and reused by every LayoutMorseTable
    // call.
    m_columns = FindMorseColumns(m_items);
    // The question and the alphabet it is decoded with are what the room is played with: without
    // them no tile is laid and nothing is won.
    std::u16string question;
    m_morseTable.clear();
    if (values.Content("MORSE")) {
        const std::string id = values.Text("string", "", Need::Content);
        if (values.Playable()) {
            question = GetText(id);
            const MorseTableSource source = ::LoadMorseTable(values, m_name, true, m_morseTable);
            m_bookFont = source.font;
            m_bookColor = source.color;
        }
    }
    // Read after the [MORSE] lookups, so a missing question or table leaves the room unplayable:
    // no letters, and Solve returns at once.
    m_hasQuestion = values.Playable();
    CreateLetters(m_hasQuestion ? question : std::u16string());
}

// Walks the order cyclically. With the default "3 1 4 1 5 9 2 6 12 8", the 11th character gets 3
// again, and with fewer than 12 tiles the 9th character is dropped.
int32_t MorseQuestionAnagram::NextLetterItemNumber() {
    if (m_letterItemOrder.empty()) return 0;
    const int32_t value = m_letterItemOrder[m_letterItemCursor];
    m_letterItemCursor = (m_letterItemCursor + 1) % m_letterItemOrder.size();
    return value;
}

void MorseQuestionAnagram::CreateLetters(const std::u16string& question) {
    // Seeds from the clock, so the tilt of each tile differs from run to run.
    a_srand(platform::tickMs());
    m_letterItemCursor = 0;
    m_letterItemCount = 0;
    while (m_items.FindItem(tileName(m_letterItemCount + 1)) != nullptr) ++m_letterItemCount;
    m_usedLetterItems.assign(static_cast<std::size_t>(m_letterItemCount), false);
    if (m_letterItemOrder.empty()) {
        // Without a list the tiles are given out in their own order.
        log_printf("%s(). Room '%s', %s", "MorseQuestionAnagram::CreateLetters", m_name.c_str(),
                   "no tile order (\"rand\"): the tiles are used in turn");
        for (int32_t n = 1; n <= m_letterItemCount; ++n) m_letterItemOrder.push_back(n);
    }
    bool rangeLogged = false;
    for (char16_t c : question) {
        if (c == u' ') {
            // Records the index the next letter will get, so ScatterLetters starts a new line
            // before that letter; spaces get no tile and no answer character.
            m_wordBreaks.push_back(static_cast<int32_t>(m_letters.size()));
            continue;
        }
        const int32_t n = NextLetterItemNumber();
        CSpyItem* tile = nullptr;
        if (n >= 1 && n <= m_letterItemCount) {
            const std::string name = tileName(n);
            // The first use of a number takes the original tile. A repeat clones it under a
            // running clone number, so the second use of 1 may become "LET1Clone" or "LET2Clone"
            // depending on how many clones were made before.
            if (!m_usedLetterItems[static_cast<std::size_t>(n - 1)]) {
                tile = m_items.FindItem(name);
                // If the lookup fails, the flag stays false, and Reset keeps treating the original
                // as unused.
                m_usedLetterItems[static_cast<std::size_t>(n - 1)] = tile != nullptr;
            } else {
                ++m_cloneCount;
                tile = m_items.CloneItem(name, tileName(m_cloneCount) + "Clone", nullptr, nullptr);
            }
        } else if (!rangeLogged) {
            log_printf("%s(). Room '%s', tile number %d is not one of the %d tiles: its character is dropped",
                       "MorseQuestionAnagram::CreateLetters", m_name.c_str(), n, m_letterItemCount);
            rangeLogged = true;
        }
        if (tile == nullptr) continue;
        // r is 0..511. Values up to 256 map to 256..512 and the rest to -511..-257, so the tilt
        // always has a magnitude of at least 0.256 after scaling. For example, 100 gives 0.356 and
        // 300 gives -0.468.
        int32_t r = a_rand() & 511;
        r = r <= 256 ? r + 256 : r - 768;
        auto letter = std::make_shared<Letter>();
        letter->item = tile;
        letter->text.assign(1, c);
        letter->angle = static_cast<float>(r) / 1000.0f;
        m_letters.push_back(std::move(letter));
        // Answer characters are added only for characters that got a tile, so m_answerChars and
        // m_letters stay the same length and in the same order.
        m_answerChars.emplace_back(1, c);
    }
}

void MorseQuestionAnagram::LayoutMorseTable() {
    m_bookFontSize = ::LayoutMorseTable(m_morseTable, m_columns, m_bookFont, MorseLayoutStyle{false, false},
                                        "MorseQuestionAnagram::LayoutMorseTable", m_name);
}

// ---- scatter and placement

void MorseQuestionAnagram::ScatterLetters() {
    const int32_t n = static_cast<int32_t>(m_letters.size());
    if (n == 0) return;
    std::vector<uint16_t> order;
    // order[k] picks which letter's tile is laid at the k-th position of the question.
    ShuffleNoRepeat(n, n, order);
    CSpyItem* first = m_items.FindItem(tileName(1));
    // Positions start at LET1's start position in screen space, or at the origin when that tile is
    // missing.
    const aVector2 origin = m_transform.ToScreen(first != nullptr ? first->GetStartPos() : aVector2{0.0f, 0.0f});
    aVector2 p = origin;
    float line = 1.0f;
    const float right = m_pos.x + static_cast<float>(m_view.width);
    for (int32_t k = 0; k < n && k < static_cast<int32_t>(order.size()); ++k) {
        const Letter& moved = *m_letters[order[static_cast<std::size_t>(k)]];
        CSpyItem* tile = moved.item;
        Services().RemoveFromInventory(m_inventoryPrefix + "1");
        tile->SetVisible(true);
        tile->SetAngle(moved.angle, true);
        tile->SetText(moved.text);
        const float h = tile->GetHeight();
        // A word break starts a new line at the origin, one tile height further down for each line
        // used so far.
        if (std::find(m_wordBreaks.begin(), m_wordBreaks.end(), k) != m_wordBreaks.end()) {
            p = origin;
            p.y += h * line;
            line += 1.0f;
        }
        tile->SetPos(p, true);
        // The k-th position becomes the home slot of letter k, the letter in question order, while
        // the tile shown there belongs to letter order[k]. Each letter therefore has to be swapped
        // to its home.
        m_letters[static_cast<std::size_t>(k)]->slots.push_back(p);
        p.x += 1.25f * tile->GetWidth();
        // Wraps when the next tile would pass the view's right edge. With a 40-wide tile, an
        // origin x of 100 and a right edge of 500, tiles sit at 100, 150, … and the line breaks
        // once x + 40 exceeds 500.
        if (p.x + tile->GetWidth() > right) {
            p = origin;
            p.y += h * line;
            line += 1.0f;
        }
    }
    // Equal characters share their places.
    for (const std::shared_ptr<Letter>& a : m_letters) {
        for (const std::shared_ptr<Letter>& b : m_letters) {
            if (a == b || a->text != b->text || b->slots.empty()) continue;
            const aVector2 own = b->slots.front();
            const bool held = std::any_of(a->slots.begin(), a->slots.end(),
                                          [&](const aVector2& s) { return s.x == own.x && s.y == own.y; });
            if (!held) a->slots.push_back(own);
        }
    }
}

bool MorseQuestionAnagram::IsFlying(const CSpyItem* item) const {
    return std::any_of(m_flights.begin(), m_flights.end(), [&](const auto& f) { return f->item == item; });
}

MorseQuestionAnagram::Letter* MorseQuestionAnagram::LetterOf(const CSpyItem* item) const {
    if (item == nullptr) return nullptr;
    for (const std::shared_ptr<Letter>& l : m_letters) {
        if (l->item == item) return l.get();
    }
    return nullptr;
}

void MorseQuestionAnagram::CheckLetterPlacement() {
    for (const std::shared_ptr<Letter>& letter : m_letters) {
        CSpyItem* tile = letter->item;
        // Flying tiles are skipped and checked again when they land; disabled tiles are already
        // locked.
        if (IsFlying(tile) || tile->IsDisabled()) continue;
        const aRect rect = GetItemObjectRect(tile);
        for (const aVector2& s : letter->slots) {
            // A slot counts as reached when its centre, computed with this tile's size, lies
            // inside the tile's current rectangle, so a tile can lock a little off its exact slot.
            const auto px = static_cast<int16_t>(s.x + tile->GetWidth() / 2.0f);
            const auto py = static_cast<int16_t>(s.y + tile->GetHeight() / 2.0f);
            if (!rect.Contains(px, py)) continue;
            tile->SetDisabled(true);
            tile->SetAngle(0.0f, true);
            PlayRoomSound(m_onPlaceSound);
            break;
        }
    }
    // The completion stage runs only once and needs a question; without letters the loop below
    // would otherwise find every tile locked.
    if (m_swapDone || !m_hasQuestion) return;
    for (const std::shared_ptr<Letter>& letter : m_letters) {
        if (!letter->item->IsDisabled()) return;
    }
    m_swapDone = true;
    SetItemVisible(m_bookItem, true);
    ShowMessage("ORVELA_WIN_SWAP_MSG");
    if (CPersonage* personage = Services().Personage()) {
        personage->ChangeRoomInfo(m_name, "RoomTask", "ROOM_TASK2");
        Services().RemoveFromInventory("BOOK_FOTO");
    }
    RefreshForPersonage();
    PlayRoomSound(m_completeSound);
    // Decodes leading characters that have no table entry straight away; with false, this wins
    // only if such a character was decoded.
    DecodeLettersWithoutEntry(false);
}

void MorseQuestionAnagram::SetTileTextColor(CSpyItem* item, uint32_t color) {
    if (item != nullptr && item->GetObject() != nullptr) item->GetObject()->SetTextColor(color);
}

uint32_t MorseQuestionAnagram::TileTextColor(const CSpyItem* item) {
    return item != nullptr && item->GetObject() != nullptr ? item->GetObject()->GetTextColor() : 0;
}

void MorseQuestionAnagram::HighlightLetter(CSpyItem* item) {
    m_selectedColor = TileTextColor(item);
    const auto bright = [&](int shift) {
        // Multiplies each colour byte by 1.5, capped at 255, and keeps the top byte. 0xFF806040
        // becomes 0xFFC09060, and a byte of 0xC0 caps at 0xFF.
        const uint32_t v = std::min<uint32_t>(255u, static_cast<uint32_t>(static_cast<float>((m_selectedColor >> shift) & 0xFFu) * 1.5f));
        return v << shift;
    };
    SetTileTextColor(item, (m_selectedColor & 0xFF000000u) | bright(16) | bright(8) | bright(0));
}

void MorseQuestionAnagram::ClickTile() {
    CSpyItem* tile = m_focusedItem;
    // Ignores non-letter items, locked tiles and tiles still in flight, so a tile cannot be sent
    // on a second flight before the first lands.
    if (tile == nullptr || LetterOf(tile) == nullptr || tile->IsLocked() || IsFlying(tile)) return;
    if (m_selectedItem == nullptr) {
        m_selectedItem = tile;
        HighlightLetter(tile);
        return;
    }
    // The saved colour is restored before any branch, so both deselecting and swapping leave the
    // first tile unhighlighted.
    SetTileTextColor(m_selectedItem, m_selectedColor);
    if (m_selectedItem == tile) {
        m_selectedItem = nullptr;
        return;
    }
    const aVector2 a = tile->GetPos();
    const aVector2 b = m_selectedItem->GetPos();
    // The fields are target then start: the clicked tile flies to the selected tile's position,
    // and the selected tile flies to the clicked tile's position.
    m_flights.push_back(std::make_shared<FlyItem>(FlyItem{b, a, tile}));
    m_flights.push_back(std::make_shared<FlyItem>(FlyItem{a, b, m_selectedItem}));
    m_items.MoveItemToTop(tile->GetKeyRef().GetItemName());
    m_items.MoveItemToTop(m_selectedItem->GetKeyRef().GetItemName());
    m_selectedItem = nullptr;
    PlayRoomSound(m_swapSound);
    // Both tiles are in flight now, so this only rechecks the others; the swapped pair is checked
    // again when they land in MoveFlights.
    CheckLetterPlacement();
}

void MorseQuestionAnagram::MoveFlights(float dt) {
    // A fly time of 0 lands a flight at once.
    const bool instant = !(m_flyTime > 0.0f);
    bool landed = false;
    for (auto it = m_flights.begin(); it != m_flights.end();) {
        FlyItem& f = **it;
        aVector2 p = f.item->GetPos();
        if (instant) {
            p = f.target;
        } else {
            // Each frame covers dt / m_flyTime of the whole distance, so a flight lasts m_flyTime
            // seconds. From x 100 to 300 with 0.35 s and dt 0.05, it moves about 28.6 per frame
            // and lands on the 7th frame, where the overshoot is clamped.
            p.x += (f.target.x - f.start.x) * dt / m_flyTime;
            p.y += (f.target.y - f.start.y) * dt / m_flyTime;
            if (reached(f.start.x, f.target.x, p.x)) p.x = f.target.x;
            if (reached(f.start.y, f.target.y, p.y)) p.y = f.target.y;
        }
        f.item->SetPos(p, true);
        // Only an exact match with the target ends a flight; the clamping above guarantees it on
        // both axes.
        if (p.x == f.target.x && p.y == f.target.y) {
            it = m_flights.erase(it);
            landed = true;
        } else {
            ++it;
        }
    }
    if (landed) CheckLetterPlacement();
}

// ---- entering and the frame

void MorseQuestionAnagram::SetItemVisible(CSpyItem* item, bool visible) {
    if (item != nullptr && item->IsVisible() != visible) item->SetVisible(visible);
}

void MorseQuestionAnagram::Reset() {
    CRoomBase::Reset();
    // Rooms not yet idle keep their state; the fields below are cleared only for a room that has
    // been set up.
    if (m_state < ROOM_IDLE) return;
    // The next Enter re-scatters the tiles and rebuilds every slot, which is why the slots are
    // cleared below.
    m_layoutPending = true;
    m_solved = m_swapDone = false;
    m_selectedItem = nullptr;
    if (!m_propertys.canSolve) {
        m_propertys.canSolve = true;
        Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, true);
    }
    m_flights.clear();
    for (const std::shared_ptr<Letter>& letter : m_letters) {
        letter->slots.clear();
        letter->decoded = false;
    }
    for (int32_t n = 1; n <= m_letterItemCount; ++n) {
        // Hides the originals that got no letter, so only the question's tiles stay on screen.
        if (!m_usedLetterItems[static_cast<std::size_t>(n - 1)]) SetItemVisible(m_items.FindItem(tileName(n)), false);
    }
    SetItemVisible(m_bookItem, false);
    SetItemVisible(m_dotItem, false);
    SetItemVisible(m_dashItem, false);
    m_marks.clear();
    m_decodeIndex = 0;
    m_soundQueue.Clear();
    m_hintNumber = 1;
}

void MorseQuestionAnagram::Enter(CSpyItem* entryItem) {
    CRoomBase::Enter(entryItem);
    // Scatter runs only after a load or Reset, never on an ordinary re-entry, so tile positions
    // persist between visits.
    if (!m_layoutPending) return;
    ScatterLetters();
    // A random scatter can put a tile on a place of its own character; this locks such tiles
    // before the first click.
    CheckLetterPlacement();
    LayoutMorseTable();
    m_layoutPending = false;
}

int32_t MorseQuestionAnagram::FrameMove(float dt, bool frozen) {
    if (m_state == ROOM_ACTIVE) {
        // Flights stop moving once the room is solved; the sound queue keeps playing the decoded
        // marks.
        if (!m_solved && !m_flights.empty()) MoveFlights(dt);
        m_soundQueue.Play();
    }
    return CRoomBase::FrameMove(dt, frozen);
}

// ---- clicks and decoding

void MorseQuestionAnagram::OnClick(float dt) {
    CRoomBase::OnClick(dt);
    if (!m_mouseClicked) return;
    // The stage flag alone routes the click: tiles before completion, the book after.
    if (!m_swapDone) {
        ClickTile();
    } else {
        ClickBook();
    }
}

void MorseQuestionAnagram::ClickBook() {
    if (m_solved || m_answerChars.empty()) return;
    const auto x = static_cast<int16_t>(m_mouseX);
    const auto y = static_cast<int16_t>(m_mouseY);
    // Only the entry of the current character can be clicked; clicks on other entries count as
    // misses.
    if (IndexIn(m_decodeIndex, m_answerChars.size())) {
        const MorseTableEntry* entry = FindMorseEntry(m_morseTable, m_answerChars[static_cast<std::size_t>(m_decodeIndex)]);
        if (entry != nullptr && entry->rect.Contains(x, y)) {
            DecodeNextLetter();
            return;
        }
    }
    // Misses on the book get a bad-click mark here, since the constructor turned off the base
    // class's own failure signs.
    if (m_bookItem != nullptr && GetItemObjectRect(m_bookItem).Contains(x, y)) AddBadClickMark(m_mouseX, m_mouseY);
}

void MorseQuestionAnagram::DecodeNextLetter() {
    // A question with no laid characters counts as solved at the first attempt.
    if (m_answerChars.empty()) {
        m_solved = true;
        return;
    }
    if (m_solved) return;
    const int32_t last = static_cast<int32_t>(m_answerChars.size()) - 1;
    // The last character is never decoded; reaching it is what lets the call below declare the
    // win.
    if (m_decodeIndex < last) DecodeLetterAt(m_decodeIndex++);
    DecodeLettersWithoutEntry(true);
}

void MorseQuestionAnagram::DecodeLettersWithoutEntry(bool afterClick) {
    if (m_solved || m_answerChars.empty()) return;
    const int32_t before = m_decodeIndex;
    // A character without a table entry has nothing to click: it is decoded as soon as it is current.
    const int32_t last = static_cast<int32_t>(m_answerChars.size()) - 1;
    while (m_decodeIndex < last &&
           FindMorseEntry(m_morseTable, m_answerChars[static_cast<std::size_t>(m_decodeIndex)]) == nullptr) {
        DecodeLetterAt(m_decodeIndex++);
    }
    // The last character is never decoded; before the first click only a skip can win.
    if (m_decodeIndex < last || (!afterClick && m_decodeIndex == before)) return;
    m_solved = true;
    SetItemVisible(m_winItem, true);
    // Restarts the sound queue from its first mark, which also sets which mark RenderItems
    // highlights.
    m_soundQueue.index = 0;
    m_soundQueue.started = false;
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
}

void MorseQuestionAnagram::DecodeLetterAt(int32_t index) {
    if (!IndexIn(index, m_answerChars.size())) return;
    const std::u16string& c = m_answerChars[static_cast<std::size_t>(index)];
    const MorseTableEntry* entry = FindMorseEntry(m_morseTable, c);
    // The highest undecoded tile of the character, the leftmost of equals.
    aVector2 b{m_pos.x + static_cast<float>(m_view.width), m_pos.y + static_cast<float>(m_view.height)};
    Letter* chosen = nullptr;
    for (const std::shared_ptr<Letter>& l : m_letters) {
        if (l->decoded || l->text != c) continue;
        const aVector2 p = l->item->GetPos();
        if (p.y < b.y || (p.y == b.y && p.x < b.x)) {
            b = p;
            chosen = l.get();
        }
    }
    if (chosen != nullptr) {
        chosen->decoded = true;
        // Moves the point to the tile's bottom edge, so the marks go under the tile.
        b.y += chosen->item->GetHeight();
    }
    if (entry == nullptr) return;
    if (m_marks.empty()) {
        SetItemVisible(m_dotItem, true);
        SetItemVisible(m_dashItem, true);
        m_markCursorX = b.x;
        m_markCursorY = b.y;
    } else if (m_markCursorX < b.x || m_markCursorY < b.y) {
        m_markCursorX = b.x;
        m_markCursorY = b.y;
    }
    for (char16_t m : entry->code) {
        CSpyItem* item = m == u'.' ? m_dotItem : (m == u'-' ? m_dashItem : nullptr);
        if (item == nullptr) continue;
        // Each mark gets one sound, so the queue's indices stay equal to the mark indices;
        // LoadSelf relies on this when it rebuilds the queue.
        m_soundQueue.Append(m == u'.' ? m_dotSound : m_dashSound);
        m_marks.push_back(MorseMark{m_markCursorX, m_markCursorY, item});
        m_markCursorX += 1.1f * item->GetWidth();
    }
}

// ---- hints and Solve

void MorseQuestionAnagram::ShowHint() {
    if (!m_swapDone) {
        // The first two hints show their own messages; the third and later ones show the third
        // message and add one to the panel's hint count.
        if (m_hintNumber > 2) {
            if (m_interface != nullptr) m_interface->panel.SetHintsCount(m_interface->panel.GetHintsCount() + 1);
            ShowMessage("HINT_MSG3");
        } else {
            ShowMessage("HINT_MSG" + std::to_string(m_hintNumber));
        }
    } else {
        // After the swaps, a hint decodes the current character, exactly as a correct click would.
        DecodeNextLetter();
    }
    UpdateHints();
    // Stops at the int32 maximum so repeated hints cannot overflow the counter.
    if (m_hintNumber < std::numeric_limits<int32_t>::max()) ++m_hintNumber;
}

bool MorseQuestionAnagram::IsHintAvailable() { return !m_solved; }

void MorseQuestionAnagram::SolveSwaps() {
    for (const std::shared_ptr<Letter>& letter : m_letters) {
        CSpyItem* tile = letter->item;
        tile->SetDisabled(true);
        tile->SetAngle(0.0f, true);
        // The first slot is the letter's home, so every tile ends on a place of its own character.
        if (!letter->slots.empty()) tile->SetPos(letter->slots.front(), true);
    }
    m_flights.clear();
    m_selectedItem = nullptr;
    // With every tile now disabled, this opens the book and sets m_swapDone.
    CheckLetterPlacement();
}

void MorseQuestionAnagram::Solve() {
    // Without a question there is nothing to solve: the room stays as it is.
    if (!m_hasQuestion) return;
    ++m_solveCount;
    if (!m_swapDone) SolveSwaps();
    // Each call decodes at least one character or wins, so size + 1 calls are enough; the loop
    // stops as soon as the room is solved.
    for (std::size_t i = 0; i <= m_answerChars.size() && !m_solved; ++i) DecodeNextLetter();
}

// ---- drawing

void MorseQuestionAnagram::RenderItems() {
    CRoomBase::RenderItems();
    if (!m_swapDone) return;
    DrawMorseTable(m_morseTable, m_bookFont, m_bookFontSize, m_bookColor, m_alpha);
    for (std::size_t i = 0; i < m_marks.size(); ++i) {
        const MorseMark& mark = m_marks[i];
        if (mark.item == nullptr) continue;
        // Highlights the mark whose sound is current, using the queue's index.
        DrawMorseMark(mark, mark.item->GetColor(), static_cast<int32_t>(i) == m_soundQueue.index);
    }
}

// ---- the save block

aPayloadWriter& MorseQuestionAnagram::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    out.writeFlag(m_layoutPending);
    // A pending layout is rebuilt on the next Enter, so nothing else is saved.
    if (m_layoutPending) return out;
    out.writeFlag(m_solved);
    out.writeFlag(m_swapDone);
    // Neither letters nor table entries are counted; loading reads as many as the room itself
    // holds, built from the same settings.
    for (const std::shared_ptr<Letter>& letter : m_letters) {
        out.writeFlag(letter->decoded);
        SavePointVector(out, letter->slots);
        out.writeFloat(letter->angle);
    }
    // Only the rectangles are written, in map order, so loading pairs them with entries by
    // position.
    for (const auto& [name, entry] : m_morseTable) {
        writeInt16(out, entry.rect.x);
        writeInt16(out, entry.rect.y);
        writeInt16(out, entry.rect.width);
        writeInt16(out, entry.rect.height);
    }
    SaveMorseMarks(out, m_marks);
    out.writeFloat(m_markCursorX);
    out.writeFloat(m_markCursorY);
    out.writeFloat(m_bookFontSize);
    out.writeInt(m_decodeIndex);
    SaveItemRef(out, m_selectedItem);
    out.writeCount(m_flights.size());
    for (const std::shared_ptr<FlyItem>& f : m_flights) {
        // Only the target is saved; LoadSelf restarts each flight from the tile's current
        // position.
        SaveItemRef(out, f->item);
        out.writeFloat(f->target.x);
        out.writeFloat(f->target.y);
    }
    out.writeInt(m_soundQueue.index);
    out.writeFlag(m_soundQueue.started);
    out.writeInt(m_hintNumber);
    out.writeUInt(m_selectedColor);
    // Closes the block with the characters, so a save made for another question of the same length
    // is refused.
    out.writeWString(QuestionLetters());
    return out;
}

std::u16string MorseQuestionAnagram::QuestionLetters() const {
    std::u16string letters;
    for (const std::shared_ptr<Letter>& letter : m_letters) letters += letter->text;
    return letters;
}

aPayloadReader& MorseQuestionAnagram::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    // The room answers its own clicks, whatever the flag of an older save says.
    m_propertys.showBadClickSigns = false;
    if (!in.ok()) return in;
    aPayloadReader block = TakePuzzleBlock(in);
    // A pending layout needs no other field; the block is still passed to AcceptPuzzleBlock before
    // the flag is set.
    const bool layoutPending = block.readFlag();
    if (layoutPending) {
        if (AcceptPuzzleBlock(*this, "MorseQuestionAnagram::LoadSelf", block, true)) m_layoutPending = true;
        return in;
    }
    const bool solved = block.readFlag();
    const bool swapDone = block.readFlag();
    bool valid = true;
    struct Saved {
        bool decoded = false;
        std::vector<aVector2> slots;
        float angle = 0.0f;
    };
    // Everything is read into locals first and committed only after AcceptPuzzleBlock accepts the
    // block, so a rejected save leaves the room unchanged.
    std::vector<Saved> letters(m_letters.size());
    for (Saved& s : letters) {
        s.decoded = block.readFlag();
        valid = LoadPointVector(block, s.slots) && valid;
        s.angle = block.readFloat();
        valid = valid && std::isfinite(s.angle);
        for (const aVector2& p : s.slots) valid = valid && AllFinite({p.x, p.y});
    }
    std::vector<aRect> rects(m_morseTable.size());
    for (aRect& r : rects) {
        // The stored bits are reinterpreted as signed positions, undoing writeInt16 for negative
        // coordinates.
        r.x = static_cast<int16_t>(readUInt16(block));
        r.y = static_cast<int16_t>(readUInt16(block));
        r.width = readUInt16(block);
        r.height = readUInt16(block);
    }
    std::vector<MorseMark> marks;
    ReadMorseMarks(*this, block, marks);
    for (const MorseMark& m : marks) valid = valid && m.item != nullptr && AllFinite({m.x, m.y});
    const float cursorX = block.readFloat();
    const float cursorY = block.readFloat();
    const float bookFontSize = block.readFloat();
    const int32_t decodeIndex = block.readInt();
    CSpyItem* selected = nullptr;
    LoadItemRef(block, selected);
    // A selected item must be one of this room's letter tiles, or later clicks would recolour an
    // unrelated item.
    valid = valid && (selected == nullptr || LetterOf(selected) != nullptr);
    // A flight: its item reference (at least a closing zero) and two floats.
    const uint32_t flightCount = block.readCount(9);
    std::vector<FlyItem> flights;
    for (uint32_t i = 0; i < flightCount && block.ok(); ++i) {
        FlyItem f;
        LoadItemRef(block, f.item);
        f.target.x = block.readFloat();
        f.target.y = block.readFloat();
        valid = valid && LetterOf(f.item) != nullptr && AllFinite({f.target.x, f.target.y});
        flights.push_back(f);
    }
    const int32_t queueIndex = block.readInt();
    const bool queueStarted = block.readFlag();
    const int32_t hintNumber = block.readInt();
    const uint32_t selectedColor = block.readUInt();
    // The question's letters close the block (a block written before they were saved ends here):
    // a save of another question of the same length is told by them.
    if (block.ok() && !block.atEnd()) valid = valid && block.readWString() == QuestionLetters();
    // A decode index may equal the number of characters, but no more; the font size must be
    // positive for the table to draw.
    valid = valid && AllFinite({cursorX, cursorY, bookFontSize}) && bookFontSize > 0.0f && decodeIndex >= 0 &&
            static_cast<std::size_t>(decodeIndex) <= m_answerChars.size() && queueIndex >= 0 && hintNumber >= 1;
    if (!AcceptPuzzleBlock(*this, "MorseQuestionAnagram::LoadSelf", block, valid)) return in;

    m_layoutPending = false;
    m_solved = solved;
    m_swapDone = swapDone;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        Letter& l = *m_letters[i];
        l.decoded = letters[i].decoded;
        l.slots = std::move(letters[i].slots);
        l.angle = letters[i].angle;
    }
    std::size_t r = 0;
    for (auto& [name, entry] : m_morseTable) entry.rect = rects[r++];
    m_marks = std::move(marks);
    m_markCursorX = cursorX;
    m_markCursorY = cursorY;
    m_bookFontSize = bookFontSize;
    m_decodeIndex = decodeIndex;
    m_selectedItem = selected;
    m_flights.clear();
    for (const FlyItem& f : flights) {
        // The start is not saved: the flight goes on from where its tile was saved.
        m_flights.push_back(std::make_shared<FlyItem>(FlyItem{f.target, f.item->GetPos(), f.item}));
        m_items.MoveItemToTop(f.item->GetKeyRef().GetItemName());
    }
    // Sounds are not saved; the queue is rebuilt from the marks so its indices match them again.
    m_soundQueue.Clear();
    for (const MorseMark& m : m_marks) {
        if (m.item == m_dotItem) m_soundQueue.Append(m_dotSound);
        else if (m.item == m_dashItem) m_soundQueue.Append(m_dashSound);
    }
    if (m_soundQueue.sounds.size() != m_marks.size()) log_printf("%s", "Problem with dot and dashe, &s");
    // The playback position is restored after the rebuild, because Append may change it.
    m_soundQueue.index = queueIndex;
    m_soundQueue.started = queueStarted;
    m_hintNumber = hintNumber;
    m_selectedColor = selectedColor;
    return in;
}
