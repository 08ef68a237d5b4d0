// The brush seed: the state of the generator the object brushes draw their
// random numbers from. Recordings store it so that random dab placement
// repeats when they are played.
#pragma once

#include <cstdint>

class CRandom;

// The generator's current state.
int32_t get_new_brush_seed();
// Makes seed the generator's state (a seed below 1 becomes 19088743).
void set_new_brush_seed(int32_t seed);
// The brush engine's generator, installed when the engine starts; until
// then a generator of this library's own.
void set_brush_seed_generator(CRandom* generator);
