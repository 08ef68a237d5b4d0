// The plug-in suite's host services that the brush engine also calls:
// marking the current document changed and a picture's size.
#pragma once

#include <cstdint>

class picture;

// Marks the current document as changed; nothing without one.
void fdkTouchCanvas();
// Writes the picture's height and width in pixels; 0. A null picture
// writes nothing and answers -50 (a parameter error).
int16_t fdkGetPictureSize(picture* target, int16_t* height, int16_t* width);
