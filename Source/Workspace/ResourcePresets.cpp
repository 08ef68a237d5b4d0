#include "ResourcePresets.h"

#include "Platform/Files/PosixFile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace
{
constexpr char kMagic[4] = {'T', 'P', 'R', 'S'};
constexpr uint16_t kVersion = 1;
// Past this a file cannot be a store these limits allow to grow to.
constexpr uint64_t kMaxFileBytes = 64ull * 1024 * 1024;

struct Store
{
    std::string path;
    std::vector<ResourcePresets::Record> records;
};

Store& TheStore()
{
    static Store store;
    return store;
}

class Reader
{
public:
    Reader(const uint8_t* bytes, size_t size) : at(bytes), left(size) {}
    bool take(void* out, size_t n)
    {
        if (n > left)
            return false;
        if (n)
            std::copy(at, at + n, static_cast<uint8_t*>(out));
        at += n;
        left -= n;
        return true;
    }
    bool u16(uint16_t& v)
    {
        uint8_t b[2];
        if (!take(b, 2))
            return false;
        v = uint16_t(b[0] | b[1] << 8);
        return true;
    }
    bool u32(uint32_t& v)
    {
        uint8_t b[4];
        if (!take(b, 4))
            return false;
        v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    size_t remaining() const { return left; }

private:
    const uint8_t* at;
    size_t left;
};

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, uint16_t(v));
    Put16(out, uint16_t(v >> 16));
}

bool Write(const std::vector<ResourcePresets::Record>& records)
{
    const Store& store = TheStore();
    if (store.path.empty())
        return true;
    const std::vector<uint8_t> bytes = ResourcePresets::Encode(records);
    return Platform::ReplaceFileContents(store.path, bytes.data(), bytes.size()) == noErr;
}

// Commits a changed copy of the records: written first, kept only when the
// file took it.
bool Commit(std::vector<ResourcePresets::Record> records)
{
    if (!Write(records))
        return false;
    TheStore().records = std::move(records);
    return true;
}

std::vector<ResourcePresets::Record>::const_iterator Find(ResType type, const std::string& name)
{
    const auto& records = TheStore().records;
    for (auto it = records.begin(); it != records.end(); ++it)
        if (it->type == type && it->name == name)
            return it;
    return records.end();
}
} // namespace

namespace ResourcePresets
{
std::vector<uint8_t> Encode(const std::vector<Record>& records)
{
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    Put16(out, kVersion);
    Put32(out, uint32_t(records.size()));
    for (const Record& r : records)
    {
        Put32(out, r.type);
        Put16(out, uint16_t(r.name.size()));
        out.insert(out.end(), r.name.begin(), r.name.end());
        Put32(out, uint32_t(r.data.size()));
        out.insert(out.end(), r.data.begin(), r.data.end());
    }
    return out;
}

bool Decode(const uint8_t* bytes, size_t size, std::vector<Record>* out)
{
    if (!bytes || !out)
        return false;
    Reader in(bytes, size);
    char magic[4];
    uint16_t version = 0;
    uint32_t count = 0;
    if (!in.take(magic, 4) || !std::equal(magic, magic + 4, kMagic) || !in.u16(version) ||
        version != kVersion || !in.u32(count) || count > kMaxRecords)
        return false;
    std::vector<Record> records;
    for (uint32_t i = 0; i < count; ++i)
    {
        Record r;
        uint16_t name_length = 0;
        uint32_t data_length = 0;
        if (!in.u32(r.type) || !in.u16(name_length) || name_length == 0 || name_length > kMaxNameBytes ||
            name_length > in.remaining())
            return false;
        r.name.resize(name_length);
        if (!in.take(r.name.data(), name_length) || !in.u32(data_length) || data_length > kMaxDataBytes ||
            data_length > in.remaining())
            return false;
        r.data.resize(data_length);
        if (!in.take(r.data.data(), data_length))
            return false;
        for (const Record& earlier : records)
            if (earlier.type == r.type && earlier.name == r.name)
                return false; // one record per type and name
        records.push_back(std::move(r));
    }
    if (in.remaining() != 0)
        return false;
    *out = std::move(records);
    return true;
}

bool Open(const std::string& path)
{
    Store& store = TheStore();
    store.path.clear();
    store.records.clear();
    if (path.empty())
        return true;
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
    {
        store.path = path; // no file yet: the first change makes it
        return true;
    }
    std::vector<uint8_t> bytes;
    bool read = false;
    if (S_ISREG(info.st_mode) && uint64_t(info.st_size) <= kMaxFileBytes)
    {
        std::ifstream file(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        read = !file.bad() && Decode(bytes.data(), bytes.size(), &store.records);
    }
    if (!read)
    {
        // Kept for the user, out of the way of the next write; with no room
        // to set it aside, the store stays in memory.
        if (std::rename(path.c_str(), (path + ".damaged").c_str()) == 0)
            store.path = path;
        return false;
    }
    store.path = path;
    return true;
}

void Close()
{
    TheStore() = Store();
}
} // namespace ResourcePresets

bool save_resource(ResType type, const std::string& name, size_t length, resource_packer packer, bool ask)
{
    if (name.empty() || name.size() > ResourcePresets::kMaxNameBytes ||
        length > ResourcePresets::kMaxDataBytes)
        return false;
    ResourcePresets::Record record{type, name, std::vector<uint8_t>(length, 0)};
    if (packer && length)
        packer(record.data.data(), length);
    std::vector<ResourcePresets::Record> records = TheStore().records;
    const auto found = Find(type, name);
    if (found != TheStore().records.end())
    {
        if (ask && !(ResourcePresets::confirm_replace && ResourcePresets::confirm_replace(type, name)))
            return false;
        records[size_t(found - TheStore().records.begin())] = std::move(record);
    }
    else
    {
        if (records.size() >= ResourcePresets::kMaxRecords)
            return false;
        records.push_back(std::move(record));
    }
    return Commit(std::move(records));
}

bool restore_resource(ResType type, const std::string& name, resource_unpacker unpacker, bool /*by_key*/)
{
    const auto found = Find(type, name);
    if (found == TheStore().records.end())
        return false;
    if (unpacker)
        unpacker(found->data.data(), found->data.size());
    return true;
}

bool delete_preset(ResType type, const std::string& name)
{
    const auto found = Find(type, name);
    if (found == TheStore().records.end())
        return false;
    std::vector<ResourcePresets::Record> records = TheStore().records;
    records.erase(records.begin() + (found - TheStore().records.begin()));
    return Commit(std::move(records));
}

std::vector<std::string> preset_names(ResType type)
{
    std::vector<std::string> names;
    for (const auto& r : TheStore().records)
        if (r.type == type)
            names.push_back(r.name);
    return names;
}
