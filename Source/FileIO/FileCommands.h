// The File menu's Save, Revert and Close as the menu, the script tokens and
// the quit path call them: Save writes the current document through the
// save hub, Revert reads its file back into it, Close asks whether to save a
// changed document ("Don't Save", "Save", "Cancel") and closes it.
//
// Main thread only.
#pragma once

#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>
#include <string>

class canvas;

// What the commands ask of higher layers; each may stay null.
struct FileCommandsHost
{
    // The current document. Null: canvas::main_buffer.
    canvas* (*current_document)() = nullptr;
    // The UI framework's message box by string-table key and kind; the
    // button chosen (1 to 3). Null: 1.
    int (*ask)(const std::string& key, int kind) = nullptr;
    // The message box with three buttons by key ("DontSave", "Save",
    // "Cancel"); the button chosen (1 to 3). Null: the second, Save, so that
    // nothing is lost without a question.
    int (*ask_buttons)(const std::string& key, int style, const std::string& first, const std::string& second,
                       const std::string& third) = nullptr;
    // Takes the document's window away and disposes the document (it is
    // current no more). Null: the document is disposed and nothing is
    // current.
    void (*close_window)(canvas* document) = nullptr;
    // The recent-documents list: a saved document's path and name.
    void (*add_to_recent)(const TZkStringUTF8& path, const TZkStringUTF8& name) = nullptr;
    // Revert: revert_begin tells the Layers panel that its list is being
    // cleared and holds its notifications; revert_end lets them go again and
    // shows the layers now in the document. Every begin has its end. Null
    // end: the Layers panel's model is rebuilt through the layers data
    // source.
    void (*revert_begin)(canvas* document) = nullptr;
    void (*revert_end)(canvas* document) = nullptr;
    // A revert read the file back: the document's structure changed
    // (auto-painting, perspective guides).
    void (*document_structure_changed)(canvas* document) = nullptr;
    // A closing document leaves the recent-documents list's open set, with
    // its window frame.
    void (*close_recent)(const TZkStringUTF8& path, const TZkStringUTF8& frame) = nullptr;
    // Makes a document current. Null: canvas::main_buffer.
    void (*make_current)(canvas* document) = nullptr;
    // The script tokens of Revert and Close (name: a Pascal string).
    void (*rec_revert)() = nullptr;
    void (*rec_close)(bool not_current, const unsigned char* name) = nullptr;
};
extern FileCommandsHost file_commands_host;

// The answers of the close question, in button order.
enum : int
{
    kCloseDontSave = 1,
    kCloseSave = 2,
    kCloseCancel = 3,
};

// Save: Save As when check_exists finds no file at the document's path (or
// it never had one); the changed flag is cleared after a write.
void do_file_save(bool add_to_recent, bool check_exists, bool confirm);
void do_canvas_file_save(bool add_to_recent, bool check_exists, bool confirm);
// Revert: unless silent, asks "Message Boxes|Revert To Saved" (answer 3
// cancels). The file is read aside first: a file that no longer reads
// leaves the document as it was.
void do_file_revert(bool silent);
// The save question of a changed document; true when it may close (saved
// or not to be saved), false when cancelled or the save failed.
bool test_changes(canvas* document);
// Closes the current document, asking first when ask is set; true when it
// was closed. A clone reference asks about its edited clone source and
// hands the turn back to it; a clone source closes its reference first.
bool close_file(bool ask);
