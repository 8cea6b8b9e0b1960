// Number and text conversions: the input is read as a number, as UTF-8, as Windows-1251 and as UTF-16
// text, converted both ways, and used as a UTF-16 format with a fixed set of arguments (translated
// texts hold formats, so a format is data).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "util/a_log.h"
#include "geom/a_rect.h"
#include "util/a_string.h"

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::clearLog();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text(bytes.c_str());  // as the C functions see it

    (void)string_toUInt(bytes);
    (void)string_hexToUInt(bytes);
    (void)string_atol(text.c_str());
    (void)string_atof(text.c_str());
    (void)string_toPoint(text.c_str());
    aRect rect{};
    string_toRect(rect, text.c_str());
    aVector2 vector;
    string_toVector(vector, text.c_str());
    std::vector<std::string> items;
    string_split(bytes, ", \t", items);
    (void)string_toLower(bytes);

    const std::u16string fromUtf8 = string_utf8ToWide(bytes);
    (void)string_utf8ToWideBuf(bytes.data(), bytes.size());
    const std::u16string platform = string_toWide(bytes);
    const std::u16string fromCp1251 = string_cp1251ToWide(bytes);
    (void)string_wideToUtf8(fromUtf8);
    (void)string_wideToUtf8(platform);
    if (string_wideToCp1251(fromCp1251).size() != fromCp1251.size()) __builtin_trap();

    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    (void)string_wideToUtf8(units);
    (void)string_wideToCp1251(units);

    // Formats: the UTF-16 reading and the UTF-8 reading of the input.
    const int32_t number = -42;
    const uint32_t unsignedNumber = 4000000000u;
    const double real = 3.25;
    const char16_t letter = u'x';
    for (const std::u16string* format : {static_cast<const std::u16string*>(&units), &fromUtf8}) {
        (void)string_formatW(*format, number, u"text", real, unsignedNumber, "narrow", letter, int64_t{-7});
        (void)string_formatW(*format);
    }
    return 0;
}
