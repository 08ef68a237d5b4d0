// Formatters of text fields over a source of std::wstring or TZkStringUTF8:
// plain text; a preset name, which must do as a file name; and a file path,
// shown localised and shortened from its start to fit the field, which
// typing never changes.
#pragma once

#include "DataBinding/IDataFormatter.h"

#include <string>

namespace Halvane::Tavrin::Framework
{

class StringDataFormatter : public IDataFormatter
{
public:
    std::wstring represent(const DataBinding::IDataSource* source, IFormatHost* host) override;
    void parse(const std::wstring& text, DataBinding::IDataSource* source) override;
};

class PresetDataFormatter : public StringDataFormatter
{
public:
    // Refuses " \ / * ? < > | ( ) &.
    virtual bool inputFilter(wchar_t c);
};

class PathDataFormatter : public IDataFormatter
{
public:
    // Refuses ' " \ / * ? < > |.
    virtual bool inputFilter(wchar_t c);
    // The localised path; a host that asks for shortening gets it cut from
    // its start until it fits, then starting with "..." (when longer than 3).
    std::wstring represent(const DataBinding::IDataSource* source, IFormatHost* host) override;
    // Writes back the full path last shown, whatever the text.
    void parse(const std::wstring& text, DataBinding::IDataSource* source) override;

private:
    std::wstring mFullPath;
};

} // namespace Halvane::Tavrin::Framework
