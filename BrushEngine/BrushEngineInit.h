// Start-up and shut-down of the brush engine.
#pragma once

class IRIP;

// The raster core, kept by the engine's start-up.
extern IRIP* rip;

// After BEInit: the bristles, the bristle point set, the object brushes,
// the current variant reset, the method procedures and the random tables
// (built now, from the shared generator as the host has seeded it). False
// when any of them cannot be had (the point set missing, memory short);
// everything the call made is released again and start-up then stops.
bool BrushEngine_brush_init(IRIP& core);
void BrushEngine_brush_terminate();
