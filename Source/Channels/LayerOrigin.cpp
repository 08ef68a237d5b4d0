#include "LayerOrigin.h"

#include "Source/Picture/Picture.h"

namespace
{
const picture* Target(layer* which)
{
    return which ? static_cast<const picture*>(which) : main_drawing_picture;
}
} // namespace

int16_t GetOrgX(layer* which)
{
    const picture* p = Target(which);
    return p ? p->origin_h : 0;
}

int16_t GetOrgY(layer* which)
{
    const picture* p = Target(which);
    return p ? p->origin_v : 0;
}
