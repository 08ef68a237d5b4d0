// The brush build: turns the current variant into pens. It counts the
// size, angle and squeeze steps, checks that they fit in memory, allocates
// every step and its sub-pixel pens on the calling thread, then computes
// all masks in one parallel loop over the largest step dimension, with an
// optional cancellable progress meter.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

// Results of build_brush.
enum : int16_t
{
    kBuildDone = 0,
    kBuildCancelled = 1,
    kBuildNoMemory = 11
};

// Stop alerts of the build.
inline constexpr int16_t kAlertNoMemory = 11;
inline constexpr int16_t kAlertCapturedDabMissing = 292;

// captured: the captured dab picture (penpic_nrows x penpic_ncols bytes)
// or null; title: the progress meter's title, or null for no meter.
int16_t build_brush(Handle captured, const wchar_t* title);

void do_squeeze_step(int16_t q, Fixed rmin, Fixed X, Fixed Y, bool small, Fixed xIncrement, Fixed yIncrement,
                     bool squeezed, Fixed* sx, Fixed* sy);
void do_angular_step(int16_t j, Fixed thin, Fixed angleIncrement, bool squeezed, Fixed sx, Fixed sy,
                     Fixed* angle, Fixed forwards[4], Fixed backwards[4]);
struct aa_pen;
void make_aa_pen(aa_pen* entry, Handle captured, Fixed s, Fixed angle, Fixed sx, Fixed sy, int16_t n,
                 const uint8_t* waterTable, Fixed relativeSize, const Fixed forwards[4],
                 const Fixed backwards[4], bool squeezed);
