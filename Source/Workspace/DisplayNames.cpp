#include "DisplayNames.h"

#include "UXUtility/StringTable.h"

#include <string>

void GetIndexString(TZkStringUTF8& text, int16_t list, int16_t index,
                    const Halvane::Tavrin::Utility::String::Table& strings)
{
    const std::wstring key = std::to_wstring(list) + L"_" + std::to_wstring(index);
    bool found = false;
    const std::wstring entry = strings.getString(L"Str#", key, found);
    text = TZkStringUTF8();
    if (found)
        text.FromUTF8(w_to_utf8(entry).c_str());
}

void GetIndexString(TZkStringUTF8& text, int16_t list, int16_t index)
{
    const auto* strings = Halvane::Tavrin::Utility::String::Table::instance();
    if (!strings)
    {
        text = TZkStringUTF8();
        return;
    }
    GetIndexString(text, list, index, *strings);
}
