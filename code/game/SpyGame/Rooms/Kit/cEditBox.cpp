#include "Rooms/Kit/cEditBox.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

constexpr int kRight = 205, kLeft = 203, kHome = 199, kEnd = 207, kBack = 14, kDelete = 211, kEnter = 28,
              kPadEnter = 156;
constexpr float kRepeatDelay = 0.7f;
constexpr float kRepeatInterval = 0.05f;
constexpr float kBlinkHalf = 0.7f;

int keyState(int code) {
    const aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr;
    return input != nullptr ? input->getKeyState(code) : 0;
}

int32_t modifierFlags() {
    const GUI::Server* gui = GUI::Server::getSingletonPtr();
    return gui != nullptr ? gui->GetModifierFlags() : 0;
}

bool typeable(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u' ' ||
           c == u'-' || c == u'.';
}

void playOnce(aSound* sound) {
    if (sound != nullptr) sound->play(false, -1.0f, -2.0f);
}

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
    return GUI::Server::KeyToChar(scanCode, modifiers);
}

aFont* cEditBox::ItemFont() const {
    if (m_item == nullptr) return nullptr;
    const auto* text = dynamic_cast<const CSpyObjText*>(m_item->GetObject());
    return text != nullptr ? text->GetFont() : nullptr;
}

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
    item->SetVisible(m_focused);
    if (const aFont* font = ItemFont()) {
        m_fontSize = font->getSize();
        m_textColor = font->getColor();
    }
    const float w = item->GetWidth();
    const int width = w > 0.0f && w < 65536.0f ? static_cast<int>(w) : 0;
    m_maxWidth = static_cast<uint16_t>(std::clamp(width - 25, 0, 0xFFFF));
}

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

bool cEditBox::AcceptKey(int32_t code) {
    const int state = keyState(code);
    if (state == 2) {
        m_repeatDelay = kRepeatDelay;
    } else if (state == 3 && code == m_lastKey && m_repeatInterval <= 0.0f && m_repeatDelay <= 0.0f) {
        m_repeatInterval = kRepeatInterval;
    } else {
        return false;
    }
    m_blinkTime = 0.0f;
    m_lastKey = code;
    if (m_typingEnabled) return true;
    if (m_onKey) {
        GUI::EventArgs args;
        m_onKey(args);
    }
    return false;
}

void cEditBox::Update(float dt) {
    if (!m_focused || !Usable()) return;
    bool changed = false;
    if (m_lastKey >= 0 && keyState(m_lastKey) == 1) {
        m_repeatDelay = 0.0f;
        m_lastKey = -1;
    }
    m_blinkTime += dt;
    if (m_blinkTime > kBlinkHalf) m_blinkTime = -kBlinkHalf;
    if (m_repeatInterval > 0.0f) m_repeatInterval -= dt;
    if (m_repeatDelay > 0.0f) m_repeatDelay -= dt;

    const int32_t length = static_cast<int32_t>(m_text.size());
    m_caretPos = std::clamp(m_caretPos, 0, length);
    if (AcceptKey(kRight)) {
        m_caretPos = std::min(m_caretPos + 1, length);
    } else if (AcceptKey(kLeft)) {
        m_caretPos = std::max(m_caretPos - 1, 0);
    } else if (AcceptKey(kHome)) {
        m_caretPos = 0;
    } else if (AcceptKey(kEnd)) {
        m_caretPos = length;
    } else if (AcceptKey(kBack)) {
        if (m_caretPos > 0) {
            m_text.erase(static_cast<std::size_t>(m_caretPos - 1), 1);
            --m_caretPos;
            changed = true;
        }
    } else if (AcceptKey(kDelete)) {
        if (m_caretPos < length) {
            m_text.erase(static_cast<std::size_t>(m_caretPos), 1);
            changed = true;
        }
    } else if (AcceptKey(kEnter) || AcceptKey(kPadEnter)) {
        if (m_onEnter) {
            GUI::EventArgs args;
            m_onEnter(args);
        }
    } else {
        const int32_t modifiers = modifierFlags();
        for (int32_t code = 0; code <= 254; ++code) {
            if (!AcceptKey(code)) continue;
            const char16_t c = KeyChar(code, modifiers);
            if (!typeable(c)) continue;
            const aFont* font = ItemFont();
            if (font->getTextSize(m_wide).x < static_cast<float>(m_maxWidth)) {
                m_text.insert(static_cast<std::size_t>(m_caretPos), 1, static_cast<char>(c));
                ++m_caretPos;
                changed = true;
            }
            break;
        }
    }
    if (changed) {
        m_wide = string_cp1251ToWide(m_text);
        m_item->SetText(m_wide);
        playOnce(m_typingSound);
    }
}

