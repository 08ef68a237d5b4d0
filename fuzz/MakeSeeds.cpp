// Writes the seed inputs of every corpus: small valid files made by the
// program's own writers where it has them. Usage: fuzz_make_seeds <folder>;
// each corpus goes to <folder>/<name>/seed-*.
#include "FuzzSupport.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CloneSources.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Channels/Channels.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Cloning/AutoPainting.h"
#include "Source/Contents/ContentItems.h"
#include "Source/Contents/LegacyPaper.h"
#include "Source/Layers/Operations/PluginFloater.h"
#include "Source/FileIO/NativeDocument.h"
#include "Source/Mosaic/MosaicTiles.h"
#include "Source/Paths/Frisket.h"
#include "Source/Paths/FrisketPacking.h"
#include "Source/Picture/Annotations.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Shapes/ShapePacking.h"
#include "Source/WetLayers/Impasto.h"
#include "Source/WetLayers/WetLayerClasses.h"
#include "Text/CText.h"
#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceSerializer.h"
#include "Platform/Fonts/FontResources.h"
#include "Platform/Fonts/tests/TestFonts.h"
#include "Platform/Memory/Memory.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/TileServerController.h"
#include "TileServer/Protocol/TileProtocol.h"
#include "UXUtility/ImageBuffer.h"
#include "UXUtility/XML.h"
#include "ZkJPEG/ZkJPEG.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using Halvane::Tavrin::Utility::ImageBuffer;
using Halvane::Tavrin::Utility::XML::Document;
using Halvane::Tavrin::Utility::XML::Node;

namespace
{
std::filesystem::path gOut;

void Put(const char* corpus, const std::string& name, const std::string& bytes)
{
    std::filesystem::path folder = gOut / corpus;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / ("seed-" + name), std::ios::binary) << bytes;
}

void Put(const char* corpus, const std::string& name, const std::vector<uint8_t>& bytes)
{
    Put(corpus, name, std::string(bytes.begin(), bytes.end()));
}

std::string Saved(const Document& document)
{
    std::string text;
    if (!document.saveToMemory(text))
        Fuzz::Fail("make_seeds", "a seed document can't be written");
    return text;
}

void XMLSeeds()
{
    Document document;
    Node* root = document.create("workspace");
    root->attributes.set("version", "2");
    Node* palette = root->children.create("palette");
    palette->attributes.set("name", "Colors & \"Mixer\"");
    palette->children.create("visible")->setValue(true);
    palette->children.create("opacity")->setValue(0.75);
    root->children.create("title")->value = "<Untitled> 'one'";
    root->children.create("empty");
    Put("xml_document", "workspace", Saved(document));
    Put("xml_document", "mixed",
        std::string("<a x=\"1\" y='2'>text<b>inner</b>tail<!-- note --><![CDATA[<raw>]]>"
                    "&#x41;&amp;</a>"));
    Put("xml_document", "declared",
        std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r>caf\xe9</r>"));
}

std::string PresetsFile(bool protectedFormat)
{
    Document document;
    Node* root = document.create("presets");
    root->attributes.set("ID", "Fuzz");
    Node* format = root->children.create("preset-format");
    if (protectedFormat)
        format->attributes.set("protected", "true");
    format->children.create("datasource")->attributes.set("name", "fuzz.text");
    format->children.create("datasource")->attributes.set("name", "fuzz.number");
    Node* shipped = root->children.create("preset-list");
    shipped->attributes.set("protected", "true");
    Node* preset = shipped->children.create("preset");
    preset->attributes.set("name", "Shipped");
    preset->attributes.set("default", "true");
    preset->children.get("datasource", "name", "fuzz.text", true)->value = "grid";
    preset->children.get("datasource", "name", "fuzz.number", true)->value = "12";
    Node* user = root->children.create("preset-list");
    preset = user->children.create("preset");
    preset->attributes.set("name", "Mine");
    preset->children.get("datasource", "name", "fuzz.text", true)->value = "dots";
    preset->children.get("datasource", "name", "fuzz.number", true)->value = "not a number";
    return Saved(document);
}

void PresetsSeeds()
{
    Put("presets", "store", PresetsFile(false));
    Put("presets", "protected-format", PresetsFile(true));
    Put("presets", "empty-root", std::string("<presets ID=\"Fuzz\" />"));
}

void StringTableSeeds()
{
    Put("string_table", "strings",
        std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>\n"
                    "\t<category key=\"Alerts\">\n"
                    "\t\t<string key=\"Saved\" value=\"{FullProductName} saved it\" branded=\"true\"/>\n"
                    "\t\t<string key=\"Quit\" value=\"&amp;Quit\" os=\"mac\"/>\n"
                    "\t\t<string key=\"Win\" value=\"Exit\" os=\"win\"/>\n"
                    "\t</category>\n"
                    "\t<category key=\"Menus\"><string key=\"Open\" value=\"&amp;Open\u2026\"/>"
                    "<string key=\"Quit\" value=\"Quit {ShortProductName}\"/></category>\n"
                    "</strings>"));
    Put("string_table", "orphans",
        std::string("<strings><string key=\"Lost\" value=\"x\"/><category key=\"\"/>"
                    "<category key=\"A\"><string key=\"k\" value=\"1\"/><string key=\"k\" value=\"2\"/>"
                    "</category><category key=\"A\"><string key=\"j\" value=\"3\"/></category></strings>"));
}

