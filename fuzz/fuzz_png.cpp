// PNG bytes through the PNG reader, as the open hub hands them over.
// Oracle: a document that reads has the size the header declares, writes
// as a PNG again, and what it writes reads back with the same size and
// composite of its top and bottom rows (a shown canvas writes opaque; the
// file, RGBA, reads back onto a layer).
#include "FuzzSupport.h"

#include "Source/Canvas/Canvas.h"
#include "Source/FileIO/PngFile.h"
#include "Source/Layers/Combine/CompositedReads.h"
#include "Source/Picture/PictureUtilities.h"

#include "Platform/Memory/ImageLimits.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/TileServerController.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
void StartRasterCore()
{
    static bool started = false;
    if (started)
        return;
    setenv("XDG_CACHE_HOME", (Fuzz::PrivateFolder() + "/cache").c_str(), 1);
    Fuzz::InstallServices();
    IRIP* rip = RIP_instance();
    rip->SetSystemPreferences("");
    rip->SetTileServerToMemorySwap(true);
    TileServerController::SetServerClientFactory(nullptr);
    if (!rip->init() || !composite_init())
        Fuzz::Fail("png", "the raster core does not start");
    // Four megapixels keep each run small; the limit itself is what is
    // being tried, not its size.
    Platform::SetImagePixelLimitOverride(uint64_t(1) << 22);
    started = true;
}

// libpng refuses chunks whose CRC does not match, so nearly every mutation
// would end at the first chunk: the harness gives each whole chunk of the
// input its right CRC first (the reader itself still checks them).
uint32_t Crc32(const uint8_t* bytes, size_t size)
{
    static uint32_t table[256];
    static bool made = false;
    if (!made)
    {
        for (uint32_t n = 0; n < 256; ++n)
        {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        made = true;
    }
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void FixChunkCrcs(std::string& bytes)
{
    size_t at = 8;
    while (at + 12 <= bytes.size())
    {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        const uint64_t length = uint64_t(p[0]) << 24 | uint64_t(p[1]) << 16 | uint64_t(p[2]) << 8 | p[3];
        if (length > bytes.size() - at - 12)
            break;
        const uint32_t crc = Crc32(p + 4, size_t(length) + 4);
        char* out = bytes.data() + at + 8 + length;
        out[0] = char(crc >> 24), out[1] = char(crc >> 16), out[2] = char(crc >> 8), out[3] = char(crc);
        at += 12 + length;
    }
}

canvas* Read(const std::string& bytes, const std::string& path)
{
    CMemoryDataStream in(bytes);
    return open_PNG(&in, TZkStringUTF8(path.c_str()), false, false, false, false);
}

std::vector<uint32_t> Composite(canvas* doc, int16_t row)
{
    std::vector<uint32_t> pixels(size_t(doc->width) + 1);
    composite_start();
    pb_get_composited(doc, row, 0, doc->width, pixels.data(), false, false, true);
    pixels.resize(size_t(doc->width));
    for (uint32_t& p : pixels)
        p |= 0xFF000000u;
    return pixels;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartRasterCore();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    FixChunkCrcs(bytes);
    const std::string path = Fuzz::PrivateFolder() + "/Fuzzed.png";
    canvas* doc = Read(bytes, path);
    int16_t height = -1, width = -1;
    CMemoryDataStream header(bytes);
    read_PNG_size(&header, height, width);
    if (!doc)
        return 0;
    if (doc->height != height || doc->width != width)
        Fuzz::Fail("png", "the document's size is not the header's");
    if (create_PNG(doc, false, false) != 0)
        Fuzz::Fail("png", "a document that reads does not write");
    std::ifstream in(path, std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    canvas* again = Read(written.str(), path);
    if (!again)
        Fuzz::Fail("png", "a written document does not read back");
    if (again->height != doc->height || again->width != doc->width)
        Fuzz::Fail("png", "the size changed");
    for (int16_t row : {int16_t(0), int16_t(doc->height - 1)})
    {
        if (Composite(again, row) != Composite(doc, row))
            Fuzz::Fail("png", "pixels changed");
    }
    dispose_picture(again);
    dispose_picture(doc);
    return 0;
}
