#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>

// Splits a text into plain-text parts and tags. A tag lies between an open and a close delimiter
// and reads key, separator, value ("<#color=ff0000ff#>", "(Rect=0 0 64 48)"). One template over the
// character type: the narrow instance reads layered animation files, the char16_t one the inline
// tags of static texts.
//
// A delimiter is found by an ordinary substring search. Where the text ends while the characters
// seen so far match the delimiter's first characters, that counts as a match: a text ending in
// the open delimiter's first character loses that character, and a tag whose close delimiter is
// cut short by the end of the text still closes.
template <typename C>
class TagTokenizer {
public:
    using String = std::basic_string<C>;
    using View = std::basic_string_view<C>;

    struct Token {
        bool isText = true;
        String text;
    };

    TagTokenizer(View open, View close, View separator) : m_separator(separator), m_open(open), m_close(close) {}
    ~TagTokenizer() { Clear(); }
    TagTokenizer(const TagTokenizer&) = delete;
    TagTokenizer& operator=(const TagTokenizer&) = delete;

    // Replaces the tokens with those of the text; the walk starts at the first token.
    void Parse(View text) {
        Clear();
        std::size_t textStart = 0;
        std::size_t searchFrom = 0;
        for (;;) {
            std::size_t openEnd = 0;
            const std::size_t open = Find(text, m_open, searchFrom, openEnd);
            if (open == View::npos) {
                AddToken(text.substr(textStart), true);
                break;
            }
            AddToken(text.substr(textStart, open - textStart), true);
            std::size_t closeEnd = 0;
            const std::size_t close = Find(text, m_close, openEnd, closeEnd);
            if (close == View::npos) {
                break;  // an open tag without its end: the rest is dropped
            }
            AddToken(text.substr(openEnd, close - openEnd), false);
            textStart = searchFrom = closeEnd;
        }
        First();
    }

    // An empty text is ignored; a text part after a text token joins it; tags are never merged.
    void AddToken(View text, bool isText) {
        if (text.empty()) return;
        if (isText && !m_tokens.empty() && m_tokens.back().isText) {
            m_tokens.back().text.append(text);
            return;
        }
        m_tokens.push_back(Token{isText, String(text)});
        if (m_tokens.size() == 1) m_current = m_tokens.begin();
    }

    // Exactly one token, and it is text (an empty input has none and is not plain).
    bool IsPlainText() const { return m_tokens.size() == 1 && m_tokens.front().isText; }

    void First() { m_current = m_tokens.begin(); }
    void Next() {
        if (m_current != m_tokens.end()) ++m_current;
    }
    bool IsEnd() const { return m_current == m_tokens.end(); }
    // The current token; call only while not at the end.
    bool IsText() const { return m_current->isText; }
    const String& GetText() const { return m_current->text; }

    // The current token's text up to the first separator (all of it when there is none).
    String GetKey() const {
        const String& t = m_current->text;
        const std::size_t at = m_separator.empty() ? String::npos : t.find(m_separator);
        return at == String::npos ? t : t.substr(0, at);
    }
    // The text after the first separator (empty when there is none).
    String GetValue() const {
        const String& t = m_current->text;
        const std::size_t at = m_separator.empty() ? String::npos : t.find(m_separator);
        return at == String::npos ? String() : t.substr(at + m_separator.size());
    }

    void Clear() {
        m_tokens.clear();
        m_current = m_tokens.end();
    }

    const std::list<Token>& GetTokens() const { return m_tokens; }

    // Where the delimiter starts at or after `from` (npos when nowhere); `end` gets the position
    // just after the matched characters.
    static std::size_t Find(View text, View delimiter, std::size_t from, std::size_t& end) {
        if (delimiter.empty()) return View::npos;
        for (std::size_t start = from; start < text.size(); ++start) {
            std::size_t i = 0;
            while (i < delimiter.size() && start + i < text.size() && text[start + i] == delimiter[i]) ++i;
            if (i == delimiter.size() || start + i == text.size()) {
                end = start + i;
                return start;
            }
        }
        return View::npos;
    }

private:
    String m_separator;
    String m_open;
    String m_close;
    std::list<Token> m_tokens;
    typename std::list<Token>::iterator m_current = m_tokens.end();
};
