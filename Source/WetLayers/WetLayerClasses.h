// The layer classes of the wet media: a watercolour layer and a liquid-ink
// layer. Their rendering lives with the simulations, which install it; the
// layers only ask for it.
#pragma once

#include "Source/Picture/Picture.h"

#include <cstdint>

class water_color_layer : public layer
{
public:
    water_color_layer() { kind = kCruiserWaterColor; }
    // Re-renders the wet paint over r (the whole layer for null).
    void draw_R(const Rect* r, bool flag)
    {
        if (renderer)
            renderer(this, r, flag);
    }
    static inline void (*renderer)(water_color_layer* layer_object, const Rect* r, bool flag) = nullptr;

    // The cells the watercolour methods paint, each database of the layer's
    // size: the wet pigment (fd) and the dried pigment (dd), three 10-bit
    // densities a cell (red bits 20-29, green 10-19, blue 0-9), and the
    // water (wd), a float a cell; all start empty. A database the layer
    // holds valid already is kept. False when one cannot be made (the layer
    // then holds no wet cells at all, and the wet store leaves it alone).
    bool create_wet_databases();
};

class liquid_ink_layer : public layer
{
public:
    liquid_ink_layer() { kind = kCruiserLiquidInk; }
    // Re-renders the ink over r (the whole layer for null).
    void m2d_draw_R(const Rect* r)
    {
        if (renderer)
            renderer(this, r);
    }
    static inline void (*renderer)(liquid_ink_layer* layer_object, const Rect* r) = nullptr;

    // The two values that shape the rendered ink.
    float threshold = 0.0f;
    float amount = 0.0f;

    // The calling thread's work buffers, made on its first call and kept
    // until the thread ends; null (and sizes 0) when memory runs out. Each
    // thread has its own, so the callers share nothing and lock nothing.
    // Two rows of getRowSize float cells.
    static void* getRowVal1();
    static void* getRowVal2();
    // A row of getRowSize 32-bit pixels.
    static void* getScanBuf();
    // Cells in each row buffer: a row of the widest picture.
    static int32_t getRowSize();
    // The soften buffer, getSoftenBufSize bytes: a soften layer's cells
    // and, right after them, as many scratch cells.
    static void* getSoftenBuf();
    static int32_t getSoftenBufSize();
};
