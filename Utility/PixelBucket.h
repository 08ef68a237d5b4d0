// The description of a block of pixel rows shared by the 32-bit picture, the
// 16-bit picture and the 8-bit mask.
#pragma once

#include <cstdint>

class CRect;

struct TZkPixelBucket
{
    char* baseAddress = nullptr; // lowest address of the block
    int32_t rowBytes = 0;        // bytes from one row to the next in memory
    int32_t width = 0;
    int32_t height = 0;       // always non-negative
    int32_t bitsPerPixel = 0; // 32, 16 or 8
    int32_t depth = 0;        // as the source declared it; 0 makes rowStep and rowSkip zero
    int32_t bytesPerPixel = 0;
    uint8_t topDown = 0;      // 1: row 0 at baseAddress; 0: row 0 is the highest row in memory
    int32_t rowPadBytes = 0;  // rowBytes - rowDataBytes
    int32_t rowDataBytes = 0; // width * bytesPerPixel
    int32_t rowStep = 0;      // signed distance from row y to row y + 1
    int32_t rowSkip = 0;      // signed distance from the end of a row's data to the next row
    int32_t reserved1 = 0;
    uint8_t valid = 0; // 1 once the description is filled in
    int32_t reserved2 = 0;

    // Start of row y (0 at the top) whatever the orientation.
    char* RowPointer(int32_t y) const
    {
        int64_t k = topDown ? y : int64_t(y) - (height - 1);
        return baseAddress + k * rowStep;
    }

    // rowDataBytes, rowPadBytes, rowStep and rowSkip from the others.
    void ComputeDerivedFields();
};

namespace pixel_bucket
{
// A fresh top-down block for a rectangle, bytesPerPixel each, from
// SMmalloc. An inverted rectangle, one wider or taller than 32,767 pixels,
// or a failed allocation leaves the bucket invalid with no size; returns
// whether it is valid.
bool InitFromRect(TZkPixelBucket& b, const CRect* r, int32_t bytesPerPixel);
// A non-owning copy of a valid source's description.
bool InitFromBucket(TZkPixelBucket& b, const TZkPixelBucket* source);
// out describes area (in frame's coordinates) of b; no clipping.
void MakeSubSlice(const TZkPixelBucket& b, const CRect* frame, const CRect* area, TZkPixelBucket& out);
// 1 when the two row steps agree (ignoring the lowest bit) and the memory
// the two blocks' rows occupy intersects.
int Overlap(const TZkPixelBucket& a, const TZkPixelBucket& b);
// src's width x height pixels into dst at the same positions, safe when the
// two describe overlapping memory with the same row step.
void CopyPixels(const TZkPixelBucket& src, const TZkPixelBucket& dst);
// Run of count pixels of row y starting at column x, the buffer repeated as a
// pattern in both directions; nothing for an empty buffer.
void PatternFetch(const TZkPixelBucket& b, int16_t y, int16_t x, int16_t count, void* out);
// The same with every other tile mirrored.
void MirrorPatternFetch(const TZkPixelBucket& b, int16_t y, int16_t x, int16_t count, void* out);
} // namespace pixel_bucket
