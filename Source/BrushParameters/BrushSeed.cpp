#include "BrushSeed.h"

#include "Utility/Random.h"

namespace
{
CRandom* gGenerator = nullptr;

CRandom& Generator()
{
    static CRandom own;
    return gGenerator ? *gGenerator : own;
}
} // namespace

int32_t get_new_brush_seed()
{
    return Generator().state;
}

void set_new_brush_seed(int32_t seed)
{
    Generator().SetSeed(seed);
}

void set_brush_seed_generator(CRandom* generator)
{
    gGenerator = generator;
}
