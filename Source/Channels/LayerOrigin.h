// Where brush coordinates meet a layer: the origin of a layer in canvas
// coordinates, by which strokes, stroke playback and plug-in pixel access
// map positions into it.
#pragma once

#include <cstdint>

class layer;

// The layer's origin; a null layer means the picture being painted
// (main_drawing_picture), and 0 when there is none or it is the document.
int16_t GetOrgX(layer* which);
int16_t GetOrgY(layer* which);
