// The working state of an open document around its picture: the window that
// shows it, its file name and folder, the view, the undo and redo queues,
// the selected layer, channels, rulers and guides, composition guides,
// clone sources and colour-management state. canvas::main_buffer names the
// current document.
#pragma once

#include "GuideSettings.h"
#include "UndoQueues.h"

#include "Source/CompositionGuides/SymmetryData.h"
#include "Source/Startup/WindowStructure.h"
#include "Source/Perspective/PerspectiveGuidesData.h"
#include "Source/Picture/CanvasTransforms.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"

#include <cstdint>
#include <string>
#include <vector>

// Parts a document owns whose classes live in libraries above this one: the
// library that makes the first of them installs its release
// (OwnedPartRelease, Source/Layers/OwnedPart.h), and the canvas frees them
// through it.
struct ghost_info;
struct crop_info;
struct selection_edge;
struct wand_info;
struct frisket_backup;
struct multiframe_file;
struct mosaic_tile;
struct mosaic_attributes;
class CThumbnails;
class CEmap;
class CloneSourceImage;
class AutoPaintingSettings;
class TvrnFileType;
class ICMDocument;
class IPictureDatabase;
class canvas;
namespace Halvane::Tavrin::Document
{
class DocWindow;
class EditArea;
} // namespace Halvane::Tavrin::Document
using Halvane::Tavrin::Document::DocWindow;
using Halvane::Tavrin::Document::EditArea;
namespace Halvane::Tavrin::Utility
{
class ImageBuffer;
class NativePicture;
struct Rect;
} // namespace Halvane::Tavrin::Utility
namespace Halvane::Tavrin::Content
{
class Paper;
class FlowMap;
} // namespace Halvane::Tavrin::Content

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
    // Vertical, then horizontal guides; the canvas frees their elements.
    queue guides[2];
};

class mask_entry;

struct long_point
{
    int32_t v;
    int32_t h;
};

// The document's unsaved-changes flag. Setting it tells the program a
// document changed (the main loop, the clone-reference warning, stale layer
// thumbnails).
class CChangesBool
{
public:
    explicit CChangesBool(canvas* owner) : owner(owner) {}
    CChangesBool& operator=(bool changed);
    operator bool() const { return value; }
    canvas* back_pointer() const { return owner; }

    // Some document changed since the event loop last refreshed the
    // thumbnail-based panels.
    static bool m_MainLoopChange;
    // The change came from painting (a stroke began or ended): the layer
    // and channel lists need no refresh.
    static bool m_WasTracking;

private:
    bool value = false;
    canvas* owner;
};

class canvas : public picture
{
public:
    // The colour-management switch: with it the document gets its colour
    // state.
    explicit canvas(bool color_managed);
    ~canvas() override;

    // The current document, null when none is open.
    static canvas*& main_buffer;

    // Releases one use and tells the Layers panel its list is gone.
    void Dispose() override;

    void set_selected_cruiser(cruiser* layer_object);
    void setFileName(const TZkStringUTF8& name) { file_name = name; }
    TZkStringUTF8 getPathPOSIX() const { return folder_path; }
    TZkStringUTF8 getFullPathPOSIX() const;
    // "" and "/" empty the folder; a trailing "/" is added when missing.
    void setPathPOSIX(const TZkStringUTF8& path);
    void setFullPathPOSIX(const TZkStringUTF8& path);

    // "left top right bottom" of the window's frame; "0,0,0,0" without one.
    TZkStringUTF8 getFrame() const;
    // Applies such text (moved onto a screen) and returns the rectangle; the
    // empty one when the text does not hold four numbers.
    Rect setFrame(const TZkStringUTF8& frame);

