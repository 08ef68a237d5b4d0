// The impasto depth plane of a picture: 32-bit integer cells of paint
// height, 32768 where the paint is flat.
#pragma once

#include <cstdint>

class picture;
class CEmap;

// Fill of a fresh depth plane: flat paint.
constexpr uint32_t kImpastoFlatDepth = 0x8000;

// Gives the picture a depth plane of its size unless it holds a valid one.
// False when the plane cannot be made (the picture then holds none).
bool create_impasto_db(picture* p);
// A new impasto lighting map with the default light, or null; a document
// owning it frees it through the owned-part release.
CEmap* new_impasto_lighting();
