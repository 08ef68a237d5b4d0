#include "DataBinding/LayersDataSource/LayerListItem.h"
#include "DataBinding/LayersDataSource/LayersDataSource.h"

#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/tests/DataBindingFixture.h"
#include "Source/Layers/Cruiser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halvane::Tavrin::DataBinding;
using Layers::OperationChangeDescription;

namespace
{
// An operation with a prepared answer.
struct FixedOperation
{
    OperationChangeDescription invoke(LayersDataSource&)
    {
        ++runs;
        return answer;
    }
    bool allowNotification() const { return allow; }
    OperationChangeDescription answer;
    bool allow = true;
    int runs = 0;
};

// Records every event it hears with the argument object's class.
class Recorder : public EventResponder
{
public:
    void onEvent(const IEvent* event, const IEventSender* sender, const IEventArguments* arguments) override
    {
        events.push_back(event);
        senders.push_back(sender);
        this->arguments.push_back(arguments);
        if (auto* s = dynamic_cast<const StringLayerEventArgs*>(arguments))
            names.push_back(s->Argument());
        if (auto* m = dynamic_cast<const MoveLayerEventArgs*>(arguments))
        {
            moveCount = m->SourceItemsCount();
            moved = m->SourceItems() ? m->SourceItems()[0] : nullptr;
            moveIndex = m->InsertionIndex();
            moveDestination = m->Destination();
        }
        if (auto* s = dynamic_cast<const SelectionEventArgs*>(arguments))
            selections.push_back({s->SelectItem(), s->ExtendExistingSelection()});
        if (auto* s = dynamic_cast<const ModifySelectionEventArgs*>(arguments))
            modifications.push_back(s->ModificationType());
    }
    std::vector<const IEvent*> events;
    std::vector<const IEventSender*> senders;
    std::vector<const IEventArguments*> arguments;
    std::vector<std::wstring> names;
    std::vector<std::pair<bool, bool>> selections;
    std::vector<int> modifications;
    int moveCount = -1;
    LayerListItem* moved = nullptr;
    GroupItem* moveDestination = nullptr;
    unsigned long moveIndex = 0;
};

class LayersDataSourceTest : public DataBindingTest
{
protected:
    void Listen(Recorder& r)
    {
        for (Event* e :
             {&source.NameChangeRequested, &source.VisibilityChangeRequested, &source.LockChangeRequested,
              &source.SelectedChangeRequested, &source.ExpandedChangeRequested, &source.MoveChangeRequested,
              &source.ShowAttributesDialogRequested, &source.SelectAllLayerContentRequested,
              &source.LayerContentSelectionRequested})
            e->registerForEvent(&r);
    }
    LayersDataSource source{false};
};
} // namespace

TEST(ChangeDescriptionTest, FiltersReportAllOrNone)
{
    Layers::NotificationFilter filter;
    EXPECT_TRUE(filter.AllAllowed());
    EXPECT_FALSE(filter.AllDisallowed());
    filter.DisallowAll();
    EXPECT_FALSE(filter.AllAllowed());
    EXPECT_TRUE(filter.AllDisallowed());
    filter.Allow(Layers::ItemRemoved);
    EXPECT_FALSE(filter.AllAllowed());
    EXPECT_FALSE(filter.AllDisallowed());
    EXPECT_TRUE(filter.IsAllowed(Layers::ItemRemoved));
    EXPECT_FALSE(filter.IsAllowed(Layers::ItemInserted));
}

TEST(ChangeDescriptionTest, ArgumentsReadBackByKind)
{
    LayerItem item(nullptr);
    GroupItem group(nullptr);
    OperationChangeDescription inserted(Layers::kSuccess, Layers::ItemInserted, &item, 3UL);
    ILayerListItem* readItem = nullptr;
    unsigned long index = 0;
    inserted.GetArgumentInserted(readItem, index);
    EXPECT_EQ(readItem, &item);
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(inserted.GetArgumentScalar(), &item);
    EXPECT_EQ(inserted.NotSpecified(), ~0UL);

    OperationChangeDescription moved(Layers::kSuccess, Layers::ItemMoved, &item, &group, 5UL);
    IGroupItem* readGroup = nullptr;
    moved.GetArgumentMoved(readItem, readGroup, index);
    EXPECT_EQ(readGroup, &group);
    EXPECT_EQ(index, 5u);

    OperationChangeDescription flagged(Layers::kSuccess, Layers::VisibilityChanged, &item, true);
    bool flag = false;
    flagged.GetArgumentBool(readItem, flag);
    EXPECT_TRUE(flag);

    OperationChangeDescription sized(Layers::kSuccess, Layers::ThumbnailSizeChanged,
                                     Layers::kLargeThumbnails);
    EXPECT_EQ(sized.GetArgumentThumbnailSize(), Layers::kLargeThumbnails);

    OperationChangeDescription none;
    EXPECT_EQ(none.GetResult(), Layers::kNothingDone);
    EXPECT_EQ(none.GetChangeDescription(), Layers::ListRefreshed);
    EXPECT_EQ(none.GetArgumentScalar(), nullptr);
}

