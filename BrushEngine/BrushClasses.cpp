#include "BrushClasses.h"

#include "BrushEngineHost.h"
#include "BrushState.h"
#include "ColorVariability.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"
#include "Source/Variants/BrushDefinition.h"

#include <new>
#include <omp.h>

void CObjectBrushCommon::SetUp()
{
    strokeChanged.Nullify();
}

void CObjectBrushCommon::SetUpStroke(picture* layerPicture, canvas* document, mask_entry* mask)
{
    targetPicture = layerPicture;
    targetCanvas = document;
    targetMask = mask;
    const bool liquidInkType = type >= kBrushLiquidInkCamelHair && type <= kBrushLiquidInkAirbrush;
    liquidInkLayer = liquidInkType && layerPicture && layerPicture->kind == kCruiserLiquidInk ? layerPicture : nullptr;
    strokeChanged.Nullify();
    // Main thread, before any parallel region of the stroke: the gradient is
    // read by the workers and must not be rebuilt under them.
    RefreshGradientRamp();
    SeedThreadRandoms();
}

void CObjectBrushCommon::EndStroke(CRect& changed)
{
    changed = strokeChanged;
    strokeChanged.Nullify();
}

uint32_t CObjectBrushCommon::GetColor()
{
    return globals->color;
}

void CObjectBrushCommon::SetColor(uint32_t color)
{
    globals->color = color;
}

void CBristleTypeBrush::SetUpStroke(picture* layerPicture, canvas* document, mask_entry* mask)
{
    CObjectBrushCommon::SetUpStroke(layerPicture, document, mask);
    const int n = BrushEngineThreadCount() > 0 ? BrushEngineThreadCount() : 1;
    lines.reset(new (std::nothrow) CAntiAliasedLine[size_t(n)]);
    lineCount = lines ? n : 0;
    int16_t height = 0, width = 0;
    if (layerPicture)
        glbFunc.fdkGetPictureSize(layerPicture, &height, &width);
    for (int i = 0; i < lineCount; ++i)
    {
        CAntiAliasedLine& line = lines[i];
        line.bounds = CRect(0, 0, height, width);
        line.targetPicture = layerPicture;
        line.targetCanvas = document;
        line.targetMask = mask;
    }
}

void CBristleTypeBrush::PaintNextPoint_Parallel(const TSpeckleDef& step, uint32_t colour, float opacity,
                                                bool depth, CRect& changed)
{
    changed.Nullify();
    if (lineCount == 0 || !step.records || step.count <= 0)
        return;
    lines[0].PreloadTiles(step, depth);
    const BrushDefinition& v = *glbTavrin.bdef;
    const bool parallel = v.use_multicore && glbTavrin.gMulticoreEnabled && *glbTavrin.gMulticoreEnabled;
    const int team = parallel ? (BrushEngineTeamSize() < lineCount ? BrushEngineTeamSize() : lineCount) : 1;
    CRect partial[64];
    const int parts = team < 64 ? team : 64;
    for (int i = 0; i < parts; ++i)
        partial[i].Nullify();
#pragma omp parallel for schedule(static) num_threads(parts) if (parts > 1)
    for (int32_t i = 0; i < step.count; ++i)
    {
        const int thread = parts > 1 ? omp_get_thread_num() : 0;
        const float* r = step.records + size_t(i) * size_t(step.stride);
        CRect one;
        lines[thread].PictureLineTo(r[0], r[1], opacity, colour, r[2], r[3], opacity, colour, one, false, depth,
                                    true);
        partial[thread].Add(one);
    }
    for (int i = 0; i < parts; ++i)
        changed.Add(partial[i]);
    lines[0].UnlockTiles();
    strokeChanged.Add(changed);
}

#define TAVRIN_BRUSH_CREATE(Class)                                                                             \
    CBrush* Class::Create(CBrushType type, CBrushGlobals* globals)                                             \
    {                                                                                                          \
        return new (std::nothrow) Class(type, globals);                                                        \
    }

TAVRIN_BRUSH_CREATE(CBristleBrush)
TAVRIN_BRUSH_CREATE(CSpatterBrush)
TAVRIN_BRUSH_CREATE(CKnifeBrush)
TAVRIN_BRUSH_CREATE(CSprayBrush)
TAVRIN_BRUSH_CREATE(CBristleBlendBrush)
TAVRIN_BRUSH_CREATE(CPureAirbrush)
TAVRIN_BRUSH_CREATE(CRenderedBrush)
TAVRIN_BRUSH_CREATE(CDigitalOilTool)
