#pragma once

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>

#include "gfx/a_image.h"
#include "util/a_options_file.h"

// Keys that the two text kinds read alike.
namespace text_keys {

// The value of one of the words, or the default for a missing key or any other word.
inline int32_t ReadWord(const aOptionsFile& reader, const char* key,
                        std::initializer_list<std::pair<const char*, int32_t>> words, int32_t def) {
    if (!reader.hasKey(key)) return def;
    const std::string value = reader.getKey(key);
    for (const auto& w : words) {
        if (value == w.first) return w.second;
    }
    return def;
}

// A hexadecimal colour, or the default when the key is missing.
inline uint32_t ReadHex(const aOptionsFile& reader, const char* key, uint32_t def) {
    if (!reader.hasKey(key)) return def;
    return static_cast<uint32_t>(std::strtoul(reader.getKey(key).c_str(), nullptr, 16));
}

// "Width", "Height": with an image the integer when present, else the image's size; without one
// the integer (the reader logs a missing key).
inline void ReadSize(const aOptionsFile& reader, const aImage* image, uint32_t& width, uint32_t& height) {
    if (image != nullptr) {
        width = reader.hasKey("Width") ? static_cast<uint32_t>(reader.getKeyInt("Width"))
                                       : static_cast<uint32_t>(image->GetWidth());
        height = reader.hasKey("Height") ? static_cast<uint32_t>(reader.getKeyInt("Height"))
                                         : static_cast<uint32_t>(image->GetHeight());
    } else {
        width = static_cast<uint32_t>(reader.getKeyInt("Width"));
        height = static_cast<uint32_t>(reader.getKeyInt("Height"));
    }
}

}  // namespace text_keys
