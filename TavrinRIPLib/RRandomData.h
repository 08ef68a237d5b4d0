// The raster core's cyclic table of 191 random values with one read cursor
// per OpenMP thread, so threads draw from different places without locking.
#pragma once

#include "RandomCursorTable.h"

#include <cstdint>

namespace RIP
{
class IRandomData
{
public:
    virtual int get_airrand_token(int thread) = 0;
    virtual ~IRandomData() = default;
};

class IRandomInitializer
{
};

class RRandomData : public IRandomData, public IRandomInitializer, public RandomCursorTable
{
public:
    static RRandomData* instance();
    static void finalize();
    static RRandomData* m_instance;

    // The value under that thread's cursor; the cursor moves on, cyclically.
    int get_airrand_token(int thread) override;
    ~RRandomData() override;
    // Reseeds the shared generator and builds the table again from it.
    virtual void Reset(int seed);
    void buildAirrand();

    const int32_t* Table() const { return values; }

private:
    RRandomData();
};
} // namespace RIP
