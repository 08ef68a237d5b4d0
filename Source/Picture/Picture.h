// The document's raster and the layer classes built on it: a picture is a
// tiled raster that is also the group holding a document's layers; a pixel
// layer is a picture floating in a document.
#pragma once

#include "PictureDatabaseHandle.h"

#include "Source/Layers/Cruiser.h"

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class IMip;
class DigitalWet;
class CText;
class canvas;
struct AI_plugin_instance;
struct frisket;

// A document annotation: a line from a source to a destination point (v, h
// pairs in pixels) with a text.
struct annotation
{
    queue link;
    int16_t source[2];
    int16_t destination[2];
    TZkStringUTF8 text;
};

class picture : public cruiser_group
{
public:
    picture();
    ~picture() override;

    // Holders: ref_count counts the holders beyond the first, so 0 is one
    // holder (a new picture) and every code that takes a further hold raises
    // it by one. Dispose lowers a positive count and otherwise destroys the
    // picture: it dies exactly when its last holder lets go.
    void Dispose() override;

    // Writes the title, then each held database's label and text form.
    void dump_to_text_file(const char* path, const char* title, bool append, bool detail);

    Rect op_rect = {0, 0, 0, 0};
    Rect op_rect_local = {0, 0, 0, 0};
    Rect op_rect_window = {0, 0, 0, 0};
    uint8_t floating = 0;
    int16_t ref_count = 0;
    int16_t height = 0;
    int16_t width = 0;
    uint16_t h_margin = 0;
    uint16_t v_margin = 0;
    picture_database pd; // pixels: colour in the low 24 bits, mask on top
    picture_database wd; // wet data of watercolour and liquid-ink layers
    picture_database dd; // impasto depth
    picture_database fd; // digital-watercolour wet paint
    picture_database td; // digital-watercolour marker, mosaic tiles
    Rect selection_rect = {0, 0, 0, 0};
    queue selection_paths; // frisket records, owned
    // The feather (16.16) last given to the layer's paths.
    int32_t feather = 0;
    // Set when the feather of the paths changed; set when the mask was
    // rendered from the paths again; set when the mask no longer follows
    // the paths (a collapse), so that a feather change is refused.
    uint8_t paths_changed = 0;
    uint8_t paths_rendered = 0;
    uint8_t feather_locked = 0;
    uint8_t image_flag = 0;
    int32_t image_word = 0;
    uint8_t paths_active = 0;
    uint8_t selection_rendered = 0;
    uint8_t mask_inverted = 0;
    uint8_t mask_used = 0;
    uint8_t has_selection = 0;
    uint8_t marquee_on = 0;
    queue annotations; // annotation records, owned
    uint8_t pattern_on = 0;
    int16_t pattern_type = 0;
    int16_t pattern_offset = 0;
    int16_t pattern_point[2] = {0, 0};
    queue channels; // channel entries, owned
    IMip* mip = nullptr;
    DigitalWet* digital_wet = nullptr;
};

class layer : public picture
{
public:
    layer() = default;
    // A reference layer lets go of its source.
    ~layer() override;

    bool isPrivateLayer() const override { return private_layer != 0; }
    // Makes the layer private and tells the Layers panel it left the list.
    void setPrivate();
    virtual void PoseAsFloatingPictureType(bool) {}
    // Replaces the layer in its list by a plain pixel copy that becomes the
    // current layer; the layer itself goes to the open undo entry (or is
    // freed when no entry keeps it). False, with stop alert 11 and nothing
    // changed, when the copy cannot be made.
    virtual bool Commit();

    uint8_t private_layer = 0;
    uint8_t fresh_layer = 0;
    uint8_t stroke_dirty = 0;
    uint8_t transparency_inverted = 0;
    uint8_t transparency_masked = 0;
    int16_t composite_method = 0;
    int16_t depth_method = 0;
    uint16_t opacity = 0;
    float resolution = 0.0f;
    int16_t unit_other = 0;
    int16_t width_unit = 0;
    int16_t height_unit = 0;
    int16_t resolution_unit = 0;
    uint8_t ref_kind = 0;
    picture* ref_source = nullptr;
    int32_t ref_transform[12] = {};
    int16_t ref_state = 0;
    int16_t ref_render = 0;
    uint8_t ref_flag = 0;
    uint8_t dried = 0;
};