    // A new canvas equal to this one (through the native format in memory),
    // or null.
    canvas* duplicate();
    // A reduced copy for thumbnails and the native file's preview, in the
    // default RGB profile when its colour state embeds profiles; or null.
    canvas* getPreview(int size);
    // Keeps a copy of the paper (and its id); takes the flow map's id.
    void setPaperFrom(const Halvane::Tavrin::Content::Paper& item);
    void setFlowMapFrom(const Halvane::Tavrin::Content::FlowMap& item);
    // One row run of the composite of all visible layers (without a
    // compositing library: the pixels of a document without layers).
    bool ReadCompositeRow(int16_t row, int16_t column, int16_t count, uint32_t* out);
    // The centre of the composite at full resolution, at most width x
    // height; null on failure.
    Halvane::Tavrin::Utility::NativePicture* CreateNativePicture(int width, int height);
    // The current document's selected area sampled down to width x height.
    static Halvane::Tavrin::Utility::NativePicture* makeIconFromSelection(int width, int height);

    // Coordinate mapping between picture, window and raster spaces.
    void _window_point_to_picture_point(const Point& in, Point& out) const;
    void _picture_point_to_window_point(const Point& in, Point& out) const;
    void _picture_point_to_window_fixed(const Point& in, int32_t out[2]) const;
    void _window_point_to_picture_fixed(const Point& in, int32_t out[2]) const;
    void _picture_fixed_to_window_fixed(const int32_t in[2], int32_t out[2]) const;
    void _picture_fixed_to_window_point(const int32_t in[2], Point& out) const;
    void _window_fixed_to_picture_point(const int32_t in[2], Point& out) const;
    void _window_fixed_to_picture_fixed(const int32_t in[2], int32_t out[2]) const;
    void _window_fixed_to_picture_fixed_vector(const int32_t in[2], int32_t out[2]) const;
    void _window_rect_to_picture_rect(const Rect& in, Rect& out) const;
    void _picture_rect_to_window_rect(const Rect& in, Rect& out) const;
    void _window_rect_to_picture_rect4(const Rect& in, int32_t corners[8]) const;
    void _picture_rect_to_window_rect4(const Rect& in, int32_t corners[8]) const;

    // A picture length to a window length, halves rounded up, saturated to
    // 16 bits.
    void _picture_to_window_pair(int16_t* a, int16_t* b) const;
    // 16.16 lengths: one window pixel in the picture; the larger of one
    // picture and one window pixel.
    int32_t _one_pixel() const;
    int32_t _at_least_one_pixel() const;
    int32_t _window_scale(int32_t a) const;
    int32_t _picture_scale(int32_t a) const;
    // The scale the length conversions use: view_scale, or 100 % while it is
    // not positive.
    int32_t effective_view_scale() const;

    void _picture_fixed_to_raster_long(const int32_t in[2], long_point& out) const;
    void _picture_fixed_to_raster_fixed24(const int32_t in[2], int32_t out[2]) const;
    void _raster_long_to_picture_fixed(const long_point& in, int32_t out[2]) const;
    void _raster_fixed24_to_picture_fixed(const int32_t in[2], int32_t out[2]) const;
    void _picture_rect_to_raster_longrect4(const Rect& in, int32_t corners[8]) const;
    // Null for the whole picture.
    void _raster_bounding_longrect(const Rect* in, long_rect& out) const;
    bool _screen_bounding_rect(const Rect* in, Rect& out) const;
    void _screen_bounding_rect_noclip(const Rect* in, Rect& out) const;

    // Display compositing (the display library, Source/Canvas/Display, which
    // sits above the layer, channel and wet-paint libraries, defines these).
    // Fills buffer (rect's width x height, top row first) with what rect of
    // the window shows of picture (this canvas, or another document shown in
    // it); highQuality resamples across tile seams. True only when the scan
    // buffers cannot be had (nothing drawn); otherwise skipFill.
    bool Image(uint32_t* buffer, const Rect& rect, const CanvasTransforms& view, bool skipFill,
               picture* shown, bool highQuality);
    // The composited impasto depth of the same rectangle, over 0xFF080000.
    bool ImageDepth(uint32_t* buffer, const Rect& rect, const CanvasTransforms& view, bool skipFill,
                    picture* shown, bool highQuality);
    // A tile's place in the quad the display resamples.
    enum tileXY : int
    {
        kTileSelf = 0,
        kTileRight = 1,
        kTileBelow = 2,
        kTileBelowRight = 3,
    };

