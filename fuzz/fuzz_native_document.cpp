// Native documents read from memory, as canvas duplication and the open hub
// hand them to the reader. Oracle: a document that reads writes again, what
// it writes reads back with the same size, pixels, guides, channels, depth
// plane, note, clone sources, reference sources and the resources of other
// parts (annotations, wrap-around, rulers, mosaic tiles, impasto lighting,
// auto-painting settings, the paper), and writes the same bytes again.
#include "FuzzSupport.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CloneSources.h"
#include "Source/Channels/Channels.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Cloning/AutoPainting.h"
#include "Source/Contents/ContentItems.h"
#include "Source/FileIO/NativeDocument.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Text/CText.h"

#include "Platform/Memory/Memory.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/TileServerController.h"

#include <cstdlib>
#include <cstring>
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
    IRIP* rip = RIP_instance();
    rip->SetSystemPreferences("");
    rip->SetTileServerToMemorySwap(true);
    TileServerController::SetServerClientFactory(nullptr);
    if (!rip->init())
        Fuzz::Fail("native_document", "the raster core does not start");
    // Without a memory budget the raster core holds no tiles, and no
    // document reads at all.
    Platform::SetPhysicalMemoryOverride(uint64_t(512) << 20);
    rip->SetPhysicalMemoryUsage(80);
    // Plug-in layers whose packed object is its two flags and whether the
    // plug-in is there.
    native_plugin_host.allocate = []() -> cruiser_plugin* { return new cruiser_plugin(); };
    native_plugin_host.pack = [](cruiser_plugin* item, bool pixels, bool source) -> Handle
    {
        Handle h = NewHandle(3);
        (*h)[0] = char(pixels), (*h)[1] = char(source), (*h)[2] = char(item->plugin_flags != 0);
        return h;
    };
    native_plugin_host.unpack = [](Handle h, cruiser_plugin* item, bool* pixels, bool* source, bool* legacy)
    {
        const Size size = GetHandleSize(h);
        const bool whole = size >= 3;
        *pixels = whole && (*h)[0] != 0, *source = whole && (*h)[1] != 0;
        item->plugin_flags = whole && (*h)[2] != 0 ? 1 : 0;
        // 2: a layer of the retired text plug-in, its saved data after.
        *legacy = whole && (*h)[2] == 2;
        if (*legacy && size > 3)
        {
            item->plugin_data = NewHandle(size - 3);
            if (item->plugin_data)
                std::memcpy(*item->plugin_data, *h + 3, size_t(size - 3));
        }
        return whole;
    };
    // Wet paint is written wherever the wet store holds any, so that what
    // reads from chunk 2 writes again.
    native_wet_host.holds_wet_paint = [](const picture* p)
    {
        std::vector<uint32_t> row(size_t(p->width));
        for (int16_t y = 0; y < p->height; ++y)
        {
            p->fd.database()->pb_get(y, 0, p->width, row.data());
            for (uint32_t v : row)
                if (v)
                    return true;
        }
        return false;
    };
    started = true;
}

canvas* Read(const std::string& bytes)
{
    CMemoryDataStream in(bytes);
    OpenRiffOptions options;
    options.read_resources = true;
    options.color_managed = true;
    return open_RIFF(&in, "Fuzzed.riff", options);
}

std::vector<uint32_t> Row(canvas* doc, int16_t row)
{
    std::vector<uint32_t> pixels(size_t(doc->width));
    doc->pd.database()->pb_get(row, 0, doc->width, pixels.data());
    return pixels;
}
// The document's own channels: names, records and every value.
std::string Channels(canvas* doc)
{
    std::string out;
    for (queue* q = doc->masks.next; q != &doc->masks; q = q->next)
    {
        auto* entry = static_cast<mask_entry*>(static_cast<base_cruiser*>(q));
        if (!entry->mask || entry->owner != doc)
            continue;
        const user_mask* m = entry->mask;
        out += std::string(entry->name.GetUTF8()) + '|' + std::to_string(m->polarity) + ',' +
               std::to_string(m->visible) + ',' + std::to_string(m->opacity) + ',' +
               std::to_string(m->color) + '|';
        std::vector<uint8_t> values(size_t(doc->width));
        for (int16_t row = 0; row < doc->height; ++row)
        {
            m->pd.database()->pb_get_mask_packed(row, 0, doc->width, values.data(), false);
            out.append(values.begin(), values.end());
        }
    }
    return out;
}

