#include "Application.h"

#include "Source/Layers/Operations/Align.h"
#include "Source/Layers/Operations/DrawingOptions.h"
#include "Source/Layers/Operations/LayerCommands.h"
#include "Source/Layers/Operations/LayerDialogs.h"
#include "Source/Layers/Operations/LayerListTokens.h"
#include "Source/Layers/Operations/ShapeLayers.h"
#include "Source/Layers/Operations/Stacking.h"

// Apart from the rest of start-up: the Layers panel's header and the drawing
// options' both name the preserve-transparency update.
void bind_layer_operation_handlers()
{
    bind_layer_operation_script_handlers();
    bind_layer_command_script_handlers();
    bind_layer_dialog_script_handlers();
    bind_layer_list_script_handlers();
    bind_drawing_option_script_handlers();
    bind_shape_layer_script_handlers();
    bind_stacking_script_handlers();
}
