/*
 * Implements a self-drawn pop-up menu. Init stores texts by id and the item-type calls mark
 * entries; SetItems lays out the rows top to bottom and sizes the menu; Show places it. Each
 * frame, Update follows the mouse and the left button, and Draw paints the result. Entries are
 * kept per id and rows per position, so state such as enabled, checked and value lives on the row.
 * Submenus are other menus that are not owned; a parent forwards Update and Draw to its shown
 * submenu. A static count of live menus governs the one shared font.
 */
#include "gfx/a_context_menu.h"

#include "a_application.h"
#include "a_input_server.h"
#include "gfx/a_graphserver.h"
#include "util/a_log.h"

// The count of live menus: the font is created when it goes from 0 to 1 and deleted when it falls
// back to 0.
int aContextMenu::s_menuCount = 0;
platform::TextFont* aContextMenu::s_font = nullptr;

namespace {

// The code handed to the input server's getState for the button that picks rows and dismisses the
// menu.
constexpr int kLeftButton = 292;

// Null when either the application or its graphics server is missing, so callers need only one
// check.
aGraphServer* graphServer() { return g_application != nullptr ? g_application->getGraphServer() : nullptr; }

}  // namespace

// Without a graphics server, the 1024 x 768 defaults of the fields stay in place.
aContextMenu::aContextMenu() {
    if (aGraphServer* server = graphServer()) {
        m_screenWidth = static_cast<uint32_t>(server->getWidth());
        m_screenHeight = static_cast<uint32_t>(server->getHeight());
    }
    // Only the first live menu checks the servers and creates the font. If the application is
    // missing at that moment, no font is made, and later menus will not try again while this one
    // lives.
    if (s_menuCount++ > 0) {
        return;
    }
    if (g_application == nullptr) {
        log_puts("aContextMenu. Error, aApplication object not created!");
        return;
    }
    aGraphServer* server = g_application->getGraphServer();
    if (server == nullptr) {
        log_puts("aContextMenu. Error, aGraphServer object not created!");
    }
    if (g_application->getInputServer() == nullptr) {
        log_puts("aContextMenu. Error, aInputServer object not created!");
    }
    if (server != nullptr) {
        aFontDesc desc;
        desc.height = FONT_HEIGHT;
        desc.weight = 400;
        desc.charSet = 0;
        desc.faceName = "Arial";
        // createFont fills s_font. When it stays null, MeasureText estimates widths and Draw skips
        // the row texts.
        server->createFont(FONT_NAME, desc, &s_font);
    }
}

aContextMenu::~aContextMenu() {
    // Only the last destructor removes the shared font by name and clears the static pointer.
    if (--s_menuCount > 0) {
        return;
    }
    if (aGraphServer* server = graphServer()) {
        server->deleteFont(FONT_NAME);
    }
    s_font = nullptr;
}

int aContextMenu::MeasureText(const std::u16string& text) {
    if (s_font != nullptr) {
        return s_font->measure(text.data(), text.size());
    }
    // No font to ask: an average glyph of half the height.
    return static_cast<int>(text.size()) * (FONT_HEIGHT / 2);
}

void aContextMenu::Init(const std::map<int32_t, std::u16string>& texts, int32_t separatorId, uint32_t screenWidth,
                        uint32_t screenHeight) {
    // Rebuilding the entries drops any types and submenus set earlier, so SetItemType and
    // SetSubmenu must follow Init.
    m_entries.clear();
    for (const auto& [id, text] : texts) {
        Entry entry;
        entry.text = text;
        m_entries[id] = entry;
    }
    m_separatorId = separatorId;
    // Only a size of both zeros means "ask the graphics server"; a single zero is taken as given.
    if (screenWidth == 0 && screenHeight == 0) {
        if (aGraphServer* server = graphServer()) {
            screenWidth = static_cast<uint32_t>(server->getWidth());
            screenHeight = static_cast<uint32_t>(server->getHeight());
        } else {
            screenWidth = m_screenWidth;
            screenHeight = m_screenHeight;
        }
    }
    m_screenWidth = screenWidth;
    m_screenHeight = screenHeight;
}

