/*
 * Parse replaces the default and every range from "min/max" texts, and Random reads them to give a
 * value.
 */
#include "sound/a_value_ranges.h"

#include "util/a_log.h"
#include "util/a_random.h"
#include "util/a_string.h"

float aValueRanges::Random() const {
    if (m_ranges.empty()) {
        return m_default;
    }
    // The range first, then the value inside it.
    const auto& [minimum, maximum] = m_ranges[static_cast<size_t>(a_rand()) % m_ranges.size()];
    // The second a_rand result is scaled by 32767 across the span: range 2/4 with a result of 0
    // gives 2.
    return minimum + static_cast<float>(a_rand()) * (maximum - minimum) / 32767.0f;
}

void aValueRanges::Parse(const std::vector<std::string>& texts, float def) {
    m_default = def;
    m_ranges.clear();
    for (const std::string& text : texts) {
        float minimum = 0.0f;
        const size_t used = string_readFloat(text.c_str(), minimum);
        if (used == 0) {
            log_printf("aValueRanges. Value is not a number: %s", text.c_str());
            continue;
        }
        float maximum = minimum;
        // text[used] is at most the terminating null, so a single number stops here. A '/' with no
        // readable number after it, as in "2/x", leaves the range 2..2.
        if (text[used] == '/') {
            float second = 0.0f;
            if (string_readFloat(text.c_str() + used + 1, second) != 0) {
                maximum = second;
            }
        }
        m_ranges.emplace_back(minimum, maximum);
    }
}
