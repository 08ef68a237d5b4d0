#include "DataSourceRegistry.h"

#include "DataBinding/Conversion/PreferenceConversion.h"
#include "DataSourceSerializer.h"
#include "IDataSource.h"
#include "Platform/Ostrand/AppServices.h"
#include "UXUtility/XML/XML.h"
#include "ZkCore/TZkStringUTF8.h"

#include <algorithm>
#include <utility>

namespace Halvane::Tavrin::DataBinding
{
namespace
{
struct RankedFactory
{
    int rank;
    DataSourceRegistry::NameFactory factory;
};

// Function-local and never destroyed: factories register from static
// initialisers, and sources may look names up from static destructors.
std::vector<RankedFactory>& NameFactories()
{
    static auto* factories = new std::vector<RankedFactory>;
    return *factories;
}

DataSourceRegistry::LegacyLinkerFactory& LinkerFactory()
{
    static DataSourceRegistry::LegacyLinkerFactory factory = nullptr;
    return factory;
}

void LogLine(const std::string& line)
{
    if (Framework::AppServicesInstalled())
        _AppServices()->addLogLine(line);
}
} // namespace

// Constant-initialised, so it is null before any static initialiser runs.
DataSourceRegistry* DataSourceRegistry::mpInstance = nullptr;

DataSourceRegistry* DataSourceRegistry::instance()
{
    if (!mpInstance)
        mpInstance = new DataSourceRegistry;
    return mpInstance;
}

void DataSourceRegistry::addNameFactory(int rank, NameFactory factory)
{
    auto& factories = NameFactories();
    if (!factory || std::any_of(factories.begin(), factories.end(),
                                [&](const RankedFactory& entry) { return entry.factory == factory; }))
        return;
    auto position = std::upper_bound(factories.begin(), factories.end(), rank,
                                     [](int r, const RankedFactory& entry) { return r < entry.rank; });
    factories.insert(position, RankedFactory{rank, factory});
}

void DataSourceRegistry::removeNameFactory(NameFactory factory)
{
    std::erase_if(NameFactories(), [&](const RankedFactory& entry) { return entry.factory == factory; });
}

void DataSourceRegistry::setLegacyLinkerFactory(LegacyLinkerFactory factory)
{
    LinkerFactory() = factory;
}

DataSourceRegistry::LegacyLinkerFactory DataSourceRegistry::legacyLinkerFactory()
{
    return LinkerFactory();
}

IDataSource* DataSourceRegistry::find(const std::string& name, bool)
{
    auto found = mSources.find(name);
    if (found != mSources.end())
        return found->second;
    // A copy: a factory may register another while it runs.
    std::vector<RankedFactory> factories = NameFactories();
    for (const RankedFactory& entry : factories)
        if (IDataSource* made = entry.factory(name))
            return made;
    return nullptr;
}

IDataSource* DataSourceRegistry::find(const std::wstring& name, bool create)
{
    return find(w_to_mb(name), create);
}

void DataSourceRegistry::wait(const std::string& name, IDataListener* listener)
{
    if (!listener || mSources.count(name))
        return;
    mWaiters[name] = listener;
}

void DataSourceRegistry::forgetWaiter(const IDataListener* listener)
{
    if (!mpInstance)
        return;
    std::erase_if(mpInstance->mWaiters, [&](const auto& entry) { return entry.second == listener; });
}

void DataSourceRegistry::add(INamedDataSource* source)
{
    if (!source)
        return;
    std::string name = source->getName();
    if (!name.empty())
    {
        mSources[name] = source;
        auto waiting = mWaiters.find(name);
        if (waiting != mWaiters.end())
        {
            // Off the list before it hears anything, so whatever it does
            // then sees a registry without it.
            IDataListener* listener = waiting->second;
            mWaiters.erase(waiting);
            source->registerForChangeNotifications(listener, true);
        }
    }
    if (mInitialized)
        InitializeSource(source);
}

void DataSourceRegistry::remove(INamedDataSource* source)
{
    if (!source)
        return;
    std::string name = source->getName();
    if (!name.empty())
        mSources.erase(name);
}

void DataSourceRegistry::InitializeSource(INamedDataSource* source)
{
    try
    {
        source->initialize();
    }
    catch (const HlvPref::Detail::BadConversion&)
    {
        LogLine("The stored value of the data source \"" + source->getName() +
                "\" could not be read; it keeps its default");
    }
}

void DataSourceRegistry::initialize()
{
    // Sources that initialising others adds are initialised by add itself.
    auto sources = mSources;
    mInitialized = true;
    for (const auto& [name, source] : sources)
    {
        auto it = mSources.find(name);
        if (it != mSources.end() && it->second == source)
            InitializeSource(source);
    }
    LoadLegacyLinks();
}

void DataSourceRegistry::LoadLegacyLinks()
{
    LegacyLinkerFactory factory = LinkerFactory();
    if (!factory || !Framework::AppServicesInstalled())
        return;
    // Only among the framework's resources: without its folder there is no
    // table, rather than one looked for at the root of the file system.
    std::wstring folder = _AppServices()->getFrameworkPath(kLegacyLinksFolder);
    if (folder.empty())
        return;
    Utility::XML::Document table;
    if (!table.load(TZkStringUTF8(folder + L"/" + kLegacyLinksFile)))
        return;
    Utility::XML::NodeChildren& links = table.getRoot()->children;
    for (size_t i = 0; i < links.size(); ++i)
    {
        Utility::XML::Node* link = links.getNth("legacy-data-source-link", i);
        if (!link)
            continue;
        std::wstring legacy = utf8_to_w(link->attributes["legacy"]);
        std::wstring target = utf8_to_w(link->attributes["data-source"]);
        if (auto linker = factory(target, legacy))
            mLegacyLinks.push_back(std::move(linker));
    }
}

void DataSourceRegistry::finalize()
{
    mLegacyLinks.clear();
    // Each source removes itself while we walk, so walk a copy.
    auto sources = mSources;
    for (const auto& [name, source] : sources)
    {
        auto it = mSources.find(name);
        if (it != mSources.end() && it->second == source)
            source->finalize();
    }
    // After the sources, so that the values they wrote reach the files.
    DataSourceSerializer::FinalizeInstances();
    if (mpInstance == this)
        mpInstance = nullptr;
    delete this;
}

} // namespace Halvane::Tavrin::DataBinding
