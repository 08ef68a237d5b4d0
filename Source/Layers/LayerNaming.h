// Numbered default names of new layers: a base name holding the marker "%d"
// takes one more than the largest number a layer of the document already
// carries with the same text around it.
//
// Main thread only: the numbering keeps its state in the module.
#pragma once

#include "Cruiser.h"

#include <cstdint>

// Items of string list 1 holding the base names.
enum : int16_t
{
    kPixelLayerNameItem = 239,
    kGroupNameItem = 248,
    kLiquidInkLayerNameItem = 624,
    kWaterColorLayerNameItem = 631,
};

// Writes into out the template with every "%d" replaced by the next number
// among group's layers at every depth (1 without a group). A template
// without the marker leaves out as it was.
void set_cruiser_name_to_highest_number(cruiser_group* group, const TZkStringUTF8& name_template,
                                        TZkStringUTF8& out);
// The per-layer step of the numbering: reads the number of a name that
// matches the template last given to the numbering.
void find_largest_name2_proc(cruiser* layer_object);
// Gives a new pixel, watercolour or liquid-ink layer its default numbered
// name within document; other kinds and null arguments are left alone.
void name_this_layer(cruiser* layer_object, cruiser_group* document);
