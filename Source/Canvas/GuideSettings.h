// A document's own composition-guide and clone-source settings, and the
// records the native file keeps them in (resources of the document block).
// Colours are 0x00RRGGBB; angles radians; sizes percent; a location is the
// guide's centre from the canvas centre as a fraction of the canvas size.
// The records below are filled field by field, so the settings keep their
// natural alignment.
#pragma once

#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>

struct GoldenGridParam
{
    int8_t orientation = 2; // 0-7
    double size = 100.0;
    double angle = 0.0;
    bool grid_color_on = true;
    uint32_t grid_color = 0x0176BC;
    bool spiral_color_on = true;
    uint32_t spiral_color = 0x02993C;
    bool axis_color_on = true;
    uint32_t axis_color = 0xE11E2E;
    double location_x = 0.0;
    double location_y = 0.0;
    int16_t opacity = 75;
    int16_t levels = 15;
    bool enabled = false;
};

struct LayoutGridParam
{
    bool division_sync = false;
    int16_t vertical_divisions = 3;
    int16_t horizontal_divisions = 3;
    bool size_sync = false;
    double vertical_size = 100.0;
    double horizontal_size = 100.0;
    double location_x = 0.0;
    double location_y = 0.0;
    double angle = 0.0; // kept in [0, 2 pi]
    bool vertical_color_on = true;
    uint32_t vertical_color = 0x45398C;
    bool horizontal_color_on = true;
    uint32_t horizontal_color = 0x016F3E;
    int16_t opacity = 100;
    bool enabled = false;
};

struct CloneSourcePrefs
{
    bool use_image_source = false;
    bool tracing_paper_on = false;
    float tracing_paper_transparency = 0.5f; // 1 - the panel's opacity
    TZkStringUTF8 current_source_name;
};

// The records as the native file holds them, byte for byte: the Save
// operations fill them in the machine's order and the writer reverses the
// big-endian fields; the reader puts them back before Restore.
struct RIFF_Golden_Grid
{
    uint8_t bytes[68];
};
struct RIFF_Layout_Grid
{
    uint8_t bytes[74];
};
struct RIFF_Symmetry_Data
{
    uint8_t bytes[42];
};
// 58 bytes of header, then 30 a vanishing point; written with three.
struct RIFF_Perspective_Grid_Data
{
    uint8_t bytes[148];
};
struct RIFF_Clone_Source_Prefs
{
    uint8_t bytes[6];
};

constexpr int kPerspectiveHeaderBytes = 58;
constexpr int kPerspectivePointBytes = 30;
constexpr int kPerspectiveMinimumBytes = 88;

// The big-endian fields of each record: offset and size (2, 4 or 8). The
// writer reverses them after Save, the reader before Restore; the rest is
// single bytes or kept little-endian.
struct SwappedField
{
    uint8_t offset;
    uint8_t size;
};
inline constexpr SwappedField kGoldenGridSwaps[] = {{0, 4},  {4, 4},  {8, 8},  {16, 8}, {24, 4},
                                                    {28, 4}, {32, 4}, {36, 4}, {40, 4}, {44, 4},
                                                    {48, 8}, {56, 8}, {64, 2}, {66, 2}};
inline constexpr SwappedField kLayoutGridSwaps[] = {{0, 4},  {4, 2},  {6, 2},  {8, 4}, {56, 4},
                                                    {60, 4}, {64, 4}, {68, 4}, {72, 2}};
inline constexpr SwappedField kSymmetrySwaps[] = {{0, 2},  {2, 2},  {4, 8},  {12, 2}, {14, 4},
                                                  {18, 2}, {20, 2}, {22, 4}, {26, 8}, {34, 8}};
inline constexpr SwappedField kPerspectiveHeaderSwaps[] = {{6, 4},  {10, 4}, {14, 8}, {22, 4}, {26, 8},
                                                           {34, 8}, {42, 4}, {46, 8}, {54, 4}};
// Within one vanishing-point record.
inline constexpr SwappedField kPerspectivePointSwaps[] = {{2, 4},  {6, 4},  {10, 4}, {14, 4},
                                                          {18, 4}, {22, 4}, {26, 4}};
