#include <gtest/gtest.h>

#include <string>

#include "util/a_tag_tokenizer.h"

namespace {

struct Case {
    const char* open;
    const char* close;
    const char* text;
    const char* tokens;  // 'text' and [key|value] in order, blank-separated
    bool plain;
};

const Case kCases[] = {
    {"<#", "#>", "a<#color=ff0000ff#>b", "'a' [color|ff0000ff] 'b'", false},
    {"<#", "#>", "a<##>b", "'ab'", true},  // the empty tag goes, the texts merge
    {"<#", "#>", "a<#size=2", "'a'", true},  // no close: the rest is dropped
    {"<#", "#>", "x<", "'x'", true},          // a lone '<' at the end opens a tag
    {"<#", "#>", "a<#bold#>", "'a' [bold|]", false},
    {"<#", "#>", "a<<#k=v#>b", "'a<' [k|v] 'b'", false},     // a start inside a near miss
    {"<#", "#>", "a<#k=v##>b", "'a' [k|v#] 'b'", false},     // a tag ending in the delimiter's first character
    {"<#", "#>", "a<#k=v=w#>", "'a' [k|v=w]", false},        // the first separator splits
    {"<#", "#>", "<#a#><#b#>", "[a|] [b|]", false},           // tags are never merged
    {"<#", "#>", "", "", false},
    {"<#", "#>", "plain text", "'plain text'", true},
    {"(", ")", "(Rect=0 0 64 48)(Disp=-3 5)", "[Rect|0 0 64 48] [Disp|-3 5]", false},
    {"(", ")", "walk", "'walk'", true},
};

template <typename C>
std::basic_string<C> widen(const char* s) {
    std::basic_string<C> out;
    for (; *s; ++s) out.push_back(static_cast<C>(static_cast<unsigned char>(*s)));
    return out;
}

template <typename C>
std::string narrow(const std::basic_string<C>& s) {
    std::string out;
    for (C c : s) out.push_back(static_cast<char>(c));
    return out;
}

template <typename C>
std::string describe(TagTokenizer<C>& t) {
    std::string out;
    for (t.First(); !t.IsEnd(); t.Next()) {
        if (!out.empty()) out += ' ';
        out += t.IsText() ? "'" + narrow(t.GetText()) + "'" : "[" + narrow(t.GetKey()) + "|" + narrow(t.GetValue()) + "]";
    }
    return out;
}

template <typename C>
void runTable() {
    for (const Case& c : kCases) {
        TagTokenizer<C> t(widen<C>(c.open), widen<C>(c.close), widen<C>("="));
        t.Parse(widen<C>(c.text));
        EXPECT_EQ(describe(t), c.tokens) << c.text;
        EXPECT_EQ(t.IsPlainText(), c.plain) << c.text;
        // Parsing again replaces the tokens.
        t.Parse(widen<C>(c.text));
        EXPECT_EQ(describe(t), c.tokens) << c.text;
    }
}

TEST(TagTokenizer, NarrowAndWideSplitTheSameWay) {
    runTable<char>();
    runTable<char16_t>();
}

TEST(TagTokenizer, AddTokenAppendsOnlyTextToText) {
    TagTokenizer<char> t("<#", "#>", "=");
    t.AddToken("a", true);
    t.AddToken("", false);
    t.AddToken("b", true);
    t.AddToken("k=v", false);
    t.AddToken("k=w", false);
    t.AddToken("c", true);
    EXPECT_EQ(describe(t), "'ab' [k|v] [k|w] 'c'");
    t.Clear();
    EXPECT_TRUE(t.IsEnd());
    EXPECT_FALSE(t.IsPlainText());
}

}  // namespace
