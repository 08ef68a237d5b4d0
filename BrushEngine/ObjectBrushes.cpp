#include "ObjectBrushes.h"

#include "BrushClasses.h"
#include "BrushEngineHost.h"
#include "BrushExpressions.h"
#include "BrushState.h"
#include "CloneMapping.h"
#include "DeformableMedia/WeightsGrid.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Channels/Channels.h"
#include "Source/Picture/Picture.h"
#include "Source/Variants/BrushDefinition.h"
#include "Utility/ColorOps.h"

#include <cmath>
#include <new>

bool cbrush_do_color = true;
bool cbrush_do_depth = false;

namespace
{
constexpr float kTwoPi = 6.2831855f;

// The class each brush type makes, in type order.
typedef CBrush* (*BrushCreate)(CBrushType, CBrushGlobals*);
const BrushCreate kCreate[kBrushTypeCount] = {
    CBristleBrush::Create,      CBristleBrush::Create,  CSpatterBrush::Create, CSpatterBrush::Create,
    CPureAirbrush::Create,      CRenderedBrush::Create, CKnifeBrush::Create,   CSprayBrush::Create,
    CSpatterBrush::Create,      CBristleBrush::Create,  CBristleBrush::Create, CKnifeBrush::Create,
    CSprayBrush::Create,        CSpatterBrush::Create,  CBristleBrush::Create, CBristleBrush::Create,
    CKnifeBrush::Create,        CSprayBrush::Create,    CSpatterBrush::Create, CBristleBlendBrush::Create,
    CBristleBlendBrush::Create, CDigitalOilTool::Create};

// Dab types 5..26 in dab-type order, and the brush type each selects.
const int8_t kTypeOfDab[] = {kBrushCamelHair,
                             kBrushFlat,
                             kBrushPaletteKnife,
                             kBrushBristleSpray,
                             kBrushAirbrush,
                             kBrushPixelAirbrush,
                             kBrushLineAirbrush,
                             kBrushProjection,
                             kBrushRendered,
                             kBrushLiquidInkCamelHair,
                             kBrushLiquidInkFlat,
                             kBrushLiquidInkPaletteKnife,
                             kBrushLiquidInkBristleSpray,
                             kBrushLiquidInkAirbrush,
                             kBrushWaterColorCamelHair,
                             kBrushWaterColorFlat,
                             kBrushWaterColorPaletteKnife,
                             kBrushWaterColorBristleSpray,
                             kBrushWaterColorAirbrush,
                             kBrushBlendCamelHair,
                             kBrushBlendFlat,
                             kBrushDigitalOilTool};

canvas* DrawingCanvas()
{
    return glbTavrin.main_drawing_buffer ? *glbTavrin.main_drawing_buffer : nullptr;
}

// 255 - ((255 - k)(255 - t) 257 + 32768) >> 16 on each channel: the pixel
// flattened onto white by its transparency t; top byte 0.
uint32_t FlattenOnWhite(uint32_t q, uint32_t t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        uint32_t k = (q >> shift) & 0xFF;
        uint32_t v = 255 - (((255 - k) * (255 - t) * 257 + 32768) >> 16);
        out |= v << shift;
    }
    return out;
}
} // namespace

int BrushTypeOfDabType(int32_t dabType)
{
    if (dabType < kDabCamelHair || dabType > kDabDigitalOilTool)
        return -1;
    return kTypeOfDab[dabType - kDabCamelHair];
}

bool IsObjectBrushDabType(int32_t dabType)
{
    return dabType >= kDabCamelHair && dabType != kDabComputedElliptic;
}

CBrushGlobals::~CBrushGlobals()
{
    delete random;
    delete[] currentBrush;
}

bool CBrushGlobals::Init()
{
    initFlag = true;
    initCount = 0;
    random = new (std::nothrow) CRandom();
    // Pointer tables come from new, not SMmalloc: its length prefix leaves
    // blocks 4-byte aligned, too little for 64-bit pointers.
    currentBrush = new (std::nothrow) CBrush*[kBrushCopies]();
    color = 0; // kPixelBlack
    return random && currentBrush;
}

CBrush::CBrush(CBrushType brushType, CBrushGlobals* shared) : type(brushType), globals(shared) {}

CBrush::~CBrush() = default;

float CBrush::SetUpFeature(float, float)
{
    return glbTavrin.bdef->feature_size;
}

