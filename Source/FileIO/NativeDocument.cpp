#include "NativeDocument.h"

#include "ByteSwap.h"
#include "RiffBlock.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CanvasHost.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Channels/LayerMask.h"
#include "Source/ColorManagement/ColorManagement.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/PictureUtilities.h"

#include "TavrinRIPLib/IPictureDatabase.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/SharedNames.h"

#include "Platform/Memory/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace
{
constexpr ResType Code(const char (&c)[5])
{
    return ResType(uint8_t(c[0])) << 24 | ResType(uint8_t(c[1])) << 16 | ResType(uint8_t(c[2])) << 8 |
           ResType(uint8_t(c[3]));
}

constexpr int kDocumentChunkSlots = 6;
constexpr int kLayerChunkSlots = 5;
constexpr int kLayerRecordBytes = 544;

template <size_t N> void SwapFields(uint8_t* bytes, const SwappedField (&fields)[N])
{
    for (const SwappedField& f : fields)
        swap_field(bytes + f.offset, f.size);
}

// "Paper Color" and the other names are Pascal strings.
std::vector<unsigned char> Pascal(const char* text)
{
    const size_t n = std::min<size_t>(std::strlen(text), 255);
    std::vector<unsigned char> p(n + 1);
    p[0] = uint8_t(n);
    std::memcpy(p.data() + 1, text, n);
    return p;
}

void AddUTF8(RIFF_IO_Block* block, ResType type, int16_t id, const TZkStringUTF8& text)
{
    const std::string utf8 = text.GetUTF8();
    ro_AddResource(block, utf8.c_str(), int32_t(utf8.size() + 1), type, id, nullptr);
}

// The layers a document writes, a container before its contents, from the
// bottom of each list up, with their depths. Every depth is walked (an
// explicit stack, so deep trees cannot exhaust the call stack); false when a
// depth no longer fits the file's 16-bit field.
bool CollectLayers(cruiser_group* root, std::vector<std::pair<cruiser*, int16_t>>& out)
{
    struct Level
    {
        cruiser_group* group;
        queue* next;
    };
    std::vector<Level> stack{{root, root->members.next}};
    while (!stack.empty())
    {
        Level& top = stack.back();
        if (top.next == &top.group->members)
        {
            stack.pop_back();
            continue;
        }
        cruiser* item = queue_cruiser(top.next);
        top.next = top.next->next;
        const bool pixels = item->kind == kCruiserPixels && dynamic_cast<picture*>(item);
        if (item->kind != kCruiserGroup && !pixels)
            continue; // other kinds have no block of their own here yet
        if (stack.size() > size_t(INT16_MAX))
            return false;
        const auto depth = int16_t(stack.size());
        item->level = depth;
        out.emplace_back(item, depth);
        if (item->kind == kCruiserGroup || item->is_container())
        {
            auto* group = static_cast<cruiser_group*>(item);
            stack.push_back({group, group->members.next});
        }
    }
    return true;
}

void PackLayerRecord(cruiser* item, int16_t depth, uint8_t record[kLayerRecordBytes])
{
    std::memset(record, 0, kLayerRecordBytes);
    record[8] = item->selected ? 1 : 0;
    PutBE16(record + 28, uint16_t(depth));
    if (auto* pixels = dynamic_cast<layer*>(item))
    {
        PutBE16(record + 12, uint16_t(pixels->composite_method));
        PutBE16(record + 30, pixels->opacity);
        PutBE16(record + 346, uint16_t(pixels->depth_method));
    }
    TZkStringUTF8 name(item->name);
    name.ToPPtr(record + 32);
    PutBE32(record + 336, item->flags);
}

bool WriteRows(RIFF_IO_Block* block, IPictureDatabase* pixels, int16_t rows, int16_t width,
               std::vector<uint32_t>& buffer)
{
    buffer.resize(size_t(width));
    for (int16_t row = 0; row < rows; ++row)
    {
        if (!pixels->pb_get(row, 0, width, buffer.data()))
            return false;
        ro_scan(block, buffer.data());
    }
    return true;
}

} // namespace