std::string CloneSources(canvas* doc)
{
    std::string out;
    for (const CloneSourceImage* image : doc->clone_source_images)
        out += std::string(image->name.GetUTF8()) + '|' + std::to_string(image->height) + 'x' +
               std::to_string(image->width) + '|';
    return out;
}
// Each top-level reference layer's source size.
std::string References(canvas* doc)
{
    std::string out;
    for (queue* q = doc->members.next; q != &doc->members; q = q->next)
        if (auto* l = dynamic_cast<layer*>(queue_cruiser(q)); l && l->ref_kind)
            out += l->ref_source
                       ? std::to_string(l->ref_source->height) + 'x' + std::to_string(l->ref_source->width)
                       : std::string("none");
    return out;
}

// The resources of other parts, as text.
std::string Resources(canvas* doc)
{
    std::string out;
    for (queue* q = doc->annotations.next; q != &doc->annotations; q = q->next)
        out += std::string(reinterpret_cast<annotation*>(q)->text.GetUTF8()) + '|';
    // The texts of text layers, a retired text plug-in's among them (their
    // names are not stored: a text layer is named from its text when read).
    for (queue* q = doc->members.next; q != &doc->members; q = q->next)
        if (auto* words = dynamic_cast<text_cruiser*>(queue_cruiser(q)); words && words->text)
        {
            for (char16_t unit : words->text->characters)
                out += std::to_string(unsigned(unit)) + ' ';
            out += '|';
        }
    // The document's own paths are not among them: older files carried
    // them, today's files keep paths on layers only.
    int tiles = 0;
    for (queue* q = doc->mosaic_tiles.next; q != &doc->mosaic_tiles; q = q->next)
        ++tiles;
    out += std::to_string(doc->pattern_on) + ',' + std::to_string(doc->pattern_type) + ',' +
           std::to_string(doc->pattern_offset) + ',' + std::to_string(doc->guide_prefs->unit) + ',' +
           std::to_string(doc->guide_prefs->shown) + std::to_string(doc->guide_prefs->snap) + ',' +
           std::to_string(doc->guide_prefs->origin_h) + ':' + std::to_string(doc->guide_prefs->origin_v) +
           ',' + std::to_string(doc->guides->flags[0]) + std::to_string(doc->guides->flags[1]) + ',' +
           std::to_string(tiles) + ',' + std::to_string(doc->has_impasto) + ',' +
           std::to_string(doc->auto_painting_settings ? doc->auto_painting_settings->style : -1) + ',' +
           std::to_string(doc->paper ? doc->paper->Grain().size() : 0);
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartRasterCore();
    canvas* doc = Read(std::string(reinterpret_cast<const char*>(data), size));
    if (!doc)
        return 0;
    CMemoryDataStream out;
    if (write_RIFF(&out, doc, true, false) != 0)
        Fuzz::Fail("native_document", "a document that reads does not write");
    canvas* again = Read(out.bytes());
    if (!again)
        Fuzz::Fail("native_document", "a written document does not read back");
    if (again->height != doc->height || again->width != doc->width)
        Fuzz::Fail("native_document", "the size changed");
    for (int16_t row : {int16_t(0), int16_t(doc->height - 1)})
        if (Row(again, row) != Row(doc, row))
            Fuzz::Fail("native_document", "pixels changed");
    if (again->golden_grid.enabled != doc->golden_grid.enabled ||
        again->layout_grid.vertical_divisions != doc->layout_grid.vertical_divisions ||
        again->symmetry.segmentNumber != doc->symmetry.segmentNumber ||
        again->perspective_guides.vanishing_points != doc->perspective_guides.vanishing_points)
        Fuzz::Fail("native_document", "guide settings changed");
    if (Channels(again) != Channels(doc))
        Fuzz::Fail("native_document", "channels changed");
    if (CloneSources(again) != CloneSources(doc))
        Fuzz::Fail("native_document", "clone sources changed");
    if (References(again) != References(doc) || References(doc).find("none") != std::string::npos)
        Fuzz::Fail("native_document", "a reference layer lost its source");
    if (Resources(again) != Resources(doc))
        Fuzz::Fail("native_document", "the resources of other parts changed");
    if (again->dd.present() != doc->dd.present() || again->notes != doc->notes)
        Fuzz::Fail("native_document", "the depth plane or the note changed");
    // Once read, a document writes the same bytes every time.
    CMemoryDataStream rewritten;
    if (write_RIFF(&rewritten, again, true, false) != 0 || rewritten.bytes() != out.bytes())
        Fuzz::Fail("native_document", "a reread document writes other bytes");
    dispose_picture(again);
    dispose_picture(doc);
    return 0;
}
