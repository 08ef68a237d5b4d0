#include "BrushClasses.h"

#include "BrushEngineHost.h"
#include "BrushExpressions.h"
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
    if (lineCount == 0 || !step.bristles || step.bristleCount <= 0)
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
        for (int32_t i = 0; i < step.bristleCount; ++i)
        {
            const TBristlePoint& b = step.bristles[i];
            CRect one;
            line.PictureLineTo(b.prevX, b.prevY, opacity, colour, b.x, b.y, opacity, colour, one, false,
                               depth, true);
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

CRenderedBrush::~CRenderedBrush()
{
    delete stroke;
}

void CRenderedBrush::SetUpStroke(picture* layerPicture, canvas* document, mask_entry* mask)
{
    CObjectBrushCommon::SetUpStroke(layerPicture, document, mask);
    delete stroke;
    stroke = CMappedStroke::Create(layerPicture, document, mask, GetColor());
}

void CRenderedBrush::PaintVector(BrushTrackingState* previous, BrushTrackingState* current, bool firstPoint,
                                 bool, bool)
{
    if (firstPoint || !previous || !current)
        return;
    CRect changed;
    PaintNextPoint(previous, current, false, changed);
}

void CRenderedBrush::PaintNextPoint(BrushTrackingState* previous, BrushTrackingState* current, bool,
                                    CRect& changed)
{
    changed.Nullify();
    if (!stroke || !previous || !current || !previous->point || !current->point)
        return;
    const BrushDefinition& v = *glbTavrin.bdef;
    CStrokeData a, b;
    ConvertTrackingState(previous, &a);
    ConvertTrackingState(current, &b);
    // Radius and opacity follow the variant's expressions at each end.
    auto radius = [&](BrushTrackingState* s)
    {
        const float f = float(get_animation_fraction(v.radius_animator, (v.behavior_flags & 0x8) != 0,
                                                     v.direction_size, 0, s, kControllerSize) /
                              65536.0);
        const float m = v.min_radius_fraction;
        return v.radius * (m + (1 - m) * f);
    };
    auto opacity = [&](BrushTrackingState* s)
    {
        return float(get_animation_fraction(v.opacity_animator, (v.behavior_flags & 0x100) != 0,
                                            v.direction_opacity, 0, s, kControllerOpacity) /
                     65536.0) *
               v.opacity;
    };
    CPoint2D p0, p1;
    p0.x = a.x, p0.y = a.y, p1.x = b.x, p1.y = b.y;
    const float r0 = radius(previous), r1 = radius(current), o0 = opacity(previous), o1 = opacity(current);
    const uint32_t colour = GetColor();
    auto step = [&](bool depth, CRect& r)
    { stroke->RenderLine(p0, p1, r0, r1, o0, o1, colour, colour, r, depth); };
    if (cbrush_do_color && cbrush_do_depth)
    {
        TMappedStrokeState kept;
        stroke->SaveState(kept);
        step(false, changed);
        stroke->RestoreState(kept);
        CRect depthChanged;
        step(true, depthChanged);
        changed.Add(depthChanged);
    }
    else
        step(!cbrush_do_color && cbrush_do_depth, changed);
    if (!changed.IsEmpty())
        strokeChanged.Add(changed);
}

void CRenderedBrush::EndStroke(CRect& changed)
{
    if (stroke)
    {
        CRect last;
        if (cbrush_do_color && cbrush_do_depth)
        {
            TMappedStrokeState kept;
            stroke->SaveState(kept);
            stroke->RenderLineEnd(last, false);
            stroke->RestoreState(kept);
            CRect depthChanged;
            stroke->RenderLineEnd(depthChanged, true);
            last.Add(depthChanged);
        }
        else
            stroke->RenderLineEnd(last, !cbrush_do_color && cbrush_do_depth);
        if (!last.IsEmpty())
            strokeChanged.Add(last);
        delete stroke;
        stroke = nullptr;
    }
    CObjectBrushCommon::EndStroke(changed);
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
