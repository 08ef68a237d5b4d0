// The clone-source images a document embeds, and the hidden picture that
// cloning reads: the current image laid centred on the document's paper
// colour at the document's size.
#pragma once

#include "Source/Picture/PictureDatabaseHandle.h"

#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>

class canvas;
class picture;
namespace Halvane::Tavrin::Utility
{
class ImageBuffer;
}

// The side of a clone source's icon.
inline constexpr int kCloneSourceIconSize = 128;

class CloneSourceImage
{
public:
    // With a document: makes sure it has its hidden picture and makes the
    // pixel store (every pixel mask 255, colour 0), owned by that picture.
    CloneSourceImage(canvas* document, int16_t height, int16_t width, const TZkStringUTF8& name);
    ~CloneSourceImage();
    CloneSourceImage(const CloneSourceImage&) = delete;
    CloneSourceImage& operator=(const CloneSourceImage&) = delete;

    TZkStringUTF8 name;
    int16_t height = 0;
    int16_t width = 0;
    picture_database pixels;
    Halvane::Tavrin::Utility::ImageBuffer* icon = nullptr; // owned
    canvas* document = nullptr;
};

void CloneUsingCanvas(canvas* source, canvas* target);

// What the clone-source operations ask of the parts above the canvas: the
// Clone Source panel, undo checkpoints, the fill
// command, the document windows. Each part installs its entries; a missing
// entry is a part that is not there.
struct CloneSourceHost
{
    // The Clone Source panel.
    void (*panel_reload)(bool select) = nullptr;
    void (*panel_enable_image_source)(bool on) = nullptr;
    void (*panel_set_image_source)(bool image) = nullptr;
    void (*panel_set_enable_tracing_paper)(bool on) = nullptr;
    void (*panel_set_tracing_paper_on)(bool on) = nullptr;
    void (*panel_set_enable_delete_source)(bool on) = nullptr;
    // Moves the clone control points to the corners of the source.
    void (*reset_clone_points)() = nullptr;
    // Marks every open document for a full redraw.
    void (*inval_all_buffers)() = nullptr;
    // A 128-pixel thumbnail of the picture, owned by the caller, or null.
    Halvane::Tavrin::Utility::ImageBuffer* (*make_thumbnail)(picture* p, int size) = nullptr;
    // Undo: a checkpoint and the return to it; saving the selection into
    // a new entry before it is removed.
    void* (*get_undo_checkpoint)() = nullptr;
    bool (*revert_to_undo_checkpoint)(void* checkpoint) = nullptr;
    void (*save_selection_undo)(canvas* document) = nullptr;
    // Fills the whole document with a colour (the fill command).
    void (*fill_document)(canvas* document, uint32_t color) = nullptr;
    // The next untitled document name; the window title and Windows menu.
    TZkStringUTF8 (*get_untitled_name)() = nullptr;
    void (*rebuild_windows_menu)() = nullptr;
    // Whether tracing paper is on (the current document's).
    bool (*is_tracing_paper_on)() = nullptr;
    // The clone-reference window: closing it without saving, making a
    // document current again.
    void (*close_reference_window)(canvas* reference) = nullptr;
    void (*make_buffer_active)(canvas* document) = nullptr;
    // Quick clone with every option off from source into target (the
    // current document for null); the canvas's own unless a test stands in.
    void (*clone_using_canvas)(canvas* source, canvas* target) = CloneUsingCanvas;
    // The clone reference's document and window: a new document of the
    // name and size with a window at the frame text ("left top right
    // bottom"); null when either cannot be made.
    canvas* (*make_reference_document)(const TZkStringUTF8& name, int16_t height, int16_t width,
                                       const char* frame) = nullptr;
    // Disposes every undo and redo entry of a document.
    void (*dispose_undo_redo)(canvas* document) = nullptr;
    // The preference "clone-reference-do-not-warn".
    bool (*do_not_warn)() = nullptr;
};

extern CloneSourceHost clone_source_host;

// The clone-source filename: the extension removed, made unique among the
// document's images with " 001" and up, names over 64 characters shortened
// in the middle.
void create_clone_filename(canvas* document, const TZkStringUTF8& file_name, TZkStringUTF8& out);

// Whether tracing paper can be used with the clone source of a document
// (the current one for null): never without a document or a clone source;
// always for a movie frame; otherwise when the clone source is not the
// current pattern and the document embeds a clone source.
bool can_use_tracing_paper(canvas* document);
// Quick clone with every option off: the source document becomes an
// embedded clone source of the target (the current document for null), in
// use at once.
void CloneUsingCanvas(canvas* source, canvas* target);
