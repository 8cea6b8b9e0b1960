/*
 * Implements a scrolled vertical list of caller-owned items. Each row is the item's height cut to
 * whole pixels plus the top and bottom paddings, and the content width is the widest item plus the
 * side paddings. Changes to items, paddings or scroll position recompute the content size and the
 * first visible row with its offset, which GetItemAt, OnMouseDown and Draw all walk from. Mouse
 * clicks set the items' selected flags, track a current and an anchor index, and fire named events
 * through the event set. The in-place sort runs only when the sorting mode changes.
 */
#include "gui_listbox.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "a_application.h"
#include "gfx/a_gdi.h"
#include "gfx/a_graphserver.h"
#include "gui_color.h"
#include "gui_control_names.h"
#include "gui_part_link.h"
#include "gui_scrollbar.h"
#include "util/a_string_less.h"

namespace GUI {

namespace {

using Items = std::vector<ListboxItem*>;

// Whole pixels of a size from an item: 0 for values below 0 or that are no number.
int wholePixels(float v) {
    // Written as !(v > 0) so that a NaN, which fails every comparison, also gives 0.
    if (!(v > 0.0f)) return 0;
    // The cap keeps sizes within the 16-bit coordinates that Draw passes on.
    return static_cast<int>(std::min(v, 32767.0f));
}

// Sorting in place without extra memory and unstable: quicksort partitions over ranges of more
// than 32 items with a depth budget, heap sort when the budget runs out, insertion sort for small
// ranges. Every loop is bounded by its range, so an item ordering that contradicts itself gives
// some order but never reads outside the list.
template <class Less>
void insertionSort(Items& v, std::size_t lo, std::size_t hi, Less less) {
    for (std::size_t i = lo + 1; i < hi; ++i) {
        ListboxItem* x = v[i];
        std::size_t j = i;
        // Shifts larger items right until x's place is found; j never goes below lo.
        while (j > lo && less(x, v[j - 1])) {
            v[j] = v[j - 1];
            --j;
        }
        v[j] = x;
    }
}

template <class Less>
void introSort(Items& v, std::size_t lo, std::size_t hi, int depth, Less less) {
    // Ranges of 32 items or fewer fall through to the insertion sort after the loop.
    while (hi - lo > 32) {
        // Each partition spends one unit of the budget; once it is spent the range is heap-sorted,
        // which bounds the time whatever the pivots turn out to be.
        if (depth-- == 0) {
            const auto first = v.begin() + static_cast<std::ptrdiff_t>(lo);
            const auto last = v.begin() + static_cast<std::ptrdiff_t>(hi);
            std::make_heap(first, last, less);
            std::sort_heap(first, last, less);
            return;
        }
        // Median of three as the pivot, kept at the end while partitioning.
        const std::size_t mid = lo + (hi - lo) / 2;
        // After these three swaps v[lo] holds the smallest of the three and v[hi-1] the median,
        // which becomes the pivot.
        if (less(v[mid], v[lo])) std::swap(v[mid], v[lo]);
        if (less(v[hi - 1], v[lo])) std::swap(v[hi - 1], v[lo]);
        if (less(v[mid], v[hi - 1])) std::swap(v[mid], v[hi - 1]);
        ListboxItem* pivot = v[hi - 1];
        std::size_t store = lo;
        for (std::size_t i = lo; i + 1 < hi; ++i) {
            // Lomuto partition: items ordered before the pivot are packed from lo up, so store
            // ends at the pivot's final place.
            if (less(v[i], pivot)) std::swap(v[i], v[store++]);
        }
        std::swap(v[store], v[hi - 1]);
        // The smaller side recursively, the larger one in the loop.
        if (store - lo < hi - store - 1) {
            // Recursing only into the smaller side keeps stack depth logarithmic in the range
            // length.
            introSort(v, lo, store, depth, less);
            lo = store + 1;
        } else {
            introSort(v, store + 1, hi, depth, less);
            hi = store;
        }
    }
    insertionSort(v, lo, hi, less);
}

template <class Less>
void sortItems(Items& v, Less less) {
    int depth = 0;
    // The budget is twice floor(log2 n): for 100 items the loop runs for n = 100, 50, 25, 12, 6,
    // 3, giving 12.
    for (std::size_t n = v.size(); n > 1; n >>= 1) depth += 2;
    introSort(v, 0, v.size(), depth, less);
}

}  // namespace

Listbox::Listbox(std::string_view name) : ScrollContainer(name) {
    namespace P = ControlProperty;
    // The four properties are read from script in EndFillProperties.
    AddProperty(P::Sorting, &m_pSorting);
    AddBoolProperty(P::Multiselect, &m_pMultiselect);
    AddProperty(P::Bounds, &m_pBounds);
    AddProperty(P::SelectionColor, &m_pSelectionColor);
    AddEvent(EventName::ListContentsChanged);
    AddEvent(EventName::SelectionChanged);
    AddEvent(EventName::SortingModeChanged);
    AddEvent(EventName::MultiselectModeChanged);
}

Listbox::~Listbox() = default;

void Listbox::EndFillProperties() {
    ScrollContainer::EndFillProperties();
    if (m_pSorting.set) {
        const std::string& v = m_pSorting.value;
        // Any text other than "ascend" or "descend", in any case, means no sorting.
        SetSortingMode(a_equalsNoCase(v, "ascend") ? SORT_ASCENDING
                       : a_equalsNoCase(v, "descend") ? SORT_DESCENDING
                                                      : SORT_NONE);
    }
    if (m_pMultiselect.set) SetMultiselect(m_pMultiselect.AsBool());
    if (m_pBounds.set) {
        uint32_t b[4];
        // The four values come in SetBounds order: left, right, top, bottom.
        m_pBounds.AsColor4(b);  // hexadecimal, like colours
        SetBounds(static_cast<int32_t>(b[0]), static_cast<int32_t>(b[1]), static_cast<int32_t>(b[2]),
                  static_cast<int32_t>(b[3]));
    }
    if (m_pSelectionColor.set) SetSelectionColor(m_pSelectionColor.AsColor());
}

void Listbox::Initialize() {
    ScrollContainer::Initialize();
    // The bars' view sizes are set before ContentsChanged sets the content size.
    if (m_hScroll != nullptr) m_hScroll->SetViewSize(static_cast<float>(GetWidth()));
    if (m_vScroll != nullptr) m_vScroll->SetViewSize(static_cast<float>(GetHeight()));
    ContentsChanged();
}

int Listbox::RowHeight(const ListboxItem* item) const {
    return wholePixels(item->GetSize().y) + m_top + m_bottom;
}

// ---- items ----

void Listbox::AddItem(ListboxItem* item) {
    InsertItem(static_cast<int>(m_items.size()), item);
}

void Listbox::InsertItem(int index, ListboxItem* item) {
    if (item == nullptr) return;
    if (index < 0) {
        log_printf("Listbox::InsertItem - item index %i is out of range", index);
        return;
    }
    // An index past the end is clamped to the end, so 100 in a list of 3 appends.
    const std::size_t at = std::min(static_cast<std::size_t>(index), m_items.size());
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), item);
    const int i = static_cast<int>(at);
    // Indices at or after the insertion point shift up so they keep naming the same item: current
    // 2 with an insert at 2 becomes 3.
    if (m_current >= i) ++m_current;
    if (m_anchor >= i) ++m_anchor;
    ContentsChanged();
    WidgetEventArgs args(this);
    OnListContentsChanged(args);
}

