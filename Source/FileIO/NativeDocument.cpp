#include "NativeDocument.h"

#include "ByteSwap.h"
#include "RiffBlock.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Cloning/AutoPainting.h"
#include "Source/Contents/ContentItems.h"
#include "Source/Contents/LegacyPaper.h"
#include "Source/Document/RulerGuides.h"
#include "Source/Mosaic/MosaicPacking.h"
#include "Source/Mosaic/MosaicTiles.h"
#include "Source/Paths/Frisket.h"
#include "Source/Paths/FrisketPacking.h"
#include "Source/Picture/Annotations.h"
#include "Source/Canvas/CanvasHost.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Canvas/CloneSources.h"
#include "Source/Channels/Channels.h"
#include "Source/Channels/LayerMask.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Shapes/ShapeOrientation.h"
#include "Source/Shapes/ShapePacking.h"
#include "Source/WetLayers/Impasto.h"
#include "Source/Workspace/DisplayNames.h"
#include "Source/WetLayers/WetLayerClasses.h"
#include "Text/CText.h"
#include "OpenHub.h"
#include "SaveHub.h"
#include "Source/ColorManagement/ColorManagement.h"
#include "Source/Layers/LayerNaming.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Layers/OwnedPart.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/PictureUtilities.h"

#include "Platform/Renderer/Impasto.h"

#include "TavrinRIPLib/IPictureDatabase.h"
#include "ZkJPEG/ZkJPEG.h"
#include "TavrinRIPLib/IRIP.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/SharedNames.h"

#include "Platform/Memory/Memory.h"
#include "Platform/Ostrand/AppServices.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr ResType Code(const char (&c)[5])
{
    return ResType(uint8_t(c[0])) << 24 | ResType(uint8_t(c[1])) << 16 | ResType(uint8_t(c[2])) << 8 |
           ResType(uint8_t(c[3]));
}

// An entry of a string list; empty when there is none (or no string table
// yet to find it in).
TZkStringUTF8 ListString(int16_t list, int16_t item)
{
    TZkStringUTF8 text;
    if (Halvane::Tavrin::Framework::AppServicesInstalled())
        GetIndexString(text, list, item);
    return text;
}

constexpr int kDocumentChunkSlots = 6;
constexpr int kLayerChunkSlots = 5;
constexpr int kLayerRecordBytes = 544;
// The deepest nesting a read document gets; this program's own files stay
// far below it.
constexpr int16_t kMaxReadNesting = 256;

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

// A name read from a Pascal string ends at its first zero byte, as its
// 'UniN' form (written up to its terminating zero) does; otherwise a name
// holding zeros would come back shorter from its own save.
void EndPascalAtZero(uint8_t* pascal)
{
    pascal[0] = uint8_t(strnlen(reinterpret_cast<const char*>(pascal + 1), pascal[0]));
}

void AddUTF8(RIFF_IO_Block* block, ResType type, int16_t id, const TZkStringUTF8& text)
{
    const std::string utf8 = text.GetUTF8();
    ro_AddResource(block, utf8.c_str(), int32_t(utf8.size() + 1), type, id, nullptr);
}

// A packer's handle as a resource; nothing when the packer gave none.
void AddHandle(RIFF_IO_Block* block, Handle h, ResType type, const char* name)
{
    if (!h)
        return;
    const Size n = GetHandleSize(h);
    if (n > 0 && n < INT32_MAX)
        ro_AddResource(block, *h, int32_t(n), type, 0, name ? Pascal(name).data() : nullptr);
    DisposeHandle(h);
}

// A resource's payload; false when the block has none of that type and id.
bool Payload(RIFF_IO_Block* block, ResType type, int16_t id, std::vector<uint8_t>& bytes)
{
    Handle h = ri_GetResource(block, type, id);
    if (!h)
        return false;
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    bytes.assign(p, p + GetHandleSize(h));
    DisposeHandle(h);
    return true;
}

// 'ANNO', and 'ANOU' when the UTF-8 packing gives data.
void AddAnnotations(RIFF_IO_Block* block, const picture* p)
{
    AddHandle(block, pack_annotations(p), Code("ANNO"), "Annotations");
    AddHandle(block, pack_annotations_utf8(p), Code("ANOU"), "Annotations Utf8");
}

// The annotations of a block replace the picture's.
void ReadAnnotations(RIFF_IO_Block* block, picture* p)
{
    free_annotations(p);
    std::vector<uint8_t> anno, anou;
    if (!Payload(block, Code("ANNO"), 0, anno))
        return;
    const bool utf8 = Payload(block, Code("ANOU"), 0, anou);
    unpack_annotations(p, anno.data(), anno.size(), utf8 ? anou.data() : nullptr, anou.size());
}

// 'JNKT' holds paths only when its payload says so.
void ReadPaths(RIFF_IO_Block* block, queue* paths)
{
    std::vector<uint8_t> bytes;
    if (Payload(block, Code("JNKT"), 0, bytes) && bytes.size() >= 4 &&
        std::memcmp(bytes.data(), "JNKT", 4) == 0)
        unpack_frisket_queue(paths, bytes.data(), bytes.size());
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
        const bool pixels = (item->kind == kCruiserPixels || item->kind == kCruiserWaterColor ||
                             item->kind == kCruiserLiquidInk) &&
                            dynamic_cast<picture*>(item);
        const bool vector = item->kind == kCruiserShape && dynamic_cast<shape*>(item);
        const bool words = item->kind == kCruiserText && dynamic_cast<text_cruiser*>(item);
        // A plug-in layer of no size is not written at all.
        const auto* plugin = item->kind == kCruiserPlugin ? dynamic_cast<cruiser_plugin*>(item) : nullptr;
        const bool dynamic = plugin && native_plugin_host.pack &&
                             (plugin->height != 0 || plugin->width != 0) && plugin->pd.database() &&
                             plugin->pd.database()->valid;
        if (item->kind != kCruiserGroup && !pixels && !vector && !words && !dynamic)
            continue; // other kinds have no block of their own here yet
        if (stack.size() > size_t(INT16_MAX))
            return false;
        const auto depth = int16_t(stack.size());
        item->level = depth;
        out.emplace_back(item, depth);
        if (item->kind == kCruiserGroup || (pixels && item->is_container()))
        {
            auto* group = static_cast<cruiser_group*>(item);
            stack.push_back({group, group->members.next});
        }
    }
    return true;
}

void PutLE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}
uint32_t GetLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The picture a reference layer shows, when it is one that can be written.
const picture* ReferenceSource(const layer* l)
{
    const picture* source = l->ref_kind == 1 ? l->ref_source : nullptr;
    const IPictureDatabase* store = source ? source->pd.database() : nullptr;
    return store && store->valid && source->height > 0 && source->width > 0 ? source : nullptr;
}

void PackLayerRecord(cruiser* item, int16_t depth, uint8_t record[kLayerRecordBytes])
{
    std::memset(record, 0, kLayerRecordBytes);
    record[8] = item->selected ? 1 : 0;
    PutBE16(record + 28, uint16_t(depth));
    if (auto* pixels = dynamic_cast<layer*>(item))
    {
        PutBE32(record + 0, uint32_t(pixels->feather));
        PutBE16(record + 12, uint16_t(pixels->composite_method));
        PutBE16(record + 30, pixels->opacity);
        PutBE16(record + 346, uint16_t(pixels->depth_method));
        if (const picture* source = ReferenceSource(pixels))
        {
            // The reference transform: its origin relative to the source's
            // top-left (little-endian, as the record's swap rule leaves
            // it), the forward and inverse matrices and the instance origin.
            record[10] = 1;
            record[14] = pixels->ref_flag;
            PutBE16(record + 18, uint16_t(pixels->ref_state));
            PutLE32(record + 288, uint32_t(pixels->ref_transform[0]) - uint32_t(source->origin_h) * 65536u);
            PutLE32(record + 292, uint32_t(pixels->ref_transform[1]) - uint32_t(source->origin_v) * 65536u);
            for (int k = 2; k < 12; ++k)
                PutBE32(record + 288 + 4 * k, uint32_t(pixels->ref_transform[k]));
        }
    }
    TZkStringUTF8 name(item->name);
    name.ToPPtr(record + 32);
    PutBE32(record + 336, item->flags);
}

// The save's progress: rows of the document's and its layers' chunks
// written out of their total, after every row.
struct WriteMeter
{
    int64_t done = 0;
    int64_t total = 1;
    bool on = false;
};
WriteMeter write_meter;

void RowWritten()
{
    if (!write_meter.on)
        return;
    write_meter.done = std::min(write_meter.done + 1, write_meter.total);
    wk_fraction(Fixed((write_meter.done << 16) / write_meter.total), false);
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
        RowWritten();
    }
    return true;
}

// The channels a picture writes, in list order: the document's channel
// entries that belong to owner and hold values.
std::vector<mask_entry*> ChannelsOf(canvas* doc, const picture* owner)
{
    std::vector<mask_entry*> out;
    for (queue* q = doc->masks.next; q && q != &doc->masks; q = q->next)
        if (auto* entry = static_cast<mask_entry*>(static_cast<base_cruiser*>(q));
            entry->mask && entry->owner == owner && entry->mask->pd.present())
            out.push_back(entry);
    if (out.size() > size_t(kMaxChannels))
        out.resize(size_t(kMaxChannels));
    return out;
}

bool HasDepth(const picture* p)
{
    const IPictureDatabase* depth = p->dd.database();
    return p->dd.present() && depth && depth->valid;
}

// Wet paint the engine says is not all dry, in the picture's wet store.
bool HasWetPaint(const picture* p)
{
    const IPictureDatabase* wet = p->fd.database();
    return native_wet_host.holds_wet_paint && p->fd.present() && wet && wet->valid &&
           native_wet_host.holds_wet_paint(p);
}

