// Printing's view of shapes and text: which shape and text layers can't stay
// vectors (they carry the needs-raster bit), the temporary pixel layers of
// shapes that composited reads then use, their release, and a text turned
// into temporary shapes.
#pragma once

#include <cstdint>

class cruiser;
class cruiser_group;
class picture;
class text_cruiser;

// What this asks of the text engine and the selection paths; a missing
// entry is a part that is not there.
struct TemporaryRasterHost
{
    // The text's opacity is below 1, or it has a shadow whose opacity is.
    bool (*text_has_transparency)(text_cruiser* item) = nullptr;
    // The text is blurred or defocused, or its shadow is blurred or of
    // method 2.
    bool (*text_is_blurred)(text_cruiser* item) = nullptr;
    // One of the picture's selection paths lets an opaque, normal pixel
    // layer stay unmarked.
    bool (*paths_keep_layer_unmarked)(picture* item) = nullptr;
    // Generates the text's glyph outlines as shapes into the group.
    void (*generate_shapes)(text_cruiser* item, cruiser_group* group) = nullptr;
};
extern TemporaryRasterHost temporary_raster_host;

constexpr int16_t kTextToShapesUndoOperation = 309;

bool cruiser_has_transparency(cruiser* item);
// Clears and sets the needs-raster bits of the picture's layers; the count
// of layers left unmarked. With release, shapes lose their temporary rasters.
int mark_cruisers_needing_rasterization(picture* document, bool release);
int rasterize_needed_shapes_temporary(picture* document);
int rasterize_all_shapes_temporary(picture* document, bool include_hidden);
void release_all_shapes_temporary(picture* document);
void convert_text_to_shapes_temporary(text_cruiser* item, cruiser_group* group);
