// The transform tool's undo: one meta-undo group with an entry per layer
// it transforms and one for the document.
#include "UndoOperations.h"

#include "Source/Canvas/ActiveLayer.h"
#include "Source/Canvas/Canvas.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Picture/Picture.h"

#include <cmath>

void initialize_transform_undo(canvas* document, const std::vector<std::pair<cruiser*, bool>>& layers,
                               int16_t operation, float progress, float progress_step)
{
    if (!document)
        return;
    document->startMetaUndo(operation, 0);
    for (const auto& [item, unused] : layers)
    {
        (void)unused;
        set_floating_picture(document, item, true, true);
        cruiser* current = document->selected_cruiser;
        if (current && (current->kind == kCruiserPixels || current->kind == kCruiserWaterColor ||
                        current->kind == kCruiserLiquidInk))
        {
            auto* l = static_cast<layer*>(current);
            Rect whole{0, 0, l->height, l->width};
            if (init_floating_undo(document, l, false, operation, nullptr, false))
                save_pixels_for_undo(document, l, &whole, false);
        }
        progress += progress_step;
        const float clamped = std::isfinite(progress) ? std::fmin(std::fmax(progress, 0.0f), 1.0f) : 0.0f;
        if (wk_fraction(Fixed(std::lround(clamped * 65536.0f)), true))
            break;
    }
    Rect bounds = document->bounds;
    save_selection_undo(document, &bounds, operation);
}
