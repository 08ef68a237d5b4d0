// PNG and JPEG bytes loaded as user-interface images: from memory through
// the platform layer's decoders, and from a file and a JPEG block into an
// image buffer. Oracle: a loaded buffer saved as PNG and read back has the
// same pixels.
#include "FuzzSupport.h"

#include "Platform/Images/CoreGraphics.h"
#include "UXUtility/ImageBuffer.h"
#include "ZkCore/TZkStringUTF8.h"

#include <cstring>
#include <string>

using Halvane::Tavrin::Utility::ImageBuffer;

namespace
{
void CheckSize(CGImageRef image)
{
    if (!image)
        return;
    size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
    if (width == 0 || height == 0 || width > 65535 || height > 65535)
        Fuzz::Fail("image_load",
                   "a decoded image of " + std::to_string(width) + " x " + std::to_string(height));
    CGImageRelease(image);
}

// Saved as PNG (its own writer), read back through the platform decoder.
void CheckRoundTrip(const ImageBuffer& loaded)
{
    if (!loaded.getPixels())
        return;
    unsigned char* bytes = nullptr;
    size_t length = 0;
    if (!loaded.saveToPNG(&bytes, &length))
        Fuzz::Fail("image_load", "a loaded image can't be saved as PNG");
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes, length, nullptr);
    CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    ImageBuffer back;
    bool read = back.fromCGImage(image);
    CGImageRelease(image);
    delete[] bytes;
    if (!read)
        Fuzz::Fail("image_load", "the saved PNG does not load");
    if (back.getWidth() != loaded.getWidth() || back.getHeight() != loaded.getHeight())
        Fuzz::Fail("image_load", "the saved PNG has another size");
    if (std::memcmp(back.getPixels(), loaded.getPixels(),
                    size_t(loaded.getWidth()) * loaded.getHeight() * 4) != 0)
        Fuzz::Fail("image_load", "the saved PNG has other pixels");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (Fuzz::InstallServices(), true);
    (void)ready;

    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, data, size, nullptr);
    CheckSize(CGImageCreateWithPNGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault));
    CheckSize(CGImageCreateWithJPEGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault));
    CGDataProviderRelease(provider);

    // The file reader tries PNG, then JPEG.
    TZkStringUTF8 path(Fuzz::WriteFile("image", data, size).c_str());
    ImageBuffer fromFile;
    if (fromFile.fromFile(path) != (fromFile.getPixels() != nullptr))
        Fuzz::Fail("image_load", "the file reader's answer and its pixels disagree");
    CheckRoundTrip(fromFile);

    ImageBuffer fromJpeg;
    fromJpeg.fromJpegEncodedBuffer(data, size);
    CheckRoundTrip(fromJpeg);
    return 0;
}
