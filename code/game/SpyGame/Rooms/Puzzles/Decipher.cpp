/*
 * Runs a substitution-cipher puzzle. Each key pairs a code text with a plaintext letter, each key
 * gets a draggable tile showing its code, and the player drops tiles onto a row of slots, one per
 * key letter. AfterLoadInit reads the room options, then Generate builds the keys and tiles, and
 * BuildLetters splits the message into one-character letters tied to keys; layout waits for the
 * next Enter after every init or reset. Drops, hints and Solve all edit two maps, code to letter
 * and letter to code, and each edit is followed by SyncPlacedCodes, whose pointers into the
 * reverse map decide how the message is drawn. The puzzle is won when every key's code maps to its
 * own letter, and a load applies nothing unless its whole block is accepted.
 */
#include "Rooms/Puzzles/Decipher.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_resmanager.h"
#include "cConvert.h"
#include "gfx/a_font.h"
#include "gui_server.h"
#include "items/CSpyItem.h"
#include "platform/pf_time.h"
#include "sound/a_sound.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "util/a_payload.h"
#include "util/a_random.h"
#include "util/a_string.h"

namespace {

// Colour given to a tile once it sits locked on its own letter's slot, and to tiles a hint places.
constexpr uint32_t kGrey = 0xFFC0C0C0u;
constexpr uint32_t kDrawFlags = 16;  // aFont::SNAP
// The largest text size the message still lays out at.
constexpr float kLargestSize = 100.0f;

// Sounds that failed to load are skipped, so a missing asset only silences the puzzle.
void play(aSound* sound) {
    if (sound != nullptr) sound->play(false, -1.0f, -2.0f);
}

// The colour with its alpha byte multiplied by the factor (truncated).
uint32_t scaleAlpha(uint32_t colour, float factor) {
    // Example: alpha 128 with factor 0.5 gives 64, so the colour keeps its RGB and gets alpha
    // 0x40. The result is clamped to 0..255 before it goes back into the top byte.
    const float a = static_cast<float>(colour >> 24) * factor;
    const uint32_t alpha = a >= 255.0f ? 255u : a > 0.0f ? static_cast<uint32_t>(a) : 0u;
    return (colour & 0x00FFFFFFu) | (alpha << 24);
}

// Truncates with saturation to 32 bits, then narrows to the 16-bit coordinates that slot
// rectangles and letters store.
int16_t trunc16(float v) { return static_cast<int16_t>(c_truncSat<int32_t>(v)); }

// Integers separated by commas and/or blanks. False when a part is no whole 32-bit integer ("7abc",
// "1e3", 2^31); the whole ones are read all the same.
bool readIntList(const std::string& text, std::vector<int32_t>& values) {
    values.clear();
    bool whole = true;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find_first_of(", \t", at);
        const std::string token = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        long long v = 0;
        if (!token.empty()) {
            const std::size_t used = string_readLong(token.c_str(), v);
            // A token counts only when string_readLong consumed all of it and the value fits in
            // int32. Example: "2,,5 x" yields [2, 5] and returns false; the empty token between
            // the commas is skipped, but "x" is not a whole number.
            if (used == token.size() && v >= INT32_MIN && v <= INT32_MAX) {
                values.push_back(static_cast<int32_t>(v));
            } else {
                whole = false;
            }
        }
        // The last token has no separator after it, so the loop ends here.
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return whole;
}

// Values travel as two bytes through the payload helpers, so writeU16 and readU16 must stay paired
// in byte order for the slot and letter rectangles.
void writeU16(aPayloadWriter& out, uint16_t v) {
    uint8_t b[2];
    payload_putU16(b, v);
    out.writeBytes(b, 2);
}

uint16_t readU16(aPayloadReader& in) {
    uint8_t b[2] = {0, 0};
    in.readBytes(b, 2);
    return payload_getU16(b);
}

}  // namespace

Decipher::Decipher() {
    // Solve is offered from the start, and AfterLoadInit withdraws it when the room has no
    // playable text.
    m_propertys.canSolve = true;
    m_propertys.showBadClickSigns = false;
}

Decipher::~Decipher() = default;

// ---- loading

