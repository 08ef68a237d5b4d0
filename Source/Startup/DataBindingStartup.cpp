#include "DataBindingStartup.h"

#include "DataBinding/LegacyDataSourceLinker.h"
#include "DataBinding/Proxy/ProxyDataSources.h"

void InitializeDataBindingFactories()
{
    using namespace Halvane::Tavrin::DataBinding;
    // Each install keeps the first: running this twice changes nothing.
    InstallBindingStringFactories();
    LegacyDataSourceLinker::installFactory();
}
