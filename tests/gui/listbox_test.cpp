/*
 * Tests the Listbox control with FakeItem rows of fixed height that record each Draw call. The
 * fixture's list builds a 100 x 50 listbox at (10, 20) with its vertical scrollbar from a layout,
 * and adds five 20-pixel items that the fixture owns in items while the listbox holds their
 * pointers. click sends a mouse down and up at x 5 and a y within the list, so the row hit is
 * (scroll + y) / 20. The tests cover selection by mouse with and without modifiers, scrolling a
 * half-hidden row into view, paddings read as hexadecimal, sorting, index checks, and how adding
 * and removing keep content height, scrollbar and scroll in step.
 */
#include <memory>
#include <string>
#include <vector>

#include "control_test_support.h"
#include "gui_listbox.h"
#include "gui_scrollbar.h"

using namespace guitest;
using GUI::Listbox;
using GUI::ListboxItem;
using Lines = std::vector<std::string>;

namespace {

// An item of a given height that records where it was drawn.
class FakeItem : public ListboxItem {
public:
    // Width is 30 plus the key, so the widest of keys 0..4 is 34; the height is fixed by the test.
    FakeItem(int key, float height, std::vector<std::string>* draws) : key(key), height(height), draws(draws) {}
    aVector2 GetSize() const override { return aVector2{static_cast<float>(30 + key), height}; }
    void Draw(int16_t x, int16_t y, int16_t w, int16_t h) override {
        if (draws != nullptr) {
            draws->push_back(std::to_string(key) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                             std::to_string(w) + "x" + std::to_string(h));
        }
    }
    void Update(float) override {}
    // Both comparisons cast the other item to FakeItem, so a list must hold only FakeItems while
    // it sorts.
    bool IsGreater(const ListboxItem& o) const override { return key > static_cast<const FakeItem&>(o).key; }
    bool IsLess(const ListboxItem& o) const override {
        // Only IsLess counts, so compares shows whether a sort ran at all.
        ++compares;
        return key < static_cast<const FakeItem&>(o).key;
    }
    int key;
    float height;
    std::vector<std::string>* draws;
    static int compares;
};
int FakeItem::compares = 0;

class ListboxTest : public ControlFixture {
protected:
    // A 100 x 50 list at (10, 20) with a vertical bar and five items of 20 pixels (keys 0..4).
    Listbox* list(const std::string& props = "") {
        // The scrollbar sits inside the listbox at x 100, just right of its 100-pixel width.
        layout("listbox lb\n{\n  AreaRect 10 20 100 50\n" + props +
               "  scrollbar lb_auto_vscroll\n  {\n    AreaRect 100 0 10 50\n    Vertical 1\n"
               "    widget lb_auto_vscroll_auto_thumb\n    {\n      AreaRect 0 0 10 10\n    }\n  }\n}\n");
        Listbox* lb = find<Listbox>("lb");
        for (int i = 0; i < 5; ++i) {
            items.push_back(std::make_unique<FakeItem>(i, 20.0f, &draws));
            lb->AddItem(items.back().get());
        }
        return lb;
    }
    std::string selection(const Listbox* lb) const {
        std::string s;
        // One character per item: '#' for selected, '.' otherwise.
        for (std::size_t i = 0; i < lb->GetItemCount(); ++i) s += lb->GetItem(static_cast<int>(i))->selected ? '#' : '.';
        return s;
    }
    void click(Listbox* lb, int y, int modifiers = 0) {
        GUI::MouseEventArgs a(lb);
        a.x = 5;
        a.y = y;
        a.modifiers = modifiers;
        lb->OnMouseDown(a);
        GUI::MouseEventArgs up = a;
        lb->OnMouseUp(up);
    }

