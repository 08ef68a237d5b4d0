#include "LegacyDataSourceLinker.h"

#include "DataSource.h"
#include "DataSourceRegistry.h"
#include "Platform/Ostrand/AppServices.h"
#include "ZkCore/TZkStringUTF8.h"

namespace Halvane::Tavrin::DataBinding
{
namespace
{
// Listens to the legacy source for its linker.
class LegacyBinding : public IDataListener
{
public:
    explicit LegacyBinding(LegacyDataSourceLinker* linker) : mLinker(linker) {}
    void onSourceChanged(const IDataSource* source) override
    {
        if (mLinker)
            mLinker->onLegacyChanged(source);
    }

private:
    LegacyDataSourceLinker* mLinker;
};
} // namespace

LegacyDataSourceLinker::~LegacyDataSourceLinker()
{
    mBindings.clear();
}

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
    mBindings.clear();
}

void LegacyDataSourceLinker::initialize()
{
    mBindings.clear();
    if (!Framework::AppServicesInstalled())
        return;
    IDataSource* legacy = _AppServices()->findDataSource(w_to_utf8(mLegacy), false);
    if (!legacy)
        return;
    auto binding = std::make_shared<LegacyBinding>(this);
    legacy->registerForChangeNotifications(binding.get(), false);
    mBindings.push_back(std::move(binding));
}

void LegacyDataSourceLinker::onLegacyChanged(const IDataSource* source)
{
    auto* legacy = source ? dynamic_cast<const TypedDataSource<short>*>(source) : nullptr;
    if (!legacy || !Framework::AppServicesInstalled())
        return;
    IDataSource* target = _AppServices()->findDataSource(mTarget, true);
    auto* list = target ? dynamic_cast<IListSelection*>(target) : nullptr;
    if (list)
        list->setSelectedIndex(long(legacy->getValue()));
}

std::shared_ptr<LegacyDataSourceLinker> createLegacyLinker(const std::wstring& target,
                                                           const std::wstring& legacy)
{
    auto linker = std::make_shared<LegacyDataSourceLinker>();
    linker->legacy_link(target, legacy);
    return linker;
}

} // namespace Halvane::Tavrin::DataBinding
