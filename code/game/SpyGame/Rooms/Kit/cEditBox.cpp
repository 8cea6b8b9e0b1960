/*
 * Turns the input server's key presses into edits of a one-line text shown through a room's text
 * item, and keeps a room's edit boxes and its screen-to-inventory name pairs. Each update, the
 * focused box collects the presses of a new input update, either from the system text input or by
 * scanning key states. It applies them one by one to the narrow text and its wide copy, which are
 * edited in step. An Enter hands the line to the room's handler and keeps the remaining presses
 * for the next update. The manager forwards updates and caret drawing to its current box only, and
 * the pair reader fills both name maps from one settings section.
 */
#include "Rooms/Kit/cEditBox.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_application.h"
#include "a_input_server.h"
#include "gfx/a_font.h"
#include "gui_event_set.h"
#include "gui_server.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObjText.h"
#include "sound/a_sound.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_string.h"

namespace {

// CollectStrokes gives these codes no character, so ApplyStroke reaches its switch for them
// instead of inserting text.
constexpr int kRight = 205, kLeft = 203, kHome = 199, kEnd = 207, kBack = 14, kDelete = 211, kEnter = 28,
              kPadEnter = 156;
constexpr float kRepeatDelay = 0.7f;
constexpr float kRepeatInterval = 0.05f;
// The blink time runs up to this value and then wraps to its negative; the caret shows only while
// the time is positive.
constexpr float kBlinkHalf = 0.7f;

// Null when there is no application; the helpers below then report no key state.
const aInputServer* inputServer() { return g_application != nullptr ? g_application->getInputServer() : nullptr; }

int keyState(int code) {
    const aInputServer* input = inputServer();
    return input != nullptr ? input->getKeyState(code) : 0;
}

bool isEditingKey(int code) {
    return code == kRight || code == kLeft || code == kHome || code == kEnd || code == kBack || code == kDelete ||
           code == kEnter || code == kPadEnter;
}

// Three ranges that skip 74 and 78; each code in them has a remapping in KeyChar.
bool isKeypadDigit(int code) { return (code >= 71 && code <= 73) || (code >= 75 && code <= 77) || (code >= 79 && code <= 82); }

int32_t modifierFlags() {
    const GUI::Server* gui = GUI::Server::getSingletonPtr();
    return gui != nullptr ? gui->GetModifierFlags() : 0;
}

// Only ASCII letters, digits, space, hyphen and dot are inserted; any other character stroke is
// swallowed with no change.
bool typeable(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u' ' ||
           c == u'-' || c == u'.';
}

void playOnce(aSound* sound) {
    if (sound != nullptr) sound->play(false, -1.0f, -2.0f);
}

// Low byte first: 0x1234 is written as 0x34 then 0x12, and readU16 puts them back in that order.
void writeU16(aPayloadWriter& out, uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    out.writeBytes(b, 2);
}

uint16_t readU16(aPayloadReader& in) {
    uint8_t b[2] = {};
    in.readBytes(b, 2);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

}  // namespace

// ---- one box ----

char16_t cEditBox::KeyChar(int32_t scanCode, int32_t modifiers) {
    switch (scanCode) {
        case 71: scanCode = 8; break;   // keypad 7
        case 72: scanCode = 9; break;   // keypad 8
        case 73: scanCode = 10; break;  // keypad 9
        case 75: scanCode = 5; break;   // keypad 4
        case 76: scanCode = 6; break;   // keypad 5
        case 77: scanCode = 7; break;   // keypad 6
        case 79: scanCode = 2; break;   // keypad 1
        case 80: scanCode = 3; break;   // keypad 2
        case 81: scanCode = 4; break;   // keypad 3
        case 82: scanCode = 11; break;  // keypad 0
        default: break;
    }
    // Every code not listed above passes unchanged to the GUI server's table.
    return GUI::Server::KeyToChar(scanCode, modifiers);
}

// Null both when there is no item and when the item's object is not a CSpyObjText.
aFont* cEditBox::ItemFont() const {
    if (m_item == nullptr) return nullptr;
    const auto* text = dynamic_cast<const CSpyObjText*>(m_item->GetObject());
    return text != nullptr ? text->GetFont() : nullptr;
}

// Bind and Load clear m_reportedMissing, so the line is logged at most once per binding.
bool cEditBox::Usable() {
    if (ItemFont() != nullptr) return true;
    if (!m_reportedMissing) {
        m_reportedMissing = true;
        log_puts("cEditBox. The box has no text item with a font, it takes no keys");
    }
    return false;
}

void cEditBox::Bind(CSpyItem* item, aSound* typingSound) {
    m_item = item;
    m_typingSound = typingSound;
    m_reportedMissing = false;
    if (item == nullptr) return;
    // The item is shown only if the box is focused at this point; Add focuses the box before
    // binding.
    item->SetVisible(m_focused);
    // Without a font, the stored size and colour keep their previous values, and a size of -1
    // makes DrawCaret use the font's own size.
    if (const aFont* font = ItemFont()) {
        m_fontSize = font->getSize();
        m_textColor = font->getColor();
    }
    const float w = item->GetWidth();
    // Widths outside (0, 65536) count as 0. 25 is then taken off and the result clamped to
    // 0..65535, so a 200-wide item allows insertion while the text measures under 175, and a
    // 20-wide item allows none.
    const int width = w > 0.0f && w < 65536.0f ? static_cast<int>(w) : 0;
    m_maxWidth = static_cast<uint16_t>(std::clamp(width - 25, 0, 0xFFFF));
}

// The caret goes back to the start and the key repeat is disarmed, so a key held across a SetText
// does not keep typing.
void cEditBox::SetText(const std::string& text) {
    m_text = text;
    m_caretPos = 0;
    m_lastKey = -1;
    m_repeatInterval = 0.0f;
    m_repeatDelay = 0.0f;
    m_wide = string_cp1251ToWide(m_text);
    if (m_item != nullptr) m_item->SetText(m_wide);
}

void cEditBox::ShowText() const {
    if (m_item != nullptr) m_item->SetText(m_wide);
}

int cEditBox::CollectStrokes(Stroke* strokes, int capacity, bool textInput, bool follows) const {
    // Update passes a buffer of twice kMaxStrokes, so a full set of held-back strokes plus a full
    // frame of typing both fit.
    static_assert(kMaxStrokes >= platform::InputSnapshot::MAX_TYPED, "a frame's typing fits");
    int n = 0;
    // Held-back strokes are only used when this update directly follows the one they were held in;
    // Update clears them after every new collection either way.
    if (follows) {
        for (int i = 0; i < m_heldBackCount && n < capacity; ++i) strokes[n++] = m_heldBack[i];
    }
    const aInputServer* input = inputServer();
    if (input == nullptr) return n;
    const int32_t modifiers = modifierFlags();
    if (textInput) {
        // The presses and the characters as the system's text input typed them, in their order.
        const platform::TypedChar* typed = input->getTyped();
        const int count = input->getTypedCount();
        for (int i = 0; i < count && n < capacity; ++i) {
            char16_t c = typed[i].character;
            // A keypad digit types its digit whatever Num Lock says.
            if (c == 0 && isKeypadDigit(typed[i].key)) c = KeyChar(typed[i].key, modifiers);
            strokes[n++] = Stroke{typed[i].key, c};
        }
        return n;
    }
    for (int code = 0; code < aInputServer::KEY_COUNT && n < capacity; ++code) {
        // Only the PRESSED state counts, so a key still held from an earlier frame is left to the
        // repeat in Update.
        if (input->getKeyState(code) != A_INPUT_PRESSED) continue;
        strokes[n++] = Stroke{static_cast<uint8_t>(code), isEditingKey(code) ? u'\0' : KeyChar(code, modifiers)};
    }
    return n;
}

bool cEditBox::ApplyStroke(const Stroke& stroke, bool& changed) {
    const int32_t length = static_cast<int32_t>(m_text.size());
    // The caret is clamped on every stroke because edits and loads can leave it past the end; at
    // indexes both strings.
    m_caretPos = std::clamp(m_caretPos, 0, length);
    const auto at = static_cast<std::size_t>(m_caretPos);
    if (stroke.character != 0) {
        if (!typeable(stroke.character)) return true;
        const aFont* font = ItemFont();
        // The width is measured before inserting, so the last accepted character can push the text
        // past m_maxWidth.
        if (font != nullptr && font->getTextSize(m_wide).x < static_cast<float>(m_maxWidth)) {
            // typeable has let through only ASCII, so the character fits in one narrow char.
            m_text.insert(at, 1, static_cast<char>(stroke.character));
            m_wide.insert(std::min(at, m_wide.size()), 1, stroke.character);
            ++m_caretPos;
            changed = true;
        }
        return true;
    }
    switch (stroke.key) {
        case kRight: m_caretPos = std::min(m_caretPos + 1, length); break;
        case kLeft: m_caretPos = std::max(m_caretPos - 1, 0); break;
        case kHome: m_caretPos = 0; break;
        case kEnd: m_caretPos = length; break;
        case kBack:
            if (m_caretPos > 0) {
                // Backspace removes the character before the caret and moves the caret left;
                // Delete removes the one at the caret and leaves it in place.
                m_text.erase(at - 1, 1);
                if (at - 1 < m_wide.size()) m_wide.erase(at - 1, 1);
                --m_caretPos;
                changed = true;
            }
            break;
        case kDelete:
            if (m_caretPos < length) {
                m_text.erase(at, 1);
                if (at < m_wide.size()) m_wide.erase(at, 1);
                changed = true;
            }
            break;
        case kEnter:
        case kPadEnter:
            // Without an Enter handler, Enter changes nothing and the following strokes are
            // applied as usual.
            if (m_onEnter) {
                // The room sees the line as typed up to here.
                if (changed) m_item->SetText(m_wide);
                // changed stays true, so Update sets the text again and plays the typing sound
                // after the handler returns.
                GUI::EventArgs args;
                m_onEnter(args);
                return false;
            }
            break;
        default: break;
    }
    return true;
}

void cEditBox::Update(float dt) {
    // Unfocused or unusable boxes return before reading the update counter, so they mark no input
    // update as seen.
    if (!m_focused || !Usable()) return;
    const aInputServer* input = inputServer();
    // Keys are taken once from each update of the input server; what an Enter held back is typed
    // at the update right after its own.
    bool fresh = false, follows = false;
    if (input != nullptr) {
        const uint32_t count = input->getUpdateCount();
        // For example, strokes held back at update 41 are typed at 42 (follows), but are dropped
        // if the next call sees 43. Unsigned subtraction keeps the step of one correct across a
        // counter wrap.
        fresh = !m_inputSeen || count != m_inputUpdate;
        follows = fresh && m_inputSeen && count - m_inputUpdate == 1;
        m_inputUpdate = count;
        m_inputSeen = true;
    }

    bool changed = false;
    // Releasing the repeating key disarms its repeat before any new strokes are taken.
    if (m_lastKey >= 0 && keyState(m_lastKey) == A_INPUT_RELEASED) {
        m_repeatDelay = 0.0f;
        m_lastKey = -1;
    }
    m_blinkTime += dt;
    if (m_blinkTime > kBlinkHalf) m_blinkTime = -kBlinkHalf;
    if (m_repeatInterval > 0.0f) m_repeatInterval -= dt;
    if (m_repeatDelay > 0.0f) m_repeatDelay -= dt;

    const bool textInput = input != nullptr && input->hasTextInput();
    Stroke strokes[2 * kMaxStrokes];
    // A second call on the same input update collects nothing, so no key is applied twice.
    const int count = fresh ? CollectStrokes(strokes, 2 * kMaxStrokes, textInput, follows) : 0;
    if (fresh) m_heldBackCount = 0;
    for (int i = 0; i < count; ++i) {
        const Stroke& stroke = strokes[i];
        // Each stroke restarts the blink and arms the repeat with the full delay, so only the
        // frame's last key can repeat.
        m_blinkTime = 0.0f;
        m_lastKey = stroke.key;
        m_repeatChar = stroke.character;
        m_repeatDelay = kRepeatDelay;
        // With typing disabled, each stroke only fires the key handler and the text stays
        // unchanged.
        if (!m_typingEnabled) {
            if (m_onKey) {
                GUI::EventArgs args;
                m_onKey(args);
            }
            continue;
        }
        if (!ApplyStroke(stroke, changed)) {
            // The rest waits for the next update: the room answers the line first.
            for (int j = i + 1; j < count && m_heldBackCount < kMaxStrokes; ++j) m_heldBack[m_heldBackCount++] = strokes[j];
            // At most kMaxStrokes strokes after the Enter are kept; any beyond that are lost.
            break;
        }
    }
    // The repeat runs only on a new update that brought no presses, so its rate is also bounded by
    // how often the input server updates.
    if (count == 0 && fresh && m_lastKey >= 0 && keyState(m_lastKey) == A_INPUT_HELD && m_repeatInterval <= 0.0f &&
        m_repeatDelay <= 0.0f) {
        // The held key repeats: what it typed with the text input, else its key.
        m_repeatInterval = kRepeatInterval;
        m_blinkTime = 0.0f;
        if (m_typingEnabled) {
            // With text input, the stored character is repeated; otherwise the key is looked up
            // again with the current modifiers. A repeated Enter calls the handler again, and its
            // false result holds nothing back here.
            const char16_t c = textInput ? m_repeatChar : (isEditingKey(m_lastKey) ? u'\0' : KeyChar(m_lastKey, modifierFlags()));
            ApplyStroke(Stroke{static_cast<uint8_t>(m_lastKey), c}, changed);
        } else if (m_onKey) {
            GUI::EventArgs args;
            m_onKey(args);
        }
    }
    // The item is updated and the sound played once per update, however many characters changed.
    if (changed) {
        m_item->SetText(m_wide);
        playOnce(m_typingSound);
    }
}

void cEditBox::DrawCaret() const {
    if (!m_focused || m_caretPos < 0 || !(m_blinkTime > 0.0f)) return;
    aFont* font = ItemFont();
    if (font == nullptr) return;
    // The font belongs to the item's text object, so its colour and size are put back after the
    // caret is drawn.
    const uint32_t oldColor = font->getColor();
    const float oldSize = font->getSize();
    const aVector2 pos = m_item->GetPos();
    // The caret's x is the item's x plus the measured width of the text before the caret.
    const std::size_t upTo = std::min(static_cast<std::size_t>(m_caretPos), m_wide.size());
    const float x = pos.x + font->getTextSize(std::u16string_view(m_wide).substr(0, upTo)).x;
    const aVector2 zoom = m_item->GetZoom();
    // The size is the mean zoom times the stored size (or the font's current size when -1) times
    // 0.5555555; zoom 1,1 and size 18 give about 20.
    const float s = (zoom.x + zoom.y) * 0.5555555f * (m_fontSize == -1.0f ? oldSize : m_fontSize);
    font->setColor(m_textColor);
    font->setSize(s);
    // Going through unsigned char keeps caret bytes above 127 from sign-extending into large code
    // units.
    const char16_t caret[1] = {static_cast<char16_t>(static_cast<unsigned char>(m_caretChar))};
    const float glyphHeight = static_cast<float>(font->getCharRect(caret[0]).height);
    // The caret moves up by half the glyph height per unit of size change; height 10 and sizes 20
    // against 18 give 10 up.
    const float y = pos.y - glyphHeight * (s - oldSize) * 0.5f;
    font->drawText(x, y, std::u16string_view(caret, 1), aFont::SNAP);
    font->setColor(oldColor);
    font->setSize(oldSize);
}

// The order here is the record order that Load reads; the width limit, handlers, sound and
// held-back strokes are not written.
void cEditBox::Save(aPayloadWriter& out, const CRoomBase*) const {
    out.writeByte(static_cast<uint8_t>(m_caretChar));
    out.writeFloat(m_fontSize);
    out.writeUInt(m_textColor);
    itemrefs::WriteItemRef(out, m_item);
    out.writeString(m_text);
    out.writeInt(m_caretPos);
    out.writeInt(m_lastKey);
    out.writeFloat(m_blinkTime);
    out.writeFloat(m_repeatInterval);
    out.writeFloat(m_repeatDelay);
    out.writeFlag(m_focused);
    out.writeFlag(m_typingEnabled);
    writeU16(out, m_spare);
}

// Every field is read into locals first, so a cut record leaves the box as it was.
void cEditBox::Load(aPayloadReader& in, const cItemRefReader& refs) {
    const char caretChar = static_cast<char>(in.readByte());
    const float fontSize = in.readFloat();
    const uint32_t color = in.readUInt();
    CSpyItem* item = refs.ReadItemRef(in);
    std::string text = in.readString();
    const int32_t caret = in.readInt();
    const int32_t lastKey = in.readInt();
    const float blink = in.readFloat();
    const float interval = in.readFloat();
    const float delay = in.readFloat();
    const bool focused = in.readFlag();
    const bool typing = in.readFlag();
    const uint16_t spare = readU16(in);
    if (!in.ok()) {
        log_puts("cEditBox::Load(). Record cut short");
        return;
    }
    m_caretChar = caretChar;
    m_fontSize = fontSize;
    m_textColor = color;
    m_item = item;
    m_reportedMissing = false;
    // Held-back strokes and the repeat character are not in the record and start empty.
    m_heldBackCount = 0;
    m_repeatChar = 0;
    m_focused = focused;
    m_typingEnabled = typing;
    m_spare = spare;
    SetText(text);
    // Typing goes on where it stood: the caret (kept inside the text), the key last taken (one the
    // input server has, else none) and the key timers come back after the text.
    m_caretPos = std::clamp(caret, 0, static_cast<int32_t>(m_text.size()));
    // Out-of-range codes become -1, so keyState is never asked about a key the server does not
    // have.
    m_lastKey = lastKey >= 0 && lastKey < aInputServer::KEY_COUNT ? lastKey : -1;
    m_blinkTime = std::isfinite(blink) ? blink : 0.0f;
    m_repeatInterval = std::isfinite(interval) ? interval : 0.0f;
    m_repeatDelay = std::isfinite(delay) ? delay : 0.0f;
}

// ---- the boxes of a room ----

cEditBox& cEditBoxManager::Add(CSpyItem* item, bool resetFirst) {
    // The new box goes to the front, so the list positions of older boxes shift by one; std::list
    // keeps references to them and m_current valid.
    if (resetFirst && item != nullptr) item->Reset();
    m_boxes.emplace_front();
    cEditBox& box = m_boxes.front();
    box.SetFocused(true);
    box.Bind(item, nullptr);
    if (item != nullptr) item->SetVisible(true);
    return box;
}

// The first box with that item becomes current; when none matches, the current box stays as it
// was.
void cEditBoxManager::SetCurrent(const CSpyItem* item) {
    for (cEditBox& box : m_boxes) {
        if (box.GetItem() == item) {
            m_current = &box;
            return;
        }
    }
}

// This reaches existing boxes only; boxes added later get no handler or sound from it.
void cEditBoxManager::SetEnterHandler(const cEditBox::Handler& handler) {
    for (cEditBox& box : m_boxes) box.SetEnterHandler(handler);
}

void cEditBoxManager::SetTypingSound(aSound* sound) {
    for (cEditBox& box : m_boxes) box.SetTypingSound(sound);
}

void cEditBoxManager::Update(float dt) {
    if (m_current != nullptr) m_current->Update(dt);
}

void cEditBoxManager::DrawCaret() const {
    if (m_current != nullptr) m_current->DrawCaret();
}

// SetText also resets each box's caret and key repeat; focus and typing flags are kept.
void cEditBoxManager::Reset() {
    m_current = nullptr;
    for (cEditBox& box : m_boxes) box.SetText("");
}

void cEditBoxManager::Save(aPayloadWriter& out, const CRoomBase* room) const {
    // Positions count from 1 so that 0 can mean no current box; with the third box current, 3 is
    // written.
    uint32_t current = 0, n = 0;
    for (const cEditBox& box : m_boxes) {
        ++n;
        box.Save(out, room);
        if (&box == m_current) current = n;
    }
    out.writeUInt(current);
}

void cEditBoxManager::Load(aPayloadReader& in, const cItemRefReader& refs) {
    // One record is read per existing box, so the list must hold as many boxes as when it was
    // saved; a position past the list leaves no current box.
    for (cEditBox& box : m_boxes) box.Load(in, refs);
    const uint32_t current = in.readUInt();
    m_current = nullptr;
    if (!in.ok() || current == 0) return;
    uint32_t n = 0;
    for (cEditBox& box : m_boxes) {
        if (++n == current) m_current = &box;
    }
}

// ---- screen and inventory names ----

bool cScreenInventaryPair::Init(aOptionsFile& reader, const CRoomBase* room) {
    // With a room, the room's values reader checks the section and logs its own line; a missing
    // section stops before any pair is read.
    if (room != nullptr) {
        cRoomValues values(*room, reader);
        return values.Content("ScreenInventaryPair") && Init(values);
    }
    // Without a room there is no room to tell of: the pairs are taken as they are.
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!cRoomValues::SectionAsItIs(reader, "ScreenInventaryPair", pairs)) {
        log_puts("cScreenInventaryPair. No section [ScreenInventaryPair]: no screen and inventory pairs");
        return false;
    }
    Add(pairs);
    return true;
}

