// The Layers panel's model and its operations live in the layer-operations
// library, above script playback; a playback that begins refreshes the model
// through this hook, which that library installs
// (InstallLayersPanelRefresh).
#pragma once

class canvas;

struct LayersPanelRefresh
{
    static inline void (*initialize)(canvas* document) = nullptr;
};

// Runs the Initialize layer operation on the document through the layers
// data source, whose listeners hear of it when its filter allows; nothing
// before the model is installed.
void layers_data_source_initialize(canvas* document);
