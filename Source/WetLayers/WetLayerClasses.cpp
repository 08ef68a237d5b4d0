#include "WetLayerClasses.h"

#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

namespace
{
// Gives handle a database of the picture's size filled with empty cells,
// unless it holds a valid one; made tells which.
bool Ensure(picture* p, picture_database& handle, tile_data_type type, bool& made)
{
    made = false;
    if (IPictureDatabase* d = handle.database(); d && d->valid)
        return true;
    handle.release();
    IPictureDatabase* d = RIP_instance()->CreatePictureDatabase(p->width, p->height, 0, type, 0.0, 0.0);
    if (!d || !d->valid)
    {
        end_picture_database(d);
        return false;
    }
    // On failure adopt has ended the database already.
    made = handle.adopt(d, p);
    return made;
}
} // namespace

bool water_color_layer::create_wet_databases()
{
    if (width <= 0 || height <= 0)
        return false;
    struct Plane
    {
        picture_database& handle;
        tile_data_type type;
        bool made;
    } planes[] = {{fd, tile_data_dye, false}, {dd, tile_data_dye, false}, {wd, tile_data_floats, false}};
    for (Plane& plane : planes)
        if (!Ensure(this, plane.handle, plane.type, plane.made))
        {
            // A store walks the three together: take back what this call
            // made, keep what the layer held before.
            for (Plane& other : planes)
                if (other.made)
                    other.handle.release();
            return false;
        }
    return true;
}
