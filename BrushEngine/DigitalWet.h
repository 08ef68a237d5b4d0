// Digital-watercolour wet paint as the compositing code sees it: a picture's
// wet-paint plane holds, per pixel, the wet paint's colour in the low 24 bits
// and 255 minus its amount in the top byte (255: no wet paint there). The
// paint state itself (diffusion, drying) belongs to the brush that makes it.
#pragma once

#include <cstdint>

// The current wet-fringe setting: 0 to 100, how much darker the wet colour
// pools where the paint is thin (at the edges of a wash).
extern int32_t global_wet_fringe;

class DigitalWet
{
public:
    DigitalWet();
    virtual ~DigitalWet();

    // True when the wet paint has dried everywhere.
    bool AllDry() const { return all_dry; }

    // Lays count wet entries over a row of canvas colours in place: each
    // colour moves to the (fringe-darkened) wet colour by the paint amount
    // a / 255; the colour's top byte (the canvas mask) stays.
    static void ApplyWetPaint(uint32_t* colours, const uint32_t* wet, int count, int32_t fringe);
    // The same over a layer row: the layer pixel also becomes at least as
    // opaque as the wet paint (transparency min(t, 255 - a)).
    static void ApplyWetPaintLayer(uint32_t* colours, const uint32_t* wet, int count, int32_t fringe);

    bool all_dry = false;
    // Set by the walks of the digital-watercolour methods (41-43), cleared
    // by the marker methods (44, 45).
    bool effectsPending = false;
};

// A new wet-paint state for a picture, or null when memory runs out.
DigitalWet* make_digital_wet();