// Indexing with an id that Init never saw creates an entry with empty text.
void aContextMenu::SetItemType(int32_t id, int type) { m_entries[id].type = type; }

void aContextMenu::SetSubmenu(int32_t id, aContextMenu* submenu) {
    Entry& entry = m_entries[id];
    entry.type = ITEM_SUBMENU;
    entry.submenu = submenu;
}

const aContextMenu::Entry* aContextMenu::GetEntry(int32_t id) const {
    const auto it = m_entries.find(id);
    return it != m_entries.end() ? &it->second : nullptr;
}

const aContextMenu::Row* aContextMenu::FindRow(int32_t id) const {
    for (const Row& row : m_rows) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

void aContextMenu::SetItems(std::initializer_list<int32_t> ids) { SetItems(std::vector<int32_t>(ids)); }

void aContextMenu::SetItems(const std::vector<int32_t>& ids) {
    // Row indexes change here, so the hovered row, the open row and the shown submenu are all
    // reset.
    m_rows.clear();
    m_hoveredRow = -1;
    m_openRow = -1;
    m_submenuShown = false;
    float y = MARGIN;
    const std::u16string* longest = nullptr;
    for (int32_t id : ids) {
        // A -1 ends the list early and later ids are ignored; an empty list gives a menu made only
        // of its two margins.
        if (id == -1) {
            break;
        }
        const Entry* entry = GetEntry(id);
        // The width is taken from the entry with the most characters, which is measured once after
        // the loop.
        if (entry != nullptr && (longest == nullptr || entry->text.size() > longest->size())) {
            longest = &entry->text;
        }
        Row row;
        row.id = id;
        // The row copies the submenu pointer now, so a SetSubmenu made after SetItems does not
        // reach rows that already exist.
        row.submenu = entry != nullptr ? entry->submenu : nullptr;
        row.y = y;
        m_rows.push_back(row);
        // A separator takes int(16 * 0.6) = 9 pixels, and any other row takes the line height of
        // 16 + 3 = 19.
        y += id == m_separatorId ? static_cast<float>(static_cast<int>(FONT_HEIGHT * 0.6f))
                                 : static_cast<float>(GetLineHeight());
    }
    m_height = y + MARGIN;
    // This leaves room for the mark column on the left and the submenu arrow on the right; text 80
    // pixels wide gives 80 + 32 + 8 = 120.
    m_width = static_cast<float>((longest != nullptr ? MeasureText(*longest) : 0) + FONT_HEIGHT * 2 + 8);
}

void aContextMenu::SetItemState(int32_t id, int property, intptr_t value) {
    // Every row carrying the id is changed, since the same id may be listed more than once.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        if (row.id != id) {
            continue;
        }
        switch (property) {
            case PROP_ENABLED:
                row.enabled = value != 0 ? 1 : 0;
                break;
            case PROP_CHECKED: {
                const Entry* entry = GetEntry(id);
                // Checking a radio row goes through SelectRadio, so the other rows of its run are
                // unchecked; unchecking just clears this row.
                if (value != 0 && entry != nullptr && entry->type == ITEM_RADIO) {
                    SelectRadio(static_cast<int>(i));
                } else {
                    row.checked = value != 0 ? 1 : 0;
                }
                break;
            }
            case PROP_VALUE:
                row.value = value;
                break;
            default:
                break;
        }
    }
}

// Walks back to the start of the block of radio rows around the row, then clears forward until a
// row is not a radio row.
void aContextMenu::SelectRadio(int row) {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) {
        return;
    }
    auto isRadio = [this](int i) {
        const Entry* entry = GetEntry(m_rows[static_cast<std::size_t>(i)].id);
        return entry != nullptr && entry->type == ITEM_RADIO;
    };
    int first = row;
    while (first > 0 && isRadio(first - 1)) {
        --first;
    }
    // The i == row test keeps the loop going at the chosen row itself, even when that row is not a
    // radio entry.
    for (int i = first; i < static_cast<int>(m_rows.size()) && (i == row || isRadio(i)); ++i) {
        m_rows[static_cast<std::size_t>(i)].checked = 0;
    }
    m_rows[static_cast<std::size_t>(row)].checked = 1;
}

