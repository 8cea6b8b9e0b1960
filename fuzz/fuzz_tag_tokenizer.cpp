// The tag tokenizer, narrow (layered animation values) and UTF-16 (tags inside static texts): the
// first input byte chooses the delimiters, the rest is the text; every token is walked, its key and
// value split.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "util/a_tag_tokenizer.h"

namespace {

template <class C>
size_t walk(TagTokenizer<C>& tokens) {
    size_t total = 0;
    for (tokens.First(); !tokens.IsEnd(); tokens.Next()) {
        if (tokens.IsText()) {
            total += tokens.GetText().size();
        } else {
            total += tokens.GetKey().size() + tokens.GetValue().size();
        }
    }
    (void)tokens.IsPlainText();
    return total;
}

}  // namespace

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::clearLog();
    if (size == 0) return 0;
    static const char* const kDelimiters[][3] = {
        {"(", ")", "="}, {"<#", "#>", "="}, {"{", "}", ":"}, {"((", ")", ""}, {"[", "[", "=="}, {"ab", "ba", "a"},
    };
    const char* const* d = kDelimiters[data[0] % 6];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    TagTokenizer<char> narrow(d[0], d[1], d[2]);
    narrow.Parse(text);
    if (walk(narrow) > text.size()) __builtin_trap();  // tokens never hold more than the text

    std::u16string wideText(text.size() / 2, u'\0');
    std::memcpy(wideText.data(), text.data(), wideText.size() * 2);
    const std::u16string open(d[0], d[0] + std::strlen(d[0]));
    const std::u16string close(d[1], d[1] + std::strlen(d[1]));
    const std::u16string separator(d[2], d[2] + std::strlen(d[2]));
    TagTokenizer<char16_t> wide(open, close, separator);
    wide.Parse(wideText);
    if (walk(wide) > wideText.size()) __builtin_trap();
    return 0;
}
