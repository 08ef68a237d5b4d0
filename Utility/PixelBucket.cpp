#include "PixelBucket.h"

#include "Utility/Allocators.h"
#include "Utility/Bounds.h"

#include <algorithm>
#include <cstring>

void TZkPixelBucket::ComputeDerivedFields()
{
    rowDataBytes = width * bytesPerPixel;
    rowPadBytes = rowBytes - rowDataBytes;
    if (depth == 0)
    {
        rowStep = 0;
        rowSkip = 0;
    }
    else if (topDown)
    {
        rowStep = rowBytes;
        rowSkip = rowBytes - rowDataBytes;
    }
    else
    {
        rowStep = -rowBytes;
        rowSkip = -rowDataBytes - rowBytes;
    }
}

namespace pixel_bucket
{
bool InitFromRect(TZkPixelBucket& b, const CRect* r, int32_t bytesPerPixel)
{
    b = TZkPixelBucket{};
    b.bitsPerPixel = b.depth = bytesPerPixel * 8;
    b.bytesPerPixel = bytesPerPixel;
    b.topDown = 1;
    if (!r)
        return false;
    // Sizes are 16-bit: a rectangle that is inverted, or wider or taller than
    // 32,767 pixels, gives a negative 16-bit size and describes nothing.
    int32_t width = int16_t(uint16_t(uint32_t(r->right) - uint32_t(r->left)));
    int32_t height = int16_t(uint16_t(uint32_t(r->bottom) - uint32_t(r->top)));
    if (width < 0 || height < 0)
        return false;
    int64_t bytes = int64_t(width) * height * bytesPerPixel;
    if (bytes > 0x7FFFFFF0)
        return false;
    char* block = SMmalloc(int32_t(bytes));
    if (!block)
        return false;
    b.baseAddress = block;
    b.width = width;
    b.height = height;
    b.rowBytes = width * bytesPerPixel;
    b.ComputeDerivedFields();
    b.valid = 1;
    return true;
}

bool InitFromBucket(TZkPixelBucket& b, const TZkPixelBucket* source)
{
    if (!source || !source->valid)
    {
        b = TZkPixelBucket{};
        return false;
    }
    TZkPixelBucket copy{};
    copy.baseAddress = source->baseAddress;
    copy.rowBytes = source->rowBytes;
    copy.width = source->width;
    copy.height = source->height < 0 ? -source->height : source->height;
    copy.bitsPerPixel = source->bitsPerPixel;
    copy.depth = source->depth;
    copy.bytesPerPixel = source->bytesPerPixel;
    copy.topDown = source->topDown;
    copy.reserved1 = source->reserved1;
    copy.reserved2 = source->reserved2;
    copy.ComputeDerivedFields();
    copy.valid = 1;
    b = copy;
    return true;
}

void MakeSubSlice(const TZkPixelBucket& b, const CRect* frame, const CRect* area, TZkPixelBucket& out)
{
    int32_t left = area->left - frame->left;
    int32_t top = area->top - frame->top;
    int32_t right = area->right - frame->left;
    int32_t bottom = area->bottom - frame->top;
    int32_t width = 0, height = 0;
    if (right >= left && bottom >= top)
    {
        width = int16_t(uint16_t(right - left));
        height = int16_t(uint16_t(bottom - top));
    }
    int64_t m = b.topDown ? top : int64_t(b.height) - bottom; // lowest memory row of the area
    TZkPixelBucket v{};
    v.baseAddress = b.baseAddress + int64_t(b.bytesPerPixel) * left + m * b.rowBytes;
    v.rowBytes = b.rowBytes;
    v.width = std::max(width, 0);
    v.height = std::max(height, 0);
    v.bitsPerPixel = v.depth = b.bitsPerPixel;
    v.bytesPerPixel = b.bytesPerPixel;
    v.topDown = b.topDown;
    v.reserved1 = 0;
    v.reserved2 = b.reserved2;
    v.ComputeDerivedFields();
    v.valid = 1;
    out = v;
}

namespace
{
// The memory the rows occupy: lowest row start to highest row start plus a row.
void Extent(const TZkPixelBucket& b, const char*& low, const char*& high)
{
    const char* first = b.RowPointer(0);
    const char* last = b.RowPointer(b.height - 1);
    low = std::min(first, last);
    high = std::max(first, last) + b.rowDataBytes;
}
} // namespace

int Overlap(const TZkPixelBucket& a, const TZkPixelBucket& b)
{
    if ((a.rowStep >> 1) != (b.rowStep >> 1) || a.height <= 0 || b.height <= 0)
        return 0;
    const char *a0, *a1, *b0, *b1;
    Extent(a, a0, a1);
    Extent(b, b0, b1);
    return b0 < a1 && a0 < b1 ? 1 : 0;
}

void CopyPixels(const TZkPixelBucket& src, const TZkPixelBucket& dst)
{
    if (src.height <= 0 || src.width <= 0)
        return;
    const size_t rowBytes = size_t(src.width) * size_t(src.bytesPerPixel);
    // With one row step over shared memory, rows go in the order that never
    // overwrites a row before it is read: away from the destination.
    bool backwards = false;
    if (src.rowStep == dst.rowStep && Overlap(src, dst))
    {
        bool destinationHigher = dst.baseAddress > src.baseAddress;
        backwards = destinationHigher == (src.rowStep > 0);
    }
    for (int32_t i = 0; i < src.height; ++i)
    {
        int32_t y = backwards ? src.height - 1 - i : i;
        std::memmove(dst.RowPointer(y), src.RowPointer(y), rowBytes);
    }
}

namespace
{
int32_t PositiveRemainder(int32_t v, int32_t m)
{
    int32_t r = v % m;
    return r < 0 ? r + m : r;
}
} // namespace

void PatternFetch(const TZkPixelBucket& b, int16_t y, int16_t x, int16_t count, void* out)
{
    if (b.width <= 0 || b.height <= 0 || count <= 0)
        return;
    const size_t pixel = size_t(b.bytesPerPixel);
    const char* row = b.RowPointer(PositiveRemainder(y, b.height));
    char* o = static_cast<char*>(out);
    int32_t column = PositiveRemainder(x, b.width);
    int32_t left = count;
    while (left > 0)
    {
        int32_t piece = std::min(left, b.width - column);
        std::memcpy(o, row + size_t(column) * pixel, size_t(piece) * pixel);
        o += size_t(piece) * pixel;
        left -= piece;
        column = 0;
    }
}

void MirrorPatternFetch(const TZkPixelBucket& b, int16_t y, int16_t x, int16_t count, void* out)
{
    if (b.width <= 0 || b.height <= 0 || count <= 0)
        return;
    const size_t pixel = size_t(b.bytesPerPixel);
    int32_t yr = PositiveRemainder(y, b.height);
    int32_t tileRow = (y - yr) / b.height;
    const char* row = b.RowPointer((tileRow & 1) ? b.height - 1 - yr : yr);
    char* o = static_cast<char*>(out);
    int32_t position = x;
    int32_t left = count;
    while (left > 0)
    {
        int32_t column = PositiveRemainder(position, b.width);
        int32_t tileColumn = (position - column) / b.width;
        int32_t piece = std::min(left, b.width - column);
        if ((tileColumn & 1) == 0)
            std::memcpy(o, row + size_t(column) * pixel, size_t(piece) * pixel);
        else
            for (int32_t i = 0; i < piece; ++i)
                std::memcpy(o + size_t(i) * pixel, row + size_t(b.width - 1 - (column + i)) * pixel, pixel);
        o += size_t(piece) * pixel;
        left -= piece;
        position += piece;
    }
}
} // namespace pixel_bucket
