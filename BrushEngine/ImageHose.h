// The image hose element store: each dab places one element of the current
// nozzle, chosen by its ranks, centred on the dab's position. An upright
// element at its own size is copied row by row; a rotated or scaled one is
// scan-converted through the rotation record, sampling the nozzle through
// the inverse map. Both mix the element into the target under the grain,
// the opacity, the layer's transparency and the canvas mask, or, while a
// channel or layer mask is selected, write its grey into that channel.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class picture;
class IPictureDatabase;
class ITile;
struct StructuredCloneParams;

// The alerts of the store: an element outside its nozzle, and no memory.
inline constexpr int16_t kAlertElementOutsideNozzle = 388;
inline constexpr int16_t kAlertImageHoseMemory = 11;

// A 16.16 affine map: h' = m11 h + m12 v + tx, v' = m21 h + m22 v + ty, each
// product formed in double precision and truncated toward zero.
struct Affine
{
    int32_t m11 = 0, m12 = 0, tx = 0, m21 = 0, m22 = 0, ty = 0;
    void TransformPoint(int32_t h, int32_t v, int32_t& outH, int32_t& outV) const;
};

struct FixedPoint16
{
    int32_t h = 0, v = 0;
};

// The rotation record of one element.
struct Afro
{
    int32_t src_center_h = 0, src_center_v = 0;
    int32_t dst_center_h = 0, dst_center_v = 0;
    int32_t scale_h = 0, scale_v = 0;
    int32_t angle = 0;
    Affine to_source;
    Affine to_dest;
    FixedPoint16 corners[4]; // top-most, right-most, bottom-most, left-most

    // Fills the record; the bounding rectangle of the turned element in the
    // target.
    Rect Prepare(const Rect& cell, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t size, int32_t angle);
    void SetDabcd(const Rect& cell);
    // Scan-converts the prepared element into P, a row at a time. False,
    // with alert 11 and nothing written, when its row buffers cannot be had.
    bool RotatePictureClip(picture* P, picture* N, const Rect& cell, int32_t x, int32_t y, int32_t sx,
                           int32_t sy, int32_t size, int32_t angle, bool channel, bool grain, bool opacity,
                           int16_t index, StructuredCloneParams& params);
};

extern Afro g_afro;

bool structured_clone_store(picture* P, int32_t* xy, int32_t r1, int32_t r2, int32_t r3, uint32_t angle,
                            int32_t size, Rect* out, bool advance, StructuredCloneParams* params);
// Mixes one row of element pixels into P (or, under channel, their grey
// into the selected channel); cut to P. False when its buffers could not
// be had (alert 11, nothing written).
bool output_image_hose_span(picture* P, const uint32_t* values, int16_t h, int16_t v, int16_t count,
                            bool channel, bool grain, bool opacity);
// Touches every tile under r for undo. A tile that cannot be had is not
// touched and stays unpainted by the element in progress.
void save_rt_for_undo(IPictureDatabase* database, const Rect& r, bool suspended, bool wide);

// The tile a save for undo needs resident (tests put a failing one here).
extern ITile* (*image_hose_undo_tile)(IPictureDatabase* database, int16_t column, int16_t row);
// Where the store's row buffers come from (NewPtr; tests put a failing one
// here).
extern Ptr (*image_hose_new_ptr)(Size bytes);