void Decipher::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    // Sounds, options and the cipher are set up only while the room is in the ROOM_INITED state.
    if (m_state != ROOM_INITED) return;
    m_takeSound = GetSound("qa_letter_take");
    m_correctSound = GetSound("qa_letter_put_correct");
    m_wrongSound = GetSound("qa_letter_put_wrong");

    // Without its options (or a key of them) the cipher shows the shipped win plate and gives each
    // key the tile items in their order.
    std::string inOrder;
    // The default rand text lists every tile item in order. For example, with LETTER1 to LETTER3
    // present it is "1 2 3"; counting stops at the first missing number.
    for (int32_t n = 1; m_items.FindItem("LETTER" + std::to_string(n)) != nullptr; ++n) {
        inOrder += (n > 1 ? " " : "") + std::to_string(n);
    }
    cRoomValues values(*this, m_roomIni);
    values.Section("OPTIONS", {{"winitem", "WIN"}, {"rand", inOrder}});
    const std::string win = values.Item("winitem", "WIN");
    // An empty winitem option means there is no win plate at all.
    m_winItem = win.empty() ? nullptr : GetItem(win);
    m_randText = values.Word("rand", inOrder);
    // m_randWhole records whether every token parsed; Generate uses it to decide whether to keep
    // the list.
    m_randWhole = readIntList(m_randText, m_randList);
    // The text section names the key letters and their codes: the cipher itself. How the message is
    // drawn has the shipped look for a key left out.
    m_hasText = values.Content("TEXT");
    // The keys are the letters prefLetter + 1, + 2, ... up to the first missing; each has its code
    // prefCode + the same number.
    if (m_hasText) m_letterPrefix = values.TextPrefix("prefLetter", "", Need::Content);
    // Counts the key letters found in the text, stopping at the first gap. The count, at least 1,
    // is passed on to the code prefix lookup.
    std::size_t letters = 0;
    while (!m_letterPrefix.empty() && values.HasText(m_letterPrefix + std::to_string(letters + 1), m_name)) ++letters;
    if (m_hasText && values.Playable()) {
        m_codePrefix = values.TextPrefix("prefCode", "", Need::Content, nullptr, std::max<std::size_t>(letters, 1));
    }
    // m_hasText takes the final Playable answer, which is given after both prefix lookups.
    m_hasText = values.Playable();
    if (m_hasText) {
        values.Section("TEXT", {{"fontStart", "main"},
                                {"fontDone", "main"},
                                {"colorStart", "FF2A3A5A"},
                                {"colorDone", "FFA02018"},
                                {"size", "1.0"}});
        GUI::Server* gui = GUI::Server::getSingletonPtr();
        const std::string start = values.Font("fontStart", "main");
        const std::string done = values.Font("fontDone", "main");
        m_fontStart = gui != nullptr && !start.empty() ? gui->GetFont(start) : nullptr;
        m_fontDone = gui != nullptr && !done.empty() ? gui->GetFont(done) : nullptr;
        m_colorStart = values.Colour("colorStart", 0xFF2A3A5Au);
        m_colorDone = values.Colour("colorDone", 0xFFA02018u);
        // The size is kept above zero and at most kLargestSize.
        m_size = values.Float("size", 1.0f, kAboveZero, kLargestSize);
    } else {
        // No keys, no tiles: nothing to solve, so no Solve offered.
        m_propertys.canSolve = false;
    }
    m_notebook = GetItem("NOTEBOOK");
    m_keyLabel = GetItem("KEY");
    m_plainLabel = GetItem("PLAINTEXT");
    m_letterLeft = m_items.FindItem("LETTER_LEFT");
    m_letterRight = m_items.FindItem("LETTER_RIGHT");
    // Generate must run before BuildLetters, because ResolveLetterKeys matches message letters
    // against the filled m_keys.
    Generate();
    BuildLetters();
}

void Decipher::Generate() {
    // Seeded from the tick count before the tile angles are drawn with a_rand.
    a_srand(platform::tickMs());
    m_randCursor = 0;
    m_keys.clear();
    m_tiles.clear();
    m_keyLetters.clear();
    m_tileItemCount = 0;
    while (m_items.FindItem("LETTER" + std::to_string(m_tileItemCount + 1)) != nullptr) ++m_tileItemCount;
    m_used.assign(static_cast<std::size_t>(m_tileItemCount), false);
    const aLocaleServer* texts = m_resManager != nullptr ? m_resManager->GetLocaleServer() : nullptr;
    // Without locale texts or playable text, no keys or tiles are made, and CheckSolved returns at
    // once.
    if (texts == nullptr || !m_hasText) return;

    int32_t clones = 1;
    for (int32_t n = 1;; ++n) {
        const std::string id = m_letterPrefix + std::to_string(n);
        const std::u16string* letter = texts->findString(id.c_str(), m_name.c_str());
        if (letter == nullptr) break;
        // The rand list is checked once, on the first key. An unparsed token, or any value outside
        // 1 to the tile item count, replaces the list with 1 to N.
        if (n == 1 && (!m_randWhole || std::any_of(m_randList.begin(), m_randList.end(),
                                         [this](int32_t v) { return v < 1 || v > m_tileItemCount; }))) {
            // A value that names no tile item leaves its key without a tile: the cipher could not be
            // won. The list as a whole goes for the tile items in their order.
            log_printf("%s. Room '%s', section [%s] key '%s' = '%s' kept its default 1 to %d", GetClassName(), m_name.c_str(),
                       "OPTIONS", "rand",
                       m_randText.c_str(), m_tileItemCount);
            m_randList.clear();
            for (int32_t v = 1; v <= m_tileItemCount; ++v) m_randList.push_back(v);
        }
        // With no tile items at all the list stays empty, NextRandValue returns 0, and every key
        // is logged as having no tile.
        if (n == 1 && m_randList.empty()) {
            // No list: each key takes the tile items in their order.
            log_printf("%s(). Room '%s', %s", "Decipher::Generate", m_name.c_str(), "empty \"rand\" list: 1 to N taken");
            for (int32_t v = 1; v <= m_tileItemCount; ++v) m_randList.push_back(v);
        }
        auto plain = std::make_shared<Plaintext>();
        plain->letter = *letter;
        m_keyLetters.push_back(plain);
        auto key = std::make_shared<Key>();
        key->code = GetText(m_codePrefix + std::to_string(n));
        key->letter = *letter;
        m_keys.push_back(key);

        auto tile = std::make_shared<KeyItem>();
        tile->code = key->code;
        // Values cycle through the list. Example: rand "3 1" with three keys gives 3, 1, 3; the
        // third key finds LETTER3 used and gets a clone of it named LETTER1Clone, since the clone
        // counter counts clones rather than keys.
        const int32_t v = NextRandValue();
        if (v < 1 || v > m_tileItemCount) {
            log_printf("%s(). Room '%s', \"rand\" value %d is not a tile item (1 to %d): key %d has no tile",
                       "Decipher::Generate", m_name.c_str(), v, m_tileItemCount, n);
        } else if (!m_used[static_cast<std::size_t>(v - 1)]) {
            tile->item = m_items.FindItem("LETTER" + std::to_string(v));
            m_used[static_cast<std::size_t>(v - 1)] = true;
        } else {
            tile->item = m_items.CloneItem("LETTER" + std::to_string(v), "LETTER" + std::to_string(clones) + "Clone",
                                           nullptr, nullptr);
            ++clones;
        }
        // r runs from 0 to 1023, and values above 512 shift down by 1024, leaving -511 to 512, so
        // the angle lies between -0.511 and 0.512. Example: r = 700 gives -324, which is an angle
        // of -0.324.
        int32_t r = a_rand() & 1023;
        if (r > 512) r -= 1024;
        tile->angle = static_cast<float>(r) / 1000.0f;
        m_tiles.push_back(tile);
    }
}

