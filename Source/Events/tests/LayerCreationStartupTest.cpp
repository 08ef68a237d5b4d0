#include "Source/Events/LayerCreationStartup.h"

#include "Source/Layers/Create/LayerCreation.h"
#include "Source/Selection/SelectionEdges.h"

#include <gtest/gtest.h>

namespace
{
bool Everywhere(canvas*, Point)
{
    return true;
}
} // namespace

TEST(LayerCreationStartup, InstallsTheSelectionTestAndKeepsWhatIsThere)
{
    const LayerCreationHost saved = layer_creation_host;
    layer_creation_host = LayerCreationHost{};
    InstallLayerCreationHost();
    InstallLayerCreationHost();
    ASSERT_NE(layer_creation_host.in_a_selection, nullptr);

    int storage = 0;
    auto* document = reinterpret_cast<canvas*>(&storage); // only its address is used
    EXPECT_FALSE(layer_creation_host.in_a_selection(document, Point{5, 5})) << "no selection";
    SelectionEdges::SelectRect(document, Rect{0, 0, 10, 10});
    EXPECT_TRUE(layer_creation_host.in_a_selection(document, Point{5, 5}));
    EXPECT_FALSE(layer_creation_host.in_a_selection(document, Point{5, 12}));
    do_selection_none(document);
    cleanup_edges(document);

    // An entry its owner put there first stays.
    layer_creation_host = LayerCreationHost{};
    layer_creation_host.in_a_selection = &Everywhere;
    InstallLayerCreationHost();
    EXPECT_EQ(layer_creation_host.in_a_selection, &Everywhere);
    layer_creation_host = saved;
}
