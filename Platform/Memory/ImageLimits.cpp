#include "ImageLimits.h"

#include <atomic>

namespace Platform
{
namespace
{
std::atomic<uint64_t> gPixelOverride{0};
} // namespace

uint64_t ImagePixelLimit()
{
    uint64_t forced = gPixelOverride.load(std::memory_order_relaxed);
    return forced ? forced : kImagePixelLimit;
}

bool ImageSizeAllowed(uint64_t width, uint64_t height)
{
    // Both sides are at most 2^15, so the product can't overflow.
    return width <= kImageSideLimit && height <= kImageSideLimit && width * height <= ImagePixelLimit();
}

uint64_t ImageCodecMemoryLimit()
{
    return ImagePixelLimit() * 4 + (uint64_t(16) << 20);
}

uint64_t ImageFileByteLimit()
{
    return ImagePixelLimit() * 8 + (uint64_t(1) << 20);
}

uint64_t JpegLeastFileBytes(uint64_t width, uint64_t height)
{
    // One bit a block, rounded up. JPEG sides are 16-bit: no overflow.
    const uint64_t blocks = ((width + 7) / 8) * ((height + 7) / 8);
    return blocks / 8 + (blocks % 8 != 0);
}

void SetImagePixelLimitOverride(uint64_t pixels)
{
    gPixelOverride.store(pixels, std::memory_order_relaxed);
}
} // namespace Platform