std::string ZkJpeg(int width, int height, int components, J_COLOR_SPACE space, bool progressive,
                   const std::string& profile)
{
    std::ostringstream out;
    JpegInfo* info =
        JpegWriteCreate(nullptr, &out, width, height, components, uint8_t(space), progressive, 0.8f, 0.0f, 72,
                        profile.empty() ? nullptr : profile.data(), uint32_t(profile.size()));
    std::vector<uint8_t> row(size_t(width) * size_t(components));
    for (int y = 0; y < height; ++y)
    {
        for (size_t x = 0; x < row.size(); ++x)
            row[x] = uint8_t(x * 37 + size_t(y) * 11);
        JpegWriteScanline(info, row.data());
    }
    if (JpegWriteDestroy(info) == kJpegWriteFailed)
        Fuzz::Fail("make_seeds", "the JPEG writer failed");
    return out.str();
}

ImageBuffer SmallPicture(bool alpha)
{
    ImageBuffer buffer;
    buffer.makeSolidPicture(5, 3, 0xFF336699u);
    unsigned* pixels = buffer.getPixels();
    for (unsigned i = 0; i < 15; ++i)
        pixels[i] = 0xFF000000u | (i * 0x110D07u);
    if (alpha)
        pixels[7] = 0x80402010u, pixels[8] = 0x00000000u;
    return buffer;
}

std::vector<uint8_t> Encoded(const ImageBuffer& buffer, bool png)
{
    unsigned char* bytes = nullptr;
    size_t length = 0;
    if (!(png ? buffer.saveToPNG(&bytes, &length) : buffer.saveToJPG(&bytes, &length)))
        Fuzz::Fail("make_seeds", "the image writer failed");
    std::vector<uint8_t> out(bytes, bytes + length);
    delete[] bytes;
    return out;
}

void ImageSeeds()
{
    Put("jpeg", "rgb", ZkJpeg(8, 8, 3, JCS_RGB, false, ""));
    Put("jpeg", "grey-progressive", ZkJpeg(5, 3, 1, JCS_GRAYSCALE, true, ""));
    Put("jpeg", "profile", ZkJpeg(4, 4, 3, JCS_RGB, false, std::string(300, '\x5a')));
    Put("jpeg", "imageio", Encoded(SmallPicture(false), false));

    Put("image_load", "png-alpha", Encoded(SmallPicture(true), true));
    Put("image_load", "png", Encoded(SmallPicture(false), true));
    Put("image_load", "jpeg", Encoded(SmallPicture(false), false));
}

std::string RawHeader(int width, int height, int rowPixels, uint8_t flags)
{
    std::string header;
    for (int v : {width, height, rowPixels})
    {
        header += char(v & 0xFF);
        header += char((v >> 8) & 0xFF);
    }
    header += char(flags);
    return header;
}

std::string RawPixels(size_t count)
{
    std::string pixels;
    for (size_t i = 0; i < count * 4; ++i)
        pixels += char(i * 29 + 3);
    return pixels;
}

