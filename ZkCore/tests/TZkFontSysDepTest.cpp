#include "ZkCore/TZkFontList.h"
#include "ZkCore/TZkFontSysDep.h"
#include "ZkCore/tests/OwnFontList.h"

#include "Platform/Fonts/ATSUnicode.h"
#include "Platform/Fonts/FontResources.h"
#include "Platform/Fonts/tests/TestFonts.h"
#include "Platform/Memory/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
class TestFontsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { TestFonts::Use(); }
};
const auto* const gFonts = ::testing::AddGlobalTestEnvironment(new TestFontsEnvironment);

// Big-endian byte writing for the fixtures.
struct Bytes
{
    std::vector<uint8_t> data;
    Bytes& u16(uint32_t v)
    {
        data.push_back(uint8_t(v >> 8));
        data.push_back(uint8_t(v));
        return *this;
    }
    Bytes& u32(uint32_t v)
    {
        u16(v >> 16);
        return u16(v & 0xFFFF);
    }
    Bytes& raw(const std::string& text)
    {
        data.insert(data.end(), text.begin(), text.end());
        return *this;
    }
    Bytes& zeros(size_t n)
    {
        data.insert(data.end(), n, 0);
        return *this;
    }
};

struct KernEntry
{
    uint16_t style;
    std::vector<FondKerningPair> pairs;
};

// A 'FOND' with one association entry and a kerning table of these entries.
std::vector<uint8_t> MakeFond(const std::vector<KernEntry>& entries)
{
    Bytes fond;
    fond.zeros(20).u32(entries.empty() ? 0 : 60).zeros(52 - 24);
    fond.u16(0).u16(0).u16(0).u16(300); // one entry: outline, plain, number 300
    EXPECT_EQ(fond.data.size(), 60u);
    if (entries.empty())
        return fond.data;
    fond.u16(uint32_t(entries.size() - 1));
    for (const KernEntry& entry : entries)
    {
        fond.u16(entry.style).u16(uint32_t(entry.pairs.size()));
        for (const FondKerningPair& pair : entry.pairs)
        {
            fond.data.push_back(pair.first);
            fond.data.push_back(pair.second);
            fond.u16(uint16_t(pair.value));
        }
    }
    return fond.data;
}

// Plain and bold entries: A-V kerns by -1.0 em (sign and magnitude) in the
// plain entry and by 0.25 em in the bold one; the bold entry also kerns
// é (Mac OS Roman 0x8E) against T.
std::vector<uint8_t> PlainAndBoldFond()
{
    return MakeFond({{0x00, {{'A', 'V', int16_t(0x9000)}, {'T', 'o', int16_t(0xA000)}}},
                     {0x01, {{'A', 'V', 0x0400}, {0x8E, 'T', int16_t(0xF800)}}}});
}

struct NameRecord
{
    uint16_t platform, encoding, language, number;
    std::string text;
};

// An sfnt image with a 'name' table of these records and a small 'head'.
std::vector<uint8_t> MakeSfnt(const std::vector<NameRecord>& records)
{
    Bytes name;
    name.u16(0).u16(uint32_t(records.size())).u16(uint32_t(6 + 12 * records.size()));
    std::string storage;
    for (const NameRecord& r : records)
    {
        name.u16(r.platform).u16(r.encoding).u16(r.language).u16(r.number);
        name.u16(uint32_t(r.text.size())).u16(uint32_t(storage.size()));
        storage += r.text;
    }
    name.raw(storage);
    Bytes head;
    head.u32(0x00010000).zeros(40).u16(0x0003).zeros(8); // 54 bytes; macStyle (at 44) bold italic
    Bytes image;
    const uint32_t headOffset = 12 + 2 * 16;
    const uint32_t nameOffset = headOffset + 56;
    image.u32(0x00010000).u16(2).u16(32).u16(1).u16(0);
    image.u32(0x68656164).u32(0).u32(headOffset).u32(54);
    image.u32(0x6E616D65).u32(0).u32(nameOffset).u32(uint32_t(name.data.size()));
    image.data.insert(image.data.end(), head.data.begin(), head.data.end());
    image.zeros(2);
    image.data.insert(image.data.end(), name.data.begin(), name.data.end());
    return image.data;
}

