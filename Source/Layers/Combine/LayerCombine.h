// The bridge between a layer and the raster core's compositing kernels: the
// set-up that chooses the calling thread's combine procedure from a layer's
// method, opacity and mask settings, and the six row procedures the brush
// engine is handed for combining under masks.
#pragma once

#include <cstdint>

class layer;
class shape;

// Hands the raster core the layer's opacity, view_mask, composite_method,
// transparency_masked, transparency_inverted, mask_used and mask_inverted
// (bytes as bools), keep_alpha and ignore_view_mask. The caller then sets the
// combine coordinates and calls IRIP::GetFloatCombineProc() on its thread.
void float_combine_setup(layer* layer_object, bool keep_alpha, bool ignore_view_mask);
// The same for a shape's stroke (stroke_opacity, flags bits 26-31) or fill
// (fill_opacity, flags bits 20-25).
void float_combine_setup_shapes(shape* shape_object, bool stroke);

// Source row onto destination row under the masks; the destination's top
// byte stays (the raster core's RIP_ procedures of the same names).
void fc_max_mask_flat(uint32_t* destination, uint32_t* source, int16_t count);
void fc_max_mask_norm(uint32_t* destination, uint32_t* source, int16_t count);
void fc_max_mask_inv(uint32_t* destination, uint32_t* source, int16_t count);
void fc_opacity_mask_flat(uint32_t* destination, uint32_t* source, int16_t count);
void fc_opacity_mask_norm(uint32_t* destination, uint32_t* source, int16_t count);
void fc_opacity_mask_inv(uint32_t* destination, uint32_t* source, int16_t count);