void Listbox::RemoveItem(int index) {
    if (!InRange(index)) {
        log_printf("Listbox::RemoveItem - item index %i is out of range", index);
        return;
    }
    m_items.erase(m_items.begin() + index);
    // The removed index becomes -1; later indices shift down by one.
    auto follow = [index](int& i) {
        if (i == index) {
            i = -1;
        } else if (i > index) {
            --i;
        }
    };
    follow(m_current);
    follow(m_anchor);
    ContentsChanged();
    WidgetEventArgs args(this);
    OnListContentsChanged(args);
}

void Listbox::RemoveItem(ListboxItem* item) {
    const int index = FindItem(item);
    if (index >= 0) RemoveItem(index);
}

void Listbox::ClearItems() {
    m_items.clear();
    m_current = m_anchor = -1;
    ContentsChanged();
    WidgetEventArgs args(this);
    OnListContentsChanged(args);
}

ListboxItem* Listbox::GetItem(int index) const {
    return InRange(index) ? m_items[static_cast<std::size_t>(index)] : nullptr;
}

int Listbox::FindItem(const ListboxItem* item) const {
    const auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

void Listbox::ContentsChanged() {
    float width = 0.0f, height = 0.0f;
    for (const ListboxItem* item : m_items) {
        // Content width is the widest row, not a sum of rows.
        width = std::max(width, static_cast<float>(wholePixels(item->GetSize().x) + m_left + m_right));
        // Two items of heights 20.7 and 10, with top 2 and bottom 3, give rows of 25 and 15, a
        // height of 40.
        height += static_cast<float>(RowHeight(item));
    }
    SetContentSize(width, height);
    // The row count or heights may have changed, so the first visible row is found again.
    FindFirstVisible();
}

void Listbox::FindFirstVisible() {
    float a = 0.0f;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const auto rh = static_cast<float>(RowHeight(m_items[i]));
        // Row tops accumulate in a. With rows of 25 and m_scrollY 30, row 0 fails (30 < 25 is
        // false) and row 1 passes (30 < 50), giving first 1 and offset -5.
        if (m_scrollY < a + rh) {
            m_firstVisible = static_cast<unsigned>(i);
            // The offset is zero or negative: how far the first visible row starts above the top
            // edge.
            m_firstVisibleOffset = static_cast<int>(a - m_scrollY);
            return;
        }
        a += rh;
    }
    // Past all rows the first visible row stays, inside the list.
    if (m_firstVisible >= m_items.size()) {
        m_firstVisible = m_items.empty() ? 0 : static_cast<unsigned>(m_items.size() - 1);
        m_firstVisibleOffset = 0;
    }
}

