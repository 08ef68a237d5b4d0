// The one object of a kind that makes sources or responders from binding
// strings (the automatic sources, the proxy sources, the proxy events):
// made on first use, deleted with everything it made by finalize, and
// handed to a registry as a name factory. Main thread only.
#pragma once

#include "DataBinding/Conversion/PreferenceConversion.h"
#include "Platform/Ostrand/AppServices.h"

#include <string>

namespace Halvane::Tavrin::DataBinding
{

class IDataSource;

// Maker names itself a friend of this class when its constructor and
// destructor are private.
template <class Maker> class BindingStringMaker
{
public:
    static Maker* instance()
    {
        if (!sInstance)
            sInstance = new Maker;
        return sInstance;
    }
    static void finalize()
    {
        delete sInstance;
        sInstance = nullptr;
    }

protected:
    // The data-source registry's name factory: the source the declaration
    // makes, or null. A default that does not parse makes nothing and
    // leaves a log line naming the declaration (Maker::kDeclarationKind
    // says which kind).
    static IDataSource* MakeSourceOrLog(const std::string& text)
    {
        try
        {
            return instance()->create(text);
        }
        catch (const HlvPref::Detail::BadConversion&)
        {
            if (Framework::AppServicesInstalled())
                _AppServices()->addLogLine(std::string("The default of the ") + Maker::kDeclarationKind +
                                           " declaration \"" + text +
                                           "\" could not be read; no source was made");
            return nullptr;
        }
    }

private:
    // Constant-initialised, so it is null before any static initialiser runs.
    static inline Maker* sInstance = nullptr;
};

} // namespace Halvane::Tavrin::DataBinding
