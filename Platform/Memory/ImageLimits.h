// The largest image any decoder in the program will make, shared by every
// reader of image files and raw pixel blocks (JPEG, PNG, native pictures), so
// that a few bytes declaring an enormous size are refused before anything of
// that size is allocated.
#pragma once

#include <cstdint>

namespace Platform
{
// A side fits the 16-bit signed coordinates of the program's rectangles;
// documents themselves stay below 16,383 pixels a side.
constexpr uint32_t kImageSideLimit = 32767;
// 2^27 pixels (128 megapixels, e.g. 16,384 x 8,192 or an A0 sheet at about
// 290 dpi) is 512 MiB as 32-bit pixels. A decoder holds the decoded image
// while its caller copies it once more, so the largest allowed load stays
// near 1 GiB: room for the large sheets an artist paints, well inside what a
// machine (or a fuzzer's 2 GB budget) can give.
constexpr uint64_t kImagePixelLimit = uint64_t(1) << 27;

// The pixel limit in force: kImagePixelLimit unless a test lowered it.
uint64_t ImagePixelLimit();
// True when an image of this size may be made: each side at most
// kImageSideLimit and width x height at most ImagePixelLimit(). An empty size
// is allowed (nothing to allocate); decoders refuse it themselves.
bool ImageSizeAllowed(uint64_t width, uint64_t height);
// Bytes a decoder may take beside its output for its own work (libjpeg's
// coefficient buffers of progressive files): as much as the largest output,
// 4 bytes a pixel, plus 16 MiB for tables and row buffers. Progressive
// colour files subsampled as usual (3 bytes a pixel) fit at any allowed
// size; unsubsampled ones (6 to 8 bytes a pixel) only up to half or two
// thirds of the area, and larger ones fail cleanly.
uint64_t ImageCodecMemoryLimit();
// The largest image file worth reading: 8 bytes a pixel (16-bit RGBA stored
// without compression) of the largest image, plus 1 MiB of headers,
// profiles and metadata. A larger file is refused unread.
uint64_t ImageFileByteLimit();
// The fewest bytes a JPEG file declaring width x height may have. A
// complete file coded the usual way (Huffman) holds at least one bit for each
// 8 x 8 block of its area: every block of a sequential scan, and of a
// progressive file's first scan, takes a code of one bit or more. A file
// shorter than that for the size it declares (a few hundred bytes declaring
// 128 megapixels) is refused before anything of that size is allocated,
// instead of costing the whole image's memory and seconds of decoding into
// grey. Truncated files that still hold that much decode as ever, the
// missing part grey; only arithmetic-coded images of nearly flat colour can
// be complete and smaller.
uint64_t JpegLeastFileBytes(uint64_t width, uint64_t height);
// Tests lower the pixel limit to try sizes on either side of it; 0 restores
// kImagePixelLimit.
void SetImagePixelLimitOverride(uint64_t pixels);
} // namespace Platform