void CBrush::ConvertTrackingState(const BrushTrackingState* state, CStrokeData* out) const
{
    if (!state || !state->point || !out)
        return;
    const BrushSavePnt& p = *state->point;
    const double pressure = p.pressure / 65536.0;
    out->x = float(p.x / 65536.0);
    out->y = float(p.y / 65536.0);
    out->pressure = float(pressure);
    out->pressureCubed = float(pressure * pressure * pressure);
    float bearing = float(p.bearing / 65536.0 * M_PI * 2.0);
    float rotation = float(p.rotation / 65536.0 * M_PI * 2.0);
    canvas* document = DrawingCanvas();
    if (document && document->view_rotation != 0)
    {
        const float view = float(document->view_rotation / 65536.0);
        for (float* angle : {&bearing, &rotation})
        {
            float a = *angle - view;
            if (a < 0)
                a += kTwoPi;
            if (a >= kTwoPi)
                a -= kTwoPi;
            // A view angle beyond a turn can leave one more; the angle
            // stays in [0, 2pi) either way.
            a = std::fmod(a, kTwoPi);
            if (a < 0)
                a += kTwoPi;
            if (a >= kTwoPi)
                a = 0;
            *angle = a;
        }
    }
    out->bearing = bearing;
    out->rotation = rotation;
    out->tilt = float(p.tilt / 65536.0 * M_PI / 2.0);
    out->wheel = float(p.wheel / 65536.0);
}

bool CBrush::NextWrapAroundAlias(int16_t& step, float& x, float& y, const picture* pic)
{
    if (!pic || !pic->pattern_on)
        return false;
    const int mode = pic->pattern_type;
    if (mode < 1 || mode > 3 || step < 0 || step >= 8)
        return false;
    const float W = pic->width, H = pic->height;
    const float S = mode == 1 ? 0.0f : float(uint16_t(pic->pattern_offset));
    // Offsets from the starting point, in the table's order; a call moves
    // from the previous alias to the next one.
    float ox[9], oy[9];
    ox[0] = oy[0] = 0;
    auto set = [&](int i, float dx, float dy)
    {
        ox[i + 1] = dx;
        oy[i + 1] = dy;
    };
    if (mode == 3)
    {
        set(0, 0, H);
        set(1, W, H + S);
        set(2, W, S);
        set(3, W, S - H);
        set(4, 0, -H);
        set(5, -W, -H - S);
        set(6, -W, -S);
        set(7, -W, H - S);
    }
    else
    {
        set(0, W, 0);
        set(1, W + S, H);
        set(2, S, H);
        set(3, S - W, H);
        set(4, -W, 0);
        set(5, -W - S, -H);
        set(6, -S, -H);
        set(7, W - S, -H);
    }
    x += ox[step + 1] - ox[step];
    y += oy[step + 1] - oy[step];
    ++step;
    return true;
}

void CBrush::Update(CRect& rect, bool flag)
{
    if (rect.left > rect.right || rect.top > rect.bottom)
        return;
    Rect r;
    rect.TGet(r);
    glbFunc.output_point_update(&r, 1, flag);
    glbFunc.fdkTouchCanvas();
}

uint32_t CBrush::WellStrokeInitialize(const BrushSavePnt* point, uint32_t brushColor, bool cloneColor,
                                      bool mapClone)
{
    const BrushDefinition& v = *glbTavrin.bdef;
    int32_t h = point->x >> 16, vv = point->y >> 16;
    if (cloneColor)
    {
        if (targetPicture && targetPicture != static_cast<picture*>(targetCanvas))
        {
            h += targetPicture->origin_h;
            vv += targetPicture->origin_v;
        }
        if (mapClone)
        {
            Point in{int16_t(vv), int16_t(h)}, out{0, 0};
            map_clone_point(&in, &out);
            h = out.h;
            vv = out.v;
        }
        picture* source = glbTavrin.clone_source ? *glbTavrin.clone_source : nullptr;
        if (source && source->is_canvas)
            return glbFunc.load_pixel_composited(static_cast<canvas*>(source), h, vv);
        return glbFunc.load_pixel(source, h, vv);
    }
    if (v.resat == 1.0f)
        return brushColor;
    uint32_t q;
    const int maskType = targetMask ? targetMask->mask_type : 0;
    if (targetMask && maskType >= 2 && maskType <= 4)
    {
        const uint32_t m =
            glbFunc.load_pixel_mask(targetPicture, targetMask->mask, int16_t(maskType), h, vv) >> 24;
        q = m * 65793u;
    }
    else
    {
        q = glbFunc.pb_get_cubic_tmap_alpha(targetPicture, point->x, point->y);
        if (pBSR->pick_up_underlying && (q >> 24) != 0 && targetPicture)
        {
            const Fixed x = Fixed((uint32_t(uint16_t(targetPicture->origin_h)) << 16) + uint32_t(point->x));
            const Fixed y = Fixed((uint32_t(uint16_t(targetPicture->origin_v)) << 16) + uint32_t(point->y));
            layer* L = static_cast<layer*>(targetPicture);
            uint32_t composite = glbFunc.pb_get_tmap_composited_below_floater(targetCanvas, L, x, y);
            glbFunc.pixel_combine(L, &composite, &q, false);
            q = composite;
        }
        else if (pBSR->layer_alpha && (q >> 24) != 0)
            q = FlattenOnWhite(q, q >> 24);
    }
    if (v.resat == 0.0f)
        return q;
    return mix_colors_float(q, brushColor, v.resat);
}

