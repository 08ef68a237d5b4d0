// What a layer operation reports to the Layers panel: whether it did
// something, what kind of change it was and which row it concerns; and the
// per-kind switches that let compound work keep the panel quiet.
#pragma once

#include <cstdint>

namespace Halvane::Tavrin::DataBinding
{
class ILayerListItem;
class IGroupItem;
} // namespace Halvane::Tavrin::DataBinding

namespace Halvane::Tavrin::DataBinding::Layers
{

enum OperationResult : uint8_t
{
    kNothingDone = 0,
    kSuccess = 1,
};

enum ChangeDescription : uint8_t
{
    ListRefreshed = 0,
    ItemInserted = 1,
    ItemRemoved = 2,
    ItemMoved = 3,
    VisibilityChanged = 4,
    LockChanged = 5,
    ExpansionChanged = 6,
    NameChanged = 7,
    ItemSelected = 8,
    SelectionExtended = 9,
    ListCleared = 10,
    ThumbnailInvalidated = 11,
    LayerMaskChanged = 12,
    ThumbnailSizeChanged = 13,
    TransformApplied = 14,
};
constexpr int kChangeKinds = 15;

// Thumbnail edge in pixels: 0 (none), 32, 64 or 128.
enum ThumbnailSize : uint8_t
{
    kNoThumbnails = 0,
    kSmallThumbnails = 32,
    kMediumThumbnails = 64,
    kLargeThumbnails = 128,
};

// Three words read according to the change kind.
struct CombinedArguments
{
    CombinedArguments() = default;
    explicit CombinedArguments(ILayerListItem* item) : item(item) {}
    CombinedArguments(ILayerListItem* item, unsigned long index) : item(item), index(index) {}
    CombinedArguments(ILayerListItem* item, IGroupItem* group, unsigned long index)
        : item(item), group(group), index(index)
    {
    }
    CombinedArguments(ILayerListItem* item, bool flag) : item(item), flag(flag) {}
    explicit CombinedArguments(ThumbnailSize size) : size(size) {}

    ILayerListItem* item = nullptr;
    IGroupItem* group = nullptr;
    unsigned long index = 0;
    bool flag = false;
    ThumbnailSize size = kNoThumbnails;
};

class IChangeDescription
{
public:
    virtual ~IChangeDescription() = default;
};

class OperationChangeDescription : public IChangeDescription
{
public:
    OperationChangeDescription() = default;
    OperationChangeDescription(OperationResult result, ChangeDescription kind) : mResult(result), mKind(kind)
    {
    }
    OperationChangeDescription(OperationResult result, ChangeDescription kind, ILayerListItem* item)
        : mResult(result), mKind(kind), mArguments(item)
    {
    }
    OperationChangeDescription(OperationResult result, ChangeDescription kind, ILayerListItem* item,
                               unsigned long index)
        : mResult(result), mKind(kind), mArguments(item, index)
    {
    }
    OperationChangeDescription(OperationResult result, ChangeDescription kind, ILayerListItem* item,
                               IGroupItem* group, unsigned long index)
        : mResult(result), mKind(kind), mArguments(item, group, index)
    {
    }
    OperationChangeDescription(OperationResult result, ChangeDescription kind, ILayerListItem* item,
                               bool flag)
        : mResult(result), mKind(kind), mArguments(item, flag)
    {
    }
    OperationChangeDescription(OperationResult result, ChangeDescription kind, ThumbnailSize size)
        : mResult(result), mKind(kind), mArguments(size)
    {
    }

    // The index that means no index.
    virtual unsigned long NotSpecified() const { return static_cast<unsigned long>(-1); }
    virtual OperationResult GetResult() const { return mResult; }
    virtual ChangeDescription GetChangeDescription() const { return mKind; }
    virtual ILayerListItem* GetArgumentScalar() const { return mArguments.item; }
    virtual void GetArgumentInserted(ILayerListItem*& item, unsigned long& index) const;
    virtual void GetArgumentMoved(ILayerListItem*& item, IGroupItem*& group, unsigned long& index) const;
    virtual void GetArgumentBool(ILayerListItem*& item, bool& flag) const;
    virtual ThumbnailSize GetArgumentThumbnailSize() const { return mArguments.size; }

private:
    OperationResult mResult = kNothingDone;
    ChangeDescription mKind = ListRefreshed;
    CombinedArguments mArguments;
};

// One allow flag per change kind; a new filter allows all. Kinds index the
// flags unchecked: callers pass only the fifteen kinds.
class NotificationFilter
{
public:
    NotificationFilter() { AllowAll(); }

    void AllowAll() { SetAll(true); }
    void DisallowAll() { SetAll(false); }
    void Allow(ChangeDescription kind) { mAllowed[kind] = true; }
    void Disallow(ChangeDescription kind) { mAllowed[kind] = false; }
    bool IsAllowed(ChangeDescription kind) const { return mAllowed[kind]; }
    bool AllAllowed() const;
    bool AllDisallowed() const;

private:
    void SetAll(bool allowed)
    {
        for (bool& flag : mAllowed)
            flag = allowed;
    }
    bool mAllowed[kChangeKinds];
};

} // namespace Halvane::Tavrin::DataBinding::Layers
