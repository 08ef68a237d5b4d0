#include "LayerCreationStartup.h"

#include "Source/Layers/Create/LayerCreation.h"
#include "Source/Selection/SelectionEdges.h"

namespace
{
bool PointInSelection(canvas* document, Point where)
{
    bool inside = false;
    in_a_selection(document, where, &inside);
    return inside;
}

template <class Entry> void InstallOnce(Entry& entry, Entry made)
{
    if (!entry)
        entry = made;
}
} // namespace

void InstallLayerCreationHost()
{
    InstallOnce(layer_creation_host.in_a_selection, &PointInSelection);
}
