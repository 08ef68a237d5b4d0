#include "BrushClasses.h"

#include "BrushEngineHost.h"
#include "BrushState.h"
#include "ColorVariability.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"
#include "Source/Variants/BrushDefinition.h"

#include <algorithm>
#include <climits>
#include <new>
#include <vector>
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
    liquidInkLayer =
        liquidInkType && layerPicture && layerPicture->kind == kCruiserLiquidInk ? layerPicture : nullptr;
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
    const Rect area = lines[0].preloadRect;
    const BrushDefinition& v = *glbTavrin.bdef;
    const bool parallel = v.use_multicore && glbTavrin.gMulticoreEnabled && *glbTavrin.gMulticoreEnabled;
    int parts = parallel ? std::min(BrushEngineTeamSize(), lineCount) : 1;
    parts = std::max(1, std::min(parts, int(area.bottom - area.top)));
    std::vector<CRect> partial(static_cast<size_t>(parts));
    // Bristles overlap: each thread paints every segment, but only within
    // its own band of rows, so no pixel is written by two threads and each
    // pixel receives the segments in their order, as on one thread.
#pragma omp parallel num_threads(parts) if (parts > 1)
    {
        const int thread = parts > 1 ? omp_get_thread_num() : 0;
        CAntiAliasedLine& line = lines[thread];
        const int32_t rows = area.bottom - area.top;
        line.bandTop = parts > 1 ? area.top + int32_t(int64_t(rows) * thread / parts) : INT32_MIN;
        line.bandBottom = parts > 1 ? area.top + int32_t(int64_t(rows) * (thread + 1) / parts) : INT32_MAX;
        CRect& mine = partial[size_t(thread)];
        mine.Nullify();
        for (int32_t i = 0; i < step.count; ++i)
        {
            const float* r = step.records + size_t(i) * size_t(step.stride);
            CRect one;
            line.PictureLineTo(r[0], r[1], opacity, colour, r[2], r[3], opacity, colour, one, false, depth,
                               true);
            if (one.right > one.left && one.bottom > one.top)
                mine.Add(one);
        }
        line.bandTop = INT32_MIN;
        line.bandBottom = INT32_MAX;
    }
    for (const CRect& r : partial)
        if (!r.IsEmpty())
            changed.Add(r);
    lines[0].UnlockTiles();
    if (!changed.IsEmpty())
        strokeChanged.Add(changed);
}

#define TAVRIN_BRUSH_CREATE(Class)                                                                           \
    CBrush* Class::Create(CBrushType type, CBrushGlobals* globals)                                           \
    {                                                                                                        \
        return new (std::nothrow) Class(type, globals);                                                      \
    }

TAVRIN_BRUSH_CREATE(CBristleBrush)
TAVRIN_BRUSH_CREATE(CSpatterBrush)
TAVRIN_BRUSH_CREATE(CKnifeBrush)
TAVRIN_BRUSH_CREATE(CSprayBrush)
TAVRIN_BRUSH_CREATE(CBristleBlendBrush)
TAVRIN_BRUSH_CREATE(CPureAirbrush)
TAVRIN_BRUSH_CREATE(CRenderedBrush)
TAVRIN_BRUSH_CREATE(CDigitalOilTool)
