#include "PerspectiveGuidesData.h"

int PerspectiveGuidesData::EnabledPointCount() const
{
    int count = 0;
    for (int i = 0; i < vanishing_points && i < 3; ++i)
        count += points[i].enabled ? 1 : 0;
    return count;
}