// ---- selection ----

bool Listbox::IsItemSelected(int index) const {
    if (!InRange(index)) {
        log_printf("Listbox::IsItemSelected - item index %i is out of range", index);
        return false;
    }
    return m_items[static_cast<std::size_t>(index)]->selected;
}

void Listbox::SetItemSelected(int index, bool selected) {
    if (!InRange(index)) {
        log_printf("Listbox::SetItemSelected - item index %i is out of range", index);
        return;
    }
    ListboxItem* item = m_items[static_cast<std::size_t>(index)];
    // Setting an item to its current state fires no event.
    if (item->selected == selected) return;
    item->selected = selected;
    WidgetEventArgs args(this);
    OnSelectionChanged(args);
}

void Listbox::ClearSelection(bool notify) {
    bool any = false;
    for (ListboxItem* item : m_items) {
        any = any || item->selected;
        item->selected = false;
    }
    // Only m_current is reset; m_anchor stays as it was.
    m_current = -1;
    if (any && notify) {
        WidgetEventArgs args(this);
        OnSelectionChanged(args);
    }
}

unsigned Listbox::GetSelectedCount() const {
    return static_cast<unsigned>(std::count_if(m_items.begin(), m_items.end(), [](const ListboxItem* i) { return i->selected; }));
}

int Listbox::GetItemAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return -1;
    // Walking starts at the first visible row's top, which may be above 0. With offset -5 and rows
    // of 25, y 10 ends the first row at c 20 and so hits it.
    int c = m_firstVisibleOffset;
    for (std::size_t i = m_firstVisible; i < m_items.size(); ++i) {
        c += RowHeight(m_items[i]);
        if (y < c) return static_cast<int>(i);
    }
    return -1;
}

