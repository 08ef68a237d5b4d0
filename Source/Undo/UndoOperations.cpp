// Openers, saves and the commands on the current document.
#include "UndoOperations.h"
#include "UndoRecords.h"
#include "LayerRestore.h"

#include "Source/Canvas/ActiveLayer.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Selection/GroupMoves.h"
#include "Source/Channels/Channels.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Channels/SelectionLoad.h"
#include "Source/Canvas/CloneSources.h"
#include "Source/Cloning/AutoPainting.h"
#include "Source/Paths/Frisket.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Tools/ToolSelector.h"
#include "Source/Workspace/DisplayNames.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/SharedNames.h"
#include "Platform/Events/Ticks.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/ITileManager.h"
#include "UXUtility/StringTable.h"

#include <algorithm>
#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

using Halvane::Tavrin::DataBinding::DataSource;
namespace DataSourceNames = Halvane::Tavrin::DataBinding::DataSourceNames;

namespace
{
constexpr int kUndoTileSide = 240;
// The operation of removing the selection (token "sel_none").
constexpr int16_t kSelectNoneOperation = 30;
// A channel stores four 8-bit values in each 32-bit cell.
constexpr int kChannelTileColumns = 4 * kUndoTileSide;

// Made on first use: the shared names are objects of another file, which a
// static initialiser here might read before they exist.
DataSource<bool>& UndoState()
{
    static DataSource<bool> source{DataSourceNames::kEnableUndoSource, false};
    return source;
}

DataSource<bool>& RedoState()
{
    static DataSource<bool> source{DataSourceNames::kEnableRedoSource, false};
    return source;
}

canvas* DocumentOr(canvas* document)
{
    return document ? document : canvas_main_buffer;
}

undo_stack_entry* AsEntry(queue* node)
{
    base_undo_stack_entry* e = undo_entry_of(node);
    return e && e->entry_type == 0 ? static_cast<undo_stack_entry*>(e) : nullptr;
}

// Prologue steps b to d: a new operation starts, the previous one's entry
// closes. The current stack's newest entry closes too, so that inside a
// meta undo an opener that refuses leaves no earlier member open.
// Operations that work on a pending floating selection, which their opener
// therefore leaves in place.
bool KeepsFloatingSelection(int16_t operation)
{
    switch (operation)
    {
    case 31:
    case 32:
    case 33:
    case 49:
    case 89:
    case 91:
    case 94:
    case 95:
    case 150:
    case 283:
    case 329:
    case 330:
    case 331:
        return true;
    default:
        return false;
    }
}

// A floating selection held in a pixel layer is merged into that layer
// before another operation opens its entry.
void DropPendingFloatingSelection(canvas* document, int16_t operation)
{
    cruiser* item = document->selected_cruiser;
    if (KeepsFloatingSelection(operation) || !item || item->is_canvas)
        return;
    if (auto* l = dynamic_cast<layer*>(item); l && l->kind == kCruiserPixels && l->ref_kind > 0)
        return;
    if (is_floating_item(document, item))
        drop_floating_item(document, item);
}

void Prologue(canvas* document)
{
    undo_errors_in_operation = 0;
    if (canvas* current = canvas_main_buffer; current && !emptyqueue(&current->undo_queue))
        undo_entry_of(current->undo_queue.next)->done_with_undo();
    if (document)
    {
        queue* stack = document->get_undo_stack();
        if (!emptyqueue(stack))
            undo_entry_of(stack->next)->done_with_undo();
        if (document != canvas_main_buffer && !emptyqueue(&document->undo_queue))
            undo_entry_of(document->undo_queue.next)->done_with_undo();
    }
}

void CleanQueues(canvas* document)
{
    if (document->meta_undo_depth <= 0)
    {
        document->clean_redo_stack();
        document->clean_undo_stack();
    }
}

bool TempFileOpen()
{
    IRIP* rip = RIP_instance();
    ITileManager* manager = rip ? rip->GetTileManager() : nullptr;
    return manager && manager->GetTempFileOpen();
}

// Channel kinds of a mask entry.
constexpr int16_t kDocumentChannel = 2;
constexpr int16_t kLayerChannel = 3;
constexpr int16_t kLayerMaskChannel = 4;

bool CleanupFor(int16_t operation)
{
    // Auto playback and a transform commit always copy.
    return operation != 72 && operation != 185 && TempFileOpen();
}

// slot := a new database of the given size in the form of model.
bool MakeSlot(picture_database& slot, IPictureDatabase* model, int16_t width, int16_t height, picture* owner)
{
    slot.release();
    IRIP* rip = RIP_instance();
    if (!rip || !model || width <= 0 || height <= 0)
        return false;
    IPictureDatabase* made = rip->CreatePictureDatabase(width, height, model);
    if (!made)
        return false;
    return slot.adopt(made, owner);
}

bool LiveDb(const picture_database& handle)
{
    return handle.database() && handle.database()->valid;
}

// slot := a new empty database of the given size and tile data type.
bool MakeTypedSlot(picture_database& slot, tile_data_type type, int16_t width, int16_t height, picture* owner)
{
    slot.release();
    IRIP* rip = RIP_instance();
    if (!rip || width <= 0 || height <= 0)
        return false;
    IPictureDatabase* made = rip->CreatePictureDatabase(width, height, 0, type, 0.0, 0.0);
    if (!made)
        return false;
    if (!made->valid)
    {
        made->dispose_database();
        return false;
    }
    return slot.adopt(made, owner);
}

// The watercolour simulation's slots of a layer entry: the three water
// databases for every simulated variant, then the two pigment pairs
// (methods 25 to 29) or the watercolour-oil layer and its two oil pairs
// (method 30, while the simulation has that layer). A slot that cannot be
// made leaves its group unflagged, so nothing half-made is ever exchanged.
void SaveSimulationSlots(undo_stack_entry* e, layer* t, bool mask, bool simulation, canvas* doc)
{
    using hooks = undo_watercolor_hooks;
    e->has_sim_a = e->has_sim_b = e->has_sim_c = 0;
    e->sim_picture = nullptr;
    int dab_type = -1, method = -1;
    if (hooks::brush)
        hooks::brush(&dab_type, &method);
    if (mask || !simulation || !undo_variant_is_simulated(dab_type, method))
        return;
    auto make = [&](int slot, tile_data_type type)
    { return MakeTypedSlot(e->saved_db(slot), type, t->width, t->height, doc); };
    e->has_sim_a = make(5, tile_data_floats) && make(6, tile_data_floats) && make(7, tile_data_floats);
    if (!e->has_sim_a)
    {
        for (int slot = 5; slot <= 7; ++slot)
            e->saved_db(slot).release();
        return;
    }
    if (method <= 29)
    {
        e->has_sim_b = make(8, tile_data_pixels) && make(9, tile_data_floats) && make(10, tile_data_pixels) &&
                       make(11, tile_data_floats);
        if (!e->has_sim_b)
            for (int slot = 8; slot <= 11; ++slot)
                e->saved_db(slot).release();
        return;
    }
    picture* oil = hooks::simulation_layer ? hooks::simulation_layer() : nullptr;
    IPictureDatabase* oil_pixels = oil ? oil->pd.database() : nullptr;
    if (!oil_pixels || !oil_pixels->valid)
        return;
    e->sim_picture = oil;
    e->has_sim_c = MakeSlot(e->saved_db(12), oil_pixels, oil->width, oil->height, doc) &&
                   make(13, tile_data_pixels) && make(14, tile_data_pixels) && make(15, tile_data_pixels) &&
                   make(16, tile_data_pixels);
    if (!e->has_sim_c)
        for (int slot = 12; slot <= 16; ++slot)
            e->saved_db(slot).release();
}

void InitRecordQueues(undo_stack_entry* e)
{
    initqueue(&e->owned_layers);
    initqueue(&e->layer_pairs);
    initqueue(&e->data_swaps);
    initqueue(&e->layer_changes);
    initqueue(&e->shape_data_swaps);
    initqueue(&e->shape_attr_swaps);
    initqueue(&e->mosaic_moves);
    initqueue(&e->mosaic_colours);
}

// Copies (or aliases) the tiles of rows first..last, columns
// firstColumn..lastColumn of live into saved, skipping tiles already saved
// in this entry: a second save must not replace the before-state.
void SaveTiles(IPictureDatabase* live, IPictureDatabase* saved, bool alias, int firstRow, int firstColumn,
               int lastRow, int lastColumn)
{
    if (!live || !saved || !live->valid || !saved->valid)
        return;
    lastRow = std::min<int>(lastRow, std::min(live->tilesDown, saved->tilesDown) - 1);
    lastColumn = std::min<int>(lastColumn, std::min(live->tilesAcross, saved->tilesAcross) - 1);
    for (int r = firstRow; r <= lastRow; ++r)
    {
        int c = firstColumn;
        while (c <= lastColumn)
        {
            if (saved->GetSlot(c, r)->HasFlags(kSlotUndoTouched))
            {
                ++c;
                continue;
            }
            int end = c;
            while (end + 1 <= lastColumn && !saved->GetSlot(end + 1, r)->HasFlags(kSlotUndoTouched))
                ++end;
            if (!live->alias_db(alias, saved, r, c, r, end))
                return; // a tile could not be had: the rest stays unsaved
            c = end + 1;
        }
    }
}

void UpdateStateFor(canvas* document)
{
    (void)document;
    update_undo_redo_state();
}

base_undo_stack_entry* MakeGroup(int16_t operation)
{
    return new (std::nothrow) group_undo_stack_entry(operation);
}

queue* GroupMembers(base_undo_stack_entry* group)
{
    return group && group->entry_type == 1 ? &static_cast<group_undo_stack_entry*>(group)->members : nullptr;
}

void DescribeMembers(base_undo_stack_entry* group, const std::wstring& text)
{
    queue* members = GroupMembers(group);
    if (!members)
        return;
    for (queue* q = members->next; q != members; q = q->next)
        if (undo_stack_entry* e = AsEntry(q))
            e->description = text;
}

std::wstring GroupDescription(int16_t index, const std::wstring& category, const std::wstring& key)
{
    if (index > 0)
    {
        TZkStringUTF8 text;
        GetIndexString(text, 17, index);
        return std::wstring(text);
    }
    auto* table = Halvane::Tavrin::Utility::String::Table::instance();
    return table ? table->getString(category, key) : std::wstring();
}

struct HookInstaller
{
    HookInstaller() { install_undo_hooks(); }
} g_hook_installer;
} // namespace

