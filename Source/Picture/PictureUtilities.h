// Small picture utilities around making and disposing pictures.
#pragma once

#include "PictureDatabaseHandle.h"

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class picture;

// Four 32-bit sides (stored and exchanged as 32-bit values).
struct long_rect
{
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
};

// A quadrilateral: four corners as (x, y) pairs.
using rect4 = int32_t[8];

// Let go of a picture (documents and scraps alike); null does nothing.
void dispose_picture(picture* p);
void dispose_picture_scrap(picture* p);
// Tells the handle's database that it backs a new picture.
void database_new_picture(const picture_database& handle, picture* p);
// Removes and frees every annotation of the picture.
void free_annotations(picture* p);
// Moves every annotation's source and destination points by (dh, dv).
void translate_annotations(picture* p, int16_t dh, int16_t dv);

// Copies the corners and orders them by y, then x (a stable insertion
// sort); returns 3.
int16_t OrientRect4(const int32_t* source, int32_t* destination);
// Bounds of four 16.16 corners: a 16.16 value v is pixel (v + 15) >> 16.
void Rect4Bounds(const int32_t* corners, Rect* bounds);
// Bounds of four integer corners, no rounding.
void longrect4Bounds(const int32_t* corners, long_rect* bounds);