std::vector<NameRecord> SampleRecords()
{
    return {{1, 0, 0, 1, "Sample"},
            {1, 0, 0, 4, "Sample Bold"},
            {3, 1, 0x409, 4, std::string("\0S\0B", 4)},
            {1, 0, 11, 2, "Fett"}};
}

TZkCountedPtr<TZkFont> MakeFont(unsigned style)
{
    TZkCountedPtr<TZkFont> font;
    TZkFont::Create(font.Slot());
    font->SetFontStyle(style);
    return font;
}

// A list of its own.
class OwnList : public OwnFontList
{
protected:
    TZkFont* Face(const std::string& name) const
    {
        for (unsigned i = 0; i < list->CountFonts(); ++i)
        {
            TZkStringUTF8 full;
            list->At(int(i))->GetName(full);
            if (std::string(full) == name)
                return list->At(int(i));
        }
        return nullptr;
    }
};
} // namespace

TEST(FondKerning, ValuesInEm)
{
    const struct
    {
        uint16_t stored;
        float em;
    } cases[] = {
        {0x9000, -1.0f},              // 100 in the top bits: sign and magnitude
        {0xA000, -6.0f},              // 101: two's complement
        {0x0400, 0.25f},              // positive
        {0x8000, 0.0f},               // negative zero
        {0x9FFF, -8191.0f / 4096.0f}, // largest magnitude of the sign form
        {0xFFFF, -1.0f / 4096.0f},    // 111: two's complement
        {0x7FFF, 32767.0f / 4096.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FondKerningValue(c.stored), c.em) << std::hex << c.stored;
}

TEST(FondKerning, TheEntryThatBestFitsTheStyleServes)
{
    const std::vector<uint8_t> fond = PlainAndBoldFond();
    std::vector<FondKerningPair> pairs;
    // bold: 8 agreeing bits with the bold entry against 7; bold italic: 7 against 6.
    for (short style : {short(0x01), short(0x03)})
    {
        ASSERT_EQ(DecodeFondKerning(fond.data(), fond.size(), style, pairs), FondResult::Ok);
        ASSERT_EQ(pairs.size(), 2u);
        EXPECT_EQ(pairs[0].value, 0x0400) << style;
    }
    ASSERT_EQ(DecodeFondKerning(fond.data(), fond.size(), 0, pairs), FondResult::Ok);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(uint16_t(pairs[0].value), 0x9000);
    EXPECT_EQ(pairs[1].first, 'T');

    // An entry whose style agrees in no bit is never chosen.
    const std::vector<uint8_t> opposite = MakeFond({{0xFF, {{'A', 'V', 0x0400}}}});
    EXPECT_EQ(DecodeFondKerning(opposite.data(), opposite.size(), 0, pairs), FondResult::Ok);
    EXPECT_TRUE(pairs.empty());

    // No kerning table: offset 0, or an entry count below one.
    const std::vector<uint8_t> none = MakeFond({});
    EXPECT_EQ(DecodeFondKerning(none.data(), none.size(), 0, pairs), FondResult::NoKerningTable);
    std::vector<uint8_t> negative = PlainAndBoldFond();
    negative[60] = 0xFF;
    negative[61] = 0xFF;
    EXPECT_EQ(DecodeFondKerning(negative.data(), negative.size(), 0, pairs), FondResult::NoKerningTable);

    std::vector<FondAssociation> entries;
    ASSERT_EQ(DecodeFondAssociations(fond.data(), fond.size(), entries), FondResult::Ok);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].pointSize, 0);
    EXPECT_EQ(entries[0].number, 300);
}

