#include "BrushState.h"

#include "BrushEngineHost.h"
#include "ObjectBrushes.h"
#include "StoreContexts.h"

#include "Source/Variants/BrushDefinition.h"
#include "Utility/ColorOps.h"
#include "Utility/FixedMath.h"

BrushStateRec* pBSR = nullptr;

void InstallBrushStateRec(BrushStateRec* record)
{
    pBSR = record;
    if (record)
        SetColorMixTableFields(&record->absorbance_table, &record->density_table);
    else
        SetColorMixTableFields(nullptr, nullptr);
}

uint16_t BrushStateFactor(int32_t value, int32_t k)
{
    // k x value is exact in a double; truncated toward zero.
    int64_t product = int64_t(double(k) * double(value));
    return uint16_t((uint32_t(product) + 0x8000u) >> 16);
}

void set_brush_state_cur_color(uint32_t pixel)
{
    pBSR->cur_color = pixel;
}

void set_brush_state_bkg_color(uint32_t pixel)
{
    pBSR->bkg_color = pixel;
}

void set_brush_state_grain_direct(int32_t e)
{
    BrushStateRec& s = *pBSR;
    s.grain_k16447 = BrushStateFactor(e, 16447);
    s.grain_k516 = BrushStateFactor(e, 516);
    s.grain_k258 = BrushStateFactor(e, 258);
    s.grain_u16 = e >= 0x10000 ? uint16_t(0xFFFF) : uint16_t(e);
    s.grain_k257 = BrushStateFactor(e, 257);
    s.grain = e;
}

void set_brush_state_grain(int32_t g)
{
    // e = trunc(65536 x (lo + g / 65536 x (hi - lo)) + 0.5)
    const BrushDefinition& v = *glbTavrin.bdef;
    double lo = v.min_grain, hi = v.max_grain;
    double e = 65536.0 * (lo + double(g) / 65536.0 * (hi - lo)) + 0.5;
    // Past the 16.16 range (settings far outside theirs) it stops at its ends.
    set_brush_state_grain_direct(TruncateToInt32(e));
}

void set_brush_state_opacity(int32_t o)
{
    // The stores weigh their mixes by these factors and stay within a
    // pixel's bytes only up to full opacity: an opacity from outsized
    // variant settings (or below none) is held to 0 .. 1.
    o = o < 0 ? 0 : o > 0x10000 ? 0x10000 : o;
    BrushStateRec& s = *pBSR;
    s.opacity_k16447 = BrushStateFactor(o, 16447);
    s.opacity_k516 = BrushStateFactor(o, 516);
    s.opacity_k258 = BrushStateFactor(o, 258);
    s.opacity_u16 = o >= 0x10000 ? uint16_t(0xFFFF) : uint16_t(o);
    s.opacity_k257 = BrushStateFactor(o, 257);
    s.opacity = o;
}

void brush_color_change()
{
    const BrushDefinition& v = *glbTavrin.bdef;
    if (v.pen_type == 40 || v.pen_type == 16) // "GrainColorize", "MaskColorize"
        build_mask_table();
    CBrushGlobals* globals = *glbTavrin.fBrushGlobals;
    if (globals)
    {
        globals->color = *glbTavrin.fore_rgb;
        if (IsObjectBrushDabType(v.dab_type) && globals->currentBrush)
            for (int slot = 0; slot < kBrushCopies; ++slot)
                if (CBrush* brush = globals->currentBrush[slot])
                    brush->SetUp();
    }
    if (!glbFunc.IsDoingStrokePreview())
        glbFunc.InvalidateMixerWells();
}
