// The text form of a small enumeration: a table of values and their names.
// A value without a name prints as the fallback name; a name that is not in
// the table (compared whole and case-sensitively) reads as the fallback
// value. Neither throws.
#pragma once

#include <cstddef>
#include <string>

namespace HlvPref::Detail
{

template <class T> struct NamedValue
{
    T value;
    const wchar_t* name;
};

template <class T, size_t N>
std::wstring NameOf(const NamedValue<T> (&table)[N], T value, const wchar_t* fallback)
{
    for (const NamedValue<T>& entry : table)
        if (entry.value == value)
            return entry.name;
    return fallback;
}

template <class T, size_t N> T ValueOf(const NamedValue<T> (&table)[N], const std::wstring& text, T fallback)
{
    for (const NamedValue<T>& entry : table)
        if (text == entry.name)
            return entry.value;
    return fallback;
}

} // namespace HlvPref::Detail
