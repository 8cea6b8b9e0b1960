#include "sound/a_value_ranges.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "util/a_log.h"
#include "util/a_random.h"

size_t sound_readFloat(const char* text, float& value) {
    if (text == nullptr) {
        return 0;
    }
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') {
        ++p;
    }
    if (*p == '+' && p[1] != '-') {
        ++p;
    }
    float parsed = 0.0f;
    const auto [end, error] = std::from_chars(p, p + std::strlen(p), parsed, std::chars_format::general);
    if (error != std::errc() || !std::isfinite(parsed)) {
        return 0;
    }
    value = parsed;
    return static_cast<size_t>(end - text);
}

float aValueRanges::Random() const {
    if (m_ranges.empty()) {
        return m_default;
    }
    // The range first, then the value inside it.
    const auto& [minimum, maximum] = m_ranges[static_cast<size_t>(a_rand()) % m_ranges.size()];
    return minimum + static_cast<float>(a_rand()) * (maximum - minimum) / 32767.0f;
}

void aValueRanges::Parse(const std::vector<std::string>& texts, float def) {
    m_default = def;
    m_ranges.clear();
    for (const std::string& text : texts) {
        float minimum = 0.0f;
        const size_t used = sound_readFloat(text.c_str(), minimum);
        if (used == 0) {
            log_printf("aValueRanges. Value is not a number: %s", text.c_str());
            continue;
        }
        float maximum = minimum;
        if (text[used] == '/') {
            float second = 0.0f;
            if (sound_readFloat(text.c_str() + used + 1, second) != 0) {
                maximum = second;
            }
        }
        m_ranges.emplace_back(minimum, maximum);
    }
}
