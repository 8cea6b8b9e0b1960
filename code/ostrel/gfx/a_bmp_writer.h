#pragma once

#include <cstdint>

// Writes width x height ARGB pixels (rows top-down) as a 24-bit BMP, rows stored bottom-up and
// padded to four bytes. False when the file cannot be written completely.
bool bmp_write24(const char* realPath, int width, int height, const uint32_t* argb);
