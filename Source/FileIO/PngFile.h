// PNG files: reading one into a new document (or the current one, on
// revert) and writing a document's composite as 8-bit RGBA, with the
// resolution and the embedded colour profile. libpng's errors end in its
// error callback, which jumps back only within frames that hold plain
// values.
//
// Main thread only: one PNG is read or written at a time.
#pragma once

#include "DataStream.h"

#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>

class canvas;
class layer;

// A document from the stream, or null. An error inside the image data still
// gives the document; rows that were not decoded are paper colour.
canvas* open_PNG(IDataStream* in, const TZkStringUTF8& path, bool revert, bool unused, bool compare,
                 bool may_ask);
// Writes the document to its full path (through hsave_open); 0 or 1.
int16_t create_PNG(canvas* document, bool keep_transparency, bool unused);
// The image size, cut to 16 bits; both left alone when the stream holds no
// PNG.
void read_PNG_size(IDataStream* in, int16_t& height, int16_t& width);
// Sample i of a row of depth-bit samples (1 to 8), scaled to 0..255 when
// asked; 0 for another depth.
uint8_t getColor(const uint8_t* row, uint32_t i, int depth, bool scale);
// Hides the document's canvas and makes a new, selected, transparent layer
// over all of it.
layer* create_layer_hide_canvas(canvas* document);
