// The steps of a document's colour conversion, for one layer at a time.
#pragma once

#include <cstdint>

class ICMTransform;
class cruiser;
class cruiser_group;
class shape;
class text_cruiser;
class picture;

// The conversion in progress (null otherwise); the per-layer step reads it.
extern ICMTransform* g_pTransform;
// The colour of the window area around the canvas.
extern uint32_t window_background_color;

// A walk visitor: converts one layer's colours with g_pTransform; returns 1.
short convertColorUsingTransform(cruiser_group* group, cruiser* item, short index, short level, int* user);
// Stroke and fill together; colour and shadow colour together; every tile.
bool convertPath(shape* s, ICMTransform* transform);
bool convertText(text_cruiser* t, ICMTransform* transform);
bool convertPicture(picture* p, ICMTransform* transform);
