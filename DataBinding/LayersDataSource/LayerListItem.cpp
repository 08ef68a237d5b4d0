#include "LayerListItem.h"

#include "LayersDataSource.h"

#include "Source/Layers/Cruiser.h"
#include "UXUtility/StringTable.h"

namespace Halvane::Tavrin::DataBinding
{

LayerListHost layer_list_host;

namespace
{
constexpr uint32_t kSelectedAsWell = 0x8000;
}

ILayersDataSource* LayerListItem::GetDataSource() const
{
    return mSource;
}

void LayerListItem::SetDataSource(ILayersDataSource* source)
{
    mSource = dynamic_cast<LayersDataSource*>(source);
}

IGroupItem* LayerListItem::GetParent() const
{
    return mParent;
}

void LayerListItem::SetParent(IGroupItem* parent)
{
    mParent = dynamic_cast<GroupItem*>(parent);
}

std::wstring LayerListItem::GetName() const
{
    if (!mLayer)
        return std::wstring();
    if (mLayer->is_canvas)
        return Utility::String::Table::instance()->getString(std::string("Str#|400_123"));
    return std::wstring(mLayer->name);
}

bool LayerListItem::IsVisible() const
{
    return mLayer && !(mLayer->flags & kCruiserHidden);
}

bool LayerListItem::IsLocked() const
{
    return mLayer && (mLayer->flags & kCruiserLocked);
}

bool LayerListItem::IsSelected() const
{
    return mLayer && (mLayer->selected || (mLayer->flags & kSelectedAsWell));
}

std::wstring LayerListItem::Description() const
{
    if (!mLayer)
        return std::wstring();
    std::wstring text;
    for (int i = 1; i < mLayer->level; ++i)
        text += L'+';
    text += L' ';
    text += GetName();
    text += L" open(";
    text += mLayer->open ? L'Y' : L'N';
    text += L") selected(";
    text += mLayer->selected ? L'Y' : L'N';
    text += L") ";
    return text;
}

int LayerListItem::GetLayerType() const
{
    return layer_list_host.get_cruiser_type ? layer_list_host.get_cruiser_type(mLayer) : 0;
}

int LayerListItem::GetItemIndentationLevel() const
{
    if (!mLayer || mLayer->level == 0)
        return 0;
    return mLayer->level - 1;
}

void* LayerListItem::GetThumbnail(bool mask) const
{
    auto make = mask ? layer_list_host.get_layer_mask_preview : layer_list_host.get_cruiser_preview;
    return make ? make(mLayer) : nullptr;
}

void LayerListItem::SetFocusedItem(bool focused)
{
    if (layer_list_host.set_focused_item)
        layer_list_host.set_focused_item(mLayer, focused);
}

void LayerListItem::SetName(const std::wstring& name)
{
    if (mSource)
        mSource->SetName(this, name);
}

void LayerListItem::SetVisibility(bool visible)
{
    if (mSource)
        mSource->SetVisibility(this, visible);
}

void LayerListItem::SetLocked(bool locked)
{
    if (mSource)
        mSource->SetLocked(this, locked);
}

void LayerListItem::SetSelected(bool selected)
{
    if (mSource)
        mSource->SetSelected(this, selected);
}

void LayerListItem::ExtendIntoExistingSelection()
{
    if (mSource)
        mSource->SelectionExtend(this);
}

void LayerListItem::RemoveFromExistingSelection()
{
    if (mSource)
        mSource->SelectionRetract(this);
}

void LayerListItem::ShowAttributesDialog()
{
    if (mSource)
        mSource->ShowAttributesDialogFor(this);
}

void LayerListItem::LayerContentSelect()
{
    if (mSource)
        mSource->LayerContentSelectFor(this);
}

void LayerListItem::LayerContentAddSelect()
{
    if (mSource)
        mSource->LayerContentAddSelectFor(this);
}

void LayerListItem::LayerContentSubtractSelect()
{
    if (mSource)
        mSource->LayerContentSubtractSelectFor(this);
}

void LayerListItem::LayerContentIntersectSelect()
{
    if (mSource)
        mSource->LayerContentIntersectSelectFor(this);
}

GroupItem::GroupItem(cruiser_group* group) : LayerListItem(group) {}

GroupItem::operator cruiser_group*() const
{
    return static_cast<cruiser_group*>(Layer());
}

bool GroupItem::IsExpanded() const
{
    return Layer() && Layer()->open;
}

int GroupItem::GetItemIndentationLevel() const
{
    return Layer() ? Layer()->level : 0;
}

void GroupItem::SetExpanded(bool expanded)
{
    if (Source())
        Source()->SetExpanded(this, expanded);
}

bool LayerItem::IsFloatingPicture() const
{
    return layer_list_host.is_floating_picture && layer_list_host.is_floating_picture(Layer());
}

bool LayerItem::LayerMaskHasFocus() const
{
    return layer_list_host.is_layer_mask_focused && layer_list_host.is_layer_mask_focused(Layer());
}

bool LayerItem::IsLayerMaskDisabled() const
{
    return layer_list_host.is_layer_mask_disabled && layer_list_host.is_layer_mask_disabled(Layer());
}

bool LayerItem::IsLayerMaskApplied() const
{
    return Layer() && Layer()->layer_mask;
}

} // namespace Halvane::Tavrin::DataBinding
