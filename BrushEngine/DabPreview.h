// Pictures of the current brush for the user interface, drawn into a
// caller's buffer of 32-bit pixels (height rows of width pixels, rows
// rowBytes bytes apart): the dab as the variant paints it, dark on white;
// the footprint of its smallest and largest size; and its squeeze. The
// footprint and squeeze pictures paint only where the dab is (the panel
// fills the buffer with white first). A dab larger than the buffer is
// clipped around its anchor; only the part the buffer shows is computed, so
// memory follows the buffer's size, never the dab's. Main thread only,
// outside strokes and brush builds: the dab picture writes pdef_forwards.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

void display_brush_dab(Handle captured, Fixed radius, Fixed angle, uint32_t* pixels, int16_t height,
                       int16_t width, int16_t rowBytes);
void brush_fpu(uint32_t* pixels, int16_t height, int16_t width, int16_t rowBytes, Fixed scale,
               float sizeLimit);
void display_brush_squeeze(uint32_t* pixels, int16_t height, int16_t width, int16_t rowBytes, Fixed scale,
                           float sizeLimit);
// Both = (int)("radius" x scale / 65536 + 1).
void get_brush_fpu_size(int16_t* height, int16_t* width, Fixed scale);
// The squeeze the current tilt gives, as a picture-to-dab matrix, and the
// squeezes clamped so that the dab of the radius stays a pixel wide.
void GetCurrentSqueezeAffineTransform(double* m0, double* m1, double* m2, double* m3, double* sx, double* sy,
                                      double radius);
// One ellipse of radius R through matrix m (4 entries).
void display_equal_brush_squeeze(uint32_t* pixels, int16_t height, int16_t width, int16_t rowBytes, double R,
                                 const double* m);
// Two ellipses: m1 the inner (or first), m2 the outer (or second).
void display_normal_brush_squeeze(uint32_t* pixels, int16_t height, int16_t width, int16_t rowBytes, double R,
                                  const double* m1, const double* m2);
void display_inverted_brush_squeeze(uint32_t* pixels, int16_t height, int16_t width, int16_t rowBytes,
                                    double R, const double* m1, const double* m2);
