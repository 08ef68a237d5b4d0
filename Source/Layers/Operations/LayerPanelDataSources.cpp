#include "LayerPanelDataSources.h"

#include <algorithm>

using Halvane::Tavrin::DataBinding::DataSource;
using Halvane::Tavrin::DataBinding::IDataSource;

namespace
{
// Made at start-up in this order and gone at exit in the reverse one.
FloaterOpacity sFloaterOpacity;
DataSource<int> sLayerOpacity("layer-opacity", 65535, false);

struct OpacityLink
{
    OpacityLink()
    {
        sFloaterOpacity.setDataSource(&sLayerOpacity);
        sLayerOpacity.registerForChangeNotifications(&sFloaterOpacity, true);
    }
} sOpacityLink;

DataSource<bool> sLayerSelected("layer-selected", false, false);
} // namespace

FloaterOpacity& FloaterOpacity::operator=(int value)
{
    value = std::clamp(value, 0, 65535);
    mValue = value;
    if (auto* source = dynamic_cast<DataSource<int>*>(getDataSource()))
        source->setValue(value, this);
    return *this;
}

void FloaterOpacity::onSourceChanged(const IDataSource* source)
{
    auto* typed = dynamic_cast<const DataSource<int>*>(source);
    if (!typed)
        return;
    // The source tells this object nothing of its own writes: what arrives
    // here is the user's change.
    const bool changed = typed->getValue() != mValue;
    mValue = typed->getValue();
    if (changed && respond)
        respond();
}

FloaterOpacity& floater_opacity()
{
    return sFloaterOpacity;
}

DataSource<int>& layer_opacity_source()
{
    return sLayerOpacity;
}

DataSource<bool>& layer_selected_source()
{
    return sLayerSelected;
}
