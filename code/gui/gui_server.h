#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui_event_set.h"
#include "util/a_script_loader.h"
#include "util/a_singleton.h"
#include "util/a_string_less.h"

class aFont;
class aImage;
class aImageManager;
class aInputServer;
class aSound;
class aSoundManager;

namespace GUI {

class MouseCursor;
class PropertySet;
class Region;
class Style;
class Widget;

// The GUI library's one server. It reads ".agui" layout scripts into named fonts, regions, styles,
// mouse cursors and templates and into a widget tree under its root; every frame it turns the
// input server's keys and buttons into widget events (hover, focus, the captured button, key and
// mouse repeat), updates and renders the tree and shows the cursor the hovered widget asks for.
//
// Ownership: the server owns the root, every widget it created from a script (deleted with the
// server unless deleted earlier) and the named objects of its tables. Widgets made by code belong
// to whoever made them.
class Server : public aSingleton<Server>, public aScriptLoader {
public:
    // Section types of layout scripts.
    enum : int32_t {
        SECTION_IGNORED = 0,
        SECTION_FONTLIST = 1,
        SECTION_REGIONLIST = 2,
        SECTION_STYLE = 3,
        SECTION_TEMPLATE = 4,
        SECTION_WIDGET = 5,
        SECTION_CURSOR = 6,
    };

    using Template = std::vector<std::pair<std::string, std::string>>;

    // Either manager may be null: images and sounds are then reported missing.
    Server(aImageManager* images, aSoundManager* sounds);
    ~Server() override;

    Widget* GetRoot() const { return m_root; }

    // Initialise every widget once (root first, then a stack walk), then reset the routing state.
    void InitializeWidgets();
    // Input routing and the tree's update.
    void Update(float seconds);
    // Renders the tree from the root.
    void Render();

    // A widget that cannot take the focus is refused; null clears the focus.
    void SetFocus(Widget* widget);
    Widget* GetFocus() const { return m_focused; }
    // Moves the hover: leave events down the old chain, enter events down the new one, from the
    // first widget the two chains do not share.
    void SetMouseOverWidget(Widget* widget);
    Widget* GetMouseOverWidget() const { return m_hovered; }
    // Shows the named cursor (nothing for an empty or unknown name, or the cursor already shown).
    void SetMouseCursor(std::string_view name);
    MouseCursor* GetShownCursor() const { return m_shownCursor; }
    int32_t GetCapturedButton() const { return m_capturedButton; }

    // Lookups by name without regard to case; missing names are logged and give null.
    aFont* GetFont(std::string_view name) const;
    // Whether the font table lists the name and its font reads; no log for a name it does not list.
    bool HasFont(std::string_view name) const { return m_fonts.find(name) != m_fonts.end() && GetFont(name) != nullptr; }
    Style* GetStyle(std::string_view name) const;
    Region* GetRegion(std::string_view name) const;
    MouseCursor* GetMouseCursor(std::string_view name) const;
    const Template* GetTemplate(std::string_view name) const;
    aImage* GetImage(std::string_view name) const;
    // A new clone of the named sound that the caller gives back with ReleaseSound.
    aSound* NewSound(std::string_view name) const;
    void ReleaseSound(aSound* sound) const;
    aImageManager* GetImageManager() const { return m_images; }
    aSoundManager* GetSoundManager() const { return m_sounds; }

    // Stores every pair of the template into the set, in the template's order.
    // `where` names the text's source in the log lines of refused values (see PropertySet::Set).
    void ApplyTemplate(std::string_view name, PropertySet& set, std::string_view where = {}) const;

    // The character a key types on a US keyboard with the shift and caps lock flags; 0 for none.
    static char16_t KeyToChar(int32_t key, int32_t modifiers);
    // Shift, ctrl and alt from the key states, the lock flags from the keyboard.
    int32_t GetModifierFlags() const;

    // Every widget's destructor calls this: the focus and the hover are dropped, without events,
    // when they are the widget or lie inside it.
    void OnWidgetDestroyed(Widget* widget);

    // Joins the tokens from `first` on with one blank between them.
    static std::string JoinValueTokens(const Tokens& tokens, std::size_t first);