void NativePictureSeeds()
{
    Put("native_picture", "argb", RawHeader(2, 2, 2, 0x01) + RawPixels(4));
    Put("native_picture", "rgba-inverted", RawHeader(2, 2, 2, 0x07) + RawPixels(4));
    Put("native_picture", "opaque-stride", RawHeader(3, 2, 4, 0x00) + RawPixels(7));
    Put("native_picture", "thumbnail", RawHeader(3, 1, 3, 0x10) + RawPixels(3));
    std::vector<uint8_t> png = Encoded(SmallPicture(true), true);
    Put("native_picture", "png", RawHeader(0, 0, 0, 0x00) + std::string(png.begin(), png.end()));
}

void TileSeeds()
{
    // Operation bytes as fuzz_tile_messages reads them.
    const std::vector<uint8_t> stored = {3, 2, 0, 0, 10, 0, 1, 20, 0, 2, 30, 1, 0, 1, 1, 5, 1, 2, 4};
    Put("tile_messages", "setup-store-fetch", stored);
    const std::vector<uint8_t> replaced = {3, 1, 0, 5, 1, 0, 5, 2, 1, 5, 2, 5, 1, 5, 0, 6, 4, 7};
    Put("tile_messages", "replace-free", replaced);
    const std::vector<uint8_t> memoryOnly = {0, 3, 9, 0, 4, 8, 1, 3, 1, 4, 1, 6};
    Put("tile_messages", "no-setup", memoryOnly);
    // A raw fetch of key 3 and a raw set-up, whole headers.
    std::vector<uint8_t> raw = {6, 32};
    uint8_t message[kTileMsgShortBytes];
    TileMsgMakeShort(message, kTileMsgFetch, 3);
    raw.insert(raw.end(), message, message + sizeof message);
    raw.insert(raw.end(), {6, 32});
    TileMsgMakeShort(message, kTileMsgSetup, 4 * uint64_t(kTileMsgPixelBytes));
    TileMsgSet32(message, kTileMsgSizeOffset, kTileMsgSetupBytes);
    raw.insert(raw.end(), message, message + sizeof message);
    raw.insert(raw.end(), {0, 3, 1, 1, 3});
    Put("tile_messages", "raw", raw);

    // Streams of messages as the protocol writes them, for the port's
    // readers: a room byte and a piece byte, then the stream.
    std::vector<uint8_t> stream = {16, 7};
    for (uint32_t id : {kTileMsgFetch, kTileMsgFree, kTileMsgQuit})
    {
        TileMsgMakeShort(message, id, 5);
        stream.insert(stream.end(), message, message + sizeof message);
    }
    Put("mach_messages", "short-messages", stream);
    // A set-up with its path, too big for a small room, between two that fit.
    std::vector<uint8_t> setup(kTileMsgSetupBytes);
    TileMsgMakeShort(setup.data(), kTileMsgSetup, 4 * uint64_t(kTileMsgPixelBytes));
    TileMsgSet32(setup.data(), kTileMsgSizeOffset, kTileMsgSetupBytes);
    SetTileMsgSetupPath(setup.data(), "/tmp/tilekeep-cache");
    stream = {8, 63};
    TileMsgMakeShort(message, kTileMsgFetch, 1);
    stream.insert(stream.end(), message, message + sizeof message);
    stream.insert(stream.end(), setup.begin(), setup.end());
    stream.insert(stream.end(), message, message + sizeof message);
    Put("mach_messages", "oversized-setup", stream);
    // A stream that ends inside its second message.
    stream = {255, 0};
    stream.insert(stream.end(), message, message + sizeof message);
    stream.insert(stream.end(), message, message + sizeof message / 2);
    Put("mach_messages", "cut-short", stream);
}

