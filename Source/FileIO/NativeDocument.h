// The native document format, as far as it is built so far: the document
// block with its pixels, wet paint, channels, depth plane, clone sources and
// per-document resources (preview, paper, annotations, note, wrap-around,
// mosaic, rulers, impasto lighting, composition guides, auto-painting and
// clone-source settings, colour state), and a block per pixel, watercolour,
// ink, reference, plug-in, shape and text layer and group with their
// records (annotations and paths included). Rows are coded unless the
// document asks for uncompressed files.
#pragma once

#include "DataStream.h"

#include "Platform/MacTypes/MacTypes.h"
#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>
#include <string>

#include <vector>

class canvas;
class picture;
class cruiser_plugin;
class cruiser;
class layer_mask;
class shape;
class IPictureDatabase;
struct RIFF_IO_Block;
struct queue;

// Writes the document to out; 0 on success, 1 on failure (no stream, no
// pixels, a failed stream).
int16_t write_RIFF(IDataStream* out, canvas* document, bool with_resources, bool with_preview);
// Statistics of the block's chunk 0 read from pixels, then its code and
// dictionary (written at the current position) and the header fields that
// follow from them. The dictionary count, or -1 when a row cannot be read.
int16_t compute_huffman(RIFF_IO_Block* block, IPictureDatabase* pixels, std::vector<uint32_t>& buffer);
// One layer-mask block at the current position: grey pixels (v, v, v) with
// mask byte 255. False for no mask or a row that cannot be read.
bool write_layer_mask(IDataStream* out, const layer_mask* mask, bool uncompressed, bool more_blocks);
// The mask block's rows become owner's layer mask (replacing any); false
// when the block holds no readable mask.
bool read_layer_mask(canvas* document, cruiser* owner, RIFF_IO_Block* block);
// A note as 'NOTE' (Pascal) and 'NTEU' (UTF-8); nothing for an empty note.
void write_note(RIFF_IO_Block* block, const TZkStringUTF8& text);
// 'NTEU', else 'NOTE', else empty.
TZkStringUTF8 read_note(RIFF_IO_Block* block);
// The rows every chunk of the document's layer blocks writes (pixel,
// watercolour and liquid-ink layers through every group, and reference
// sources): with the document's own chunk rows, the progress total of a save.
int64_t get_group_rows(canvas* document);
// The preview of a document (at most kPreviewSize pixels a side) as JPEG,
// with its size; false when no preview can be made.
constexpr int kPreviewSize = 512;
bool createJPEGPreview(canvas* document, std::string& jpeg, int& width, int& height);
// Appends the document resources to the document block.
int16_t write_resources(canvas* document, RIFF_IO_Block* block, bool with_preview);

// A shape behind its block header: its packed header, its control points
// (big-endian 32-bit values), its name and, in turn, its child shapes.
void filepack_shape(const shape* item, IDataStream* out);
// The inverse, bounded by the stream: lengths and counts it cannot hold and
// nesting deeper than 32 are refused with stop alert 549 (548 when memory
// runs out), and false.
bool fileunpack_shape(IDataStream* in, shape* item);

// Options of open_RIFF, in its order.
struct OpenRiffOptions
{
    bool revert = false;
    bool read_resources = false;
    bool ask_convert_paths = false;
    bool reuse_answer = false;
    bool strip_selection = false;
    bool color_option_a = false;
    bool color_option_b = false;
    bool color_managed = false;
    bool quiet_selection = false;
};
// A new canvas read from in, or null when the stream does not hold a
// readable document.
canvas* open_RIFF(IDataStream* in, const TZkStringUTF8& path, const OpenRiffOptions& options);
// Restores the document resources of a block; false only when the user
// cancelled a question.
bool read_resources(canvas* document, RIFF_IO_Block* block, bool skip_paths_and_guides, bool ask, bool reuse);

// What the native format needs of the wet-paint engine, which lies above
// this library and installs it at start-up. Without it wet paint is
// neither written nor given a wet layer when read (its rows are kept).
struct NativeWetHost
{
    // True when the picture holds wet paint that is not entirely dry.
    bool (*holds_wet_paint)(const picture* p) = nullptr;
    // Gives the picture a wet layer over its filled wet store (undo code
    // 153) and recomputes its wet rectangle; false when it cannot.
    bool (*make_wet_layer)(picture* p) = nullptr;
};
extern NativeWetHost native_wet_host;

// What the native format needs of plug-in layers, which lie above this
// library; installed at start-up. Without it plug-in layers are neither
// written nor read (their blocks are passed over).
struct NativePluginHost
{
    // The layer's 'PGFL' payload (its packed object and the two flags), or
    // null.
    Handle (*pack)(cruiser_plugin* item, bool pixels_follow, bool source_follows) = nullptr;
    // A new plug-in layer object, or null.
    cruiser_plugin* (*allocate)() = nullptr;
    // Restores the layer from a payload; true when its plug-in is there.
    bool (*unpack)(Handle payload, cruiser_plugin* item, bool* pixels_follow, bool* source_follows,
                   bool* legacy_text) = nullptr;
    // The "Plugins" feature; missing: on.
    bool (*enabled)() = nullptr;
};
extern NativePluginHost native_plugin_host;

// What the reader needs to offer turning the selection paths of a file into
// vector shapes; installed at start-up. Without the question the paths are
// kept as paths.
struct NativePathsHost
{
    // 1 convert, 0 do not, 2 stop reading.
    int16_t (*ask_to_convert_paths_to_shapes)() = nullptr;
    // Turns the paths of the list into shape layers of the document and
    // takes them out of the list; true when any of them was lost.
    bool (*convert_frisket_q_to_shapes)(queue* paths, canvas* document) = nullptr;
};
extern NativePathsHost native_paths_host;

// Installs the in-memory round trip canvas::duplicate uses.
void InstallNativeFormat();
