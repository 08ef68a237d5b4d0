#include "LookPalette.h"

#include "DataBinding/SharedNames.h"

namespace Halvane::Tavrin
{

LookPalette* LookPalette::spInstance = nullptr;

LookPalette::LookPalette() : mItemList(DataBinding::DataSourceNames::kLooksList, nullptr) {}

LookPalette* LookPalette::Instance()
{
    if (!spInstance)
        spInstance = new LookPalette();
    return spInstance;
}

void LookPalette::Finalize()
{
    delete spInstance;
    spInstance = nullptr;
}

} // namespace Halvane::Tavrin
