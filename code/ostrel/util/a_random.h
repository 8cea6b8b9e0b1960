#pragma once

#include <cstdint>

// The engine's random generator: 15-bit results (0..A_RAND_MAX) from a linear congruential
// sequence, so that game logic written for a 15-bit rand() behaves the same everywhere.
// Nothing in the engine or the game calls the C library's rand().
inline constexpr int A_RAND_MAX = 0x7FFF;

void a_srand(uint32_t seed);
int a_rand();