bool undo_variant_is_simulated(int dab_type, int method)
{
    return (dab_type >= 0 && (dab_type < 4 || dab_type == 27)) && method >= 25 && method <= 30;
}

void install_undo_hooks()
{
    meta_undo_hooks::make_group = MakeGroup;
    meta_undo_hooks::group_members = GroupMembers;
    meta_undo_hooks::describe_members = DescribeMembers;
    meta_undo_hooks::description = GroupDescription;
    meta_undo_hooks::update_state = update_undo_redo_state;
    // Embedding a document in itself flattens it under a checkpoint; its
    // selection is saved first so that the return restores it too.
    clone_source_host.get_undo_checkpoint = [] { return static_cast<void*>(get_undo_checkpoint()); };
    clone_source_host.revert_to_undo_checkpoint = [](void* checkpoint)
    { return revert_to_undo_checkpoint(static_cast<undo_stack_entry*>(checkpoint)); };
    clone_source_host.save_selection_undo = [](canvas* document)
    { save_selection_undo(document, nullptr, kSelectNoneOperation); };
    clone_source_host.dispose_undo_redo = [](canvas* document) { document->dispose_undo_redo(); };
    selection_load_hooks::save_selection_undo = save_selection_undo;
}

// ---- Entry fillers -------------------------------------------------------

bool undo_stack_entry::init_stack_entry(canvas* doc, queue* stack, bool mask, int16_t op, mask_entry* channel)
{
    kind = undo_pixels;
    operation = op;
    open_ticks = TickCount();
    insqueue(stack, this);
    InitRecordQueues(this);
    int width = doc->width, height = doc->height;
    saved_mask = nullptr;
    if (!channel)
        channel = current_mask(doc);
    if (mask && channel && channel->mask &&
        (channel->mask_type == kLayerMaskChannel || channel->mask_type == kDocumentChannel))
    {
        // Four mask values to a stored pixel.
        saved_mask = channel->mask;
        if (channel->mask_type == kDocumentChannel)
            width = (width + 3) / 4;
        else
        {
            width = (width - saved_mask->full_rect.left + 3) / 4;
            height = height - saved_mask->full_rect.top;
        }
    }
    saving = 1;
    MakeSlot(pd, doc->pd.database(), int16_t(std::max(width, 1)), int16_t(std::max(height, 1)), doc);
    has_media_db = has_depth_db = has_wet_db = has_wet_state_db = 0;
    if (!mask)
    {
        has_media_db = LiveDb(doc->wd) && MakeSlot(wd, doc->wd.database(), doc->width, doc->height, doc);
        has_depth_db = LiveDb(doc->dd) && MakeSlot(dd, doc->dd.database(), doc->width, doc->height, doc);
        has_wet_db = LiveDb(doc->fd) && MakeSlot(fd, doc->fd.database(), doc->width, doc->height, doc);
        has_wet_state_db = LiveDb(doc->td) && MakeSlot(td, doc->td.database(), doc->width, doc->height, doc);
    }
    saving = 0;
    cleanup_pending = CleanupFor(op);
    document = doc;
    target = doc;
    saved_bounds = doc->bounds;
    mask_entry_flag = mask;
    layer_entry = 0;
    saved_paths = {nullptr, nullptr};
    rubber_rect[0] = rubberlast[0];
    rubber_rect[1] = rubberlast[1];
    saved_handle = nullptr;
    UpdateStateFor(doc);
    return true;
}

