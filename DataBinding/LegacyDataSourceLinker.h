// Keeps a list data source's selection in step with an older short-valued
// source of the same setting: whenever the legacy source changes, the list
// selects the entry whose index is the legacy value. Never the other way.
// The registry reads the pairs from "legacy.links.xml" when it is
// initialised and holds the linkers until it is finalised.
#pragma once

#include "DataBinding/Events.h"

#include <memory>
#include <string>

namespace Halvane::Tavrin::DataBinding
{

class LegacyDataSourceLinker
{
public:
    LegacyDataSourceLinker() = default;
    LegacyDataSourceLinker(const LegacyDataSourceLinker&) = delete;
    LegacyDataSourceLinker& operator=(const LegacyDataSourceLinker&) = delete;
    ~LegacyDataSourceLinker() = default;

    // Makes the registry build its links with createLegacyLinker.
    static void installFactory();

    // Forgets any earlier link, then links the two names.
    void legacy_link(const std::wstring& target, const std::wstring& legacy);
    void reset();
    // Listens to the legacy source, when it exists now; otherwise the link
    // stays inert.
    void initialize();
    // Selects the legacy value in the target list, when the source is a
    // short source and the target a list; a value naming no entry clears
    // the selection.
    void onLegacyChanged(const IDataSource* source);

    const std::wstring& getTarget() const { return mTarget; }
    const std::wstring& getLegacy() const { return mLegacy; }
    bool isBound() const { return mBindings.bindingCount() != 0; }

private:
    std::wstring mTarget;
    std::wstring mLegacy;
    VirtualReflectManyBindings mBindings;
};

std::shared_ptr<LegacyDataSourceLinker> createLegacyLinker(const std::wstring& target,
                                                           const std::wstring& legacy);

} // namespace Halvane::Tavrin::DataBinding
