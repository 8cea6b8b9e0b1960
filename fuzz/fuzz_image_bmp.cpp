// BMP and packed DIB pictures (palettes, RLE4 and RLE8, masks, every header size)
// through their reader and through the loader's decoder.

#include "fuzz_picture_reader.h"

int fuzz::testOne(const uint8_t* data, size_t size) { return fuzz::testPictureReader(data, size, image_decodeBMP); }
