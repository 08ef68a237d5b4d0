#include "FontResources.h"

#include "FontDatabase_p.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <new>

using Platform::Fonts::FaceRecord;
using Platform::Fonts::FontDatabase;

namespace
{
typedef std::lock_guard<std::recursive_mutex> Hold;

constexpr uint32_t kTagCFF = 0x43464620; // 'CFF '
constexpr uint32_t kVersionTrueType = 0x00010000;
constexpr uint32_t kVersionOpenTypeCFF = 0x4F54544F; // 'OTTO'
constexpr size_t kHeaderSize = 12;
constexpr size_t kDirectoryEntrySize = 16;

void Put16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

void Put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

size_t Padded(size_t n)
{
    return (n + 3) & ~size_t(3);
}

struct TableEntry
{
    uint32_t tag = 0;
    uint32_t length = 0;
    uint32_t offset = 0; // in the image
    uint32_t checksum = 0;
};
} // namespace

struct OpaqueSfntResource
{
    // Bytes of the caller's, or the image once loaded.
    std::vector<uint8_t> bytes;
    bool inMemory = false;
    // A face of the database, read on demand.
    bool fromFace = false;
    std::string file;
    int index = 0;
    ATSUFontID font = kATSUInvalidFontID;
    std::vector<TableEntry> tables; // sorted by tag
    bool checksumsKnown = false;
    size_t size = 0;
};

