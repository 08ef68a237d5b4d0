#include "Convert.h"
#include "PluginFloater.h"

#include "Collapse.h"
#include "LayerOperations.h"

#include "BrushEngine/DigitalWet.h"
#include "DataBinding/LayersDataSource/LayersDataSource.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/DocumentLayerBounds.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Layers/Combine/CompositedReads.h"
#include "Source/Layers/Combine/LayerCombine.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/Picture.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Undo/UndoOperations.h"
#include "Source/Workspace/DisplayNames.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include "Platform/FixMath/FixMath.h"

#include <algorithm>
#include <memory>
#include <new>

ConvertHost convert_host;

void InstallConvertHost()
{
    convert_host.pf_to_floater = [](cruiser* item, bool flag)
    { return item->kind == kCruiserPlugin && pf_to_floater(static_cast<cruiser_plugin*>(item), flag); };
    // Commit copies the layer as it is: posing as a pixel layer for the
    // call makes the copy a plain one; the layer going to undo keeps its kind.
    convert_host.commit_wet_layer = [](layer* item)
    {
        const int16_t kind = item->kind;
        item->kind = kCruiserPixels;
        const bool committed = item->Commit();
        // Without an undo entry the committed layer waits for this.
        item->kind = kind;
        release_unrecorded_deletes(nullptr);
        return committed;
    };
}
bool convert_to_floater_undo_going = false;

namespace
{
constexpr int kFloatingMargin = 50;
constexpr uint32_t kEmptyFill = 0xFF000000u;
constexpr uint32_t kOpaqueWhite = 0x00FFFFFFu;
constexpr int kLargestSide = 32767;

// Undo labels of the conversion, by kind.
int16_t ConvertUndoLabel(int16_t kind)
{
    switch (kind)
    {
    case kCruiserGroup:
        return 136;
    case kCruiserShape:
        return 195;
    case kCruiserText:
        return 312;
    default:
        return 284;
    }
}

bool RowOf(const picture* p, int row, int column, int count, uint32_t* out)
{
    IPictureDatabase* db = p->pd.present() ? p->pd.database() : nullptr;
    return db && db->pb_get(int16_t(row - p->origin_v), int16_t(column - p->origin_h), int16_t(count), out);
}

bool PutRowOf(picture* p, int row, int column, int count, const uint32_t* in)
{
    IPictureDatabase* db = p->pd.present() ? p->pd.database() : nullptr;
    return db && db->pb_put(int16_t(row - p->origin_v), int16_t(column - p->origin_h), int16_t(count), in);
}

void AppendLayer(layer* made, std::vector<picture*>& rasters, std::vector<picture*>& temporaries)
{
    if (!made)
        return;
    rasters.push_back(made);
    temporaries.push_back(made);
}
} // namespace

int import_band_rows(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    return std::min(kPictureBandBytes / (4 * width + 4), height);
}

int export_band_rows(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    return std::min(kPictureBandBytes / (4 * width), height);
}

bool picture_import_acceptable(int height, int width)
{
    return height > 1 && width > 1 && height <= kLargestSide && width <= kLargestSide &&
           int64_t(height) * width <= kMaxPictureArea && import_band_rows(width, height) > 0;
}