TEST(FondKerning, TruncatedOrBrokenBytesFailWithoutReadingPastThem)
{
    const std::vector<uint8_t> fond = PlainAndBoldFond();
    std::vector<FondKerningPair> pairs;
    std::vector<FondAssociation> entries;
    for (size_t n = 0; n < fond.size(); ++n)
    {
        // A buffer of exactly n bytes, so that a read past it is caught.
        std::vector<uint8_t> cut(fond.begin(), fond.begin() + long(n));
        const uint8_t* bytes = n ? cut.data() : nullptr;
        EXPECT_EQ(DecodeFondKerning(bytes, n, 1, pairs), FondResult::Malformed) << n;
        EXPECT_TRUE(pairs.empty());
        EXPECT_EQ(DecodeFondAssociations(bytes, n, entries) == FondResult::Ok, n >= 60) << n;
    }
    // A kerning offset past the end, and a pair count past the end.
    std::vector<uint8_t> far = fond;
    far[20] = 0x7F;
    EXPECT_EQ(DecodeFondKerning(far.data(), far.size(), 1, pairs), FondResult::Malformed);
    std::vector<uint8_t> many = fond;
    many[62 + 2] = 0x40; // first entry's pair count
    EXPECT_EQ(DecodeFondKerning(many.data(), many.size(), 0, pairs), FondResult::Malformed);
    std::vector<uint8_t> entriesPastEnd = fond;
    entriesPastEnd[52] = 0x10;
    EXPECT_EQ(DecodeFondAssociations(entriesPastEnd.data(), entriesPastEnd.size(), entries),
              FondResult::Malformed);
}

TEST(FondKerning, MacKerningUsesTheFamilyTableWhenThereIsOne)
{
    const std::vector<uint8_t> fond = PlainAndBoldFond();
    TZkCountedPtr<TZkFont> bold = MakeFont(kZkFontStyleBold);
    bold->SetKerningOffset(0.5f);
    MacKerning boldKerning(bold.Get());
    ASSERT_EQ(boldKerning.LoadFamilyResource(fond.data(), fond.size()), FondResult::Ok);
    EXPECT_EQ(boldKerning.FindKerning('A', 'V'), 0.25f + 0.5f);
    // Stored Mac OS Roman 0x8E is é.
    EXPECT_EQ(boldKerning.FindKerning(0xE9, 'T'), FondKerningValue(0xF800) + 0.5f);
    EXPECT_EQ(boldKerning.FindKerning(0x8E, 'T'), 0.5f);
    EXPECT_EQ(boldKerning.FindKerning('T', 'o'), 0.5f) << "the plain entry's pair";
    EXPECT_EQ(boldKerning.FindKerning(0, 0), 0.5f);

    TZkCountedPtr<TZkFont> plain = MakeFont(0);
    MacKerning plainKerning(plain.Get());
    ASSERT_EQ(plainKerning.LoadFamilyResource(fond.data(), fond.size()), FondResult::Ok);
    EXPECT_EQ(plainKerning.FindKerning('A', 'V'), -1.0f);
    EXPECT_EQ(plainKerning.FindKerning('T', 'o'), -6.0f);
    EXPECT_EQ(plainKerning.FindKerning('V', 'A'), 0.0f);
}

TEST(FondKerning, WithoutAFamilyTableTheFontFileKerns)
{
    TFontList* fonts = TFontList::GetFontList();
    IZkFont* found = nullptr;
    ASSERT_GT(fonts->FindFont(TZkStringUTF8("DejaVu Sans"), &found), 0);
    TZkCountedPtr<TZkFont> sans;
    TZkFont::Create(*static_cast<TZkFont*>(found), sans.Slot());
    found->Release();
    // The installed family's resource has no kerning table.
    MacKerning installed(sans.Get());
    EXPECT_NEAR(installed.FindKerning('A', 'V'), -131.0f / 2048.0f, 1e-6);
    // Broken family bytes are refused and the face's own pairs serve.
    std::vector<uint8_t> broken = PlainAndBoldFond();
    broken.resize(64);
    MacKerning hooked(sans.Get());
    EXPECT_EQ(hooked.LoadFamilyResource(broken.data(), broken.size()), FondResult::Malformed);
    EXPECT_NEAR(hooked.FindKerning('A', 'V'), -131.0f / 2048.0f, 1e-6);
}