void aContextMenu::Show(float x, float y) {
    m_isSubmenu = false;
    m_x = x;
    m_y = y;
    // If the menu would pass the screen edge, it opens to the left of or above the point; with x =
    // 1000, width 120 and a screen 1024 wide, x becomes 880.
    if (m_x + m_width > static_cast<float>(m_screenWidth)) {
        m_x -= m_width;
    }
    if (m_y + m_height > static_cast<float>(m_screenHeight)) {
        m_y -= m_height;
    }
    m_submenuShown = false;
    // Restarting the delay means a submenu opens only after the mouse has rested on its row for a
    // full SUBMENU_DELAY.
    m_delay = SUBMENU_DELAY;
    m_openRow = -1;
    m_hoveredRow = -1;
    m_visible = true;
}

void aContextMenu::ShowAsSubmenu(float x, float y, float parentWidth) {
    // The margin is subtracted so that the submenu's first row lines up with the parent's row.
    // Comparing with wantX and wantY afterwards shows whether Show flipped the menu.
    const float wantX = x - MARGIN;
    const float wantY = y - MARGIN;
    Show(wantX, wantY);
    m_isSubmenu = true;
    if (m_x != wantX) {
        // No room on the right: open on the parent's left side.
        m_x = m_x - parentWidth + 8.0f;
    }
    if (m_y != wantY) {
        // Once flipped upward, the menu is pushed back down by one line plus 8 pixels, so its
        // bottom rows sit near the parent row.
        m_y = m_y + static_cast<float>(GetLineHeight()) + 8.0f;
    }
}

void aContextMenu::Hide() {
    m_visible = false;
    // No submenu is shown any more: a row of this menu chosen while one was open is this menu's choice.
    HideOpenSubmenu();
}

void aContextMenu::HideOpenSubmenu() {
    // The bounds test guards against an open row left over from an older layout, and the self test
    // stops a menu from hiding itself in a loop.
    if (m_submenuShown && m_openRow >= 0 && m_openRow < static_cast<int>(m_rows.size())) {
        if (aContextMenu* sub = m_rows[static_cast<std::size_t>(m_openRow)].submenu) {
            if (sub != this) {
                sub->Hide();
            }
        }
    }
    m_submenuShown = false;
}

bool aContextMenu::Contains(float mx, float my) const {
    return mx >= m_x && mx < m_x + m_width && my >= m_y && my < m_y + m_height;
}

// Rows are tested last to first. A disabled row or a separator reads as -1, the same as the margin
// band.
int aContextMenu::HitTest(float mx, float my) const {
    if (!Contains(mx, my)) {
        return -2;
    }
    if (mx < m_x + MARGIN || mx >= m_x + m_width - MARGIN || my < m_y + MARGIN || my >= m_y + m_height - MARGIN) {
        return -1;
    }
    const float lineHeight = static_cast<float>(GetLineHeight());
    for (int i = static_cast<int>(m_rows.size()) - 1; i >= 0; --i) {
        const Row& row = m_rows[static_cast<std::size_t>(i)];
        const float top = m_y + row.y;
        if (my >= top && my < top + lineHeight && !IsSeparator(row) && row.enabled != 0) {
            return i;
        }
    }
    return -1;
}

int aContextMenu::LeftButtonState() const {
    aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr;
    return input != nullptr ? input->getState(kLeftButton) : 0;
}

