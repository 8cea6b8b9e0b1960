#pragma once

#include <string>
#include <utility>
#include <vector>

// A random value source: one of several ranges picked with even chance, then a value inside it; the
// default when there is no range.
class aValueRanges {
public:
    float Random() const;
    // Each text is "min/max" or a single number (the range number..number). A text that does not
    // begin with a number is logged and skipped. Numbers read the same whatever the locale.
    void Parse(const std::vector<std::string>& texts, float def);

    float GetDefault() const { return m_default; }
    const std::vector<std::pair<float, float>>& GetRanges() const { return m_ranges; }

private:
    float m_default = 0.0f;
    std::vector<std::pair<float, float>> m_ranges;
};
