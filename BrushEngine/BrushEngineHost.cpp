#include "BrushEngineHost.h"

#include "BrushSuite.h"

#include "BrushState.h"

#include <omp.h>

#include <algorithm>
#include <atomic>

TavrinGlobalContext glbTavrin = {};
TavrinGlobalFunctions glbFunc = {};

BETileProc tileproc = nullptr;
BEVectorProc vectorproc = nullptr;
BEStoreProc impastostoreproc = nullptr;
BETileProc impastotileproc = nullptr;
BEVectorProc impastovectorproc = nullptr;
BEVectorProc warpproc = nullptr;
BELocModifyProc locmodifyproc = nullptr;
BEUpdateProc updateproc = nullptr;
BEPointProc firstpointproc = nullptr;
BEPointProc nextpointproc = nullptr;
BEPointProc endproc = nullptr;

namespace
{
std::atomic<int> gEngineThreads{0};
}

int BrushEngineThreadCount()
{
    int n = gEngineThreads.load(std::memory_order_relaxed);
    if (n > 0)
        return n;
    int wanted = std::max(1, omp_get_max_threads());
    // The first caller fixes it; any other sees the same value.
    gEngineThreads.compare_exchange_strong(n, wanted, std::memory_order_relaxed);
    return gEngineThreads.load(std::memory_order_relaxed);
}

int BrushEngineTeamSize()
{
    return std::clamp(omp_get_max_threads(), 1, BrushEngineThreadCount());
}

void BEInit(const TavrinGlobalContext& context, const TavrinGlobalFunctions& functions)
{
    BrushEngineThreadCount();
    glbTavrin = context;
    glbFunc = functions;
    InstallBrushStateRec(glbTavrin.BSR);
    InstallBrushSuite();
}
