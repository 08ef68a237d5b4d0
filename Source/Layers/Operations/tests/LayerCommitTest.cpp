#include "LayerOperationsFixture.h"

#include "DataBinding/LayersDataSource/LayerListItem.h"
#include "DataBinding/LayersDataSource/LayersDataSource.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/Layers/Operations/PluginFloater.h"
#include "Source/Undo/UndoOperations.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Halvane::Tavrin::DataBinding;

namespace
{
constexpr uint32_t kRed = 0x00FF0000u, kBlue = 0x000000FFu;

class Heard : public IDataListener
{
public:
    void onSourceChanged(const IDataSource*) override
    {
        kinds.push_back(TavrinLayersDataSource().GetLastOperationResult().GetChangeDescription());
    }
    std::vector<Layers::ChangeDescription> kinds;
};

// What the commit asked of the display, the channel list and the menus.
struct Calls
{
    std::vector<cruiser*> invalidated;
    int masks = 0, list = 0, menus = 0;
};
Calls calls;

class LayerCommitTest : public LayerOperationsTest
{
protected:
    void SetUp() override
    {
        LayerOperationsTest::SetUp();
        calls = Calls();
        saved_creation = layer_creation_host;
        saved_operations = layer_operations_host;
        layer_creation_host.inval_floating_selection = [](canvas*, cruiser* item)
        { calls.invalidated.push_back(item); };
        layer_operations_host.mask_list_reset = [] { ++calls.masks; };
        layer_operations_host.flo_reset = [](bool) { ++calls.list; };
        layer_operations_host.menu_update = [] { ++calls.menus; };
        InstallLayerCommitHost();
        AlertUtilities::SetLogPath("/dev/null");
        AlertUtilities::ClearLog();

        below = PaintedPixels(0, 0, 10, 10, kBlue);
        below->name = "below";
        Append(doc, below);
        target = PaintedPixels(5, 4, 12, 8, kRed);
        target->name = "Target";
        target->composite_method = 3;
        target->opacity = 0x8000;
        Append(doc, target);
        above = PaintedPixels(20, 20, 5, 5, kBlue);
        above->name = "above";
        Append(doc, above);
        MakeCurrent(target);
    }
    void TearDown() override
    {
        AlertUtilities::SetLogPath("");
        AlertUtilities::ClearLog();
        layer_commit_host = LayerCommitHost();
        layer_creation_host = saved_creation;
        layer_operations_host = saved_operations;
        LayerOperationsTest::TearDown();
    }

