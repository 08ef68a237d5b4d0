#include "ChangeDescription.h"

namespace Halvane::Tavrin::DataBinding::Layers
{

void OperationChangeDescription::GetArgumentInserted(ILayerListItem*& item, unsigned long& index) const
{
    item = mArguments.item;
    index = mArguments.index;
}

void OperationChangeDescription::GetArgumentMoved(ILayerListItem*& item, IGroupItem*& group,
                                                  unsigned long& index) const
{
    item = mArguments.item;
    group = mArguments.group;
    index = mArguments.index;
}

void OperationChangeDescription::GetArgumentBool(ILayerListItem*& item, bool& flag) const
{
    item = mArguments.item;
    flag = mArguments.flag;
}

bool NotificationFilter::AllAllowed() const
{
    for (bool flag : mAllowed)
        if (!flag)
            return false;
    return true;
}

bool NotificationFilter::AllDisallowed() const
{
    for (bool flag : mAllowed)
        if (flag)
            return false;
    return true;
}

} // namespace Halvane::Tavrin::DataBinding::Layers
