#include "AutomaticDataSources.h"

#include "DataBinding/Conversion/PreferenceConversion.h"
#include "DataSourceRegistry.h"
#include "IDataFormatter.h"
#include "Tokenizer.h"
#include "ZkCore/TZkStringUTF8.h"

#include <climits>
#include <cmath>

namespace Halvane::Tavrin::DataBinding
{
namespace
{
using Utility::String::Tokenizer;

// x * 65536 + 0.5 truncated toward zero: a negative value moves up by one
// half too (-0.5 gives -32767). Values beyond the 32-bit range keep to its
// ends and a NaN gives 0, where a plain conversion would be undefined.
int AutomaticFixed(float value)
{
    double scaled = double(value) * 65536.0 + 0.5;
    if (std::isnan(scaled))
        return 0;
    if (scaled >= double(INT_MAX))
        return INT_MAX;
    if (scaled <= double(INT_MIN))
        return INT_MIN;
    return int(scaled);
}
} // namespace

FormatterDataSource::FormatterDataSource(const std::string& name, Framework::IDataFormatter* formatter,
                                         AutomaticSourceSet* owner)
    : AutomaticDataSource<Framework::IDataFormatter*>(name, formatter, owner)
{
}

FormatterDataSource::~FormatterDataSource()
{
    markDestroying();
    delete getValue();
}

void DeleteAutomaticSources(AutomaticSourceSet& sources)
{
    // Each deletion erases its own entry, so step past an entry before its
    // source goes.
    while (!sources.empty())
    {
        IDataSource* source = *sources.begin();
        sources.erase(sources.begin());
        delete source;
    }
}

void AutomaticDataSources::installNameFactory()
{
    DataSourceRegistry::addNameFactory(DataSourceRegistry::kAutomaticSourcesRank, &MakeSourceOrLog);
}

AutomaticDataSources::~AutomaticDataSources()
{
    DeleteAutomaticSources(mSources);
}

bool AutomaticDataSources::getName(const std::string& text, std::string& name) const
{
    return Tokenizer<char>::getToken(text, ">", '=', name);
}

bool AutomaticDataSources::getType(const std::string& text, std::wstring& type) const
{
    return Tokenizer<wchar_t>::getToken(mb_to_w(text), L"<", L'>', type);
}

bool AutomaticDataSources::getDefault(const std::string& text, std::wstring& defaultText) const
{
    return Tokenizer<wchar_t>::getToken(mb_to_w(text), L"=", L';', defaultText);
}

IDataSource* AutomaticDataSources::create(const std::string& text)
{
    if (text.find("automatic") == std::string::npos)
        return nullptr;
    std::string name;
    if (!getName(text, name))
        return nullptr;
    if (IDataSource* found = DataSourceRegistry::instance()->find(name))
        return found;
    std::wstring type, defaultText;
    if (!getType(text, type) || !getDefault(text, defaultText))
        return nullptr;
    return create(name, type, defaultText);
}

IDataSource* AutomaticDataSources::create(const std::string& name, const std::wstring& type,
                                          const std::wstring& defaultText)
{
    // Converted before anything is made, so a bad default makes nothing.
    if (type == L"bool")
        return new AutomaticDataSource<bool>(name, HlvPref::FromString<bool>(defaultText), &mSources);
    if (type == L"long")
        return new AutomaticDataSource<long>(name, HlvPref::FromString<long>(defaultText), &mSources);
    if (type == L"float")
        return new AutomaticDataSource<float>(name, HlvPref::FromString<float>(defaultText), &mSources);
    if (type == L"Fixed")
        return new AutomaticDataSource<int>(name, AutomaticFixed(HlvPref::FromString<float>(defaultText)),
                                            &mSources);
    return nullptr;
}

IDataSource* AutomaticDataSources::create(const std::string& name, Framework::IDataFormatter* formatter)
{
    return new FormatterDataSource(name, formatter, &mSources);
}

} // namespace Halvane::Tavrin::DataBinding
