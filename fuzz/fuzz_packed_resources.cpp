// The packed records a native document carries beside its layers, each read
// alone: the input's first byte chooses the record (0 a legacy paper 'JNPG',
// 1 a list of selection paths 'JNKT', 2 a shape header, 3 the annotations
// 'ANNO' and 'ANOU', 4 a plug-in layer's record 'PGFL'), the rest is its
// payload. Oracles: a refused record leaves what it was read into alone; a
// taken one writes a record that reads back to the same thing and writes
// the same bytes again (for annotations: the same UTF-8 texts; the Pascal
// ones are lossy); a plug-in layer's record is taken only for the retired
// text plug-in, with its data whole, as no plug-in is installed.
#include "FuzzSupport.h"

#include "Source/Contents/ContentItems.h"
#include "Source/Contents/LegacyPaper.h"
#include "Source/Layers/Operations/PluginFloater.h"
#include "Source/Paths/Frisket.h"
#include "Source/Paths/FrisketPacking.h"
#include "Source/Picture/Annotations.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Shapes/ShapePacking.h"

#include "Platform/Memory/Memory.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
void Check(bool holds, const std::string& what)
{
    if (!holds)
        Fuzz::Fail("packed_resources", what);
}

// The handle's bytes; the handle is freed.
std::vector<uint8_t> Take(Handle h)
{
    std::vector<uint8_t> bytes;
    if (h)
    {
        bytes.assign(reinterpret_cast<const uint8_t*>(*h),
                     reinterpret_cast<const uint8_t*>(*h) + GetHandleSize(h));
        DisposeHandle(h);
    }
    return bytes;
}

void Paper(const uint8_t* data, size_t size)
{
    using Halvane::Tavrin::Content::LegacyPaperConverter;
    Halvane::Tavrin::Content::Paper paper(L"kept", L"Kept", 0, 0, {});
    if (!LegacyPaperConverter::GetData(data, size, paper))
    {
        Check(paper.GetUniqueId() == L"kept" && paper.GetName() == L"Kept" && paper.Grain().empty(),
              "a refused paper changed the paper");
        return;
    }
    const std::vector<uint8_t> written = Take(LegacyPaperConverter::CreateHandle(paper));
    Check(!written.empty() && written.size() <= size,
          "a paper writes " + std::to_string(written.size()) + " bytes from " + std::to_string(size));
    // A grain of no area is no grain: its size is written 0 by 0.
    std::vector<uint8_t> expected(data, data + written.size());
    if (paper.Grain().empty())
        std::fill(expected.begin(), expected.begin() + 4, 0);
    Check(written == expected, "a paper writes other bytes than it was read from");
    Halvane::Tavrin::Content::Paper again;
    Check(LegacyPaperConverter::GetData(written.data(), written.size(), again), "a written paper is refused");
    Check(again.GetUniqueId() == paper.GetUniqueId() && again.GetName() == paper.GetName() &&
              again.Grain() == paper.Grain(),
          "a written paper reads back differently");
}

void Paths(const uint8_t* data, size_t size)
{
    queue paths;
    initqueue(&paths);
    if (!unpack_frisket_queue(&paths, data, size))
    {
        Check(emptyqueue(&paths), "a refused path list left paths behind");
        return;
    }
    const std::vector<uint8_t> written = Take(pack_frisket_queue(&paths, 0, true));
    free_frisket_queue(&paths);
    if (written.empty())
        return; // a list of no path packs to nothing
    Check(written.size() <= size, "paths pack to more bytes than they were read from");
    queue again;
    initqueue(&again);
    Check(unpack_frisket_queue(&again, written.data(), written.size()), "packed paths are refused");
    const std::vector<uint8_t> rewritten = Take(pack_frisket_queue(&again, 0, true));
    free_frisket_queue(&again);
    Check(rewritten == written, "packed paths read back differently");
}

