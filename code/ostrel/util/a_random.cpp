/*
 * Keeps one shared state that a_srand sets and each a_rand call advances.
 */
#include "util/a_random.h"

namespace {
uint32_t g_randState = 1;
}

void a_srand(uint32_t seed) {
    g_randState = seed;
}

int a_rand() {
    g_randState = g_randState * 214013u + 2531011u;
    // Bits 16..30 of the new state, so every result lies in 0..A_RAND_MAX.
    return static_cast<int>((g_randState >> 16) & 0x7FFFu);
}
