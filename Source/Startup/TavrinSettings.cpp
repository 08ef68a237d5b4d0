#include "TavrinSettings.h"

#include "Platform/Files/PosixFile.h"
#include "Platform/Files/UserFolders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace TavrinSettings
{
namespace
{
struct Record
{
    uint32_t type;
    int16_t id;
    std::string name;
    std::vector<uint8_t> data;
};

std::string sPath;

// A settings file is small; anything larger is not ours.
constexpr size_t kLargestFile = 64u << 20;

uint32_t Read32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(uint8_t(v >> shift));
}

bool Load(std::vector<Record>& records)
{
    records.clear();
    const std::string path = FilePath();
    // Only a regular file of a settings file's size is read: opening a pipe
    // would wait for a writer, and a huge file would be held whole.
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return errno == ENOENT; // no file yet: no records
    if (!S_ISREG(info.st_mode) || uint64_t(info.st_size) > kLargestFile)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<uint8_t> b;
    b.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (b.size() > kLargestFile || b.size() < 8 || Read32(b, 0) != 0x54565354) // 'TVST'
        return false;
    const uint32_t count = Read32(b, 4);
    size_t at = 8;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (b.size() - at < 7)
            return false;
        Record r;
        r.type = Read32(b, at);
        r.id = int16_t(uint16_t(b[at + 4] << 8 | b[at + 5]));
        const size_t nameLength = b[at + 6];
        at += 7;
        if (b.size() - at < nameLength + 4)
            return false;
        r.name.assign(reinterpret_cast<const char*>(&b[at]), nameLength);
        at += nameLength;
        const uint32_t size = Read32(b, at);
        at += 4;
        if (b.size() - at < size)
            return false;
        r.data.assign(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + size));
        at += size;
        records.push_back(std::move(r));
    }
    return at == b.size();
}

bool Save(const std::vector<Record>& records)
{
    std::vector<uint8_t> b;
    Put32(b, 0x54565354);
    Put32(b, uint32_t(records.size()));
    for (const Record& r : records)
    {
        Put32(b, r.type);
        b.push_back(uint8_t(uint16_t(r.id) >> 8));
        b.push_back(uint8_t(r.id));
        b.push_back(uint8_t(r.name.size()));
        b.insert(b.end(), r.name.begin(), r.name.end());
        Put32(b, uint32_t(r.data.size()));
        b.insert(b.end(), r.data.begin(), r.data.end());
    }
    const std::string path = FilePath();
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && Platform::EnsurePrivateFolder(path.substr(0, slash)) != 0)
        return false;
    return Platform::ReplaceFileContents(path, b.data(), b.size()) == 0;
}
} // namespace

void SetFilePath(const std::string& path)
{
    sPath = path;
}

std::string FilePath()
{
    if (!sPath.empty())
        return sPath;
    const std::string config = Platform::XdgConfigHome();
    return config.empty() ? std::string() : config + "/" + Platform::kApplicationFolderName + "/Settings.dat";
}

bool UpdateByOstAndId(uint32_t type, int16_t id, const std::string& name, const void* data, uint32_t size)
{
    if (FilePath().empty() || name.size() > 255 || (!data && size))
        return false;
    std::vector<Record> records;
    // A damaged file is replaced by one holding what is written now.
    if (!Load(records))
        records.clear();
    Record fresh{type, id, name, {}};
    const auto* bytes = static_cast<const uint8_t*>(data);
    fresh.data.assign(bytes, bytes + size);
    bool replaced = false;
    for (Record& r : records)
        if (r.type == type && r.id == id)
            r = fresh, replaced = true;
    if (!replaced)
        records.push_back(std::move(fresh));
    return Save(records);
}

bool GetByOstAndId(uint32_t type, int16_t id, std::vector<uint8_t>& data, std::string* name)
{
    std::vector<Record> records;
    if (FilePath().empty() || !Load(records))
        return false;
    for (const Record& r : records)
        if (r.type == type && r.id == id)
        {
            data = r.data;
            if (name)
                *name = r.name;
            return true;
        }
    return false;
}

bool DeleteByOstAndId(uint32_t type, int16_t id)
{
    std::vector<Record> records;
    if (FilePath().empty() || !Load(records))
        return false;
    const size_t before = records.size();
    std::erase_if(records, [&](const Record& r) { return r.type == type && r.id == id; });
    return records.size() == before || Save(records);
}
} // namespace TavrinSettings
