// Dab shapes: the coverage of every pixel of a pen, from the radius, the
// sub-pixel offset, the angle and squeeze of the step and the variant's
// profile. The brush build calls these once for every pen, from several
// threads at once (one pen per call); they read only shared tables that do
// not change during a build and write only their own mask.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

// Distance of the normalized point (u, v) (16.16, 65536 is the radius) with
// 14 fraction bits: 16384 is the rim. Reads the standard dab table.
int32_t DabDistance(Fixed u, Fixed v);

// The profile in effect for a circular mask of the current variant: 1..7,
// or 0 for none (an empty mask).
int32_t CircularDabProfile();

// A part of a dab's mask: rows top to top + height - 1 and columns left to
// left + width - 1 of the whole mask (in the mask's own coordinates), written
// as a block of height x width bytes. The part holds the same bytes as the
// whole mask holds there; the previews draw only what their buffer shows.
struct DabMaskWindow
{
    int32_t top, left, height, width;
};

void compute_circular_pen_dab(uint8_t* mask, Handle captured, Fixed s, Fixed angle, Fixed sx, Fixed sy,
                              Fixed x, Fixed y, const uint8_t* waterTable, Fixed relativeSize,
                              const Fixed forwards[4], const Fixed backwards[4], bool squeezed);
void compute_circular_pen_dab_window(uint8_t* mask, const DabMaskWindow& window, Handle captured, Fixed s,
                                     Fixed angle, Fixed sx, Fixed sy, Fixed x, Fixed y, const uint8_t* waterTable,
                                     Fixed relativeSize, const Fixed forwards[4], const Fixed backwards[4],
                                     bool squeezed);
uint8_t GetDabValueAtPosition(Fixed u, Fixed v, Fixed s, Fixed flatRadius, const uint8_t* waterTable,
                              const uint8_t* profileTable, long profile, Fixed unused1, Fixed unused2);
// One byte of the water table: x pixels inward from the rim, fringe w.
uint8_t water_profile(double x, double w);
// Fills 512 bytes of water_profile(i / 16, w).
void FillWaterTable(uint8_t* table, double w);
void compute_psstyle_dab(uint8_t* mask, Fixed s, Fixed angle);
void compute_psstyle_dab_window(uint8_t* mask, const DabMaskWindow& window, Fixed s, Fixed angle);
void render_bristle_array(uint8_t* mask, double r, double x, double y, double scale, double factor,
                          double unused1, double unused2, bool unused3, double randomRadius,
                          double averageDistance, int32_t seed);
void render_bristle_array_window(uint8_t* mask, const DabMaskWindow& window, double r, double x, double y,
                                 double scale, double factor, double unused1, double unused2, bool unused3,
                                 double randomRadius, double averageDistance, int32_t seed);
// Loads the bristle point set (resource "TST2" 1). False without it.
bool install_speckle_fpu();
// Frees the point set; none is left.
void dispose_speckle_fpu();
// The one-pixel bar of the "Rendered" dab previews; the caller frees it
// with DisposePtr. Null for no radius or no memory.
Ptr compute_rectangular_pen_dab(Fixed s, Fixed unused, int16_t* height, int16_t* width, int16_t* top,
                                int16_t* left);
void compute_single_pixel_pen_dab(uint8_t* mask);

// Bilinear 8-bit value of the captured dab picture (penpic_nrows x
// penpic_ncols bytes) at the 16.16 point (x, y).
uint8_t penpic_get_tmap(Handle picture, Fixed x, Fixed y);

// The bristle point set.
struct SpecklePoint
{
    double x, y; // in the unit tile
    double unused[6];
};
static_assert(sizeof(SpecklePoint) == 64);
extern int16_t npoints;
extern SpecklePoint* pointbuf;
extern double avgmindist; // mean nearest-neighbour distance, in tile units
extern double s_scale;    // sqrt(npoints)

inline constexpr ResType kBristlePointsType = FOUR_CHAR_CODE("TST2");
inline constexpr SInt16 kBristlePointsID = 1;
