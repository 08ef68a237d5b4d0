#include "MakePicture.h"

#include "ActiveLayer.h"
#include "Canvas.h"
#include "CanvasHost.h"
#include "ColorConversion.h"
#include "DocumentChannels.h"

#include "Source/Layers/OwnedPart.h"
#include "Source/Picture/PictureUtilities.h"

#include "Source/Picture/ThreadBuffers.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/Selection/SelectionEdges.h"
#include "Source/Startup/Preferences.h"
#include "Source/Thumbnails/Cursor.h"
#include "Source/Thumbnails/Thumbnails.h"
#include "Source/WetLayers/Impasto.h"

#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include "Platform/Memory/Memory.h"

#include <new>

canvas* make_picture(int16_t height, int16_t width, const TZkStringUTF8& path, uint32_t fill, bool busy,
                     bool flag)
{
    picture_database none;
    canvas* made = make_picture_givendb(height, width, path, none, fill, busy, flag);
    none.release();
    return made;
}

canvas* make_picture_givendb(int16_t height, int16_t width, const TZkStringUTF8& path,
                             const picture_database& database, uint32_t fill, bool busy, bool flag)
{
    if (height < 1 || height > kMaxPictureSide || width < 1 || width > kMaxPictureSide)
        return nullptr;
    // On success the cursor stays busy for the caller to restore.
    if (busy)
        CCursor::set_cursor(CCursor::kBusy);
    auto fail = [busy](canvas* half_made)
    {
        if (half_made)
            dispose_cruiser(half_made);
        if (busy)
            CCursor::set_cursor(CCursor::kRestore);
        return nullptr;
    };
    auto* made = new (std::nothrow) canvas(flag);
    if (!made)
        return fail(nullptr);
    made->doc_window = nullptr;
    made->height = height;
    made->width = width;
    made->bounds.bottom = int16_t(made->bounds.top + height);
    made->bounds.right = int16_t(made->bounds.left + width);
    made->next_mask_number = 1;

    if (database.database() && database.database()->valid)
        made->pd = database;
    else
    {
        IPictureDatabase* pixels =
            RIP_instance()->CreatePictureDatabase(width, height, fill, tile_data_pixels, 0, 0);
        if (!pixels || !pixels->valid || !made->pd.adopt(pixels, made))
        {
            if (pixels && !pixels->valid)
                end_picture_database(pixels);
            return fail(made);
        }
    }

    made->is_canvas = 1;
    // The view: 100 %, unrotated, the picture's centre at window (200, 200).
    made->view_scale = 0x10000;
    made->window_clip_rect = {100, 100, 300, 300};
    made->window_anchor[0] = made->window_anchor[1] = 200 << 16;
    made->picture_anchor[0] = (int32_t(width) << 16) / 2;
    made->picture_anchor[1] = (int32_t(height) << 16) / 2;
    const int32_t identity[4] = {0x10000, 0, 0, 0x10000};
    for (int i = 0; i < 4; ++i)
        made->view_rotation_matrix[i] = identity[i];
    made->transforms.Init(made->picture_anchor, made->window_anchor, made->view_scale,
                          made->view_rotation_matrix);

    made->name = path.GetFileNameFromPathName();
    made->setFileName(made->name);
    made->setPathPOSIX(path.GetPathFromPathName());
    made->selected = 1;
    made->set_selected_cruiser(nullptr);

    made->header_words[0] = 256;
    made->header_words[1] = 7;
    made->resolution = 72.0f;
    made->width_unit = made->height_unit = prefs.units;
    made->resolution_unit = 1;
    made->selection_item_mask_flags = 0;

    made->guide_prefs = reinterpret_cast<ruler_record*>(NewPtrClear(sizeof(ruler_record)));
    made->guides = reinterpret_cast<guide_record*>(NewPtrClear(sizeof(guide_record)));
    if (!made->guide_prefs || !made->guides)
        return fail(made);
    made->guide_prefs->unit = 2;
    initqueue(&made->guides->guides[0]);
    initqueue(&made->guides->guides[1]);
    init_edges(made);
    make_first_channel(made);
    made->thumbnails = CreateThumbnailContainer();
    made->selection_backup = nullptr;
    // Made by the first document, grown when the thread count rose; a
    // document is made whether or not they could all be had (their users
    // find none and do without).
    make_per_thread_buffers();
    made->made = 1;
    made->symmetry.ResetData(height, width);
    return made;
}

