// Tilekeep: the tile server the application starts beside itself.
#include "TileServerLoop.h"

int main()
{
    return TilekeepMain();
}
