#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Rooms/Kit/cItemRefs.h"

class aFont;
class aOptionsFile;
class aSound;
class CRoomBase;
class cRoomValues;
class CSpyItem;

namespace GUI {
struct EventArgs;
}

// One line of text typed from the input server and shown through a text item of the room. With the
// system's text input (a live window) the box takes every key pressed in a frame, in the order they
// were typed, with the characters they typed: "ab", Backspace, "c" in one frame gives "ac". Without it
// (scripted input, replays) it takes every key pressed in the frame by its key state, in key-code
// order, through the US key table. An Enter ends the frame's typing: the room answers the line first,
// and the keys typed after it in that frame follow at the next update. A held key repeats what it
// typed after 0.7 s, then every 0.05 s; the caret blinks in a 1.4 s cycle. A second update on the
// same input takes no key again.
//
// Record: caret character (byte), font size (float), text colour, text item reference, text (narrow),
// caret, last key (32 bits each), blink time, repeat interval, repeat delay (floats), focused, typing
// enabled (bytes), a spare 16-bit value.
class cEditBox {
public:
    using Handler = std::function<bool(const GUI::EventArgs&)>;

    virtual ~cEditBox() = default;

    // Stores the item and takes the font size and colour of its text object; without a text object
    // with a font the box takes no keys and draws no caret (logged once).
    void Bind(CSpyItem* item, aSound* typingSound);
    void SetText(const std::string& text);
    // Shows the box's text on its item again (after something else emptied the item); the caret,
    // the last key and the key timers stay as they are.
    void ShowText() const;
    void Update(float dt);
    void DrawCaret() const;

    virtual void Save(aPayloadWriter& out, const CRoomBase* room = nullptr) const;
    // Sets the loaded text (SetText), then puts back the caret (clamped to the text), the last key and
    // the key timers, so that typing goes on where it stood. A cut record changes nothing.
    virtual void Load(aPayloadReader& in, const cItemRefReader& refs);

    const std::string& GetText() const { return m_text; }
    int32_t GetCaret() const { return m_caretPos; }
    int32_t GetLastKey() const { return m_lastKey; }
    CSpyItem* GetItem() const { return m_item; }
    bool IsFocused() const { return m_focused; }
    void SetFocused(bool focused) { m_focused = focused; }
    bool IsTypingEnabled() const { return m_typingEnabled; }
    void SetTypingEnabled(bool enabled) { m_typingEnabled = enabled; }
    uint16_t GetMaxWidth() const { return m_maxWidth; }
    void SetMaxWidth(uint16_t width) { m_maxWidth = width; }
    void SetEnterHandler(Handler handler) { m_onEnter = std::move(handler); }
    void SetKeyHandler(Handler handler) { m_onKey = std::move(handler); }
    void SetTypingSound(aSound* sound) { m_typingSound = sound; }
    void SetCaretChar(char c) { m_caretChar = c; }
    uint32_t GetCaretColor() const { return m_textColor; }
    void SetCaretColor(uint32_t color) { m_textColor = color; }

    // The character a key gives (keypad keys as the digit row, whatever Num Lock says) under the
    // modifier flags; 0 for none.
    static char16_t KeyChar(int32_t scanCode, int32_t modifiers);

private:
    // A key press and the character it typed (0 for none).
    struct Stroke {
        uint8_t key = 0;
        char16_t character = 0;
    };
    static constexpr int kMaxStrokes = 64;

    // Collects the presses of this input update after the ones an Enter held back; the count.
    int CollectStrokes(Stroke* strokes, int capacity, bool textInput, bool follows) const;
    // What a key does to the text; false when it was Enter (the room was handed the line).
    bool ApplyStroke(const Stroke& stroke, bool& changed);
    // The font of the item's text object, or null.
    aFont* ItemFont() const;
    // False (logged once) when there is no text item with a font.
    bool Usable();

