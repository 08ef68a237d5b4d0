#include "Canvas.h"
#include "CanvasHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
cruiser* Item(cruiser_group* into, int16_t kind, const char* name, bool selected)
{
    cruiser* item = (kind == kCruiserPixels || kind == kCruiserGroup)
                        ? static_cast<cruiser*>(new cruiser_group())
                        : new cruiser();
    item->kind = kind;
    item->name = name;
    item->selected = selected ? 1 : 0;
    insqueue(into->members.prev, item); // on top
    return item;
}

std::string Names(const std::vector<cruiser*>& layers)
{
    std::string names;
    for (cruiser* l : layers)
        names += l ? l->name.GetUTF8() : "-";
    return names;
}
} // namespace

TEST(SelectedLayers, GroupsStandForTheLayersInside)
{
    canvas doc(false);
    // Bottom to top: A (selected), G (selected) {B (selected), C, H (group,
    // selected) {D}, P (pixels holding F)}, U (unselected group) {E
    // (selected), V (unselected group) {W (selected)}}, Z (unselected).
    Item(&doc, kCruiserPixels, "A", true);
    auto* g = static_cast<cruiser_group*>(Item(&doc, kCruiserGroup, "G", true));
    Item(g, kCruiserPixels, "B", true);
    Item(g, kCruiserShape, "C", false);
    auto* h = static_cast<cruiser_group*>(Item(g, kCruiserGroup, "H", true));
    Item(h, kCruiserText, "D", false);
    auto* p = static_cast<cruiser_group*>(Item(g, kCruiserPixels, "P", false));
    Item(p, kCruiserPixels, "F", true);
    auto* u = static_cast<cruiser_group*>(Item(&doc, kCruiserGroup, "U", false));
    Item(u, kCruiserPixels, "E", true);
    auto* v = static_cast<cruiser_group*>(Item(u, kCruiserGroup, "V", false));
    Item(v, kCruiserPixels, "W", true);
    Item(&doc, kCruiserPixels, "Z", false);

    std::vector<cruiser*>& first = doc.GetSelectedLayers();
    // The selected group's pixel layer with members is passed over; the
    // nested group's members appear once.
    EXPECT_EQ(Names(first), "ABCDEW");
    std::vector<cruiser*>& second = doc.GetSelectedLayers();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(Names(second), "ABCDEW");

    doc.selected_layers.clear();
    doc.AddToLayerList(nullptr);
    doc.AddToLayerList(g);
    EXPECT_EQ(Names(doc.selected_layers), "-BCD");
}

TEST(SelectedLayers, EmptyDocumentGivesAnEmptyList)
{
    canvas doc(false);
    EXPECT_TRUE(doc.GetSelectedLayers().empty());
}

TEST(SelectedLayers, SilentFlatteningRunsItsSteps)
{
    static std::vector<std::string> steps;
    steps.clear();
    canvas_host.do_selection_remove = [](canvas*) { steps.push_back("deselect"); };
    canvas_host.drop_all = [](canvas*, bool flag, bool progress)
    { steps.push_back(std::string("drop ") + (flag ? "1" : "0") + (progress ? "1" : "0")); };
    canvas_host.dry_all_digital_wet = [](picture*) { steps.push_back("dry"); };
    canvas_host.clear_impasto = [](canvas*, bool flag) { steps.push_back(flag ? "impasto 1" : "impasto 0"); };

    canvas::SilentDeselectAndDropAllAndDryDigitalWet(nullptr, true);
    EXPECT_TRUE(steps.empty());

    canvas doc(false);
    canvas::SilentDeselectAndDropAllAndDryDigitalWet(&doc, true); // no layers, no wet paint
    EXPECT_EQ(steps, (std::vector<std::string>{"deselect", "impasto 1"}));

    steps.clear();
    Item(&doc, kCruiserPixels, "A", false);
    canvas::SilentDeselectAndDropAllAndDryDigitalWet(&doc, false);
    EXPECT_EQ(steps, (std::vector<std::string>{"deselect", "drop 00", "impasto 0"}));
    canvas_host = CanvasHost();
}