namespace
{
// The statistics of chunk 0, whose rows getRow(row, pixels) gives, then the
// block's code and the header fields that follow from it.
template <class GetRow>
int16_t ComputeHuffman(RIFF_IO_Block* block, std::vector<uint32_t>& buffer, GetRow&& getRow)
{
    int32_t counts[256] = {};
    buffer.resize(size_t(block->width) + 16);
    block->row = 0;
    for (int16_t row = 0; row < block->height; ++row)
    {
        if (!getRow(row, buffer.data()))
            return -1;
        ro_compute(block, buffer.data(), counts);
    }
    const int16_t root = h_build(counts);
    h_bitassign(root);
    const int16_t count = huff_dict(root);
    write_dictionary(block->stream, dictionary, count);
    RIFF_Header& h = block->header;
    const int32_t table = kRiffHeaderBytes + ((h.flags & kRiffNoLevelTable) ? 0 : 256) + count * 4;
    h.dictionary_count = count;
    h.chunk_table_offset = table;
    h.chunk_offset[0] = table + block->chunk_slots * 8;
    return count;
}

// A mask row as grey pixels: (v, v, v) with mask byte 255.
bool MaskRow(const layer_mask* mask, int16_t row, std::vector<uint8_t>& values, uint32_t* out)
{
    const int width = mask->full_rect.right - mask->full_rect.left;
    values.resize(size_t(width));
    if (!mask->read_row(mask->full_rect.top + row, mask->full_rect.left, width, values.data()))
        return false;
    for (int i = 0; i < width; ++i)
        out[i] = 0xFF000000u | uint32_t(values[size_t(i)]) * 0x010101u;
    return true;
}
} // namespace

int16_t compute_huffman(RIFF_IO_Block* block, IPictureDatabase* pixels, std::vector<uint32_t>& buffer)
{
    return ComputeHuffman(
        block, buffer, [&](int16_t row, uint32_t* out) { return pixels->pb_get(row, 0, block->width, out); });
}

bool write_layer_mask(IDataStream* out, const layer_mask* mask, bool uncompressed, bool more)
{
    if (!out || !mask)
        return false;
    const Rect& r = mask->full_rect;
    const int16_t height = int16_t(r.bottom - r.top), width = int16_t(r.right - r.left);
    if (height <= 0 || width <= 0)
        return false;
    RIFF_IO_Block* block = ro_open(out, height, width, 7, 0, uncompressed, -1);
    if (!block)
        return false;
    RIFF_Header& h = block->header;
    h.version = kRiffVersion;
    h.flags = uint16_t(kRiffLayer | kRiffLayerMask | kRiffNoLevelTable | (block->raw ? kRiffRawRows : 0));
    h.pixel_type = 7;
    h.levels = 256;
    h.chunk_offset[0] = kRiffHeaderBytes;
    h.chunk_table_offset = kRiffHeaderBytes;
    h.top = r.top;
    h.left = r.left;
    // The fill byte, and the mask's switch in bit 9.
    h.option = float(0xFF | (mask->enabled ? 0x200 : 0));
    ro_write_placeholder(block);
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> values;
    const auto row = [&](int16_t y, uint32_t* o) { return MaskRow(mask, y, values, o); };
    bool ok = block->raw || ComputeHuffman(block, pixels, row) >= 0;
    ro_chunk(block, 7, 0);
    pixels.resize(size_t(width) + 16);
    for (int16_t y = 0; ok && y < height; ++y)
    {
        ok = row(y, pixels.data());
        if (ok)
            ro_scan(block, pixels.data());
    }
    ro_EndResources(block);
    ro_close(block, more);
    return ok;
}

