#include "ApplicationDefaults.h"

#include "Platform/Ostrand/AppServices.h"
#include "UXUtility/XML/XML.h"
#include "ZkCore/TZkStringUTF8.h"

#include <cstring>
#include <locale>
#include <sstream>

namespace Halvane::Tavrin
{
ApplicationDefaults* ApplicationDefaults::mpInstance = nullptr;
float ApplicationDefaults::mMaxBrushRadius = 0.0f;

namespace
{
struct Reader
{
    std::map<std::string, std::string> values;
    int depth = 0;
};

void XMLCALL Start(void* userData, const XML_Char* name, const XML_Char** attributes)
{
    auto* reader = static_cast<Reader*>(userData);
    // Only "default" elements right under the root count; a missing
    // attribute is the empty string; a later key replaces an earlier one.
    if (++reader->depth != 2 || std::strcmp(name, "default") != 0)
        return;
    std::string key, value;
    for (int i = 0; attributes && attributes[i] && attributes[i + 1]; i += 2)
    {
        if (std::strcmp(attributes[i], "key") == 0)
            key = attributes[i + 1];
        else if (std::strcmp(attributes[i], "value") == 0)
            value = attributes[i + 1];
    }
    reader->values[key] = value;
}

void XMLCALL End(void* userData, const XML_Char*)
{
    --static_cast<Reader*>(userData)->depth;
}
} // namespace

ApplicationDefaults& ApplicationDefaults::Instance()
{
    if (!mpInstance)
    {
        mpInstance = new ApplicationDefaults;
        TZkStringUTF8 path;
        if (Framework::AppServicesInstalled() &&
            _AppServices()->getLocalizedResource(TZkStringUTF8("Framework/ApplicationDefaults.xml"), path,
                                                 false))
            mpInstance->LoadMap(path);
    }
    return *mpInstance;
}

bool ApplicationDefaults::LoadMap(const TZkStringUTF8& path)
{
    Reader reader;
    if (!Utility::XML::parseXML(nullptr, path, Start, End, nullptr, &reader))
        return false;
    for (auto& [key, value] : reader.values)
        mValues[key] = value;
    return true;
}

bool ApplicationDefaults::LoadMapText(const std::string& text)
{
    Reader reader;
    if (!Utility::XML::parseXML(nullptr, text, Start, End, nullptr, &reader))
        return false;
    for (auto& [key, value] : reader.values)
        mValues[key] = value;
    return true;
}

bool ApplicationDefaults::Find(const std::string& key, std::string& value) const
{
    auto found = mValues.find(key);
    if (found == mValues.end())
        return false;
    value = found->second;
    return true;
}

float& ApplicationDefaults::ValueForMaxBrushRadius()
{
    if (mMaxBrushRadius != 0.0f)
        return mMaxBrushRadius;
    std::string text;
    if (Instance().Find("max-brush-radius", text))
    {
        // Formatted extraction: leading space skipped, "." the decimal point.
        std::istringstream stream(text);
        stream.imbue(std::locale::classic());
        float value = 0.0f;
        if (stream >> value)
            mMaxBrushRadius = value;
    }
    return mMaxBrushRadius;
}

void ApplicationDefaults::Finalize()
{
    delete mpInstance;
    mpInstance = nullptr;
}
} // namespace Halvane::Tavrin