    DocWindow* getWindow() const { return doc_window; }
    EditArea* GetEditArea() const;
    void UpdateWindowTitle();
    void Invalidate();
    // A picture rectangle.
    void Invalidate(const Rect& r);
    // Replaces the window point by the snapped one; fixedOut (and copyOut)
    // get the picture point.
    void SnapToGrid(Point& pt, int32_t fixedOut[2], int32_t* copyOut = nullptr);

    // Guide settings and their records (see GuideSettings.h).
    bool SaveGoldenGridSettings(RIFF_Golden_Grid* record);
    void RestoreGoldenGridSettings(const RIFF_Golden_Grid* record);
    bool SaveLayoutGridSettings(RIFF_Layout_Grid* record);
    void RestoreLayoutGridSettings(const RIFF_Layout_Grid* record);
    bool SaveSymmetryPaintingSettings(RIFF_Symmetry_Data* record);
    void RestoreSymmetryPaintingSettings(const RIFF_Symmetry_Data* record);
    bool SavePerspectiveGridSettings(RIFF_Perspective_Grid_Data* record);
    // length: the resource's length (at least 88).
    void RestorePerspectiveGridSettings(const RIFF_Perspective_Grid_Data* record, int32_t length);
    bool SaveCloneSourcePrefs(RIFF_Clone_Source_Prefs* record);
    void RestoreCloneSourcePrefs(const RIFF_Clone_Source_Prefs* record);
    // Sets the current clone source's name from a 'CSCN' resource, reading
    // no further than its length.
    void RestoreCloneSourceName(const uint8_t* bytes, int32_t length);
    void PadGoldenGrid(int16_t top, int16_t left, int16_t bottom, int16_t right);
    void PadLayoutGrid(int16_t top, int16_t left, int16_t bottom, int16_t right);
    void FlipGoldenGrid(bool horizontal);
    void FlipLayoutGrid(bool horizontal);
    void RotateGoldenGrid(double angle, int16_t old_width, int16_t old_height);
    void RotateLayoutGrid(double angle, int16_t old_width, int16_t old_height);
    void ResizeGoldenGrid(int16_t top, int16_t left, int16_t bottom, int16_t right);
    void ResizeLayoutGrid(int16_t top, int16_t left, int16_t bottom, int16_t right);

    // Selected layers, a selected group standing for the layers inside it.
    std::vector<cruiser*>& GetSelectedLayers();
    void SelectAllInsideGroup(cruiser* group);
    void LookInsideGroup(cruiser* group);
    void AddToLayerList(cruiser* layer_object);
    static void SilentDeselectAndDropAllAndDryDigitalWet(canvas* document, bool flag);

    // Embedded clone sources (CloneSources.h).
    void SetupCloneSourcing();
    void EmbedCloneSourceFromCanvas(canvas* source);
    void EmbedCloneSourceFromSelf(bool untitled, bool clear);
    bool SetCurrentCloneSource();
    bool RenameCurrentCloneSource(const TZkStringUTF8& name);
    void SwitchCloneSource(bool image);
    void RemoveCurrentCloneSource(bool ask);
    void UpdateEmbeddedCloneSource();
    void DisposeCloneSourceList();
    void LoadCloneSourceList();
    CloneSourceImage* CloneSourceImageFind(const TZkStringUTF8& name) const;
    CloneSourceImage* CloneSourceImageRemove(const TZkStringUTF8& name);
    Halvane::Tavrin::Utility::ImageBuffer* MakeEmbeddedCloneSourceIcon();
    Halvane::Tavrin::Utility::ImageBuffer* MakeEmbeddedCloneSourceIcon(canvas* source);
    // Makes the hidden picture when missing; points clone_source at it when
    // nothing else is the clone source.
    bool EnsureCloneSourcePicture();

