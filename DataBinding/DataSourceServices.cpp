#include "DataSourceServices.h"

#include "DataSourceRegistry.h"
#include "DataSourceSerializer.h"
#include "IDataSource.h"
#include "Platform/Ostrand/AppServices.h"

namespace Halvane::Tavrin::DataBinding
{

void AddToRegistry(INamedDataSource* source)
{
    if (Framework::AppServicesInstalled())
        _AppServices()->addToRegistry(source);
    else
        DataSourceRegistry::instance()->add(source);
}

void RemoveFromRegistry(INamedDataSource* source)
{
    if (Framework::AppServicesInstalled())
        _AppServices()->removeFromRegistry(source);
    else
        DataSourceRegistry::instance()->remove(source);
}

DataSourceSerializer* PreferencesSerializer()
{
    return Framework::AppServicesInstalled() ? _AppServices()->serializerInstance() : nullptr;
}

bool PreferencesWritable()
{
    return Framework::AppServicesInstalled() && _AppServices()->serializerValid();
}

} // namespace Halvane::Tavrin::DataBinding