    LayerCreationHost saved_creation;
    LayerOperationsHost saved_operations;
    layer* below = nullptr;
    layer* target = nullptr;
    layer* above = nullptr;
};

TEST_F(LayerCommitTest, CommitPutsAPixelCopyInTheLayersPlaceAndUndoBringsItBack)
{
    Heard panel;
    TavrinLayersDataSource().registerForChangeNotifications(&panel, false);
    // The Commit command on a pixel layer: its own undo entry, then the
    // layer's commit.
    ASSERT_TRUE(commit_to_floater(target, true));
    TavrinLayersDataSource().unregisterForChangeNotifications(&panel);

    std::vector<cruiser*> tops = TopLevel();
    ASSERT_EQ(tops.size(), 3u);
    EXPECT_EQ(tops[0], below);
    EXPECT_EQ(tops[2], above);
    ASSERT_NE(tops[1], target);
    auto* made = static_cast<layer*>(tops[1]);
    EXPECT_EQ(made->kind, kCruiserPixels);
    EXPECT_EQ(made->name, TZkStringUTF8("Target"));
    EXPECT_EQ(made->composite_method, 3);
    EXPECT_EQ(made->opacity, 0x8000);
    EXPECT_EQ(made->fresh_layer, 1) << "its pixels are not yet saved for undo";
    EXPECT_EQ(made->bounds.left, 5);
    EXPECT_EQ(made->bounds.bottom, 12);
    EXPECT_EQ(Pixel(made, 4, 5), kRed);
    EXPECT_EQ(Pixel(made, 11, 16), kRed);
    EXPECT_EQ(doc->selected_cruiser, made);
    EXPECT_TRUE(made->selected);
    EXPECT_FALSE(target->selected) << "the old layer, kept by undo, leaves the selection";
    EXPECT_EQ(calls.invalidated, std::vector<cruiser*>{target});
    EXPECT_EQ(calls.masks, 1);
    EXPECT_GE(calls.list, 1);
    EXPECT_GE(calls.menus, 1);
    EXPECT_NE(std::find(panel.kinds.begin(), panel.kinds.end(), Layers::ItemInserted), panel.kinds.end());
    EXPECT_NE(Utility::WrapperForExistingCruiser(made), nullptr);
    EXPECT_TRUE(AlertUtilities::LogLines().empty());

    ASSERT_TRUE(undo_layer_operations(doc));
    EXPECT_EQ(TopLevel(), (std::vector<cruiser*>{below, target, above}));
}

TEST_F(LayerCommitTest, APrivateLayerLeavesTheLayersPanel)
{
    Utility::WrapperForCruiser(target);
    Heard panel;
    TavrinLayersDataSource().registerForChangeNotifications(&panel, false);
    EXPECT_FALSE(target->isPrivateLayer());
    target->setPrivate();
    TavrinLayersDataSource().unregisterForChangeNotifications(&panel);
    EXPECT_TRUE(target->isPrivateLayer());
    EXPECT_EQ(panel.kinds, std::vector<Layers::ChangeDescription>{Layers::ItemRemoved});
    const Layers::OperationChangeDescription last = TavrinLayersDataSource().GetLastOperationResult();
    EXPECT_EQ(last.GetArgumentScalar(),
              static_cast<ILayerListItem*>(Utility::WrapperForExistingCruiser(target)));
}

TEST_F(LayerCommitTest, RowsReportTheirLayersType)
{
    // Installed with the commit host at start-up.
    EXPECT_EQ(Utility::WrapperForCruiser(target)->GetLayerType(), 0);
    target->kind = kCruiserText;
    EXPECT_EQ(Utility::WrapperForCruiser(target)->GetLayerType(), 6);
    target->kind = kCruiserPixels;
    LayerListItem canvasRow(doc);
    EXPECT_EQ(canvasRow.GetLayerType(), 7);
    Halvane::Tavrin::DataBinding::layer_list_host.get_cruiser_type = nullptr;
}

TEST_F(LayerCommitTest, WithoutAnUndoEntryTheOldLayerIsFreed)
{
    ASSERT_TRUE(target->Commit());
    std::vector<cruiser*> tops = TopLevel();
    ASSERT_EQ(tops.size(), 3u);
    EXPECT_EQ(tops[0], below);
    EXPECT_EQ(tops[2], above);
    EXPECT_EQ(doc->selected_cruiser, tops[1]);
    EXPECT_EQ(Pixel(static_cast<picture*>(tops[1]), 6, 8), kRed);
    // Out of the list, and freed once when the operation closes (LeakSanitizer
    // and AddressSanitizer).
    EXPECT_EQ(unrecorded_delete_count(), 1u);
    release_unrecorded_deletes(doc);
    EXPECT_EQ(unrecorded_delete_count(), 0u);
}

TEST_F(LayerCommitTest, ACopyThatCannotBeMadeShowsStopAlert11AndChangesNothing)
{
    // The line stop alert 11 logs, whatever text the string table gives it.
    stop_alert(kCommitFailedAlert);
    const std::vector<std::string> alert11 = AlertUtilities::LogLines();
    ASSERT_EQ(alert11.size(), 1u);
    ASSERT_EQ(alert11[0].rfind("Alert: ", 0), 0u);
    AlertUtilities::ClearLog();

    layer_commit_host.duplicate = [](cruiser*, const Rect*) -> cruiser* { return nullptr; };
    Heard panel;
    TavrinLayersDataSource().registerForChangeNotifications(&panel, false);
    EXPECT_FALSE(commit_to_floater(target, true));
    EXPECT_FALSE(target->Commit());
    TavrinLayersDataSource().unregisterForChangeNotifications(&panel);

    EXPECT_EQ(AlertUtilities::LogLines(), (std::vector<std::string>{alert11[0], alert11[0]}));
    EXPECT_EQ(TopLevel(), (std::vector<cruiser*>{below, target, above}));
    EXPECT_EQ(doc->selected_cruiser, target);
    EXPECT_TRUE(target->selected);
    EXPECT_EQ(Pixel(target, 4, 5), kRed);
    EXPECT_TRUE(calls.invalidated.empty());
    EXPECT_EQ(calls.masks, 0);
    EXPECT_TRUE(panel.kinds.empty()) << "the panel heard of no change";
}

} // namespace