void Listbox::OnMouseDown(MouseEventArgs& args) {
    // Only the left button selects; other buttons, and clicks below the last row, go straight to
    // the base class.
    const int index = args.button == MOUSE_LEFT ? GetItemAt(args.x, args.y) : -1;
    if (index < 0) {
        ScrollContainer::OnMouseDown(args);
        return;
    }
    const bool shift = (args.modifiers & MOD_SHIFT) != 0, ctrl = (args.modifiers & MOD_CTRL) != 0;
    // A "SelectionChanged" handler may delete the list (a choice that closes its dialog).
    const WidgetGuard alive(this);
    if (m_multiselect && (shift || ctrl)) {
        if (ctrl) {
            // Ctrl toggles the clicked item, but never deselects the last selected one.
            if (!m_items[static_cast<std::size_t>(index)]->selected) {
                m_anchor = m_current = index;
                SetItemSelected(index, true);
            } else if (GetSelectedCount() > 1) {
                m_anchor = m_current = -1;
                SetItemSelected(index, false);
            }
        } else {
            // Without a valid anchor the clicked row becomes the anchor, so the range is just that
            // row.
            if (m_anchor < 0 || !InRange(m_anchor)) m_anchor = index;
            const int lo = std::min(m_anchor, index), hi = std::max(m_anchor, index);
            for (std::size_t i = 0; i < m_items.size(); ++i) {
                const int k = static_cast<int>(i);
                // Shift selects the anchor-to-click range and deselects everything else, then
                // fires one event for the whole change; the anchor stays put for the next shift
                // click.
                m_items[i]->selected = k >= lo && k <= hi;
            }
            m_current = index;
            WidgetEventArgs changed(this);
            OnSelectionChanged(changed);
        }
    } else if (!m_items[static_cast<std::size_t>(index)]->selected || GetSelectedCount() > 1) {
        // Clears silently so the new selection fires a single SelectionChanged.
        ClearSelection(false);
        m_anchor = m_current = index;
        SetItemSelected(index, true);
    }
    // A handler may have deleted this list; it is checked before any member is touched again.
    if (!alive) return;

    // The clicked row into view.
    if (static_cast<unsigned>(index) == m_firstVisible && m_firstVisibleOffset != 0) {
        // The clicked row is partly above the top edge; adding its negative offset scrolls its top
        // to the edge.
        SetScrollPosition(m_scrollX, m_scrollY + static_cast<float>(m_firstVisibleOffset));
    } else if (static_cast<unsigned>(index) > m_firstVisible) {
        int b = m_firstVisibleOffset;
        for (std::size_t i = m_firstVisible; i <= static_cast<std::size_t>(index); ++i) b += RowHeight(m_items[i]);
        // b is the bottom of the clicked row. Rows of 25, offset 0, height 60 and a click on row 2
        // give b 75, so the view scrolls down by 15.
        if (b > GetHeight()) SetScrollPosition(m_scrollX, m_scrollY + static_cast<float>(b - GetHeight()));
    }
    if (alive) ScrollContainer::OnMouseDown(args);
}

void Listbox::OnPositionChanged(WidgetEventArgs& args) {
    // The first visible row is recomputed before the base class handles the change.
    FindFirstVisible();
    ScrollContainer::OnPositionChanged(args);
}

// ---- modes ----

void Listbox::SetSortingMode(int32_t mode) {
    if (mode == m_sorting) return;
    m_sorting = mode;
    // Items are sorted only here, on a mode change; SORT_NONE leaves the current order.
    SortItems();
    WidgetEventArgs args(this);
    OnSortingModeChanged(args);
}

