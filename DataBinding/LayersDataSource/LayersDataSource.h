// The model the Layers panel reads: the one data source "layer-list". The
// panel listens to it and reads the last operation's change description to
// update one row; the panel's rows ask for changes through its request
// operations, which only fire events for the application's responders. A
// stack of notification filters lets compound work silence kinds of change.
//
// Main thread only; notification is synchronous.
#pragma once

#include "ChangeDescription.h"

#include "DataBinding/Events.h"
#include "DataBinding/IDataSource.h"

#include <deque>
#include <string>
#include <vector>

namespace Halvane::Tavrin::DataBinding
{

class ILayerListItem;
class IGroupItem;
class LayerListItem;
class GroupItem;

class LayerEventArgs : public IEventArguments
{
public:
    explicit LayerEventArgs(LayerListItem* item) : mItem(item) {}
    LayerListItem* Item() const { return mItem; }

private:
    LayerListItem* mItem;
};

class StringLayerEventArgs : public LayerEventArgs
{
public:
    StringLayerEventArgs(LayerListItem* item, const std::wstring& argument)
        : LayerEventArgs(item), mArgument(argument)
    {
    }
    const std::wstring& Argument() const { return mArgument; }

private:
    const std::wstring& mArgument;
};

class BoolLayerEventArgs : public LayerEventArgs
{
public:
    BoolLayerEventArgs(LayerListItem* item, bool argument) : LayerEventArgs(item), mArgument(argument) {}
    bool Argument() const { return mArgument; }

private:
    bool mArgument;
};

class SelectionEventArgs : public LayerEventArgs
{
public:
    SelectionEventArgs(LayerListItem* item, bool select, bool extend)
        : LayerEventArgs(item), mSelect(select), mExtend(extend)
    {
    }
    bool SelectItem() const { return mSelect; }
    bool ExtendExistingSelection() const { return mExtend; }

private:
    bool mSelect;
    bool mExtend;
};

class MoveLayerEventArgs : public IEventArguments
{
public:
    MoveLayerEventArgs(LayerListItem** items, GroupItem* destination, unsigned long index)
        : mItems(items), mDestination(destination), mIndex(index)
    {
    }
    MoveLayerEventArgs(const MoveLayerEventArgs&) = delete;
    MoveLayerEventArgs& operator=(const MoveLayerEventArgs&) = delete;
    LayerListItem** SourceItems() const { return mItems; }
    int SourceItemsCount() const { return mItems ? 1 : 0; }
    GroupItem* Destination() const { return mDestination; }
    unsigned long InsertionIndex() const { return mIndex; }

private:
    LayerListItem** mItems;
    GroupItem* mDestination;
    unsigned long mIndex;
};

// 1 select, 2 add, 3 subtract, 4 intersect.
class ModifySelectionEventArgs : public LayerEventArgs
{
public:
    ModifySelectionEventArgs(LayerListItem* item, int type) : LayerEventArgs(item), mType(type) {}
    int ModificationType() const { return mType; }

private:
    int mType;
};

class ILayersDataSource : public INamedDataSource
{
public:
    virtual Layers::OperationChangeDescription GetLastOperationResult() const = 0;
    virtual bool GetSelectionIsValid() const = 0;
    virtual Layers::ThumbnailSize GetThumbnailSize() const = 0;
    virtual void MoveItems(ILayerListItem** items, IGroupItem* destination, unsigned long index) = 0;
    virtual void SelectAllLayerContent() = 0;
    virtual void SetName(ILayerListItem* item, const std::wstring& name) = 0;
    virtual void SetVisibility(ILayerListItem* item, bool visible) = 0;
    virtual void SetLocked(ILayerListItem* item, bool locked) = 0;
    virtual void SetSelected(ILayerListItem* item, bool selected) = 0;
    virtual void SelectionExtend(ILayerListItem* item) = 0;
    virtual void SelectionRetract(ILayerListItem* item) = 0;
    virtual void SetExpanded(ILayerListItem* item, bool expanded) = 0;
};

class LayersDataSource : public ILayersDataSource, public IEventSender
{
public:
    // With registration, the source adds itself to the data-source registry.
    explicit LayersDataSource(bool registration);
    LayersDataSource(const LayersDataSource&) = delete;
    LayersDataSource& operator=(const LayersDataSource&) = delete;
    ~LayersDataSource() override;

