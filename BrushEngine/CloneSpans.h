// Warped clone spans: under a rotated, scaled, sheared, mirrored or
// quadrilateral clone mapping a row of document pixels follows a slanted or
// curved path through the clone source, and each pixel is sampled there
// bilinearly. A position outside a source that is not a pattern is marked,
// not sampled: the word keeps its colour and gets 255 in its top byte.
#pragma once

#include <cstdint>

struct VectorBrushMessage;
struct BrushStateRec;

// Fill count words for document row v, columns h .. h + count - 1. The
// caller fills the words first; words mapped outside keep that colour.
void get_affine_clone_span(int16_t h, int16_t v, int16_t count, uint32_t* span);
void get_perspective_clone_span(int16_t h, int16_t v, int16_t count, uint32_t* span);
void get_bilinear_clone_span(int16_t h, int16_t v, int16_t count, uint32_t* span);

// Vector-procedure form: the message's clone row becomes its destination
// pixels, then the mapped source (outside words: the destination pixel,
// marked, so that it clones onto itself).
void affine_warpproc(VectorBrushMessage* message, BrushStateRec* state);
void perspective_warpproc(VectorBrushMessage* message, BrushStateRec* state);
void bilinear_warpproc(VectorBrushMessage* message, BrushStateRec* state);

// The affine reader stepped in doubles pixel by pixel: the reference the
// stepped reader is checked against (they may differ by the drift of the
// once-rounded step, at most 1/65536 pixel a pixel).
void get_affine_clone_span_reference(int16_t h, int16_t v, int16_t count, uint32_t* span);
