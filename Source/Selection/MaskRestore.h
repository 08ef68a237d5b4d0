// Blends of a computed span back toward the earlier pixels by a selection
// mask byte (bits 24-31): 0 lets the new colour through, 255 keeps the old
// one. The weight is the mask byte × 257 (0..65535), moved by mix_colors.
#pragma once

#include <cstdint>

// new[i] = mix_colors(new[i], old[i], mask byte of mask[i] × 257), with old[i]'s mask byte.
void mask_restore(uint32_t* fresh, const uint32_t* old, const uint32_t* mask, int count);
// The same weighted by old[i]'s own mask byte.
void mask_restore(uint32_t* fresh, const uint32_t* old, int count);
// As the first, the mask byte blended too (mix_colors_mask).
void mask_restore_alpha(uint32_t* fresh, const uint32_t* old, const uint32_t* mask, int count);