uint32_t CBrush::WellPreprocess(uint32_t brushColor, uint32_t wellColor, float resat,
                                const BrushTrackingState* state)
{
    if (resat == 1.0f)
        return brushColor;
    const BrushDefinition& v = *glbTavrin.bdef;
    const int32_t e = get_animation_fraction(v.resat_animator, (v.behavior_flags & (1 << 12)) != 0,
                                             v.direction_resaturation, 0, state, kControllerResaturation);
    float t = float(e / 65536.0 * resat);
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return mix_colors_float(wellColor, brushColor, t);
}

uint32_t CBrush::WellPostprocess(uint32_t paintColor, uint32_t pickedColor, const BrushTrackingState* state)
{
    const BrushDefinition& v = *glbTavrin.bdef;
    const float b = v.bleed;
    if (b == 0.0f)
        return paintColor;
    const int32_t e = get_animation_fraction(v.bleed_animator, (v.behavior_flags & (1 << 13)) != 0,
                                             v.direction_bleed, 0, state, kControllerBleed);
    const float t = float(e / 65536.0 * b);
    if (t == 0.0f)
        return paintColor;
    return mix_colors_float(paintColor, pickedColor, t);
}

CRandom& CBrush::ThreadRandom(int thread)
{
    if (thread >= 0 && thread < threadRandomCount)
        return threadRandoms[thread];
    return *globals->random;
}

bool CBrush::SeedThreadRandoms()
{
    const int n = BrushEngineThreadCount() > 0 ? BrushEngineThreadCount() : 1;
    if (threadRandomCount != n)
    {
        threadRandoms.reset(new (std::nothrow) CRandom[size_t(n)]);
        threadRandomCount = threadRandoms ? n : 0;
        if (!threadRandoms)
            return false;
    }
    // In thread order, from the shared generator: the same strokes draw the
    // same numbers whatever the scheduling.
    for (int i = 0; i < threadRandomCount; ++i)
        threadRandoms[i].SetSeed(globals->random->Random());
    return SeedExpressionRandoms(*globals->random);
}

namespace
{
CBrushGlobals* gGlobals = nullptr;
CBrush*** gBrushes = nullptr;

void ReleaseBrushes()
{
    if (gBrushes)
    {
        for (int slot = 0; slot < kBrushCopies; ++slot)
        {
            if (!gBrushes[slot])
                continue;
            for (int t = 0; t < kBrushTypeCount; ++t)
                delete gBrushes[slot][t];
            delete[] gBrushes[slot];
        }
        delete[] gBrushes;
    }
    delete gGlobals;
    gBrushes = nullptr;
    gGlobals = nullptr;
}
} // namespace

bool CBrushInit()
{
    if (gGlobals && *glbTavrin.fBrushGlobals == gGlobals && *glbTavrin.fBrushes == gBrushes)
        return true;
    // The host's cells may name objects of an engine started over another
    // host; they are not ours to keep.
    ReleaseBrushes();
    *glbTavrin.fBrushGlobals = nullptr;
    *glbTavrin.fBrushes = nullptr;
    gGlobals = new (std::nothrow) CBrushGlobals;
    if (!gGlobals || !gGlobals->Init())
    {
        ReleaseBrushes();
        return false;
    }
    gBrushes = new (std::nothrow) CBrush**[kBrushCopies]();
    if (!gBrushes)
    {
        ReleaseBrushes();
        return false;
    }
    for (int slot = 0; slot < kBrushCopies; ++slot)
    {
        CBrush** row = gBrushes[slot] = new (std::nothrow) CBrush*[kBrushTypeCount]();
        if (!row)
        {
            ReleaseBrushes();
            return false;
        }
        for (int t = 0; t < kBrushTypeCount; ++t)
            if (!(row[t] = kCreate[t](CBrushType(t), gGlobals)))
            {
                ReleaseBrushes();
                return false;
            }
    }
    *glbTavrin.fBrushGlobals = gGlobals;
    *glbTavrin.fBrushes = gBrushes;
    return true;
}

void CBrushTerminate()
{
    if (glbTavrin.fBrushGlobals && *glbTavrin.fBrushGlobals == gGlobals)
        *glbTavrin.fBrushGlobals = nullptr;
    if (glbTavrin.fBrushes && *glbTavrin.fBrushes == gBrushes)
        *glbTavrin.fBrushes = nullptr;
    ReleaseBrushes();
}

void InitDeformableMediaWeights()
{
    glbDeformableMedia.FastInitialize();
}
