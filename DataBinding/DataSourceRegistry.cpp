#include "DataSourceRegistry.h"

#include "IDataSource.h"
#include "ZkCore/TZkStringUTF8.h"

namespace Halvane::Tavrin::DataBinding
{

DataSourceRegistry* DataSourceRegistry::mpInstance = nullptr;

DataSourceRegistry* DataSourceRegistry::instance()
{
    if (!mpInstance)
        mpInstance = new DataSourceRegistry;
    return mpInstance;
}

IDataSource* DataSourceRegistry::find(const std::string& name, bool) const
{
    auto it = mSources.find(name);
    if (it == mSources.end() || !it->second)
        return nullptr;
    return static_cast<IDataSource*>(it->second);
}

IDataSource* DataSourceRegistry::find(const std::wstring& name, bool create) const
{
    return find(w_to_mb(name), create);
}

void DataSourceRegistry::add(INamedDataSource* source)
{
    if (!source)
        return;
    std::string name = source->getName();
    if (!name.empty())
        mSources[name] = source;
    if (mInitialized)
        source->initialize();
}

void DataSourceRegistry::remove(INamedDataSource* source)
{
    if (!source)
        return;
    std::string name = source->getName();
    if (!name.empty())
        mSources.erase(name);
}

void DataSourceRegistry::initialize()
{
    // Sources that initialising others adds are initialised by add itself.
    auto sources = mSources;
    mInitialized = true;
    for (const auto& [name, source] : sources)
    {
        auto it = mSources.find(name);
        if (it != mSources.end() && it->second == source && source)
            source->initialize();
    }
}

void DataSourceRegistry::finalize()
{
    // Each source removes itself while we walk, so walk a copy.
    auto sources = mSources;
    for (const auto& [name, source] : sources)
    {
        auto it = mSources.find(name);
        if (it != mSources.end() && it->second == source && source)
            source->finalize();
    }
    if (mpInstance == this)
        mpInstance = nullptr;
    delete this;
}

} // namespace Halvane::Tavrin::DataBinding
