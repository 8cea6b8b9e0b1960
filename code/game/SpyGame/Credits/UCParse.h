#pragma once

#include <cstdint>
#include <string>

namespace UC {

// The largest magnitude a number of the script takes: positions, sizes and times stay far from the
// limits of the integer conversions done on them.
inline constexpr float VALUE_LIMIT = 1.0e6f;

// A number at the start of the text, held within +-VALUE_LIMIT; 0 when there is none.
float ParseFloat(const std::string& text);
// Up to count numbers separated by blanks; the numbers missing keep their values. Returns how many
// were read.
int ParseFloats(const std::string& text, float* out, int count);
// A decimal integer (32-bit atol).
int32_t ParseInt(const std::string& text);
// A hexadecimal ARGB colour.
uint32_t ParseColour(const std::string& text);

}  // namespace UC
