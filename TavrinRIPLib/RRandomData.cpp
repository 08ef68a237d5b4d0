#include "RRandomData.h"

#include <omp.h>

#include <mutex>

namespace RIP
{
RRandomData* RRandomData::m_instance = nullptr;

namespace
{
std::mutex gInstanceLock;
}

RRandomData* RRandomData::instance()
{
    std::lock_guard<std::mutex> hold(gInstanceLock);
    if (!m_instance)
        m_instance = new RRandomData();
    return m_instance;
}

void RRandomData::finalize()
{
    std::lock_guard<std::mutex> hold(gInstanceLock);
    delete m_instance;
    m_instance = nullptr;
}

RRandomData::RRandomData()
{
    buildAirrand();
}

RRandomData::~RRandomData() = default;

void RRandomData::buildAirrand()
{
    if (values)
        return;
    BuildTable(false, omp_get_max_threads());
}

int RRandomData::get_airrand_token(int thread)
{
    return NextValue(thread, kLowest);
}

void RRandomData::Reset(int newSeed)
{
    RebuildFromSeed(newSeed, false, omp_get_max_threads());
}
} // namespace RIP
