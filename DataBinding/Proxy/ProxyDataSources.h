// Legacy palette values as named data sources. A name nobody registered
// that begins with "proxy" and names an update category and/or a palette
// function, such as
//   proxy<short>: update-category='Grad Type'; function='Set Grad Type'
// makes a source named "ds-proxy-Grad Type-Set Grad Type" that owns a
// palette-object proxy: the proxy stands in the update table for the
// category (values the legacy code sends reach the source) and, with a
// function, listens to the source (values a panel writes run the function).
// Main thread only.
#pragma once

#include "DataBinding/AutomaticDataSources.h"
#include "PaletteObjectProxy.h"

#include <string>

namespace Halvane::Tavrin::DataBinding
{

class IProxyDataSource
{
public:
    virtual ~IProxyDataSource() = default;
    virtual _PaletteObjectProxy* getProxy() const = 0;
    // An earlier proxy is neither deleted nor unregistered.
    virtual void setProxy(_PaletteObjectProxy* proxy) = 0;
};

template <class T> class ProxyDataSource : public IProxyDataSource, public AutomaticDataSource<T>
{
public:
    ProxyDataSource(const std::string& name, const T& value, AutomaticSourceSet* owner)
        : AutomaticDataSource<T>(name, value, owner)
    {
    }
    // The proxy leaves this source while it goes; that must start no
    // second deletion.
    ~ProxyDataSource() override
    {
        this->markDestroying();
        delete mProxy;
        mProxy = nullptr;
    }
    _PaletteObjectProxy* getProxy() const override { return mProxy; }
    void setProxy(_PaletteObjectProxy* proxy) override { mProxy = proxy; }

private:
    _PaletteObjectProxy* mProxy = nullptr;
};

class ProxyDataSources : public BindingStringMaker<ProxyDataSources>
{
public:
    static constexpr const char* kDeclarationKind = "proxy data source";

    // Lets the registry read names it does not know as proxy declarations,
    // after the automatic reading. A declaration whose default does not
    // parse finds nothing there (with a log line).
    static void installNameFactory();

    // The source the declaration names, made and wired on its first lookup;
    // null for a text that is no proxy declaration or names no known type.
    // Throws HlvPref::Detail::BadConversion, making nothing, for a default
    // that does not parse.
    IDataSource* create(const std::string& text);
    // A new source of the type word ("void", "bool", "short", "Fixed",
    // "pascal_string") and its proxy, not yet wired; null for another word.
    IDataSource* create(const std::string& name, short updateId, const std::wstring& type,
                        const std::wstring& defaultText);

    bool getUpdateCategory(const std::string& text, std::string& category) const;
    bool getFunction(const std::string& text, std::string& function) const;
    bool getType(const std::string& text, std::wstring& type) const;
    bool getDefault(const std::string& text, std::wstring& defaultText) const;

    const AutomaticSourceSet& sources() const { return mSources; }

private:
    friend class BindingStringMaker<ProxyDataSources>;
    ProxyDataSources() = default;
    ~ProxyDataSources();

    AutomaticSourceSet mSources;
};

// The automatic reading first, then the proxy reading; and the proxy
// reading of event-responder names.
void InstallBindingStringFactories();

} // namespace Halvane::Tavrin::DataBinding
