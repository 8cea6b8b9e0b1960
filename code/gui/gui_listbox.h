#pragma once

#include <memory>
#include <vector>

#include "gui_scroll_container.h"

class aGDI;

namespace GUI {

// An entry of a list box. The list box reads and writes the selected flag and calls the operations
// below; it never creates, owns or deletes its items.
class ListboxItem {
public:
    virtual ~ListboxItem() = default;
    // Width and height in pixels; the list box uses the height cut to whole pixels.
    virtual aVector2 GetSize() const = 0;
    // Draws the item into the rectangle (the row less the list box's paddings).
    virtual void Draw(int16_t x, int16_t y, int16_t width, int16_t height) = 0;
    virtual void Update(float seconds) = 0;
    // The orderings of the descending and ascending sorts.
    virtual bool IsGreater(const ListboxItem& other) const = 0;
    virtual bool IsLess(const ListboxItem& other) const = 0;

    bool selected = false;
};

// A vertical list of caller-owned items, one row each, with single or ctrl/shift multi-selection by
// the mouse, a selection colour behind selected rows and sorting on a change of the mode (script
// class "listbox").
class Listbox : public ScrollContainer {
public:
    enum : int32_t { SORT_ASCENDING = 0, SORT_DESCENDING = 1, SORT_NONE = 2 };

    explicit Listbox(std::string_view name);
    ~Listbox() override;

    void EndFillProperties() override;
    const char* GetTypeName() const override { return "Listbox"; }
    bool IsKindOf(std::string_view className) const override {
        return className == "Listbox" || className == "ScrollContainer";
    }
    void Initialize() override;
    void Draw() override;
    void UpdateSelf(float seconds) override;
    bool IsFocusable() const override { return true; }
    void OnMouseDown(MouseEventArgs& args) override;
    void OnPositionChanged(WidgetEventArgs& args) override;
    virtual void DrawSelection(const aRect& row);
    virtual void OnListContentsChanged(WidgetEventArgs& args);
    virtual void OnSelectionChanged(WidgetEventArgs& args);
    virtual void OnSortingModeChanged(WidgetEventArgs& args);
    virtual void OnMultiselectModeChanged(WidgetEventArgs& args);

    // ---- items (the caller keeps owning them) ----
    void AddItem(ListboxItem* item);
    // At the index, or at the end past the last item; an index below 0 is refused (logged).
    void InsertItem(int index, ListboxItem* item);
    // Takes the item out of the list (not deleted); an index out of range is logged.
    void RemoveItem(int index);
    void RemoveItem(ListboxItem* item);
    void ClearItems();
    std::size_t GetItemCount() const { return m_items.size(); }
    ListboxItem* GetItem(int index) const;
    int FindItem(const ListboxItem* item) const;

    // ---- selection ----
    bool IsItemSelected(int index) const;
    void SetItemSelected(int index, bool selected);
    void ClearSelection(bool notify);
    unsigned GetSelectedCount() const;
    // The item under the widget-local point, or -1.
    int GetItemAt(int x, int y) const;
    int GetCurrentIndex() const { return m_current; }
    int GetAnchorIndex() const { return m_anchor; }

    void SetSortingMode(int32_t mode);
    int32_t GetSortingMode() const { return m_sorting; }
    void SetMultiselect(bool multiselect);
    bool IsMultiselect() const { return m_multiselect; }
    void SetSelectionColor(uint32_t argb);
    // Paddings around each item inside its row.
    void SetBounds(int32_t left, int32_t right, int32_t top, int32_t bottom);
    int32_t GetLeftBound() const { return m_left; }
    int32_t GetRightBound() const { return m_right; }
    int32_t GetTopBound() const { return m_top; }
    int32_t GetBottomBound() const { return m_bottom; }
    unsigned GetFirstVisibleIndex() const { return m_firstVisible; }
    int GetFirstVisibleOffset() const { return m_firstVisibleOffset; }
    // The height of an item's row: the item's whole pixels and the top and bottom paddings.
    int RowHeight(const ListboxItem* item) const;

private:
    bool InRange(int index) const { return index >= 0 && static_cast<std::size_t>(index) < m_items.size(); }
    // The content size from the rows, the bars' totals, the offset and the first visible row.
    void ContentsChanged();
    void FindFirstVisible();
    void SortItems();

    std::vector<ListboxItem*> m_items;
    int32_t m_sorting = SORT_NONE;
    bool m_multiselect = false;
    int32_t m_right = 0, m_left = 0, m_bottom = 0, m_top = 0;
    int m_current = -1;
    int m_anchor = -1;
    unsigned m_firstVisible = 0;
    int m_firstVisibleOffset = 0;
    float m_selectionColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::unique_ptr<aGDI> m_gdi;  // made on the first selection drawn
    PropertyValue m_pSorting, m_pMultiselect, m_pBounds, m_pSelectionColor;
};

}  // namespace GUI