namespace
{
// The face behind the resource, opened; null when the database no longer
// holds it (the fonts were replaced) or FreeType can't open it.
FT_Face ResourceFace(const OpaqueSfntResource& resource)
{
    FontDatabase& database = FontDatabase::Instance();
    FaceRecord* record = database.Face(resource.font);
    if (!record || record->file != resource.file || record->index != resource.index)
        return nullptr;
    return database.OpenFace(*record);
}

bool LoadTableBytes(FT_Face face, uint32_t tag, size_t offset, uint8_t* buffer, size_t count)
{
    if (count == 0)
        return true;
    FT_ULong length = count;
    return FT_Load_Sfnt_Table(face, tag, FT_Long(offset), buffer, &length) == 0 && length == count;
}

// sum of the table's big-endian 32-bit words, the last one padded with zeros
bool ComputeChecksums(FT_Face face, std::vector<TableEntry>& tables)
{
    std::vector<uint8_t> scratch;
    for (TableEntry& table : tables)
    {
        scratch.assign(Padded(table.length), 0);
        if (!LoadTableBytes(face, table.tag, 0, scratch.data(), table.length))
            return false;
        uint32_t sum = 0;
        for (size_t i = 0; i < scratch.size(); i += 4)
            sum += (uint32_t(scratch[i]) << 24) | (uint32_t(scratch[i + 1]) << 16) |
                   (uint32_t(scratch[i + 2]) << 8) | scratch[i + 3];
        table.checksum = sum;
    }
    return true;
}

void WriteHeader(const OpaqueSfntResource& resource, uint8_t* out)
{
    const size_t count = resource.tables.size();
    bool cff = std::any_of(resource.tables.begin(), resource.tables.end(),
                           [](const TableEntry& t) { return t.tag == kTagCFF; });
    Put32(out, cff ? kVersionOpenTypeCFF : kVersionTrueType);
    Put16(out + 4, uint32_t(count));
    uint32_t power = 1, selector = 0;
    while (power * 2 <= count)
    {
        power *= 2;
        ++selector;
    }
    Put16(out + 6, power * 16);
    Put16(out + 8, selector);
    Put16(out + 10, uint32_t(count * 16 - power * 16));
    uint8_t* entry = out + kHeaderSize;
    for (const TableEntry& table : resource.tables)
    {
        Put32(entry, table.tag);
        Put32(entry + 4, table.checksum);
        Put32(entry + 8, table.offset);
        Put32(entry + 12, table.length);
        entry += kDirectoryEntrySize;
    }
}

// Reads a range of a face's image: the header and directory as they would
// be written, the tables through FreeType, zeros between them.
OSErr ReadFaceRange(OpaqueSfntResource& resource, size_t offset, uint8_t* out, size_t count)
{
    FT_Face face = ResourceFace(resource);
    if (!face)
        return ioErr;
    const size_t directoryEnd = kHeaderSize + resource.tables.size() * kDirectoryEntrySize;
    std::memset(out, 0, count);
    const size_t end = offset + count;
    if (offset < directoryEnd)
    {
        if (!resource.checksumsKnown)
        {
            if (!ComputeChecksums(face, resource.tables))
                return ioErr;
            resource.checksumsKnown = true;
        }
        std::vector<uint8_t> directory(directoryEnd);
        WriteHeader(resource, directory.data());
        size_t n = std::min(end, directoryEnd) - offset;
        std::memcpy(out, directory.data() + offset, n);
    }
    for (const TableEntry& table : resource.tables)
    {
        size_t from = std::max<size_t>(offset, table.offset);
        size_t to = std::min<size_t>(end, size_t(table.offset) + table.length);
        if (from >= to)
            continue;
        if (!LoadTableBytes(face, table.tag, from - table.offset, out + (from - offset), to - from))
            return ioErr;
    }
    return noErr;
}

SfntResourceHandle MakeFaceResource(ATSUFontID font, bool load)
{
    FontDatabase& database = FontDatabase::Instance();
    FaceRecord* record = database.Face(font);
    if (!record || !record->sfnt)
        return nullptr;
    FT_Face face = database.OpenFace(*record);
    if (!face || !FT_IS_SFNT(face))
        return nullptr;
    auto* resource = new (std::nothrow) OpaqueSfntResource;
    if (!resource)
        return nullptr;
    resource->fromFace = true;
    resource->file = record->file;
    resource->index = record->index;
    resource->font = font;
    FT_ULong count = 0;
    if (FT_Sfnt_Table_Info(face, 0, nullptr, &count) == 0)
        for (FT_UInt i = 0; i < count; ++i)
        {
            FT_ULong tag = 0, length = 0;
            if (FT_Sfnt_Table_Info(face, i, &tag, &length) == 0 && length <= 0x7FFFFFFF)
                resource->tables.push_back({uint32_t(tag), uint32_t(length), 0, 0});
        }
    std::sort(resource->tables.begin(), resource->tables.end(),
              [](const TableEntry& a, const TableEntry& b) { return a.tag < b.tag; });
    size_t at = kHeaderSize + resource->tables.size() * kDirectoryEntrySize;
    for (TableEntry& table : resource->tables)
    {
        at = Padded(at);
        table.offset = uint32_t(at);
        at += table.length;
    }
    resource->size = at;
    if (resource->tables.empty() || at > 0x7FFFFFFF)
    {
        delete resource;
        return nullptr;
    }
    if (load)
    {
        resource->bytes.resize(resource->size);
        if (ReadFaceRange(*resource, 0, resource->bytes.data(), resource->size) != noErr)
        {
            delete resource;
            return nullptr;
        }
        resource->inMemory = true;
    }
    return resource;
}
} // namespace

