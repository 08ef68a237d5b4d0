// The road from a file to an open document: the reader is chosen by the
// file's type code (its extension only when it has none), a format that the
// build leaves out is refused, and every failed read disposes what it made.
// Finder and Apple-event opens come in through auto_open_file.
//
// Main thread only.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>

class canvas;

// The stop alert of a file that cannot be opened as a document.
constexpr short kCannotOpenAlert = 19;
// The stop alert of printing a content file.
constexpr short kCannotPrintContentAlert = 44;

// What the open hub asks of higher layers; each may stay null.
struct OpenHubHost
{
    // The message box by string-table key, with the path as parameter.
    void (*show_message)(const char* key, const TZkStringUTF8& parameter) = nullptr;
    // Makes the document's window (make_edit_window); false on failure.
    bool (*make_edit_window)(canvas* document) = nullptr;
    // Whether start-up has finished. Null: it has.
    bool (*started_up)() = nullptr;
    // Whether a format's feature name is in the build's feature set. Null:
    // every format name but "ft_SKTP".
    bool (*feature_enabled)(const char* name) = nullptr;
    // The open dialog; false when cancelled, else path is filled.
    bool (*choose_file)(TZkStringUTF8& path) = nullptr;
    // Imports a content file by its type code; false when no importer
    // takes it.
    bool (*import_content)(OSType type, const TZkStringUTF8& path) = nullptr;
    // Prints the current document (page set-up first when asked) and
    // closes it.
    void (*print_and_close)(bool page_setup_first) = nullptr;
    // The document the user sees (for "already open" and revert).
    canvas* (*current_document)() = nullptr;
    // Walks the open documents: the first after previous (null: the head).
    canvas* (*next_document)(canvas* previous) = nullptr;
    void (*make_current)(canvas* document) = nullptr;
    // The recent-documents list: an opened file's full path, its name and
    // its window frame text.
    void (*add_to_recent)(const TZkStringUTF8& path, const TZkStringUTF8& name,
                          const TZkStringUTF8& frame) = nullptr;
    // The open's script token.
    void (*rec_open)(const TZkStringUTF8& path, int16_t convert_paths) = nullptr;
};
extern OpenHubHost open_hub_host;

// Set by a reader when stored pixels carried mask values.
extern bool has_selection;
// The remembered answer (0 to 2) to whether stored paths become shapes.
extern int16_t convert_paths_reply;

// The paper colour of new pictures: "current-paper-color", else white.
uint32_t new_picture_paper_color();
// Whether a format's feature name is enabled; "???" never is.
bool FormatEnabled(int16_t type);
// The feature name of a file type code ("???" when it has none).
const char* FormatFeatureName(int16_t type);

// Reads the file at path; true with *out_canvas set when a document was
// read. out_type, when given, gets the file type code once accepted.
bool open_and_read_buffer(const TZkStringUTF8& path, bool revert, bool with_resources, canvas** out_canvas,
                          int16_t* out_type, bool convert_paths, bool use_saved_reply, bool drop_mask,
                          bool place, bool interactive, bool reader_option);
// A new document read from path (the open dialog when it is empty), or
// null: cancelled, refused, already open (made current) or failed. Makes no
// window.
canvas* read_file(TZkStringUTF8& path, bool revert, bool nozzle_open, bool place, bool convert_paths,
                  bool use_saved_reply, bool drop_mask, bool interactive, bool add_to_recent,
                  TZkStringUTF8* name, TZkStringUTF8* title);
// Opens and shows a document; false before start-up has finished or when
// nothing opened.
bool open_file(TZkStringUTF8& path, bool use_saved_reply, bool interactive, bool add_to_recent);
// A file handed over by the Finder or an Apple event: a document opens in
// a new window (printed and closed when asked), a content file is imported.
void auto_open_file(const TZkStringUTF8& path, bool print, bool skip_content, bool* first_print);
void auto_open_file(const wchar_t* path, bool print, bool skip_content, bool* first_print);
// Disposes the canvas of a failed open.
void clean_up(canvas* document);
// A file's type code: its own, or its extension's when it has none;
// '????' for a missing file. False (with the message when report is set)
// when it cannot be read.
bool get_cfs_type(const TZkStringUTF8& path, OSType& type, bool report);
// Long names keep their head and tail around "...": exactly max_length
// characters; 3 or less leaves the name alone.
void shortenFileName(TZkStringUTF8& name, int max_length);
// Whether the raster core's swap file has run out of room; a read during
// which this became true lost tiles and counts as failed.
bool RIP_GetTempFileOverflow();