void cEditBox::DrawCaret() const {
    if (!m_focused || m_caretPos < 0 || !(m_blinkTime > 0.0f)) return;
    aFont* font = ItemFont();
    if (font == nullptr) return;
    const uint32_t oldColor = font->getColor();
    const float oldSize = font->getSize();
    const aVector2 pos = m_item->GetPos();
    const std::size_t upTo = std::min(static_cast<std::size_t>(m_caretPos), m_wide.size());
    const float x = pos.x + font->getTextSize(std::u16string_view(m_wide).substr(0, upTo)).x;
    const aVector2 zoom = m_item->GetZoom();
    const float s = (zoom.x + zoom.y) * 0.5555555f * (m_fontSize == -1.0f ? oldSize : m_fontSize);
    font->setColor(m_textColor);
    font->setSize(s);
    const char16_t caret[1] = {static_cast<char16_t>(static_cast<unsigned char>(m_caretChar))};
    const float glyphHeight = static_cast<float>(font->getCharRect(caret[0]).height);
    const float y = pos.y - glyphHeight * (s - oldSize) * 0.5f;
    font->drawText(x, y, std::u16string_view(caret, 1), aFont::SNAP);
    font->setColor(oldColor);
    font->setSize(oldSize);
}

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
    m_focused = focused;
    m_typingEnabled = typing;
    m_spare = spare;
    SetText(text);
    // Typing goes on where it stood: the caret (kept inside the text), the key last taken (one the
    // input server has, else none) and the key timers come back after the text.
    m_caretPos = std::clamp(caret, 0, static_cast<int32_t>(m_text.size()));
    m_lastKey = lastKey >= 0 && lastKey < aInputServer::KEY_COUNT ? lastKey : -1;
    m_blinkTime = std::isfinite(blink) ? blink : 0.0f;
    m_repeatInterval = std::isfinite(interval) ? interval : 0.0f;
    m_repeatDelay = std::isfinite(delay) ? delay : 0.0f;
}

// ---- the boxes of a room ----

cEditBox& cEditBoxManager::Add(CSpyItem* item, bool resetFirst) {
    if (resetFirst && item != nullptr) item->Reset();
    m_boxes.emplace_front();
    cEditBox& box = m_boxes.front();
    box.SetFocused(true);
    box.Bind(item, nullptr);
    if (item != nullptr) item->SetVisible(true);
    return box;
}

void cEditBoxManager::SetCurrent(const CSpyItem* item) {
    for (cEditBox& box : m_boxes) {
        if (box.GetItem() == item) {
            m_current = &box;
            return;
        }
    }
}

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

void cEditBoxManager::Reset() {
    m_current = nullptr;
    for (cEditBox& box : m_boxes) box.SetText("");
}

void cEditBoxManager::Save(aPayloadWriter& out, const CRoomBase* room) const {
    uint32_t current = 0, n = 0;
    for (const cEditBox& box : m_boxes) {
        ++n;
        box.Save(out, room);
        if (&box == m_current) current = n;
    }
    out.writeUInt(current);
}

void cEditBoxManager::Load(aPayloadReader& in, const cItemRefReader& refs) {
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

void cScreenInventaryPair::Init(aOptionsFile& reader) {
    if (!reader.selectSection("ScreenInventaryPair")) {
        log_puts("cScreenInventaryPair. faild init!");
        return;
    }
    for (bool more = reader.firstKey(); more && !reader.isKeyEnd(); more = reader.nextKey()) {
        const std::string key = reader.getKeyName();
        const std::string value = reader.getKeyValue();
        m_inventoryToScreen[value] = key;
        m_screenToInventory[key] = value;
    }
    if (m_inventoryToScreen.size() != m_screenToInventory.size()) {
        log_puts("cScreenInventaryPair. identical names in screen or inventary!");
    }
}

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