void NumberSeeds()
{
    const char* texts[] = {"42",      "-17",         "3.14159", "1e10",        "-0.5", "  +2147483648",
                           "1,234.5", "<3>abc<2>de", "true",    "0.000001234", "65535"};
    int n = 0;
    for (const char* text : texts)
        Put("text_numbers", std::to_string(n++), std::string(text));
}
// Native documents by the program's writer: pixels only; pixels with a
// group, a painted layer with a layer mask and every guide record; channels,
// depth planes, notes, watercolour and ink layers, a compound shape, a text
// layer and an embedded clone source; the resources of other parts
// (annotations, paths, wrap-around, rulers, mosaic tiles, impasto lighting,
// auto-painting settings, the paper); each coded and raw; and
// copies of the coded ones cut short or with bytes changed.
void FurnishResources(canvas* doc)
{
    for (int i = 0; i < 2; ++i)
    {
        auto* note = new annotation();
        note->source[0] = int16_t(i), note->source[1] = 2, note->destination[0] = 5, note->destination[1] = 4;
        note->text.FromUTF8(i ? "Zweite Notiz ✓" : "First");
        insqueue(doc->annotations.prev, &note->link);
    }
    doc->pattern_on = 1, doc->pattern_type = 2, doc->pattern_offset = 3;
    *doc->guide_prefs = {1, 3, 2, 1, 1};
    const int32_t bounds[4] = {0, 0, 3 << 16, 2 << 16};
    insqueue(doc->mosaic_tiles.prev, &make_mosaic_tile(0x00336699, bounds)->link);
    create_impasto_db(doc);
    doc->impasto_emap = new_impasto_lighting();
    doc->has_impasto = true;
    doc->auto_painting_settings->style = 2;
    delete doc->paper;
    doc->paper = new Halvane::Tavrin::Content::Paper(L"seed-paper", L"Seed", 2, 2, {10, 20, 30, 40});
    layer* pixels = make_picture_scrap(new layer(), 3, 4, 0xFF204060, false);
    pixels->mask_used = 1;
    auto* note = new annotation();
    note->text.FromUTF8("On the layer");
    insqueue(pixels->annotations.prev, &note->link);
    frisket* path = newfrisket(2);
    frisket_point(path, 1)[0] = 3 << 16;
    insqueue(pixels->selection_paths.prev, &path->link);
    frisket* inner = newfrisket(1);
    insqueue(path->sub_paths.prev, &inner->link);
    insqueue(doc->members.prev, pixels);
    // A reference layer and its source, and wet paint on the document.
    layer* reference = make_picture_scrap(new layer(), 2, 3, 0, false);
    reference->floating = 1;
    reference->ref_kind = 1;
    reference->ref_source = make_picture_scrap(new layer(), 3, 2, 0xFF808080, false);
    reference->ref_transform[2] = reference->ref_transform[5] = 65536;
    insqueue(doc->members.prev, reference);
    auto* plugin =
        static_cast<cruiser_plugin*>(make_picture_scrap(new cruiser_plugin(), 2, 2, 0xFF102030, false));
    plugin->kind = kCruiserPlugin;
    plugin->plugin_flags = 1;
    plugin->source_layer = make_picture_scrap(new layer(), 1, 2, 0xFF405060, false);
    insqueue(doc->members.prev, plugin);
    // A layer of the retired text plug-in, whose data is the packed text.
    auto* legacy =
        static_cast<cruiser_plugin*>(make_picture_scrap(new cruiser_plugin(), 2, 3, 0xFF506070, false));
    legacy->kind = kCruiserPlugin;
    legacy->name = "Caption";
    CText* caption = make_text(0, 0, 6 << 16, 2 << 16);
    caption->characters = u"Caption";
    const std::vector<uint8_t> packed = caption->PackData_v11();
    delete caption;
    legacy->plugin_data = NewHandle(Size(packed.size()));
    std::memcpy(*legacy->plugin_data, packed.data(), packed.size());
    insqueue(doc->members.prev, legacy);
    // Guides shown and snapping, with the rulers.
    doc->guides->flags[0] = doc->guides->flags[1] = 1;
    doc->fd.adopt(RIP_instance()->CreatePictureDatabase(doc->width, doc->height, 0x41000000, tile_data_pixels,
                                                        0.0, 4294967295.0),
                  doc);
}

// The packed records of fuzz_packed_resources: the chooser byte, then a
// record as the writers make it.
std::vector<uint8_t> Packed(uint8_t kind, Handle h)
{
    std::vector<uint8_t> bytes{kind};
    if (h)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(*h);
        bytes.insert(bytes.end(), p, p + GetHandleSize(h));
        DisposeHandle(h);
    }
    return bytes;
}

