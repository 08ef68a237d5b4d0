#include "CurrentVariant.h"

// bdef itself belongs to the brush module (Source/Variants/BrushModule).
BrushDefinition built_bdef;
BEStoreProc storeproc = nullptr;

namespace
{
int16_t methods_category = 1; // cover
int stroke_previews = 0;
} // namespace

void set_methods_category(int16_t category)
{
    methods_category = category;
}

int16_t get_methods_category()
{
    return methods_category;
}

void BeginStrokePreview()
{
    ++stroke_previews;
}

void EndStrokePreview()
{
    if (stroke_previews > 0)
        --stroke_previews;
}

bool IsDoingStrokePreview()
{
    return stroke_previews > 0;
}

bool try_reuse_dab_from_current_variant()
{
    // Variants are not stored with captured dab images yet.
    return false;
}