int32_t Decipher::NextRandValue() {
    // An empty list yields 0, which Generate reports as no tile item.
    if (m_randList.empty()) return 0;
    if (m_randCursor >= m_randList.size()) m_randCursor = 0;
    const int32_t v = m_randList[m_randCursor];
    // The cursor wraps to the front after the last value, so a list shorter than the key count
    // repeats from its start.
    m_randCursor = m_randCursor + 1 < m_randList.size() ? m_randCursor + 1 : 0;
    return v;
}

void Decipher::BuildLetters() {
    // Every character, newlines included, becomes its own Letter, so message indices equal
    // character indices.
    m_letters.clear();
    m_lineEnds.clear();
    const aLocaleServer* texts = m_resManager != nullptr ? m_resManager->GetLocaleServer() : nullptr;
    const std::u16string* text = texts != nullptr ? texts->findString("LETTER_TEXT", m_name.c_str()) : nullptr;
    if (text != nullptr) {
        for (char16_t c : *text) {
            // A newline records the index of the character before it, and LayoutLetters breaks the
            // line on reaching the newline itself. Example: "AB\nC" records 1, and the break
            // happens at index 2.
            if (c == u'\n') m_lineEnds.push_back(static_cast<int32_t>(m_letters.size()) - 1);
            auto letter = std::make_shared<Letter>();
            letter->text.assign(1, c);
            m_letters.push_back(letter);
        }
    }
    ResolveLetterKeys();
}

void Decipher::ResolveLetterKeys() {
    // A message letter ties to the first key whose whole code equals its one-character text, so
    // only one-character codes can match. Letters matching no key stay at -1 and are drawn as they
    // are.
    m_letterKey.assign(m_letters.size(), -1);
    for (std::size_t i = 0; i < m_letters.size(); ++i) {
        for (std::size_t k = 0; k < m_keys.size(); ++k) {
            if (m_keys[k]->code == m_letters[i]->text) {
                m_letterKey[i] = static_cast<int32_t>(k);
                break;
            }
        }
    }
    SyncPlacedCodes();
}

void Decipher::SyncPlacedCodes() {
    // Each entry points at the code stored in m_reverse for that key's letter, or is null. Erasing
    // from m_reverse leaves such a pointer dangling, so every change to the maps ends with this
    // call.
    m_placedCode.assign(m_keys.size(), nullptr);
    for (std::size_t k = 0; k < m_keys.size(); ++k) {
        const auto it = m_reverse.find(m_keys[k]->letter);
        if (it != m_reverse.end()) m_placedCode[k] = &it->second;
    }
}

// ---- life in the investigation

void Decipher::ClearPlay() {
    // Layout is deferred to the next Enter, every tile returns to unplaced with no pairings, and
    // hints restart at the first message.
    m_layoutPending = true;
    m_solved = false;
    for (auto& tile : m_tiles) tile->placed = false;
    m_dragging = false;
    m_heldTile = nullptr;
    m_assignments.clear();
    m_reverse.clear();
    SyncPlacedCodes();
    m_hintStage = 1;
}

void Decipher::Reset() {
    // Before init there are no keys or items to reset.
    if (m_state < ROOM_INITED) return;
    CRoomBase::Reset();
    ClearPlay();
    // Finish withdraws the Solve button; a reset brings it back, but only for a room that has text
    // to solve.
    if (!m_propertys.canSolve && m_hasText) {
        m_propertys.canSolve = true;
        Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, true);
    }
}

void Decipher::Enter(CSpyItem* entryItem) {
    CRoomBase::Enter(entryItem);
    // Layout runs on the first entry after init, after a reset, or after loading a pending record,
    // and not again until one of these recurs.
    if (!m_layoutPending) return;
    LayoutLetters();
    LayoutKeyTable();
    m_layoutPending = false;
}

