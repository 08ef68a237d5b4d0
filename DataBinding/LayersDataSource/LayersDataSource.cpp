#include "LayersDataSource.h"

#include "LayerListItem.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceServices.h"

#include <algorithm>
#include <memory>

namespace Halvane::Tavrin::DataBinding
{

namespace
{
constexpr short kDefaultThumbnailSize = 32;
}

LayersDataSource::LayersDataSource(bool registration)
{
    mFilters.emplace_back();
    if (registration)
    {
        mRegistered = true;
        AddToRegistry(this);
    }
}

LayersDataSource::~LayersDataSource()
{
    DisposeObservers();
    if (mRegistered)
        RemoveFromRegistry(this);
}

void LayersDataSource::finalize()
{
    if (!mRegistered)
        return;
    mRegistered = false;
    RemoveFromRegistry(this);
}

void LayersDataSource::Register(std::vector<IDataListener*>& list, IDataListener* listener, bool notifyNow)
{
    if (!listener)
        return;
    listener->setDataSource(this);
    list.push_back(listener);
    if (notifyNow)
        listener->onSourceChanged(this);
}

void LayersDataSource::registerForChangeNotifications(IDataListener* listener, bool notifyNow)
{
    Register(mChangeListeners, listener, notifyNow);
}

void LayersDataSource::registerForHasChangedNotifications(IDataListener* listener, bool notifyNow)
{
    Register(mHasChangedListeners, listener, notifyNow);
}

void LayersDataSource::unregisterForChangeNotifications(IDataListener* listener)
{
    if (!listener)
        return;
    for (auto* list : {&mChangeListeners, &mHasChangedListeners})
    {
        auto found = std::find(list->begin(), list->end(), listener);
        if (found == list->end())
            continue;
        list->erase(found);
        listener->setDataSource(nullptr);
        return;
    }
}

void LayersDataSource::notify(const IDataListener* skip) const
{
    // A listener may unregister others (or itself) while it is told: walk a
    // copy and tell only those still registered.
    for (const auto* list : {&mChangeListeners, &mHasChangedListeners})
    {
        const std::vector<IDataListener*> snapshot = *list;
        for (IDataListener* listener : snapshot)
        {
            if (listener == skip || std::find(list->begin(), list->end(), listener) == list->end())
                continue;
            listener->onSourceChanged(this);
        }
    }
}

void LayersDataSource::DisposeObservers()
{
    for (auto* list : {&mChangeListeners, &mHasChangedListeners})
    {
        for (IDataListener* listener : *list)
            listener->setDataSource(nullptr);
        list->clear();
    }
}

void LayersDataSource::PushFilter()
{
    mFilters.push_back(mFilters.back());
}

void LayersDataSource::PopFilter()
{
    mFilters.pop_back();
    if (mFilters.empty())
        mFilters.emplace_back();
}

Layers::ThumbnailSize LayersDataSource::GetThumbnailSize() const
{
    // The value lives in the user preferences; a source made for the read
    // restores it there.
    auto source =
        std::make_unique<DataSource<short>>(GetThumbnailSizeDataSourceName(), kDefaultThumbnailSize, true);
    const short value = source->getValue();
    switch (value)
    {
    case Layers::kNoThumbnails:
    case Layers::kSmallThumbnails:
    case Layers::kMediumThumbnails:
    case Layers::kLargeThumbnails:
        return Layers::ThumbnailSize(value);
    default:
        // A stored size the panel has no command for.
        return Layers::kSmallThumbnails;
    }
}

void LayersDataSource::SetThumbnailSize(Layers::ThumbnailSize size)
{
    DataSource<short> source(GetThumbnailSizeDataSourceName(), kDefaultThumbnailSize, true);
    source.setValue(short(size), nullptr);
}

void LayersDataSource::SetName(ILayerListItem* item, const std::wstring& name)
{
    if (!item || item->GetName() == name)
        return;
    StringLayerEventArgs arguments(dynamic_cast<LayerListItem*>(item), name);
    NameChangeRequested.fireEvent(this, &arguments);
}

void LayersDataSource::SetVisibility(ILayerListItem* item, bool visible)
{
    BoolLayerEventArgs arguments(dynamic_cast<LayerListItem*>(item), visible);
    VisibilityChangeRequested.fireEvent(this, &arguments);
}

void LayersDataSource::SetLocked(ILayerListItem* item, bool locked)
{
    BoolLayerEventArgs arguments(dynamic_cast<LayerListItem*>(item), locked);
    LockChangeRequested.fireEvent(this, &arguments);
}

void LayersDataSource::SetExpanded(ILayerListItem* item, bool expanded)
{
    BoolLayerEventArgs arguments(dynamic_cast<LayerListItem*>(item), expanded);
    ExpandedChangeRequested.fireEvent(this, &arguments);
}

void LayersDataSource::SetSelected(ILayerListItem* item, bool selected)
{
    SelectionEventArgs arguments(dynamic_cast<LayerListItem*>(item), selected, false);
    SelectedChangeRequested.fireEvent(this, &arguments);
}

void LayersDataSource::SelectionExtend(ILayerListItem* item)
{
    SelectionEventArgs arguments(dynamic_cast<LayerListItem*>(item), true, true);
    SelectedChangeRequested.fireEvent(this, &arguments);
}

void LayersDataSource::SelectionRetract(ILayerListItem* item)
{
    SelectionEventArgs arguments(dynamic_cast<LayerListItem*>(item), false, true);
    SelectedChangeRequested.fireEvent(this, &arguments);
}

void LayersDataSource::MoveItems(ILayerListItem** items, IGroupItem* destination, unsigned long index)
{
    // Only the first item travels.
    std::unique_ptr<LayerListItem*[]> moved;
    if (items)
    {
        moved.reset(new LayerListItem*[1]);
        moved[0] = items[0] ? dynamic_cast<LayerListItem*>(items[0]) : nullptr;
    }
    MoveLayerEventArgs arguments(moved.get(), dynamic_cast<GroupItem*>(destination), index);
    MoveChangeRequested.fireEvent(this, &arguments);
}

void LayersDataSource::ShowAttributesDialogFor(ILayerListItem* item)
{
    LayerEventArgs arguments(dynamic_cast<LayerListItem*>(item));
    ShowAttributesDialogRequested.fireEvent(this, &arguments);
}

void LayersDataSource::SelectAllLayerContent()
{
    SelectAllLayerContentRequested.fireEvent(this, nullptr);
}

void LayersDataSource::FireModifySelection(ILayerListItem* item, int type)
{
    ModifySelectionEventArgs arguments(dynamic_cast<LayerListItem*>(item), type);
    LayerContentSelectionRequested.fireEvent(this, &arguments);
}

void LayersDataSource::LayerContentSelectFor(ILayerListItem* item)
{
    FireModifySelection(item, 1);
}

void LayersDataSource::LayerContentAddSelectFor(ILayerListItem* item)
{
    FireModifySelection(item, 2);
}

void LayersDataSource::LayerContentSubtractSelectFor(ILayerListItem* item)
{
    FireModifySelection(item, 3);
}

void LayersDataSource::LayerContentIntersectSelectFor(ILayerListItem* item)
{
    FireModifySelection(item, 4);
}

} // namespace Halvane::Tavrin::DataBinding
