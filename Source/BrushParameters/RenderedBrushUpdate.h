// Choosing the object brushes for the current variant.
#pragma once

// For each stroke copy: when the variant's dab type is painted by an object
// brush, makes the copy's current brush the one of that type from the
// engine's table, sets the shared colour to the current colour and sets the
// brush up. Nothing before the engine has made its brushes.
void rendered_brush_update();
