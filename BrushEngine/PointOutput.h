// Pen evaluation and point output: one dab position of a stroke becomes one
// dab. The pen step follows the position's size, angle and squeeze; the
// colour, grain, opacity and depth go into the brush state; the paint well
// runs around the dab, and the placement stores it at every wrap-around
// alias. Every dab starts again from the host's current colour.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

struct BrushTrackingState;
struct StrokeParams;
struct aa_pen;

// The image hose (nozzle) parameters of a sample, passed through unchanged
// to the element store.
struct StructuredCloneParams
{
    int16_t cols = 0, item_width = 0, item_height = 0;
    int16_t rank_1_items = 0, rank_2_items = 0, rank_3_items = 0, index_rank = 0;
    uint8_t grid = 0;
    int16_t* buffer_width = nullptr;
    void** buf = nullptr;
    void** buf_2 = nullptr;
    void** buf_3 = nullptr;
    int16_t* last_rank_1 = nullptr;
    int16_t* last_rank_2 = nullptr;
    int16_t* last_rank_3 = nullptr;
    void* source = nullptr;
};

// The image hose element of one dab.
struct ih_data
{
    int32_t rank_1, rank_2, rank_3; // 0..0xFFFF, or 0x80000000 for "Sequential"
    uint32_t angle;                 // 16-bit fraction of a turn
    int32_t size;                   // 16.16 scale
    Rect* rect;
    StructuredCloneParams* params;
};

// log2 of the pen grid (1, 2, 4, 8), 0 elsewhere.
extern const int16_t aa_edge_shift[16];
// The dab-to-picture matrix of the current pen step, and the variant's
// default matrices (16.16).
extern Fixed backwards[4];
extern Fixed pdef_backwards[4];
extern Fixed pdef_forwards[4];

void output_point(int copy, BrushTrackingState* state, StrokeParams& params, StructuredCloneParams& clone);
// The pen step of the position, or null (no usable pen, or the angle
// follows a direction of travel that does not exist yet).
aa_pen* evaluate_pen(int copy, BrushTrackingState* state);
bool compute_image_hose_animators(BrushTrackingState* state, ih_data* element);
void update_transform();
// The paper grain at (h, v), the paper repeating both ways.
uint8_t grain_load_pixel(int16_t h, int16_t v);

// The nearest radius or angle step of a 16.16 fraction over n steps.
int32_t nearest_pen_step(int32_t fraction, int32_t n);
