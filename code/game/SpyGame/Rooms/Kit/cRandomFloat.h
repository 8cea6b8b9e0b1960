#pragma once

// a + r x (b - a) / 32767 for one draw r of the engine's 15-bit generator (a_rand): a value from a to
// b, both included; b may lie below a. Keeps no state besides the generator's.
float RandomFloat(float a, float b);