void Decipher::LayoutKeyTable() {
    if (m_keys.empty() || m_keyLabel == nullptr || m_plainLabel == nullptr) return;
    const aVector2 key = m_keyLabel->GetPos();
    const aVector2 plain = m_plainLabel->GetPos();
    // Both rows start 20 units right of whichever label ends further right, so slots and letters
    // line up in columns. Example: KEY at x 100 with width 60 and PLAINTEXT at x 90 with width 80
    // give 180 and 190, so both rows start at 190.
    const float kx0 = key.x + m_keyLabel->GetWidth() + 20.0f;
    const float px0 = plain.x + m_plainLabel->GetWidth() + 20.0f;
    const float kx = std::max(kx0, px0);
    const float px = kx;
    float w = 0.0f;
    // The column width w is the widest tile after its code text and random angle are set.
    for (auto& tile : m_tiles) {
        if (tile->item == nullptr) continue;
        tile->item->SetText(tile->code);
        tile->item->SetAngle(tile->angle, false);
        w = std::max(w, tile->item->GetWidth());
    }
    m_slots.clear();
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        const float fi = static_cast<float>(i);
        aRect slot;
        // Slot i starts at kx + i*w; with kx 190 and w 30, slot 2 starts at 250. Slots reach from
        // the KEY row down to 10 units above the PLAINTEXT row. If no tile has an item, w stays 0
        // and SlotAt can hit no slot.
        slot.Set(trunc16(kx + fi * w), trunc16(key.y), static_cast<uint16_t>(c_truncSat<int32_t>(w)),
                 static_cast<uint16_t>(c_truncSat<int32_t>(plain.y - key.y - 10.0f)));
        m_slots.push_back(slot);
        if (i < m_keyLetters.size()) {
            m_keyLetters[i]->x = static_cast<float>(static_cast<uint16_t>(c_truncSat<int32_t>(px + fi * w)));
            m_keyLetters[i]->y = static_cast<float>(static_cast<uint16_t>(c_truncSat<int32_t>(plain.y)));
        }
    }
    // A tile whose code equals a key letter is moved to that letter's column at the PLAINTEXT
    // row's height; each letter takes only the first such tile.
    for (std::size_t k = 0; k < m_keyLetters.size() && k < m_slots.size(); ++k) {
        for (auto& tile : m_tiles) {
            if (tile->code != m_keyLetters[k]->letter) continue;
            if (tile->item != nullptr) {
                tile->item->SetPos(aVector2{static_cast<float>(m_slots[k].x), plain.y}, false);
            }
            break;
        }
    }
}

void Decipher::LayoutLetters() {
    if (m_letters.empty()) return;
    aVector2 pen{0.0f, 0.0f};
    int32_t left = 0;
    const aVector2 view{static_cast<float>(m_view.x), static_cast<float>(m_view.y)};
    // Logged once per room when an edge marker is missing and no notebook stands in.
    if ((m_letterLeft == nullptr || m_letterRight == nullptr) && m_notebook == nullptr && !m_noNotebookLogged) {
        m_noNotebookLogged = true;
        log_printf("%s(). Room '%s', %s", "Decipher::LayoutLetters", m_name.c_str(),
                   "no NOTEBOOK: the message's edges come from the room's view");
    }
    // The left edge comes from LETTER_LEFT, else 20 units into the notebook, else the view. The
    // width comes from LETTER_RIGHT, else half the notebook's or the view's width.
    if (m_letterLeft != nullptr) {
        pen = m_letterLeft->GetPos();
        left = c_truncSat<int32_t>(pen.x);
    } else if (m_notebook != nullptr) {
        pen = m_notebook->GetPos();
        left = c_truncSat<int32_t>(pen.x) + 20;
    } else {
        pen = view;
        left = m_view.x;
    }
    int32_t width = 0;
    if (m_letterRight != nullptr) {
        width = c_truncSat<int32_t>(m_letterRight->GetPos().x) - left;
    } else if (m_notebook != nullptr) {
        width = static_cast<uint16_t>(c_truncSat<int32_t>(m_notebook->GetWidth())) >> 1;
    } else {
        width = m_view.width >> 1;
    }
    // Sizes are set before measuring, since getTextSize is read from both fonts.
    if (m_fontStart != nullptr) m_fontStart->setSize(m_size);
    if (m_fontDone != nullptr) m_fontDone->setSize(m_size);

    std::size_t li = 0;
    std::size_t ws = 0;
    bool space = false;
    // lineEndIs compares only entry li, which moves on after its newline is handled, so line ends
    // are met in order.
    const auto lineEndIs = [&](std::size_t i) {
        return !m_lineEnds.empty() && m_lineEnds[li] == static_cast<int32_t>(i) - 1;
    };
    for (std::size_t i = 0; i < m_letters.size(); ++i) {
        Letter& letter = *m_letters[i];
        // ws marks the first letter after the latest blank, the start of the current word; it
        // begins at 0, so the first word counts too.
        if (space) ws = i;
        const aVector2 s1 = m_fontStart != nullptr ? m_fontStart->getTextSize(letter.text) : aVector2{0.0f, 0.0f};
        const aVector2 s2 = m_fontDone != nullptr ? m_fontDone->getTextSize(letter.text) : aVector2{0.0f, 0.0f};
        letter.x = trunc16(pen.x);
        letter.y = trunc16(pen.y);
        // The letter's box is the wider of the two fonts' widths, scaled by m_size, plus 4, while
        // the pen advances by the unscaled width.
        const float w = std::max(s1.x, s2.x);
        letter.width = static_cast<uint16_t>(c_truncSat<int32_t>(w * m_size + 4.0f));
        pen.x += w;
        letter.height = static_cast<uint16_t>(c_truncSat<int32_t>(s1.y * m_size));
        const bool atLineEnd = lineEndIs(i);
        // A line breaks when the letter's box passes the right edge, or at a newline; the pen then
        // drops by the start font's unscaled height.
        if (letter.x + letter.width > left + width || atLineEnd) {
            pen.y += s1.y;
            pen.x = static_cast<float>(left);
            // Unless the breaking letter is a blank or a newline, its word moves with it: letters
            // ws to i-1 restart at the left edge, each advancing by its stored width. Example: in
            // "AB CDE" with a break at E, C and D move down and E follows them.
            if (ws != i && letter.text != u" " && !atLineEnd) {
                for (std::size_t j = ws; j < i; ++j) {
                    Letter& carried = *m_letters[j];
                    carried.x = trunc16(pen.x);
                    carried.y = trunc16(pen.y);
                    pen.x += carried.width;
                }
            }
            letter.x = trunc16(pen.x);
            letter.y = trunc16(pen.y);
            pen.x += letter.width;
            // li stays on the last line end once every line end has been passed.
            if (atLineEnd && li + 1 < m_lineEnds.size()) ++li;
        }
        space = letter.text == u" ";
    }
}

