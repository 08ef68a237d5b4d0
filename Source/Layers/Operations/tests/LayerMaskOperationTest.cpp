#include "LayerOperationsFixture.h"

#include "DataBinding/LayersDataSource/LayerListItem.h"
#include "DataBinding/LayersDataSource/LayersDataSource.h"
#include "Source/Channels/Channels.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Undo/LayerRestore.h"

#include <gtest/gtest.h>

using namespace LayerOperations;
namespace Layers = Halvane::Tavrin::DataBinding::Layers;
using Halvane::Tavrin::DataBinding::IDataListener;
using Halvane::Tavrin::DataBinding::IDataSource;
using Halvane::Tavrin::DataBinding::ILayerListItem;

namespace
{
class Heard : public IDataListener
{
public:
    void onSourceChanged(const IDataSource*) override { ++count; }
    int count = 0;
};

class LayerMaskOperationTest : public LayerOperationsTest
{
protected:
    void SetUp() override
    {
        LayerOperationsTest::SetUp();
        TavrinLayersDataSource().registerForChangeNotifications(&heard, false);
    }
    void TearDown() override
    {
        TavrinLayersDataSource().unregisterForChangeNotifications(&heard);
        LayerOperationsTest::TearDown();
    }
    OperationChangeDescription Perform(LayerMaskOperation& operation)
    {
        return TavrinLayersDataSource().PerformOperation(operation);
    }
    Heard heard;
};
} // namespace

TEST_F(LayerMaskOperationTest, CreateDeleteAndReport)
{
    layer* l = DocumentPixels(5, 5, 20, 10, 0x00102030u);
    ASSERT_NE(l, nullptr);
    Append(doc, l);
    Utility::WrapperForCruiser(l);

    // Create: over the union of the two rectangles, filled with the value.
    LayerMaskOperation create(doc, l, Rect{0, 0, 10, 10}, Rect{5, 20, 20, 30}, 200, kLayerMaskCreate);
    OperationChangeDescription made = Perform(create);
    EXPECT_EQ(made.GetResult(), Layers::kSuccess);
    EXPECT_EQ(made.GetChangeDescription(), Layers::LayerMaskChanged);
    ILayerListItem* row = nullptr;
    bool created = false;
    made.GetArgumentBool(row, created);
    EXPECT_EQ(row, static_cast<ILayerListItem*>(Utility::WrapperForExistingCruiser(l)));
    EXPECT_TRUE(created);
    ASSERT_NE(l->layer_mask, nullptr);
    EXPECT_EQ(l->layer_mask->full_rect.bottom, 20);
    EXPECT_EQ(l->layer_mask->full_rect.right, 30);
    EXPECT_EQ(l->layer_mask->owner, l);
    uint8_t value = 0;
    ASSERT_TRUE(l->layer_mask->read_row(12, 25, 1, &value));
    EXPECT_EQ(value, 200);
    EXPECT_EQ(heard.count, 1);

    // A second creation keeps the mask and reports nothing done.
    class layer_mask* first = l->layer_mask;
    l->lm_cache_dirty = 0;
    LayerMaskOperation again(doc, l, Rect{0, 0, 5, 5}, Rect{0, 0, 5, 5}, 0, kLayerMaskCreate);
    EXPECT_EQ(Perform(again).GetResult(), Layers::kNothingDone);
    EXPECT_EQ(l->layer_mask, first);
    EXPECT_EQ(l->lm_cache_dirty, 1) << "its composite cache is stale all the same";
    EXPECT_EQ(heard.count, 1);

    // Report: nothing changes, the panel hears of it.
    LayerMaskOperation report(doc, l, kLayerMaskReport);
    OperationChangeDescription reported = Perform(report);
    EXPECT_EQ(reported.GetResult(), Layers::kSuccess);
    reported.GetArgumentBool(row, created);
    EXPECT_FALSE(created);
    EXPECT_EQ(l->layer_mask, first);
    EXPECT_EQ(heard.count, 2);

    // Delete: the current channel moves to the list's first entry, the mask
    // comes off and stays the caller's.
    mask_entry* composite = new_mask(doc, doc, 1, "RGB", nullptr);
    mask_entry* entry = new_mask(doc, doc, 4, "Layer Mask", nullptr);
    entry->mask = first;
    select_mask(doc, entry, false);
    doc->changed = false;
    LayerMaskOperation remove(doc, l, kLayerMaskDelete);
    EXPECT_EQ(Perform(remove).GetResult(), Layers::kSuccess);
    EXPECT_EQ(l->layer_mask, nullptr);
    EXPECT_EQ(current_mask(doc), composite);
    EXPECT_TRUE(doc->changed);
    EXPECT_EQ(heard.count, 3);
    entry->mask = nullptr;
    delete first;
}

TEST_F(LayerMaskOperationTest, MissingInputDoesNothing)
{
    layer* bare = DocumentPixels(5, 5, 10, 10, 0);
    ASSERT_NE(bare, nullptr);
    Append(doc, bare);
    struct Case
    {
        const char* name;
        canvas* document;
        cruiser* layer;
        LayerMaskOperationType type;
    } cases[] = {
        {"create without a layer", doc, nullptr, kLayerMaskCreate},
        {"delete without a document", nullptr, bare, kLayerMaskDelete},
        {"delete without a mask", doc, bare, kLayerMaskDelete},
        {"report without a layer", doc, nullptr, kLayerMaskReport},
        {"unknown type", doc, bare, LayerMaskOperationType(3)},
    };
    for (const Case& c : cases)
    {
        LayerMaskOperation operation(c.document, c.layer, c.type);
        EXPECT_EQ(Perform(operation).GetResult(), Layers::kNothingDone) << c.name;
        EXPECT_EQ(bare->layer_mask, nullptr) << c.name;
    }
    EXPECT_EQ(heard.count, 0);
}

TEST_F(LayerMaskOperationTest, TheUndoEngineReportsMaskChangesThroughIt)
{
    undo_restore_hooks::layer_mask_changed = nullptr;
    InstallLayerMaskReport();
    ASSERT_NE(undo_restore_hooks::layer_mask_changed, nullptr);
    layer* l = DocumentPixels(5, 5, 10, 10, 0);
    ASSERT_NE(l, nullptr);
    Append(doc, l);
    Utility::WrapperForCruiser(l);
    undo_restore_hooks::layer_mask_changed(doc, l);
    EXPECT_EQ(heard.count, 1);
    EXPECT_EQ(TavrinLayersDataSource().GetLastOperationResult().GetChangeDescription(),
              Layers::LayerMaskChanged);
    undo_restore_hooks::layer_mask_changed = nullptr;
}