void PackedResourceSeeds()
{
    // A plug-in layer's record as the writer packs it, its data some saved
    // text; the name of the retired text plug-in is set by hand, since no
    // such plug-in is installed to write it.
    {
        cruiser_plugin item;
        const char text[] = "saved text of the layer";
        item.plugin_data = NewHandle(sizeof text);
        std::memcpy(*item.plugin_data, text, sizeof text);
        Handle record = pf_allocate_save_obj(&item);
        if (!record || !pf_pack_save_obj(&item, record, true, false))
            Fuzz::Fail("make_seeds", "a plug-in layer's record can't be written");
        const char name[] = "ZkR Dynamic Text Floater";
        (*record)[2] = char(sizeof name - 1);
        std::memcpy(*record + 3, name, sizeof name - 1);
        Put("packed_resources", "plugin-legacy-text", Packed(4, record));
        record = pf_allocate_save_obj(&item);
        pf_pack_save_obj(&item, record, false, true);
        Put("packed_resources", "plugin-unknown", Packed(4, record));
    }
    using Halvane::Tavrin::Content::LegacyPaperConverter;
    const Halvane::Tavrin::Content::Paper empty(L"p", L"", 0, 0, {});
    Put("packed_resources", "paper-empty", Packed(0, LegacyPaperConverter::CreateHandle(empty)));
    const Halvane::Tavrin::Content::Paper grain(L"seed-paper", L"Seed ✓", 3, 2, {1, 2, 3, 4, 5, 6});
    Put("packed_resources", "paper-grain", Packed(0, LegacyPaperConverter::CreateHandle(grain)));

    queue paths;
    initqueue(&paths);
    frisket* path = newfrisket(3);
    for (int16_t k = 0; k < 3; ++k)
        frisket_point(path, k)[0] = k << 16, frisket_point(path, k)[1] = -(k << 15);
    path->feather = 2 << 16;
    insqueue(paths.prev, &path->link);
    frisket* inner = newfrisket(1);
    insqueue(path->sub_paths.prev, &inner->link);
    insqueue(inner->sub_paths.prev, &newfrisket(0)->link);
    insqueue(paths.prev, &newfrisket(2)->link);
    Put("packed_resources", "paths-nested", Packed(1, pack_frisket_queue(&paths, 0, true)));
    Put("packed_resources", "paths-flat", Packed(1, pack_frisket_queue(&paths, 0, false)));
    free_frisket_queue(&paths);

    shape item;
    item.fill_color = 0x00336699, item.stroke_width = 3 << 16, item.last_point = 4, item.fill_opacity = 100;
    uint8_t header[kPackedShapeHeaderBytes] = {};
    int16_t length = 0;
    externalize_shape(header, &item, &length);
    std::vector<uint8_t> bytes{2};
    bytes.insert(bytes.end(), header, header + length);
    Put("packed_resources", "shape", bytes);
    bytes.resize(bytes.size() + 12, 0xAB); // later fields a reader passes over
    Put("packed_resources", "shape-longer", bytes);

    picture noted;
    for (int i = 0; i < 2; ++i)
    {
        auto* note = new annotation();
        note->source[0] = int16_t(i), note->destination[1] = 7;
        note->text.FromUTF8(i ? "Zweite Notiz ✓" : "First");
        insqueue(noted.annotations.prev, &note->link);
    }
    const std::vector<uint8_t> anno = Packed(3, pack_annotations(&noted));
    const std::vector<uint8_t> anou = Packed(3, pack_annotations_utf8(&noted));
    free_annotations(&noted);
    bytes = {3, uint8_t((anno.size() - 1) >> 8), uint8_t(anno.size() - 1)};
    bytes.insert(bytes.end(), anno.begin() + 1, anno.end());
    Put("packed_resources", "annotations-pascal", bytes);
    bytes.insert(bytes.end(), anou.begin() + 1, anou.end());
    Put("packed_resources", "annotations-utf8", bytes);
}