bool undo_stack_entry::init_floating_stack_entry(canvas* doc, queue* stack, layer* t, bool mask, int16_t op,
                                                 mask_entry* channel, bool simulation)
{
    kind = undo_pixels;
    operation = op;
    open_ticks = TickCount();
    insqueue(stack, this);
    InitRecordQueues(this);
    int width = t->width;
    saved_mask = nullptr;
    if (mask && channel && channel->mask &&
        (channel->mask_type == kLayerMaskChannel ||
         (channel->mask_type == kLayerChannel && channel->owner == static_cast<picture*>(t))))
    {
        saved_mask = channel->mask;
        width = (width + 3) / 4;
    }
    saving = 1;
    MakeSlot(pd, t->pd.database(), int16_t(std::max(width, 1)), t->height, doc);
    if (!mask)
    {
        has_media_db = LiveDb(t->wd) && MakeSlot(wd, t->wd.database(), t->width, t->height, doc);
        has_depth_db = LiveDb(t->dd) && MakeSlot(dd, t->dd.database(), t->width, t->height, doc);
        has_wet_db = LiveDb(t->fd) && MakeSlot(fd, t->fd.database(), t->width, t->height, doc);
        has_wet_state_db = LiveDb(t->td) && MakeSlot(td, t->td.database(), t->width, t->height, doc);
    }
    SaveSimulationSlots(this, t, mask, simulation, doc);
    saving = 0;
    cleanup_pending = CleanupFor(op);
    document = doc;
    target = t;
    saved_height = t->height;
    saved_width = t->width;
    saved_extent_c = int16_t(t->h_margin);
    saved_extent_d = int16_t(t->v_margin);
    saved_left = t->origin_h;
    saved_top = t->origin_v;
    saved_bounds = t->bounds;
    layer_entry = 1;
    mask_entry_flag = mask;
    saved_paths = {nullptr, nullptr};
    rubber_rect[0] = rubberlast[0];
    rubber_rect[1] = rubberlast[1];
    saved_handle = nullptr;
    update_undo_redo_state();
    return true;
}

bool undo_stack_entry::init_other_stack_entry(canvas* doc, queue* stack, int16_t entry_kind, int16_t op,
                                              bool wet)
{
    kind = entry_kind;
    operation = op;
    open_ticks = TickCount();
    insqueue(stack, this);
    InitRecordQueues(this);
    if (undo_frame_has_ud(this))
    {
        saving = 1;
        MakeSlot(pd, doc->pd.database(), doc->width, doc->height, doc);
        saving = 0;
    }
    cleanup_pending = CleanupFor(op);
    has_depth_db = has_wet_state_db = 0;
    document = doc;
    target = doc;
    saved_bounds = doc->bounds;
    layer_entry = 0;
    saved_item_protect = doc->float_mask_flag_b;
    saved_item_inverted = doc->float_mask_flag_a;
    mask_entry_flag = 0;
    saved_paths = {nullptr, nullptr};
    saved_handle = nullptr;
    saved_layer_mask = nullptr;
    has_wet_db = wet && doc->digital_wet && LiveDb(doc->fd) &&
                 MakeSlot(fd, doc->fd.database(), doc->width, doc->height, doc);
    UpdateStateFor(doc);
    return true;
}

// ---- Openers --------------------------------------------------------------

bool init_undo(canvas* document, bool mask, int16_t operation, mask_entry* channel)
{
    if (!document)
        return false;
    DropPendingFloatingSelection(document, operation);
    Prologue(document);
    if (document->undo_suspended)
        return false;
    CleanQueues(document);
    auto* entry = new (std::nothrow) undo_stack_entry();
    if (!entry)
        return false;
    return entry->init_stack_entry(document, document->get_undo_stack(), mask, operation, channel);
}

bool init_floating_undo(canvas* document, layer* target, bool mask, int16_t operation, mask_entry* channel,
                        bool simulation)
{
    if (!document || !target)
        return false;
    Prologue(document);
    if (document->undo_suspended)
        return false;
    target->fresh_layer = 0;
    CleanQueues(document);
    auto* entry = new (std::nothrow) undo_stack_entry();
    if (!entry)
        return false;
    return entry->init_floating_stack_entry(document, document->get_undo_stack(), target, mask, operation,
                                            channel, simulation);
}

bool init_other_undo(canvas* document, int16_t kind, int16_t operation, bool wet)
{
    if (!document)
        return false;
    DropPendingFloatingSelection(document, operation);
    Prologue(document);
    if (document->undo_suspended)
        return false;
    CleanQueues(document);
    auto* entry = new (std::nothrow) undo_stack_entry();
    if (!entry)
        return false;
    return entry->init_other_stack_entry(document, document->get_undo_stack(), kind, operation, wet);
}

bool init_operations_undo(int16_t operation, canvas* document)
{
    document = DocumentOr(document);
    if (!init_other_undo(document, undo_layer_records, operation, false))
        return false;
    undo_stack_entry* entry = open_undo_entry(document);
    if (!entry)
        return false;
    entry->document = document;
    entry->reference_layer = document->selected_cruiser;
    return true;
}

bool init_layer_mask_undo(canvas* document, picture* target, int16_t operation)
{
    if (!document || !target)
        return false;
    if (!init_other_undo(document, undo_layer_mask_applied, operation, false))
        return false;
    undo_stack_entry* entry = open_undo_entry(document);
    if (!entry)
        return false;
    entry->saved_layer = target;
    entry->saved_layer_mask = target->layer_mask;
    // Without its full copy the entry would overwrite the layer on undo and
    // free the still-attached mask when destroyed: it goes before false.
    auto refuse = [&]
    {
        remqueue(entry);
        entry->saved_layer = nullptr;
        entry->saved_layer_mask = nullptr;
        delete entry;
        update_undo_redo_state();
        return false;
    };
    IPictureDatabase* live = target->pd.database();
    IRIP* rip = RIP_instance();
    if (!live || !live->valid || !rip)
        return refuse();
    const int width = live->tilesAcross * kUndoTileSide, height = live->tilesDown * kUndoTileSide;
    if (width > 32767 || height > 32767)
        return refuse();
    IPictureDatabase* copy = rip->CreatePictureDatabase(int16_t(width), int16_t(height), live);
    if (!copy || !entry->extra_db.adopt(copy, nullptr))
        return refuse();
    std::vector<uint32_t> row;
    try
    {
        row.resize(size_t(width));
    }
    catch (const std::bad_alloc&)
    {
        return refuse();
    }
    for (int r = 0; r < height; ++r)
    {
        live->pb_get(int16_t(r), 0, int16_t(width), row.data());
        copy->pb_put(int16_t(r), 0, int16_t(width), row.data());
    }
    return true;
}

