#pragma once

#include <cstddef>
#include <cstdint>

// The checksum and the byte scramble that close a save image.
//
// Checksum, over every byte before the checksum field: an 8-bit value x = 0 and a 32-bit sum = 0;
// from the last byte back to the first, x ^= byte, sum += x. The field holds the sum.
// Scramble, over every byte of the file (its own inverse): byte[j] ^= (j % MODULUS) ^ KEY.
//
// Stored saves depend on these two values: never change them.
inline constexpr uint32_t SAVE_SCRAMBLE_MODULUS = 256;
inline constexpr uint8_t SAVE_SCRAMBLE_KEY = 0xA7;

// The size of the checksum field at the end of an image.
inline constexpr size_t SAVE_CHECKSUM_SIZE = 4;

// Closes an image in place: `size` bytes, the last four of which are room for the checksum. The
// checksum of the bytes before it is stored there (little-endian) and then all bytes are scrambled.
// One pass over the data. `size` must be at least 4.
void save_sealImage(uint8_t* image, size_t size);

// Opens an image in place: unscrambles all `size` bytes and returns whether the last four hold the
// checksum of the bytes before them. One pass over the data. False when `size` is below 4.
bool save_openImage(uint8_t* image, size_t size);

// The plain definitions, one byte at a time (the reference the fast pass is tested against).
uint32_t save_checksumBytewise(const uint8_t* data, size_t size);
void save_scrambleBytewise(uint8_t* data, size_t size, size_t firstPosition = 0);

// Tests and benchmarks: the widest block (in bytes) the fast pass may use; 1 forces the bytewise
// pass, 0 lets the CPU decide.
void save_limitBlockWidth(size_t width);
