// Procedures that deposit no paint colour of their own: the colour eraser
// (toward the paper colour), the two colorize procedures (a colour of the
// ramp picked by the pixel's mask byte or by the paper grain) and the two
// density procedures (each channel's absorbance scaled down or up). The
// fast forms are installed; the plain forms are their reference.
#pragma once

struct VectorBrushMessage;
struct VectorRows;
struct BrushStateRec;

void pen_eraser(VectorBrushMessage* message, BrushStateRec* state);
void mask_colorize(VectorBrushMessage* message, BrushStateRec* state);
void grain_colorize(VectorBrushMessage* message, BrushStateRec* state);
void pen_remove_density(VectorBrushMessage* message, BrushStateRec* state);
void pen_increase_density(VectorBrushMessage* message, BrushStateRec* state);
// The rows forms of pen_eraser and mask_colorize (VectorRowsFormOf).
void pen_eraser_rows(VectorBrushMessage* first, const VectorRows& rows, BrushStateRec* state);
void mask_colorize_rows(VectorBrushMessage* first, const VectorRows& rows, BrushStateRec* state);

namespace EraserReference
{
void pen_eraser(VectorBrushMessage* message, BrushStateRec* state);
void mask_colorize(VectorBrushMessage* message, BrushStateRec* state);
void grain_colorize(VectorBrushMessage* message, BrushStateRec* state);
void pen_remove_density(VectorBrushMessage* message, BrushStateRec* state);
void pen_increase_density(VectorBrushMessage* message, BrushStateRec* state);
} // namespace EraserReference
