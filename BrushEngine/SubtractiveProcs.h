// The subtractive and bandpass procedures: the paint's absorbance is added
// to each channel's through the pigment tables (so strokes only darken),
// or the paint is mixed in where the paper grain lies below a level set by
// grain amount and coverage. The fast forms (weights in lanes, table
// look-ups one by one) are installed; the plain forms are their reference.
#pragma once

struct VectorBrushMessage;
struct BrushStateRec;

void pen_subtractive(VectorBrushMessage* message, BrushStateRec* state);
void grain_pen_subtractive(VectorBrushMessage* message, BrushStateRec* state);
void grain_bandpass_opacity(VectorBrushMessage* message, BrushStateRec* state);
void grain_clone_bandpass_opacity(VectorBrushMessage* message, BrushStateRec* state);
void grain_bandpass_subtractive(VectorBrushMessage* message, BrushStateRec* state);
void bandpass_subtractive(VectorBrushMessage* message, BrushStateRec* state);
void grain_threshold_subtractive(VectorBrushMessage* message, BrushStateRec* state);

namespace SubtractiveReference
{
void pen_subtractive(VectorBrushMessage* message, BrushStateRec* state);
void grain_pen_subtractive(VectorBrushMessage* message, BrushStateRec* state);
void grain_bandpass_opacity(VectorBrushMessage* message, BrushStateRec* state);
void grain_clone_bandpass_opacity(VectorBrushMessage* message, BrushStateRec* state);
void grain_bandpass_subtractive(VectorBrushMessage* message, BrushStateRec* state);
void bandpass_subtractive(VectorBrushMessage* message, BrushStateRec* state);
void grain_threshold_subtractive(VectorBrushMessage* message, BrushStateRec* state);
} // namespace SubtractiveReference
