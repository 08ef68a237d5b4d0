// The colour-space kernels' vector forms beyond the kernels themselves: the
// choice of width, the AVX-512 loops the AVX2 kernels hand over to, and the
// packed conversions over whole arrays as the kernels compute them, open to
// the tests that hold them to RIP_rgb2hsb, RIP_hsb2rgb, RIP_rgb2hsv and
// RIP_hsv2rgb value for value.
#pragma once

#include <cstdint>

// The lanes the colour-space kernels run in: 16 (AVX-512) where the
// processor has AVX-512 F, BW, DQ and VL, else 8 (AVX2).
int RIP_colour_space_lanes();
// Chooses 8 or 16 lanes (tests check both forms on one processor); false,
// and no change, for 16 without AVX-512 or for any other number.
bool RIP_set_colour_space_lanes(int lanes);
bool RIP_colour_space_avx512_supported();

// The AVX-512 runs of the six families (hue, saturation, color, luminosity,
// colorize, psc, in their RIPCombineFamily order) by integer variant: the
// destination run, the source run, the count and the opacity. Only called
// where RIP_colour_space_avx512_supported().
using RIPColourSpaceRun = void (*)(uint32_t* d, const uint32_t* s, int count, uint32_t op);
extern const RIPColourSpaceRun RIP_colour_space_avx512_runs[6][9];
// Their premultiplied members (mask_flat_alpha), in the same order.
extern const RIPColourSpaceRun RIP_colour_space_avx512_alpha_runs[6];

// The conversions over arrays in the chosen width; the AVX-512 forms.
void RIP_rgb2hsb_lanes(const uint32_t* in, uint32_t* out, int count);
void RIP_hsb2rgb_lanes(const uint32_t* in, uint32_t* out, int count);
void RIP_rgb2hsv_lanes(const uint32_t* in, uint32_t* out, int count);
void RIP_hsv2rgb_lanes(const uint32_t* in, uint32_t* out, int count);
void RIP_rgb2hsb_avx512(const uint32_t* in, uint32_t* out, int count);
void RIP_hsb2rgb_avx512(const uint32_t* in, uint32_t* out, int count);
void RIP_rgb2hsv_avx512(const uint32_t* in, uint32_t* out, int count);
void RIP_hsv2rgb_avx512(const uint32_t* in, uint32_t* out, int count);
// The four conversions in 16-bit lanes, two blocks at a time, as the
// kernels run them: the chosen width and the AVX-512 forms.
void RIP_rgb2hsb_word_lanes(const uint32_t* in, uint32_t* out, int count);
void RIP_hsb2rgb_word_lanes(const uint32_t* in, uint32_t* out, int count);
void RIP_rgb2hsv_word_lanes(const uint32_t* in, uint32_t* out, int count);
void RIP_hsv2rgb_word_lanes(const uint32_t* in, uint32_t* out, int count);
void RIP_rgb2hsb_words_avx512(const uint32_t* in, uint32_t* out, int count);
void RIP_hsb2rgb_words_avx512(const uint32_t* in, uint32_t* out, int count);
void RIP_rgb2hsv_words_avx512(const uint32_t* in, uint32_t* out, int count);
void RIP_hsv2rgb_words_avx512(const uint32_t* in, uint32_t* out, int count);