layer* convert_PICT_to_floater(const DrawnPicture& drawing)
{
    const int height = drawing.height, width = drawing.width;
    if (!picture_import_acceptable(height, width) || !drawing.draw)
        return nullptr;
    // A band of no rows would never advance.
    const int bandRows = import_band_rows(width, height);
    if (bandRows <= 0)
        return nullptr;
    const Rect frame = {0, 0, int16_t(height), int16_t(width)};
    canvas* document = canvas_main_buffer;
    auto* made = static_cast<layer*>(
        make_floating_picture(document, &frame, kEmptyFill, false, kFloatingMargin, kFloatingMargin, true));
    if (!made)
        return nullptr;
    made->origin_h = int16_t(-made->h_margin);
    made->origin_v = int16_t(-made->v_margin);
    std::unique_ptr<uint32_t[]> band(new (std::nothrow) uint32_t[size_t(bandRows) * size_t(width)]);
    if (!band)
    {
        dispose_cruiser(made);
        return nullptr;
    }
    TZkStringUTF8 title;
    GetIndexString(title, 1, kPictureImportProgressItem);
    wk_start(title.GetUTF8());
    for (int top = 0; top < height; top += bandRows)
    {
        const int rows = std::min(bandRows, height - top);
        std::fill(band.get(), band.get() + size_t(rows) * size_t(width), kOpaqueWhite);
        drawing.draw(top, rows, band.get());
        for (int r = 0; r < rows; ++r)
            PutRowOf(made, top + r, 0, width, band.get() + size_t(r) * size_t(width));
        const bool saved = block_abort;
        block_abort = true;
        wk_fraction(FixRatio(int16_t(std::min(top + rows, 32767)), int16_t(height)), false);
        block_abort = saved;
    }
    wk_done();
    made->transparency_inverted = 0;
    made->transparency_masked = 0;
    made->opacity = 0xFFFF;
    made->composite_method = 0;
    made->image_flag = 0;
    made->image_word = 0;
    made->bounds = frame;
    GetIndexString(made->name, 1, kPictureLayerNameItem);
    return made;
}

bool convert_floater_to_PICT(layer* item, uint32_t paper, LayerPicture& out)
{
    if (!item)
        return false;
    recompute_mask_bounds(item, false);
    const Rect b = item->bounds;
    const int height = b.bottom - b.top, width = b.right - b.left;
    if (height <= 0 || width <= 0 || width > kLargestSide || height > kLargestSide)
        return false;
    if (export_band_rows(width, height) <= 0)
        return false;
    std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[size_t(width)]);
    if (!row)
        return false;
    try
    {
        out.pixels.assign(size_t(height) * size_t(width), paper & 0x00FFFFFFu);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    out.height = height;
    out.width = width;
    const uint8_t savedMaskUsed = item->mask_used;
    item->mask_used = 0;
    float_combine_setup(item, false, false);
    item->mask_used = savedMaskUsed;
    RIPCombineProc proc = IRIP::GetFloatCombineProc();
    for (int y = 0; y < height; ++y)
    {
        if (!RowOf(item, b.top + y, b.left, width, row.get()))
            continue;
        IRIP::SetCombineCoordinates(b.left, b.top + y);
        proc(out.pixels.data() + size_t(y) * size_t(width), row.get(), int16_t(width));
    }
    return true;
}

void convert_to_floater_proc(cruiser* item)
{
    if (!item)
        return;
    canvas* document = canvas_main_buffer;
    const int16_t kind = item->kind;
    if (kind != kCruiserGroup && kind != kCruiserShape && kind != kCruiserPlugin &&
        kind != kCruiserWaterColor && kind != kCruiserLiquidInk && kind != kCruiserText)
        return;
    if (!convert_to_floater_undo_going && document)
        convert_to_floater_undo_going = init_operations_undo(ConvertUndoLabel(kind), document);
    bool ok = true;
    switch (kind)
    {
    case kCruiserGroup:
    {
        LayerOperations::CollapseGroup operation(document, static_cast<cruiser_group*>(item), 0, 0, true,
                                                 0xFFFF, true);
        TavrinLayersDataSource().PerformOperation(operation);
        return;
    }
    case kCruiserShape:
    {
        auto* s = static_cast<shape*>(item);
        const bool stroked = (s->flags & kCruiserHasStroke) && s->stroke_width > 0;
        if (s->last_point <= 1 || (!(s->flags & kCruiserHasFill) && !stroked))
            return;
        ok = convert_host.shape_to_floater && convert_host.shape_to_floater(item);
        break;
    }
    case kCruiserPlugin:
        ok = convert_host.pf_to_floater && convert_host.pf_to_floater(item, true);
        break;
    case kCruiserWaterColor:
    case kCruiserLiquidInk:
        ok = convert_host.commit_wet_layer && convert_host.commit_wet_layer(static_cast<layer*>(item));
        break;
    case kCruiserText:
        if (convert_host.convert_text_to_layers)
            convert_host.convert_text_to_layers(item, false);
        return;
    }
    if (!ok)
        stop_alert(kConvertFailedAlert);
}

