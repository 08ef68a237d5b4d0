// The rendering framework's impasto model: paint depth rows, how a layer's
// depth is combined into the depth below it, and the lighting of a depth
// surface.
//
// A depth word: bits 0-23 the surface height in 8.16 fixed point, bits 24-31
// the lighting coverage (255: the lit paint surface shows, 0: nothing of the
// lighting shows, between: mixed). kFlatDepth is the bare canvas: height 8.0,
// fully lit. A depth plane of a picture holds paint thickness in the same
// format (height 0 = no paint; the top byte is not read).
//
// Lighting: a surface normal from backward height differences, scaled by the
// lighting map's relief; N = (fx, fy, 1) / |(fx, fy, 1)| with
// fx = relief * (h(left) - h) and fy = relief * (h - h(above)) in height units.
// A channel c becomes c * lit + 255 * specular, clamped to 0..255, with
//   lit  = max(ambient, 1 + brightness * (N.L - L.z))
//   specular = shine * max(0, (N.H)^16 - (H.z)^16),  H = normalise(L + (0, 0, 1))
// so that a flat surface (N = (0, 0, 1)) renders its colour unchanged.
// brightness, shine and ambient are 16-bit fractions (0x10000 would be 1.0).
#pragma once

#include "Platform/Renderer/DepthCombine.h"

#include <cstdint>

namespace Renderer
{
constexpr uint32_t kFlatDepth = 0xFF080000u;
constexpr uint32_t kDepthHeightMask = 0x00FFFFFFu;
// The length of a normal's x and y parts at full tilt (127 x 16).
constexpr int kNormalScale = 2032;

// Selects the calling thread's depth combine method (unknown numbers ignore).
void depth_combine_setup(int16_t method);
int16_t depth_combine_method();
// Combines count layer depth words into out with the calling thread's
// method. A layer's thickness h = min(depth height, limit) (limit 16.16; the
// callers pass 7.5) counts by the layer pixel's coverage c = 255 - its top
// byte (all of it when pixels is null): add raises out's height by h * c /
// 255, subtract lowers it (not below 0), replace moves it to 8.0 + h by c /
// 255. out's top bytes stay.
void call_depth_combine_proc(uint32_t* out, const uint32_t* depth, const uint32_t* pixels, int32_t limit,
                             int count);
// Adds count thicknesses of depth to out's heights (clamped at 0xFFFFFF),
// each by its coverage from pixels when given; shift divides the thickness
// by 2^shift. out's top bytes stay.
void depth_composite_add(uint32_t* out, const uint32_t* depth, const uint32_t* pixels, int shift, int count);

} // namespace Renderer

// The lighting values every shading call receives.
struct RenderParams
{
    uint16_t brightness = 0x8000;
    uint16_t shine = 0x4000;
    uint16_t ambient = 0x4000;
};

// A normal packed in 32 bits: x in the low 16 bits, y in the high 16 (signed,
// kNormalScale = 1.0); z follows from the two.
inline uint32_t PackNormal(int nx, int ny)
{
    return uint32_t(uint16_t(int16_t(nx))) | (uint32_t(uint16_t(int16_t(ny))) << 16);
}
inline int NormalX(uint32_t n)
{
    return int16_t(uint16_t(n & 0xFFFF));
}
inline int NormalY(uint32_t n)
{
    return int16_t(uint16_t(n >> 16));
}

// An impasto lighting map: where the light comes from and how strongly the
// paint relief shows.
class CEmap
{
public:
    CEmap();
    // Light direction (need not be normalised; z > 0 lights from the front).
    void SetLight(float x, float y, float z);

    // Normals of count depth entries: this row, the row above (same
    // column), and the entries to the left (same row). Out: packed normals.
    void compute_normals(const uint32_t* here, const uint32_t* above, uint32_t* normals, const uint32_t* left,
                         int count) const;
    // Shades count pixels by their normals into out; top bytes are kept.
    void render_shaded(const uint32_t* pixels, const uint32_t* normals, uint32_t* out, int count) const;
    // One pixel: colour channels widened to 12 bits (0..4080) in rgb12[3]
    // (red, green, blue); returns the shaded 24-bit colour.
    uint32_t xrender_shade(uint32_t normal, const RenderParams& params, const uint16_t rgb12[3]) const;
    static uint32_t xrender_shade(const CEmap* map, uint32_t normal, const RenderParams& params,
                                  const uint16_t rgb12[3])
    {
        return map->xrender_shade(normal, params, rgb12);
    }

    // Normal from two height differences (raw 8.16 depth units) scaled by s.
    static uint32_t NormalFromDifferences(double fx, double fy);

    // The lighting as a 702-byte record in memory order: int16 light count
    // (1), brightness, shine; twenty 32-byte light entries from offset 6
    // (int16 on, int16 0, then int32 x, y, z of the direction in 16.16 and
    // four zero int32), five int32 from 646 (relief in 16.16, then zero),
    // int16 ambient at 666, zero int16 at 668, 670 and 676.
    static constexpr int kRecordBytes = 702;
    void pack_emap_impasto(uint8_t record[kRecordBytes]) const;
    // The inverse; values no lighting can have (no light on, a direction
    // from behind, a relief outside 0 to 64) leave that part as it was.
    void unpack_emap_impasto(const uint8_t record[kRecordBytes]);

    float relief = 1.0f; // how strongly the paint's height shows
    RenderParams params;
    float light[3];
    float half[3];
};

namespace Renderer
{
// Lights a row of colours by its depth rows. current and previous hold the
// depth of this row and of the row above; current[-1] and previous[-1] must
// be readable (the entry left of the first, or a copy of the first at column
// 0). Each pixel is replaced by its shaded colour where the depth entry's
// top byte is 255, mixed by it between 1 and 254, left at 0. Top bytes stay.
void apply_impasto(const CEmap* map, uint32_t* out, const uint32_t* current, const uint32_t* previous,
                   int count);
// The same for rows with transparency: a layer pixel whose transparency is
// 255 is left (a canvas's top byte is its mask and does not count).
void apply_impasto_alpha(const CEmap* map, uint32_t* out, const uint32_t* current, const uint32_t* previous,
                         int count, bool is_canvas);
} // namespace Renderer
