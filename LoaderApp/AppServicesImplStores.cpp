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

} // namespace Halvane::Tavrin::Framework
