// The working state of an open document around its picture: so far the
// record that making a document fills (view state, header, units, rulers
// and guides, lists) and the current document.
#pragma once

#include "Source/CompositionGuides/SymmetryData.h"
#include "Source/Picture/CanvasTransforms.h"
#include "Source/Picture/Picture.h"

#include <cstdint>

struct ghost_info;
class ThumbnailContainer;

struct ruler_record
{
    uint8_t shown;
    int16_t unit;
    int16_t origin_h;
    int16_t origin_v;
    uint8_t snap;
};

struct guide_record
{
    uint8_t flags[2];
    queue guides[2];
};

class mask_entry;

class canvas : public picture
{
public:
    explicit canvas(bool flag);
    ~canvas() override;

    void setFileName(const TZkStringUTF8& name) { file_name = name; }
    void setPathPOSIX(const TZkStringUTF8& folder) { folder_path = folder; }
    void set_selected_cruiser(cruiser* layer_object) { selected_cruiser = layer_object; }

    uint8_t construction_flag = 0;
    void* document_window = nullptr;
    queue undo_queue;
    queue redo_queue;
    queue mosaic_tiles;
    queue mask_entries;
    int16_t next_channel = 0;

    // View state (16.16 where fixed).
    int32_t zoom = 0;
    Rect window_rect = {0, 0, 0, 0};
    int32_t window_anchor[2] = {0, 0};
    int32_t picture_anchor[2] = {0, 0};
    int32_t rotation[4] = {0, 0, 0, 0};
    CanvasTransforms transforms = {};

    TZkStringUTF8 file_name;
    TZkStringUTF8 folder_path;
    cruiser* selected_cruiser = nullptr;
    // The layers changed since last looked at.
    bool layers_changed = false;
    // The current layer's transparency-mask flags (inverted, in use).
    uint8_t mirror_transparency_inverted = 0;
    uint8_t mirror_transparency_masked = 0;
    // Above zero while undo or redo runs.
    int16_t undo_redo_running = 0;
    // While set, painted tiles are not saved for undo first.
    uint8_t suspend_undo = 0;
    // The channel or mask chosen for painting into, or null.
    mask_entry* selected_mask = nullptr;

    int16_t header_words[2] = {0, 0};
    float resolution = 0.0f;
    int16_t width_unit = 0;
    int16_t height_unit = 0;
    int16_t resolution_unit = 0;
    uint8_t selection_item_mask_flags = 0;
    ruler_record* ruler = nullptr;            // owned
    guide_record* guides = nullptr;           // owned
    ghost_info* ghosts = nullptr;             // owned
    ThumbnailContainer* thumbnails = nullptr; // owned
    // The selection kept aside while a floating selection is edited.
    picture* selection_backup = nullptr;
    CSymmetryData symmetry;
};

// Undo and redo entries are objects of the undo library above; it installs
// their release (OwnedPartRelease<undo_stack_entry>) with its first entry.
// An entry is listed by the link at its start.
struct undo_stack_entry;
// Disposes every entry of the undo queue, then of the redo queue.
void release_undo_queues(canvas* document);

// The current document (null when none).
extern canvas* canvas_main_buffer;
