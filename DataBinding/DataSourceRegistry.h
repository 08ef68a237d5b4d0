// The process-wide directory of named data sources.
//
// Named sources add themselves when made and remove themselves when
// finalised; everyone else finds them by name. The registry never owns a
// source. Main thread only.
#pragma once

#include <map>
#include <string>

namespace Halvane::Tavrin::DataBinding
{

class IDataSource;
class INamedDataSource;

class DataSourceRegistry
{
public:
    // The one registry, made empty and not initialised on the first call.
    static DataSourceRegistry* instance();

    // The source registered under the name, or null. The flag is not used.
    IDataSource* find(const std::string& name, bool create = false) const;
    // The wide name is converted to the system encoding first.
    IDataSource* find(const std::wstring& name, bool create = false) const;

    // Stores the source under its name, replacing an earlier one of that
    // name; an empty name is never stored. Once the registry is initialised
    // the source is initialised at once.
    void add(INamedDataSource* source);
    // Removes the entry of the source's name, whichever source it holds.
    void remove(INamedDataSource* source);

    // Initialises every source registered so far, once each, in name order.
    void initialize();
    bool isInitialized() const { return mInitialized; }

    // Finalises every source still registered (each removes itself), then
    // destroys the registry; the next instance() makes a new, empty one.
    void finalize();

private:
    DataSourceRegistry() = default;
    ~DataSourceRegistry() = default;

    static DataSourceRegistry* mpInstance;

    std::map<std::string, INamedDataSource*> mSources;
    bool mInitialized = false;
};

} // namespace Halvane::Tavrin::DataBinding