    // The clone reference: a second document showing the current clone
    // source, committed back when the user asks.
    void CloneReferenceOpen();
    void CloneSourceReferenceNew();
    void CloneSourceReferenceLoad();
    void CloneReferenceUpdate();
    bool CloneReferenceIsOpen() const { return clone_reference != nullptr; }
    bool IsCloneSourceCanvas() const { return clone_reference != nullptr; }
    bool IsCloneReferenceCanvas() const { return clone_reference_owner != nullptr; }
    bool CloneReferenceSync();
    // False when the user cancels: the window must stay open.
    bool CloneReferenceCanUserClose(int* choice);
    void CloneReferenceClose();
    void CloneSourceReferenceClose() { CloneReferenceClose(); }
    int CloneSourceReferenceHandleModifiedDialog();
    bool CloneSourceReferenceModifiedWarningDialog();
    void CloneSourceReferenceInitialLayout();
    void CloneReferenceRememberWindow();
    static Rect CloneReferenceStoredBounds;
    static bool CloneReferenceInitialOpen;

    // Colour conversion of the whole document into another profile.
    void ConvertToProfile(class ICMProfile* profile, uint32_t cmm, int32_t intent, bool drop_layers);
    uint32_t getBackgroundColor();
    void OnColorManagementChanged();

    CChangesBool changed{this};
    CThumbnails* thumbnails = nullptr; // owned
    bool has_file = false;
    bool undo_suspended = false;
    queue undo_queue; // newest first
    queue redo_queue;
    // While non-zero, choosing another layer broadcasts nothing.
    int16_t floater_broadcast_block = 0;
    bool selection_active = false;
    // The marquee rectangle (picture pixels): while the selection is a plain
    // rectangle, the whole selection; its window copy follows it.
    Rect marquee_rect = {0, 0, 0, 0};
    Rect marquee_screen_rect = {0, 0, 0, 0};
    // With the path drawing mode on (paths_active): 1 paints inside the
    // selection, 0 outside.
    uint8_t draw_inside = 0;
    cruiser* selected_cruiser = nullptr; // null: the canvas itself
    int32_t selected_cruiser_type = 0;

    // View state (16.16 where fixed), set by the edit area.
    void* view_word_a = nullptr;
    int32_t view_scale = 0; // window pixels per picture pixel
    int32_t view_word_b = 0;
    int16_t scroll_divisor = 0;
    long_rect raster_rect = {0, 0, 0, 0};
    long_rect raster_view = {0, 0, 0, 0};
    Rect window_clip_rect = {0, 0, 0, 0};
    Rect visible_picture_rect = {0, 0, 0, 0};
    int32_t raster_margin_v = 0;
    int32_t raster_margin_h = 0;
    int32_t window_anchor[2] = {0, 0};
    int32_t picture_anchor[2] = {0, 0};
    int32_t window_anchor_offset[2] = {0, 0};
    int32_t picture_anchor_offset[2] = {0, 0};
    int32_t view_rotation = 0;
    int32_t view_rotation_matrix[4] = {0, 0, 0, 0};
    CanvasTransforms transforms = {};

    // Channel display (view_mask: a channel is shown): the image itself is
    // hidden; shown channels are laid over the image.
    uint8_t composite_hidden = 0;
    uint8_t mask_overlay = 0;