// ---- the tiles

int32_t Decipher::SlotAt(int32_t x, int32_t y) const {
    // Slots are half-open rectangles checked in order; the first hit wins, and -1 means no slot.
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        const aRect& s = m_slots[i];
        if (x >= s.x && x < s.x + static_cast<int32_t>(s.width) && y >= s.y && y < s.y + static_cast<int32_t>(s.height)) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

Decipher::KeyItem* Decipher::GetSlotOccupant(std::size_t slot) const {
    // The occupant is found by position: a placed tile whose item sits exactly on the slot's
    // top-left corner. Drops, hints and Solve all set the item to exactly that corner.
    if (slot >= m_slots.size()) return nullptr;
    const aVector2 corner{static_cast<float>(m_slots[slot].x), static_cast<float>(m_slots[slot].y)};
    for (const auto& tile : m_tiles) {
        if (!tile->placed || tile->item == nullptr) continue;
        const aVector2 p = tile->item->GetPos();
        if (p.x == corner.x && p.y == corner.y) return tile.get();
    }
    return nullptr;
}

const Decipher::Key* Decipher::FindKeyByCode(const std::u16string& code) const {
    for (const auto& key : m_keys) {
        if (key->code == code) return key.get();
    }
    return nullptr;
}

void Decipher::Assign(const std::u16string& code, const std::u16string& letter) {
    // emplace keeps an existing entry under the same key, so callers remove a code's or letter's
    // old pairing before assigning.
    m_assignments.emplace(code, letter);
    m_reverse.emplace(letter, code);
    SyncPlacedCodes();
}

void Decipher::Unassign(const std::u16string& code, const std::u16string& letter) {
    m_assignments.erase(code);
    m_reverse.erase(letter);
    SyncPlacedCodes();
}

void Decipher::CheckSolved() {
    // A cipher without keys has nothing to solve.
    if (m_keys.empty()) return;
    // Solved means each key's code is paired with exactly that key's letter; one missing or wrong
    // pair stops the check.
    for (const auto& key : m_keys) {
        const auto it = m_assignments.find(key->code);
        if (it == m_assignments.end() || it->second != key->letter) return;
    }
    Finish();
}

void Decipher::Finish() {
    // The win item is shown and Solve is withdrawn together; Reset restores Solve.
    m_solved = true;
    if (m_winItem != nullptr) m_winItem->SetVisible(true);
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
}

void Decipher::OnClick(float dt) {
    CRoomBase::OnClick(dt);
    // The base class handles the click first; a tile is lifted only on a real click on a focused
    // item while the puzzle is unsolved.
    if (!m_mouseClicked || m_focusedItem == nullptr || m_solved) return;
    KeyItem* tile = nullptr;
    for (auto& t : m_tiles) {
        // Disabled tiles, those locked on their own letter, cannot be lifted.
        if (t->item != nullptr && t->item == m_focusedItem && !t->item->IsDisabled()) {
            tile = t.get();
            break;
        }
    }
    if (tile == nullptr) return;
    m_heldTile = tile;
    // The item is hidden and handed to the cursor, which carries it until a drop or
    // LayDownHeldTile.
    tile->item->SetVisible(false);
    SetCursorItem(tile->item, tile->item, nullptr);
    m_dragging = true;
    // Lifting a placed tile restores its random angle and removes its pairing from both maps.
    if (tile->placed) {
        tile->item->SetAngle(tile->angle, false);
        const auto it = m_assignments.find(tile->code);
        if (it != m_assignments.end()) {
            const std::u16string letter = it->second;
            Unassign(tile->code, letter);
        } else {
            m_assignments.erase(tile->code);
            SyncPlacedCodes();
        }
        tile->placed = false;
    }
    play(m_takeSound);
}

void Decipher::OnClickWithCursorItem(float dt) {
    // Without a held tile on the cursor, the base class handles the click.
    if (!m_dragging || !m_mouseClicked || m_heldTile == nullptr || m_cursorItem == nullptr) {
        CRoomBase::OnClickWithCursorItem(dt);
        return;
    }
    const int32_t slot = SlotAt(m_mouseX, m_mouseY);
    if (slot < 0) {
        // Off the slots, only a click on the notebook lays the tile down where its item stands, on
        // top of the draw order; anywhere else the tile stays on the cursor.
        if (m_focusedItem != nullptr && m_focusedItem == m_notebook) {
            m_heldTile->placed = false;
            SetCursorItem(nullptr, nullptr, nullptr);
            m_heldTile->item->SetVisible(true);
            m_items.MoveItemToTop(m_heldTile->item->GetKeyRef().GetItemName());
            m_dragging = false;
            m_heldTile = nullptr;
            play(m_takeSound);
        }
        return;
    }
    const std::size_t i = static_cast<std::size_t>(slot);
    KeyItem* occupant = GetSlotOccupant(i);
    // A slot holding a locked tile refuses the drop, and the tile stays held.
    if (occupant != nullptr && occupant->item->IsDisabled()) return;
    KeyItem* dropped = m_heldTile;
    const std::u16string code = dropped->code;
    // Slot i belongs to key letter i; a slot without a letter gives an empty letter.
    const std::u16string letter = i < m_keyLetters.size() ? m_keyLetters[i]->letter : std::u16string();
    const Key* key = FindKeyByCode(code);
    // A right drop locks the tile by disabling and greying it. A wrong one is still placed, only
    // with a different sound.
    if (key != nullptr && key->letter == letter) {
        dropped->item->SetDisabled(true);
        dropped->item->SetColor(kGrey, false);
        play(m_correctSound);
    } else {
        play(m_wrongSound);
    }
    dropped->placed = true;
    dropped->item->SetPos(aVector2{static_cast<float>(m_slots[i].x), static_cast<float>(m_slots[i].y)}, false);
    dropped->item->SetAngle(0.0f, false);
    // On an empty slot the drop ends the drag. On an occupied one the tiles swap: the occupant
    // goes to the cursor, becomes the held tile and loses its pairing, and the drag continues with
    // it.
    if (occupant == nullptr) {
        SetCursorItem(nullptr, nullptr, nullptr);
        dropped->item->SetVisible(true);
        m_dragging = false;
        m_heldTile = nullptr;
    } else {
        occupant->placed = false;
        occupant->item->SetVisible(false);
        SetCursorItem(occupant->item, occupant->item, nullptr);
        dropped->item->SetVisible(true);
        m_heldTile = occupant;
        const auto it = m_assignments.find(occupant->code);
        const std::u16string old = it != m_assignments.end() ? it->second : std::u16string();
        m_assignments.erase(occupant->code);
        m_reverse.erase(old);
    }
    // Assign runs after the occupant's pairing is gone, since emplace would otherwise keep the
    // occupant's code under this letter.
    Assign(code, letter);
    CheckSolved();
}

void Decipher::LayDownHeldTile() {
    // Runs if a drag is flagged or a tile is held. The cursor is cleared only when it carries that
    // tile's item, and the item reappears where it last stood.
    if (!m_dragging && m_heldTile == nullptr) return;
    KeyItem* tile = m_heldTile;
    if (m_cursorItem != nullptr && tile != nullptr && m_cursorItem == tile->item) SetCursorItem(nullptr, nullptr, nullptr);
    if (tile != nullptr && tile->item != nullptr) tile->item->SetVisible(true);
    m_dragging = false;
    m_heldTile = nullptr;
}

void Decipher::ShowHint() {
    // Stages 1 and 2 show HINT_MSG1 and HINT_MSG2; from stage 3 on, each hint places one tile. The
    // stage rises on every call.
    if (m_hintStage <= 2) {
        ShowMessage("HINT_MSG" + std::to_string(m_hintStage));
    } else {
        LayDownHeldTile();
        // Picks the first tile not yet locked. Tile k was made for key k, so slot k is its right
        // place.
        std::size_t k = m_tiles.size();
        for (std::size_t t = 0; t < m_tiles.size(); ++t) {
            if (m_tiles[t]->item != nullptr && !m_tiles[t]->item->IsDisabled()) {
                k = t;
                break;
            }
        }
        // When every tile is locked, or slot k does not exist, the hint only rechecks the
        // solution.
        if (k == m_tiles.size() || k >= m_slots.size()) {
            CheckSolved();
        } else {
            KeyItem& tile = *m_tiles[k];
            const auto it = m_assignments.find(tile.code);
            const bool wasAssigned = it != m_assignments.end();
            const std::u16string oldLetter = wasAssigned ? it->second : std::u16string();
            const Key* key = FindKeyByCode(tile.code);
            // The tile's old pairing is removed first, so the tile and any occupant can both be
            // paired again.
            m_assignments.erase(tile.code);
            if (wasAssigned) m_reverse.erase(oldLetter);
            // A different tile in slot k moves to the hinted tile's position. If the hinted tile
            // had a letter, the occupant takes that letter and is greyed, flattened and placed,
            // and is disabled only when the letter is its own; otherwise it goes back unplaced at
            // its random angle.
            if (KeyItem* occupant = GetSlotOccupant(k); occupant != nullptr && occupant != &tile) {
                const auto oit = m_assignments.find(occupant->code);
                if (oit != m_assignments.end()) {
                    m_reverse.erase(oit->second);
                    m_assignments.erase(oit);
                }
                occupant->item->SetPos(tile.item->GetPos(), false);
                if (wasAssigned) {
                    m_assignments.emplace(occupant->code, oldLetter);
                    m_reverse.emplace(oldLetter, occupant->code);
                    const Key* own = FindKeyByCode(occupant->code);
                    if (own != nullptr && own->letter == oldLetter) occupant->item->SetDisabled(true);
                    occupant->item->SetColor(kGrey, false);
                    occupant->item->SetAngle(0.0f, false);
                    occupant->placed = true;
                } else {
                    occupant->item->SetAngle(occupant->angle, false);
                    occupant->placed = false;
                }
            }
            // The hinted tile is paired with its own key's letter, then locked at slot k like a
            // right drop.
            if (key != nullptr) {
                m_assignments.emplace(tile.code, key->letter);
                m_reverse.emplace(key->letter, tile.code);
            }
            SyncPlacedCodes();
            tile.item->SetPos(aVector2{static_cast<float>(m_slots[k].x), static_cast<float>(m_slots[k].y)}, false);
            tile.item->SetAngle(0.0f, false);
            tile.item->SetDisabled(true);
            tile.item->SetColor(kGrey, false);
            tile.placed = true;
            play(m_correctSound);
            CheckSolved();
        }
    }
    UpdateHints();
    ++m_hintStage;
}

void Decipher::Solve() {
    // A room without playable text has nothing to solve.
    if (!m_hasText) return;
    LayDownHeldTile();
    ++m_solveCount;
    m_assignments.clear();
    m_reverse.clear();
    // Both maps are rebuilt with the correct pairs, and tile i goes to slot i, its key's place.
    for (const auto& key : m_keys) {
        m_assignments.emplace(key->code, key->letter);
        m_reverse.emplace(key->letter, key->code);
    }
    SyncPlacedCodes();
    // Tiles are not disabled here, but Finish marks the room solved, which stops OnClick from
    // lifting them.
    for (std::size_t i = 0; i < m_tiles.size() && i < m_slots.size(); ++i) {
        KeyItem& tile = *m_tiles[i];
        if (tile.item == nullptr) continue;
        tile.item->SetPos(aVector2{static_cast<float>(m_slots[i].x), static_cast<float>(m_slots[i].y)}, false);
        tile.item->SetAngle(0.0f, false);
        tile.placed = true;
    }
    Finish();
}

// ---- drawing

void Decipher::RenderItems() {
    // The notebook is drawn first, under everything, and left out of the item pass at the end.
    if (m_notebook != nullptr) m_notebook->RenderAt(m_notebook->GetPos(), scaleAlpha(m_notebook->GetColor(), m_alpha));
    const uint32_t start = scaleAlpha(m_colorStart, m_alpha);
    const uint32_t done = scaleAlpha(m_colorDone, m_alpha);
    if (m_fontStart != nullptr) {
        m_fontStart->setAngle(0.0f);
        m_fontStart->setColor(start);
        m_fontStart->setSize(m_size);
        // The key letters and a " _" blank for each slot are drawn in the start font and colour.
        for (const auto& plain : m_keyLetters) m_fontStart->drawText(plain->x, plain->y, plain->letter, kDrawFlags);
        for (const aRect& slot : m_slots) {
            m_fontStart->drawText(static_cast<float>(slot.x), static_cast<float>(slot.y), u" _", kDrawFlags);
        }
    }
    // While dragging, a copy of the held tile at a quarter of the room's alpha shows where it
    // would land.
    if (m_dragging && m_cursorItem != nullptr) {
        const int32_t slot = SlotAt(m_mouseX, m_mouseY);
        if (slot >= 0) {
            const aRect& s = m_slots[static_cast<std::size_t>(slot)];
            m_cursorItem->RenderAt(aVector2{static_cast<float>(s.x), static_cast<float>(s.y)},
                                   scaleAlpha(m_cursorItem->GetColor(), m_alpha * 0.25f), 0.0f);
        }
    }
    if (m_fontDone != nullptr) {
        m_fontDone->setAngle(0.0f);
        m_fontDone->setSize(m_size);
    }
    // The colour goes with each draw: both settings may name one font.
    for (std::size_t i = 0; i < m_letters.size(); ++i) {
        const Letter& letter = *m_letters[i];
        // A message letter tied to key k shows key k's letter in the start font until some code is
        // paired with that letter; it then shows the paired code in the done font. Letters tied to
        // no key keep their own character.
        const int32_t k = m_letterKey[i];
        const float x = static_cast<float>(letter.x), y = static_cast<float>(letter.y);
        const std::u16string* code = k >= 0 ? m_placedCode[static_cast<std::size_t>(k)] : nullptr;
        if (code == nullptr) {
            if (m_fontStart == nullptr) continue;
            m_fontStart->setColor(start);
            m_fontStart->drawText(x, y, k < 0 ? letter.text : m_keys[static_cast<std::size_t>(k)]->letter, kDrawFlags);
        } else if (m_fontDone != nullptr) {
            m_fontDone->setColor(done);
            m_fontDone->drawText(x, y, *code, kDrawFlags);
        }
    }
    // The exception list is rebuilt each frame from the notebook and every pending pick with its
    // shadow item.
    m_renderExcept.clear();
    if (m_notebook != nullptr) m_renderExcept.push_back(m_notebook);
    for (const PendingPick& pick : m_pendingPicks) {
        m_renderExcept.push_back(pick.item);
        if (pick.item != nullptr && pick.item->GetShadowItem() != nullptr) m_renderExcept.push_back(pick.item->GetShadowItem());
    }
    m_items.RenderExcept(m_alpha, m_renderExcept);
}

// ---- saves

aPayloadWriter& Decipher::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    // With layout pending there is no layout to save; loading such a record clears play, and
    // layout follows on the next Enter.
    out.writeFlag(m_layoutPending);
    if (m_layoutPending) return out;
    out.writeFlag(m_solved);
    // The placed flags carry no count; a load reads one flag per tile of its own.
    for (const auto& tile : m_tiles) out.writeFlag(tile->placed);
    // Each slot rectangle goes as four 16-bit values; x and y are written unsigned and read back
    // as signed.
    out.writeUInt(static_cast<uint32_t>(m_slots.size()));
    for (const aRect& s : m_slots) {
        writeU16(out, static_cast<uint16_t>(s.x));
        writeU16(out, static_cast<uint16_t>(s.y));
        writeU16(out, s.width);
        writeU16(out, s.height);
    }
    // Key letter positions and message letter boxes also carry no count; LoadSelf reads them by
    // its own m_keyLetters and m_letters sizes.
    for (const auto& plain : m_keyLetters) {
        out.writeFloat(plain->x);
        out.writeFloat(plain->y);
    }
    for (const auto& letter : m_letters) {
        writeU16(out, static_cast<uint16_t>(letter->x));
        writeU16(out, static_cast<uint16_t>(letter->y));
        writeU16(out, letter->width);
        writeU16(out, letter->height);
    }
    // Both maps are written with their counts, code to letter first, in the order LoadSelf reads
    // them.
    out.writeUInt(static_cast<uint32_t>(m_assignments.size()));
    for (const auto& [code, letter] : m_assignments) {
        out.writeWString(code);
        out.writeWString(letter);
    }
    out.writeUInt(static_cast<uint32_t>(m_reverse.size()));
    for (const auto& [letter, code] : m_reverse) {
        out.writeWString(letter);
        out.writeWString(code);
    }
    out.writeUInt(m_hintStage);
    return out;
}

