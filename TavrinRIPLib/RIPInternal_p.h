// What the raster core's own files share and nobody else needs: the lock
// helper for the pool, the swap file record and the alert hand-over.
#pragma once

#include "Platform/Files/PosixFile.h"

#include <cstdint>
#include <string>

// The named critical sections: tilesPool (the pool), lruUpdate (the touched
// list), constTiles (the constant list), gWorkingFile (the swap file and the
// tile client), topLevelLockForTileLoad and GetTileOPMSafe (tile loading).
// tilesPool may be held while one of lruUpdate, constTiles or gWorkingFile
// is taken; those three never nest.

// True on the thread that holds tilesPool.
extern thread_local bool gHoldsTilesPool;

template <class Body> inline void InTilesPool(Body&& body)
{
    if (gHoldsTilesPool)
    {
        body();
        return;
    }
#pragma omp critical(tilesPool)
    {
        gHoldsTilesPool = true;
        body();
        gHoldsTilesPool = false;
    }
}

// Shows stop alert 603 once when the swap file could not be created.
void ReportSwapFileError();

struct TileSwapFile
{
    Platform::PosixFile file; // read-write, holding its lock from creation to deletion
    std::string path;         // empty while there is no file
    uint32_t generation = 0;  // counts the files created in this run
};

// The alert codes the raster core hands to the host's stop-alert callback.
enum : short
{
    kRIPAlertTempFileOverflow = 74,
    kRIPAlertDiskError = 75,
    kRIPAlertSwapFileError = 603,
};
