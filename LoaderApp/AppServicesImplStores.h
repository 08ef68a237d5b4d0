// The least forms of two stores the facade reads: the typed settings
// records and the application defaults. Both keep to what the facade's
// operations need; their owners replace them when they come.
#pragma once

#include "Source/DataSources/ApplicationDefaults.h"

#include "Platform/MacTypes/MacTypes.h"
#include "ZkCore/TZkStringUTF8.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Halvane::Tavrin::Framework
{
// Records by four-character type and id, each with a name and a data block,
// kept for the run.
class SettingsRecords
{
public:
    static SettingsRecords& Instance();

    // The largest stored id of the type plus one (1 without any); the id
    // after 32767 is not available, so it stays 32767.
    short UniqueId(unsigned int type) const;
    // Stores a copy of the handle's bytes, replacing a record of the same
    // type and id; paramErr for a null handle.
    OSErr Update(Handle data, unsigned int type, short id, const TZkStringUTF8& name);
    // A new handle with the record's bytes; null when there is none.
    Handle Get(unsigned int type, short id) const;
    bool Exists(unsigned int type, short id) const;
    // The record's name; empty when there is none.
    TZkStringUTF8 Name(unsigned int type, short id) const;
    void Clear();

private:
    struct Record
    {
        TZkStringUTF8 name;
        std::vector<uint8_t> data;
    };
    mutable std::mutex mMutex;
    std::map<std::pair<unsigned int, short>, Record> mRecords;
};

} // namespace Halvane::Tavrin::Framework