aPayloadReader& Decipher::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    // The room answers its own clicks, whatever the flag of an older save says.
    m_propertys.showBadClickSigns = false;
    // A failed base read stops here with no puzzle state changed.
    if (!in.ok()) return in;
    // The puzzle's data is read from its own block, which AcceptPuzzleBlock judges as a whole.
    aPayloadReader block = TakePuzzleBlock(in);
    const bool pending = block.readFlag();
    if (pending) {
        // A pending record holds only the flag. If it is accepted, play starts fresh and a tile on
        // the restored cursor becomes held again.
        if (AcceptPuzzleBlock(*this, "Decipher::LoadSelf", block, true)) {
            ClearPlay();
            AdoptCursorTile();
        }
        return in;
    }
    // Everything is read into locals first and applied only after AcceptPuzzleBlock returns true,
    // so a refused block leaves the current state as it was.
    const bool solved = block.readFlag();
    std::vector<bool> placed(m_tiles.size(), false);
    for (std::size_t t = 0; t < placed.size(); ++t) placed[t] = block.readFlag();
    const uint32_t n = block.readCount(8);
    // A slot count that differs from the key count leaves the slots unread and valid false.
    bool valid = block.ok() && n == m_keys.size();
    std::vector<aRect> slots;
    if (valid) {
        slots.resize(n);
        for (aRect& s : slots) {
            s.x = static_cast<int16_t>(readU16(block));
            s.y = static_cast<int16_t>(readU16(block));
            s.width = readU16(block);
            s.height = readU16(block);
        }
    }
    std::vector<std::pair<float, float>> plain(m_keyLetters.size());
    for (auto& [x, y] : plain) {
        x = block.readFloat();
        y = block.readFloat();
        // Key letter positions must be finite numbers.
        valid = valid && AllFinite({x, y});
    }
    std::vector<Letter> letters(m_letters.size());
    for (Letter& l : letters) {
        l.x = static_cast<int16_t>(readU16(block));
        l.y = static_cast<int16_t>(readU16(block));
        l.width = readU16(block);
        l.height = readU16(block);
    }
    // Each saved pair must name a known code and a known letter in its map's order. Example: a
    // code pair whose letter belongs to no key fails isLetter and sets valid false.
    const auto isCode = [this](const std::u16string& s) { return FindKeyByCode(s) != nullptr; };
    const auto isLetter = [this](const std::u16string& s) {
        return std::any_of(m_keys.begin(), m_keys.end(), [&](const auto& k) { return k->letter == s; });
    };
    std::map<std::u16string, std::u16string> assignments, reverse;
    for (int pass = 0; pass < 2 && valid; ++pass) {
        const uint32_t count = block.readCount(4);
        for (uint32_t e = 0; e < count && block.ok(); ++e) {
            std::u16string first = block.readWString();
            std::u16string second = block.readWString();
            if (!block.ok()) break;
            if (pass == 0) {
                valid = valid && isCode(first) && isLetter(second);
                assignments.emplace(std::move(first), std::move(second));
            } else {
                valid = valid && isLetter(first) && isCode(second);
                reverse.emplace(std::move(first), std::move(second));
            }
        }
    }
    const uint32_t hintStage = block.readUInt();
    if (!AcceptPuzzleBlock(*this, "Decipher::LoadSelf", block, valid)) return in;
    m_layoutPending = false;
    m_solved = solved;
    // Only now do the flags, slots, positions and maps replace the room's own, and SyncPlacedCodes
    // rebuilds its pointers into the new reverse map.
    for (std::size_t t = 0; t < placed.size(); ++t) m_tiles[t]->placed = placed[t];
    m_slots = std::move(slots);
    for (std::size_t k = 0; k < plain.size(); ++k) {
        m_keyLetters[k]->x = plain[k].first;
        m_keyLetters[k]->y = plain[k].second;
    }
    for (std::size_t i = 0; i < letters.size(); ++i) {
        m_letters[i]->x = letters[i].x;
        m_letters[i]->y = letters[i].y;
        m_letters[i]->width = letters[i].width;
        m_letters[i]->height = letters[i].height;
    }
    m_assignments = std::move(assignments);
    m_reverse = std::move(reverse);
    SyncPlacedCodes();
    m_hintStage = hintStage;
    // The tiles' texts are not part of the items' saved state.
    for (auto& tile : m_tiles) {
        // Each tile gets its code text from the generated keys again.
        if (tile->item != nullptr) tile->item->SetText(tile->code);
    }
    // Drag state is recovered from the cursor item below rather than read from the record.
    m_dragging = false;
    m_heldTile = nullptr;
    AdoptCursorTile();
    return in;
}

// The save holds neither the dragging flag nor the held tile, while the base record gives the cursor
// item back: a tile's item on the cursor is the held tile again.
void Decipher::AdoptCursorTile() {
    // With nothing on the cursor, no tile is held.
    if (m_cursorItem == nullptr) return;
    for (auto& tile : m_tiles) {
        if (tile->item == nullptr || tile->item != m_cursorItem) continue;
        m_heldTile = tile.get();
        m_dragging = true;
        // A placed tile found on the cursor is unpaired and unplaced, as OnClick does when lifting
        // it.
        if (tile->placed) {
            const auto it = m_assignments.find(tile->code);
            if (it != m_assignments.end()) {
                m_reverse.erase(it->second);
                m_assignments.erase(it);
                SyncPlacedCodes();
            }
            tile->placed = false;
        }
        return;
    }
}