    std::vector<std::unique_ptr<FakeItem>> items;
    std::vector<std::string> draws;
};

TEST_F(ListboxTest, MouseSelectionAndScrollingIntoView) {
    struct Click {
        int y;
        int modifiers;
    };
    struct Case {
        const char* what;
        bool multiselect;
        std::vector<Click> clicks;
        std::string selected;
        int selectionEvents;
        float scrollY;
    };
    const int S = GUI::MOD_SHIFT, C = GUI::MOD_CTRL;
    // At scroll 0, y 5, 25 and 45 hit rows 0, 1 and 2; row 2 spans 40..60 and sticks out of the
    // 50-pixel view, so selecting it scrolls to 10. In "shift ranges replace", the anchor is row
    // 1, the range to row 2 scrolls to 10, then y 5 hits content y 15, row 0, giving range 0..1
    // and scrolling back to 0.
    const Case cases[] = {
        {"single selection moves", false, {{5, 0}, {25, 0}}, ".#...", 2, 0},
        {"the only selected row again changes nothing", false, {{25, 0}, {25, 0}}, ".#...", 1, 0},
        {"modifiers without multiselect select one row", false, {{5, 0}, {25, C}}, ".#...", 2, 0},
        {"a click below the last row", false, {{5, 0}, {200, 0}}, "#....", 1, 0},
        {"shift selects from the anchor", true, {{5, 0}, {45, S}}, "###..", 2, 10},
        {"shift ranges replace each other", true, {{25, 0}, {45, S}, {5, S}}, "##...", 3, 0},
        {"ctrl adds and removes", true, {{5, 0}, {25, C}, {5, C}}, ".#...", 3, 0},
        {"ctrl keeps the only selected row", true, {{25, 0}, {25, C}}, ".#...", 1, 0},
        {"a half-hidden row at the bottom scrolls up into view", false, {{45, 0}}, "..#..", 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's items are released only after its listbox was deleted at the end of
        // the loop.
        items.clear();
        Listbox* lb = list(c.multiselect ? "  Multiselect 1\n" : "");
        events.watch(lb, {GUI::EventName::SelectionChanged});
        // Drops events raised while the list was built, so only the clicks count.
        events.take();
        for (const Click& k : c.clicks) click(lb, k.y, k.modifiers);
        EXPECT_EQ(selection(lb), c.selected);
        EXPECT_EQ(static_cast<int>(events.take().size()), c.selectionEvents);
        EXPECT_EQ(lb->GetScrollY(), c.scrollY);
        // Each case builds its own listbox, so the last one is deleted before the next.
        delete lb;
    }
}

TEST_F(ListboxTest, HalfHiddenTopRowScrollsDownIntoView) {
    Listbox* lb = list();
    // Scroll 30 puts row 1 (20..40) first, starting 10 pixels above the view.
    lb->SetScrollPosition(0.0f, 30.0f);  // row 1 half above the top
    EXPECT_EQ(lb->GetFirstVisibleIndex(), 1u);
    EXPECT_EQ(lb->GetFirstVisibleOffset(), -10);
    EXPECT_EQ(lb->GetItemAt(5, 5), 1);
    // Clicking row 1 scrolls it fully into view at 20, and the scrollbar follows.
    click(lb, 5);
    EXPECT_EQ(lb->GetScrollY(), 20.0f);
    EXPECT_EQ(lb->GetFirstVisibleOffset(), 0);
    EXPECT_EQ(lb->GetVertScrollbar()->GetPosition(), 20.0f);
    // Past the bottom: row 4 ends at 60 below the view's top.
    click(lb, 45);
    EXPECT_EQ(selection(lb), "...#.");
    EXPECT_EQ(lb->GetScrollY(), 30.0f);
}

TEST_F(ListboxTest, BoundsAreHexadecimalPaddings) {
    // Bounds are read as hexadecimal: a gives a left bound of 10 and 4 the right; the last two add
    // 4 to each row, so a row is 24 high and five rows are 120.
    Listbox* lb = list("  Bounds a 4 2 2\n  SelectionColor ff00ff00\n");
    EXPECT_EQ(lb->GetLeftBound(), 10);
    EXPECT_EQ(lb->GetRightBound(), 4);
    EXPECT_EQ(lb->RowHeight(items[0].get()), 24);
    EXPECT_EQ(lb->GetContentHeight(), 120.0f);
    EXPECT_EQ(lb->GetContentWidth(), 34.0f + 14.0f);  // the widest item and its paddings
    lb->SetItemSelected(1, true);
    draws.clear();
    rec->calls.clear();
    lb->Draw();
    // x 20 is the list's 10 plus the left bound 10, y 22 its 20 plus 2, width 86 = 100 - 10 - 4;
    // rows step by 24 and stop at the third, whose top 70 is the list's bottom edge.
    EXPECT_EQ(draws, (Lines{"0 20,22 86x20", "1 20,46 86x20", "2 20,70 86x20"}));
    // Drawing clips to the list's area, then restores the full 1024 x 768 screen.
    EXPECT_EQ(rec->lines({"clip"}), (Lines{"clip 10,20 100x50", "clip 0,0 1024x768"}));
    EXPECT_FALSE(rec->lines({"prim"}).empty() && rec->calls.size() < 3);
}

TEST_F(ListboxTest, SortsOnlyWhenTheModeChanges) {
    Listbox* lb = list();
    events.watch(lb, {GUI::EventName::SortingModeChanged});
    // Descending puts keys 4..0, the reverse of the order they were added.
    lb->SetSortingMode(Listbox::SORT_DESCENDING);
    EXPECT_EQ(lb->GetItem(0), items[4].get());
    EXPECT_EQ(lb->GetItem(4), items[0].get());
    FakeItem::compares = 0;
    lb->SetSortingMode(Listbox::SORT_ASCENDING);
    EXPECT_GT(FakeItem::compares, 0);
    EXPECT_EQ(lb->GetItem(0), items[0].get());
    FakeItem::compares = 0;
    // Setting the mode already in use neither sorts nor raises an event, so three calls gave two
    // events.
    lb->SetSortingMode(Listbox::SORT_ASCENDING);
    EXPECT_EQ(FakeItem::compares, 0);
    EXPECT_EQ(events.take().size(), 2u);

    // A long list through the partitions, with equal keys; an ordering that contradicts itself
    // gives some order without leaving the list.
    std::vector<std::unique_ptr<FakeItem>> many;
    lb->ClearItems();
    for (int i = 0; i < 300; ++i) {
        // Keys fall in 0..96, so 300 items repeat keys.
        many.push_back(std::make_unique<FakeItem>((i * 7919) % 97, 1.0f, nullptr));
        lb->AddItem(many.back().get());
    }
    // The mode is already ascending; setting none first makes the next call a change that sorts.
    lb->SetSortingMode(Listbox::SORT_NONE);
    lb->SetSortingMode(Listbox::SORT_ASCENDING);
    for (std::size_t i = 1; i < 300; ++i) {
        EXPECT_LE(static_cast<FakeItem*>(lb->GetItem(static_cast<int>(i - 1)))->key,
                  static_cast<FakeItem*>(lb->GetItem(static_cast<int>(i)))->key);
    }
    // Cleared before many goes out of scope, since the listbox keeps pointers to its items.
    lb->ClearItems();
}

TEST_F(ListboxTest, IndicesAreCheckedAtBothEnds) {
    Listbox* lb = list();
    // -1 and -100 lie below the range and 5 is one past the last of five items.
    for (int index : {-1, -100, 5}) {
        log.clear();
        EXPECT_FALSE(lb->IsItemSelected(index));
        EXPECT_TRUE(logged("Listbox::IsItemSelected - item index " + std::to_string(index) + " is out of range"));
        lb->SetItemSelected(index, true);
        EXPECT_TRUE(logged("Listbox::SetItemSelected - item index " + std::to_string(index) + " is out of range"));
        // An out-of-range removal changes nothing, as the count after the loop shows.
        lb->RemoveItem(index);
        EXPECT_EQ(lb->GetItem(index), nullptr);
    }
    EXPECT_EQ(lb->GetItemCount(), 5u);
    EXPECT_EQ(lb->GetSelectedCount(), 0u);
    EXPECT_EQ(lb->GetItemAt(-1, 5), -1);
    // y 50 lies just below the 50-pixel view, so no row is hit.
    EXPECT_EQ(lb->GetItemAt(5, 50), -1);
}

TEST_F(ListboxTest, AddingAndRemovingKeepTheContentInStep) {
    Listbox* lb = list();
    GUI::Scrollbar* bar = lb->GetVertScrollbar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(lb->GetContentHeight(), 100.0f);
    EXPECT_EQ(bar->GetTotalSize(), 100.0f);
    events.watch(lb, {GUI::EventName::ListContentsChanged});
    // 50 is the greatest scroll, content 100 minus view 50; y 25 then hits content 75, row 3.
    lb->SetScrollPosition(0.0f, 50.0f);
    click(lb, 25);  // row 3
    EXPECT_EQ(lb->GetCurrentIndex(), 3);

    FakeItem extra(9, 30.0f, &draws);
    // A 30-pixel item at the front raises content to 130 and moves the current row to index 4.
    lb->InsertItem(0, &extra);
    EXPECT_EQ(lb->GetContentHeight(), 130.0f);
    EXPECT_EQ(bar->GetTotalSize(), 130.0f);
    EXPECT_EQ(lb->GetCurrentIndex(), 4);  // follows its item
    lb->RemoveItem(&extra);
    lb->RemoveItem(4);
    lb->RemoveItem(3);
    // After extra leaves, the current item is back at 3, and removing it clears the current index.
    EXPECT_EQ(lb->GetCurrentIndex(), -1);
    EXPECT_EQ(lb->GetContentHeight(), 60.0f);
    EXPECT_EQ(bar->GetTotalSize(), 60.0f);
    EXPECT_EQ(lb->GetScrollY(), 10.0f);  // clamped to 60 - 50
    EXPECT_EQ(bar->GetPosition(), 10.0f);
    EXPECT_EQ(lb->GetFirstVisibleIndex(), 0u);
    // Scroll 10 puts row 0 first, 10 pixels above the view.
    EXPECT_EQ(lb->GetFirstVisibleOffset(), -10);
    lb->ClearItems();
    EXPECT_EQ(lb->GetScrollY(), 0.0f);
    EXPECT_EQ(lb->GetFirstVisibleIndex(), 0u);
    // Five changes: one insert, three removals and the clear.
    EXPECT_EQ(events.take().size(), 5u);

    // The list is empty here, so the appended item lands at index 0.
    lb->InsertItem(7, items[0].get());  // past the end: appended
    EXPECT_EQ(lb->GetItem(0), items[0].get());
}

}  // namespace