void Listbox::SortItems() {
    if (m_sorting == SORT_ASCENDING) {
        sortItems(m_items, [](const ListboxItem* a, const ListboxItem* b) { return a->IsLess(*b); });
    } else if (m_sorting == SORT_DESCENDING) {
        sortItems(m_items, [](const ListboxItem* a, const ListboxItem* b) { return a->IsGreater(*b); });
    }
}

void Listbox::SetMultiselect(bool multiselect) {
    if (multiselect == m_multiselect) return;
    m_multiselect = multiselect;
    WidgetEventArgs args(this);
    OnMultiselectModeChanged(args);
}

void Listbox::SetSelectionColor(uint32_t argb) {
    // The packed colour is split into the four floats used when drawing.
    UnpackColor(argb, m_selectionColor);
}

void Listbox::SetBounds(int32_t left, int32_t right, int32_t top, int32_t bottom) {
    m_left = left;
    m_right = right;
    m_top = top;
    m_bottom = bottom;
    // Paddings are part of every row height and the content width, so both are recomputed.
    ContentsChanged();
}

void Listbox::OnListContentsChanged(WidgetEventArgs& args) {
    LaunchEvent(EventName::ListContentsChanged, args);
}

void Listbox::OnSelectionChanged(WidgetEventArgs& args) {
    LaunchEvent(EventName::SelectionChanged, args);
}

void Listbox::OnSortingModeChanged(WidgetEventArgs& args) {
    LaunchEvent(EventName::SortingModeChanged, args);
}

void Listbox::OnMultiselectModeChanged(WidgetEventArgs& args) {
    LaunchEvent(EventName::MultiselectModeChanged, args);
}

// ---- update and drawing ----

void Listbox::UpdateSelf(float seconds) {
    // The base keeps the multi-click clock running.
    ScrollContainer::UpdateSelf(seconds);
    for (std::size_t i = 0; i < m_items.size(); ++i) m_items[i]->Update(seconds);
}

void Listbox::Draw() {
    aGraphServer* graphics = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    const aRect screen = GetScreenRect();
    const aRect saved = graphics != nullptr ? graphics->getViewport() : aRect{};
    // Clips to the part of the current viewport that the list covers; the saved viewport is
    // restored at the end.
    if (graphics != nullptr) graphics->setViewport(saved.Intersect(screen));
    // Rows shift left by the horizontal scroll and start at the first visible row's offset.
    const int x = screen.x - static_cast<int>(m_scrollX);
    const int bottom = screen.y + GetHeight();
    int y = screen.y + m_firstVisibleOffset;
    // Stops at the first row whose top reaches the list's bottom edge.
    for (std::size_t i = m_firstVisible; i < m_items.size() && y < bottom; ++i) {
        ListboxItem* item = m_items[i];
        const int itemHeight = wholePixels(item->GetSize().y);
        const int rowHeight = itemHeight + m_top + m_bottom;
        aRect row;
        row.Set(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(GetWidth()),
                static_cast<uint16_t>(std::max(rowHeight, 0)));
        if (item->selected) DrawSelection(row);
        // The item gets its row less the paddings.
        item->Draw(static_cast<int16_t>(x + m_left), static_cast<int16_t>(y + m_top),
                   static_cast<int16_t>(GetWidth() - m_left - m_right), static_cast<int16_t>(itemHeight));
        y += rowHeight;
    }
    if (graphics != nullptr) graphics->setViewport(saved);
}

void Listbox::DrawSelection(const aRect& row) {
    aGraphServer* graphics = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    if (graphics == nullptr) return;
    // One drawer per list box, made again when the graphics server was replaced.
    if (m_gdi == nullptr || m_gdi->getGraphServer() != graphics) m_gdi = std::make_unique<aGDI>();
    m_gdi->m_color = PackColor(m_selectionColor);
    m_gdi->drawRectangle(row, true);
}

}  // namespace GUI
