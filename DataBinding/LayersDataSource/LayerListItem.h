// The rows of the Layers panel: each item wraps one layer object and answers
// the row's questions from it; the row's actions become request operations
// of the layers data source. Items do not own their layer, source or parent.
#pragma once

#include <string>

class cruiser;
class cruiser_group;

namespace Halvane::Tavrin::DataBinding
{

class ILayersDataSource;
class IGroupItem;
class LayersDataSource;
class GroupItem;

// What the rows ask the application about a layer; the application installs
// each entry at start-up. A missing entry answers type 0, no thumbnail,
// false, and ignores focus.
struct LayerListHost
{
    // 0 to 6 the kind, 7 the canvas, 8 a reference layer, 9 a floating item.
    int (*get_cruiser_type)(cruiser* layer) = nullptr;
    // The framework's image of the layer or of its mask.
    void* (*get_cruiser_preview)(cruiser* layer) = nullptr;
    void* (*get_layer_mask_preview)(cruiser* layer) = nullptr;
    void (*set_focused_item)(cruiser* layer, bool focused) = nullptr;
    bool (*is_floating_picture)(cruiser* layer) = nullptr;
    bool (*is_layer_mask_focused)(cruiser* layer) = nullptr;
    bool (*is_layer_mask_disabled)(cruiser* layer) = nullptr;
};
extern LayerListHost layer_list_host;

class ILayerListItem
{
public:
    virtual ~ILayerListItem() = default;
    virtual ILayersDataSource* GetDataSource() const = 0;
    virtual void SetDataSource(ILayersDataSource* source) = 0;
    virtual IGroupItem* GetParent() const = 0;
    virtual void SetParent(IGroupItem* parent) = 0;
    virtual std::wstring GetName() const = 0;
    virtual bool IsVisible() const = 0;
    virtual bool IsLocked() const = 0;
    virtual bool IsSelected() const = 0;
    virtual bool IsFloatingPicture() const = 0;
    virtual bool IsExpanded() const = 0;
    virtual bool IsLayerMaskApplied() const = 0;
    virtual bool LayerMaskHasFocus() const = 0;
    virtual std::wstring Description() const = 0;
    virtual int GetLayerType() const = 0;
    virtual int GetItemIndentationLevel() const = 0;
    virtual void* GetThumbnail(bool mask) const = 0;
    virtual void SetFocusedItem(bool focused) = 0;
    virtual bool IsLayerMaskDisabled() const = 0;
    virtual void SetName(const std::wstring& name) = 0;
    virtual void SetVisibility(bool visible) = 0;
    virtual void SetLocked(bool locked) = 0;
    virtual void SetSelected(bool selected) = 0;
    virtual void ExtendIntoExistingSelection() = 0;
    virtual void RemoveFromExistingSelection() = 0;
    virtual void SetExpanded(bool expanded) = 0;
    virtual void ShowAttributesDialog() = 0;
    virtual void LayerContentSelect() = 0;
    virtual void LayerContentAddSelect() = 0;
    virtual void LayerContentSubtractSelect() = 0;
    virtual void LayerContentIntersectSelect() = 0;
    virtual void Dispose() = 0;
};

class IGroupItem : public virtual ILayerListItem
{
};

class ILayerItem : public virtual ILayerListItem
{
};

class LayerListItem : public virtual ILayerListItem
{
public:
    explicit LayerListItem(cruiser* layer) : mLayer(layer) {}
    LayerListItem(const LayerListItem&) = delete;
    LayerListItem& operator=(const LayerListItem&) = delete;

    operator cruiser*() const { return mLayer; }
    cruiser* Layer() const { return mLayer; }

    ILayersDataSource* GetDataSource() const override;
    // Keeps the source only when it is a LayersDataSource.
    void SetDataSource(ILayersDataSource* source) override;
    IGroupItem* GetParent() const override;
    // Keeps the parent only when it is a GroupItem.
    void SetParent(IGroupItem* parent) override;
    GroupItem* Parent() const { return mParent; }
    LayersDataSource* Source() const { return mSource; }

    std::wstring GetName() const override;
    bool IsVisible() const override;
    bool IsLocked() const override;
    bool IsSelected() const override;
    bool IsFloatingPicture() const override { return false; }
    bool IsExpanded() const override { return false; }
    bool IsLayerMaskApplied() const override { return false; }
    bool LayerMaskHasFocus() const override { return false; }
    std::wstring Description() const override;
    int GetLayerType() const override;
    int GetItemIndentationLevel() const override;
    void* GetThumbnail(bool mask) const override;
    void SetFocusedItem(bool focused) override;
    bool IsLayerMaskDisabled() const override { return false; }
    void SetName(const std::wstring& name) override;
    void SetVisibility(bool visible) override;
    void SetLocked(bool locked) override;
    void SetSelected(bool selected) override;
    void ExtendIntoExistingSelection() override;
    void RemoveFromExistingSelection() override;
    void SetExpanded(bool) override {}
    void ShowAttributesDialog() override;
    void LayerContentSelect() override;
    void LayerContentAddSelect() override;
    void LayerContentSubtractSelect() override;
    void LayerContentIntersectSelect() override;
    void Dispose() override { delete this; }

private:
    cruiser* mLayer;
    LayersDataSource* mSource = nullptr;
    GroupItem* mParent = nullptr;
};

class GroupItem : public IGroupItem, public virtual LayerListItem
{
public:
    explicit GroupItem(cruiser_group* group);
    operator cruiser_group*() const;

    bool IsExpanded() const override;
    int GetItemIndentationLevel() const override;
    void SetExpanded(bool expanded) override;
    void Dispose() override { delete this; }
};

class LayerItem : public ILayerItem, public virtual LayerListItem
{
public:
    explicit LayerItem(cruiser* layer) : LayerListItem(layer) {}

    bool IsFloatingPicture() const override;
    bool LayerMaskHasFocus() const override;
    bool IsLayerMaskDisabled() const override;
    bool IsLayerMaskApplied() const override;
    void Dispose() override { delete this; }
};

} // namespace Halvane::Tavrin::DataBinding