// What committing a layer asks of the libraries above this one (layer
// creation, undo, the Layers panel, the current document). The highest of
// them installs it at start-up; a missing entry is a part that is not there,
// except the copy: without it nothing can be committed.
struct LayerCommitHost
{
    // An unlinked copy of source over area (duplicate_cruiser), or null.
    cruiser* (*duplicate)(cruiser* source, const Rect* area) = nullptr;
    // Unlinks item into the current document's open undo entry, or, with
    // none open, for the operation's close to free; false, with nothing
    // changed, when it cannot be taken out that way.
    bool (*add_undo_delete)(cruiser* item) = nullptr;
    // Takes item out of the Layers panel and frees its row.
    void (*remove_from_layer_view)(cruiser* item) = nullptr;
    // Notes in the open undo entry that the linked item was inserted.
    bool (*add_undo_insert)(cruiser* item) = nullptr;
    // Tells the Layers panel the linked item is a new raw layer.
    void (*report_created)(cruiser* item) = nullptr;
    // Tells the Layers panel the item's row went (change kind 2): a layer
    // made private.
    void (*report_private)(cruiser* item) = nullptr;
    void (*inval_floating_selection)(cruiser* item) = nullptr;
    // Makes item the current document's current layer.
    void (*set_floating_picture)(cruiser* item) = nullptr;
    void (*mask_list_reset)() = nullptr;
    void (*redo_flo_list)() = nullptr;
    void (*menu_update)() = nullptr;
};
extern LayerCommitHost layer_commit_host;

// The stop alert of a commit that runs out of memory.
constexpr short kCommitFailedAlert = 11;

// Bits of cruiser_plugin::plugin_flags.
enum : uint32_t
{
    kPluginHoldsSource = 0x1,
    kPluginPrivateSource = 0x2,
    kPluginLens = 0x4,
    kPluginUsesModule = 0x80,
};

// The number of lens plug-in layers in all documents.
extern int16_t lensCount;

class cruiser_plugin : public layer
{
public:
    cruiser_plugin() = default;
    ~cruiser_plugin() override;

    AI_plugin_instance* plugin_instance = nullptr;
    Handle plugin_data = nullptr;
    Handle plugin_data2 = nullptr;
    uint32_t plugin_flags = 0;
    cruiser* source_layer = nullptr; // owned
    canvas* plugin_canvas = nullptr;
    Rect lens_rect = {0, 0, 0, 0};
    Rect update_rect = {0, 0, 0, 0};
};

class shape : public cruiser
{
public:
    shape();
    ~shape() override;

    int16_t shape_word = 0;
    void* shape_link = nullptr;
    uint8_t cap_join = 0;
    uint8_t shape_byte = 0;
    uint32_t fill_color = 0;
    uint32_t stroke_color = 0;
    int32_t stroke_width = 0; // 16.16
    int32_t miter_limit = 0;  // 16.16
    int16_t flatness = 0;
    int16_t last_point = 0;
    Handle points = nullptr; // 40 bytes a point, owned
    queue children;          // child shapes, owned
    int32_t path_bounds[4] = {0, 0, 0, 0};
    uint16_t fill_opacity = 0;
    uint16_t stroke_opacity = 0;
    layer* fill_layer = nullptr;
    layer* stroke_layer = nullptr;
};

class text_cruiser : public cruiser
{
public:
    text_cruiser();
    ~text_cruiser() override;

    CText* text = nullptr; // owned
};

// The picture the brush engine draws into, and the picture cloning reads;
// a picture forgets them when it is destroyed.
extern picture* main_drawing_picture;
extern picture* clone_source;

// Makes the picture the clone source.
void set_clone_to_pattern(picture* pattern);
// The pattern library (above this one) installs how its current pattern is
// found; when the clone source goes, that pattern takes its place.
struct CurrentPattern
{
    using Find = picture* (*)();
    static inline Find find = nullptr;
};
