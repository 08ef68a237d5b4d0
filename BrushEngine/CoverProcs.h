// The cover procedures: each covered pixel of a span moves toward the paint
// colour (or the clone pixel) by a 15-bit factor from opacity, coverage,
// paper grain and the selection. Each is given twice: the plain form, the
// reference, and the vector form (8 pixels a step) that the method table
// installs; the two give the same pixels and the same random cursor.
#pragma once

#include <cstdint>

struct VectorBrushMessage;
struct BrushStateRec;

void flat_overwrite(VectorBrushMessage* message, BrushStateRec* state);
void pen_opacity(VectorBrushMessage* message, BrushStateRec* state);
void grain_flat_opacity(VectorBrushMessage* message, BrushStateRec* state);
void grain_pen_opacity(VectorBrushMessage* message, BrushStateRec* state);
void grain_threshold_overwrite(VectorBrushMessage* message, BrushStateRec* state);
void clone_pen_opacity(VectorBrushMessage* message, BrushStateRec* state);
void grain_clone_opacity(VectorBrushMessage* message, BrushStateRec* state);
void clone_flat_overwrite(VectorBrushMessage* message, BrushStateRec* state);
// pen_opacity taking four pixels a block; in the transparent path every
// covered pixel of a whole block draws its random value, painted or not.
void pen_opacity_SSE(VectorBrushMessage* message, BrushStateRec* state);
// Steps 1 and 2 of transparent mixing for one pixel: false (nothing
// written) when k is 0; else the channels as seen over white and the new
// transparency.
bool trans_mask_load(uint32_t pixel, int k, int& t, int& r, int& g, int& b);

// Several rows of one span width handed over at once: `rows` spans of the
// first message's count, each the one before moved down a row (destination
// and selection by destStride pixels, coverage by coverageStride bytes, v
// by one). The rows form of a procedure gives the pixels of calling it row
// by row, and prefetches the row kSpanRowsAhead below each span while that
// row is one of the first rowsInTarget.
struct VectorRows
{
    int rows, destStride, coverageStride, rowsInTarget;
};
inline constexpr int kSpanRowsAhead = 6;
typedef void (*BEVectorRowsProc)(VectorBrushMessage* first, const VectorRows& rows, BrushStateRec* state);
// The rows form of an installed vector procedure, or none: a walk with
// rows of one width calls it once instead of the procedure once a row.
BEVectorRowsProc VectorRowsFormOf(void (*proc)(VectorBrushMessage*, BrushStateRec*));
// The rows one by one through proc, each prefetched as the rows forms do.
void VectorRowsEach(void (*proc)(VectorBrushMessage*, BrushStateRec*), VectorBrushMessage* first,
                    const VectorRows& rows, BrushStateRec* state);

// The plain forms, kept as the reference of the vector forms.
namespace CoverReference
{
void flat_overwrite(VectorBrushMessage* message, BrushStateRec* state);
void pen_opacity(VectorBrushMessage* message, BrushStateRec* state);
void grain_flat_opacity(VectorBrushMessage* message, BrushStateRec* state);
void grain_pen_opacity(VectorBrushMessage* message, BrushStateRec* state);
void grain_threshold_overwrite(VectorBrushMessage* message, BrushStateRec* state);
void clone_pen_opacity(VectorBrushMessage* message, BrushStateRec* state);
void grain_clone_opacity(VectorBrushMessage* message, BrushStateRec* state);
void clone_flat_overwrite(VectorBrushMessage* message, BrushStateRec* state);
void pen_opacity_SSE(VectorBrushMessage* message, BrushStateRec* state);
} // namespace CoverReference

// Whether this processor has the AVX-512 forms' instructions (F, BW, VL,
// VBMI),
// and the choice of those forms where they exist (on by default when it
// has them; the AVX2 forms otherwise). Returns whether they are in use.
bool BrushEngineCpuHasAVX512();
bool BrushEngineUseAVX512(bool use);
bool BrushEngineUsesAVX512();

// Whether the target is the drawing canvas itself (then the selection is
// the destination's own top byte) rather than a layer.
bool BrushTargetIsCanvas();
