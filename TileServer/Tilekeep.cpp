// Tilekeep: the tile server the application starts beside itself.
#include "Platform/ProcessSetup/ProcessSetup.h"
#include "TileServerLoop.h"

int main()
{
    Platform::PrepareProcess();
    return TilekeepMain();
}