void ShapeHeader(const uint8_t* data, size_t size)
{
    const auto length = int16_t(std::min<size_t>(size, size_t(kMaxPackedShapeHeader) + 1));
    shape item;
    int16_t children = -1;
    if (!input_shape(&item, data, length, &children))
    {
        Check(children == -1, "a refused shape header gave a child count");
        return;
    }
    Check(length >= kPackedShapeHeaderBytes && length <= kMaxPackedShapeHeader && children >= 0,
          "a shape header of " + std::to_string(length) + " bytes was taken");
    uint8_t out[kMaxPackedShapeHeader] = {};
    int16_t written = 0;
    externalize_shape(out, &item, &written);
    Check(written == kPackedShapeHeaderBytes,
          "a shape header written at " + std::to_string(written) + " bytes");
    shape again;
    int16_t none = -1;
    Check(input_shape(&again, out, written, &none) && none == 0, "a written shape header is refused");
    uint8_t back[kMaxPackedShapeHeader] = {};
    int16_t backLength = 0;
    externalize_shape(back, &again, &backLength);
    Check(backLength == written && std::memcmp(out, back, size_t(written)) == 0,
          "a shape header reads back differently");
}

// The annotations as a picture's 'ANNO' and 'ANOU' records: the payload's
// first two bytes give the length of the 'ANNO' record that follows, the
// rest is the 'ANOU' record (none when empty).
void Annotations(const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    const size_t annoBytes = std::min<size_t>(size_t(data[0]) << 8 | data[1], size - 2);
    const uint8_t* anno = data + 2;
    const uint8_t* anou = anno + annoBytes;
    const size_t anouBytes = size - 2 - annoBytes;
    picture read;
    if (!unpack_annotations(&read, anno, annoBytes, anouBytes ? anou : nullptr, anouBytes))
    {
        Check(emptyqueue(&read.annotations), "refused annotations were added");
        return;
    }
    const std::vector<uint8_t> pascal = Take(pack_annotations(&read));
    const std::vector<uint8_t> utf8 = Take(pack_annotations_utf8(&read));
    free_annotations(&read);
    if (pascal.empty())
        return; // no annotation
    picture again;
    Check(unpack_annotations(&again, pascal.data(), pascal.size(), utf8.data(), utf8.size()),
          "packed annotations are refused");
    const std::vector<uint8_t> pascalAgain = Take(pack_annotations(&again));
    const std::vector<uint8_t> utf8Again = Take(pack_annotations_utf8(&again));
    // The Pascal texts are the lossy legacy form; only their count is kept.
    Check(pascalAgain.size() >= 2 && pascalAgain[0] == pascal[0] && pascalAgain[1] == pascal[1],
          "packed annotations read back as another count");
    Check(utf8Again == utf8, "packed annotations read back with other UTF-8 texts");
    free_annotations(&again);
}

// No plug-in is installed here: the one record a layer takes is that of the
// retired text plug-in, whose data becomes a text layer, kept whole.
void PluginLayer(const uint8_t* data, size_t size)
{
    Handle record = NewHandle(Size(size));
    if (!record)
        return;
    if (size)
        std::memcpy(*record, data, size);
    cruiser_plugin item;
    bool pixels = false, source = false, legacy = false;
    const bool taken = pf_unpack_save_obj(record, &item, &pixels, &source, &legacy);
    DisposeHandle(record);
    Check(item.plugin_instance == nullptr, "a plug-in layer found a plug-in that is not there");
    if (!taken)
    {
        Check(!legacy, "a refused plug-in layer counts as text");
        return;
    }
    Check(legacy && size >= size_t(kPGFLHeaderBytes), "a plug-in layer without its plug-in was taken");
    int32_t length = 0;
    std::memcpy(&length, data + 46, 4);
    Check(length > 0 && size_t(length) <= size - kPGFLHeaderBytes, "a taken record's length is not in it");
    Check(item.plugin_data && GetHandleSize(item.plugin_data) == Size(length) &&
              std::memcmp(*item.plugin_data, data + kPGFLHeaderBytes, size_t(length)) == 0,
          "the text plug-in's data is not the record's");
    Check(pixels == (data[0] != 0) && source == (data[1] != 0), "the record's flags changed");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t* payload = data + 1;
    const size_t bytes = std::min<size_t>(size - 1, 1 << 20);
    switch (data[0] % 5)
    {
    case 0:
        Paper(payload, bytes);
        break;
    case 1:
        Paths(payload, bytes);
        break;
    case 2:
        ShapeHeader(payload, bytes);
        break;
    case 3:
        Annotations(payload, bytes);
        break;
    default:
        PluginLayer(payload, bytes);
        break;
    }
    return 0;
}
