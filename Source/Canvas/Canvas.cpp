#include "Canvas.h"

#include "ActiveLayer.h"
#include "CanvasHost.h"
#include "GhostInfo.h"
#include "UndoQueues.h"

#include "Source/Cloning/AutoPainting.h"
#include "Source/ColorManagement/ColorManagement.h"
#include "Source/Contents/ContentItems.h"
#include "Source/DocumentDialogs/FileType.h"
#include "Source/Layers/LayerListTraversal.h"
#include "Source/Layers/OwnedPart.h"
#include "Source/Picture/SelectionWrites.h"
#include "Source/Selection/SelectionEdges.h"
#include "Source/Thumbnails/Monitors.h"
#include "Source/Thumbnails/Thumbnails.h"

#include "UXUtility/NativePicture.h"

#include "Platform/Memory/Memory.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

canvas* canvas_main_buffer = nullptr;
canvas*& canvas::main_buffer = canvas_main_buffer;
CanvasHost canvas_host;

namespace
{
// Writes through the selection (picture module, below) obey the current document's.
[[maybe_unused]] const bool selection_document_installed = (
    SelectionDocument::find = [] { return static_cast<picture*>(canvas_main_buffer); }, true);
} // namespace

using Halvane::Tavrin::Utility::NativePicture;

namespace
{
cruiser_group* CurrentDocument()
{
    return canvas::main_buffer;
}

// The Layers panel's item type of a layer: 0 none, 8 a reference layer, 9 a
// floating item held in a pixel layer's own list, otherwise its kind.
int32_t PanelTypeOf(canvas* document, cruiser* item)
{
    if (!item)
        return 0;
    if (item->kind == kCruiserPixels)
        if (auto* pixels = dynamic_cast<layer*>(item); pixels && pixels->ref_kind > 0)
            return 8;
    if (is_floating_item(document, item))
        return 9;
    return item->kind;
}

template <class Part> void ReleaseQueue(queue& list)
{
    while (!emptyqueue(&list))
    {
        queue* element = list.next;
        remqueue(element);
        OwnedPartRelease<Part>::Run(reinterpret_cast<Part*>(element));
    }
}
} // namespace

bool CChangesBool::m_MainLoopChange = false;
bool CChangesBool::m_WasTracking = false;

CChangesBool& CChangesBool::operator=(bool changed)
{
    value = changed;
    if (changed)
        m_MainLoopChange = true;
    if (changed && owner)
    {
        if (owner->thumbnails)
            owner->thumbnails->Dirty(owner);
        if (canvas_host.document_changed)
            canvas_host.document_changed(owner);
    }
    return *this;
}

canvas::canvas(bool color_managed)
{
    // The guide defaults are the members' own; the three vanishing points
    // start cleared.
    clone_source_prefs = CloneSourcePrefs();
    auto_painting_settings = AutoPainting::instance()->CreateAutoPaintingSettings();

    initqueue(&undo_queue);
    initqueue(&redo_queue);
    transforms.Init(picture_anchor, window_anchor, view_scale, view_rotation_matrix);

    file_type = new (std::nothrow) TvrnFileType();
    initqueue(&mosaic_tiles);
    initqueue(&mosaic_attributes);
    initqueue(&masks);
    initqueue(&selection_edges);
    initqueue(&mask_outline);

    if (color_managed)
        cm_document = createNewCMDocument();

    undo_stack = &undo_queue;
    redo_stack = &redo_queue;
    meta_undo = nullptr;
    meta_undo_depth = 0;

    if (!layer_list_host.current_document)
        layer_list_host.current_document = CurrentDocument;
}

