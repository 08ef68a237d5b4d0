// The mask procedures: one 8-bit value per pixel (a channel byte, a layer
// mask byte or a layer pixel's transparency byte, mask_step bytes apart)
// moved toward a target value, the low byte of the current colour (255 for
// the mask eraser). Each mirrors a colour procedure on one byte, with no
// transparent path; the selection value is always the frisket's top byte.
// The fast forms are installed; the plain forms are their reference.
#pragma once

#include "CoverProcs.h"

struct VectorBrushMessage;
struct BrushStateRec;

#define TAVRIN_MASK_PROCS(X)                                                                                 \
    X(pen_mask)                                                                                              \
    X(flat_mask_overwrite)                                                                                   \
    X(grain_pen_opacity_mask)                                                                                \
    X(grain_bandpass_opacity_mask)                                                                           \
    X(grain_threshold_overwrite_mask)                                                                        \
    X(mask_eraser)                                                                                           \
    X(pen_subtractive_mask)                                                                                  \
    X(grain_pen_subtractive_mask)                                                                            \
    X(grain_bandpass_subtractive_mask)                                                                       \
    X(bandpass_subtractive_mask)                                                                             \
    X(grain_threshold_subtractive_mask)                                                                      \
    X(pen_zbuf_mask)

#define TAVRIN_DECLARE_VECTOR_PROC(name) void name(VectorBrushMessage* message, BrushStateRec* state);
TAVRIN_MASK_PROCS(TAVRIN_DECLARE_VECTOR_PROC)

namespace MaskReference
{
TAVRIN_MASK_PROCS(TAVRIN_DECLARE_VECTOR_PROC)
}
#undef TAVRIN_DECLARE_VECTOR_PROC

// The rows form of a fast mask procedure (VectorRowsFormOf), or none: the
// byte of each row destStride 32-bit words (a tile row) below the one
// before, the selection moved with it.
BEVectorRowsProc MaskVectorRowsFormOf(void (*proc)(VectorBrushMessage*, BrushStateRec*));