    bool has_impasto = false;
    CEmap* impasto_emap = nullptr; // owned
    bool save_uncompressed = false;
    uint32_t paper_color = 0;
    // While set, painted tiles are not saved for undo first.
    uint8_t suspend_undo = 0;
    float resolution = 0.0f;
    int16_t resolution_unit = 0;
    int16_t width_unit = 0;
    int16_t height_unit = 0;
    int16_t resolution_display_unit = 0;
    // The selected layer's masking bytes: inverted (a) and protect (b).
    bool float_mask_flag_a = false;
    bool float_mask_flag_b = false;
    multiframe_file* frame_stack = nullptr;
    queue mosaic_tiles;
    queue mosaic_attributes;
    ruler_record* guide_prefs = nullptr; // owned
    guide_record* guides = nullptr;      // owned
    int16_t shape_name_counter = 0;
    int16_t layer_list_scroll = 0;
    int16_t mask_list_scroll = 0;
    int16_t next_mask_number = 0;
    base_cruiser* current_mask = nullptr;
    queue masks;
    queue selection_edges;
    queue mask_outline;
    struct crop_info* crop_info = nullptr;
    struct wand_info* wand_info = nullptr;
    struct ghost_info* ghost_info = nullptr;
    struct frisket_backup* frisket_backup = nullptr; // owned
    GoldenGridParam golden_grid;
    LayoutGridParam layout_grid;
    CSymmetryData symmetry;
    PerspectiveGuidesData perspective_guides;
    CloneSourcePrefs clone_source_prefs;
    std::vector<CloneSourceImage*> clone_source_images;     // owned
    AutoPaintingSettings* auto_painting_settings = nullptr; // owned
    bool created_by_new = false;
    DocWindow* doc_window = nullptr;
    TvrnFileType* file_type = nullptr;       // owned
    picture* clone_source_picture = nullptr; // owned
    bool clone_source_stale = false;
    bool modified_warning_shown = false;
    canvas* clone_reference = nullptr;
    canvas* clone_reference_owner = nullptr;
    TZkStringUTF8 clone_reference_name;
    TZkStringUTF8 file_name;
    TZkStringUTF8 temp_file_name;
    TZkStringUTF8 folder_path;
    Halvane::Tavrin::Content::Paper* paper = nullptr; // owned
    std::wstring paper_id;
    std::wstring flow_map_id;
    ICMDocument* cm_document = nullptr; // owned
    std::vector<cruiser*> selected_layers;
    queue* undo_stack = &undo_queue;
    queue* redo_stack = &redo_queue;
    // An open meta-undo request: the group collecting every new entry.
    struct CMetaUndo;
    CMetaUndo* meta_undo = nullptr;
    int16_t meta_undo_depth = 0;

    // The queues new entries go to: the open group's members during a meta
    // undo, else undo_queue and redo_queue.
    queue* get_undo_stack();
    queue* get_redo_stack();
    // Newest entry of undo_queue (redo_queue); of a group, its newest member.
    base_undo_stack_entry* get_latest_commited_undo();
    base_undo_stack_entry* get_latest_commited_redo();
    // During a meta undo with members: the group's newest (oldest) member.
    base_undo_stack_entry* get_latest_active_undo();
    base_undo_stack_entry* get_latest_active_redo();
    // Drops the oldest undo entry when undo_queue is full (one at most).
    void clean_undo_stack();
    void clean_redo_stack();
    void dispose_undo_redo();
    // Open a meta undo or join the open one; the new depth.
    int16_t startMetaUndo(int16_t string_index, int16_t operation);
    int16_t startMetaUndo(const std::wstring& category, const std::wstring& key, int16_t operation);
    // Closes one level; the outermost commits or drops the group. A close
    // with none open is ignored.
    void finalizeMetaUndo(bool commit);

    // Set by the document factory once the document is complete.
    uint8_t made = 0;
    // The layers changed since last looked at.
    bool layers_changed = false;
    int16_t header_words[2] = {0, 0};
    uint8_t selection_item_mask_flags = 0;
    // The selection kept aside while a floating selection is edited.
    picture* selection_backup = nullptr;
};

// The current document (null when none): canvas::main_buffer.
extern canvas* canvas_main_buffer;

// The current document's pixel store, or null.
IPictureDatabase* qt_get_main_pd();
// Makes the current document a movie over the frame stack (bound to it as
// its file).
void qt_set_frame_stack(multiframe_file* stack);