    char m_caretChar = '|';
    float m_fontSize = -1.0f;
    uint32_t m_textColor = 0xFFFFFFFFu;
    CSpyItem* m_item = nullptr;
    std::string m_text;
    int32_t m_caretPos = 0;
    int32_t m_lastKey = -1;
    float m_blinkTime = 0.0f;
    float m_repeatInterval = 0.0f;
    float m_repeatDelay = 0.0f;
    bool m_focused = false;
    bool m_typingEnabled = true;
    uint16_t m_spare = 30;
    uint16_t m_maxWidth = 100;
    aSound* m_typingSound = nullptr;
    Handler m_onEnter;
    Handler m_onKey;
    std::u16string m_wide;  // the text as shown, kept for measuring the caret's place
    bool m_reportedMissing = false;
    char16_t m_repeatChar = 0;      // what the last key typed, for its repeat
    uint32_t m_inputUpdate = 0;     // the input server's update the keys were last taken from
    bool m_inputSeen = false;
    Stroke m_heldBack[kMaxStrokes]; // typed after an Enter in the update m_inputUpdate
    int m_heldBackCount = 0;
};

// The edit boxes of a room (a new box goes to the front) and the one that takes the keys.
//
// Record: every box's record in list order, then the current box's 1-based position (0: none).
class cEditBoxManager {
public:
    virtual ~cEditBoxManager() = default;

    cEditBox& Add(CSpyItem* item, bool resetFirst);
    void SetCurrent(const CSpyItem* item);
    cEditBox* GetCurrent() const { return m_current; }
    void SetEnterHandler(const cEditBox::Handler& handler);
    void SetTypingSound(aSound* sound);
    void Update(float dt);
    void DrawCaret() const;

    virtual void Reset();
    virtual void Save(aPayloadWriter& out, const CRoomBase* room = nullptr) const;
    // Reads into the boxes that exist; creates none.
    virtual void Load(aPayloadReader& in, const cItemRefReader& refs);

    std::list<cEditBox>& GetBoxes() { return m_boxes; }

private:
    std::list<cEditBox> m_boxes;
    cEditBox* m_current = nullptr;
};

// Names of items on the screen and of their twins in the inventory, both ways, from the room's
// "ScreenInventaryPair" section, and two maps of items the room fills.
//
// Record: the two name maps, then the two item maps.
class cScreenInventaryPair {
public:
    virtual ~cScreenInventaryPair() = default;

    // Reads the section "ScreenInventaryPair"; false when the settings have none. Given the room,
    // that is the room's line "<Class>. Room '<name>', no section [ScreenInventaryPair]: the room
    // cannot be played" (the pairs are what the room is played with); without one, a line of its own.
    bool Init(aOptionsFile& reader, const CRoomBase* room = nullptr);
    // Reads the pairs of the reader's current section (the room selected it): each key a screen
    // item, each value the name of the item the player carries in (an item of any room, by its
    // name). A value that names no item is told by the reader and its pair left out (the key is kept
    // in Told()); where the room `needs` the pair (`needed`, null: every pair) the room cannot be
    // played. False when a needed pair was refused.
    bool Init(cRoomValues& values, const std::function<bool(const std::string&)>& needed = nullptr);
    // Whether the pair of that screen name was told as refused at Init.
    bool Told(const std::string& screenName) const { return m_told.count(screenName) != 0; }
    virtual void Save(aPayloadWriter& out, const CRoomBase* room = nullptr) const;
    virtual void Load(aPayloadReader& in, const cItemRefReader& refs);

    // The other name of a pair, empty when the name is not listed; the item the room filled in,
    // null when none.
    std::string GetPairedName(const std::string& screenName) const { return Find(m_screenToInventory, screenName); }
    std::string GetScreenName(const std::string& inventoryName) const { return Find(m_inventoryToScreen, inventoryName); }
    CSpyItem* GetInventoryItem(const std::string& inventoryName) const { return Find(m_inventoryItems, inventoryName); }
    CSpyItem* GetScreenItem(const std::string& screenName) const { return Find(m_screenItems, screenName); }

    std::map<std::string, std::string> m_inventoryToScreen;
    std::map<std::string, std::string> m_screenToInventory;
    std::map<std::string, CSpyItem*> m_screenItems;
    std::map<std::string, CSpyItem*> m_inventoryItems;

private:
    void Add(const std::vector<std::pair<std::string, std::string>>& pairs);

    std::set<std::string> m_told;

    template <class Value>
    static Value Find(const std::map<std::string, Value>& map, const std::string& key) {
        const auto it = map.find(key);
        return it != map.end() ? it->second : Value();
    }
};
