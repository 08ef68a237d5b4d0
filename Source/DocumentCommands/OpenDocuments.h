// The open documents: the list in the order they were opened, the current
// one, making a new untitled document, and closing them (asking about
// unsaved changes when told to).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class canvas;

struct OpenDocumentsHost
{
    // The close question of a changed document: 1 "Don't Save", 2 "Save",
    // 3 "Cancel". Null: the answer that loses nothing, "Cancel".
    int (*ask_save_changes)(canvas* document) = nullptr;
    // Saves the document (the Save command); false when it was not saved.
    bool (*save)(canvas* document) = nullptr;
};
extern OpenDocumentsHost open_documents_host;

// The open documents, oldest first.
const std::vector<canvas*>& open_documents();
// Takes an opened document into the list and makes it current.
void add_open_document(canvas* document);
// A new untitled document of width x height filled with paper, made
// current; null when it cannot be made.
canvas* new_file(int16_t width, int16_t height, double resolution, int16_t unit, int16_t resolution_unit,
                 uint32_t paper);
// Closes the document (asking first with ask and unsaved changes); false
// when the user kept it.
bool close_document(canvas* document, bool ask);
// Closes every document, newest first; false when the user kept one (the
// ones before it are closed).
bool close_all_documents(bool ask);
void make_current(canvas* document);
// The document after previous in the list (null: the first); null at the end.
canvas* next_document(canvas* previous);
// Installs the document list into the open hub and the file tokens.
void InstallOpenDocuments();