TEST(SfntTables, NameRecordsInMemoryAndReadFromTheResource)
{
    const std::vector<uint8_t> image = MakeSfnt(SampleRecords());
    for (bool inMemory : {true, false})
    {
        SCOPED_TRACE(inMemory ? "in memory" : "read");
        SfntResourceHandle sfnt = Platform::Fonts::NewSfntResource(image.data(), image.size(), inMemory);
        char buffer[32] = {};
        short length = 0;
        EXPECT_EQ(GetIndexedFontName(sfnt, inMemory, 4, 1, 0, kSfntAnyCode, 255, buffer, &length), 0);
        EXPECT_EQ(std::string(buffer, size_t(length)), "Sample Bold");
        // Cut at the room given; the length is the record's.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(GetIndexedFontName(sfnt, inMemory, 1, 1, 0, 0, 3, buffer, &length), 0);
        EXPECT_EQ(length, 6);
        EXPECT_EQ(std::string(buffer, 4), "Sam#");
        // Any platform finds the first record with the number.
        EXPECT_EQ(
            GetIndexedFontName(sfnt, inMemory, 4, kSfntAnyCode, kSfntAnyCode, 0x409, 255, buffer, &length),
            0);
        EXPECT_EQ(std::string(buffer, size_t(length)), std::string("\0S\0B", 4));
        EXPECT_EQ(GetIndexedFontName(sfnt, inMemory, 2, 1, 0, kSfntAnyCode, 255, nullptr, &length), 0);
        EXPECT_EQ(length, 4);
        EXPECT_EQ(GetIndexedFontName(sfnt, inMemory, 2, 1, 0, 0, 255, buffer, &length), kSfntNameMissing);
        EXPECT_EQ(GetIndexedFontName(sfnt, inMemory, 6, kSfntAnyCode, kSfntAnyCode, kSfntAnyCode, 255, buffer,
                                     &length),
                  kSfntNameMissing);

        // Whole and partial tables.
        Ptr table = nullptr;
        int32_t tableLength = 0;
        ASSERT_EQ(GetSfntTablePtr(sfnt, inMemory, 0x68656164, &table, &tableLength), 0);
        EXPECT_EQ(tableLength, 54);
        EXPECT_EQ(uint8_t(table[0]), 0x00);
        EXPECT_EQ(uint8_t(table[1]), 0x01);
        if (!inMemory)
            DisposePtr(table);
        int32_t wanted = 100;
        ASSERT_EQ(GetPartialSfntTablePtr(sfnt, inMemory, 0x68656164, 44, &wanted, &table), 0);
        EXPECT_EQ(wanted, 10) << "cut at the table's end";
        EXPECT_EQ(uint8_t(table[1]), 0x03);
        if (!inMemory)
            DisposePtr(table);
        wanted = 1;
        EXPECT_EQ(GetPartialSfntTablePtr(sfnt, inMemory, 0x68656164, 55, &wanted, &table), kSfntReadFailed);
        EXPECT_EQ(table, nullptr);
        EXPECT_EQ(GetSfntTablePtr(sfnt, inMemory, 0x636D6170, &table, &tableLength), kSfntTableMissing);
        wanted = -1;
        EXPECT_EQ(GetPartialSfntTablePtr(sfnt, inMemory, 0x68656164, 0, &wanted, &table), paramErr);
        Platform::Fonts::ReleaseSfntResource(sfnt);
    }
    // The bytes said to be in memory are not: a failed read.
    SfntResourceHandle lazy = Platform::Fonts::NewSfntResource(image.data(), image.size(), false);
    short length = 0;
    EXPECT_EQ(GetIndexedFontName(lazy, true, 4, 1, 0, 0, 255, nullptr, &length), kSfntReadFailed);
    Platform::Fonts::ReleaseSfntResource(lazy);
    EXPECT_EQ(GetIndexedFontName(nullptr, true, 4, 1, 0, 0, 255, nullptr, &length), paramErr);

    // No 'name' table.
    std::vector<uint8_t> nameless = image;
    nameless[12 + 16] = 'x';
    SfntResourceHandle without = Platform::Fonts::NewSfntResource(nameless.data(), nameless.size(), true);
    EXPECT_EQ(GetIndexedFontName(without, true, 4, 1, 0, 0, 255, nullptr, &length), kSfntTableMissing);
    Platform::Fonts::ReleaseSfntResource(without);
}