    void registerForChangeNotifications(IDataListener* listener, bool notifyNow) override;
    // The first entry of the listener: from the change list, else from the
    // has-changed list.
    void unregisterForChangeNotifications(IDataListener* listener) override;
    void registerForHasChangedNotifications(IDataListener* listener, bool notifyNow) override;
    void notify(const IDataListener* skip) const override;
    std::string getName() const override { return "layer-list"; }
    void initialize() override {}
    void finalize() override;

    Layers::OperationChangeDescription GetLastOperationResult() const override { return mLastResult; }
    bool GetSelectionIsValid() const override { return mSelectionValid; }
    Layers::ThumbnailSize GetThumbnailSize() const override;
    void MoveItems(ILayerListItem** items, IGroupItem* destination, unsigned long index) override;
    void SelectAllLayerContent() override;
    void SetName(ILayerListItem* item, const std::wstring& name) override;
    void SetVisibility(ILayerListItem* item, bool visible) override;
    void SetLocked(ILayerListItem* item, bool locked) override;
    void SetSelected(ILayerListItem* item, bool selected) override;
    void SelectionExtend(ILayerListItem* item) override;
    void SelectionRetract(ILayerListItem* item) override;
    void SetExpanded(ILayerListItem* item, bool expanded) override;
    virtual void ShowAttributesDialogFor(ILayerListItem* item);
    virtual void LayerContentSelectFor(ILayerListItem* item);
    virtual void LayerContentAddSelectFor(ILayerListItem* item);
    virtual void LayerContentSubtractSelectFor(ILayerListItem* item);
    virtual void LayerContentIntersectSelectFor(ILayerListItem* item);

    static std::string GetThumbnailSizeDataSourceName() { return "DataSources/LayersPalette/ThumbnailSize"; }
    // Writes the size to the user preferences.
    static void SetThumbnailSize(Layers::ThumbnailSize size);

    void InvalidateSelection() { mSelectionValid = false; }
    void DisposeObservers();
    void Dispose() { DisposeObservers(); }

    // The filter stack never empties: popping the last filter leaves a new
    // one that allows all.
    void PushFilter();
    void PopFilter();
    Layers::NotificationFilter& Filter() { return mFilters.back(); }
    size_t FilterDepth() const { return mFilters.size(); }

    // Runs the operation (invoke with this source, allowNotification), keeps
    // its description and notifies every listener when it succeeded, the
    // operation allows it and the top filter lets its kind through.
    template <class Operation> Layers::OperationChangeDescription PerformOperation(Operation& operation)
    {
        mLastResult = operation.invoke(*this);
        if (mLastResult.GetResult() == Layers::kSuccess && operation.allowNotification() &&
            Filter().IsAllowed(mLastResult.GetChangeDescription()))
            notify(nullptr);
        mSelectionValid = true;
        return mLastResult;
    }

    Event NameChangeRequested;
    Event VisibilityChangeRequested;
    Event LockChangeRequested;
    Event SelectedChangeRequested;
    Event ExpandedChangeRequested;
    Event MoveChangeRequested;
    Event ShowAttributesDialogRequested;
    Event SelectAllLayerContentRequested;
    Event LayerContentSelectionRequested;

private:
    void Register(std::vector<IDataListener*>& list, IDataListener* listener, bool notifyNow);
    void FireModifySelection(ILayerListItem* item, int type);

    std::vector<IDataListener*> mChangeListeners;
    std::vector<IDataListener*> mHasChangedListeners;
    std::deque<Layers::NotificationFilter> mFilters;
    Layers::OperationChangeDescription mLastResult;
    bool mSelectionValid = true;
    bool mRegistered = false;
};

} // namespace Halvane::Tavrin::DataBinding
