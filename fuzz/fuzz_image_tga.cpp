// TGA pictures (colour-mapped, true colour and grey; plain and RLE; either origin)
// through their reader and through the loader's decoder.

#include "fuzz_picture_reader.h"

int fuzz::testOne(const uint8_t* data, size_t size) { return fuzz::testPictureReader(data, size, image_decodeTGA); }
