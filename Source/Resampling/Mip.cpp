#include "Mip.h"

#include "Source/Layers/OwnedPart.h"
#include "Source/Picture/Picture.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <algorithm>
#include <new>

namespace
{
// The mean of up to four pixels, byte by byte, rounded.
uint32_t Mean(const uint32_t* p, int n)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        uint32_t sum = 0;
        for (int i = 0; i < n; ++i)
            sum += (p[i] >> shift) & 0xFF;
        out |= ((sum + uint32_t(n) / 2) / uint32_t(n)) << shift;
    }
    return out;
}

// a + (b - a) f / 65536 byte by byte, f in 0..65536.
uint32_t Lerp(uint32_t a, uint32_t b, int32_t f)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int32_t x = int32_t((a >> shift) & 0xFF), y = int32_t((b >> shift) & 0xFF);
        out |= uint32_t(x + (((y - x) * f + 0x8000) >> 16)) << shift;
    }
    return out;
}
} // namespace

Mip* Mip::Build(picture* source, int16_t cellHeight, int16_t cellWidth, int16_t cols, int16_t count)
{
    if (!source || cellHeight <= 0 || cellWidth <= 0 || cols <= 0 || count <= 0)
        return nullptr;
    IPictureDatabase* d = source->pd.database();
    const int rows = (count + cols - 1) / cols;
    if (!d || int(cols) * cellWidth > source->width || rows * cellHeight > source->height)
        return nullptr;
    Mip* mip = new (std::nothrow) Mip;
    if (!mip)
        return nullptr;
    try
    {
        mip->count = count;
        Level base;
        base.height = cellHeight, base.width = cellWidth;
        base.cells.resize(size_t(count) * size_t(cellHeight) * size_t(cellWidth));
        for (int i = 0; i < count; ++i)
            for (int r = 0; r < cellHeight; ++r)
                d->pb_get(short((i / cols) * cellHeight + r), short((i % cols) * cellWidth), cellWidth,
                          &base.cells[(size_t(i) * cellHeight + r) * cellWidth]);
        mip->levels.push_back(std::move(base));
        while (mip->levels.back().height > 1 || mip->levels.back().width > 1)
        {
            const Level& up = mip->levels.back();
            Level next;
            next.height = (up.height + 1) / 2, next.width = (up.width + 1) / 2;
            next.cells.resize(size_t(count) * size_t(next.height) * size_t(next.width));
            for (int i = 0; i < count; ++i)
                for (int r = 0; r < next.height; ++r)
                    for (int c = 0; c < next.width; ++c)
                    {
                        uint32_t p[4];
                        int n = 0;
                        for (int dr = 0; dr < 2; ++dr)
                            for (int dc = 0; dc < 2; ++dc)
                                if (2 * r + dr < up.height && 2 * c + dc < up.width)
                                    p[n++] = up.cells[(size_t(i) * up.height + 2 * r + dr) * up.width +
                                                      2 * c + dc];
                        next.cells[(size_t(i) * next.height + r) * next.width + c] = Mean(p, n);
                    }
            mip->levels.push_back(std::move(next));
        }
    }
    catch (const std::bad_alloc&)
    {
        delete mip;
        return nullptr;
    }
    return mip;
}

uint32_t Mip::MipSample(Fixed u, Fixed v, Fixed level, int16_t index) const
{
    if (levels.empty() || index < 0 || index >= count)
        return 0;
    const int64_t rounded = (int64_t(level) + 0x8000) >> 16;
    const int k = int(std::clamp<int64_t>(rounded, 0, int64_t(levels.size()) - 1));
    const Level& L = levels[size_t(k)];
    // Pixel centres lie at half-integers; positions are held to the cell.
    const double scale = 1.0 / double(int64_t(1) << k);
    const double x = std::clamp(u / 65536.0 * scale - 0.5, 0.0, double(L.width - 1));
    const double y = std::clamp(v / 65536.0 * scale - 0.5, 0.0, double(L.height - 1));
    const int c0 = int(x), r0 = int(y);
    const int c1 = std::min(c0 + 1, L.width - 1), r1 = std::min(r0 + 1, L.height - 1);
    const int32_t fx = int32_t((x - c0) * 65536.0), fy = int32_t((y - r0) * 65536.0);
    const uint32_t* cell = &L.cells[size_t(index) * L.height * L.width];
    const uint32_t top = Lerp(cell[r0 * L.width + c0], cell[r0 * L.width + c1], fx);
    const uint32_t bottom = Lerp(cell[r1 * L.width + c0], cell[r1 * L.width + c1], fx);
    return Lerp(top, bottom, fy);
}

void InstallMipRelease()
{
    OwnedPartRelease<IMip>::Install([](IMip* mip) { delete mip; });
}
