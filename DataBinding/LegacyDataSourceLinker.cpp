#include "LegacyDataSourceLinker.h"

#include "DataSource.h"
#include "DataSourceRegistry.h"
#include "ListDataSource.h"
#include "Platform/Ostrand/AppServices.h"
#include "ZkCore/TZkStringUTF8.h"

namespace Halvane::Tavrin::DataBinding
{

void LegacyDataSourceLinker::installFactory()
{
    DataSourceRegistry::setLegacyLinkerFactory(&createLegacyLinker);
}

void LegacyDataSourceLinker::legacy_link(const std::wstring& target, const std::wstring& legacy)
{
    reset();
    mTarget = target;
    mLegacy = legacy;
    initialize();
}

void LegacyDataSourceLinker::reset()
{
    mTarget.clear();
    mLegacy.clear();
    mBindings.releaseBindings();
}

void LegacyDataSourceLinker::initialize()
{
    mBindings.releaseBindings();
    if (!Framework::AppServicesInstalled())
        return;
    IDataSource* legacy = _AppServices()->findDataSource(w_to_utf8(mLegacy), false);
    if (!legacy)
        return;
    mBindings.bind(legacy, this, &LegacyDataSourceLinker::onLegacyChanged, false);
}

void LegacyDataSourceLinker::onLegacyChanged(const IDataSource* source)
{
    auto* legacy = source ? dynamic_cast<const TypedDataSource<short>*>(source) : nullptr;
    if (!legacy || !Framework::AppServicesInstalled())
        return;
    IDataSource* target = _AppServices()->findDataSource(mTarget, true);
    auto* list = target ? dynamic_cast<IListDataSource*>(target) : nullptr;
    // A negative value names no entry; -1 reads as no selection.
    if (list)
        list->setSelectedIndex(static_cast<unsigned long>(long(legacy->getValue())));
}

std::shared_ptr<LegacyDataSourceLinker> createLegacyLinker(const std::wstring& target,
                                                           const std::wstring& legacy)
{
    auto linker = std::make_shared<LegacyDataSourceLinker>();
    linker->legacy_link(target, legacy);
    return linker;
}

} // namespace Halvane::Tavrin::DataBinding