int aContextMenu::Update(float dt, float mouseX, float mouseY) {
    if (!m_visible) {
        return NOT_VISIBLE;
    }
    // A shown submenu sees the mouse first. Its result decides whether this menu handles the frame
    // at all.
    if (m_submenuShown && m_openRow >= 0 && m_openRow < static_cast<int>(m_rows.size())) {
        aContextMenu* sub = m_rows[static_cast<std::size_t>(m_openRow)].submenu;
        if (sub != nullptr && sub != this) {
            const int r = sub->Update(dt, mouseX, mouseY);
            if (r == CHOSEN) {
                Hide();
                // The choice lies below: the open row keeps leading to it, so that it is found
                // through the active menu until the menu is hidden or shown again.
                m_submenuShown = true;
                return CHOSEN;
            }
            // A click that closes the submenu also closes this menu only when it is off this
            // menu's selectable rows; otherwise this menu goes on to handle the mouse.
            if (r == CLOSED && HitTest(mouseX, mouseY) < 0) {
                Hide();
                return CLOSED;
            }
            // Returning here keeps this menu from seeing the mouse as outside, which would close
            // the submenu it is over.
            if (r == MOUSE_OVER) {
                return MOUSE_OVER;
            }
        }
    }

    m_hoveredRow = HitTest(mouseX, mouseY);
    const int button = LeftButtonState();
    // While a submenu is shown, a click outside is left to the submenu's result. A submenu reports
    // CLOSED but leaves hiding it to its parent.
    if (m_hoveredRow == -2 && button == 2 && !m_submenuShown) {
        if (!m_isSubmenu) {
            Hide();
        }
        return CLOSED;
    }

    int openRow = -1;
    if (m_hoveredRow >= 0) {
        Row& row = m_rows[static_cast<std::size_t>(m_hoveredRow)];
        const Entry* entry = GetEntry(row.id);
        const int type = entry != nullptr ? entry->type : ITEM_PLAIN;
        // Button state 1 on an enabled row chooses it. Submenu rows never choose; check rows
        // toggle and radio rows select before the choice is reported.
        if (button == 1 && row.enabled != 0) {
            if (type == ITEM_SUBMENU) {
                return MOUSE_OVER;
            }
            if (type == ITEM_CHECK) {
                row.checked = row.checked != 0 ? 0 : 1;
            } else if (type == ITEM_RADIO) {
                SelectRadio(m_hoveredRow);
            }
            // With close-on-choice off, the menu stays visible after a choice, so check and radio
            // rows can be toggled repeatedly.
            if (m_closeOnChoice) {
                Hide();
            }
            return CHOSEN;
        }
        if (type == ITEM_SUBMENU) {
            openRow = m_hoveredRow;
        }
    }
    // Moving to another row, or off every row, closes the open submenu and restarts the delay. The
    // open row stays -1 unless the new row leads to a submenu.
    if (m_hoveredRow != m_openRow) {
        HideOpenSubmenu();
        m_delay = SUBMENU_DELAY;
        m_openRow = openRow;
    }

    if (!m_submenuShown && m_openRow >= 0) {
        // The delay counts down with dt; 0.4 seconds is about 24 frames at 60 frames a second.
        m_delay -= dt;
        if (m_delay <= 0.0f) {
            aContextMenu* sub = m_rows[static_cast<std::size_t>(m_openRow)].submenu;
            if (sub != nullptr && sub != this) {
                // The submenu is placed against this menu's right edge, level with the row that
                // opens it.
                sub->ShowAsSubmenu(m_x + m_width, m_y + m_rows[static_cast<std::size_t>(m_openRow)].y, m_width);
                m_submenuShown = true;
            }
        }
    }
    return m_hoveredRow == -2 ? MOUSE_OUTSIDE : MOUSE_OVER;
}

aContextMenu* aContextMenu::GetActiveMenu() {
    aContextMenu* menu = this;
    // A menu never lists itself as its own submenu deeper than the rows allow.
    for (std::size_t guard = 0; guard < 64; ++guard) {
        if (!menu->m_submenuShown || menu->m_openRow < 0 ||
            menu->m_openRow >= static_cast<int>(menu->m_rows.size())) {
            break;
        }
        aContextMenu* sub = menu->m_rows[static_cast<std::size_t>(menu->m_openRow)].submenu;
        if (sub == nullptr || sub == menu) {
            break;
        }
        menu = sub;
    }
    return menu;
}