// The rows of a picture's chunks: its pixels, second store, wet paint (not
// for watercolour layers), channels and depth plane.
int64_t ChunkRows(canvas* doc, picture* p, bool is_document)
{
    int64_t chunks = 1;
    const IPictureDatabase* second = p->wd.database();
    if (!is_document && p->wd.present() && second && second->valid)
        ++chunks;
    if (p->kind != kCruiserWaterColor && HasWetPaint(p))
        ++chunks;
    chunks += int64_t(ChannelsOf(doc, p).size()) + (HasDepth(p) ? 1 : 0);
    return chunks * p->height;
}

// Channel record ('MASK', 104 bytes, big-endian fields).
constexpr int kChannelRecordBytes = 104;

void PackChannelRecord(const mask_entry* entry, uint8_t record[kChannelRecordBytes])
{
    std::memset(record, 0, kChannelRecordBytes);
    const user_mask* m = entry->mask;
    record[0] = m->polarity;
    record[1] = m->visible;
    PutBE16(record + 2, m->opacity);
    PutBE32(record + 4, m->color);
    // At most 63 characters here, whole characters only; the full name goes
    // to 'UniN'.
    std::string name = entry->name.GetUTF8();
    size_t n = std::min<size_t>(name.size(), 63);
    while (n > 0 && n < name.size() && (uint8_t(name[n]) & 0xC0) == 0x80)
        --n;
    record[40] = uint8_t(n);
    std::memcpy(record + 41, name.data(), n);
}

// Rows of a channel as stored: 255 - value when its polarity byte is 0.
bool WriteChannelRows(RIFF_IO_Block* block, const user_mask* m, int16_t rows, int16_t width,
                      std::vector<uint32_t>& buffer)
{
    buffer.resize(size_t(width) / 4 + 1);
    auto* bytes = reinterpret_cast<uint8_t*>(buffer.data());
    IPictureDatabase* db = m->pd.database();
    const int16_t have_rows = int16_t(std::min<int>(rows, m->full_rect.bottom - m->full_rect.top));
    const int16_t have_columns = int16_t(std::min<int>(width, m->full_rect.right - m->full_rect.left));
    for (int16_t row = 0; row < rows; ++row)
    {
        std::memset(bytes, 0, size_t(width));
        if (row < have_rows && have_columns > 0 &&
            !db->pb_get_mask_packed(row, 0, have_columns, bytes, false))
            return false;
        if (m->polarity == 0)
            for (int i = 0; i < width; ++i)
                bytes[i] = uint8_t(255 - bytes[i]);
        ro_scan(block, bytes);
        RowWritten();
    }
    return true;
}

void AddChannelRecords(RIFF_IO_Block* block, const std::vector<mask_entry*>& channels)
{
    for (size_t k = 0; k < channels.size(); ++k)
    {
        uint8_t record[kChannelRecordBytes];
        PackChannelRecord(channels[k], record);
        ro_AddResource(block, record, kChannelRecordBytes, Code("MASK"), int16_t(k + 1), nullptr);
        AddUTF8(block, Code("UniN"), int16_t(k + 1), channels[k]->name);
    }
}

// The channel chunks from slot 3 on, then the impasto chunk behind the empty
// slot that ends the channel list. The next free slot.
int16_t WriteChannelAndDepthChunks(RIFF_IO_Block* block, picture* p, const std::vector<mask_entry*>& channels,
                                   bool& ok, std::vector<uint32_t>& buffer)
{
    int16_t slot = 3;
    for (mask_entry* entry : channels)
    {
        ro_chunk(block, 8, slot++);
        ok = ok && WriteChannelRows(block, entry->mask, block->height, block->width, buffer);
    }
    ++slot; // the empty slot
    if (HasDepth(p))
    {
        ro_chunk(block, 9, slot++);
        ok = ok && WriteRows(block, p->dd.database(), block->height, block->width, buffer);
    }
    return slot;
}

// One clone-source image centred on a document-sized row of paper colour,
// cropped to its centre when larger.
bool WriteCloneSourceRows(RIFF_IO_Block* block, const CloneSourceImage* image, uint32_t paper,
                          std::vector<uint32_t>& buffer)
{
    const int H = block->height, W = block->width, h = image->height, w = image->width;
    const int t = (H - h) / 2;
    const int rows = t + h > H ? H - t : h;
    int source_column = 0, destination = 0;
    if (w < W)
        destination = (W - w) / 2;
    else
        source_column = (w - W) / 2;
    const int columns = destination + w > W ? W - destination : w;
    IPictureDatabase* db = image->pixels.database();
    buffer.resize(size_t(W) + 16);
    for (int y = 0; y < H; ++y)
    {
        std::fill(buffer.begin(), buffer.begin() + W, paper);
        const int source_row = y - t;
        if (db && source_row >= 0 && source_row < rows && source_row < h && columns > 0)
            if (!db->pb_get(int16_t(source_row), int16_t(source_column), int16_t(columns),
                            buffer.data() + destination))
                return false;
        ro_scan(block, buffer.data());
    }
    return true;
}

void write_note_resources(RIFF_IO_Block* block, const TZkStringUTF8& text)
{
    if (text.IsEmpty())
        return;
    uint8_t record[256] = {};
    text.ToPPtr(record);
    ro_AddResource(block, record, sizeof record, Code("NOTE"), 0, Pascal("Note Text").data());
    const std::string utf8 = text.GetUTF8();
    ro_AddResource(block, utf8.c_str(), int32_t(utf8.size() + 1), Code("NTEU"), 0,
                   Pascal("Note Text Utf8").data());
}

} // namespace

NativeWetHost native_wet_host;
NativePluginHost native_plugin_host;

void write_note(RIFF_IO_Block* block, const TZkStringUTF8& text)
{
    write_note_resources(block, text);
}

TZkStringUTF8 read_note(RIFF_IO_Block* block)
{
    TZkStringUTF8 text;
    if (Handle utf8 = ri_GetResource(block, Code("NTEU"), 0))
    {
        const Size n = GetHandleSize(utf8);
        text.FromUTF8(std::string(*utf8, strnlen(*utf8, size_t(n))).c_str());
        DisposeHandle(utf8);
        return text;
    }
    if (Handle pascal = ri_GetResource(block, Code("NOTE"), 0))
    {
        const Size n = GetHandleSize(pascal);
        if (n >= 1)
        {
            uint8_t record[256] = {};
            std::memcpy(record, *pascal, size_t(std::min<Size>(n, 256)));
            record[0] = uint8_t(std::min<int>(record[0], int(std::min<Size>(n, 256)) - 1));
            // The note ends at a zero byte, as its UTF-8 form, written with
            // a terminating zero, would.
            record[0] = uint8_t(strnlen(reinterpret_cast<const char*>(record + 1), record[0]));
            text.FromPPtr(record);
        }
        DisposeHandle(pascal);
    }
    return text;
}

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
// 'LIPR': the liquid-ink parameters (52 bytes: floats at 0 to 28, int16 at
// 32, 34, 36, 44, 46 and 48, an int32 at 40), the ink option byte and a
// zero, big-endian. This program's layer keeps the first two floats.
constexpr int kLiquidInkRecordBytes = 54;

void PutFloatBE(uint8_t* p, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutBE32(p, bits);
}