void NativeDocumentSeeds()
{
    setenv("XDG_CACHE_HOME", (Fuzz::PrivateFolder() + "/cache").c_str(), 1);
    IRIP* rip = RIP_instance();
    rip->SetSystemPreferences("");
    rip->SetTileServerToMemorySwap(true);
    TileServerController::SetServerClientFactory(nullptr);
    if (!rip->init())
        Fuzz::Fail("make_seeds", "the raster core does not start");
    // Wet paint is written wherever the wet store holds any.
    native_wet_host.holds_wet_paint = [](const picture*) { return true; };
    // Plug-in layers packed as the native document harness reads them; a
    // layer of the retired text plug-in (2) with its saved data after.
    native_plugin_host.pack = [](cruiser_plugin* item, bool pixels, bool source) -> Handle
    {
        const Size data = item->plugin_data ? GetHandleSize(item->plugin_data) : 0;
        Handle h = NewHandle(3 + data);
        (*h)[0] = char(pixels), (*h)[1] = char(source);
        (*h)[2] = char(data ? 2 : item->plugin_flags != 0);
        if (data)
            std::memcpy(*h + 3, *item->plugin_data, size_t(data));
        return h;
    };
    for (bool uncompressed : {false, true})
        for (int kind : {0, 1, 2, 3})
        {
            const bool rich = kind == 1;
            canvas* doc = make_picture(7, 5, "Seed.riff", 0x00C08040, false, false);
            if (!doc)
                Fuzz::Fail("make_seeds", "no seed document");
            doc->save_uncompressed = uncompressed;
            if (rich)
            {
                doc->golden_grid.enabled = true;
                doc->layout_grid.enabled = true;
                doc->symmetry.symmetricalPainting = true;
                doc->perspective_guides.initialised = true;
                doc->perspective_guides.vanishing_points = 1;
                cruiser_group* group = make_empty_cruiser_group();
                group->name = "Group";
                insqueue(doc->members.prev, group);
                layer* pixels = make_picture_scrap(new layer(), 6, 9, 0x7F102030, false);
                pixels->name = "Layer";
                for (int16_t row = 0; row < 6; ++row)
                {
                    uint32_t cells[9];
                    for (int c = 0; c < 9; ++c)
                        cells[c] = (row + c) % 3 ? 0xFF000000u | uint32_t(row * 40 + c) : 0;
                    pixels->pd.database()->pb_put(row, 0, 9, cells);
                }
                insqueue(group->members.prev, pixels);
                pixels->layer_mask = make_layer_mask(Rect{1, 1, 4, 6}, 128);
            }
            if (kind == 2)
            {
                uint8_t values[5];
                for (int polarity : {0, 1})
                {
                    mask_entry* channel = new_user_mask(doc, doc, polarity ? "Plain" : "Inverted");
                    channel->mask->polarity = uint8_t(polarity);
                    for (int16_t row = 0; row < 7; ++row)
                    {
                        for (int c = 0; c < 5; ++c)
                            values[c] = uint8_t(row * 30 + c * (polarity ? 50 : 3));
                        channel->mask->pd.database()->pb_put_mask_packed(row, 0, 5, values);
                    }
                }
                create_impasto_db(doc);
                doc->notes = "Seed note";
                layer* pixels = make_picture_scrap(new layer(), 3, 4, 0xFF102030, false);
                pixels->notes = "Layer note";
                create_impasto_db(pixels);
                new_user_mask(doc, pixels, "Own");
                insqueue(doc->members.prev, pixels);
                auto* vector = new shape();
                vector->kind = kCruiserShape;
                vector->name = "Shape";
                vector->last_point = 1;
                vector->points = NewHandleClear(2 * 40);
                auto* child = new shape();
                child->kind = kCruiserShape;
                child->points = NewHandleClear(40);
                insqueue(vector->children.prev, child);
                insqueue(doc->members.prev, vector);
                layer* wet = make_picture_scrap(new water_color_layer(), 2, 3, 0x20304050, false);
                IPictureDatabase* second =
                    RIP_instance()->CreatePictureDatabase(3, 2, 0x01020304, tile_data_pixels, 0.0, 0.0);
                wet->wd.adopt(second, wet);
                insqueue(doc->members.prev, wet);
                auto* ink = static_cast<liquid_ink_layer*>(
                    make_picture_scrap(new liquid_ink_layer(), 2, 2, 0xFF000000, false));
                ink->threshold = 0.5f;
                ink->amount = 2.0f;
                insqueue(doc->members.prev, ink);
                auto* words = new text_cruiser();
                words->kind = kCruiserText;
                words->text = make_text(0, 0, 10 << 16, 4 << 16);
                words->text->characters = u"Seed text";
                insqueue(doc->members.prev, words);
                auto* image = new CloneSourceImage(doc, 3, 9, "Clone");
                doc->clone_source_images.push_back(image);
            }
            if (kind == 3)
                FurnishResources(doc);
            CMemoryDataStream out;
            if (write_RIFF(&out, doc, true, false) != 0)
                Fuzz::Fail("make_seeds", "the native writer failed");
            const std::string name = std::string(kind == 3   ? "resources"
                                                 : kind == 2 ? "content"
                                                 : rich      ? "layers-and-guides"
                                                             : "pixels") +
                                     (uncompressed ? "" : "-coded");
            const std::string bytes = out.bytes();
            Put("native_document", name, bytes);
            if (!uncompressed)
            {
                Put("native_document", name + "-cut", bytes.substr(0, bytes.size() * 2 / 3));
                std::string changed = bytes;
                for (size_t at = 64 + 256 + 3; at < changed.size(); at += 37)
                    changed[at] = char(changed[at] ^ 0x5A);
                Put("native_document", name + "-changed", changed);
            }
            dispose_picture(doc);
        }
    RIP_terminate();
}

