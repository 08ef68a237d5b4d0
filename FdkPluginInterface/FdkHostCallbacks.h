// The plug-in suite's host services that the brush engine also calls:
// marking the current document changed and a picture's size.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class picture;

// Marks the current document as changed; nothing without one.
void fdkTouchCanvas();
// Writes the picture's height and width in pixels; 0. A null picture
// writes nothing and answers -50 (a parameter error).
int16_t fdkGetPictureSize(picture* target, int16_t* height, int16_t* width);

class IPictureDatabase;
class canvas;

// Layer kinds of the picture suite: 0 the picture's pixels, 4 its impasto
// depth, 5 the document under the picture at the picture's origin (cells
// outside the document read 0xFF000000, a fully masked empty pixel).
enum : int16_t
{
    kFdkLayerPixels = 0,
    kFdkLayerDepth = 4,
    kFdkLayerDocument = 5,
};

// What the suite asks of the parts above it, installed at start-up; a
// missing entry is a part that is not there (tiles are written without an
// undo copy, kind 5 reads the main document).
struct FdkPictureHost
{
    // Copies a tile of a kind's database into the open undo entry before
    // its first change.
    void (*touch_for_undo)(picture* target, int16_t kind, IPictureDatabase* database, int16_t column,
                           int16_t row) = nullptr;
    // The document a picture is painted in.
    canvas* (*document_of)(picture* target) = nullptr;
};
extern FdkPictureHost fdk_picture_host;

// Touches every tile of the kind's database that rect (picture pixels)
// covers for undo, before the caller changes them.
void fdkTouchRect(const Rect* rect, picture* target, int16_t kind);
// One cell at an integer position (kinds 0 and 4 by the picture's edge
// rule); the pixel is left alone when the kind has no database.
void fdkGetPicturePixel(picture* target, int16_t kind, uint32_t* pixel, int32_t x, int32_t y);
// An interpolated cell at a 16.16 position: the pixels by the cubic
// window, the depth by its own cell type.
void fdkGetPicturePixelInterp(picture* target, int16_t kind, uint32_t* pixel, int32_t x, int32_t y);
// A run of count cells of a row; cells outside the picture (kinds 0, 4)
// are left as they are.
void fdkGetPictureRow(picture* target, int16_t kind, int16_t row, int16_t column, int16_t count,
                      uint32_t* pixels);
// Writes a run into kind 0 or 4; the part outside the picture is dropped.
void fdkPutPictureRow(picture* target, int16_t kind, int16_t row, int16_t column, int16_t count,
                      const uint32_t* pixels);