TEST_F(LayersDataSourceTest, RegistrationPutsTheSourceInTheRegistryUnderItsName)
{
    {
        LayersDataSource registered(true);
        EXPECT_EQ(DataSourceRegistry::instance()->find("layer-list"), static_cast<IDataSource*>(&registered));
        registered.finalize();
        EXPECT_EQ(DataSourceRegistry::instance()->find("layer-list"), nullptr);
    }
    LayersDataSource again(true);
    EXPECT_EQ(again.getName(), "layer-list");
}

TEST_F(LayersDataSourceTest, SuccessfulOperationNotifiesEveryListenerOnce)
{
    CountingListener change, hasChanged;
    source.registerForChangeNotifications(&change, false);
    source.registerForHasChangedNotifications(&hasChanged, false);
    EXPECT_EQ(change.getDataSource(), static_cast<IDataSource*>(&source));
    FixedOperation op;
    op.answer = OperationChangeDescription(Layers::kSuccess, Layers::NameChanged);
    OperationChangeDescription got = source.PerformOperation(op);
    EXPECT_EQ(got.GetChangeDescription(), Layers::NameChanged);
    EXPECT_EQ(change.calls, 1);
    EXPECT_EQ(hasChanged.calls, 1);
    EXPECT_EQ(source.GetLastOperationResult().GetChangeDescription(), Layers::NameChanged);
}

TEST_F(LayersDataSourceTest, NotificationNeedsSuccessPermissionAndFilter)
{
    struct Case
    {
        Layers::OperationResult result;
        bool allow;
        bool filtered;
        int expectedCalls;
    } cases[] = {
        {Layers::kSuccess, true, false, 1},
        {Layers::kNothingDone, true, false, 0},
        {Layers::kSuccess, false, false, 0},
        {Layers::kSuccess, true, true, 0},
    };
    for (const Case& c : cases)
    {
        LayersDataSource s(false);
        CountingListener listener;
        s.registerForChangeNotifications(&listener, false);
        s.InvalidateSelection();
        if (c.filtered)
        {
            s.PushFilter();
            s.Filter().DisallowAll();
        }
        FixedOperation op;
        op.answer = OperationChangeDescription(c.result, Layers::ItemRemoved);
        op.allow = c.allow;
        s.PerformOperation(op);
        if (c.filtered)
            s.PopFilter();
        EXPECT_EQ(listener.calls, c.expectedCalls);
        EXPECT_EQ(s.GetLastOperationResult().GetResult(), c.result);
        EXPECT_TRUE(s.GetSelectionIsValid());
    }
}

TEST_F(LayersDataSourceTest, PoppingTheLastFilterLeavesOneThatAllowsAll)
{
    source.Filter().DisallowAll();
    source.PopFilter();
    EXPECT_EQ(source.FilterDepth(), 1u);
    EXPECT_TRUE(source.Filter().AllAllowed());

    source.Filter().Disallow(Layers::ItemSelected);
    source.PushFilter();
    EXPECT_FALSE(source.Filter().IsAllowed(Layers::ItemSelected)) << "a pushed filter copies the top";
    source.Filter().DisallowAll();
    source.PopFilter();
    EXPECT_TRUE(source.Filter().IsAllowed(Layers::ItemInserted));
    EXPECT_FALSE(source.Filter().IsAllowed(Layers::ItemSelected));
}

TEST_F(LayersDataSourceTest, UnregisteringATwiceRegisteredListenerRemovesOneEntry)
{
    CountingListener listener;
    source.registerForChangeNotifications(&listener, true);
    EXPECT_EQ(listener.calls, 1);
    source.registerForChangeNotifications(&listener, false);
    source.unregisterForChangeNotifications(&listener);
    EXPECT_EQ(listener.getDataSource(), nullptr);
    source.notify(nullptr);
    EXPECT_EQ(listener.calls, 2);
    source.notify(&listener);
    EXPECT_EQ(listener.calls, 2) << "the listener given to notify is skipped";
    source.registerForChangeNotifications(nullptr, true);
    source.unregisterForChangeNotifications(nullptr);
    // The remaining entry goes before the listener does.
    source.unregisterForChangeNotifications(&listener);
    source.notify(nullptr);
    EXPECT_EQ(listener.calls, 2);
}

TEST_F(LayersDataSourceTest, AListenerThatUnregistersAnotherDuringNotifyIsSafe)
{
    struct Remover : IDataListener
    {
        void onSourceChanged(const IDataSource*) override
        {
            ++calls;
            owner->unregisterForChangeNotifications(other);
        }
        LayersDataSource* owner = nullptr;
        IDataListener* other = nullptr;
        int calls = 0;
    };
    CountingListener second;
    Remover first;
    first.owner = &source;
    first.other = &second;
    source.registerForChangeNotifications(&first, false);
    source.registerForChangeNotifications(&second, false);
    source.notify(nullptr);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
}

TEST_F(LayersDataSourceTest, DestroyingTheSourceDetachesItsListeners)
{
    CountingListener listener;
    {
        LayersDataSource s(false);
        s.registerForHasChangedNotifications(&listener, false);
    }
    EXPECT_EQ(listener.getDataSource(), nullptr);
}

