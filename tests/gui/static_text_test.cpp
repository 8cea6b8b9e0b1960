/*
 * Tests a static text's layout and drawing. Inline tags such as <#color=...#>, <#size=...#> and
 * <#font=...#> are stripped from the plain text and turned into runs that apply from the next word
 * on. The fixture's fake font places words at 10 per glyph with a 5 gap and 20-high lines at scale
 * 1, and every expected position is derived from those metrics. Further tests check which changes
 * rebuild the layout, how the vertical scrollbar found by name clips and offsets the words, and
 * what happens with a font of zero height or no font at all.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control_test_support.h"
#include "gui_scrollbar.h"
#include "gui_static_text.h"

using namespace guitest;
using GUI::Scrollbar;
using GUI::StaticText;
using Words = std::vector<std::string>;

namespace {

class StaticTextTest : public ControlFixture {
protected:
    // A static text at (10, 20) made by code, with the fake font at scale 1 and the given properties.
    std::unique_ptr<StaticText> text(const std::u16string& content, std::vector<std::pair<const char*, const char*>> props,
                                     int width = 100, int height = 60) {
        // The text is built by code instead of a script. Properties go between BeginFillProperties
        // and EndFillProperties, and the final Update lays the text out before any draw.
        auto t = std::make_unique<StaticText>("t");
        aRect r;
        r.Set(10, 20, static_cast<uint16_t>(width), static_cast<uint16_t>(height));
        t->SetAreaRect(r);
        t->SetFont(server->GetFont("fake"));
        t->BeginFillProperties();
        for (const auto& p : props) t->Set(p.first, p.second);
        t->EndFillProperties();
        t->SetText(content);
        t->Update(0.0f);
        return t;
    }
    Words draw(StaticText* t) {
        // Clearing the recorder leaves only this draw's words for words() to return.
        rec->calls.clear();
        t->Draw();
        return words();
    }

    // A 100 x 40 text with a vertical bar (thumb 10 x 10) found by name from the script.
    StaticText* scrolled() {
        // The bar is found by its tx_auto_vscroll name and becomes the text's vertical scrollbar.
        layout(
            "statictext tx\n{\n  AreaRect 0 0 100 40\n  Font fake\n}\n"
            "scrollbar tx_auto_vscroll\n{\n  AreaRect 100 0 10 40\n  Vertical 1\n  Stretch 0\n"
            "  widget tx_auto_vscroll_auto_thumb\n  {\n    AreaRect 0 0 10 10\n  }\n}\n");
        return find<StaticText>("tx");
    }
};

TEST_F(StaticTextTest, LaysOutAndDrawsTheCasesOfItsRules) {
    struct Case {
        const char* what;
        std::u16string content;
        std::vector<std::pair<const char*, const char*>> props;
        Words words;
        int lines;
        float height;
    };
    // Metrics at scale 1 are 10 per glyph and 5 per gap, so Hi (20) plus a gap puts world at 35. A
    // tag inside abcd applies only from ef at 55. At size 2 the glyphs and gaps double: b at 25,
    // then c at 25 + 20 + 10 = 55, then d at 85, while e at size 1 lands at 85 + 10 + 5 = 100. The
    // size-2 line makes the height 40.
    const Case cases[] = {
        {"colour tag between words", u"Hi<#color=ff00ff00#> world", {}, {"Hi@10,20#ffffffff", "world@35,20#ff00ff00"}, 1, 20},
        {"colour tag inside a word takes effect at the next one",
         u"ab<#color=ff00ff00#>cd ef",
         {},
         {"abcd@10,20#ffffffff", "ef@55,20#ff00ff00"},
         1,
         20},
        {"size, font and default carry over from tag to tag",
         u"a <#size=2#>b <#font=other#>c <#size=default#>d <#font=default#><#color=ff0000ff#>e",
         {},
         {"a@10,20#ffffffff", "b@25,20#ffffffff*2", "~c@55,20#ffffffff*2", "~d@85,20#ffffffff", "e@100,20#ff0000ff"},
         1,
         40},
        {"wrap off overflows to the right",
         u"aaaaaaaaaa bbbbbbbbbb",
         {{"WordWrap", "0"}},
         {"aaaaaaaaaa@10,20#ffffffff", "bbbbbbbbbb@115,20#ffffffff"},
         1,
         20},
        {"justified lines fill the width but the last",
         u"aa bb cc dd ee ff",
         {{"HorzFormatting", "width"}, {"WordWrap", "0"}},
         {"aa@10,20#ffffffff", "bb@37,20#ffffffff", "cc@63,20#ffffffff", "dd@90,20#ffffffff",
          "ee@10,40#ffffffff", "ff@35,40#ffffffff"},
         2,
         40},
        {"centred and right lines",
         u"aa\nbbbb",
         {{"HorzFormatting", "center"}},
         {"aa@50,20#ffffffff", "bbbb@40,40#ffffffff"},
         2,
         40},
        {"right", u"aa", {{"HorzFormatting", "RIGHT"}, {"VertFormatting", "bottom"}}, {"aa@90,60#ffffffff"}, 1, 20},
        {"a word wider than the widget stays whole on its own line",
         u"ab cdefghijklmn op",
         {},
         {"ab@10,20#ffffffff", "cdefghijklmn@10,40#ffffffff", "op@10,60#ffffffff"},
         3,
         60},
        {"line spacing", u"aa\nbb", {{"LineSpacing", "5"}}, {"aa@10,20#ffffffff", "bb@10,45#ffffffff"}, 2, 45},
        {"carriage return and line feed are one break",
         u"aa\r\nbb",
         {},
         {"aa@10,20#ffffffff", "bb@10,40#ffffffff"},
         2,
         40},
        {"a wrap in the blanks before a break adds no empty line",
         u"aaaaaaaaa      \nbb",
         {},
         {"aaaaaaaaa@10,20#ffffffff", "bb@10,40#ffffffff"},
         2,
         40},
        {"unknown keys and fonts change nothing",
         u"a<#shade=1#> b<#font=nope#> c",
         {},
         {"a@10,20#ffffffff", "b@25,20#ffffffff", "c@40,20#ffffffff"},
         1,
         20},
    };
    // Justified text wraps at the width even with WordWrap 0. On the line aa bb cc dd (95 wide),
    // the 5 spare pixels split into gaps of 6.67, so the words land at 37, 63 and 90. Centred aa
    // is offset by (100 - 20) / 2 = 40. Right and bottom alignment put aa at 90 and at 20 + 60 -
    // 20 = 60. LineSpacing adds 5 between lines only, which gives a height of 45.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto t = text(c.content, c.props);
        EXPECT_EQ(draw(t.get()), c.words);
        EXPECT_EQ(t->GetLineCount(), c.lines);
        EXPECT_FLOAT_EQ(t->GetTextHeight(), c.height);
    }
    EXPECT_TRUE(logged("Server::GetFont - font 'nope' not found!"));
}

TEST_F(StaticTextTest, TagsLeaveThePlainTextAndFireOnce) {
    const auto t = text(u"", {});
    events.watch(t.get(), {GUI::EventName::TextChanged});
    t->SetText(u"Hello<#color=ff00ff00#> world");
    // The tag is removed from the plain text, and its run starts at index 5, the space after
    // Hello.
    EXPECT_EQ(t->GetText(), u"Hello world");
    EXPECT_EQ(events.take(), (std::vector<std::string>{"t TextChanged"}));
    ASSERT_EQ(t->GetRuns().size(), 1u);
    EXPECT_EQ(t->GetRuns()[0].start, 5);
    EXPECT_EQ(t->GetRuns()[0].color, 0xff00ff00u);
    // Two tags in a row make one run; a size that is no number reads as 0.
    t->SetText(u"<#color=ff112233#><#size=big#>x");
    ASSERT_EQ(t->GetRuns().size(), 1u);
    EXPECT_EQ(t->GetRuns()[0].color, 0xff112233u);
    EXPECT_EQ(t->GetRuns()[0].size, 0.0f);
}

TEST_F(StaticTextTest, DisabledColourAndWidgetAlpha) {
    const auto t = text(u"ab <#color=ff00ff00#>cd", {{"TextNormalColor", "ff102030"}, {"TextDisabledColor", "80405060"}});
    // An alpha of 0.5 halves the alpha byte of the normal colour, ff to 80, and of the disabled
    // colour, 80 to 40.
    t->SetAlpha(0.5f);
    EXPECT_EQ(draw(t.get()), (Words{"ab@10,20#80102030", "cd@35,20#ff00ff00"}));  // a run colour takes no alpha
    t->SetEnabled(false);
    EXPECT_EQ(draw(t.get()), (Words{"ab@10,20#40405060", "cd@35,20#ff00ff00"}));
}

TEST_F(StaticTextTest, LayoutIsBuiltOnlyAfterAChangeThatMovesLines) {
    const auto t = text(u"aa bb cc", {});
    // The count is taken after construction, and Update, Draw and GetTextHeight alone must not lay
    // the text out again.
    const unsigned base = t->GetLayoutCount();
    t->Update(0.01f);
    t->Draw();
    t->GetTextHeight();
    EXPECT_EQ(t->GetLayoutCount(), base);
    struct Step {
        const char* what;
        std::function<void()> change;
        bool rebuilds;
    };
    // Setting text rebuilds even when the text is the same. Height, colour and unchanged spacing
    // or wrap leave the layout alone.
    const Step steps[] = {
        {"same text", [&] { t->SetText(u"aa bb cc"); }, true},
        {"height only", [&] { t->SetHeight(90); }, false},
        {"width", [&] { t->SetWidth(50); }, true},
        {"same spacing", [&] { t->SetLineSpacing(0.0f); }, false},
        {"spacing", [&] { t->SetLineSpacing(2.0f); }, true},
        {"same wrap", [&] { t->SetWordWrap(true); }, false},
        {"wrap", [&] { t->SetWordWrap(false); }, true},
        {"formatting", [&] { t->SetHorzFormatting(GUI::FORMAT_RIGHT); }, true},
        {"font size", [&] { t->SetFontSize(2.0f); }, true},
        {"font", [&] { t->SetFont(server->GetFont("other")); }, true},
        {"colour", [&] { t->SetNormalTextColor(0xff000000); }, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const unsigned before = t->GetLayoutCount();
        s.change();
        // Two updates per step show that one change rebuilds exactly once.
        t->Update(0.01f);
        t->Update(0.01f);
        EXPECT_EQ(t->GetLayoutCount(), before + (s.rebuilds ? 1u : 0u));
    }
}

// Drawn right after its size changed (as a picked item's text is, zoomed for one draw and put
// back), the text is laid out for the new size: its words keep their gap, scaled.
TEST_F(StaticTextTest, DrawnRightAfterASizeChangeTheWordsKeepTheirGap) {
    // At size s, A is 10s wide and is followed by a gap of 5s, so confession lands at 10 + 15s:
    // 0.75 gives 21.25 and 2 gives 40. Each draw follows SetFontSize with no Update in between.
    const auto t = text(u"A confession", {}, 300, 60);
    t->SetForceIntXY(false);  // glyphs where the layout puts them, not on whole pixels
    const struct {
        float size;
        Words words;
    } cases[] = {
        {0.75f, {"A@10,20#ffffffff*0.75", "confession@21.25,20#ffffffff*0.75"}},
        {1.0f, {"A@10,20#ffffffff", "confession@25,20#ffffffff"}},
        {1.25f, {"A@10,20#ffffffff*1.25", "confession@28.75,20#ffffffff*1.25"}},
        {1.5f, {"A@10,20#ffffffff*1.5", "confession@32.5,20#ffffffff*1.5"}},
        {2.0f, {"A@10,20#ffffffff*2", "confession@40,20#ffffffff*2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        t->SetFontSize(c.size);
        EXPECT_EQ(draw(t.get()), c.words);
        t->SetFontSize(1.0f);
    }
}

TEST_F(StaticTextTest, SegmentPoolIsReusedAcrossLayouts) {
    const auto t = text(u"aa bb cc dd ee ff gg", {});
    const StaticText::Segment* first = &t->GetSegment(0);
    t->SetText(u"hh ii");
    t->Update(0.0f);
    t->SetText(u"aa bb cc dd ee ff gg");
    t->Update(0.0f);
    // Segment 0 has the same address after a shorter text and then a longer one, so the segment
    // storage is reused.
    EXPECT_EQ(&t->GetSegment(0), first);
    EXPECT_EQ(t->GetSegment(6).text, u"gg");
}

TEST_F(StaticTextTest, ScrolledTextKeepsTheColoursOfItsWords) {
    StaticText* t = scrolled();
    ASSERT_NE(t, nullptr);
    Scrollbar* bar = t->GetVertScrollbar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetParent(), t);
    // Three lines of 20 make 60, which is the bar's total against a 40 view.
    t->SetText(u"aa bb\ncc <#color=ff00ff00#>dd\nee ff");
    t->Update(0.0f);
    EXPECT_FLOAT_EQ(t->GetTextHeight(), 40.0f);  // three screens' worth is cut to the widget with a bar
    EXPECT_EQ(bar->GetTotalSize(), 60.0f);
    const Words top = draw(t);
    EXPECT_EQ(top, (Words{"aa@0,0#ffffffff", "bb@25,0#ffffffff", "cc@0,20#ffffffff", "dd@25,20#ff00ff00"}));
    // Only the vertical extent is clipped: there is no horizontal bar.
    EXPECT_EQ(rec->lines({"clip"}), (std::vector<std::string>{"clip 0,0 1024x40", "clip 0,0 1024x768"}));

    // Scrolling by 20 hides the first line. The green run begun at dd carries across the break to
    // ee and ff.
    bar->SetScrollPosition(20.0f);
    EXPECT_EQ(t->GetVertScrollPosition(), 20.0f);
    EXPECT_EQ(draw(t), (Words{"cc@0,0#ffffffff", "dd@25,0#ff00ff00", "ee@0,20#ff00ff00", "ff@25,20#ff00ff00"}));
}

TEST_F(StaticTextTest, ShorterTextAfterScrollingShowsItsFirstLine) {
    StaticText* t = scrolled();
    ASSERT_NE(t, nullptr);
    Scrollbar* bar = t->GetVertScrollbar();
    t->SetText(u"a\nb\nc\nd\ne\nf");
    t->Update(0.0f);
    // Six lines make 120, so the range is 120 - 40 = 80. A 10 thumb on a 40 track has 30 free, and
    // at the end of the range it sits at 30.
    bar->SetScrollPosition(1000.0f);
    EXPECT_EQ(bar->GetPosition(), 80.0f);
    EXPECT_EQ(bar->GetThumb()->GetY(), 30);
    EXPECT_EQ(draw(t), (Words{"e@0,0#ffffffff", "f@0,20#ffffffff"}));

    // Three lines leave a range of 20, so the position clamps from 80 to 20, and the thumb stays
    // at the track end.
    t->SetText(u"x\ny\nz");
    t->Update(0.0f);
    EXPECT_EQ(bar->GetPosition(), 20.0f);
    EXPECT_EQ(t->GetVertScrollPosition(), 20.0f);
    EXPECT_EQ(bar->GetThumb()->GetY(), 30);
    EXPECT_EQ(draw(t), (Words{"y@0,0#ffffffff", "z@0,20#ffffffff"}));

    // One line fits in the view, so the range and the position become 0.
    t->SetText(u"short");
    t->Update(0.0f);
    EXPECT_EQ(bar->GetPosition(), 0.0f);
    EXPECT_EQ(t->GetVertScrollPosition(), 0.0f);
    EXPECT_EQ(bar->GetThumb()->GetY(), 0);
    EXPECT_FALSE(bar->GetThumb()->IsVisible(true));  // no stretch: the thumb goes while the text fits
    EXPECT_EQ(draw(t), (Words{"short@0,0#ffffffff"}));

    // Growing again brings the thumb back.
    t->SetText(u"a\nb\nc");
    t->Update(0.0f);
    EXPECT_TRUE(bar->GetThumb()->IsVisible(true));
}

TEST_F(StaticTextTest, TextWithoutHeightDividesNothing) {
    std::ofstream(dir.folder() + "empty.ini", std::ios::binary) << "[General]\nFormat32 = 8888\n";
    file_forgetDiskCache();
    // The empty font gets zero line height, as the checks below show.
    server->load("fontlist\n{\n  empty " + home("empty.ini") + "\n}\n", "empty.agui");
    StaticText* t = scrolled();
    ASSERT_NE(t, nullptr);
    t->SetFont(server->GetFont("empty"));
    t->SetText(u"a\nb\nc");
    t->Update(0.0f);
    EXPECT_EQ(t->GetLineCount(), 3);
    // A zero text height gives no scroll range, and the position stays 0.
    EXPECT_EQ(t->GetTextHeight(), 0.0f);
    EXPECT_EQ(t->GetVertScrollbar()->GetPosition(), 0.0f);
    EXPECT_TRUE(draw(t).empty());

    // No own font: nothing laid out, nothing drawn.
    t->SetFont(nullptr);
    t->Update(0.0f);
    EXPECT_EQ(t->GetLineCount(), 0);
    EXPECT_TRUE(draw(t).empty());
}

}  // namespace
