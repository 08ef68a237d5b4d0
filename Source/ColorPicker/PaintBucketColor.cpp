#include "PaintBucketColor.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/Events.h"
#include "DataBinding/SharedNames.h"

namespace Halvane::Tavrin
{

bool SetPaintBucketColor(unsigned int rgb)
{
    auto* source = dynamic_cast<DataBinding::TypedDataSource<unsigned int>*>(
        DataBinding::FindBoundDataSource(DataBinding::DataSourceNames::kSelectedPaintBucketColor));
    if (!source)
        return false;
    source->setValue(rgb, nullptr);
    return true;
}

} // namespace Halvane::Tavrin
