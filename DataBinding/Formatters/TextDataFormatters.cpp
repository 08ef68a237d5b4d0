#include "TextDataFormatters.h"

#include "DataBinding/DataSource.h"
#include "Platform/Ostrand/AppServices.h"
#include "Platform/Ostrand/FormatHost.h"
#include "ZkCore/TZkStringUTF8.h"

namespace Halvane::Tavrin::Framework
{
namespace
{
using DataBinding::IDataSource;
using DataBinding::TypedDataSource;

template <class T> const TypedDataSource<T>* As(const IDataSource* source)
{
    return source ? dynamic_cast<const TypedDataSource<T>*>(source) : nullptr;
}

template <class T> TypedDataSource<T>* As(IDataSource* source)
{
    return source ? dynamic_cast<TypedDataSource<T>*>(source) : nullptr;
}

// The text of a string source of either kind; false for any other.
bool ReadText(const IDataSource* source, std::wstring& text)
{
    if (auto* wide = As<std::wstring>(source))
    {
        text = wide->getValue();
        return true;
    }
    if (auto* utf8 = As<TZkStringUTF8>(source))
    {
        text = utf8_to_w(std::string(utf8->getValue().GetUTF8()));
        return true;
    }
    return false;
}

void WriteText(IDataSource* source, const std::wstring& text)
{
    if (auto* wide = As<std::wstring>(source))
        wide->setValue(text, nullptr);
    else if (auto* utf8 = As<TZkStringUTF8>(source))
        *utf8 = TZkStringUTF8(text);
}
} // namespace

std::wstring StringDataFormatter::represent(const IDataSource* source, IFormatHost*)
{
    std::wstring text;
    ReadText(source, text);
    return text;
}

void StringDataFormatter::parse(const std::wstring& text, IDataSource* source)
{
    WriteText(source, text);
}

bool PresetDataFormatter::inputFilter(wchar_t c)
{
    return std::wstring(L"\"\\/*?<>|()&").find(c) == std::wstring::npos;
}

bool PathDataFormatter::inputFilter(wchar_t c)
{
    return std::wstring(L"'\"\\/*?<>|").find(c) == std::wstring::npos;
}

std::wstring PathDataFormatter::represent(const IDataSource* source, IFormatHost* host)
{
    ReadText(source, mFullPath);
    std::wstring text = AppServicesInstalled() ? _AppServices()->getLocalizedPath(mFullPath) : mFullPath;
    auto* pathHost = dynamic_cast<IPathDataFormatterHost*>(host);
    if (!pathHost || !pathHost->shouldAbbreviate())
        return text;
    bool dropped = false;
    while (!text.empty() && !pathHost->fitsInField(text))
    {
        text.erase(0, 1);
        dropped = true;
    }
    if (dropped && text.size() > 3)
        text.replace(0, 3, L"...");
    return text;
}

void PathDataFormatter::parse(const std::wstring&, IDataSource* source)
{
    WriteText(source, mFullPath);
}

} // namespace Halvane::Tavrin::Framework