// The hovered row comes first. Otherwise the row that leads to the shown submenu is used, which is
// how a parent answers when the choice lay below it.
int32_t aContextMenu::GetChosenId() const {
    if (m_hoveredRow >= 0 && m_hoveredRow < static_cast<int>(m_rows.size())) {
        return m_rows[static_cast<std::size_t>(m_hoveredRow)].id;
    }
    if (m_submenuShown && m_openRow >= 0 && m_openRow < static_cast<int>(m_rows.size())) {
        return m_rows[static_cast<std::size_t>(m_openRow)].id;
    }
    return -1;
}

void aContextMenu::Draw() {
    if (!m_visible) {
        return;
    }
    const float lineHeight = static_cast<float>(GetLineHeight());
    const float box = static_cast<float>(FONT_HEIGHT);
    m_gdi.m_color = m_backColor;
    // The background is filled first and the frame is drawn over it, so the border stays visible.
    m_gdi.drawRect(m_x, m_y, m_width, m_height, true);
    m_gdi.m_color = m_frameColor;
    m_gdi.drawRect(m_x, m_y, m_width, m_height, false);

    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        const float top = m_y + row.y;
        if (IsSeparator(row)) {
            // The separator line sits at 30% of the font height below the row top; with a top of
            // 40 it is drawn at 44.
            const float mid = static_cast<float>(static_cast<int>(top + FONT_HEIGHT * 0.3f));
            m_gdi.m_color = m_frameColor;
            m_gdi.drawRect(m_x + MARGIN, mid, m_width - 2 * MARGIN, 1.0f, true);
            continue;
        }
        // The row whose submenu is shown stays highlighted while the mouse is inside that submenu.
        const bool hovered = static_cast<int>(i) == m_hoveredRow || (static_cast<int>(i) == m_openRow && m_submenuShown);
        if (hovered && row.enabled != 0) {
            m_gdi.m_color = m_hoverColor;
            m_gdi.drawRect(m_x + 2.0f, top, m_width - 4.0f, lineHeight, true);
        }
        const uint32_t ink = row.enabled == 0 ? m_disabledColor : (hovered ? m_hoverTextColor : m_textColor);
        const Entry* entry = GetEntry(row.id);
        const int type = entry != nullptr ? entry->type : ITEM_PLAIN;
        m_gdi.m_color = ink;
        const float markX = m_x + MARGIN;
        const float midY = top + lineHeight * 0.5f;
        if (type == ITEM_CHECK && row.checked != 0) {
            // A tick.
            m_gdi.drawQuad(markX + 3, midY, markX + 6, midY + 3, markX + 6, midY + 6, markX + 2, midY + 2, true);
            m_gdi.drawQuad(markX + 6, midY + 3, markX + 12, midY - 4, markX + 13, midY - 2, markX + 6, midY + 6, true);
        } else if (type == ITEM_RADIO && row.checked != 0) {
            m_gdi.drawEllipse(markX + box * 0.5f, midY, 3.5f, 3.5f, true);
        } else if (type == ITEM_SUBMENU) {
            const float ax = m_x + m_width - MARGIN - box * 0.5f;
            m_gdi.drawQuad(ax - 2, midY - 4, ax + 3, midY, ax - 2, midY + 4, ax - 2, midY, true);
        }
        if (entry != nullptr && s_font != nullptr && !entry->text.empty()) {
            // Centres the text in the row: (19 - font line height) / 2 pixels below the row top.
            const int textTop = static_cast<int>(top) + (GetLineHeight() - s_font->lineHeight()) / 2;
            s_font->draw(entry->text.data(), entry->text.size(), static_cast<int>(m_x + box + MARGIN), textTop,
                         static_cast<int>(m_width - 2 * box - 2 * MARGIN), GetLineHeight(), ink, false);
        }
    }
    // The submenu is drawn after this menu so that it lies on top.
    if (m_submenuShown && m_openRow >= 0 && m_openRow < static_cast<int>(m_rows.size())) {
        aContextMenu* sub = m_rows[static_cast<std::size_t>(m_openRow)].submenu;
        if (sub != nullptr && sub != this) {
            sub->Draw();
        }
    }
}