    // The first file of the last layout load (the script or one it includes) that could not be
    // read, with why ("\"<path>\" is UTF-16"); empty when every file was read.
    const std::string& GetUnreadableLayout() const { return m_unreadableLayout; }

protected:
    void OnParseStart(const char* path) override;
    void OnParseFinish(const char* path) override;
    int32_t BeginSection(int32_t parentSection, const Tokens& headerTokens) override;
    void EndSection(int32_t section) override;
    void ParseLine(int32_t section, const Tokens& tokens) override;
    void OnUnreadableFile(const char* path, const char* why) override;

    // The keyboard's caps, scroll and num lock flags (8, 16, 32).
    virtual int32_t GetLockFlags() const;

private:
    template <class T>
    using Table = std::map<std::string, std::unique_ptr<T>, aCaselessLess>;

    int32_t BeginWidgetSection(const Tokens& tokens);
    // "GUI script '<path>', widget '<name>'": where a value of the widget's section comes from.
    std::string WidgetSource(const Widget& widget) const;
    MouseEventArgs MakeMouseArgs(Widget* widget) const;
    KeybEventArgs MakeKeybArgs(Widget* widget, int32_t key) const;
    bool IsButtonDown(int button) const;
    // The focused widget while it is shown and enabled; a hidden or disabled one loses the focus.
    Widget* KeyTarget();
    // A new key press: a hotkey, else the focused widget's key down with the character it typed.
    void PressKey(int32_t key, bool textInput, char16_t character);
    // Font resources: a font read from a description file, and its end.
    static aFont* LoadFont(const std::string& path);
    static void DeleteFont(aFont* font);
    // A listed font: its file, read when the font is first asked for.
    struct ListedFont {
        std::string path;
        aFont* font = nullptr;
        bool read = false;
    };

    // Named objects.
    std::map<std::string, Template, aCaselessLess> m_templates;
    Table<Style> m_styles;
    Table<Region> m_regions;
    mutable std::map<std::string, ListedFont, aCaselessLess> m_fonts;
    Table<MouseCursor> m_cursors;
    std::vector<Widget*> m_parentStack;
    aImageManager* m_images;
    aSoundManager* m_sounds;
    aInputServer* m_input = nullptr;
    int32_t m_autoNameCounter = 0;
    Widget* m_root = nullptr;
    // Widgets made from scripts, deleted with the server.
    std::vector<Widget*> m_scriptWidgets;

    // Parse state.
    std::string m_scriptPath;  // the script being read, for the log lines of refused values
    Widget* m_currentWidget = nullptr;
    Style* m_currentStyle = nullptr;
    Template* m_currentTemplate = nullptr;
    MouseCursor* m_currentCursor = nullptr;

    // Routing state.
    int32_t m_modifiers = 0;
    float m_wheel = 0.0f;
    int32_t m_dx = 0;
    int32_t m_dy = 0;
    int32_t m_repeatKey = -1;
    char16_t m_repeatChar = 0;  // what the repeat key typed when it went down
    // The key of the last press the text input gave, and what it typed.
    int32_t m_lastTypedKey = -1;
    char16_t m_lastTypedChar = 0;
    float m_repeatTimer = 0.0f;
    bool m_repeatStarted = false;
    bool m_repeatFromNow = false;  // the repeat key went down in this update: its time starts now
    bool m_keyHeld[256] = {};
    // The input server's update count at the last update, to see updates that were skipped.
    uint32_t m_inputUpdate = 0;
    bool m_inputSeen = false;
    int32_t m_capturedButton = MOUSE_NONE;
    bool m_cursorShown = true;
    MouseCursor* m_shownCursor = nullptr;
    int32_t m_mouseX = 0;
    int32_t m_mouseY = 0;
    Widget* m_hovered = nullptr;
    Widget* m_focused = nullptr;
    // Hover chains, kept between calls so that moving the hover allocates nothing.
    std::vector<Widget*> m_oldChain;
    std::vector<Widget*> m_newChain;
    // The initialisation walk: its stack and the number of the pass.
    std::vector<Widget*> m_initStack;
    uint32_t m_initPass = 0;
    // Cursor names already reported missing: each is logged once.
    std::set<std::string, aCaselessLess> m_missingCursors;
    std::string m_unreadableLayout;
};

}  // namespace GUI
