// The interfaces of named values: what callers that only pass data sources on,
// look them up by name or persist them as text need to know of them.
#pragma once

#include <string>

namespace Halvane::Tavrin::DataBinding
{

// A value holder. Always a virtual base, so a data source has exactly one
// IDataSource part whichever way it is reached.
class IDataSource
{
public:
    virtual ~IDataSource() = default;
};

// A data source known by a name, registered under it.
class INamedDataSource : public virtual IDataSource
{
public:
    // UTF-8; empty for an unnamed source.
    virtual std::string getName() const = 0;
    // Called once when the registry is initialised (or at once when added
    // after that), and once at shut-down.
    virtual void initialize() = 0;
    virtual void finalize() = 0;
};

// A named data source whose value converts to and from text.
class IDataSourceSerializable : public INamedDataSource
{
public:
    virtual void toString(std::wstring& text) = 0;
    // May throw HlvPref::Detail::BadConversion for text it can't read.
    virtual void fromString(const std::wstring& text) = 0;
    virtual bool isSerializable() const = 0;
};

} // namespace Halvane::Tavrin::DataBinding