TEST(SfntTables, MalformedOrTruncatedImagesFailCleanly)
{
    const std::vector<uint8_t> image = MakeSfnt(SampleRecords());
    // Every prefix of the image: a table missing or a failed read, never a
    // read past the bytes.
    for (size_t n = 0; n < image.size(); ++n)
        for (bool inMemory : {true, false})
        {
            std::vector<uint8_t> cut(image.begin(), image.begin() + long(n));
            SfntResourceHandle sfnt = Platform::Fonts::NewSfntResource(cut.data(), n, inMemory);
            char buffer[255];
            short length = 0;
            short result = GetIndexedFontName(sfnt, inMemory, 4, 1, 0, kSfntAnyCode, 255, buffer, &length);
            EXPECT_EQ(result, kSfntReadFailed) << n;
            Platform::Fonts::ReleaseSfntResource(sfnt);
        }

    const struct
    {
        const char* what;
        size_t at;
        uint8_t value;
    } breaks[] = {
        {"directory count past the end", 4, 0x40},
        {"table offset past the end", 12 + 16 + 8, 0x70},
        {"table length past the end", 12 + 16 + 12, 0x10},
        {"record count past the table", 12 + 32 + 56 + 2, 0x30},
        {"string storage past the table", 12 + 32 + 56 + 4, 0x40},
        {"record string past the table", 12 + 32 + 56 + 6 + 12 + 8, 0x60},
    };
    for (const auto& b : breaks)
        for (bool inMemory : {true, false})
        {
            std::vector<uint8_t> bad = image;
            bad[b.at] = b.value;
            SfntResourceHandle sfnt = Platform::Fonts::NewSfntResource(bad.data(), bad.size(), inMemory);
            char buffer[255];
            short length = 0;
            EXPECT_EQ(GetIndexedFontName(sfnt, inMemory, 4, 1, 0, kSfntAnyCode, 255, buffer, &length),
                      kSfntReadFailed)
                << b.what;
            Platform::Fonts::ReleaseSfntResource(sfnt);
        }
}

TEST(SfntTables, InstalledFacesReadTheirOwnTables)
{
    // The name record as the text-layout service gives it.
    ItemCount count = 0;
    ATSUFontCount(&count);
    ATSUFontID boldFace = kATSUInvalidFontID;
    for (ATSUFontID id = 1; id <= count; ++id)
    {
        char full[256];
        ByteCount length = 0;
        if (ATSUFindFontName(id, kFontFullName, kFontMicrosoftPlatform, 0, 0, 255, full, &length, nullptr) ==
                noErr &&
            std::string(full, length) == "DejaVu Sans Bold")
            boldFace = id;
    }
    ASSERT_NE(boldFace, kATSUInvalidFontID);
    for (bool inMemory : {true, false})
    {
        SfntResourceHandle sfnt = Platform::Fonts::GetSfntResource(SInt16(boldFace), inMemory);
        ASSERT_NE(sfnt, nullptr);
        // Microsoft platform, Unicode, US English: UTF-16 big-endian.
        char buffer[64];
        short length = 0;
        ASSERT_EQ(GetIndexedFontName(sfnt, inMemory, 4, 3, 1, 0x409, 64, buffer, &length), 0);
        std::string ascii;
        for (short i = 1; i < length; i += 2)
            ascii.push_back(buffer[i]);
        EXPECT_EQ(ascii, "DejaVu Sans Bold");
        // The header's macStyle: bold.
        Ptr style = nullptr;
        int32_t two = 2;
        ASSERT_EQ(GetPartialSfntTablePtr(sfnt, inMemory, 0x68656164, 44, &two, &style), 0);
        EXPECT_EQ(two, 2);
        EXPECT_EQ(uint8_t(style[1]) & 0x3, 0x1);
        if (!inMemory)
            DisposePtr(style);
        Platform::Fonts::ReleaseSfntResource(sfnt);
    }
}