namespace
{
bool WriteLayerBlock(IDataStream* out, cruiser* item, int16_t depth, bool more, bool uncompressed,
                     std::vector<uint32_t>& buffer)
{
    const bool group = item->kind == kCruiserGroup;
    auto* pixels = group ? nullptr : static_cast<picture*>(item);
    IPictureDatabase* store = pixels ? pixels->pd.database() : nullptr;
    if (!group && (!store || !store->valid))
        return false;
    const int16_t height = group ? 0 : pixels->height, width = group ? 0 : pixels->width;
    RIFF_IO_Block* block =
        ro_open(out, height, width, 7, group ? 0 : kLayerChunkSlots, uncompressed || group, -1);
    if (!block)
        return false;
    RIFF_Header& h = block->header;
    h.version = group ? kRiffVersion : kRiffVersionChunkTable;
    h.flags = uint16_t(kRiffLayer | kRiffNoLevelTable | (block->raw && !group ? kRiffRawRows : 0) |
                       (item->selected ? kRiffSelected : 0));
    // A pixel layer's image mask (its pixels' mask bytes make it transparent
    // where they are clear) and its inversion.
    if (const auto* l = dynamic_cast<const layer*>(item))
        h.flags |= uint16_t((l->transparency_masked ? kRiffImageMask : 0) |
                            (l->transparency_inverted ? kRiffImageMaskInverted : 0));
    h.pixel_type = 7;
    h.levels = 256;
    h.top = item->origin_v;
    h.left = item->origin_h;
    ro_write_placeholder(block);
    bool ok = true;
    if (!group)
    {
        if (auto* l = dynamic_cast<layer*>(item))
            h.resolution_high = int16_t(l->opacity);
        h.chunk_table_offset = kRiffHeaderBytes;
        if (!block->raw && compute_huffman(block, store, buffer) < 0)
        {
            ro_close(block, false);
            return false;
        }
        const std::vector<uint8_t> table(size_t(kLayerChunkSlots) * 8, 0);
        out->write(table.data(), table.size());
        ro_chunk(block, 7, 0);
        ok = WriteRows(block, store, height, width, buffer);
    }
    uint8_t record[kLayerRecordBytes];
    PackLayerRecord(item, depth, record);
    ro_AddResource(block, record, kLayerRecordBytes, Code("IPAR"), 0, nullptr);
    AddUTF8(block, Code("UniN"), 0, item->name);
    ro_EndResources(block);
    // A layer mask follows its layer in a block of its own.
    const layer_mask* mask = item->layer_mask;
    ro_close(block, more || mask);
    if (ok && mask)
        ok = write_layer_mask(out, mask, uncompressed, more);
    return ok;
}
} // namespace

int16_t write_resources(canvas* doc, RIFF_IO_Block* block, bool)
{
    uint8_t paper[4];
    PutBE32(paper, doc->paper_color & 0x00FFFFFF);
    ro_AddResource(block, paper, 4, Code("PCOL"), 0, Pascal("Paper Color").data());

    RIFF_Golden_Grid golden;
    if (doc->SaveGoldenGridSettings(&golden))
    {
        SwapFields(golden.bytes, kGoldenGridSwaps);
        ro_AddResource(block, golden.bytes, sizeof golden.bytes, Code("GGIO"), 0, nullptr);
    }
    RIFF_Perspective_Grid_Data perspective;
    if (doc->SavePerspectiveGridSettings(&perspective))
    {
        SwapFields(perspective.bytes, kPerspectiveHeaderSwaps);
        for (int i = 0; i < 3; ++i)
            SwapFields(perspective.bytes + kPerspectiveHeaderBytes + i * kPerspectivePointBytes,
                       kPerspectivePointSwaps);
        ro_AddResource(block, perspective.bytes, sizeof perspective.bytes, Code("3PPG"), 0, nullptr);
    }
    RIFF_Layout_Grid layout;
    if (doc->SaveLayoutGridSettings(&layout))
    {
        SwapFields(layout.bytes, kLayoutGridSwaps);
        ro_AddResource(block, layout.bytes, sizeof layout.bytes, Code("LGIO"), 0, nullptr);
    }
    RIFF_Symmetry_Data symmetry;
    if (doc->SaveSymmetryPaintingSettings(&symmetry))
    {
        SwapFields(symmetry.bytes, kSymmetrySwaps);
        ro_AddResource(block, symmetry.bytes, sizeof symmetry.bytes, Code("SPIO"), 0, nullptr);
    }
    RIFF_Clone_Source_Prefs prefs;
    doc->SaveCloneSourcePrefs(&prefs); // the float stays little-endian
    ro_AddResource(block, prefs.bytes, sizeof prefs.bytes, Code("CSPR"), 0, nullptr);
    if (!doc->clone_source_images.empty())
        AddUTF8(block, Code("CSCN"), 0, doc->clone_source_prefs.current_source_name);

    ICMDocument* color = doc->cm_document;
    if (color && color->embedProfile())
    {
        const std::string profile = color->getProfileContent();
        if (!profile.empty() && profile.size() < size_t(INT32_MAX))
            ro_AddResource(block, profile.data(), int32_t(profile.size()), Code("PRFL"), 0, nullptr);
    }
    const bool hidden = (doc->flags & kCruiserHidden) != 0;
    const bool managed = color && color->enabled();
    if (hidden || !managed)
    {
        uint8_t flags[4];
        PutBE32(flags, (hidden ? 0x01000000u : 0) | (!managed || !color->embedProfile() ? 0x04000000u : 0));
        ro_AddResource(block, flags, 4, Code("CFLG"), 0, nullptr);
    }
    return 0;
}