// An empty value puts the key in m_told and skips the pair. For example, with a needed key A and
// an optional key B, B empty gives true and A empty gives false.
bool cScreenInventaryPair::Init(cRoomValues& values, const std::function<bool(const std::string&)>& needed) {
    // The reader tells a pair given no value, or naming no item, once, and the pair is left out.
    std::vector<std::pair<std::string, std::string>> pairs;
    m_told.clear();
    bool whole = true;
    for (const std::string& key : values.Keys()) {
        const bool need = !needed || needed(key);
        std::string value = values.ItemByName(key.c_str(), "", need ? Need::Content : Need::Optional);
        if (value.empty()) {
            m_told.insert(key);
            whole = whole && !need;
            continue;
        }
        pairs.emplace_back(key, std::move(value));
    }
    Add(pairs);
    return whole;
}

// The maps are not cleared, so repeated calls add to them. A repeated name overwrites its entry,
// so pairs (a,x) and (b,x) leave two screen entries but one inventory entry, and the size check
// logs it.
void cScreenInventaryPair::Add(const std::vector<std::pair<std::string, std::string>>& pairs) {
    for (const auto& [key, value] : pairs) {
        m_inventoryToScreen[value] = key;
        m_screenToInventory[key] = value;
    }
    if (m_inventoryToScreen.size() != m_screenToInventory.size()) {
        log_puts("cScreenInventaryPair. identical names in screen or inventary!");
    }
}

// The item maps are written as item references and read back through refs, in the same order as
// here.
void cScreenInventaryPair::Save(aPayloadWriter& out, const CRoomBase*) const {
    itemrefs::WriteNameMap(out, m_inventoryToScreen);
    itemrefs::WriteNameMap(out, m_screenToInventory);
    itemrefs::WriteItemMap(out, m_screenItems);
    itemrefs::WriteItemMap(out, m_inventoryItems);
}

void cScreenInventaryPair::Load(aPayloadReader& in, const cItemRefReader& refs) {
    refs.ReadNameMap(in, m_inventoryToScreen);
    refs.ReadNameMap(in, m_screenToInventory);
    refs.ReadItemMap(in, m_screenItems);
    refs.ReadItemMap(in, m_inventoryItems);
}
