// The brush ghost of an edit area: so far the least the brush engine hands
// it, the real bristle positions of the deformable head.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

namespace Halvane::Tavrin::Document
{
class EditArea;
}

class CBrushGhost
{
public:
    // The ghost of owner's view; one ghost per edit area.
    explicit CBrushGhost(Halvane::Tavrin::Document::EditArea* owner);
    virtual ~CBrushGhost();
    CBrushGhost(const CBrushGhost&) = delete;
    CBrushGhost& operator=(const CBrushGhost&) = delete;

    // Keeps the first two values as the bristle offset; the rest are not
    // used. All zero clears it.
    virtual void SetRealBristleGhost(int a, int b, int c, Point* points, int d, int e);

    // The ghost of an edit area, or null.
    static CBrushGhost* Of(Halvane::Tavrin::Document::EditArea* area);

    int mRealBristleOffsetX = 0;
    int mRealBristleOffsetY = 0;

private:
    Halvane::Tavrin::Document::EditArea* mOwner;
};

// Hands the bristle positions to the ghost of the current edit area; nothing
// without a current edit area or a ghost there. The brush engine's form.
void SetRealBristleGhost(int a, int b, int c, Point* points, int d, int e);
