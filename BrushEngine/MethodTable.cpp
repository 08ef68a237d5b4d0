#include "MethodTable.h"

#include "BrushEngineHost.h"
#include "StoreContexts.h"

#include "Source/Variants/BrushDefinition.h"

void set_pen_type()
{
    BrushDefinition& v = *glbTavrin.bdef;
    warpproc = nullptr;
    impastovectorproc = nullptr;
    // The watercolour methods.
    v.wet = v.pen_type >= 22 && v.pen_type <= 30;
    // The colorize methods read the ramp from the background colour to the
    // current colour.
    if (v.pen_type == 16 || v.pen_type == 40)
        build_mask_table();
}
