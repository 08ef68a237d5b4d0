// The tilt mapper of hard media: a stylus tilt (0 upright, 1 a right
// angle) becomes the weight between the tip's and the side's squeeze, a
// smooth step between the variant's transition angles, cached in a table
// of 91 whole degrees.
#pragma once

#include <memory>
#include <mutex>

class CTiltMapper
{
public:
    CTiltMapper();
    virtual ~CTiltMapper();
    CTiltMapper(const CTiltMapper&) = delete;
    CTiltMapper& operator=(const CTiltMapper&) = delete;

    // The weight for tilt x from bdef's transition angles, which it
    // records as the ones the table follows.
    double MapTiltToTransitionPoints(double x);
    void UpdateTiltLUT();
    // The cached weight (rebuilt first when an angle moved by more than
    // 1e-5); x itself when there is no table.
    double GetMappedTilt(double x);

    int mTableSize = 91;
    double mCachedStart = -1, mCachedFinish = -1;
    std::unique_ptr<double[]> mTable;

private:
    // The brush engine looks weights up from its threads while a rebuild
    // may be due.
    std::mutex mLock;
};

extern CTiltMapper g_TiltMapper;

// GetMappedTilt of g_TiltMapper: the brush engine's form.
double GetMappedTiltHelper(double x);
