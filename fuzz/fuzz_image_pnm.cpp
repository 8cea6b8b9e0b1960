// PPM and PGM pictures (binary and text, samples up to 65535)
// through their reader and through the loader's decoder.

#include "fuzz_picture_reader.h"

int fuzz::testOne(const uint8_t* data, size_t size) { return fuzz::testPictureReader(data, size, image_decodePNM); }
