// The digital-wet and marker procedures: they paint one span of a dab into
// the wet or marker cells of a picture (the picture's own pixels are read
// only to test transparency). Channels are mixed as absorbances 0..1023
// through the brush state's pigment tables.
#pragma once

struct VectorBrushMessage;
struct BrushStateRec;

// Methods 41 and 44: the cell's absorbances move toward the paint's, scaled
// by the grain height.
void grain_digital_wet_subtractive(VectorBrushMessage* message, BrushStateRec* state);
// Method 42 and the eraser's pass: the cell lightens.
void digital_wet_remove_density(VectorBrushMessage* message, BrushStateRec* state);
// Method 43: the paint's absorbance is added on top of the cell's.
void digital_wet_diffuse_subtractive(VectorBrushMessage* message, BrushStateRec* state);
// Method 45: the deposit at the dab's strength, keeping the darker one.
void grain_marker_opacity(VectorBrushMessage* message, BrushStateRec* state);

// The plain forms, pixel by pixel: the reference of the forms above.
namespace DigitalWetReference
{
void grain_digital_wet_subtractive(VectorBrushMessage* message, BrushStateRec* state);
void digital_wet_remove_density(VectorBrushMessage* message, BrushStateRec* state);
void digital_wet_diffuse_subtractive(VectorBrushMessage* message, BrushStateRec* state);
void grain_marker_opacity(VectorBrushMessage* message, BrushStateRec* state);
} // namespace DigitalWetReference
