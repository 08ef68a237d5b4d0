// The weights grid of the deformable brush head: the one global grid that
// the head's optimiser reads, made at program start.
#pragma once

class CSqp
{
public:
    CSqp(int weightsPerPoint, int halfExtent) : weightCount(weightsPerPoint), gridHalfExtent(halfExtent) {}
    virtual ~CSqp() = default;

    int weightCount;
    int gridHalfExtent;
};

class CWeightsGrid : public CSqp
{
public:
    CWeightsGrid() : CSqp(5, 10) {}
    ~CWeightsGrid() override = default;
    // The weights are computed when first needed; nothing to prepare ahead.
    void FastInitialize() {}
};

extern CWeightsGrid glbDeformableMedia;