namespace
{
void ConvertSelected()
{
    canvas* document = canvas_main_buffer;
    // The items are gathered first: converting replaces them in the tree.
    std::vector<cruiser*> chosen;
    for (queue* q = document->members.next; q != &document->members; q = q->next)
    {
        cruiser* c = queue_cruiser(q);
        const bool pixelHolder = c->kind == kCruiserPixels && c->is_container();
        if (pixelHolder && c->selected)
        {
            // The layer first, then every floating item it holds.
            chosen.push_back(c);
            fasf_group(
                c->as_group(), [&](cruiser* m) { chosen.push_back(m); }, true);
        }
        else if ((c->kind == kCruiserGroup && c->open) || pixelHolder)
            fasf_group(
                c->as_group(), [&](cruiser* m) { chosen.push_back(m); }, false);
        else if (c->selected)
            chosen.push_back(c);
    }
    for (cruiser* c : chosen)
        convert_to_floater_proc(c);
}
} // namespace

void convert_to_floater()
{
    canvas* document = canvas_main_buffer;
    if (!document || !document->selected_cruiser ||
        document->selected_cruiser == static_cast<cruiser*>(document))
        return;
    convert_to_floater_undo_going = false;
    ConvertSelected();
    if (convert_to_floater_undo_going)
        done_with_undo(document);
    document->layers_changed = true;
    rec_token(kConvertToFloaterToken);
    if (convert_host.redo_floating_picture)
        convert_host.redo_floating_picture();
}

bool proc_convert_to_floater(short mode, session_channel* channel, token_header*, char**, bool)
{
    switch (mode)
    {
    case 0:
        register_keyword("convert_to_floater", proc_convert_to_floater);
        register_token(kConvertToFloaterToken, proc_convert_to_floater, 2);
        return true;
    case 1:
    {
        token_header h{kConvertToFloaterToken, 0, 8};
        token_put_inner(channel, &h, sizeof h, kFieldHeader);
        return true;
    }
    case 2:
        script_output("convert_to_floater\n");
        return true;
    case 3:
        convert_to_floater();
        return true;
    default:
        return true;
    }
}

namespace
{
constexpr int kTileSide = 240;

int TilesFor(int pixels)
{
    return (pixels + kTileSide - 1) / kTileSide;
}
} // namespace

void convert_layer_to_floater(layer* item)
{
    if (!item || !item->pd.present())
        return;
    recompute_mask_bounds(item, false);
    const Rect b = item->bounds;
    const int bw = b.right - b.left, bh = b.bottom - b.top;
    const int hm = b.left - item->origin_h, vm = b.top - item->origin_v;
    if (bw <= 0 || bh <= 0 || hm < 0 || vm < 0 || hm + bw > item->width || vm + bh > item->height)
        return;
    std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[size_t(std::max(item->width, item->height))]);
    if (!row)
        return;
    picture_database picture::*const planes[] = {&picture::pd, &picture::dd, &picture::fd, &picture::td};
    for (auto plane : planes)
    {
        if (!(item->*plane).present())
            continue;
        IPictureDatabase* db = (item->*plane).database();
        const uint32_t fill = db->fillValue;
        if (vm > 0)
        {
            for (int r = 0; r < bh; ++r)
                if (db->pb_get(int16_t(r + vm), 0, item->width, row.get()))
                    db->pb_put(int16_t(r), 0, item->width, row.get());
            std::fill(row.get(), row.get() + item->width, fill);
            for (int r = bh; r < bh + vm; ++r)
                db->pb_put(int16_t(r), 0, item->width, row.get());
        }
        if (hm > 0)
        {
            for (int r = 0; r < bh; ++r)
            {
                if (!db->pb_get(int16_t(r), int16_t(hm), int16_t(bw), row.get()))
                    continue;
                std::fill(row.get() + bw, row.get() + bw + hm, fill);
                db->pb_put(int16_t(r), 0, int16_t(bw + hm), row.get());
            }
        }
        const int dropAcross = db->tilesAcross - TilesFor(bw), dropDown = db->tilesDown - TilesFor(bh);
        if (dropAcross > 0 || dropDown > 0)
            db->resize_database(0, 0, int16_t(-std::max(dropDown, 0)), int16_t(-std::max(dropAcross, 0)));
    }
    item->floating = 0;
    item->h_margin = 0;
    item->v_margin = 0;
    item->width = int16_t(bw);
    item->height = int16_t(bh);
    item->origin_h = b.left;
    item->origin_v = b.top;
}