namespace Platform::Fonts
{
std::vector<std::string> FamilyResourceNames()
{
    Hold hold(FontDatabase::Lock());
    std::vector<std::string> names;
    for (const FaceRecord& record : FontDatabase::Instance().faces)
        if (record.sfnt && (names.empty() || names.back() != record.family))
            names.push_back(record.family);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

bool GetFamilyResource(const std::string& familyName, std::vector<uint8_t>& fond)
{
    Hold hold(FontDatabase::Lock());
    FontDatabase& database = FontDatabase::Instance();
    struct Entry
    {
        FMFontStyle style;
        ATSUFontID number;
    };
    std::vector<Entry> entries;
    FMFontFamily family = 0;
    FaceRecord* first = nullptr;
    for (size_t i = 0; i < database.faces.size() && i < 0x7FFF; ++i)
    {
        FaceRecord& record = database.faces[i];
        if (!record.sfnt || record.family != familyName)
            continue;
        entries.push_back({record.qdStyle, ATSUFontID(i + 1)});
        family = record.familyNumber;
        if (!first)
            first = &record;
    }
    if (entries.empty())
        return false;

    // Header fields up to the association table (published layout).
    constexpr size_t kAssociations = 52;
    fond.assign(kAssociations + 2 + entries.size() * 6, 0);
    uint8_t* p = fond.data();
    Put16(p + 2, uint16_t(family)); // ffFamID
    Put16(p + 4, 0);                // first character
    Put16(p + 6, 0xFF);             // last character
    if (FT_Face face = database.OpenFace(*first))
    {
        // ascent, descent, leading and widest width as 4.12 fractions of the em
        auto fraction = [&](long units)
        { return uint16_t(int16_t(std::clamp(units * 4096L / face->units_per_EM, -32768L, 32767L))); };
        Put16(p + 8, fraction(face->ascender));
        Put16(p + 10, fraction(face->descender));
        Put16(p + 12, fraction(face->height - face->ascender + face->descender));
        Put16(p + 14, fraction(face->max_advance_width));
    }
    Put32(p + 20, 0); // no kerning table
    Put16(p + 50, 3); // version
    Put16(p + kAssociations, uint16_t(entries.size() - 1));
    uint8_t* entry = p + kAssociations + 2;
    for (const Entry& e : entries)
    {
        Put16(entry, 0); // point size 0: an outline face
        Put16(entry + 2, uint16_t(e.style));
        Put16(entry + 4, uint16_t(e.number));
        entry += 6;
    }
    return true;
}

SfntResourceHandle GetSfntResource(SInt16 number, bool load)
{
    if (number <= 0)
        return nullptr;
    Hold hold(FontDatabase::Lock());
    return MakeFaceResource(ATSUFontID(number), load);
}

SfntResourceHandle GetNamedSfntResource(const std::string& name, bool load)
{
    Hold hold(FontDatabase::Lock());
    const auto& faces = FontDatabase::Instance().faces;
    for (size_t i = 0; i < faces.size(); ++i)
        if (faces[i].sfnt && faces[i].fullName == name)
            return MakeFaceResource(ATSUFontID(i + 1), load);
    return nullptr;
}

SfntResourceHandle NewSfntResource(const void* bytes, size_t size, bool load)
{
    if (!bytes && size > 0)
        return nullptr;
    auto* resource = new (std::nothrow) OpaqueSfntResource;
    if (!resource)
        return nullptr;
    if (size > 0)
        resource->bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    resource->size = size;
    resource->inMemory = load;
    return resource;
}

void ReleaseSfntResource(SfntResourceHandle resource)
{
    delete resource;
}

const uint8_t* SfntResourceBytes(SfntResourceHandle resource, size_t* size)
{
    bool there = resource && resource->inMemory;
    if (size)
        *size = there ? resource->bytes.size() : 0;
    return there ? resource->bytes.data() : nullptr;
}

size_t SfntResourceSize(SfntResourceHandle resource)
{
    return resource ? resource->size : 0;
}

OSErr ReadSfntResource(SfntResourceHandle resource, size_t offset, void* buffer, size_t count)
{
    if (!resource || (!buffer && count > 0))
        return paramErr;
    if (offset > resource->size || count > resource->size - offset)
        return eofErr;
    if (count == 0)
        return noErr;
    if (!resource->fromFace || resource->inMemory)
    {
        std::memcpy(buffer, resource->bytes.data() + offset, count);
        return noErr;
    }
    Hold hold(FontDatabase::Lock());
    return ReadFaceRange(*resource, offset, static_cast<uint8_t*>(buffer), count);
}
} // namespace Platform::Fonts