int16_t write_RIFF(IDataStream* out, canvas* doc, bool with_resources, bool with_preview)
{
    if (!out || !doc)
        return 1;
    IPictureDatabase* pixels = doc->pd.database();
    if (!pixels || !pixels->valid)
        return 1;
    std::vector<uint32_t> buffer;

    RIFF_IO_Block* block =
        ro_open(out, doc->height, doc->width, 7, kDocumentChunkSlots, doc->save_uncompressed, 0);
    if (!block)
        return 1;
    RIFF_Header& h = block->header;
    h.version = kRiffVersionChunkTable;
    h.flags = uint16_t(kRiffDocument | (block->raw ? kRiffRawRows : 0));
    h.pixel_type = 7;
    h.levels = 256;
    h.chunk_table_offset = kRiffHeaderBytes + 256;
    const uint32_t resolution = uint32_t(std::clamp(double(doc->resolution), 0.0, 32767.0) * 65536.0 + 0.5);
    h.resolution_high = int16_t(resolution >> 16);
    h.resolution_low = uint16_t(resolution);
    h.option = 1.8f;
    ro_write_placeholder(block);
    uint8_t levels[256];
    for (int i = 0; i < 256; ++i)
        levels[i] = uint8_t(i);
    out->write(levels, sizeof levels);
    if (!block->raw && compute_huffman(block, pixels, buffer) < 0)
    {
        ro_close(block, false);
        return 1;
    }
    const std::vector<uint8_t> table(size_t(kDocumentChunkSlots) * 8, 0);
    out->write(table.data(), table.size());

    ro_chunk(block, 7, 0);
    bool ok = WriteRows(block, pixels, doc->height, doc->width, buffer);
    if (with_resources)
        write_resources(doc, block, with_preview);

    std::vector<std::pair<cruiser*, int16_t>> layers;
    if (!CollectLayers(doc, layers))
        ok = false;
    ro_EndResources(block);
    ro_close(block, !layers.empty());

    for (size_t i = 0; ok && i < layers.size(); ++i)
        ok = WriteLayerBlock(out, layers[i].first, layers[i].second, i + 1 < layers.size(),
                             doc->save_uncompressed, buffer);
    return ok && !out->fail() ? 0 : 1;
}

