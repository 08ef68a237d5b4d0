// The winding of a shape's closed outlines, so that fills and holes agree
// whoever made the shape (tools, files, plug-ins).
#pragma once

class shape;

// Orients item's closed outline in direction (0 clockwise on screen, y
// growing downwards; 1 the other way), reversing its points where needed, and
// its child shapes in the opposite direction, theirs in turn the other way.
// Open outlines and outlines of fewer than two points keep their order.
void orient_shape(shape* item, int direction);
