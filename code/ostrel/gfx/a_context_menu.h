#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "gfx/a_gdi.h"

namespace platform {
class TextFont;
}

// A small pop-up menu of the engine, apart from the GUI library: rows of plain, check, radio and
// submenu items and separators, placed at the mouse and kept on screen, with submenus that open
// after the mouse has rested on their row for a moment. All menus share the font "ContextMenuFont".
class aContextMenu {
public:
    enum ItemType { ITEM_PLAIN = 0, ITEM_CHECK = 1, ITEM_RADIO = 2, ITEM_SUBMENU = 3 };
    enum ItemProperty { PROP_ENABLED = 0, PROP_CHECKED = 1, PROP_VALUE = 2 };
    // Update results.
    enum { CHOSEN = 0, CLOSED = 1, NOT_VISIBLE = 2, MOUSE_OVER = 3, MOUSE_OUTSIDE = 4 };

    static constexpr const char* FONT_NAME = "ContextMenuFont";
    static constexpr int FONT_HEIGHT = 16;
    static constexpr float SUBMENU_DELAY = 0.4f;
    static constexpr float MARGIN = 4.0f;

    struct Entry {
        std::u16string text;
        int type = ITEM_PLAIN;
        aContextMenu* submenu = nullptr;  // not owned
    };
    struct Row {
        int32_t id = 0;
        uint8_t enabled = 1;
        uint8_t checked = 0;
        aContextMenu* submenu = nullptr;
        intptr_t value = 0;  // the user's value, pointer-sized
        float y = 0.0f;      // from the menu's top
    };

    aContextMenu();
    ~aContextMenu();
    aContextMenu(const aContextMenu&) = delete;
    aContextMenu& operator=(const aContextMenu&) = delete;

    // The texts by id; rows with separatorId are separators. A 0 x 0 screen is the graphics
    // server's.
    void Init(const std::map<int32_t, std::u16string>& texts, int32_t separatorId, uint32_t screenWidth,
              uint32_t screenHeight);
    void SetItemType(int32_t id, int type);
    void SetSubmenu(int32_t id, aContextMenu* submenu);
    // The rows, in order; a -1 ends the list.
    void SetItems(std::initializer_list<int32_t> ids);
    void SetItems(const std::vector<int32_t>& ids);
    void SetItemState(int32_t id, int property, intptr_t value);
    // Checks the row and unchecks the other rows of its run of radio rows.
    void SelectRadio(int row);

    void Show(float x, float y);
    void ShowAsSubmenu(float x, float y, float parentWidth);
    void Hide();

    int Update(float dt, float mouseX, float mouseY);
    // Draws the menu and its shown submenus.
    void Draw();

    // The deepest shown submenu, or this menu.
    aContextMenu* GetActiveMenu();
    int32_t GetChosenId() const;

    bool IsVisible() const { return m_visible; }
    bool IsSubmenuShown() const { return m_submenuShown; }
    bool IsSubmenu() const { return m_isSubmenu; }
    void SetCloseOnChoice(bool close) { m_closeOnChoice = close; }
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    int GetHoveredRow() const { return m_hoveredRow; }
    int GetOpenRow() const { return m_openRow; }
    const std::vector<Row>& GetRows() const { return m_rows; }
    const Row* FindRow(int32_t id) const;
    const Entry* GetEntry(int32_t id) const;
    static int GetLineHeight() { return FONT_HEIGHT + FONT_HEIGHT / 5; }
    static platform::TextFont* GetFont() { return s_font; }
    static int MeasureText(const std::u16string& text);

    // Colours of the drawing (ARGB).
    uint32_t m_backColor = 0xFFF4F4F4;
    uint32_t m_frameColor = 0xFF707070;
    uint32_t m_textColor = 0xFF000000;
    uint32_t m_disabledColor = 0xFFA0A0A0;
    uint32_t m_hoverColor = 0xFF3070D0;
    uint32_t m_hoverTextColor = 0xFFFFFFFF;

private:
    bool Contains(float mx, float my) const;
    // The selectable row under the mouse: -1 inside on no such row, -2 outside.
    int HitTest(float mx, float my) const;
    bool IsSeparator(const Row& row) const { return row.id == m_separatorId; }
    int LeftButtonState() const;
    void HideOpenSubmenu();

    aGDI m_gdi;
    uint32_t m_screenWidth = 1024;
    uint32_t m_screenHeight = 768;
    int32_t m_separatorId = -1;
    bool m_visible = false;
    bool m_closeOnChoice = true;
    bool m_isSubmenu = false;
    bool m_submenuShown = false;
    float m_delay = SUBMENU_DELAY;
    int32_t m_openRow = -1;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_width = 0.0f;
    float m_height = 0.0f;
    int32_t m_hoveredRow = -1;
    std::map<int32_t, Entry> m_entries;
    std::vector<Row> m_rows;

    static int s_menuCount;
    static platform::TextFont* s_font;
};
