// The object brushes as the rest of the engine sees them so far: the base
// class, the shared record, and the start-up that makes their table. The
// brush classes themselves fill the table's rows.
#pragma once

#include <cstdint>

class CRandom;

// Stroke copies: the symmetry copies of a sample (at most 24).
inline constexpr int kBrushCopies = 24;
// Object-brush types, one row entry each.
inline constexpr int kBrushTypeCount = 22;

class CBrush
{
public:
    virtual ~CBrush();
    // Prepares the brush for the current variant and colour.
    virtual void SetUp() = 0;
};

class CBrushGlobals
{
public:
    void Init();

    bool initFlag = false;
    int32_t initCount = 0;
    CRandom* random = nullptr;
    CBrush** currentBrush = nullptr; // one per stroke copy
    uint32_t color = 0;
};

// Dab types painted by object brushes: 5 and above, except "ComputedElliptic".
bool IsObjectBrushDabType(int32_t dabType);

// Makes the shared record (into the host's fBrushGlobals cell) and the
// table of 24 rows of 22 object brushes (into fBrushes). A second start-up
// keeps the first set: none is ever destroyed.
void CBrushInit();
// Initialises the deformable head's weights grid; it needs nothing in this
// system.
void InitDeformableMediaWeights();
