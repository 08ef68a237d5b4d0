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
