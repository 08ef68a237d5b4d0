#include "MemoryPrep.h"

#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/ITileManager.h"

void RIP_memory_prep(uint64_t bytes)
{
    if (ITileManager* manager = RIP_instance()->GetTileManager())
        manager->memory_prep(bytes);
}