bool read_resources(canvas* doc, RIFF_IO_Block* block, bool, bool, bool)
{
    const auto payload = [&](const char(&type)[5], int16_t id, std::vector<uint8_t>& bytes)
    {
        Handle h = ri_GetResource(block, Code(type), id);
        if (!h)
            return false;
        const auto* p = reinterpret_cast<const uint8_t*>(*h);
        bytes.assign(p, p + GetHandleSize(h));
        DisposeHandle(h);
        return true;
    };
    std::vector<uint8_t> bytes;
    // The paper colour of the current-colour panel, overridden by the file's.
    using namespace Halvane::Tavrin::DataBinding;
    const auto* current = dynamic_cast<const TypedDataSource<unsigned int>*>(
        DataSourceRegistry::instance()->find(DataSourceNames::kCurrentPaperColor, false));
    doc->paper_color = current ? current->getValue() & 0x00FFFFFF : 0xFFFFFF;
    if (payload("PCOL", 0, bytes) && bytes.size() >= 4)
        doc->paper_color = GetBE32(bytes.data()) & 0x00FFFFFF;

    // Records of another length are not ours: the settings keep their
    // defaults.
    if (payload("GGIO", 0, bytes) && bytes.size() == sizeof(RIFF_Golden_Grid))
    {
        RIFF_Golden_Grid golden;
        std::memcpy(golden.bytes, bytes.data(), sizeof golden.bytes);
        SwapFields(golden.bytes, kGoldenGridSwaps);
        doc->RestoreGoldenGridSettings(&golden);
    }
    if (payload("3PPG", 0, bytes) && bytes.size() >= size_t(kPerspectiveMinimumBytes))
    {
        RIFF_Perspective_Grid_Data perspective = {};
        const size_t n = std::min(bytes.size(), sizeof perspective.bytes);
        std::memcpy(perspective.bytes, bytes.data(), n);
        SwapFields(perspective.bytes, kPerspectiveHeaderSwaps);
        int32_t count;
        std::memcpy(&count, perspective.bytes + 54, 4);
        const int32_t room = int32_t((n - kPerspectiveHeaderBytes) / kPerspectivePointBytes);
        count = std::max(0, std::min({count, int32_t(3), room}));
        for (int i = 0; i < count; ++i)
            SwapFields(perspective.bytes + kPerspectiveHeaderBytes + i * kPerspectivePointBytes,
                       kPerspectivePointSwaps);
        doc->RestorePerspectiveGridSettings(&perspective, int32_t(n));
    }
    if (payload("LGIO", 0, bytes) && bytes.size() == sizeof(RIFF_Layout_Grid))
    {
        RIFF_Layout_Grid layout;
        std::memcpy(layout.bytes, bytes.data(), sizeof layout.bytes);
        SwapFields(layout.bytes, kLayoutGridSwaps);
        doc->RestoreLayoutGridSettings(&layout);
    }
    if (payload("SPIO", 0, bytes) && bytes.size() == sizeof(RIFF_Symmetry_Data))
    {
        RIFF_Symmetry_Data symmetry;
        std::memcpy(symmetry.bytes, bytes.data(), sizeof symmetry.bytes);
        SwapFields(symmetry.bytes, kSymmetrySwaps);
        doc->RestoreSymmetryPaintingSettings(&symmetry);
    }
    if (payload("CSPR", 0, bytes) && bytes.size() == sizeof(RIFF_Clone_Source_Prefs))
    {
        RIFF_Clone_Source_Prefs prefs;
        std::memcpy(prefs.bytes, bytes.data(), sizeof prefs.bytes);
        doc->RestoreCloneSourcePrefs(&prefs);
        if (payload("CSCN", 0, bytes))
            doc->RestoreCloneSourceName(bytes.data(), int32_t(bytes.size()));
    }
    return true;
}

namespace
{
struct Reader
{
    IDataStream* in;
    canvas* doc = nullptr;
    std::vector<uint32_t> buffer;

    bool ReadChunk0(RIFF_IO_Block* block, IPictureDatabase* store, bool strip)
    {
        if (!ri_chunk(block, 0))
            return false;
        buffer.resize(size_t(block->width) + 16);
        for (int16_t row = 0; row < block->height; ++row)
        {
            if (ri_scan(block, buffer.data()) != 0)
                return false;
            if (strip)
                for (int i = 0; i < block->width; ++i)
                    buffer[size_t(i)] &= 0x00FFFFFF;
            if (!store->pb_put(row, 0, block->width, buffer.data()))
                return false;
        }
        return true;
    }