bool rasterize_layers_list(const std::vector<cruiser*>& layers, std::vector<picture*>& rasters,
                           std::vector<picture*>& temporaries)
{
    const size_t before = rasters.size();
    for (cruiser* c : layers)
    {
        if (!c)
            continue;
        switch (c->kind)
        {
        case kCruiserPixels:
        case kCruiserPlugin:
        case kCruiserWaterColor:
        case kCruiserLiquidInk:
            rasters.push_back(static_cast<layer*>(c));
            break;
        case kCruiserText:
        {
            layer* first = nullptr;
            layer* second = nullptr;
            bool order = false;
            if (collapse_host.rasterize_text &&
                collapse_host.rasterize_text(static_cast<text_cruiser*>(c), &first, &second, &order))
            {
                AppendLayer(first, rasters, temporaries);
                AppendLayer(second, rasters, temporaries);
            }
            break;
        }
        case kCruiserShape:
        {
            layer* fill = nullptr;
            layer* stroke = nullptr;
            if (composite_host.rasterize_shape_into_floaters &&
                composite_host.rasterize_shape_into_floaters(static_cast<shape*>(c), &fill, &stroke))
            {
                AppendLayer(fill, rasters, temporaries);
                AppendLayer(stroke, rasters, temporaries);
            }
            break;
        }
        default:
            break;
        }
    }
    return rasters.size() > before;
}

picture* merge_alpha_channels(canvas*, const std::vector<picture*>& rasters)
{
    if (rasters.empty() || !rasters.front())
        return nullptr;
    Rect all = rasters.front()->bounds;
    for (picture* p : rasters)
    {
        if (!p)
            continue;
        all = Rect{std::min(all.top, p->bounds.top), std::min(all.left, p->bounds.left),
                   std::max(all.bottom, p->bounds.bottom), std::max(all.right, p->bounds.right)};
    }
    const int height = all.bottom - all.top, width = all.right - all.left;
    if (height <= 0 || width <= 0)
        return nullptr;
    picture* scrap = make_picture_scrap(int16_t(height), int16_t(width), kEmptyFill, false);
    if (!scrap)
        return nullptr;
    scrap->origin_h = all.left;
    scrap->origin_v = all.top;
    std::unique_ptr<uint32_t[]> rows(new (std::nothrow) uint32_t[size_t(width) * 3]);
    if (!rows)
    {
        dispose_cruiser(scrap);
        return nullptr;
    }
    uint32_t* src = rows.get();
    uint32_t* dst = src + width;
    uint32_t* wet = dst + width;
    for (picture* p : rasters)
    {
        auto* l = dynamic_cast<layer*>(p);
        if (!l)
            continue;
        const Rect b = l->bounds;
        const int count = b.right - b.left;
        if (count <= 0)
            continue;
        const bool wetPaint = l->digital_wet && l->fd.present() && !l->digital_wet->AllDry();
        for (int y = b.top; y < b.bottom; ++y)
        {
            if (!RowOf(l, y, b.left, count, src))
                continue;
            if (wetPaint && l->fd.database()->pb_get(int16_t(y - l->origin_v), int16_t(b.left - l->origin_h),
                                                     int16_t(count), wet))
            {
                if (l->is_canvas)
                    DigitalWet::ApplyWetPaint(src, wet, count, global_wet_fringe);
                else
                    DigitalWet::ApplyWetPaintLayer(src, wet, count, global_wet_fringe);
            }
            if (!RowOf(scrap, y, b.left, count, dst))
                continue;
            collapse_scan(src, dst, int16_t(count), l->transparency_masked, l->transparency_inverted,
                          l->opacity, false, true);
            PutRowOf(scrap, y, b.left, count, dst);
        }
    }
    scrap->bounds = all;
    return scrap;
}