canvas::~canvas()
{
    delete auto_painting_settings;
    auto_painting_settings = nullptr;
    if (main_drawing_picture == this)
        main_drawing_picture = nullptr;
    // Cloning may read this document's hidden clone-source picture, which
    // goes with it.
    if (clone_source && clone_source == clone_source_picture)
        clone_source = nullptr;

    if (made)
    {
        for (CloneSourceImage* image : clone_source_images)
            OwnedPartRelease<CloneSourceImage>::Run(image);
        clone_source_images.clear();
        dispose_picture(clone_source_picture);
        clone_source_picture = nullptr;
        OwnedPartRelease<CEmap>::Run(impasto_emap);
        impasto_emap = nullptr;
        destroy_ghost_info(this);
        OwnedPartRelease<struct wand_info>::Run(wand_info);
        wand_info = nullptr;
        OwnedPartRelease<struct crop_info>::Run(crop_info);
        crop_info = nullptr;
        release_undo_queues(this);
        ReleaseQueue<mosaic_tile>(mosaic_tiles);
        ReleaseQueue<::mosaic_attributes>(mosaic_attributes);
        ReleaseQueue<selection_edge>(selection_edges);
        delete thumbnails;
        thumbnails = nullptr;
        OwnedPartRelease<struct frisket_backup>::Run(frisket_backup);
        frisket_backup = nullptr;
        delete file_type;
        file_type = nullptr;
        delete paper;
        paper = nullptr;
    }
    else
    {
        // Not made by the factory: still nothing of ours may outlive us.
        destroy_ghost_info(this);
        release_undo_queues(this);
        delete thumbnails;
        delete file_type;
        delete paper;
    }

    delete cm_document;
    cm_document = nullptr;
    if (guides)
        // Each guide is a NewPtr block with its link first.
        for (queue& head : guides->guides)
            while (!emptyqueue(&head))
            {
                queue* q = head.next;
                remqueue(q);
                DisposePtr(reinterpret_cast<Ptr>(q));
            }
    DisposePtr(reinterpret_cast<Ptr>(guides));
    guides = nullptr;
    DisposePtr(reinterpret_cast<Ptr>(guide_prefs));
    guide_prefs = nullptr;

    doc_window = nullptr;
    if (clone_reference_owner && clone_reference_owner->clone_reference == this)
        clone_reference_owner->clone_reference = nullptr;
    if (clone_reference && clone_reference->clone_reference_owner == this)
        clone_reference->clone_reference_owner = nullptr;
    clone_reference = clone_reference_owner = nullptr;

    if (canvas_main_buffer == this)
        canvas_main_buffer = nullptr;
    cleanup_edges(this);
    do_selection_none(this);
    // Channel entries are layer objects of their own.
    while (!emptyqueue(&masks))
    {
        queue* entry = masks.next;
        remqueue(entry);
        delete static_cast<base_cruiser*>(entry);
    }
}

void canvas::Dispose()
{
    // Everything the Layers panel's clear needs is taken before the picture
    // part lets go: it may destroy this canvas.
    void (*clear_panel)() = canvas_host.layers_panel_clear;
    picture::Dispose();
    if (clear_panel)
        clear_panel();
}

void canvas::set_selected_cruiser(cruiser* layer_object)
{
    selected_cruiser = layer_object;
    selected_cruiser_type = PanelTypeOf(this, layer_object);
}

TZkStringUTF8 canvas::getFullPathPOSIX() const
{
    TZkStringUTF8 full(folder_path);
    full += file_name;
    return full;
}

void canvas::setPathPOSIX(const TZkStringUTF8& path)
{
    folder_path = path;
    if (folder_path.Length() < 2)
        folder_path.Empty();
    else if (!folder_path.IsCharAt(folder_path.Length() - 1, '/'))
        folder_path += '/';
}

void canvas::setFullPathPOSIX(const TZkStringUTF8& path)
{
    setPathPOSIX(path.GetPathFromPathName());
    file_name = path.GetFileNameFromPathName();
}

TZkStringUTF8 canvas::getFrame() const
{
    int16_t frame[4] = {0, 0, 0, 0};
    if (!doc_window || !canvas_host.window_get_frame || !canvas_host.window_get_frame(doc_window, frame))
        return TZkStringUTF8("0,0,0,0");
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d %d", frame[0], frame[1], int(int16_t(frame[0] + frame[2])),
                  int(int16_t(frame[1] + frame[3])));
    return TZkStringUTF8(text);
}

Rect canvas::setFrame(const TZkStringUTF8& frame)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    if (std::sscanf(frame.GetUTF8(), "%d %d %d %d", &left, &top, &right, &bottom) < 4)
        return Rect{0, 0, 0, 0};
    Rect r{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
    Monitors::instance().ensureVisible(r, false);
    if (doc_window)
    {
        if (r.left < r.right && r.top < r.bottom && canvas_host.window_set_frame)
        {
            const int16_t bounds[4] = {r.left, r.top, int16_t(r.right - r.left), int16_t(r.bottom - r.top)};
            canvas_host.window_set_frame(doc_window, bounds);
        }
    }
    else
        r.top = int16_t(r.top + window_top_structure_height);
    return r;
}

canvas* canvas::duplicate()
{
    return canvas_host.native_round_trip ? canvas_host.native_round_trip(this) : nullptr;
}

canvas* canvas::getPreview(int size)
{
    if (!canvas_host.canvas_preview)
        return nullptr;
    canvas* preview = canvas_host.canvas_preview(size, this);
    if (!preview || !preview->cm_document || !preview->cm_document->embedProfile())
        return preview;
    ICMProfile* profile = createICMProfile();
    if (!profile)
        return preview;
    CMSManager& manager = CMSManager::instance();
    TZkStringUTF8 key;
    for (const auto& [known_key, name] : manager.profiles())
        if (TZkStringUTF8(name) == manager.getDefaultRGBProfile())
        {
            key = TZkStringUTF8(known_key);
            break;
        }
    profile->init(key);
    preview->ConvertToProfile(profile, getCurrentCMMSignature(), getRenderingIntent(), false);
    profile->release();
    return preview;
}