bool init_channel_undo(canvas* document, int16_t kind, int16_t operation, mask_entry* channel,
                       layer_mask* mask_layer)
{
    if (!document ||
        (kind != undo_channel_added && kind != undo_channel_removed && kind != undo_channel_attributes))
        return false;
    if (kind != undo_channel_attributes || !mask_layer)
    {
        // The channel must be one of the document's.
        bool listed = false;
        for (queue* q = document->masks.next; channel && q != &document->masks && !listed; q = q->next)
            listed = q == static_cast<queue*>(channel);
        if (!listed)
            return false;
    }
    if (!init_other_undo(document, kind, operation, false))
        return false;
    undo_stack_entry* entry = open_undo_entry(document);
    if (!entry)
        return false;
    entry->document = document;
    switch (kind)
    {
    case undo_channel_added:
        entry->mask_entry_ref = channel;
        break;
    case undo_channel_removed:
        entry->mask_entry_ref = static_cast<queue*>(channel)->prev;
        remqueue(channel);
        entry->removed_mask = channel;
        break;
    default:
    {
        entry->mask_layer = mask_layer;
        entry->attr_mask = mask_layer ? nullptr : channel;
        const user_mask* values = mask_layer ? mask_layer : channel->mask;
        if (mask_layer)
            entry->layer_mask_enabled = mask_layer->enabled;
        else
            entry->saved_mask_params.name = channel->name;
        if (values)
        {
            entry->saved_mask_params.polarity = values->polarity;
            entry->saved_mask_params.opacity = int16_t(values->opacity);
            entry->saved_mask_params.colour = int32_t(values->color);
        }
        break;
    }
    }
    return true;
}

int16_t finalize_transform_undo(canvas* document)
{
    if (!document)
        return 0;
    document->finalizeMetaUndo(true);
    return document->meta_undo_depth;
}

int16_t cancel_transform_undo(canvas* document)
{
    if (!document)
        return 0;
    document->finalizeMetaUndo(false);
    return document->meta_undo_depth;
}

undo_stack_entry* open_undo_entry(canvas* document)
{
    document = DocumentOr(document);
    if (!document)
        return nullptr;
    queue* stack = document->get_undo_stack();
    if (emptyqueue(stack))
        return nullptr;
    undo_stack_entry* newest = AsEntry(stack->next);
    return newest && newest->open ? newest : nullptr;
}

