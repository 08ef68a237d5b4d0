#include "ObjectBrushes.h"

#include "BrushEngineHost.h"

#include "Source/Variants/BrushDefinition.h"
#include "Utility/Random.h"

#include <new>

CBrush::~CBrush() = default;

void CBrushGlobals::Init()
{
    initFlag = true;
    initCount = 0;
    random = new CRandom();
    // Pointer tables come from new, not SMmalloc: its length prefix leaves
    // blocks 4-byte aligned, too little for 64-bit pointers.
    currentBrush = new (std::nothrow) CBrush*[kBrushCopies]();
    color = 0; // kPixelBlack
}

bool IsObjectBrushDabType(int32_t dabType)
{
    return dabType >= kDabCamelHair && dabType != kDabComputedElliptic;
}

void CBrushInit()
{
    if (*glbTavrin.fBrushGlobals)
        return;
    CBrushGlobals* globals = new CBrushGlobals;
    globals->Init();
    *glbTavrin.fBrushGlobals = globals;
    CBrush*** rows = new (std::nothrow) CBrush**[kBrushCopies]();
    *glbTavrin.fBrushes = rows;
    if (!rows)
        return;
    // Each brush class puts its objects here as it is built; a type not
    // built yet has none.
    for (int slot = 0; slot < kBrushCopies; ++slot)
        rows[slot] = new (std::nothrow) CBrush*[kBrushTypeCount]();
}

void InitDeformableMediaWeights()
{
    // FastInitialize of the weights grid does nothing in this system.
}