    // Depth (at least 1) from the layer record; the other fields into item.
    int16_t ReadLayerRecord(RIFF_IO_Block* block, cruiser* item)
    {
        Handle h = ri_GetResource(block, Code("IPAR"), 0);
        int16_t depth = 1;
        if (h && GetHandleSize(h) >= kLayerRecordBytes)
        {
            const auto* r = reinterpret_cast<const uint8_t*>(*h);
            item->selected = r[8] != 0;
            depth = std::max<int16_t>(1, int16_t(GetBE16(r + 28)));
            item->name.FromPPtr(r + 32);
            if (auto* pixels = dynamic_cast<layer*>(item))
            {
                item->flags = GetBE32(r + 336);
                pixels->opacity = GetBE16(r + 30);
                const int16_t method = int16_t(GetBE16(r + 12));
                pixels->composite_method = method >= 0 && method <= 25 ? method : 0;
                const int16_t depth_method = int16_t(GetBE16(r + 346));
                pixels->depth_method = depth_method >= 0 && depth_method <= 3 ? depth_method : 0;
            }
        }
        if (h)
            DisposeHandle(h);
        if (Handle name = ri_GetResource(block, Code("UniN"), 0))
        {
            const Size n = GetHandleSize(name);
            item->name.FromUTF8(std::string(*name, strnlen(*name, size_t(n))).c_str());
            DisposeHandle(name);
        }
        return depth;
    }
};

void DisposeLayer(cruiser* item)
{
    dispose_cruiser(item);
}
} // namespace

bool read_layer_mask(canvas*, cruiser* owner, RIFF_IO_Block* block)
{
    if (!owner || !block || !ri_chunk(block, 0) || block->height <= 0 || block->width <= 0)
        return false;
    const RIFF_Header& h = block->header;
    const Rect r{h.top, h.left, int16_t(h.top + block->height), int16_t(h.left + block->width)};
    if (r.bottom <= r.top || r.right <= r.left)
        return false;
    // The option holds the fill byte and two switches; anything else in the
    // float (not finite, out of range) counts as 0.
    const float option = h.option;
    const int v = std::isfinite(option) && option >= 0.0f && option < 65536.0f ? int(option) : 0;
    layer_mask* mask = make_layer_mask(r, uint8_t(v & 0xFF));
    if (!mask)
        return false;
    mask->enabled = (v & 0x200) ? 1 : 0;
    std::vector<uint32_t> pixels(size_t(block->width) + 16);
    std::vector<uint8_t> values(size_t(block->width));
    for (int16_t y = 0; y < block->height; ++y)
    {
        if (ri_scan(block, pixels.data()) != 0)
        {
            delete mask;
            return false;
        }
        for (int i = 0; i < block->width; ++i)
            values[size_t(i)] = uint8_t(pixels[size_t(i)] >> 16);
        mask->pd.database()->pb_put_mask_packed(y, 0, block->width, values.data());
    }
    dispose_layer_mask(owner);
    owner->layer_mask = mask;
    return true;
}