// Big-endian fields of the font records.
uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void Put16(std::string& out, uint32_t v)
{
    out += char(v >> 8);
    out += char(v);
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, v >> 16);
    Put16(out, v & 0xFFFF);
}

// The face's sfnt image as the font layer makes it, cut down to the small
// tables the readers look into, each on a 4-byte boundary.
std::string SmallSfntImage(const char* face)
{
    SfntResourceHandle sfnt = Platform::Fonts::GetNamedSfntResource(face, true);
    size_t size = 0;
    const uint8_t* bytes = Platform::Fonts::SfntResourceBytes(sfnt, &size);
    if (!bytes || size < 12)
        Fuzz::Fail("make_seeds", std::string("no sfnt image of ") + face);
    const uint32_t kept[] = {0x68656164 /* head */, 0x6E616D65 /* name */, 0x4F532F32 /* OS/2 */};
    std::vector<const uint8_t*> entries;
    const uint32_t count = uint32_t(bytes[4]) << 8 | bytes[5];
    for (uint32_t i = 0; i < count && 12 + (i + 1) * 16 <= size; ++i)
    {
        const uint8_t* entry = bytes + 12 + i * 16;
        if (std::find(std::begin(kept), std::end(kept), Get32(entry)) != std::end(kept))
            entries.push_back(entry);
    }
    std::string image(reinterpret_cast<const char*>(bytes), 4);
    Put16(image, uint32_t(entries.size()));
    Put16(image, 32), Put16(image, 1), Put16(image, uint32_t(entries.size() * 16 - 32));
    std::string tables;
    const uint32_t start = uint32_t(12 + entries.size() * 16);
    for (const uint8_t* entry : entries)
    {
        const uint32_t offset = Get32(entry + 8), length = Get32(entry + 12);
        if (offset > size || length > size - offset)
            Fuzz::Fail("make_seeds", "a table outside the image");
        image.append(reinterpret_cast<const char*>(entry), 8);
        Put32(image, start + uint32_t(tables.size()));
        Put32(image, length);
        tables.append(reinterpret_cast<const char*>(bytes + offset), length);
        tables.resize((tables.size() + 3) & ~size_t(3), '\0');
    }
    Platform::Fonts::ReleaseSfntResource(sfnt);
    return image + tables;
}