float GetFloat(const uint8_t* p, bool big_endian)
{
    const uint32_t bits =
        big_endian ? GetBE32(p)
                   : uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

void PackLiquidInk(const liquid_ink_layer* ink, uint8_t record[kLiquidInkRecordBytes])
{
    std::memset(record, 0, kLiquidInkRecordBytes);
    PutFloatBE(record, ink->threshold);
    PutFloatBE(record + 4, ink->amount);
}

// A 54-byte record is big-endian; a 53-byte one comes from older files in
// little-endian order. Shorter ones are not read.
void UnpackLiquidInk(liquid_ink_layer* ink, const uint8_t* record, size_t length)
{
    if (length != 53 && length < size_t(kLiquidInkRecordBytes))
        return;
    const bool big_endian = length != 53;
    const float threshold = GetFloat(record, big_endian), amount = GetFloat(record + 4, big_endian);
    ink->threshold = std::isfinite(threshold) ? threshold : 0.0f;
    ink->amount = std::isfinite(amount) ? amount : 0.0f;
}

bool WriteLayerBlock(IDataStream* out, canvas* doc, cruiser* item, int16_t depth, bool more,
                     bool uncompressed, std::vector<uint32_t>& buffer, bool source_block = false)
{
    const bool group = item->kind == kCruiserGroup;
    auto* pixels = group ? nullptr : static_cast<picture*>(item);
    IPictureDatabase* store = pixels ? pixels->pd.database() : nullptr;
    if (!group && (!store || !store->valid))
        return false;
    const std::vector<mask_entry*> channels = group ? std::vector<mask_entry*>() : ChannelsOf(doc, pixels);
    const bool depth_plane = !group && HasDepth(pixels);
    const auto slots = int16_t(group ? 0 : kLayerChunkSlots + int(channels.size()) + (depth_plane ? 1 : 0));
    const int16_t height = group ? 0 : pixels->height, width = group ? 0 : pixels->width;
    RIFF_IO_Block* block = ro_open(out, height, width, 7, slots, uncompressed || group, -1);
    if (!block)
    {
        stop_alert(11);
        return false;
    }
    RIFF_Header& h = block->header;
    h.version = group ? kRiffVersion : kRiffVersionChunkTable;
    const uint16_t kind_bits = item->kind == kCruiserWaterColor  ? kRiffWatercolor
                               : item->kind == kCruiserLiquidInk ? kRiffLiquidInk
                                                                 : 0;
    h.flags = uint16_t(kRiffLayer | kRiffNoLevelTable | kind_bits |
                       (block->raw && !group ? kRiffRawRows : 0) | (item->selected ? kRiffSelected : 0));
    // A pixel layer's image mask (its pixels' mask bytes make it transparent
    // where they are clear) and its inversion.
    if (const auto* l = dynamic_cast<const layer*>(item))
        h.flags |= uint16_t((l->transparency_masked ? kRiffImageMask : 0) |
                            (l->transparency_inverted ? kRiffImageMaskInverted : 0) |
                            (l->mask_used ? kRiffPathProtection : 0) |
                            (l->mask_inverted ? kRiffProtectionInverted : 0));
    h.pixel_type = 7;
    h.levels = 256;
    h.top = item->origin_v;
    h.left = item->origin_h;
    ro_write_placeholder(block);
    bool ok = true;
    if (!group)
    {
        if (auto* l = dynamic_cast<layer*>(item))
        {
            h.resolution_high = int16_t(l->opacity);
            // A layer is feathered from 1 on.
            h.feather = l->feather >= 1 ? l->feather : 0;
        }
        h.chunk_table_offset = kRiffHeaderBytes;
        if (!block->raw && compute_huffman(block, store, buffer) < 0)
        {
            ro_close(block, false);
            return false;
        }
        const std::vector<uint8_t> table(size_t(slots) * 8, 0);
        out->write(table.data(), table.size());
        ro_chunk(block, 7, 0);
        ok = WriteRows(block, store, height, width, buffer);
        // The second pixel store (the wet data of watercolour and ink).
        if (IPictureDatabase* second = pixels->wd.database(); pixels->wd.present() && second && second->valid)
        {
            ro_chunk(block, 7, 1);
            ok = ok && WriteRows(block, second, height, width, buffer);
        }
        // Wet paint on the layer (watercolour layers keep theirs in chunk 1).
        if (item->kind != kCruiserWaterColor && HasWetPaint(pixels))
        {
            ro_chunk(block, 7, 2);
            ok = ok && WriteRows(block, pixels->fd.database(), height, width, buffer);
        }
        WriteChannelAndDepthChunks(block, pixels, channels, ok, buffer);
        AddChannelRecords(block, channels);
    }
    uint8_t record[kLayerRecordBytes];
    PackLayerRecord(item, depth, record);
    ro_AddResource(block, record, kLayerRecordBytes, Code("IPAR"), 0, nullptr);
    AddUTF8(block, Code("UniN"), 0, item->name);
    if (auto* ink = dynamic_cast<liquid_ink_layer*>(item))
    {
        uint8_t record[kLiquidInkRecordBytes];
        PackLiquidInk(ink, record);
        ro_AddResource(block, record, kLiquidInkRecordBytes, Code("LIPR"), 0, nullptr);
    }
    if (!group)
    {
        AddAnnotations(block, pixels);
        AddHandle(block, pack_frisket_queue(&pixels->selection_paths, 0, true), Code("JNKT"), "Friskets");
    }
    write_note_resources(block, item->notes);
    ro_EndResources(block);
    // A layer mask follows its layer in a block of its own.
    // A reference layer's source picture follows it as a pixel block, then
    // the layer's mask.
    const layer_mask* mask = source_block ? nullptr : item->layer_mask;
    const auto* l = source_block ? nullptr : dynamic_cast<const layer*>(item);
    const picture* source = l ? ReferenceSource(l) : nullptr;
    ro_close(block, more || mask || source);
    if (ok && source)
        ok = WriteLayerBlock(out, doc, const_cast<picture*>(source), depth, more || mask, uncompressed,
                             buffer, true);
    if (ok && mask)
        ok = write_layer_mask(out, mask, uncompressed, more);
    return ok;
}
} // namespace

namespace
{
constexpr int kControlPointBytes = 40;
// Compound shapes nest at most this deep in a file: no file exhausts the
// reader's stack.
constexpr int kMaxShapeNesting = 32;

void Write16(IDataStream* out, int16_t v)
{
    uint8_t b[2];
    PutBE16(b, uint16_t(v));
    out->write(b, 2);
}

bool Read16(IDataStream* in, int16_t& v)
{
    uint8_t b[2];
    in->read(b, 2);
    if (in->fail())
        return false;
    v = int16_t(GetBE16(b));
    return true;
}

int64_t Remaining(IDataStream* in)
{
    const int64_t at = in->tellg();
    in->seek(0, IDataStream::kEnd);
    const int64_t end = in->tellg();
    in->seek(at, IDataStream::kBegin);
    return end - at;
}

bool ShapeFailed(short alert)
{
    stop_alert(alert);
    return false;
}

bool UnpackShape(IDataStream* in, shape* item, int nesting)
{
    // The packed header, its length first.
    int16_t length = 0;
    if (!Read16(in, length) || length > kMaxPackedShapeHeader || length < 2)
        return ShapeFailed(549);
    uint8_t header[kMaxPackedShapeHeader];
    PutBE16(header, uint16_t(length));
    in->read(header + 2, size_t(length - 2));
    int16_t children = 0;
    if (in->fail() || !input_shape(item, header, length, &children))
        return ShapeFailed(549);
    // The control points, as many as the stream still holds at most.
    const int64_t bytes = (int64_t(item->last_point) + 1) * kControlPointBytes;
    if (bytes > Remaining(in))
        return ShapeFailed(549);
    Handle points = NewHandle(Size(bytes));
    if (!points)
        return ShapeFailed(548);
    in->read(*points, size_t(bytes));
    if (in->fail())
    {
        DisposeHandle(points);
        return ShapeFailed(549);
    }
    for (int64_t at = 0; at < bytes; at += 4)
    {
        auto* p = reinterpret_cast<uint8_t*>(*points) + at;
        const uint32_t v = GetBE32(p);
        std::memcpy(p, &v, 4);
    }
    DisposeHandle(item->points);
    item->points = points;
    // The name: its stored length (Pascal length + 1), then the Pascal
    // string padded to even.
    int16_t count = 0;
    if (!Read16(in, count) || count < 0 || count > 256)
        return ShapeFailed(549);
    if (count == 0)
        item->name.Empty();
    else
    {
        uint8_t name[258] = {};
        in->read(name, size_t((count + 1) & ~1));
        if (in->fail())
            return ShapeFailed(549);
        name[0] = uint8_t(std::min<int>(name[0], count - 1));
        item->name.FromPPtr(name);
    }
    // Each child takes at least its length, header, one point and its name
    // count: a count the stream cannot hold is refused before anything is
    // made.
    constexpr int64_t kLeastShape = 2 + kPackedShapeHeaderBytes + kControlPointBytes + 2;
    if (children > 0 && (nesting + 1 >= kMaxShapeNesting || int64_t(children) * kLeastShape > Remaining(in)))
        return ShapeFailed(549);
    for (int16_t c = 0; c < children; ++c)
    {
        auto* child = new (std::nothrow) shape();
        if (!child)
            return ShapeFailed(548);
        child->kind = kCruiserShape;
        if (!UnpackShape(in, child, nesting + 1))
        {
            delete child;
            return false;
        }
        insqueue(item->children.prev, child);
    }
    return true;
}
} // namespace

void filepack_shape(const shape* item, IDataStream* out)
{
    uint8_t header[kMaxPackedShapeHeader];
    int16_t length = 0;
    externalize_shape(header, item, &length);
    out->write(header, size_t(length));
    // (last index + 1) control points as big-endian 32-bit values; points
    // the shape does not hold are written as zero.
    const int64_t bytes = (int64_t(std::max<int16_t>(item->last_point, 0)) + 1) * kControlPointBytes;
    std::vector<uint8_t> points(size_t(bytes), 0);
    if (item->points)
        std::memcpy(points.data(), *item->points,
                    size_t(std::min<int64_t>(bytes, int64_t(GetHandleSize(item->points)) & ~int64_t(3))));
    for (size_t at = 0; at < points.size(); at += 4)
    {
        uint32_t v;
        std::memcpy(&v, points.data() + at, 4);
        PutBE32(points.data() + at, v);
    }
    out->write(points.data(), points.size());
    unsigned char name[256] = {};
    item->name.ToPPtr(name);
    if (name[0] == 0)
        Write16(out, 0);
    else
    {
        Write16(out, int16_t(name[0] + 1));
        out->write(name, size_t((name[0] + 2) & ~1));
    }
    for (const queue* q = item->children.next; q && q != &item->children; q = q->next)
        if (auto* child = dynamic_cast<const shape*>(static_cast<const base_cruiser*>(q)))
            filepack_shape(child, out);
}

bool fileunpack_shape(IDataStream* in, shape* item)
{
    return in && item && UnpackShape(in, item, 0);
}

