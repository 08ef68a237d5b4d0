// The stroke driver: where a stroke enters the engine, one tracked sample at
// a time. Each sample is copied for the symmetry planes; for each copy the
// driver lays dabs along the path since that copy's previous sample,
// interpolating the tracked values, and hands every dab to the point
// output. Object-brush variants get the raw samples (thinned by distance),
// rake strokes go to the bristle strokes; both through StrokeDriverHooks.
#pragma once

#include "BrushExpressions.h"
#include "ObjectBrushes.h"
#include "StrokeSymmetry.h"

#include "Platform/MacTypes/MacTypes.h"

#include "Source/Variants/BrushDefinition.h"

#include <cstdint>

struct StructuredCloneParams;
class picture;

// The tilt smoother of one copy: a running mean over the last 25 values
// once 25 are held.
class PointSmoother
{
public:
    virtual ~PointSmoother() = default;
    double GetSmoothPointParam(double v);
    void Clear();

    double buf[25] = {};
    int len = 0;
};

// Per-copy stroke state (copy 0 is the stroke itself).
extern BrushSavePnt lastpoint[kBrushCopies];
extern int32_t last_v[kBrushCopies];
extern int32_t phase[kBrushCopies];
extern uint8_t phase_init[kBrushCopies];
extern int32_t total_dist[kBrushCopies];
extern float stroke_resat[kBrushCopies];
extern BrushSavePnt g_pLastBrushPoint[kBrushCopies];
extern BrushSavePnt last_bsp[kBrushCopies];
extern BrushTrackingState last_bts[kBrushCopies];
extern PointSmoother thePointSmoother[kBrushCopies];
class CDeformableBitmapBrush;
extern CDeformableBitmapBrush* pDeformableBitmapBrush[kBrushCopies];

// Stroke-wide values.
extern float stroke_direction;  // radians in [0, 2 pi)
extern int32_t stroke_pressure; // 16.16
extern int32_t clone_following_amount;

// What the driver asks of the subsystems that finish a stroke elsewhere (the
// object brushes, the digital wet layer). Their owners install the entries;
// an empty entry paints nothing. Rake strokes go to the bristle strokes.
struct StrokeDriverHooks
{
    // The copy's current object brush: SetUpStroke, then PaintVector per
    // painted sample (previous state null at the first), EndStroke at the end
    // with one shared rectangle (Rect) followed by Update.
    void (*set_up_stroke)(int copy, picture* target) = nullptr;
    void (*paint_vector)(int copy, BrushTrackingState* previous, BrushTrackingState* current, bool first,
                         bool optionKey) = nullptr;
    void (*end_stroke)(int copy, Rect* painted) = nullptr;
    // The digital wet layer: makes the picture's wet layer and the store the
    // method needs; dries the marker at the end of a marker stroke.
    void (*prepare_digital_wet)(picture* target, int16_t method) = nullptr;
    void (*dry_marker)(picture* target) = nullptr;
};
extern StrokeDriverHooks gStrokeDriverHooks;

// One stroke: the first sample, every further sample (count mirror angles,
// at most 12 are used), the end.
void BrushEngine_brush_first_point(BrushSavePnt* sample, StrokeParams& params, StructuredCloneParams& clone,
                                   bool optionKey, int count, const double* angles, double base,
                                   const double* center);
void BrushEngine_brush_next_point(BrushSavePnt* sample, StrokeParams& params, StructuredCloneParams& clone,
                                  bool optionKey, int count, const double* angles, double base,
                                  const double* center);
void BrushEngine_brush_draw_end(int count);

// One copy's first or next sample.
void brush_first_point(int copy, BrushSavePnt* sample, StrokeParams& params, StructuredCloneParams& clone,
                       bool optionKey);
void brush_next_point(int copy, BrushSavePnt* sample, StrokeParams& params, StructuredCloneParams& clone,
                      bool optionKey);

void BrushEngineSetDoingStrokePreview(bool on);
bool GetDoingStrokePreview();
// Dries the marker of methods 44 and 45 when the layer has a wet layer.
void EndStroke();

bool UseDeformableBitmapBrush();
void InitializeDeformableBitmapBrush(int copy, BrushSavePnt* sample);
void UpdateDeformableBitmapBrush(int copy, BrushSavePnt* sample);
void TerminateDeformableBitmapBrush(int copy);
