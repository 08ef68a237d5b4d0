// How the object brushes and their renderers turn a colour and a coverage
// into paint: the mix of a colour into a pixel or a depth, of a value into
// a mask byte, the current pattern's colour, and the host's random colour
// variation. Weights are 16.16 (65536 full strength).
#pragma once

#include <cstdint>

// depth false: paint and existing are pixels; depth true: 16-bit impasto
// depths (0..65535). weight must not exceed 65536.
uint32_t NewBrushMix(uint32_t paint, uint32_t existing, int32_t weight, bool depth);
uint8_t NewBrushMaskMix(uint8_t paint, uint8_t existing, int32_t weight);
// The clone source, used as a pattern, at fractions of its height and width.
uint32_t PatternLookup(float down, float across);
uint32_t PatternLookup(float down, float across, float scale);
// The colour varied by the host's standard colour-modify procedure.
uint32_t GetRandomColor(uint32_t colour);