bool add_undo_insert(cruiser* layer, picture* group, canvas* document)
{
    document = DocumentOr(document);
    undo_stack_entry* entry = open_undo_entry(document);
    if (!entry || !layer)
        return false;
    try
    {
        entry->inserted.push_back({layer, group ? group : document});
        entry->changes.push_back({undo_layer_change::kInserted, layer, nullptr});
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

namespace
{
bool Linked(const queue* link)
{
    return link && link->next && link->prev;
}

void Unlink(queue* link)
{
    remqueue(link);
    link->next = link->prev = nullptr;
}

void MaskWords(const class layer_mask* mask, int32_t words[2])
{
    const Rect& r = mask->full_rect;
    words[0] = int32_t(uint32_t(uint16_t(r.top)) | (uint32_t(uint16_t(r.left)) << 16));
    words[1] = int32_t(uint32_t(uint16_t(r.bottom)) | (uint32_t(uint16_t(r.right)) << 16));
}

Rect MaskRect(const int32_t words[2])
{
    auto low = [](int32_t w) { return int16_t(uint16_t(uint32_t(w) & 0xFFFF)); };
    auto high = [](int32_t w) { return int16_t(uint16_t(uint32_t(w) >> 16)); };
    return Rect{low(words[0]), high(words[0]), low(words[1]), high(words[1])};
}

undo_layer_change* NoteChange(undo_layer_change::Kind kind, cruiser* layer, canvas* document)
{
    undo_stack_entry* entry = open_undo_entry(DocumentOr(document));
    queue* link = layer ? static_cast<queue*>(layer) : nullptr;
    if (!entry || !Linked(link))
        return nullptr;
    try
    {
        entry->changes.push_back({kind, layer, link->prev});
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    return &entry->changes.back();
}
} // namespace

void dispose_layer_changes(undo_stack_entry* entry)
{
    // Whichever way the entry was last applied, a removal record whose layer
    // is out of every list holds that layer. One layer may be named by
    // several such records (removed, put back and removed again): it is
    // freed once.
    std::vector<cruiser*> freed;
    for (const undo_layer_change& change : entry->changes)
    {
        if (change.kind != undo_layer_change::kDeleted ||
            std::find(freed.begin(), freed.end(), change.layer) != freed.end() ||
            Linked(static_cast<queue*>(change.layer)))
            continue;
        freed.push_back(change.layer);
        dispose_cruiser(change.layer);
    }
    entry->changes.clear();
}

bool undo_keep_collapse_as_group_present(canvas* document, cruiser* collapsed, cruiser* current)
{
    undo_stack_entry* entry = open_undo_entry(DocumentOr(document));
    if (!entry || entry->kind != undo_group_present)
        return false;
    // Only the moves into the group, the group's and the result's inserts
    // and the group's removal fit the exchange; anything else (or a pair
    // that cannot be had) leaves the entry replaying its records.
    cruiser* group = nullptr;
    bool fits = collapsed && Linked(static_cast<queue*>(collapsed)) &&
                (!entry->layer_changes.next || emptyqueue(&entry->layer_changes));
    for (const undo_layer_change& change : entry->changes)
    {
        if (change.kind == undo_layer_change::kDeleted && !group && change.layer->is_group() &&
            !Linked(static_cast<queue*>(change.layer)))
            group = change.layer;
        else if (change.kind != undo_layer_change::kMoved && change.kind != undo_layer_change::kInserted)
            fits = false;
    }
    fits = fits && group && entry->layer_pairs.next && emptyqueue(&entry->layer_pairs) &&
           entry->owned_layers.next;
    // Newest move first: taking the group out puts each member back
    // against the state next to it.
    for (auto it = entry->changes.rbegin(); fits && it != entry->changes.rend(); ++it)
        if (it->kind == undo_layer_change::kMoved)
            fits = add_undo_layer_pair(entry, it->layer, it->after);
    if (!fits)
    {
        dispose_restore_holdings(entry);
        entry->kind = undo_layer_records;
        entry->reference_layer = current;
        return false;
    }
    // The group keeps the members while the result stands.
    insqueue(entry->owned_layers.prev, static_cast<queue*>(group));
    entry->changes.clear();
    entry->inserted.clear();
    entry->saved_layer = collapsed;
    entry->other_current = current;
    return true;
}

namespace
{
// Applies one record to the tree and leaves in it what is needed to apply
// it again the other way. A record whose layer is not where it should be
// (nothing to unlink, or already linked) is left alone.
bool ExchangeLayerChange(undo_layer_change& change, bool backward)
{
    queue* link = static_cast<queue*>(change.layer);
    switch (change.kind)
    {
    case undo_layer_change::kTranslated:
        if (backward)
            add_delta_group(change.layer, int16_t(-change.dh), int16_t(-change.dv));
        else
            add_delta_group(change.layer, change.dh, change.dv);
        if (class layer_mask* mask = change.layer->layer_mask)
        {
            // The mask's offset goes back and forth with the layer.
            int32_t now[2];
            MaskWords(mask, now);
            mask->full_rect = MaskRect(change.mask_words);
            change.mask_words[0] = now[0];
            change.mask_words[1] = now[1];
        }
        break;
    case undo_layer_change::kInserted:
        if (!Linked(link))
            break;
        change.after = link->prev;
        Unlink(link);
        change.kind = undo_layer_change::kDeleted;
        return true;
    case undo_layer_change::kDeleted:
        if (Linked(link) || !Linked(change.after))
            break;
        insqueue(change.after, link);
        change.after = nullptr;
        change.kind = undo_layer_change::kInserted;
        return true;
    case undo_layer_change::kMoved:
    {
        if (!Linked(link) || !Linked(change.after))
            break;
        queue* destination = change.after;
        change.after = link->prev;
        Unlink(link);
        insqueue(destination, link);
        break;
    }
    }
    return false;
}
} // namespace

bool undo_stack_entry::replay_layer_changes(bool backward)
{
    if (open)
        return false;
    // Each change is applied against the state next to it in the
    // operation's order, so the links a record keeps are in their lists
    // again when its turn comes.
    // The small records follow the place changes they were noted after.
    bool membership = false;
    if (backward)
    {
        replay_change_records(this, true);
        for (auto it = changes.rbegin(); it != changes.rend(); ++it)
            membership |= ExchangeLayerChange(*it, true);
    }
    else
    {
        for (undo_layer_change& change : changes)
            membership |= ExchangeLayerChange(change, false);
        replay_change_records(this, false);
    }
    if (document)
        document->layers_changed = true;
    finish_layer_replay(this, backward, membership);
    return true;
}

namespace
{
// Layers taken out while no entry could keep them; they live until the
// operation that took them out is closed, as its later steps may still
// read them.
std::vector<cruiser*>& UnrecordedDeletes()
{
    static std::vector<cruiser*> layers;
    return layers;
}
} // namespace

bool add_undo_delete(cruiser* layer, canvas* document)
{
    queue* link = layer ? static_cast<queue*>(layer) : nullptr;
    if (!Linked(link))
        return false;
    if (!open_undo_entry(DocumentOr(document)))
    {
        try
        {
            UnrecordedDeletes().push_back(layer);
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
        Unlink(link);
        return true;
    }
    if (!NoteChange(undo_layer_change::kDeleted, layer, document))
        return false;
    Unlink(link);
    return true;
}

void dispose_unrecorded_deletes()
{
    // Taken out first: disposing may run code that removes further layers.
    std::vector<cruiser*> layers;
    layers.swap(UnrecordedDeletes());
    for (cruiser* layer : layers)
        dispose_cruiser(layer);
}

void release_unrecorded_deletes(canvas* document)
{
    if (!open_undo_entry(DocumentOr(document)))
        dispose_unrecorded_deletes();
}

size_t unrecorded_delete_count()
{
    return UnrecordedDeletes().size();
}

bool add_undo_move(cruiser* layer, canvas* document)
{
    return NoteChange(undo_layer_change::kMoved, layer, document) != nullptr;
}

bool add_undo_trans(cruiser* layer, int16_t dh, int16_t dv, canvas* document)
{
    undo_layer_change* change = NoteChange(undo_layer_change::kTranslated, layer, document);
    if (!change)
        return false;
    change->dh = dh;
    change->dv = dv;
    if (const class layer_mask* mask = layer->layer_mask)
        MaskWords(mask, change->mask_words);
    return true;
}

bool undo_layer_operations(canvas* document)
{
    document = DocumentOr(document);
    if (!document || emptyqueue(&document->undo_queue))
        return false;
    auto* entry = dynamic_cast<undo_stack_entry*>(undo_entry_of(document->undo_queue.next));
    if (!entry || entry->open || entry->kind != undo_layer_records)
        return false;
    entry->undo_redo_inner(true, nullptr, nullptr);
    remqueue(entry);
    insqueue(&document->redo_queue, entry);
    return true;
}

void update_undo_levels(int16_t levels)
{
    const int16_t clamped = levels > 254 ? 255 : levels <= 0 ? 1 : levels;
    if (canvas* doc = canvas_main_buffer)
    {
        while (countqueue(&doc->undo_queue) + countqueue(&doc->redo_queue) > clamped)
        {
            queue* head = !emptyqueue(&doc->undo_queue) ? &doc->undo_queue : &doc->redo_queue;
            queue* oldest = head->prev;
            remqueue(oldest);
            dispose_undo_stack_entry(undo_entry_of(oldest));
        }
    }
    max_undo_vector = clamped;
}

bool dispose_oldest_undo()
{
    canvas* doc = canvas_main_buffer;
    if (!doc)
        return false;
    for (queue* head : {&doc->undo_queue, &doc->redo_queue})
        if (!emptyqueue(head))
        {
            queue* oldest = head->prev;
            remqueue(oldest);
            dispose_undo_stack_entry(undo_entry_of(oldest));
            return true;
        }
    return false;
}

// ---- Pixel saves ----------------------------------------------------------

bool undo_tiles_of_rect(const Rect& rect, int width, int height, bool channel, undo_tile_range& range)
{
    const int top = std::max<int>(rect.top, 0), left = std::max<int>(rect.left, 0);
    const int bottom = std::min<int>(rect.bottom, height), right = std::min<int>(rect.right, width);
    if (bottom <= top || right <= left)
        return false;
    const int across = channel ? kChannelTileColumns : kUndoTileSide;
    range = {top / kUndoTileSide, left / across, (bottom - 1) / kUndoTileSide, (right - 1) / across};
    return true;
}

namespace
{
// A channel's tiles: four values to a stored pixel, so 960 columns to a
// tile column. A layer mask's rectangle starts at its own corner.
void SaveChannelTiles(canvas* document, picture* target, undo_stack_entry* entry, Rect r, bool alias)
{
    r.top = std::max<int16_t>(r.top, 0);
    r.left = std::max<int16_t>(r.left, 0);
    r.bottom = std::min<int16_t>(r.bottom, target->height);
    r.right = std::min<int16_t>(r.right, target->width);
    const mask_entry* current = current_mask(document);
    if (current && current->mask_type == kLayerMaskChannel)
    {
        r.bottom = int16_t(r.bottom - entry->saved_mask->full_rect.top);
        r.right = int16_t(r.right - entry->saved_mask->full_rect.left);
    }
    if (r.bottom <= r.top || r.right <= r.left)
        return;
    SaveTiles(entry->saved_mask->pd.database(), entry->pd.database(), alias, r.top / kUndoTileSide,
              r.left / kChannelTileColumns, (r.bottom - 1) / kUndoTileSide,
              (r.right - 1) / kChannelTileColumns);
}
} // namespace

void save_pixels_for_undo(canvas* document, picture* target, Rect* rect, bool mask)
{
    if (!document || !target || !rect || document->undo_suspended)
        return;
    // Only the entry of the operation now running takes saves.
    undo_stack_entry* entry = open_undo_entry(document);
    if (!entry)
    {
        ++undo_errors_in_operation;
        return;
    }
    const bool channel = mask && entry->saved_mask;
    const bool alias = entry->cleanup_pending != 0;
    if (channel)
    {
        SaveChannelTiles(document, target, entry, *rect, alias);
        return;
    }
    undo_tile_range range{};
    if (!undo_tiles_of_rect(*rect, target->width, target->height, false, range))
        return;
    const int firstRow = range.first_row, lastRow = range.last_row;
    const int firstColumn = range.first_column, lastColumn = range.last_column;
    auto save = [&](picture_database& live, picture_database& saved)
    { SaveTiles(live.database(), saved.database(), alias, firstRow, firstColumn, lastRow, lastColumn); };
    save(target->pd, entry->pd);
    if (entry->has_media_db)
        save(target->wd, entry->wd);
    if (entry->has_depth_db)
        save(target->dd, entry->dd);
    if (entry->has_wet_db)
        save(target->fd, entry->fd);
    if (entry->has_wet_state_db)
        save(target->td, entry->td);
}

void save_for_undo_inner(canvas* document, Rect* rect, bool mask, int16_t operation)
{
    if (!init_undo(document, mask, operation, nullptr))
        return;
    Rect whole{0, 0, document->height, document->width};
    save_pixels_for_undo(document, document, rect ? rect : &whole, mask);
}

void save_for_undo(canvas* document, Rect* rect, int16_t operation)
{
    save_for_undo_inner(document, rect, false, operation);
}

void background_undo_save(canvas* document, Rect* rect, bool mask)
{
    save_pixels_for_undo(document, document, rect, mask);
}

void save_floating_for_undo_inner(canvas* document, cruiser* target, Rect* rect, bool mask, int16_t operation)
{
    if (!document || !target)
        return;
    if (target->kind != kCruiserPixels && target->kind != kCruiserWaterColor &&
        target->kind != kCruiserLiquidInk)
        return;
    auto* l = static_cast<layer*>(target);
    Rect whole{0, 0, l->height, l->width};
    if (!init_floating_undo(document, l, mask, operation, nullptr, false))
        return;
    save_pixels_for_undo(document, l, rect ? rect : &whole, mask);
}

void save_floating_for_undo(canvas* document, cruiser* target, Rect* rect, int16_t operation)
{
    save_floating_for_undo_inner(document, target, rect, false, operation);
}

void save_floating_for_undo_inner(canvas* document, Rect* rect, bool mask, int16_t operation)
{
    if (document)
        save_floating_for_undo_inner(document, document->selected_cruiser, rect, mask, operation);
}

void save_floating_for_undo(canvas* document, Rect* rect, int16_t operation)
{
    save_floating_for_undo_inner(document, rect, false, operation);
}

namespace
{
// What load_tile does for writing to a tile already in its cell (caches
// stale, use stamped, marked changed), taken without a lock as the run
// writers take it; false when the tile is not there or is leaving, for
// load_tile to handle. A caller that paints the tile's cells directly holds
// it pinned, so the write-back cannot take it between this mark and the
// paint.
bool MarkResidentTileChanged(IPictureDatabase* live, int column, int row)
{
    if (!live->valid || !live->controls || column < 0 || row < 0 || column >= live->tilesAcross ||
        row >= live->tilesDown)
        return false;
    ITileControl* slot = live->GetSlot(column, row);
    ITile* t = slot->RGetTile(false);
    if (!t || (t->flags.load(std::memory_order_relaxed) & kTileLeaving))
        return false;
    t->Touch();
    slot->DirtyTile(t);
    return true;
}
} // namespace

bool touch_tile(IPictureDatabase* live, int16_t column, int16_t row, bool save, IPictureDatabase* saved)
{
    if (!live)
        return save;
    if (!save)
    {
        live->load_tile(column, row, true, false, false);
        return false;
    }
    if (!saved)
    {
        // The open entry in a few loads: the document's current stack (the
        // group's members during a meta undo) and its newest entry.
        canvas* doc = canvas_main_buffer;
        queue* stack = doc ? doc->undo_stack : nullptr;
        if (stack && stack->next != stack)
        {
            auto* newest = static_cast<base_undo_stack_entry*>(stack->next);
            if (newest->entry_type == 0 && static_cast<undo_stack_entry*>(newest)->open)
                saved = static_cast<undo_stack_entry*>(newest)->pd.database();
        }
    }
    if (!saved || !saved->valid)
    {
        // The caller paints the tile all the same: it must be written back.
        ++undo_errors_in_operation;
        live->load_tile(column, row, true, false, false);
        return true;
    }
    // A repeat touch: one saved-flag test, and the live tile marked changed
    // again, since the idle write-back may have written it out and cleared
    // its dirty flag after the first touch; paint into a clean tile would
    // be dropped when it leaves memory.
    if (column >= 0 && row >= 0 && column < saved->tilesAcross && row < saved->tilesDown &&
        saved->GetSlot(column, row)->HasFlags(kSlotUndoTouched))
    {
        if (MarkResidentTileChanged(live, column, row))
            return false;
        live->load_tile(column, row, true, false, false);
        return false;
    }
    live->TouchTile(saved, column, row);
    return false;
}

void touch_wet_undo(IPictureDatabase* live, int16_t column, int16_t row)
{
    canvas* doc = canvas_main_buffer;
    if (!doc || doc->undo_suspended)
        return;
    undo_stack_entry* entry = open_undo_entry(doc);
    IPictureDatabase* saved = nullptr;
    if (entry)
        saved = LiveDb(entry->wd) ? entry->wd.database() : LiveDb(entry->pd) ? entry->pd.database() : nullptr;
    if (!saved || !live)
    {
        ++undo_errors_in_operation;
        return;
    }
    live->TouchTile(saved, column, row);
}

// ---- Selection saves ------------------------------------------------------

namespace
{
void SaveSelectionState(undo_stack_entry* entry, canvas* document)
{
    entry->saved_sel_rect = document->selection_rect;
    entry->saved_pencil = document->paths_active;
    entry->saved_value_b = document->selection_active;
}

// The paths of the entry's source (the document, or its selected layer for
// a layer entry) replace what the entry kept, then the selection state.
void SaveFrisketsInto(undo_stack_entry* entry, canvas* document)
{
    if (entry->saved_paths.prev)
    {
        free_frisket_queue(&entry->saved_paths);
        entry->saved_paths = {nullptr, nullptr};
    }
    picture* source = document;
    if (entry->layer_entry)
        source = dynamic_cast<picture*>(document->selected_cruiser);
    if (source && (source->kind == kCruiserPixels || source->kind == kCruiserWaterColor) &&
        !copy_frisket_queue(&entry->saved_paths, &source->selection_paths))
    {
        // Half a copy would take paths away on undo: keep none.
        entry->saved_paths = {nullptr, nullptr};
        ++undo_errors_in_operation;
    }
    SaveSelectionState(entry, document);
}

void SaveMarqueeRect(undo_stack_entry* entry, canvas* document)
{
    if (!document->selection_active)
        return;
    entry->saved_doc_rect = document->marquee_rect;
    entry->marquee_rect_saved = 1;
}
} // namespace

void save_frisket_undo(canvas* document)
{
    if (!document || document->undo_suspended)
        return;
    undo_stack_entry* entry = open_undo_entry(document);
    if (!entry)
    {
        ++undo_errors_in_operation;
        return;
    }
    SaveFrisketsInto(entry, document);
}

void save_selection_undo(canvas* document, Rect* rect, int16_t operation)
{
    if (!document)
        return;
    Rect whole = document->bounds;
    if (!init_undo(document, false, operation, nullptr))
        return;
    save_pixels_for_undo(document, document, rect ? rect : &whole, false);
    undo_stack_entry* entry = open_undo_entry(document);
    if (!entry)
        return;
    entry->mask_entry_flag = 1;
    SaveSelectionState(entry, document);
    // Without paths neither paths nor the marquee rectangle are kept.
    if (!document->selection_paths.next || emptyqueue(&document->selection_paths))
        return;
    SaveFrisketsInto(entry, document);
    SaveMarqueeRect(entry, document);
}

void save_frisket_only_undo(canvas* document, int16_t operation)
{
    if (!document)
        return;
    if (document->selection_rendered)
    {
        Rect whole{0, 0, document->height, document->width};
        if (!init_undo(document, false, operation, nullptr))
            return;
        save_pixels_for_undo(document, document, &whole, false);
        if (undo_stack_entry* entry = open_undo_entry(document))
            entry->mask_entry_flag = 1;
        save_frisket_undo(document);
        return;
    }
    if (!init_other_undo(document, undo_paths, operation, false))
        return;
    undo_stack_entry* entry = open_undo_entry(document);
    if (!entry)
        return;
    SaveFrisketsInto(entry, document);
    SaveMarqueeRect(entry, document);
}

namespace
{
// A copy of live's tiles in a new database of width x height cells like it.
bool CopyDatabase(IPictureDatabase* live, int width, int height, picture* owner, picture_database& copy)
{
    if (!live || !live->valid)
        return false;
    width = std::min(width, 32767);
    height = std::min(height, 32767);
    if (!MakeSlot(copy, live, int16_t(width), int16_t(height), owner))
        return false;
    IPictureDatabase* to = copy.database();
    const int columns = std::min(live->tilesAcross, to->tilesAcross) - 1;
    for (int r = 0; r < live->tilesDown && r < to->tilesDown; ++r)
        if (columns >= 0 && !live->alias_db(false, to, r, 0, r, columns))
            return false;
    // Copies are not saves: the marks go with the copy.
    for (int i = 0; i < to->tilesAcross * to->tilesDown; ++i)
        to->controls[i].ClearFlags(kSlotUndoTouched);
    return true;
}
} // namespace

void save_user_masks_for_undo(canvas* document)
{
    if (!document || document->undo_suspended)
        return;
    undo_stack_entry* entry = open_undo_entry(document);
    if (!entry)
    {
        ++undo_errors_in_operation;
        return;
    }
    if (!document->channels.prev || !entry->data_swaps.prev)
        return;
    for (queue* q = document->channels.next; q != &document->channels; q = q->next)
    {
        // The picture's channel list holds its channel masks.
        auto* mask = dynamic_cast<user_mask*>(static_cast<base_cruiser*>(q));
        if (!mask || !LiveDb(mask->pd))
            continue;
        // The same channel listed twice is kept once.
        bool kept = false;
        for (queue* d = entry->data_swaps.next; d != &entry->data_swaps && !kept; d = d->next)
            kept = reinterpret_cast<picture_data_swap*>(d)->channel == mask;
        if (kept)
            continue;
        auto* record = new (std::nothrow) picture_data_swap{};
        if (!record)
            return; // the remaining channels stay unsaved
        IPictureDatabase* live = mask->pd.database();
        picture_database copy;
        entry->saving = 1;
        const bool copied = CopyDatabase(live, live->tilesAcross * kUndoTileSide,
                                         live->tilesDown * kUndoTileSide, document, copy);
        entry->saving = 0;
        if (!copied)
        {
            delete record;
            return;
        }
        insqueue(entry->data_swaps.prev, &record->link);
        record->whole_document = false;
        record->picture_saved = document;
        record->channel = mask;
        record->bounds = document->bounds;
        record->position_h = document->origin_h;
        record->position_v = document->origin_v;
        record->height = document->height;
        record->width = document->width;
        // The channel goes on with the copy; the record keeps its own.
        record->main_db = mask->pd;
        mask->pd = copy;
    }
}

void save_flip_undo(canvas* document)
{
    if (!document || document->width <= 0 || document->height <= 0)
        return;
    undo_stack_entry* entry = open_undo_entry(document);
    if (!entry)
    {
        ++undo_errors_in_operation;
        return;
    }
    auto* record = new (std::nothrow) picture_data_swap{};
    if (!record)
        return;
    insqueue(entry->data_swaps.prev, &record->link);
    record->whole_document = true;
    record->picture_saved = document;
    record->height = document->height;
    record->width = document->width;
    record->bounds = document->bounds;
    record->position_h = document->origin_h;
    record->position_v = document->origin_v;
    // The record keeps the document's databases; the document continues
    // on copies of them.
    auto keep = [&](picture_database& live, picture_database& kept)
    {
        picture_database copy;
        if (!CopyDatabase(live.database(), document->width, document->height, document, copy))
            return;
        kept = live;
        live = copy;
    };
    entry->saving = 1;
    keep(document->pd, record->main_db);
    keep(document->dd, record->depth_db);
    keep(document->fd, record->wet_db);
    entry->saving = 0;
    save_user_masks_for_undo(document);
    document->bounds = Rect{0, 0, document->height, document->width};
}

void exchange_picture_data_swaps(undo_stack_entry* entry)
{
    if (!entry || !entry->data_swaps.prev)
        return;
    for (queue* q = entry->data_swaps.next; q != &entry->data_swaps; q = q->next)
    {
        auto* record = reinterpret_cast<picture_data_swap*>(q);
        picture* p = record->picture_saved;
        if (!p)
            continue;
        if (!record->whole_document)
        {
            if (record->channel)
                std::swap(record->channel->pd, record->main_db);
            continue;
        }
        auto exchange = [&](picture_database& live, picture_database& saved)
        {
            if (!saved.database())
                return;
            std::swap(live, saved);
            live.owner = p;
        };
        exchange(p->pd, record->main_db);
        exchange(p->dd, record->depth_db);
        exchange(p->fd, record->wet_db);
        std::swap(p->height, record->height);
        std::swap(p->width, record->width);
        std::swap(p->bounds, record->bounds);
        std::swap(p->origin_h, record->position_h);
        std::swap(p->origin_v, record->position_v);
    }
}

// ---- Commands -------------------------------------------------------------

int undo_refresh_class(base_undo_stack_entry* entry)
{
    if (!entry)
        return 0;
    if (entry->entry_type == 1)
        return static_cast<group_undo_stack_entry*>(entry)->operation == 1 ? 1 : 2;
    const int16_t k = static_cast<undo_stack_entry*>(entry)->kind;
    if ((k >= 3 && k <= 16) || k == 30 || k == 31 || (k >= 36 && k <= 42))
        return 2;
    if (k == 1 || k == 21 || k == 22 || (k >= 24 && k <= 28) || k == 32)
        return 1;
    return 0;
}

namespace
{
void Refresh(canvas* doc, int refresh)
{
    if (refresh == 2 && undo_refresh_hooks::layer_list)
        undo_refresh_hooks::layer_list(doc);
    if (refresh != 0 && undo_refresh_hooks::thumbnails)
        undo_refresh_hooks::thumbnails(doc);
}
} // namespace

void update_undo_redo_state()
{
    canvas* doc = canvas_main_buffer;
    if (!doc || (doc->flags & kCruiserCloneSource))
        return;
    RedoState().setValue(!emptyqueue(&doc->redo_queue), nullptr);
    UndoState().setValue(!emptyqueue(&doc->undo_queue), nullptr);
}

void done_with_undo(canvas* document)
{
    Prologue(DocumentOr(document));
    dispose_unrecorded_deletes();
}

void done_with_undo()
{
    done_with_undo(nullptr);
}

void undo(bool dispose)
{
    canvas* doc = canvas_main_buffer;
    if (!doc)
        return;
    // A tool in the middle of something must end it first, or the undo is
    // cancelled.
    CToolSelector::StateManager manager;
    if (!manager.AcceptStateChange(kUndoRedoStateChange))
        return;
    Prologue(doc);
    if (emptyqueue(&doc->undo_queue))
        return;
    ++doc->floater_broadcast_block;
    do_pf_rerender = false;
    base_undo_stack_entry* entry = undo_entry_of(doc->undo_queue.next);
    const int refresh = undo_refresh_class(entry);
    bool wet = false;
    entry->undo(dispose, &doc->redo_queue, nullptr, &wet);
    // Disposing still restored the state: the panels follow it.
    Refresh(doc, refresh);
    update_undo_redo_state();
    // Automatic painting does not go on over a restored document.
    AutoPainting::instance()->set_stop_state();
    --doc->floater_broadcast_block;
}

void redo()
{
    canvas* doc = canvas_main_buffer;
    if (!doc || emptyqueue(&doc->redo_queue))
        return;
    CToolSelector::StateManager manager;
    if (!manager.AcceptStateChange(kUndoRedoStateChange))
        return;
    ++doc->floater_broadcast_block;
    do_pf_rerender = false;
    base_undo_stack_entry* entry = undo_entry_of(doc->redo_queue.next);
    const int refresh = undo_refresh_class(entry);
    bool wet = false;
    entry->redo(&doc->undo_queue, nullptr, &wet);
    Refresh(doc, refresh);
    update_undo_redo_state();
    AutoPainting::instance()->set_stop_state();
    --doc->floater_broadcast_block;
}

bool check_last_undo(int16_t kind, int16_t operation)
{
    canvas* doc = canvas_main_buffer;
    if (!doc)
        return false;
    Prologue(doc);
    // One stack, tested and read: inside a meta undo the group's members.
    queue* stack = doc->get_undo_stack();
    if (emptyqueue(stack))
        return false;
    undo_stack_entry* newest = AsEntry(stack->next);
    return newest && newest->kind == kind && newest->operation == operation;
}

undo_stack_entry* get_undo_checkpoint()
{
    canvas* doc = canvas_main_buffer;
    if (!doc)
        return nullptr;
    queue* stack = doc->get_undo_stack();
    if (emptyqueue(stack))
        return reinterpret_cast<undo_stack_entry*>(doc); // before every entry
    return AsEntry(stack->next) ? AsEntry(stack->next) : reinterpret_cast<undo_stack_entry*>(doc);
}

bool revert_to_undo_checkpoint(undo_stack_entry* checkpoint)
{
    canvas* doc = canvas_main_buffer;
    if (!checkpoint || !doc)
        return false;
    ++doc->floater_broadcast_block;
    queue* stack = doc->get_undo_stack();
    bool reverted = false;
    // The checkpoint is only compared, never followed: it may name an
    // entry the level limit has destroyed since.
    const bool marker = static_cast<void*>(checkpoint) == static_cast<void*>(doc);
    bool found = marker;
    for (queue* q = stack->next; !found && q != stack; q = q->next)
        found = AsEntry(q) == checkpoint;
    while (found && !emptyqueue(stack) && (marker || AsEntry(stack->next) != checkpoint))
    {
        queue* newest = stack->next;
        remqueue(newest);
        base_undo_stack_entry* entry = undo_entry_of(newest);
        entry->undo_redo_inner(true, nullptr, nullptr);
        delete entry;
        reverted = true;
    }
    if (reverted)
    {
        Refresh(doc, 2);
        doc->Invalidate();
    }
    --doc->floater_broadcast_block;
    update_undo_redo_state();
    return reverted;
}

// ---- Script tokens -------------------------------------------------------

namespace
{
bool UndoRedoHandler(short mode, session_channel* channel, char** text, short token, const char* keyword,
                     script_handler self)
{
    switch (mode)
    {
    case 0:
        return register_token_row(token, self);
    case 1:
        if (!text || !assure_eol(text))
            return false;
        rec_token_direct(channel, token);
        return true;
    case 2:
    {
        std::string line = std::string(keyword) + "\n";
        script_output(line.c_str());
        return true;
    }
    case 3:
        if (token == 35)
            undo(false);
        else if (canvas_main_buffer && !emptyqueue(&canvas_main_buffer->redo_queue))
            redo();
        return true;
    default:
        return true;
    }
}
} // namespace

bool proc_undo(short mode, session_channel* channel, token_header*, char** text, bool)
{
    return UndoRedoHandler(mode, channel, text, 35, "undo", proc_undo);
}

bool proc_redo(short mode, session_channel* channel, token_header*, char** text, bool)
{
    return UndoRedoHandler(mode, channel, text, 154, "redo", proc_redo);
}

void bind_undo_script_handlers()
{
    bind_script_handler("proc_undo", proc_undo);
    bind_script_handler("proc_redo", proc_redo);
}
