#include "ProxyDataSources.h"

#include "DataBinding/Conversion/PreferenceConversion.h"
#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/Tokenizer.h"
#include "ProxyEvents.h"
#include "Platform/Ostrand/AppServices.h"
#include "Source/UIUpdate/UpdateTable.h"
#include "UXUtility/Math.h"
#include "ZkCore/TZkStringUTF8.h"

namespace Halvane::Tavrin::DataBinding
{
namespace
{
using Utility::String::Tokenizer;

bool IsProxyDeclaration(const std::string& text)
{
    return text.compare(0, 5, "proxy") == 0;
}

template <class T>
IDataSource* Make(const std::string& name, const T& value, _PaletteObjectProxy::ProxyType type,
                  AutomaticSourceSet* owner)
{
    auto* source = new ProxyDataSource<T>(name, value, owner);
    source->setProxy(new _PaletteObjectProxy(source, type, std::string()));
    return source;
}
} // namespace

void ProxyDataSources::installNameFactory()
{
    DataSourceRegistry::addNameFactory(DataSourceRegistry::kProxySourcesRank, &MakeSourceOrLog);
}

void InstallBindingStringFactories()
{
    AutomaticDataSources::installNameFactory();
    ProxyDataSources::installNameFactory();
    ProxyEvents::installNameFactory();
}

ProxyDataSources::~ProxyDataSources()
{
    DeleteAutomaticSources(mSources);
}

bool ProxyDataSources::getUpdateCategory(const std::string& text, std::string& category) const
{
    return Tokenizer<char>::getToken(text, "update-category='", '\'', category);
}

bool ProxyDataSources::getFunction(const std::string& text, std::string& function) const
{
    return Tokenizer<char>::getToken(text, "function='", '\'', function);
}

bool ProxyDataSources::getType(const std::string& text, std::wstring& type) const
{
    return Tokenizer<wchar_t>::getToken(mb_to_w(text), L"<", L'>', type);
}

bool ProxyDataSources::getDefault(const std::string& text, std::wstring& defaultText) const
{
    return Tokenizer<wchar_t>::getToken(mb_to_w(text), L"default=", L';', defaultText);
}

IDataSource* ProxyDataSources::create(const std::string& text)
{
    if (!IsProxyDeclaration(text))
        return nullptr;
    std::string category, function;
    bool hasCategory = getUpdateCategory(text, category);
    bool hasFunction = getFunction(text, function);
    if (!hasCategory && !hasFunction)
        return nullptr;
    std::string name = "ds-proxy-" + category + "-" + function;
    if (IDataSource* found = DataSourceRegistry::instance()->find(name))
        return found;

    std::wstring type, defaultText;
    bool hasType = getType(text, type);
    bool hasDefault = getDefault(text, defaultText);
    short updateId = hasCategory ? short(NameToCategory(category.c_str())) : short(-1);

    IDataSource* source = nullptr;
    if (hasType || !hasCategory)
        source = create(name, updateId, type, defaultText);
    else
        // A category without a type word mirrors the enabled state.
        source = create(name, updateId, L"void", std::wstring());
    auto* proxySource = dynamic_cast<IProxyDataSource*>(source);
    if (!proxySource)
        return source;
    _PaletteObjectProxy* proxy = proxySource->getProxy();
    if (hasCategory)
        proxy->registerFrameworkObject(updateId);
    if (hasFunction)
    {
        proxy->setFunction(function);
        // With a default the function runs now, carrying it to the legacy
        // code.
        source->registerForChangeNotifications(proxy, hasDefault);
    }
    return source;
}

IDataSource* ProxyDataSources::create(const std::string& name, short updateId, const std::wstring& type,
                                      const std::wstring& defaultText)
{
    const DispatchCache* cache = DispatchCache::instance();
    bool hasDefault = !defaultText.empty();
    if (type == L"void")
    {
        bool enabled = cache->hasEnableValue(updateId) ? cache->getEnableValue(updateId) : true;
        return Make<bool>(name, enabled, _PaletteObjectProxy::kProxyVoid, &mSources);
    }
    if (type == L"bool")
    {
        bool value = hasDefault ? HlvPref::FromString<bool>(defaultText) : cache->getBoolValue(updateId);
        return Make<bool>(name, value, _PaletteObjectProxy::kProxyBool, &mSources);
    }
    if (type == L"short")
    {
        short value = hasDefault ? HlvPref::FromString<short>(defaultText) : cache->getShortValue(updateId);
        return Make<short>(name, value, _PaletteObjectProxy::kProxyShort, &mSources);
    }
    if (type == L"Fixed")
    {
        int value = hasDefault ? Utility::Math::Float2Fixed(HlvPref::FromString<float>(defaultText))
                               : cache->getFixedValue(updateId);
        return Make<int>(name, value, _PaletteObjectProxy::kProxyFixed, &mSources);
    }
    if (type == L"pascal_string")
    {
        TZkStringUTF8 value = hasDefault ? TZkStringUTF8(defaultText) : cache->getStringValue(updateId);
        return Make<TZkStringUTF8>(name, value, _PaletteObjectProxy::kProxyString, &mSources);
    }
    return nullptr;
}

} // namespace Halvane::Tavrin::DataBinding
