// Making new documents. They sit with the canvas they construct (the
// picture library below cannot know it).
#pragma once

#include "Source/Picture/PictureDatabaseHandle.h"

#include "Platform/MacTypes/MacTypes.h"

#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>

class canvas;
class picture;

// Sides from 1 to 16382 pixels.
constexpr int16_t kMaxPictureSide = 16382;
// The stop alert of a document whose pixels cannot be resized.
constexpr int16_t kRevertResizeFailedAlert = 73;

// A new document of height x width filled with fill, or null (a size out
// of range makes nothing at all).
canvas* make_picture(int16_t height, int16_t width, const TZkStringUTF8& path, uint32_t fill, bool busy,
                     bool flag);
// The same, using database when it holds a valid database.
canvas* make_picture_givendb(int16_t height, int16_t width, const TZkStringUTF8& path,
                             const picture_database& database, uint32_t fill, bool busy, bool flag);

// Resets the current document to an empty picture of height x width: undo
// and redo are emptied; with full or a new size its layers, channels,
// selection paths and annotations go and the document itself becomes the
// current layer; a new size resizes the pixels by whole tiles at the top
// left and makes a fresh depth plane. The document, or null without one,
// for a size out of range (nothing changes then), or when the pixels cannot
// be resized (undo, redo and, with full or a new size, the layers are gone
// by then).
canvas* revert_picture(int16_t height, int16_t width, bool full);

// Asks for a redraw of a rectangle of document pixels: null document, the
// current one; null rectangle, the whole picture. Lens layers over the area
// may widen it.
void inval_picture_rect(canvas* document, const Rect* r);
// Fills the part of the pixel database's edge tiles outside height x width
// with the window background colour, mask byte 0xFF.
void gray_border(picture* p);
