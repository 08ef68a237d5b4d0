// The current brush variant as the brush library keeps it: the variant
// being painted with, the one the pens were last built for, the store
// procedure of its method, the dab-method category selected in the
// library, and whether a stroke preview is being painted.
#pragma once

#include "BrushEngine/BrushEngineHost.h"
#include "BrushEngine/PixelWells.h"
#include "Source/Variants/BrushDefinition.h"
#include "Source/Variants/BrushModule.h"

#include <cstdint>

extern BrushDefinition bdef;
extern BrushDefinition built_bdef;
extern BEStoreProc storeproc;

// Dab-method categories (kCloningMethodsCategory is the engine's constant).

void set_methods_category(int16_t category);
int16_t get_methods_category();

// Brackets the painting of a stroke preview (nests).
void BeginStrokePreview();
void EndStrokePreview();
bool IsDoingStrokePreview();

// Reloads the current variant's captured dab from its stored image file.
// False when the variant has none stored: the captured dab stays as it is.
bool try_reuse_dab_from_current_variant();