canvas* open_RIFF(IDataStream* in, const TZkStringUTF8& path, const OpenRiffOptions& options)
{
    if (!in)
        return nullptr;
    RIFF_IO_Block* block = ri_open(in, 256, 0);
    if (!block)
        return nullptr;
    const RIFF_Header header = block->header;
    if ((header.pixel_type != 0 && header.pixel_type != 7) || !(header.flags & kRiffDocument))
    {
        ri_close(block);
        return nullptr;
    }
    canvas* doc = make_picture(header.height, header.width, path, 0, false, options.color_managed);
    if (!doc)
    {
        ri_close(block);
        return nullptr;
    }
    Reader reader{in, doc, {}};
    const auto fail = [&](RIFF_IO_Block* open_block) -> canvas*
    {
        ri_close(open_block);
        dispose_picture(doc);
        return nullptr;
    };
    if (options.color_managed)
    {
        // 'CFLG': the document's hidden bit, and whether it is colour-managed.
        if (Handle flags = ri_GetResource(block, Code("CFLG"), 0))
        {
            const uint32_t value =
                GetHandleSize(flags) >= 4 ? GetBE32(reinterpret_cast<uint8_t*>(*flags)) : 0;
            DisposeHandle(flags);
            if (value & 0x01000000)
                doc->flags |= kCruiserHidden;
            if (doc->cm_document)
                doc->cm_document->setEnabled(!(value & 0x04000000));
        }
        else if (doc->cm_document)
            doc->cm_document->setEnabled(true);
        // 'PRFL': the embedded profile.
        if (Handle profile = ri_GetResource(block, Code("PRFL"), 0))
        {
            const bool taken = doc->cm_document && doc->cm_document->setProfileContent(
                                                       std::string(*profile, size_t(GetHandleSize(profile))));
            DisposeHandle(profile);
            // A refused profile ends the open; the canvas made for it goes too.
            if (!taken)
                return fail(block);
            doc->cm_document->setEmbedProfile(true);
        }
    }
    doc->save_uncompressed = (header.flags & kRiffRawRows) != 0;
    doc->resolution = float(header.resolution_high + header.resolution_low / 65536.0);
    doc->resolution_unit = (header.flags & kRiffInchesToCm) ? 2 : 1;
    if (!reader.ReadChunk0(block, doc->pd.database(), options.strip_selection))
        return fail(block);
    if (options.read_resources &&
        !read_resources(doc, block, false, options.ask_convert_paths, options.reuse_answer))
        return fail(block);

    // The layer blocks; a container stack by depth.
    std::vector<cruiser_group*> containers{doc};
    cruiser* last = nullptr;
    int64_t base = block->base;
    int32_t next = header.next_block;
    ri_close(block);
    while (next != 0)
    {
        // Blocks only follow each other: an offset that does not move on is
        // a broken file, not a loop.
        if (next < kRiffHeaderBytes)
            return fail(nullptr);
        base += next;
        block = ri_open(in, 256, base);
        if (!block)
            return fail(nullptr);
        const RIFF_Header& h = block->header;
        next = h.next_block;
        cruiser* item = nullptr;
        if (h.flags & kRiffLayerMask)
        {
            // A mask belongs to the layer before it.
            if (!last || !read_layer_mask(doc, last, block))
                return fail(block);
            ri_close(block);
            continue;
        }
        if (h.flags & (kRiffShape | kRiffText | kRiffPlugin))
        {
            // Not read here yet: the block is passed over.
            ri_close(block);
            continue;
        }
        if (h.height != 0 || h.width != 0)
        {
            layer* l = make_picture_scrap(new (std::nothrow) layer(), h.height, h.width, 0xFF000000, false);
            if (!l)
                return fail(block);
            l->kind = kCruiserPixels;
            l->origin_v = h.top;
            l->origin_h = h.left;
            l->bounds = Rect{h.top, h.left, int16_t(h.top + h.height), int16_t(h.left + h.width)};
            l->opacity = uint16_t(h.resolution_high);
            l->transparency_masked = (h.flags & kRiffImageMask) ? 1 : 0;
            l->transparency_inverted = (h.flags & kRiffImageMaskInverted) ? 1 : 0;
            if (!reader.ReadChunk0(block, l->pd.database(), false))
            {
                DisposeLayer(l);
                return fail(block);
            }
            item = l;
        }
        else
        {
            cruiser_group* g = make_empty_cruiser_group();
            if (!g)
                return fail(block);
            item = g;
        }
        int16_t depth = reader.ReadLayerRecord(block, item);
        item->level = depth;
        // Into the current container, then out to its depth (at least 1, so
        // the document itself always stays).
        insqueue(containers.back()->members.prev, item);
        while (containers.size() - 1 >= size_t(depth))
        {
            containers.pop_back();
            remqueue(item);
            insqueue(containers.back()->members.prev, item);
        }
        if (item->kind == kCruiserGroup || item->kind == kCruiserPixels)
            containers.push_back(static_cast<cruiser_group*>(item));
        if (h.flags & kRiffSelected)
        {
            item->selected = 1;
            doc->set_selected_cruiser(item);
        }
        last = item;
        ri_close(block);
    }
    for (queue* q = doc->members.next; q != &doc->members; q = q->next)
        if (queue_cruiser(q)->kind == kCruiserGroup)
            compute_group_rect(static_cast<cruiser_group*>(queue_cruiser(q)));
    return doc;
}

void InstallNativeFormat()
{
    canvas_host.native_round_trip = [](canvas* source) -> canvas*
    {
        CMemoryDataStream stream;
        if (write_RIFF(&stream, source, true, false) != 0)
            return nullptr;
        stream.seek(0, IDataStream::kBegin);
        OpenRiffOptions options;
        options.read_resources = true;
        options.color_managed = true;
        return open_RIFF(&stream, TZkStringUTF8(""), options);
    };
}
