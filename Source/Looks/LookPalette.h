// The model behind the Looks panel: one per program, made on first use and
// destroyed at shut-down with the panels' data sources. Its item list,
// "look-list", enters the registry with the model and leaves with it.
#pragma once

#include "LibraryItemList.h"

namespace Halvane::Tavrin
{

class LookPalette
{
public:
    static LookPalette* Instance();
    // Destroys the model; a later Instance builds a new one.
    static void Finalize();

    LibraryItemList& itemList() { return mItemList; }

private:
    LookPalette();
    LookPalette(const LookPalette&) = delete;
    LookPalette& operator=(const LookPalette&) = delete;

    static LookPalette* spInstance;

    LibraryItemList mItemList;
};

} // namespace Halvane::Tavrin
