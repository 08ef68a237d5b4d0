// Font bytes as the font layer reads them. The first byte chooses: odd, an
// sfnt image (a font file's face, as an outline resource holds it); even, a
// family resource ('FOND'); the rest is it. Oracles: over an sfnt image the
// reads from memory and the reads piece by piece give the same results and
// the same bytes (whole tables, parts of tables, name records), and what
// they hand out lies inside the image; over a family resource the decoders
// end, and a face's kerning of a pair is the value of the first such pair
// its kerning table decodes to.
#include "FuzzSupport.h"

#include "ZkCore/TZkFontSysDep.h"

#include "Platform/Fonts/FontResources.h"
#include "Platform/Memory/Memory.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
void Check(bool holds, const std::string& what)
{
    if (!holds)
        Fuzz::Fail("font_tables", what);
}

uint32_t Tag(const char* text)
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
           uint32_t(uint8_t(text[2])) << 8 | uint8_t(text[3]);
}

std::string TagText(uint32_t tag)
{
    return {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag)};
}

struct TableRead
{
    short result = 0;
    std::vector<uint8_t> bytes;
};

// One read of part of a table, its block copied (and freed when it is the
// caller's).
TableRead ReadPart(SfntResourceHandle sfnt, bool inMemory, uint32_t tag, int32_t offset, int32_t length,
                   const uint8_t* image, size_t imageSize)
{
    TableRead read;
    Ptr table = nullptr;
    read.result = offset < 0 ? GetSfntTablePtr(sfnt, inMemory, tag, &table, &length)
                             : GetPartialSfntTablePtr(sfnt, inMemory, tag, offset, &length, &table);
    if (read.result != 0)
    {
        Check(table == nullptr, "a failed read of '" + TagText(tag) + "' hands out a block");
        return read;
    }
    Check(length >= 0 && (length == 0 || table != nullptr),
          "a read of '" + TagText(tag) + "' without its bytes");
    const auto* start = reinterpret_cast<const uint8_t*>(table);
    if (inMemory && length > 0)
        Check(start >= image && size_t(length) <= imageSize - size_t(start - image),
              "table '" + TagText(tag) + "' lies outside the image");
    read.bytes.assign(start, start + length);
    if (!inMemory)
        DisposePtr(table);
    return read;
}

void SfntImage(const uint8_t* data, size_t size)
{
    SfntResourceHandle loaded = Platform::Fonts::NewSfntResource(data, size, true);
    SfntResourceHandle pieces = Platform::Fonts::NewSfntResource(data, size, false);
    Check(loaded && pieces, "no resource over the bytes");
    size_t imageSize = 0;
    const uint8_t* image = Platform::Fonts::SfntResourceBytes(loaded, &imageSize);
    Check(imageSize == size, "the resource does not hold the bytes");

    std::vector<uint32_t> tags{Tag("name"), Tag("head"), Tag("kern"), Tag("cmap"), Tag("OS/2")};
    // The tags the directory names first, whatever they are.
    for (size_t at = 12; at + 4 <= size && tags.size() < 8; at += 16)
        tags.push_back(uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 |
                       data[at + 3]);
    for (uint32_t tag : tags)
    {
        const TableRead whole = ReadPart(loaded, true, tag, -1, 0, image, imageSize);
        const TableRead again = ReadPart(pieces, false, tag, -1, 0, image, imageSize);
        Check(whole.result == again.result && whole.bytes == again.bytes,
              "table '" + TagText(tag) + "' reads differently from memory and piece by piece");
        if (whole.result != 0)
            continue;
        const int32_t tableLength = int32_t(whole.bytes.size());
        for (int32_t offset : {0, 1, 44, tableLength - 1, tableLength, tableLength + 1})
        {
            if (offset < 0)
                continue;
            const TableRead part = ReadPart(loaded, true, tag, offset, 2, image, imageSize);
            const TableRead partAgain = ReadPart(pieces, false, tag, offset, 2, image, imageSize);
            Check(part.result == partAgain.result && part.bytes == partAgain.bytes,
                  "part of '" + TagText(tag) + "' reads differently from memory and piece by piece");
            if (offset > tableLength)
            {
                Check(part.result != 0, "a part past the end of '" + TagText(tag) + "' reads");
                continue;
            }
            Check(part.result == 0, "a part inside '" + TagText(tag) + "' does not read");
            const size_t expected = std::min<size_t>(2, size_t(tableLength - offset));
            Check(part.bytes.size() == expected &&
                      std::equal(part.bytes.begin(), part.bytes.end(), whole.bytes.begin() + offset),
                  "a part of '" + TagText(tag) + "' is not the table's bytes there");
        }
    }

    for (short number : {short(1), short(2), short(4), short(6)})
        for (unsigned platform : {kSfntAnyCode, 1u, 3u})
        {
            char fromMemory[256] = {}, fromPieces[256] = {};
            short lengthMemory = -1, lengthPieces = -1;
            short a = GetIndexedFontName(loaded, true, number, platform, kSfntAnyCode, kSfntAnyCode, 255,
                                         fromMemory, &lengthMemory);
            short b = GetIndexedFontName(pieces, false, number, platform, kSfntAnyCode, kSfntAnyCode, 255,
                                         fromPieces, &lengthPieces);
            Check(a == b && lengthMemory == lengthPieces && std::memcmp(fromMemory, fromPieces, 256) == 0,
                  "name " + std::to_string(number) + " reads differently from memory and piece by piece");
            Check(a != 0 || (lengthMemory >= 0 && size_t(lengthMemory) <= size),
                  "a name longer than the image");
        }
    Platform::Fonts::ReleaseSfntResource(loaded);
    Platform::Fonts::ReleaseSfntResource(pieces);
}

void FamilyResource(const uint8_t* data, size_t size)
{
    std::vector<FondAssociation> entries;
    if (DecodeFondAssociations(data, size, entries) == FondResult::Ok)
        Check(size >= 54 && entries.size() * 6 <= size - 54, "associations beyond the resource");
    else
        Check(entries.empty(), "a refused resource leaves associations");

    std::vector<FondKerningPair> pairs;
    const FondResult decoded = DecodeFondKerning(data, size, 0, pairs);
    Check(decoded == FondResult::Ok || pairs.empty(), "a refused kerning table leaves pairs");
    Check(pairs.size() * 4 <= size, "more pairs than the resource holds");

    // A face without a font of its own: plain style, and no platform pairs
    // to fall back on.
    MacKerning kerning(nullptr);
    Check(kerning.LoadFamilyResource(data, size) == decoded, "loading does not decode as decoding does");
    const float offset = kerning.FindKerning(0, 0);
    for (size_t i = 0; i < pairs.size() && i < 64; ++i)
    {
        const FondKerningPair& pair = pairs[i];
        // Mac OS Roman is ASCII below 128; pair 0, 0 asks for the offset.
        if (pair.first >= 128 || pair.second >= 128 || (pair.first == 0 && pair.second == 0))
            continue;
        float expected = offset;
        for (const FondKerningPair& first : pairs)
            if (first.first == pair.first && first.second == pair.second)
            {
                expected = FondKerningValue(uint16_t(first.value)) + offset;
                break;
            }
        const float found = kerning.FindKerning(pair.first, pair.second);
        Check(found == expected || (std::isnan(found) && std::isnan(expected)),
              "the kerning of a pair is not its table's value");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    size = std::min<size_t>(size, 1 << 20);
    if (data[0] & 1)
        SfntImage(data + 1, size - 1);
    else
        FamilyResource(data + 1, size - 1);
    return 0;
}
