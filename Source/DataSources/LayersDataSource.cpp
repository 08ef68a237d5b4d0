#include "LayersDataSource.h"

void layers_data_source_initialize(canvas* document)
{
    if (LayersPanelRefresh::initialize)
        LayersPanelRefresh::initialize(document);
}
