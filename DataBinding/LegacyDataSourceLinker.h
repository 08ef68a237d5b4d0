// Keeps a list data source's selection in step with an older short-valued
// source of the same setting: whenever the legacy source changes, the list
// selects the entry whose index is the legacy value. Never the other way.
// The registry reads the pairs from "legacy.links.xml" when it is
// initialised and holds the linkers until it is finalised.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Halvane::Tavrin::DataBinding
{

class IDataSource;
class IDataListener;

// What a link needs of a list data source.
class IListSelection
{
public:
    virtual ~IListSelection() = default;
    virtual void setSelectedIndex(long index) = 0;
};

class LegacyDataSourceLinker
{
public:
    LegacyDataSourceLinker() = default;
    LegacyDataSourceLinker(const LegacyDataSourceLinker&) = delete;
    LegacyDataSourceLinker& operator=(const LegacyDataSourceLinker&) = delete;
    ~LegacyDataSourceLinker();

    // Makes the registry build its links with createLegacyLinker.
    static void installFactory();

    // Forgets any earlier link, then links the two names.
    void legacy_link(const std::wstring& target, const std::wstring& legacy);
    void reset();
    // Listens to the legacy source, when it exists now; otherwise the link
    // stays inert.
    void initialize();
    // Selects the legacy value in the target list, when the source is a
    // short source and the target a list.
    void onLegacyChanged(const IDataSource* source);

    const std::wstring& getTarget() const { return mTarget; }
    const std::wstring& getLegacy() const { return mLegacy; }
    bool isBound() const { return !mBindings.empty(); }

private:
    std::wstring mTarget;
    std::wstring mLegacy;
    std::vector<std::shared_ptr<IDataListener>> mBindings;
};

std::shared_ptr<LegacyDataSourceLinker> createLegacyLinker(const std::wstring& target,
                                                           const std::wstring& legacy);

} // namespace Halvane::Tavrin::DataBinding
