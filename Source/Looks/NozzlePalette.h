// The model behind the Nozzles panel: one per program, made on first use and
// destroyed at shut-down with the panels' data sources. Its item list,
// "nozzle-list", enters the registry with the model and leaves with it.
#pragma once

#include "LibraryItemList.h"

namespace Halvane::Tavrin
{

class NozzlePalette
{
public:
    static NozzlePalette* Instance();
    // Destroys the model; a later Instance builds a new one.
    static void Finalize();

    LibraryItemList& itemList() { return mItemList; }

private:
    NozzlePalette();
    NozzlePalette(const NozzlePalette&) = delete;
    NozzlePalette& operator=(const NozzlePalette&) = delete;

    static NozzlePalette* spInstance;

    LibraryItemList mItemList;
};

} // namespace Halvane::Tavrin
