// Selection paths turned into vector shape layers, as the document readers
// offer when a file holds paths: the question, and the conversion of a list
// of paths. A path's outline points become the corners of its shape, each
// side straight; holes are not converted.
//
// Main thread only.
#pragma once

#include <cstdint>

class canvas;
struct queue;

// What the question needs of the parts above; installed at start-up.
struct PathsToShapesHost
{
    // The UI framework's message box by string-table key and kind; the
    // button chosen. Null: no answer (0).
    int (*show_message)(const char* key, int kind) = nullptr;
};
extern PathsToShapesHost paths_to_shapes_host;

// Set when a path could not become a shape; the caller clears it before a
// conversion and shows stop alert 11 after one that set it.
extern bool fbez_data_loss;

// The message "Convert Paths To Shapes" (kind 5): button 1 gives 1
// (convert), 2 and 3 give 0 (do not), any other answer 2 (stop).
int16_t ask_to_convert_paths_to_shapes();
// The button of that message mapped to its answer.
int16_t convert_paths_answer(int button);
// Every path of the list, from its last to its first, becomes a shape (no
// fill, no stroke) appended to the document's layers, and leaves the list
// with its holes freed. A path of fewer than two points stays in the list.
void convert_frisket_q_to_shapes(queue* paths, canvas* document);
