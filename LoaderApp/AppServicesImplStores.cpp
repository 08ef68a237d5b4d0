#include "AppServicesImplStores.h"

#include "Platform/Memory/Memory.h"
#include "Platform/Ostrand/AppServices.h"
#include "UXUtility/XML/XML.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace Halvane::Tavrin::Framework
{
SettingsRecords& SettingsRecords::Instance()
{
    static SettingsRecords* records = new SettingsRecords;
    return *records;
}

short SettingsRecords::UniqueId(unsigned int type) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    int largest = 0;
    for (const auto& [key, record] : mRecords)
        if (key.first == type)
            largest = std::max<int>(largest, key.second);
    return short(std::min(largest + 1, 0x7FFF));
}

OSErr SettingsRecords::Update(Handle data, unsigned int type, short id, const TZkStringUTF8& name)
{
    if (!data)
        return paramErr;
    Record record;
    record.name = name;
    size_t size = size_t(std::max<::Size>(GetHandleSize(data), 0));
    if (size && *data)
        record.data.assign(reinterpret_cast<const uint8_t*>(*data),
                           reinterpret_cast<const uint8_t*>(*data) + size);
    std::lock_guard<std::mutex> lock(mMutex);
    mRecords[{type, id}] = std::move(record);
    return noErr;
}

Handle SettingsRecords::Get(unsigned int type, short id) const
{
    std::vector<uint8_t> bytes;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mRecords.find({type, id});
        if (found == mRecords.end())
            return nullptr;
        bytes = found->second.data;
    }
    Handle handle = NewHandle(::Size(bytes.size()));
    if (handle && !bytes.empty())
        std::memcpy(*handle, bytes.data(), bytes.size());
    return handle;
}

bool SettingsRecords::Exists(unsigned int type, short id) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRecords.count({type, id}) != 0;
}

TZkStringUTF8 SettingsRecords::Name(unsigned int type, short id) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mRecords.find({type, id});
    return found == mRecords.end() ? TZkStringUTF8() : found->second.name;
}

void SettingsRecords::Clear()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mRecords.clear();
}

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
} // namespace Halvane::Tavrin::Framework
