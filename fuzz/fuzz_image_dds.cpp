// DDS pictures (masked 16-, 24- and 32-bit surfaces, DXT1/3/5 blocks)
// through their reader and through the loader's decoder.

#include "fuzz_picture_reader.h"

int fuzz::testOne(const uint8_t* data, size_t size) { return fuzz::testPictureReader(data, size, image_decodeDDS); }
