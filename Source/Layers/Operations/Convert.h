// Layers changing form: a drawn picture becoming a pixel layer and a pixel
// layer becoming a picture (the program's own 32-bit pictures stand in for
// QuickDraw pictures), the Convert to Layer command with its script token,
// and a list of layers of mixed kinds turned into rasters and merged into
// one transparency raster.
//
// Main thread only.
#pragma once

#include "Source/Scripts/ScriptTypes.h"

#include <cstdint>
#include <functional>
#include <vector>

class canvas;
class cruiser;
class layer;
class picture;

constexpr short kConvertToFloaterToken = 195;
constexpr int16_t kConvertFailedAlert = 568;
// Items of string list 1: the import's progress title and the new layer's
// name.
constexpr int16_t kPictureImportProgressItem = 66;
constexpr int16_t kPictureLayerNameItem = 357;

// A picture to import: its frame and a procedure that draws the rows
// [first_row, first_row + rows) into a band of 32-bit pixels (width words a
// row) already filled with opaque white.
struct DrawnPicture
{
    int height = 0;
    int width = 0;
    std::function<void(int first_row, int rows, uint32_t* band)> draw;
};

// A picture made from a layer: height x width 32-bit pixels, row by row.
struct LayerPicture
{
    int height = 0;
    int width = 0;
    std::vector<uint32_t> pixels;
};

// The band of an import or export: 512,000 bytes.
constexpr int kPictureBandBytes = 512000;
// Largest area imported.
constexpr int64_t kMaxPictureArea = 16000000;

// Rows per band of the import (512,000 / (4 w + 4)) and of the export
// (512,000 / 4 w), at most height; 0 when the width has no band.
int import_band_rows(int width, int height);
int export_band_rows(int width, int height);

// A frame more than 1 pixel high and wide, at most 32,767 on each side and
// 16,000,000 pixels in area, with at least one row a band.
bool picture_import_acceptable(int height, int width);
// A new, unlinked pixel layer holding the picture, or null for a frame 1
// pixel high or wide or less, wider or higher than a layer can be, larger
// than 16,000,000 pixels, or when memory runs out.
layer* convert_PICT_to_floater(const DrawnPicture& drawing);
// The layer composited over the paper colour; false when there is nothing
// to draw or memory runs out.
bool convert_floater_to_PICT(layer* item, uint32_t paper, LayerPicture& out);

// What converting asks of the parts that own the live kinds; a missing
// entry converts nothing (and counts as a failure for shapes, plug-in and
// wet layers).
struct ConvertHost
{
    bool (*shape_to_floater)(cruiser* item) = nullptr;
    bool (*pf_to_floater)(cruiser* item, bool flag) = nullptr;
    bool (*commit_wet_layer)(layer* item) = nullptr;
    bool (*convert_text_to_layers)(cruiser* item, bool flag) = nullptr;
    // Refreshes the layer selection and panels (redo_floating_picture).
    void (*redo_floating_picture)() = nullptr;
};
extern ConvertHost convert_host;
// Installs what this library owns: plug-in layers through pf_to_floater,
// watercolour and liquid-ink layers through their Commit (a wet layer's own
// class drying its paint first where it has one). Shapes and text stay with
// their owners.
void InstallConvertHost();

// Whether the running Convert to Layer command opened its undo entry.
extern bool convert_to_floater_undo_going;

// Converts one layer to a pixel layer, with undo.
void convert_to_floater_proc(cruiser* item);
// The Convert to Layer command.
void convert_to_floater();
// The script handler of token 195.
bool proc_convert_to_floater(short mode, session_channel* channel, token_header* header, char** text,
                             bool flag);

// Moves a layer's content to the start of its database (all planes), makes
// the database the content's size and releases the whole tiles it no longer
// needs.
void convert_layer_to_floater(layer* item);

// Appends pixel layers to rasters, and the temporary rasters of shapes and
// text to both rasters and temporaries (the caller disposes of those);
// groups are skipped. True when rasters grew.
bool rasterize_layers_list(const std::vector<cruiser*>& layers, std::vector<picture*>& rasters,
                           std::vector<picture*>& temporaries);
// A new scrap over the union of the rasters' bounds holding them all
// composited with the plain blend, or null.
picture* merge_alpha_channels(canvas* document, const std::vector<picture*>& rasters);
