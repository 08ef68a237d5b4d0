// The raster core's cyclic table of 191 random values with one read cursor
// per OpenMP thread, so threads draw from different places without locking.
#pragma once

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

class RRandomData : public IRandomData, public IRandomInitializer
{
public:
    static constexpr int kTableSize = 191;
    static constexpr int32_t kLowest = 5461;
    static constexpr int32_t kHighest = 27306;

    static RRandomData* instance();
    static void finalize();
    static RRandomData* m_instance;

    // The value under that thread's cursor; the cursor moves on, cyclically.
    int get_airrand_token(int thread) override;
    ~RRandomData() override;
    // Reseeds the shared generator and builds the table again from it.
    virtual void Reset(int seed);
    void buildAirrand();

    int CursorCount() const { return cursorCount; }
    const int32_t* Table() const { return table; }

    int32_t* table = nullptr;
    int32_t** cursors = nullptr;
    int32_t* end = nullptr;

private:
    RRandomData();
    void FreeArrays();
    int cursorCount = 0;
};
} // namespace RIP
