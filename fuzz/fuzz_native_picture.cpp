// Raw pictures: the input's first seven bytes give the width, height and
// row length in pixels (16-bit signed, low byte first) and the layout flags;
// the rest is the pixels. A width or height not above 0 decodes the rest as
// JPEG or PNG. Oracle: a picture has the size asked for, and saved as PNG
// and loaded again it has the same raw pixels.
#include "FuzzSupport.h"

#include "UXUtility/NativePicture.h"

#include <memory>
#include <string>

using Halvane::Tavrin::Utility::NativePicture;

namespace
{
constexpr size_t kHeaderBytes = 7;

int Signed16(const uint8_t* p)
{
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
}

void Check(bool holds, const std::string& what)
{
    if (!holds)
        Fuzz::Fail("native_picture", what);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (Fuzz::InstallServices(), true);
    (void)ready;
    if (size < kHeaderBytes)
        return 0;
    int width = Signed16(data), height = Signed16(data + 2), rowPixels = Signed16(data + 4);
    uint8_t flags = data[6];
    const uint8_t* pixels = data + kHeaderBytes;
    size_t length = size - kHeaderBytes;

    std::unique_ptr<NativePicture> picture(
        flags & 0x10
            ? NativePicture::LoadThumbnail(pixels, length, width, height, rowPixels)
            : NativePicture::Load(pixels, length, width, height, rowPixels, flags & 1, flags & 2, flags & 4));
    if (!picture)
        return 0;
    Check(picture->Valid(), "a loaded picture holds no image");
    if (width > 0 && height > 0)
        Check(picture->getWidth() == width && picture->getHeight() == height,
              "a raw picture of " + std::to_string(width) + " x " + std::to_string(height) + " came out " +
                  std::to_string(picture->getWidth()) + " x " + std::to_string(picture->getHeight()));
    int w = picture->getWidth(), h = picture->getHeight();
    Check(picture->getRawBitmapSize() >= w * h * 4, "the raw copy is smaller than the picture");
    // Corners and outside: outside answers 0.
    picture->getSinglePixel(0, 0);
    picture->getSinglePixel(w - 1, h - 1);
    Check(picture->getSinglePixel(w, 0) == 0 && picture->getSinglePixel(-1, 0) == 0,
          "a pixel outside answered");

    unsigned char* bytes = nullptr;
    size_t saved = 0;
    Check(picture->SaveToBuffer(L"image/png", &bytes, &saved), "a picture can't be saved as PNG");
    std::unique_ptr<NativePicture> back(NativePicture::Load(bytes, saved, 0, 0, 0, false, false, false));
    delete[] bytes;
    Check(back != nullptr, "the saved PNG does not load");
    Check(!(*picture != *back), "the saved PNG has other pixels");

    std::unique_ptr<NativePicture> part(NativePicture::Crop(picture.get(), w / 2 + 1, h / 2 + 1));
    Check(part && part->getWidth() <= w && part->getHeight() <= h, "a crop is larger than its picture");
    return 0;
}
