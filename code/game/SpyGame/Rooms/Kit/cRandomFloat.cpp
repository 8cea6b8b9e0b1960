/*
 * Maps one draw of the shared generator linearly onto the range from a to b.
 */
#include "Rooms/Kit/cRandomFloat.h"

#include "util/a_random.h"

float RandomFloat(float a, float b) {
    const double r = static_cast<double>(a_rand());
    return static_cast<float>(static_cast<double>(a) + (static_cast<double>(b) - a) * r / 32767.0);
}
