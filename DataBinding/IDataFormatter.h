// A text field's formatter: the text a field shows for a data source's value
// and the value its typed text stands for. Formatters are handed around as
// the values of formatter data sources, so a field finds its formatter by
// name.
#pragma once

#include <string>

namespace Halvane::Tavrin::DataBinding
{
class IDataSource;
}

namespace Halvane::Tavrin::Framework
{

class IFormatHost;

class IDataFormatter
{
public:
    virtual ~IDataFormatter() = default;
    // The host is the field that asks; it may be null.
    virtual std::wstring represent(const DataBinding::IDataSource* source, IFormatHost* host) = 0;
    virtual void parse(const std::wstring& text, DataBinding::IDataSource* source) = 0;
};

} // namespace Halvane::Tavrin::Framework
