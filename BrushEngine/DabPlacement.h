// Dab placement: a dab clipped to the picture and stored by the current
// method's colour and depth stores, its rectangle reported for redraw; on a
// seamless pattern with wrap-around on, repeated at the aliases of its
// position in the eight neighbouring tiles.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class picture;
struct pen_header;
struct aa_pen;
struct ih_data;
struct StructuredCloneParams;

struct sww_data
{
    int16_t mode;
    pen_header* pen;
};

struct sd_data
{
    pen_header* pen;
    Rect* rect;
};

typedef void (*PatternSymmetryProc)(picture* target, Point pt, int32_t* xy, void* data);
typedef void (*PatternSymmetryFixedProc)(picture* target, int32_t* xy, void* data);

// Calls proc for the position, then for each wrap-around alias; pt and xy
// are moved in place. 0.
int16_t enumerate_pattern_symmetries(picture* target, Point pt, int32_t* xy, void* data,
                                     PatternSymmetryProc proc);
int16_t enumerate_pattern_symmetries_fixed(picture* target, int32_t* xy, void* data,
                                           PatternSymmetryFixedProc proc);
bool next_wrap_around_alias(int16_t* step, Point* pt, int32_t* xy, const picture* settings);
bool next_wrap_around_alias_2(int16_t* step, int32_t* xy, const picture* settings);

void sww_proc(picture* target, Point pt, int32_t* xy, void* data);
// The image hose element store (structured_clone_store unless replaced);
// true when it painted, with the painted rectangle.
extern bool (*structured_clone_store_hook)(picture* target, int32_t* xy, int32_t r1, int32_t r2, int32_t r3,
                                           uint32_t angle, int32_t size, Rect* painted, bool update,
                                           StructuredCloneParams* params);
void ihs_proc(picture* target, int32_t* xy, void* element);
void ihd_proc(picture* target, int32_t* xy, void* element);
// Stores the dab and unites its rectangle into the data's rect; a wet dab on
// a watercolour layer also extends the layer's wet area (through the hook
// its owner installs).
void sd_proc(picture* target, Point pt, int32_t* xy, void* data);
extern void (*extend_wet_area_hook)(picture* target, const Rect* painted);

void store_with_wrap(pen_header* pen, int32_t* xy, Point pt, int16_t mode);
// The anchor and sub-pixel pen of a dab centre.
void aa_brush_coerce(const int32_t* xy, const aa_pen* pen, Point* pt, pen_header** sub);
void dab_max_rect(Rect* out, int16_t unused1, int16_t unused2);
// One stand-alone dab of the current variant at xy (never changed): size,
// angle, grain, opacity and the ranks are 16.16 fractions of the variant's
// ranges. rect gets the painted area (empty when nothing was painted).
void dab_of_paint(const int32_t* xy, Rect* rect, int32_t size, int32_t angle, int32_t grain, int32_t opacity,
                  int32_t r1, int32_t r2, int32_t r3, bool keepAngle, StructuredCloneParams* params);