namespace
{
// A layer block that stores its layer as a resource (shape, text, plug-in):
// the header and its placeholder; null when the block cannot be opened.
RIFF_IO_Block* OpenResourceLayerBlock(IDataStream* out, const cruiser* item, uint16_t kind)
{
    RIFF_IO_Block* block = ro_open(out, 0, 0, 7, 0, true, -1);
    if (!block)
        return nullptr;
    RIFF_Header& h = block->header;
    h.version = kRiffVersion;
    h.flags = uint16_t(kRiffLayer | kRiffNoLevelTable | kind | (item->selected ? kRiffSelected : 0));
    h.pixel_type = 7;
    h.levels = 256;
    h.chunk_table_offset = kRiffHeaderBytes;
    h.top = item->origin_v;
    h.left = item->origin_h;
    ro_write_placeholder(block);
    return block;
}

bool WriteShapeBlock(IDataStream* out, shape* item, bool more, bool uncompressed)
{
    RIFF_IO_Block* block = OpenResourceLayerBlock(out, item, kRiffShape);
    if (!block)
    {
        stop_alert(11);
        return false;
    }
    filepack_shape(item, out);
    const layer_mask* mask = item->layer_mask;
    ro_close(block, more || mask);
    return !mask || write_layer_mask(out, mask, uncompressed, more);
}
// UTF-16 code units and text, pairs of surrogates as one character; a
// lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const std::u16string& units)
{
    std::wstring wide;
    for (size_t i = 0; i < units.size(); ++i)
    {
        const char32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000)
        {
            wide.push_back(wchar_t(0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
            ++i;
        }
        else if (c >= 0xD800 && c < 0xE000)
            wide.push_back(wchar_t(0xFFFD));
        else
            wide.push_back(wchar_t(c));
    }
    return TZkStringUTF8(wide).GetUTF8();
}

std::u16string Utf8ToUtf16(const char* utf8)
{
    TZkStringUTF8 text;
    text.FromUTF8(utf8);
    const std::wstring wide = text;
    std::u16string units;
    for (wchar_t w : wide)
    {
        const auto c = uint32_t(w);
        if (c >= 0x10000 && c <= 0x10FFFF)
        {
            units.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
        else
            units.push_back(char16_t(c <= 0xFFFF ? c : 0xFFFD));
    }
    return units;
}

bool WriteTextBlock(IDataStream* out, text_cruiser* item, int16_t depth, bool more, bool uncompressed)
{
    if (!item->text)
    {
        stop_alert(11);
        return false;
    }
    RIFF_IO_Block* block = OpenResourceLayerBlock(out, item, kRiffText);
    if (!block)
    {
        stop_alert(11);
        return false;
    }
    const std::vector<uint8_t> packed = item->text->PackData_v11();
    ro_AddResource(block, packed.data(), int32_t(packed.size()), Code("TEXT"), 0, nullptr);
    const std::string utf8 = Utf16ToUtf8(item->text->characters);
    ro_AddResource(block, utf8.c_str(), int32_t(utf8.size() + 1), Code("txtu"), 0, nullptr);
    uint8_t level[2];
    PutBE16(level, uint16_t(depth));
    ro_AddResource(block, level, 2, Code("TXGL"), 0, nullptr);
    ro_EndResources(block);
    const layer_mask* mask = item->layer_mask;
    ro_close(block, more || mask);
    return !mask || write_layer_mask(out, mask, uncompressed, more);
}

// A text layer's name: its first line, at most 32 characters.
TZkStringUTF8 NameFromText(const std::u16string& units)
{
    std::u16string line = units.substr(0, units.find_first_of(u"\r\n"));
    if (line.size() > 32)
        line.resize(32);
    return TZkStringUTF8(Utf16ToUtf8(line).c_str());
}

// Moves a text so that the top-left of its bounds lands on (left, top)
// pixels. 16.16 arithmetic on values from the file wraps rather than
// overflows.
void MoveTextTo(CText* t, int16_t left, int16_t top)
{
    const auto dx = uint32_t((int64_t(left) - (t->box[0] >> 16)) * 65536);
    const auto dy = uint32_t((int64_t(top) - (t->box[1] >> 16)) * 65536);
    t->box[0] = int32_t(uint32_t(t->box[0]) + dx), t->box[2] = int32_t(uint32_t(t->box[2]) + dx);
    t->box[1] = int32_t(uint32_t(t->box[1]) + dy), t->box[3] = int32_t(uint32_t(t->box[3]) + dy);
}

// A text read without its UTF-8 form ends at its first zero character, as
// that form, written with a terminating zero, does.
void EndTextAtZero(CText* t)
{
    if (const size_t end = t->characters.find(u'\0'); end != std::u16string::npos)
        t->ChangeText(t->characters.substr(0, end));
}

// The text layer that takes the place of a layer of the retired dynamic-text
// plug-in: the plug-in's saved data is the text's packed form. Null when it
// does not unpack (or memory runs out); the plug-in layer is left as it is.
text_cruiser* TextFromLegacyPlugin(const cruiser_plugin* plugin)
{
    if (!plugin->plugin_data || !*plugin->plugin_data)
        return nullptr;
    const Rect& at = plugin->bounds;
    auto* words = new (std::nothrow) text_cruiser();
    if (words)
        words->text = make_text(int32_t(at.left) * 65536, int32_t(at.top) * 65536, int32_t(at.left) * 65536,
                                int32_t(at.top) * 65536);
    if (!words || !words->text ||
        !words->text->UnpackData_v11(reinterpret_cast<const uint8_t*>(*plugin->plugin_data),
                                     size_t(GetHandleSize(plugin->plugin_data))))
    {
        delete words;
        return nullptr;
    }
    EndTextAtZero(words->text);
    words->kind = kCruiserText;
    words->name = plugin->name;
    words->selected = plugin->selected;
    words->origin_v = at.top;
    words->origin_h = at.left;
    MoveTextTo(words->text, at.left, at.top);
    return words;
}
} // namespace

namespace
{
// 'EIMP': the fields the lighting record holds as integers (the rest are
// copied as they stand): int16 at 0, 2 and 4; twenty 32-byte entries of two
// int16 and seven int32 from 6; five int32 from 646; int16 at 666, 668, 670
// and 676. Swapping is its own inverse.
void SwapLightingRecord(uint8_t* record)
{
    for (int at : {0, 2, 4})
        short_swap(record + at);
    for (int entry = 0; entry < 20; ++entry)
    {
        uint8_t* e = record + 6 + entry * 32;
        short_swap(e);
        short_swap(e + 2);
        for (int k = 0; k < 7; ++k)
            int_swap(e + 4 + 4 * k);
    }
    for (int k = 0; k < 5; ++k)
        int_swap(record + 646 + 4 * k);
    for (int at : {666, 668, 670, 676})
        short_swap(record + at);
}

// 'APST': the int32 fields stored big-endian; every other byte as the
// record holds it.
constexpr int kAutoPaintingSwaps[] = {11832, 11840, 11848, 11856, 11860, 11864};

void SwapAutoPaintingRecord(uint8_t* record)
{
    for (int at : kAutoPaintingSwaps)
        int_swap(record + at);
}

// 'WRAP' (12 bytes, little-endian): the pattern switch (from its byte), type,
// offset and point, and a zero.
constexpr int kWrapRecordBytes = 12;

void PutLE16(uint8_t* p, int16_t v)
{
    p[0] = uint8_t(v), p[1] = uint8_t(uint16_t(v) >> 8);
}
int16_t GetLE16(const uint8_t* p)
{
    return int16_t(uint16_t(p[0] | p[1] << 8));
}
} // namespace

bool createJPEGPreview(canvas* doc, std::string& jpeg, int& width, int& height)
{
    jpeg.clear();
    width = height = 0;
    canvas* preview = doc ? doc->getPreview(kPreviewSize) : nullptr;
    IPictureDatabase* pixels = preview ? preview->pd.database() : nullptr;
    if (!pixels || !pixels->valid || preview->height <= 0 || preview->width <= 0)
    {
        if (preview)
            dispose_picture(preview);
        return false;
    }
    std::ostringstream out;
    // JCS_RGB; quality and smoothing both 0.55.
    constexpr uint8_t kRGB = 2;
    JpegInfo* info = JpegWriteCreate(nullptr, &out, preview->width, preview->height, 3, kRGB, false, 0.55f,
                                     0.55f, 72, nullptr, 0);
    bool ok = info != nullptr;
    std::vector<uint32_t> row(size_t(preview->width));
    std::vector<uint8_t> rgb(size_t(preview->width) * 3);
    for (int16_t y = 0; ok && y < preview->height; ++y)
    {
        ok = pixels->pb_get(y, 0, preview->width, row.data());
        for (size_t x = 0; ok && x < row.size(); ++x)
        {
            rgb[3 * x] = uint8_t(row[x] >> 16), rgb[3 * x + 1] = uint8_t(row[x] >> 8),
                    rgb[3 * x + 2] = uint8_t(row[x]);
        }
        ok = ok && JpegWriteScanline(info, rgb.data()) == 0;
    }
    if (info && JpegWriteDestroy(info) == kJpegWriteFailed)
        ok = false;
    if (ok)
    {
        jpeg = out.str();
        width = preview->width, height = preview->height;
    }
    dispose_picture(preview);
    return ok && !jpeg.empty();
}

int16_t write_resources(canvas* doc, RIFF_IO_Block* block, bool with_preview)
{
    if (with_preview)
    {
        std::string jpeg;
        int width = 0, height = 0;
        if (createJPEGPreview(doc, jpeg, width, height) && jpeg.size() < size_t(INT32_MAX))
            ro_AddResource(block, jpeg.data(), int32_t(jpeg.size()), Code("TJPG"), 0,
                           Pascal("Composite").data());
    }
    uint8_t paper[4];
    PutBE32(paper, doc->paper_color & 0x00FFFFFF);
    ro_AddResource(block, paper, 4, Code("PCOL"), 0, Pascal("Paper Color").data());
    if (doc->paper)
        AddHandle(block, Halvane::Tavrin::Content::LegacyPaperConverter::CreateHandle(*doc->paper),
                  Code("JNPG"), "Paper Texture");
    AddAnnotations(block, doc);
    write_note_resources(block, doc->notes);

    uint8_t wrap[kWrapRecordBytes] = {};
    const int16_t wrap_fields[5] = {int16_t(doc->pattern_on), doc->pattern_type, doc->pattern_offset,
                                    doc->pattern_point[0], doc->pattern_point[1]};
    for (int i = 0; i < 5; ++i)
        PutLE16(wrap + 2 * i, wrap_fields[i]);
    ro_AddResource(block, wrap, sizeof wrap, Code("WRAP"), 0, nullptr);

    AddHandle(block, pack_mosaic_tiles(doc), Code("MOSA"), nullptr);
    AddHandle(block, pack_ruler_guide_prefs(doc), Code("RULR"), nullptr);
    AddHandle(block, pack_guides(doc), Code("GUID"), nullptr);

    if (doc->impasto_emap && doc->has_impasto)
    {
        uint8_t lighting[CEmap::kRecordBytes];
        doc->impasto_emap->pack_emap_impasto(lighting);
        SwapLightingRecord(lighting);
        ro_AddResource(block, lighting, sizeof lighting, Code("EIMP"), 0, nullptr);
    }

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
    {
        // The document's own settings unless it is the current document,
        // whose settings are the application's.
        const AutoPaintingSettings* settings = doc->auto_painting_settings && doc != canvas::main_buffer
                                                   ? doc->auto_painting_settings
                                                   : AutoPainting::instance()->GetSettings();
        std::vector<uint8_t> record(AutoPaintingSettings::kRecordBytes);
        settings->PackRecord(record.data());
        SwapAutoPaintingRecord(record.data());
        ro_AddResource(block, record.data(), int32_t(record.size()), Code("APST"), 0, nullptr);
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

namespace
{
// A plug-in layer: its block with 'PGFL', its own pixels as a pixel block,
// then its source layer (depth and kind of a pixel layer), then the mask of
// the last of them.
bool WritePluginBlocks(IDataStream* out, canvas* doc, cruiser_plugin* item, int16_t depth, bool more,
                       bool uncompressed, std::vector<uint32_t>& buffer)
{
    auto* source = dynamic_cast<picture*>(item->source_layer);
    if (source && (!source->pd.database() || !source->pd.database()->valid || source->height <= 0 ||
                   source->width <= 0))
        source = nullptr;
    Handle packed = native_plugin_host.pack(item, true, source != nullptr);
    RIFF_IO_Block* block = packed ? OpenResourceLayerBlock(out, item, kRiffPlugin) : nullptr;
    if (!block)
    {
        if (packed)
            DisposeHandle(packed);
        stop_alert(11);
        return false;
    }
    AddHandle(block, packed, Code("PGFL"), nullptr);
    ro_EndResources(block);
    ro_close(block, true);
    const layer_mask* mask = source ? source->layer_mask : item->layer_mask;
    bool ok = WriteLayerBlock(out, doc, item, depth, more || source || mask, uncompressed, buffer, true);
    if (ok && source)
    {
        source->kind = kCruiserPixels;
        ok = WriteLayerBlock(out, doc, source, depth, more || mask, uncompressed, buffer, true);
    }
    if (ok && mask)
        ok = write_layer_mask(out, mask, uncompressed, more);
    return ok;
}
} // namespace

namespace
{
// The document and its layer blocks into out: 0 written, 1 failed (alert 11
// already shown where memory ran out).
int16_t WriteDocument(IDataStream* out, canvas* doc, bool with_resources, bool with_preview)
{
    IPictureDatabase* pixels = doc->pd.database();
    if (!pixels || !pixels->valid)
        return 1;
    std::vector<uint32_t> buffer;
    const std::vector<mask_entry*> channels = ChannelsOf(doc, doc);
    const bool depth_plane = HasDepth(doc);
    std::vector<const CloneSourceImage*> clones;
    for (const CloneSourceImage* image : doc->clone_source_images)
        if (image && image->pixels.database())
            clones.push_back(image);
    const int slots = kDocumentChunkSlots + int(channels.size()) + (depth_plane ? 1 : 0) + int(clones.size());
    if (slots > INT16_MAX)
        return 1;

    RIFF_IO_Block* block =
        ro_open(out, doc->height, doc->width, 7, int16_t(slots), doc->save_uncompressed, 0);
    if (!block)
    {
        stop_alert(11);
        return 1;
    }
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
    // The statistics under a meter of their own, the rows under another.
    struct EndMeter
    {
        ~EndMeter()
        {
            if (ProgressMeter::Current().shown)
                wk_done();
            write_meter = {};
        }
    } end_meter;
    if (!block->raw)
    {
        wk_start(ListString(1, 16).GetUTF8());
        const bool coded = compute_huffman(block, pixels, buffer) >= 0;
        wk_done();
        if (!coded)
        {
            ro_close(block, false);
            return 1;
        }
    }
    const std::vector<uint8_t> table(size_t(slots) * 8, 0);
    out->write(table.data(), table.size());

    write_meter.total = std::max<int64_t>(1, ChunkRows(doc, doc, true) + get_group_rows(doc));
    write_meter.on = true;
    wk_start(ListString(1, 2).GetUTF8());
    ro_chunk(block, 7, 0);
    bool ok = WriteRows(block, pixels, doc->height, doc->width, buffer);
    if (HasWetPaint(doc))
    {
        ro_chunk(block, 7, 2);
        ok = ok && WriteRows(block, doc->fd.database(), doc->height, doc->width, buffer);
    }
    auto slot = WriteChannelAndDepthChunks(block, doc, channels, ok, buffer);
    for (const CloneSourceImage* image : clones)
    {
        ro_chunk(block, 7, slot++);
        ok = ok && WriteCloneSourceRows(block, image, doc->paper_color & 0x00FFFFFF, buffer);
    }
    for (size_t i = 0; i < clones.size(); ++i)
        AddUTF8(block, Code("CSNM"), int16_t(doc->height + int(i)), clones[i]->name);
    AddChannelRecords(block, channels);
    if (with_resources)
        write_resources(doc, block, with_preview);

    std::vector<std::pair<cruiser*, int16_t>> layers;
    if (!CollectLayers(doc, layers))
        ok = false;
    ro_EndResources(block);
    ro_close(block, !layers.empty());

    for (size_t i = 0; ok && i < layers.size(); ++i)
    {
        const bool more = i + 1 < layers.size();
        if (auto* vector = dynamic_cast<shape*>(layers[i].first))
            ok = WriteShapeBlock(out, vector, more, doc->save_uncompressed);
        else if (auto* words = dynamic_cast<text_cruiser*>(layers[i].first))
            ok = WriteTextBlock(out, words, layers[i].second, more, doc->save_uncompressed);
        else if (auto* plugin = layers[i].first->kind == kCruiserPlugin
                                    ? dynamic_cast<cruiser_plugin*>(layers[i].first)
                                    : nullptr)
            ok = WritePluginBlocks(out, doc, plugin, layers[i].second, more, doc->save_uncompressed, buffer);
        else
            ok = WriteLayerBlock(out, doc, layers[i].first, layers[i].second, more, doc->save_uncompressed,
                                 buffer);
    }
    return ok ? 0 : 1;
}
} // namespace

int64_t get_group_rows(canvas* doc)
{
    std::vector<std::pair<cruiser*, int16_t>> layers;
    if (!doc || !CollectLayers(doc, layers))
        return 0;
    int64_t rows = 0;
    for (const auto& [item, depth] : layers)
    {
        const bool pixels = item->kind == kCruiserPixels || item->kind == kCruiserWaterColor ||
                            item->kind == kCruiserLiquidInk || item->kind == kCruiserPlugin;
        if (!pixels)
            continue;
        if (auto* plugin = dynamic_cast<cruiser_plugin*>(item))
            if (auto* source = dynamic_cast<picture*>(plugin->source_layer);
                source && source->pd.database() && source->pd.database()->valid && source->height > 0 &&
                source->width > 0)
                rows += ChunkRows(doc, source, false);
        auto* p = static_cast<picture*>(item);
        rows += ChunkRows(doc, p, false);
        if (const picture* source = ReferenceSource(static_cast<layer*>(p)))
            rows += ChunkRows(doc, const_cast<picture*>(source), false);
    }
    return rows;
}

int16_t write_RIFF(IDataStream* out, canvas* doc, bool with_resources, bool with_preview)
{
    if (!doc)
        return 1;
    save_finder_info = false;
    IDataStream* own = nullptr;
    if (!out)
    {
        // The document's own file, through the save hub's checks.
        if (doc->folder_path.IsEmpty() || doc->file_name.IsEmpty())
            return 1;
        const int64_t estimate = int64_t(doc->height) * (int64_t(doc->width) * 4 + 3) + 320;
        int64_t size = doc->save_uncompressed ? estimate : estimate / 3;
        // A volume under 2 MiB is asked for no more than it holds less 64 KiB:
        // compression often does better than the estimate.
        const int64_t capacity = VolumeCapacity(doc->folder_path);
        if (capacity >= 0 && capacity < 2097152 && size > capacity - 65536)
            size = std::max<int64_t>(0, capacity - 65536);
        size = std::min<int64_t>(size, INT32_MAX);
        own = hsave_open(doc, int32_t(size), Code("RIFF"), Code("JNPC"));
        if (!own)
        {
            if (save_finder_info)
                stop_alert(22);
            return 1;
        }
        out = own;
    }
    int16_t result = WriteDocument(out, doc, with_resources, with_preview);
    bool failed = out->fail();
    if (own && !failed)
        failed = !static_cast<CFileDataStream*>(own)->flush_to_disk();
    if (failed)
    {
        stop_alert(kDiskFullAlert);
        result = 1;
    }
    if (own)
    {
        own->release();
        // What was written of a failed save goes (during a safe save that is
        // the temporary file; the old file is untouched).
        if (result != 0)
            ::unlink(doc->getFullPathPOSIX().GetUTF8());
    }
    if (result != 0 && save_finder_info)
        stop_alert(22);
    return result;
}

NativePathsHost native_paths_host;

bool read_resources(canvas* doc, RIFF_IO_Block* block, bool skip_paths_and_guides, bool ask, bool reuse)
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
    if (payload("JNPG", 0, bytes))
    {
        Halvane::Tavrin::Content::Paper paper;
        if (Halvane::Tavrin::Content::LegacyPaperConverter::GetData(bytes.data(), bytes.size(), paper))
            if (auto* kept = new (std::nothrow) Halvane::Tavrin::Content::Paper(paper))
            {
                delete doc->paper;
                doc->paper = kept;
                doc->paper_id = kept->GetUniqueId();
            }
    }
    if (!skip_paths_and_guides)
    {
        ReadPaths(block, &doc->selection_paths);
        if (ask && !emptyqueue(&doc->selection_paths) && native_paths_host.ask_to_convert_paths_to_shapes)
        {
            // The remembered answer, or the question, whose answer is
            // remembered for the next open that reuses it.
            int16_t answer = convert_paths_reply;
            if (!reuse)
                convert_paths_reply = answer = native_paths_host.ask_to_convert_paths_to_shapes();
            if (answer == 1 && native_paths_host.convert_frisket_q_to_shapes &&
                native_paths_host.convert_frisket_q_to_shapes(&doc->selection_paths, doc))
                stop_alert(11);
            free_frisket_queue(&doc->selection_paths);
            // Any answer but converting or not is the user's stop.
            if (answer != 0 && answer != 1)
                return false;
        }
    }
    ReadAnnotations(block, doc);
    doc->notes = read_note(block);

    // Wrap-around: off unless the file says otherwise.
    doc->pattern_on = 0, doc->pattern_type = 1, doc->pattern_offset = 0;
    doc->pattern_point[0] = doc->pattern_point[1] = 0;
    if (payload("WRAP", 0, bytes) && bytes.size() >= size_t(kWrapRecordBytes))
    {
        doc->pattern_on = uint8_t(GetLE16(bytes.data()));
        doc->pattern_type = GetLE16(bytes.data() + 2);
        doc->pattern_offset = GetLE16(bytes.data() + 4);
        doc->pattern_point[0] = GetLE16(bytes.data() + 6);
        doc->pattern_point[1] = GetLE16(bytes.data() + 8);
    }
    if (!skip_paths_and_guides)
    {
        clear_guides(doc);
        if (payload("GUID", 0, bytes))
            unpack_guides(doc, bytes.data(), bytes.size());
    }
    if (payload("RULR", 0, bytes))
        unpack_ruler_guide_prefs(doc, bytes.data(), bytes.size());
    if (payload("EIMP", 0, bytes) && bytes.size() >= size_t(CEmap::kRecordBytes) && create_impasto_db(doc))
    {
        if (!doc->impasto_emap)
            doc->impasto_emap = new_impasto_lighting();
        if (doc->impasto_emap)
        {
            SwapLightingRecord(bytes.data());
            doc->impasto_emap->unpack_emap_impasto(bytes.data());
            doc->has_impasto = true;
        }
    }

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
    if (payload("APST", 0, bytes) && bytes.size() == AutoPaintingSettings::kRecordBytes)
    {
        if (!doc->auto_painting_settings)
            doc->auto_painting_settings = AutoPainting::instance()->CreateAutoPaintingSettings();
        SwapAutoPaintingRecord(bytes.data());
        if (doc->auto_painting_settings)
            doc->auto_painting_settings->UnpackRecord(bytes.data());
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
    // Mosaic tiles: the file's replace any the document has.
    while (!emptyqueue(&doc->mosaic_tiles))
    {
        queue* q = doc->mosaic_tiles.next;
        remqueue(q);
        free_mosaic_tile(reinterpret_cast<mosaic_tile*>(q));
    }
    if (payload("MOSA", 0, bytes))
        unpack_mosaic_tiles(doc, bytes.data(), bytes.size());
    return true;
}

namespace
{
struct Reader
{
    IDataStream* in;
    canvas* doc = nullptr;
    std::vector<uint32_t> buffer;

    // Pixels with a mask byte mean the document holds a selection.
    bool selection_seen = false;

    // Progress: the stream position over its length (16.16), after every
    // row and block. A cancel makes every later step fail.
    int64_t length = 1;
    bool cancelled = false;
    bool Progress()
    {
        const int64_t at = std::clamp<int64_t>(in->tellg(), 0, length);
        if (!cancelled && wk_fraction(Fixed((at << 16) / length), true))
            cancelled = true;
        return !cancelled;
    }

    bool ReadChunk0(RIFF_IO_Block* block, IPictureDatabase* store, bool strip,
                    bool look_for_selection = false)
    {
        if (!ri_chunk(block, 0))
            return false;
        buffer.resize(size_t(block->width) + 16);
        for (int16_t row = 0; row < block->height; ++row)
        {
            if (ri_scan(block, buffer.data()) != 0)
                return false;
            if (look_for_selection && !selection_seen)
                for (int i = 0; i < block->width && !selection_seen; ++i)
                    selection_seen = (buffer[size_t(i)] >> 24) != 0;
            if (strip)
                for (int i = 0; i < block->width; ++i)
                    buffer[size_t(i)] &= 0x00FFFFFF;
            if (!store->pb_put(row, 0, block->width, buffer.data()) || !Progress())
                return false;
        }
        return true;
    }

    // Channels from chunk 3 on, as long as chunks of 8-bit rows follow (at
    // most a picture's 32), then in extended blocks the depth plane behind
    // the empty slot. The next slot; -1 when a row cannot be read.
    int16_t ReadChannelAndDepthChunks(RIFF_IO_Block* block, picture* owner, bool extended,
                                      std::vector<mask_entry*>& channels)
    {
        int16_t slot = 3;
        buffer.resize(size_t(block->width) + 16);
        auto* bytes = reinterpret_cast<uint8_t*>(buffer.data());
        while (ri_chunk(block, slot) && block->pixel_type == 8)
        {
            mask_entry* entry = new_user_mask(doc, owner, TZkStringUTF8(""));
            if (!entry)
                break;
            channels.push_back(entry);
            IPictureDatabase* db = entry->mask->pd.database();
            for (int16_t row = 0; row < block->height; ++row)
            {
                if (ri_scan(block, bytes) != 0 || !db->pb_put_mask_packed(row, 0, block->width, bytes) ||
                    !Progress())
                    return -1;
            }
            ++slot;
        }
        ++slot; // the empty slot that ends the list
        if (extended && ri_chunk(block, slot) && block->pixel_type == 9)
        {
            if (!create_impasto_db(owner))
                return -1;
            if (!ReadRows(block, owner->dd.database(), false))
                return -1;
            ++slot;
        }
        return slot;
    }

    // Chunk 1, when the block has it, into a second pixel store of the
    // layer's size.
    bool ReadSecondStore(RIFF_IO_Block* block, picture* owner)
    {
        if (!ri_chunk(block, 1))
            return true;
        IPictureDatabase* db =
            RIP_instance()->CreatePictureDatabase(owner->width, owner->height, 0, tile_data_pixels, 0.0, 0.0);
        if (!db || !db->valid)
        {
            end_picture_database(db);
            return false;
        }
        owner->wd.release();
        return owner->wd.adopt(db, owner) && ReadRows(block, db, false);
    }

    // A new wet store of the picture's size in place of its old one; null
    // when none could be made.
    static IPictureDatabase* NewWetStore(picture* owner)
    {
        IPictureDatabase* db = RIP_instance()->CreatePictureDatabase(owner->width, owner->height, 0,
                                                                     tile_data_pixels, 0.0, 4294967295.0);
        if (!db || !db->valid)
        {
            end_picture_database(db);
            return nullptr;
        }
        owner->fd.release();
        return owner->fd.adopt(db, owner) ? db : nullptr;
    }

    // Chunk 2, when the block has it: wet paint into a new wet store of
    // the picture's size, then its wet layer.
    bool ReadWetPaint(RIFF_IO_Block* block, picture* owner)
    {
        if (!ri_chunk(block, 2))
            return true;
        IPictureDatabase* db = NewWetStore(owner);
        if (!db || !ReadRows(block, db, false))
            return false;
        if (native_wet_host.make_wet_layer)
            native_wet_host.make_wet_layer(owner);
        return true;
    }

    // Older documents kept their wet paint in chunk 1, rows of the header's
    // wet rectangle only. A rectangle that does not lie inside the document
    // holds nothing to place: the chunk is passed over.
    bool ReadLegacyWetPaint(RIFF_IO_Block* block, picture* owner)
    {
        if (!(block->header.flags & kRiffWatercolor) || !ri_chunk(block, 1))
            return true;
        const int16_t top = block->header.wet_rect[0], left = block->header.wet_rect[1];
        const int16_t bottom = block->header.wet_rect[2], right = block->header.wet_rect[3];
        if (top < 0 || left < 0 || bottom <= top || right <= left || bottom > block->height ||
            right > block->width)
            return true;
        IPictureDatabase* db = NewWetStore(owner);
        if (!db)
            return false;
        // This chunk alone has the rectangle's rows and width; the row
        // buffers, made for the document's width, hold them.
        const int16_t height = block->height, width = block->width;
        block->height = int16_t(bottom - top);
        block->width = int16_t(right - left);
        bool read = true;
        buffer.resize(size_t(width) + 16);
        for (int16_t row = 0; read && row < block->height; ++row)
            read = ri_scan(block, buffer.data()) == 0 &&
                   db->pb_put(top + row, left, block->width, buffer.data()) && Progress();
        block->height = height;
        block->width = width;
        if (read && native_wet_host.make_wet_layer)
            native_wet_host.make_wet_layer(owner);
        return read;
    }

    // The current chunk's rows of 32-bit values into store.
    bool ReadRows(RIFF_IO_Block* block, IPictureDatabase* store, bool strip)
    {
        buffer.resize(size_t(block->width) + 16);
        for (int16_t row = 0; row < block->height; ++row)
        {
            if (ri_scan(block, buffer.data()) != 0)
                return false;
            if (strip)
                for (int i = 0; i < block->width; ++i)
                    buffer[size_t(i)] &= 0x00FFFFFF;
            if (!store->pb_put(row, 0, block->width, buffer.data()) || !Progress())
                return false;
        }
        return true;
    }

    // 'MASK' and 'UniN' ids 1, 2, ... into the channels read; a channel
    // stored inverted (polarity 0) is turned back.
    bool ReadChannelRecords(RIFF_IO_Block* block, const std::vector<mask_entry*>& channels)
    {
        std::vector<uint8_t> values;
        for (size_t k = 0; k < channels.size(); ++k)
        {
            Handle h = ri_GetResource(block, Code("MASK"), int16_t(k + 1));
            if (!h)
                break;
            mask_entry* entry = channels[k];
            user_mask* m = entry->mask;
            if (GetHandleSize(h) >= kChannelRecordBytes)
            {
                const auto* r = reinterpret_cast<const uint8_t*>(*h);
                m->polarity = r[0];
                m->visible = r[1];
                m->opacity = GetBE16(r + 2);
                m->color = GetBE32(r + 4);
                uint8_t name[65] = {};
                std::memcpy(name, r + 40, 64);
                name[0] = uint8_t(std::min<int>(name[0], 63));
                EndPascalAtZero(name);
                entry->name.FromPPtr(name);
            }
            DisposeHandle(h);
            if (m->polarity == 0)
            {
                const int width = m->full_rect.right - m->full_rect.left;
                const int height = m->full_rect.bottom - m->full_rect.top;
                values.resize(size_t(width));
                IPictureDatabase* db = m->pd.database();
                for (int row = 0; row < height; ++row)
                {
                    if (!db->pb_get_mask_packed(int16_t(row), 0, int16_t(width), values.data(), false))
                        return false;
                    for (uint8_t& v : values)
                        v = uint8_t(255 - v);
                    db->pb_put_mask_packed(int16_t(row), 0, int16_t(width), values.data());
                }
            }
            if (Handle name = ri_GetResource(block, Code("UniN"), int16_t(k + 1)))
            {
                const Size n = GetHandleSize(name);
                entry->name.FromUTF8(std::string(*name, strnlen(*name, size_t(n))).c_str());
                DisposeHandle(name);
            }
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
            uint8_t name[256];
            std::memcpy(name, r + 32, sizeof name);
            EndPascalAtZero(name);
            item->name.FromPPtr(name);
            // The flags word of groups too: a hidden or locked group stays so.
            item->flags = GetBE32(r + 336);
            if (auto* pixels = dynamic_cast<layer*>(item))
            {
                pixels->feather = int32_t(GetBE32(r + 0));
                pixels->opacity = GetBE16(r + 30);
                const int16_t method = int16_t(GetBE16(r + 12));
                pixels->composite_method = method >= 0 && method <= 25 ? method : 0;
                const int16_t depth_method = int16_t(GetBE16(r + 346));
                pixels->depth_method = depth_method >= 0 && depth_method <= 3 ? depth_method : 0;
                // A reference layer: its source is the next block's picture.
                pixels->ref_kind = r[10] != 0 ? 1 : 0;
                pixels->ref_source = nullptr;
                if (pixels->ref_kind)
                {
                    pixels->ref_flag = r[14];
                    pixels->ref_state = int16_t(GetBE16(r + 18));
                    pixels->ref_transform[0] = int32_t(GetLE32(r + 288));
                    pixels->ref_transform[1] = int32_t(GetLE32(r + 292));
                    for (int k = 2; k < 12; ++k)
                        pixels->ref_transform[k] = int32_t(GetBE32(r + 288 + 4 * k));
                }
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
        item->notes = read_note(block);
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
    if (!block || !(block->header.flags & kRiffDocument) || block->height <= 0 || block->width <= 0 ||
        !ri_resources_complete(block))
    {
        ri_close(block);
        stop_alert(11);
        return nullptr;
    }
    const RIFF_Header header = block->header;
    if (header.pixel_type != 0 && header.pixel_type != 7)
    {
        ri_close(block);
        stop_alert(210);
        return nullptr;
    }
    // Reverting reads into the current document, emptied to the file's size;
    // the file decides whether it has a depth plane and clone sources.
    canvas* doc = nullptr;
    if (options.revert)
    {
        doc = revert_picture(header.height, header.width, true);
        if (doc)
        {
            doc->dd.release();
            doc->DisposeCloneSourceList();
            // Wet paint too: the file says whether it has any.
            doc->fd.release();
            OwnedPartRelease<DigitalWet>::Run(doc->digital_wet);
            doc->digital_wet = nullptr;
        }
    }
    else
        doc = make_picture(header.height, header.width, path, 0, false, options.color_managed);
    if (!doc)
    {
        ri_close(block);
        stop_alert(73);
        return nullptr;
    }
    Reader reader{in, doc, {}};
    // A plug-in layer read until its pixels follow, and the one whose
    // source follows: neither is in the tree yet.
    cruiser_plugin* plugin = nullptr;
    cruiser_plugin* plugin_source_owner = nullptr;
    bool plugin_available = false;
    bool plugin_source_pending = false;
    // A layer of the retired dynamic-text plug-in becomes a text layer once
    // its pixel block and record are read; the plug-in layer then leaves
    // the tree but keeps a source that follows (and its mask) until the end.
    bool plugin_legacy_text = false;
    cruiser_plugin* legacy_text_layer = nullptr;
    struct Retired
    {
        std::vector<cruiser_plugin*> layers;
        ~Retired()
        {
            for (cruiser_plugin* item : layers)
                dispose_cruiser(item);
        }
    } retired;
    bool meter = false;
    const auto fail = [&](RIFF_IO_Block* open_block, short alert = 0) -> canvas*
    {
        ri_close(open_block);
        if (plugin)
            dispose_cruiser(plugin), plugin = nullptr;
        if (meter)
            wk_done();
        // The user's cancel is no failure to report.
        if (reader.cancelled)
            alert = 0;
        // A reverted document stays (emptied); a new one goes.
        if (!options.revert)
            dispose_picture(doc);
        if (alert)
            stop_alert(alert);
        return nullptr;
    };
    // Chunk tables, depth planes and clone-source images from this version on.
    const bool extended = header.version > 0x21FFF;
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
    {
        const int64_t at = in->tellg();
        in->seek(0, IDataStream::kEnd);
        reader.length = std::max<int64_t>(1, in->tellg());
        in->seek(at, IDataStream::kBegin);
    }
    wk_start(ListString(1, 1).GetUTF8());
    meter = true;
    doc->save_uncompressed = (header.flags & kRiffRawRows) != 0;
    doc->resolution = float(header.resolution_high + header.resolution_low / 65536.0);
    doc->resolution_unit = (header.flags & kRiffInchesToCm) ? 2 : 1;
    if (!reader.ReadChunk0(block, doc->pd.database(), options.strip_selection, true))
        return fail(block, 17);
    if (!reader.ReadLegacyWetPaint(block, doc))
        return fail(block, 17);
    if (!reader.ReadWetPaint(block, doc))
        return fail(block, 17);
    {
        std::vector<mask_entry*> channels;
        int16_t slot = reader.ReadChannelAndDepthChunks(block, doc, extended, channels);
        if (slot < 0)
            return fail(block, 17);
        // Clone-source images: 'CSNM' ids height, height + 1, ... name the
        // chunks that follow, each a document-sized image.
        int64_t last_image = 0;
        for (int i = 0; extended && doc->height + i <= INT16_MAX; ++i)
        {
            Handle name = ri_GetResource(block, Code("CSNM"), int16_t(doc->height + i));
            if (!name)
                break;
            TZkStringUTF8 text;
            text.FromUTF8(std::string(*name, strnlen(*name, size_t(GetHandleSize(name)))).c_str());
            DisposeHandle(name);
            // Each image has rows of its own, after the image before.
            if (!ri_chunk(block, slot) || block->pixel_type != 7 || in->tellg() <= last_image)
                break;
            last_image = in->tellg();
            ++slot;
            auto* image = new (std::nothrow) CloneSourceImage(doc, doc->height, doc->width, text);
            if (!image || !image->pixels.database())
            {
                delete image;
                return fail(block, 11);
            }
            doc->clone_source_images.push_back(image);
            if (!reader.ReadRows(block, image->pixels.database(), false))
                return fail(block, 17);
        }
        if (!reader.ReadChannelRecords(block, channels))
            return fail(block, 17);
    }
    if (options.read_resources &&
        !read_resources(doc, block, false, options.ask_convert_paths, options.reuse_answer))
        return fail(block);
    if (!doc->clone_source_images.empty())
        doc->LoadCloneSourceList();

    // The layer blocks; a container stack by depth.
    std::vector<cruiser_group*> containers{doc};
    cruiser* last = nullptr;
    layer* reference = nullptr;
    const TZkStringUTF8 name_template = ListString(1, kPixelLayerNameItem);
    int32_t name_counter = 1;
    int64_t base = block->base;
    int32_t next = header.next_block;
    ri_close(block);
    while (next != 0)
    {
        // Blocks only follow each other: an offset that does not move on is
        // a broken file, not a loop.
        if (next < kRiffHeaderBytes)
            return fail(nullptr, 11);
        base += next;
        block = ri_open(in, 256, base);
        if (!block || !ri_resources_complete(block))
            return fail(block, 11);
        const RIFF_Header& h = block->header;
        next = h.next_block;
        cruiser* item = nullptr;
        // A plug-in's pixels and source are the pixel blocks right after it.
        const bool pixel_block = !(h.flags & (kRiffLayerMask | kRiffShape | kRiffText | kRiffPlugin)) &&
                                 (h.height != 0 || h.width != 0);
        if (!pixel_block)
        {
            if (plugin)
                dispose_cruiser(plugin), plugin = nullptr;
            plugin_source_owner = nullptr;
        }
        if (h.flags & kRiffLayerMask)
        {
            // A mask belongs to the layer before it.
            if (!last || !read_layer_mask(doc, last, block))
                return fail(block, 17);
            ri_close(block);
            continue;
        }
        int16_t depth = 1;
        if (h.flags & kRiffShape)
        {
            auto* vector = new (std::nothrow) shape();
            if (!vector)
                return fail(block, 548);
            vector->kind = kCruiserShape;
            in->seek(base + kRiffHeaderBytes, IDataStream::kBegin);
            if (!fileunpack_shape(in, vector))
            {
                // The shape is dropped; the document keeps what was read.
                delete vector;
                ri_close(block);
                break;
            }
            // Every reader of shapes expects the standard winding.
            orient_shape(vector, 1);
            vector->origin_v = h.top;
            vector->origin_h = h.left;
            depth = std::max<int16_t>(1, vector->level);
            item = vector;
        }
        else if (h.flags & kRiffText)
        {
            auto* words = new (std::nothrow) text_cruiser();
            if (words)
                words->text = make_text(int32_t(h.left) * 65536, int32_t(h.top) * 65536,
                                        int32_t(h.left) * 65536, int32_t(h.top) * 65536);
            if (!words || !words->text)
            {
                delete words;
                return fail(block, 548);
            }
            words->kind = kCruiserText;
            words->origin_v = h.top;
            words->origin_h = h.left;
            // Without its packed text, or with one that does not unpack, the
            // layer is dropped and the document keeps what was read.
            Handle packed = ri_GetResource(block, Code("TEXT"), 0);
            const bool unpacked =
                packed && words->text->UnpackData_v11(reinterpret_cast<const uint8_t*>(*packed),
                                                      size_t(GetHandleSize(packed)));
            if (packed)
                DisposeHandle(packed);
            if (!unpacked)
            {
                delete words;
                ri_close(block);
                break;
            }
            if (Handle utf8 = ri_GetResource(block, Code("txtu"), 0))
            {
                words->text->ChangeText(
                    Utf8ToUtf16(std::string(*utf8, strnlen(*utf8, size_t(GetHandleSize(utf8)))).c_str()));
                DisposeHandle(utf8);
            }
            else
                EndTextAtZero(words->text);
            if (Handle level = ri_GetResource(block, Code("TXGL"), 0))
            {
                if (GetHandleSize(level) >= 2)
                    depth = std::max<int16_t>(1, int16_t(GetBE16(reinterpret_cast<uint8_t*>(*level))));
                DisposeHandle(level);
            }
            words->name = NameFromText(words->text->characters);
            // The text's top-left goes to the block's.
            MoveTextTo(words->text, h.left, h.top);
            item = words;
        }
        else if (h.flags & kRiffPlugin)
        {
            // Without plug-ins (the feature off, or no plug-in layers in this
            // program) the block is passed over; the pixel blocks after it
            // become plain layers.
            if (!native_plugin_host.allocate || !native_plugin_host.unpack ||
                (native_plugin_host.enabled && !native_plugin_host.enabled()))
            {
                ri_close(block);
                continue;
            }
            plugin = native_plugin_host.allocate();
            Handle packed = plugin ? ri_GetResource(block, Code("PGFL"), 0) : nullptr;
            if (!packed)
                return fail(block, 564);
            bool pixels_follow = false, source_follows = false, legacy_text = false;
            plugin_available =
                native_plugin_host.unpack(packed, plugin, &pixels_follow, &source_follows, &legacy_text);
            plugin_legacy_text = plugin_available && legacy_text;
            DisposeHandle(packed);
            plugin->kind = kCruiserPlugin;
            plugin->origin_v = h.top, plugin->origin_h = h.left;
            if (!plugin_available)
            {
                // The layer keeps the pixels that follow as a pixel layer.
                stop_alert(1, 222, ListString(1, 565), 0);
            }
            if (!pixels_follow)
                dispose_cruiser(plugin), plugin = nullptr;
            plugin_source_owner = nullptr;
            // The source follows the pixels: noted on the layer until then.
            plugin_source_pending = source_follows;
            ri_close(block);
            continue;
        }
        else if (h.height != 0 || h.width != 0)
        {
            // A pending plug-in layer takes this block's pixels itself.
            cruiser_plugin* own = plugin;
            plugin = nullptr;
            layer* made = own                          ? own
                          : (h.flags & kRiffLiquidInk) ? new (std::nothrow) liquid_ink_layer()
                          : (h.flags & kRiffWatercolor)
                              ? static_cast<layer*>(new (std::nothrow) water_color_layer())
                              : new (std::nothrow) layer();
            const int16_t kind = own    ? int16_t(plugin_available ? kCruiserPlugin : kCruiserPixels)
                                 : made ? made->kind
                                        : int16_t(kCruiserPixels);
            if (own && plugin_source_pending)
                plugin_source_owner = own;
            legacy_text_layer = own && plugin_legacy_text ? own : nullptr;
            plugin_legacy_text = false;
            layer* l = make_picture_scrap(made, h.height, h.width, 0xFF000000, false);
            if (!l)
            {
                // A size no layer can have (one side 0 or negative): the
                // object made for it goes too.
                if (made)
                    dispose_cruiser(made);
                return fail(block, 249);
            }
            l->kind = kind;
            l->origin_v = h.top;
            l->origin_h = h.left;
            l->bounds = Rect{h.top, h.left, int16_t(h.top + h.height), int16_t(h.left + h.width)};
            l->opacity = uint16_t(h.resolution_high);
            l->transparency_masked = (h.flags & kRiffImageMask) ? 1 : 0;
            l->transparency_inverted = (h.flags & kRiffImageMaskInverted) ? 1 : 0;
            l->mask_used = (h.flags & kRiffPathProtection) ? 1 : 0;
            l->mask_inverted = (h.flags & kRiffProtectionInverted) ? 1 : 0;
            std::vector<mask_entry*> channels;
            if (!reader.ReadChunk0(block, l->pd.database(), false) || !reader.ReadSecondStore(block, l) ||
                (l->kind != kCruiserWaterColor && !reader.ReadWetPaint(block, l)) ||
                reader.ReadChannelAndDepthChunks(block, l, extended && h.version > 0x21FFF, channels) < 0 ||
                !reader.ReadChannelRecords(block, channels))
            {
                DisposeLayer(l);
                return fail(block, 17);
            }
            if (auto* ink = dynamic_cast<liquid_ink_layer*>(l))
                if (Handle record = ri_GetResource(block, Code("LIPR"), 0))
                {
                    UnpackLiquidInk(ink, reinterpret_cast<const uint8_t*>(*record),
                                    size_t(GetHandleSize(record)));
                    DisposeHandle(record);
                }
            ReadAnnotations(block, l);
            if (h.flags & kRiffPathProtection)
                ReadPaths(block, &l->selection_paths);
            item = l;
        }
        else
        {
            cruiser_group* g = make_empty_cruiser_group();
            if (!g)
                return fail(block, 249);
            item = g;
        }
        if (plugin_source_owner && item != plugin_source_owner && item->kind == kCruiserPixels)
        {
            // The plug-in layer's source: detached, owned by the layer, and
            // the layer a mask block after it belongs to.
            plugin_source_owner->source_layer = item;
            plugin_source_owner = nullptr;
            last = item;
            ri_close(block);
            continue;
        }
        if (reference && item->kind == kCruiserPixels && h.height != 0 && h.width != 0)
        {
            // The pending reference layer's source: not a layer of the tree,
            // and never a reference itself.
            auto* source = static_cast<layer*>(item);
            reference->ref_source = source;
            // A floating reference layer holds its source and lets go of it.
            reference->floating = 1;
            reference->ref_transform[0] =
                int32_t(uint32_t(reference->ref_transform[0]) + uint32_t(source->origin_h) * 65536u);
            reference->ref_transform[1] =
                int32_t(uint32_t(reference->ref_transform[1]) + uint32_t(source->origin_v) * 65536u);
            reference = nullptr;
            ri_close(block);
            continue;
        }
        // A reference whose source does not follow is a plain layer.
        if (reference)
            reference->ref_kind = 0, reference = nullptr;
        // Until its record names it: the default layer name with the next
        // number.
        if (item->kind == kCruiserGroup || item->kind == kCruiserPixels || item->kind == kCruiserWaterColor ||
            item->kind == kCruiserLiquidInk || item->kind == kCruiserPlugin)
        {
            TZkStringUTF8 name = name_template, number;
            number.FromInt(name_counter++);
            name.Replace(TZkStringUTF8("%d"), number, 0);
            item->name = name;
        }
        if (item->kind == kCruiserGroup || item->kind == kCruiserPixels || item->kind == kCruiserWaterColor ||
            item->kind == kCruiserLiquidInk || item->kind == kCruiserPlugin)
            depth = reader.ReadLayerRecord(block, item);
        if (auto* l = dynamic_cast<layer*>(item); l && l->ref_kind)
            reference = l;
        if (legacy_text_layer && item == legacy_text_layer)
        {
            // The text layer takes the plug-in layer's place, name, selection
            // and depth; a text that does not unpack leaves a pixel layer.
            if (text_cruiser* words = TextFromLegacyPlugin(legacy_text_layer))
            {
                retired.layers.push_back(legacy_text_layer);
                item = words;
            }
            else
                item->kind = kCruiserPixels;
            legacy_text_layer = nullptr;
        }
        // Nesting stays bounded whatever depths a file holds, so that no
        // file makes the walks and disposal of the tree recurse without end.
        depth = std::min(depth, kMaxReadNesting);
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
        if (item->kind == kCruiserGroup || item->kind == kCruiserPixels || item->kind == kCruiserWaterColor ||
            item->kind == kCruiserLiquidInk)
            containers.push_back(static_cast<cruiser_group*>(item));
        if (h.flags & kRiffSelected)
        {
            item->selected = 1;
            doc->set_selected_cruiser(item);
        }
        last = item;
        ri_close(block);
        if (!reader.Progress())
            return fail(nullptr);
    }
    if (reference)
        reference->ref_kind = 0;
    if (plugin)
        dispose_cruiser(plugin), plugin = nullptr;
    for (queue* q = doc->members.next; q != &doc->members; q = q->next)
        if (queue_cruiser(q)->kind == kCruiserGroup)
            compute_group_rect(static_cast<cruiser_group*>(queue_cruiser(q)));
    if (reader.selection_seen)
        has_selection = true;
    wk_done();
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
