#include "Impasto.h"

#include "Source/Layers/OwnedPart.h"
#include "Source/Picture/Picture.h"

#include "Platform/Renderer/Impasto.h"

#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <new>

bool create_impasto_db(picture* p)
{
    if (!p)
        return false;
    if (IPictureDatabase* depth = p->dd.database(); depth && depth->valid)
        return true;
    p->dd.release();
    IPictureDatabase* depth = RIP_instance()->CreatePictureDatabase(p->width, p->height, kImpastoFlatDepth,
                                                                    tile_data_integers, 0.0, 65535.0);
    if (!depth || !depth->valid)
    {
        end_picture_database(depth);
        return false;
    }
    // On failure adopt has ended the database already.
    return p->dd.adopt(depth, p);
}

CEmap* new_impasto_lighting()
{
    OwnedPartRelease<CEmap>::Install([](CEmap* map) { delete map; });
    return new (std::nothrow) CEmap();
}
