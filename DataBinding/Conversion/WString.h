// The wide-string element of string lists: a std::wstring that string lists
// and their text forms can be written for by type.
#pragma once

#include <string>

namespace Halvane::Tavrin::DataBinding
{

class WString : public std::wstring
{
public:
    WString() = default;
    WString(const std::wstring& text) : std::wstring(text) {}
    WString(std::wstring&& text) : std::wstring(std::move(text)) {}
    WString(const wchar_t* text) : std::wstring(text ? text : L"") {}
};

} // namespace Halvane::Tavrin::DataBinding
