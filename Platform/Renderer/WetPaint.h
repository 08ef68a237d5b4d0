// The rendering framework's compositing of digital watercolour: rows of wet
// paint laid over rows of picture pixels in place.
//
// A wet pixel of 0 holds no paint and leaves its destination unchanged.
// Otherwise its red, green and blue (bits 16-23, 8-15, 0-7) are the paint's
// transmittance T (255: absorbs nothing) and its top byte m is the control
// byte (how fully the paint covered the pixel when it was laid). The paint
// acts as a filter over what lies below:
//
//   absorption   a = 255 - T, per channel
//   fringe       a' = min(255, a * (1 + fringe * (255 - m) / 255))
//   canvas pixel c' = round(c * (255 - a') / 255); its top byte is kept
//
// so thin, partly covered paint (small m) pools darker as the fringe grows,
// and a fringe of 0 leaves the paint's own transmittance. A layer pixel of
// colour c and transparency t (top byte; 0 opaque) is first seen over
// white, W = (c o + 255 (255 - o)) / 255 with o = 255 - t; the paint filters
// W, and the paint's strongest absorption A = max(a') makes the pixel more
// opaque: o' = o + A (255 - o) / 255, with the colour chosen so that the
// new pixel over white shows the filtered W. An opaque layer pixel thus
// becomes exactly what the canvas form gives.
//
// Drying writes these results into the picture, so a dried picture looks as
// the wet one did. Both functions keep no state and may run on several
// threads at once on different rows.
#pragma once

namespace Renderer
{
void applyWetPaint(unsigned* dst, const unsigned* wet, long count, float fringe);
void applyWetPaintLayer(unsigned* dst, const unsigned* wet, long count, float fringe);
} // namespace Renderer