namespace
{
template <class Release> void Drain(queue& list, Release release)
{
    while (!emptyqueue(&list))
    {
        queue* element = list.next;
        remqueue(element);
        release(element);
    }
}
} // namespace

canvas* revert_picture(int16_t height, int16_t width, bool full)
{
    canvas* doc = canvas_main_buffer;
    if (!doc || height < 1 || height > kMaxPictureSide || width < 1 || width > kMaxPictureSide)
        return nullptr;
    release_undo_queues(doc);

    const bool resized = height != doc->height || width != doc->width;
    if (full || resized)
    {
        doc->paths_active = 0;
        Drain(doc->selection_paths,
              [](queue* q) { OwnedPartRelease<frisket>::Run(reinterpret_cast<frisket*>(q)); });
        free_annotations(doc);
        set_floating_picture(doc, nullptr, true, true);
        Drain(doc->members, [](queue* q) { dispose_cruiser(queue_cruiser(q)); });
        // Even when the active tool kept its layer current, that layer is gone.
        doc->set_selected_cruiser(nullptr);
        Drain(doc->channels, [](queue* q) { delete static_cast<base_cruiser*>(q); });
        cleanup_edges(doc);
        do_selection_none(doc);
        cleanup_edges(doc);
    }
    if (resized)
    {
        // On success the cursor stays busy for the caller to restore.
        CCursor::set_cursor(CCursor::kBusy);
        IPictureDatabase* pixels = doc->pd.database();
        const int down = pixels ? (height + 239) / 240 - pixels->tilesDown : 0;
        const int across = pixels ? (width + 239) / 240 - pixels->tilesAcross : 0;
        if (!pixels || !pixels->valid ||
            ((down || across) && !pixels->resize_database(0, 0, short(down), short(across))))
        {
            CCursor::set_cursor(CCursor::kRestore);
            stop_alert(kRevertResizeFailedAlert);
            return nullptr;
        }
        doc->height = height;
        doc->width = width;
        doc->bounds.bottom = int16_t(doc->bounds.top + height);
        doc->bounds.right = int16_t(doc->bounds.left + width);
        if (doc->dd.database())
        {
            // A fresh plane of the new size; the document does without
            // depth when it cannot be had.
            doc->dd.release();
            create_impasto_db(doc);
        }
        // The view's transforms and extent follow the new size.
        if (canvas_host.zoom_window)
            if (EditArea* area = doc->GetEditArea())
                canvas_host.zoom_window(doc->view_scale, area, 0);
    }
    if (full || resized)
    {
        doc->next_mask_number = 1;
        Drain(doc->masks, [](queue* q) { delete static_cast<base_cruiser*>(q); });
        init_edges(doc);
        make_first_channel(doc);
    }
    return doc;
}

void inval_picture_rect(canvas* document, const Rect* r)
{
    if (!document)
        document = canvas_main_buffer;
    if (!document)
        return;
    if (canvas_host.inval_back)
    {
        canvas_host.inval_back(document, nullptr, r, true, true);
        return;
    }
    // No lens layers can be there: the area grown as the lens pass grows it.
    const Rect area = r ? *r : Rect{0, 0, document->height, document->width};
    constexpr int kGrow = 4;
    document->Invalidate(Rect{int16_t(area.top - kGrow), int16_t(area.left - kGrow),
                              int16_t(area.bottom + kGrow), int16_t(area.right + kGrow)});
}

void gray_border(picture* p)
{
    if (!p)
        return;
    if (IPictureDatabase* pixels = p->pd.database())
        pixels->FillExtraData(p->width, p->height, window_background_color | 0xFF000000u);
}