bool canvas::ReadCompositeRow(int16_t row, int16_t column, int16_t count, uint32_t* out)
{
    if (canvas_host.read_composited)
        return canvas_host.read_composited(this, row, column, count, out);
    // Without layers the composite is the document's own pixels.
    IPictureDatabase* own = pd.database();
    return emptyqueue(&members) && own && own->valid && own->pb_get(row, column, count, out);
}

void canvas::setPaperFrom(const Halvane::Tavrin::Content::Paper& item)
{
    if (!paper)
        paper = new (std::nothrow) Halvane::Tavrin::Content::Paper();
    if (!paper)
        return;
    *paper = item;
    paper_id = item.GetUniqueId();
}

void canvas::setFlowMapFrom(const Halvane::Tavrin::Content::FlowMap& item)
{
    flow_map_id = item.GetUniqueId();
}

NativePicture* canvas::CreateNativePicture(int w, int h)
{
    if (w <= 0 || h <= 0 || width <= 0 || height <= 0)
        return nullptr;
    const int columns = std::min(w, int(width)), rows = std::min(h, int(height));
    const int left = (width - columns) / 2, top = (height - rows) / 2;
    std::unique_ptr<uint32_t[]> block(new (std::nothrow) uint32_t[size_t(columns) * rows]);
    if (!block)
        return nullptr;
    for (int row = 0; row < rows; ++row)
        if (!ReadCompositeRow(int16_t(top + row), int16_t(left), int16_t(columns),
                              block.get() + size_t(row) * columns))
            return nullptr;
    return NativePicture::Load(reinterpret_cast<const unsigned char*>(block.get()),
                               size_t(columns) * rows * 4, columns, rows, columns, false, false, false);
}

NativePicture* canvas::makeIconFromSelection(int w, int h)
{
    canvas* doc = main_buffer;
    Rect bounds;
    if (!doc || w <= 0 || h <= 0 || !canvas_host.selection_bounds || !canvas_host.load_averaged_pixel ||
        !canvas_host.selection_bounds(doc, bounds))
        return nullptr;
    // Steps in 16.16.
    const int64_t vstep = (int64_t(bounds.bottom - bounds.top) << 16) / h;
    const int64_t hstep = (int64_t(bounds.right - bounds.left) << 16) / w;
    std::unique_ptr<uint32_t[]> block(new (std::nothrow) uint32_t[size_t(w) * h]);
    if (!block)
        return nullptr;
    for (int i = 0; i < h; ++i)
    {
        const int16_t row = int16_t(bounds.top + ((int64_t(i) * vstep + 0x8000) >> 16));
        for (int j = 0; j < w; ++j)
        {
            const int16_t column = int16_t(bounds.left + ((int64_t(j) * hstep + 0x8000) >> 16));
            block[size_t(i) * w + j] = canvas_host.load_averaged_pixel(doc, row, column, int32_t(vstep / 3));
        }
    }
    return NativePicture::Load(reinterpret_cast<const unsigned char*>(block.get()), size_t(w) * h * 4, w, h,
                               w, false, false, false);
}

IPictureDatabase* qt_get_main_pd()
{
    return canvas::main_buffer ? canvas::main_buffer->pd.database() : nullptr;
}

void qt_set_frame_stack(multiframe_file* stack)
{
    canvas* doc = canvas::main_buffer;
    if (!doc || !stack)
        return;
    doc->has_file = true;
    doc->frame_stack = stack;
    if (canvas_host.open_frame_stack)
        canvas_host.open_frame_stack(stack, doc);
}

void dispose_undo_stack_entry(base_undo_stack_entry* entry)
{
    delete entry;
}

void dispose_redo_stack_entry(base_undo_stack_entry* entry)
{
    delete entry;
}

void release_undo_queues(canvas* document)
{
    if (!document)
        return;
    // Oldest first: the newest entry is the first reached from the head.
    while (!emptyqueue(&document->undo_queue))
    {
        queue* oldest = document->undo_queue.prev;
        remqueue(oldest);
        dispose_undo_stack_entry(undo_entry_of(oldest));
    }
    while (!emptyqueue(&document->redo_queue))
    {
        queue* oldest = document->redo_queue.prev;
        remqueue(oldest);
        dispose_redo_stack_entry(undo_entry_of(oldest));
    }
}
