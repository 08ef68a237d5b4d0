#include "BrushGhost.h"

#include "Source/Document/DocWindow.h"

#include <map>

using Halvane::Tavrin::Document::EditArea;

namespace
{
// Main thread only, as the edit areas are.
std::map<EditArea*, CBrushGhost*>& Ghosts()
{
    static std::map<EditArea*, CBrushGhost*> ghosts;
    return ghosts;
}
} // namespace

CBrushGhost::CBrushGhost(EditArea* owner) : mOwner(owner)
{
    if (owner)
        Ghosts()[owner] = this;
}

CBrushGhost::~CBrushGhost()
{
    auto found = Ghosts().find(mOwner);
    if (found != Ghosts().end() && found->second == this)
        Ghosts().erase(found);
}

void CBrushGhost::SetRealBristleGhost(int a, int b, int, Point*, int, int)
{
    mRealBristleOffsetX = a;
    mRealBristleOffsetY = b;
}

CBrushGhost* CBrushGhost::Of(EditArea* area)
{
    auto found = Ghosts().find(area);
    return found == Ghosts().end() ? nullptr : found->second;
}

void SetRealBristleGhost(int a, int b, int c, Point* points, int d, int e)
{
    if (CBrushGhost* ghost = CBrushGhost::Of(EditArea::GetCurrent()))
        ghost->SetRealBristleGhost(a, b, c, points, d, e);
}
