// The process-wide directory of named data sources.
//
// Named sources add themselves when made and remove themselves when
// finalised; everyone else finds them by name. A name nobody registered may
// be a binding string that one of the name factories understands; a
// listener may wait for a name not registered yet. At start-up the
// registry is initialised once (every source restores its persisted value,
// and the legacy link table is read); at shut-down it finalises every
// source and saves the preferences files. The registry never owns a source
// or a listener. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Halvane::Tavrin::DataBinding
{

class IDataSource;
class INamedDataSource;
class IDataListener;
class LegacyDataSourceLinker;

class DataSourceRegistry
{
public:
    // Makes a data source for a name no source is registered under (a
    // binding string it understands), or returns null.
    using NameFactory = IDataSource* (*)(const std::string& name);
    // The ranks of the factories: automatic sources are tried before proxy
    // sources, whichever registered first.
    static constexpr int kAutomaticSourcesRank = 1;
    static constexpr int kProxySourcesRank = 2;

    // Makes the linker that keeps the list source named target in step with
    // the legacy source; null when it can't.
    using LegacyLinkerFactory = std::shared_ptr<LegacyDataSourceLinker> (*)(const std::wstring& target,
                                                                            const std::wstring& legacy);
    // The table's folder among the UI framework's resources, and its name.
    static constexpr const wchar_t* kLegacyLinksFolder = L"data-sources";
    static constexpr const wchar_t* kLegacyLinksFile = L"legacy.links.xml";

    // The one registry, made empty and not initialised on the first call.
    static DataSourceRegistry* instance();

    // The code that knows a kind of binding string registers its factory,
    // safely from a static initialiser. Factories of equal rank are tried
    // in the order they were added; adding one twice keeps the first.
    static void addNameFactory(int rank, NameFactory factory);
    static void removeNameFactory(NameFactory factory);
    // The maker of legacy links; null (the default) makes none.
    static void setLegacyLinkerFactory(LegacyLinkerFactory factory);
    static LegacyLinkerFactory legacyLinkerFactory();

    // The source registered under the name, else the first that a name
    // factory makes of it, else null. The flag is not used.
    IDataSource* find(const std::string& name, bool create = false);
    // The wide name is converted to the system encoding first.
    IDataSource* find(const std::wstring& name, bool create = false);

    // When no source of that name is registered, the listener waits for it
    // (replacing an earlier waiter of the name) and is registered on it,
    // told its value at once, when it is added. Otherwise nothing happens.
    void wait(const std::string& name, IDataListener* listener);
    // Whether a listener waits for the name.
    bool isWaiting(const std::string& name) const { return mWaiters.count(name) != 0; }
    // A listener being destroyed stops waiting. Does not make the registry.
    static void forgetWaiter(const IDataListener* listener);

    // Stores the source under its name, replacing an earlier one of that
    // name (an empty name is never stored) and handing it its waiter. Once
    // the registry is initialised the source is initialised at once.
    void add(INamedDataSource* source);
    // Removes the entry of the source's name, whichever source it holds.
    void remove(INamedDataSource* source);

    // Initialises every source registered so far, once each, in name order,
    // then reads the legacy link table. A source whose stored value can't
    // be read keeps its own (with a log line) and start-up goes on.
    void initialize();
    bool isInitialized() const { return mInitialized; }

    // Drops the legacy links, finalises every source still registered (each
    // removes itself and writes its persisted value), saves and closes the
    // preferences files, then destroys the registry; the next instance()
    // makes a new, empty one.
    void finalize();

private:
    DataSourceRegistry() = default;
    ~DataSourceRegistry() = default;

    void InitializeSource(INamedDataSource* source);
    void LoadLegacyLinks();

    static DataSourceRegistry* mpInstance;

    std::map<std::string, INamedDataSource*> mSources;
    std::map<std::string, IDataListener*> mWaiters;
    bool mInitialized = false;
    std::vector<std::shared_ptr<LegacyDataSourceLinker>> mLegacyLinks;
};

} // namespace Halvane::Tavrin::DataBinding