TEST_F(OwnList, ClassicFamiliesListTheSameFacesAsResourceFaces)
{
    AddClassicFontFamilies(list.Get());
    std::vector<std::string> names;
    for (unsigned i = 0; i < list->CountFonts(); ++i)
    {
        TZkFont* face = list->At(int(i));
        TZkStringUTF8 name;
        face->GetName(name);
        names.push_back(std::string(name));
        EXPECT_EQ(face->GetFontImp(), kZkFontImpClassic);
    }
    std::sort(names.begin(), names.end());
    // Cantarell has no Macintosh name records: its faces keep the family's name.
    EXPECT_EQ(names, (std::vector<std::string>{"Cantarell", "Cantarell", "DejaVu Sans", "DejaVu Sans Bold",
                                               "DejaVu Sans Mono", "DejaVu Sans Mono Bold", "DejaVu Serif",
                                               "DejaVu Serif Bold"}));

    TZkFont* sans = Face("DejaVu Sans");
    TZkFont* bold = Face("DejaVu Sans Bold");
    ASSERT_TRUE(sans && bold);
    EXPECT_EQ(sans->GetFontStyle(), 0u);
    EXPECT_EQ(bold->GetFontStyle(), kZkFontStyleBold);
    EXPECT_EQ(sans->GetFontNum(), GetSysFont());
    EXPECT_EQ(sans->GetFontType(), kZkFontTypeQuadratic);
    TZkStringUTF8 text;
    bold->GetStyleName(text);
    EXPECT_EQ(text, TZkStringUTF8("Bold"));
    TZkFont* cantarell = Face("Cantarell");
    ASSERT_NE(cantarell, nullptr);
    EXPECT_EQ(cantarell->GetFontType(), kZkFontTypeCubic);
    cantarell->GetStyleName(text);
    EXPECT_EQ(text, TZkStringUTF8("Regular"));
    EXPECT_EQ(cantarell->GetFontStyle(), kZkFontStyleMadeUpName);
    bold->GetPostscriptName(text);
    EXPECT_EQ(text, TZkStringUTF8("DejaVuSans-Bold"));
    bold->GetDisplayName(text);
    EXPECT_EQ(text, TZkStringUTF8("DejaVu Sans"));
    // The first new face of the system family is the default font.
    EXPECT_EQ(list->DefaultFont(), sans);

    // A second pass merges every face into the one already there.
    AddClassicFontFamilies(list.Get());
    EXPECT_EQ(list->CountFonts(), 8u);
}

TEST_F(OwnList, UnknownFamilyAddsNothing)
{
    AddAllTrueTypeStyles(list.Get(), reinterpret_cast<const unsigned char*>("\x07Missing"), 400);
    AddAllTrueTypeStyles(list.Get(), nullptr, 400);
    AddAllTrueTypeStyles(nullptr,
                         reinterpret_cast<const unsigned char*>("\x0B"
                                                                "DejaVu Sans"),
                         400);
    EXPECT_EQ(list->CountFonts(), 0u);
    EXPECT_EQ(list->DefaultFont(), nullptr);
}
