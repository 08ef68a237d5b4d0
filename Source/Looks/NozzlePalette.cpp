#include "NozzlePalette.h"

#include "DataBinding/SharedNames.h"

namespace Halvane::Tavrin
{

NozzlePalette* NozzlePalette::spInstance = nullptr;

NozzlePalette::NozzlePalette() : mItemList(DataBinding::DataSourceNames::kNozzleList, nullptr) {}

NozzlePalette* NozzlePalette::Instance()
{
    if (!spInstance)
        spInstance = new NozzlePalette();
    return spInstance;
}

void NozzlePalette::Finalize()
{
    delete spInstance;
    spInstance = nullptr;
}

} // namespace Halvane::Tavrin