TEST_F(LayersDataSourceTest, SetNameFiresOnlyForANewName)
{
    Recorder r;
    Listen(r);
    cruiser layer;
    layer.name = "Paint";
    LayerItem item(&layer);
    source.SetName(&item, L"Paint");
    source.SetName(nullptr, L"Other");
    EXPECT_TRUE(r.events.empty());
    source.SetName(&item, L"Ink");
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0], &source.NameChangeRequested);
    EXPECT_EQ(r.senders[0], static_cast<const IEventSender*>(&source));
    EXPECT_EQ(r.names[0], L"Ink");
}

TEST_F(LayersDataSourceTest, RequestsFireTheirEventsWithTheirArguments)
{
    Recorder r;
    Listen(r);
    cruiser layer;
    LayerItem item(&layer);
    item.SetDataSource(&source);
    item.SetSelected(true);
    item.ExtendIntoExistingSelection();
    item.RemoveFromExistingSelection();
    ASSERT_EQ(r.selections.size(), 3u);
    EXPECT_EQ(r.selections[0], std::make_pair(true, false));
    EXPECT_EQ(r.selections[1], std::make_pair(true, true));
    EXPECT_EQ(r.selections[2], std::make_pair(false, true));
    item.LayerContentSelect();
    item.LayerContentAddSelect();
    item.LayerContentSubtractSelect();
    item.LayerContentIntersectSelect();
    EXPECT_EQ(r.modifications, (std::vector<int>{1, 2, 3, 4}));
    source.SelectAllLayerContent();
    EXPECT_EQ(r.events.back(), &source.SelectAllLayerContentRequested);
    EXPECT_EQ(r.arguments.back(), nullptr);
    item.SetExpanded(true);
    EXPECT_NE(r.events.back(), &source.ExpandedChangeRequested) << "a layer row does not expand";
}

TEST_F(LayersDataSourceTest, MoveItemsSendsOnlyTheFirstItem)
{
    Recorder r;
    Listen(r);
    cruiser a, b;
    cruiser_group g;
    LayerItem first(&a), second(&b);
    GroupItem group(&g);
    ILayerListItem* items[] = {&first, &second};
    source.MoveItems(items, &group, 4);
    EXPECT_EQ(r.moveCount, 1);
    EXPECT_EQ(r.moved, static_cast<LayerListItem*>(&first));
    EXPECT_EQ(r.moveDestination, &group);
    EXPECT_EQ(r.moveIndex, 4u);
    source.MoveItems(nullptr, nullptr, 0);
    EXPECT_EQ(r.moveCount, 0);
}

TEST_F(LayersDataSourceTest, ThumbnailSizeDefaultsTo32AndPersists)
{
    DataSourceRegistry::instance()->initialize();
    EXPECT_EQ(source.GetThumbnailSize(), Layers::kSmallThumbnails);
    LayersDataSource::SetThumbnailSize(Layers::kLargeThumbnails);
    EXPECT_EQ(source.GetThumbnailSize(), Layers::kLargeThumbnails);
}

TEST_F(LayersDataSourceTest, ItemsAnswerFromTheirLayer)
{
    cruiser_group group;
    group.level = 1;
    group.open = 1;
    cruiser inner;
    inner.level = 2;
    inner.name = "Ink";
    inner.flags = 0x8000;
    cruiser top;
    top.level = 1;
    top.flags = kCruiserHidden | kCruiserLocked;

    GroupItem groupItem(&group);
    LayerItem innerItem(&inner), topItem(&top);
    EXPECT_EQ(groupItem.GetItemIndentationLevel(), 1);
    EXPECT_TRUE(groupItem.IsExpanded());
    EXPECT_EQ(innerItem.GetItemIndentationLevel(), 1);
    EXPECT_EQ(topItem.GetItemIndentationLevel(), 0);
    EXPECT_TRUE(innerItem.IsSelected()) << "flag 0x8000 counts as selected";
    EXPECT_TRUE(innerItem.IsVisible());
    EXPECT_FALSE(topItem.IsVisible());
    EXPECT_TRUE(topItem.IsLocked());
    EXPECT_EQ(innerItem.GetName(), L"Ink");
    EXPECT_EQ(innerItem.Description(), L"+ Ink open(N) selected(N) ");
    LayerItem empty(nullptr);
    EXPECT_EQ(empty.GetName(), L"");
    EXPECT_EQ(empty.Description(), L"");
    EXPECT_FALSE(empty.IsVisible());

    innerItem.SetParent(&groupItem);
    EXPECT_EQ(innerItem.GetParent(), static_cast<IGroupItem*>(&groupItem));
    innerItem.SetDataSource(nullptr);
    innerItem.SetName(L"no source: nothing happens");
    EXPECT_EQ(innerItem.GetName(), L"Ink");
}

TEST_F(LayersDataSourceTest, CanvasRowIsNamedFromTheStringTable)
{
    cruiser canvasLayer;
    canvasLayer.is_canvas = 1;
    canvasLayer.name = "stored";
    LayerItem item(&canvasLayer);
    EXPECT_NE(item.GetName(), L"stored");
}
