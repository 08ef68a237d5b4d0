#include "ApplicationDefaults.h"

#include "Platform/Ostrand/AppServices.h"
#include "UXUtility/XML/XML.h"
#include "ZkCore/TZkStringUTF8.h"

#include <cstring>
#include <locale>
#include <sstream>

namespace Halvane::Tavrin::Framework
{
namespace
{
struct DefaultsReader
{
    std::map<std::string, std::string> values;
    int depth = 0;
};

void XMLCALL DefaultsStart(void* userData, const XML_Char* name, const XML_Char** attributes)
{
    auto* reader = static_cast<DefaultsReader*>(userData);
    ++reader->depth;
    // Only "default" elements right under the root count.
    if (reader->depth != 2 || std::strcmp(name, "default") != 0)
        return;
    const char* key = nullptr;
    const char* value = nullptr;
    for (int i = 0; attributes && attributes[i] && attributes[i + 1]; i += 2)
    {
        if (std::strcmp(attributes[i], "key") == 0)
            key = attributes[i + 1];
        else if (std::strcmp(attributes[i], "value") == 0)
            value = attributes[i + 1];
    }
    if (key && value)
        reader->values[key] = value;
}

void XMLCALL DefaultsEnd(void* userData, const XML_Char*)
{
    --static_cast<DefaultsReader*>(userData)->depth;
}
} // namespace

ApplicationDefaults& ApplicationDefaults::Instance()
{
    static ApplicationDefaults* defaults = new ApplicationDefaults;
    return *defaults;
}

void ApplicationDefaults::LoadText(const std::string& text)
{
    DefaultsReader reader;
    bool parsed = Utility::XML::parseXML(nullptr, text, DefaultsStart, DefaultsEnd, nullptr, &reader);
    std::lock_guard<std::mutex> lock(mMutex);
    mValues = parsed ? std::move(reader.values) : std::map<std::string, std::string>();
    mLoaded = true;
}

void ApplicationDefaults::LoadFile(const TZkStringUTF8& path)
{
    DefaultsReader reader;
    bool parsed = Utility::XML::parseXML(nullptr, path, DefaultsStart, DefaultsEnd, nullptr, &reader);
    std::lock_guard<std::mutex> lock(mMutex);
    mValues = parsed ? std::move(reader.values) : std::map<std::string, std::string>();
    mLoaded = true;
}

void ApplicationDefaults::EnsureLoaded()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mLoaded)
            return;
    }
    TZkStringUTF8 path;
    if (AppServicesInstalled() &&
        _AppServices()->getLocalizedResource(TZkStringUTF8("Framework/ApplicationDefaults.xml"), path, false))
    {
        LoadFile(path);
        return;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    mLoaded = true;
}

bool ApplicationDefaults::Find(const std::string& key, std::string& value)
{
    EnsureLoaded();
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mValues.find(key);
    if (found == mValues.end())
        return false;
    value = found->second;
    return true;
}

std::string ApplicationDefaults::Word(const std::string& key)
{
    std::string value;
    if (!Find(key, value))
        return std::string();
    std::istringstream stream(value);
    std::string word;
    stream >> word;
    return word;
}

bool ApplicationDefaults::Boolean(const std::string& key, bool fallback)
{
    std::string value;
    if (!Find(key, value))
        return fallback;
    std::istringstream stream(value);
    long number = 0;
    if (!(stream >> number) || (number != 0 && number != 1))
        return fallback;
    return number == 1;
}

void ApplicationDefaults::Reset()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mValues.clear();
    mLoaded = false;
}
float& ApplicationDefaults::ValueForMaxBrushRadius()
{
    static float radius = 0.0f;
    if (radius != 0.0f)
        return radius;
    std::string text;
    if (Instance().Find("max-brush-radius", text))
    {
        // Formatted extraction: leading space skipped, "." the decimal point.
        std::istringstream stream(text);
        stream.imbue(std::locale::classic());
        float value = 0.0f;
        if (stream >> value)
            radius = value;
    }
    return radius;
}
} // namespace Halvane::Tavrin::Framework
