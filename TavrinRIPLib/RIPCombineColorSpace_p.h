// The packed HSB and HSL conversions as the colour-space kernels compute
// them, eight pixels at a time in vector lanes, over whole arrays: the
// kernels' own code, open to the tests that hold it to RIP_rgb2hsb,
// RIP_hsb2rgb, RIP_rgb2hsv and RIP_hsv2rgb value for value.
#pragma once

#include <cstdint>

void RIP_rgb2hsb_lanes(const uint32_t* in, uint32_t* out, int count);
void RIP_hsb2rgb_lanes(const uint32_t* in, uint32_t* out, int count);
void RIP_rgb2hsv_lanes(const uint32_t* in, uint32_t* out, int count);
void RIP_hsv2rgb_lanes(const uint32_t* in, uint32_t* out, int count);
