#include "RenderedBrushUpdate.h"

#include "BrushEngine/BrushEngineHost.h"
#include "BrushEngine/ObjectBrushes.h"

#include "Source/Variants/BrushDefinition.h"

void rendered_brush_update()
{
    CBrushGlobals* globals = glbTavrin.fBrushGlobals ? *glbTavrin.fBrushGlobals : nullptr;
    CBrush*** table = glbTavrin.fBrushes ? *glbTavrin.fBrushes : nullptr;
    if (!globals || !table || !globals->currentBrush || !glbTavrin.bdef)
        return;
    const int type = BrushTypeOfDabType(glbTavrin.bdef->dab_type);
    if (type < 0)
        return;
    for (int slot = 0; slot < kBrushCopies; ++slot)
    {
        CBrush* brush = table[slot] ? table[slot][type] : nullptr;
        globals->currentBrush[slot] = brush;
        globals->color = *glbTavrin.fore_rgb;
        if (brush)
            brush->SetUp();
    }
}