void FontSeeds()
{
    Platform::Fonts::UseOnlyFontFiles(TestFonts::Files(), "DejaVu Sans");
    // Odd first byte: an sfnt image; even: a family resource.
    Put("font_tables", "sfnt-truetype", "\x01" + SmallSfntImage("DejaVu Sans"));
    Put("font_tables", "sfnt-cff", "\x01" + SmallSfntImage("Cantarell Regular"));
    const std::pair<const char*, const char*> families[] = {{"DejaVu Sans", "sans"},
                                                            {"DejaVu Serif", "serif"}};
    for (const auto& [family, seed] : families)
    {
        std::vector<uint8_t> fond;
        if (!Platform::Fonts::GetFamilyResource(family, fond))
            Fuzz::Fail("make_seeds", std::string("no family resource of ") + family);
        Put("font_tables", std::string("fond-") + seed,
            std::string(1, '\0') + std::string(fond.begin(), fond.end()));
    }
    // A family resource as older files carry it, with a kerning table of
    // two styles: plain ('A','V' -0.25 em, 'T','o' in sign and magnitude)
    // and bold.
    std::string fond(20, '\0');
    Put32(fond, 60);
    fond.resize(52, '\0');
    Put16(fond, 0);
    Put16(fond, 0), Put16(fond, 0), Put16(fond, 300);
    Put16(fond, 1);
    Put16(fond, 0), Put16(fond, 2);
    fond += "AV", Put16(fond, 0xFC00);
    fond += "To", Put16(fond, 0x8200);
    Put16(fond, 1), Put16(fond, 1);
    fond += "AV", Put16(fond, 0xF800);
    Put("font_tables", "fond-kerning", std::string(1, '\0') + fond);
}

void PreferencesSeeds()
{
    using Halvane::Tavrin::DataBinding::DataSourceSerializer;
    using Halvane::Tavrin::DataBinding::PersistedForm;
    using Halvane::Tavrin::DataBinding::WString;
    const std::string path = Fuzz::PrivateFolder() + "/UserPrefs.xml";
    {
        DataSourceSerializer prefs(utf8_to_w(path));
        PersistedForm<bool>::store(*prefs.getElement("fuzz.bool", true), false);
        PersistedForm<int>::store(*prefs.getElement("fuzz.int", true), -120);
        PersistedForm<short>::store(*prefs.getElement("fuzz.short", true), short(512));
        PersistedForm<double>::store(*prefs.getElement("fuzz.double", true), 1.0 / 3.0);
        PersistedForm<std::wstring>::store(*prefs.getElement("fuzz.text", true), L"caf\u00e9 & <tea>");
        PersistedForm<std::vector<WString>>::store(*prefs.getElement("fuzz.list", true),
                                                   {WString(L"/tmp/a.rif"), WString(L""), WString(L"b")});
        // One the harness has no source for, and one that does not read.
        PersistedForm<std::wstring>::store(*prefs.getElement("other.value", true), L"kept");
        PersistedForm<std::wstring>::store(*prefs.getElement("fuzz.int", false), L"twelve");
        if (!prefs.Flush())
            Fuzz::Fail("make_seeds", "the preferences can't be written");
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Put("user_preferences", "prefs", text.str());
    Put("user_preferences", "empty-root", std::string("<preferences/>"));
}

// Translation table resources: tables stored by columns, then escape lists.
std::string TranslationResource(uint8_t escapeFirst, uint8_t dropFirst, uint8_t escapeSecond)
{
    std::string bytes(512, '\0');
    for (int t = 0; t < 2; ++t)
        for (int e = 0; e < 256; ++e)
        {
            uint8_t value = uint8_t(e);
            if (t == 0 && e == escapeFirst)
                value = 27;
            if (t == 0 && e == dropFirst)
                value = 0;
            if (t == 1 && e == escapeSecond)
                value = 27;
            bytes[256 * t + e / 16 + 16 * (e % 16)] = char(value);
        }
    return bytes;
}

void TranslationTableSeeds()
{
    const std::string tables = TranslationResource('c', 'd', '!');
    Put("translation_table", "escapes", tables + std::string("\5c<C>\0\4!?!\0", 11));
    Put("translation_table", "tables-only", tables);
    Put("translation_table", "empty-lists", tables + std::string("\0\0", 2));
    // Refused: a list longer than the data, and data shorter than the tables.
    Put("translation_table", "list-past-end", tables + std::string("\310c", 2));
    Put("translation_table", "short", tables.substr(0, 100));
    // An entry whose escape string has no terminator inside its list.
    Put("translation_table", "unterminated-entry", tables + std::string("\3cxy", 4));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    gOut = argv[1];
    Fuzz::InstallServices();
    XMLSeeds();
    PresetsSeeds();
    StringTableSeeds();
    ImageSeeds();
    NativePictureSeeds();
    TileSeeds();
    NumberSeeds();
    PackedResourceSeeds();
    NativeDocumentSeeds();
    FontSeeds();
    PreferencesSeeds();
    TranslationTableSeeds();
    return 0;
}
