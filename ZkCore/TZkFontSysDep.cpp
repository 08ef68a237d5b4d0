// Filling the font list from the platform's faces, metrics and kerning.
#include "TZkFontSysDep.h"

#include "TZkFontList.h"

#include "Platform/CoreFoundation/CFString.h"
#include "Platform/Fonts/ATSUnicode.h"
#include "Platform/Memory/Memory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kNameTableTag = 0x6E616D65;       // 'name'
constexpr uint32_t kHeadTableTag = 0x68656164;       // 'head'
constexpr uint32_t kOpenTypeCFFVersion = 0x4F54544F; // 'OTTO'

uint16_t Get16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

uint32_t Get32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// A name record of the face as text; false when there is none or it is empty.
bool ReadFontName(ATSUFontID font, FontNameCode code, FontScriptCode script, TZkStringUTF8& out)
{
    char buffer[256];
    ByteCount length = 0;
    if (ATSUFindFontName(font, code, kFontMacintoshPlatform, script, kFontNoLanguageCode, 255, buffer,
                         &length, nullptr) != noErr ||
        length == 0)
        return false;
    size_t n = length < 255 ? length : 255;
    // A name longer than a Pascal string is cut between characters.
    while (n > 0 && n < length && (uint8_t(buffer[n]) & 0xC0) == 0x80)
        --n;
    unsigned char pascal[256];
    pascal[0] = uint8_t(n);
    std::memcpy(pascal + 1, buffer, n);
    TZkStringUTF8 text(static_cast<const unsigned char*>(pascal));
    if (text.IsEmpty())
        return false;
    out = text;
    return true;
}

// A face's names: its family's name until its name records say better
// (full, family, style and PostScript names; the last in any script).
// read(code, script, text) reads one record, false when there is none.
template <class Script, class ReadName>
void SetFaceNames(TZkFont& font, const TZkStringUTF8& familyName, Script script, ReadName&& read)
{
    font.SetName(familyName);
    font.SetDisplayName(familyName);
    TZkStringUTF8 text;
    if (read(kFontFullName, script, text))
        font.SetName(text);
    if (read(kFontFamilyName, script, text))
        font.SetDisplayName(text);
    if (read(kFontStyleName, script, text))
        font.SetStyleName(text);
    if (read(kFontPostscriptName, Script(0), text))
        font.SetPostscriptName(text);
}

// Every font of the text-layout service, in the order it lists them. True
// when a face was accepted (inserted or merged).
bool AddTextLayoutFonts(TFontList* list)
{
    ATSUStyle style = nullptr;
    if (ATSUCreateStyle(&style) != noErr)
        return false;
    ItemCount count = 0;
    if (ATSUFontCount(&count) != noErr || count == 0)
    {
        ATSUDisposeStyle(style);
        return false;
    }
    bool accepted = false;
    std::vector<ATSUFontID> ids(count, 0);
    ATSUGetFontIDs(ids.data(), count, &count);
    if (count > ids.size())
        count = ItemCount(ids.size());
    const FMFontFamily systemFamily = GetSysFont();
    const FMFontFamily applicationFamily = GetAppFont();
    const FontScriptCode script = FontScriptCode(FontToScript(1));
    for (ItemCount i = 0; i < count; ++i)
    {
        ATSUFontID id = ids[i];
        if (id == kATSUInvalidFontID)
            continue;
        ATSUClearStyle(style);
        Fixed size = 0x640000; // 100 points
        ATSUAttributeTag tags[] = {kATSUFontTag, kATSUSizeTag};
        ByteCount sizes[] = {4, 4};
        ATSUAttributeValuePtr values[] = {&id, &size};
        ATSCurveType curve = 0;
        if (ATSUSetAttributes(style, 2, tags, sizes, values) != noErr ||
            ATSUGetNativeCurveType(style, &curve) != noErr)
            continue;
        TZkCountedPtr<TZkFont> font;
        if (TZkFont::Create(font.Slot()) != kZkNoErr)
            continue;
        FMFontFamily family = 0;
        FMFontStyle qdStyle = 0;
        if (ATSUFontIDtoFOND(id, &family, &qdStyle) != noErr)
            continue;
        Str255 familyName;
        GetFontName(family, familyName);
        SetFaceNames(*font, TZkStringUTF8(static_cast<const unsigned char*>(familyName)), script,
                     [id](FontNameCode code, FontScriptCode inScript, TZkStringUTF8& text)
                     { return ReadFontName(id, code, inScript, text); });
        font->SetFontNum(family);
        font->SetFontStyle(MacStyle2ZkFontStyle(qdStyle));
        font->FillinStyleNameFromStyle();

        TZkStringUTF8 fullName, displayName, styleName;
        font->GetName(fullName);
        font->GetDisplayName(displayName);
        font->GetStyleName(styleName);
        // A plain face that is not the family's regular one (Light, Medium...)
        // is kept out of the plain-name look-ups.
        if (font->GetFontStyle() == 0 && fullName != displayName && styleName != TZkStringUTF8("Regular"))
            font->SetFontStyle(kZkFontStyleNonRegularPlain);
        // Hidden and private faces.
        if (displayName.IsEmpty() || displayName.IsCharAt(0, '.') || displayName.IsCharAt(0, '%'))
            continue;
        font->SetFontImp(kZkFontImpTextLayout);
        font->SetFontType(curve == kATSQuadCurveType    ? kZkFontTypeQuadratic
                          : curve == kATSCubicCurveType ? kZkFontTypeCubic
                                                        : kZkFontTypeAny);
        accepted = true;
        if (list->InsertFontOrdered(font.Get()) && !list->DefaultFont() &&
            (family == systemFamily || family == applicationFamily))
            list->SetDefaultFont(font.Get());
    }
    ATSUDisposeStyle(style);
    return accepted;
}

// Where the table lies in the resource. In memory the directory is searched
// in the resource's bytes; otherwise the header and directory are read.
short LocateTable(SfntResourceHandle sfnt, bool inMemory, uint32_t tag, uint32_t& offset, uint32_t& length)
{
    const uint8_t* directory = nullptr;
    size_t size = 0;
    uint16_t count = 0;
    std::vector<uint8_t> read;
    if (inMemory)
    {
        const uint8_t* bytes = Platform::Fonts::SfntResourceBytes(sfnt, &size);
        if (!bytes || size < 12)
            return kSfntReadFailed;
        count = Get16(bytes + 4);
        if (size_t(count) * 16 > size - 12)
            return kSfntReadFailed;
        directory = bytes + 12;
    }
    else
    {
        size = Platform::Fonts::SfntResourceSize(sfnt);
        uint8_t header[8];
        if (size < 12 || Platform::Fonts::ReadSfntResource(sfnt, 0, header, sizeof header) != noErr)
            return kSfntReadFailed;
        count = Get16(header + 4);
        // A directory the resource can't hold is refused before a block of
        // the size it claims is made for it.
        if (size_t(count) * 16 > size - 12)
            return kSfntReadFailed;
        read.resize(size_t(count) * 16);
        if (Platform::Fonts::ReadSfntResource(sfnt, 12, read.data(), read.size()) != noErr)
            return kSfntReadFailed;
        directory = read.data();
    }
    for (uint16_t i = 0; i < count; ++i)
    {
        const uint8_t* entry = directory + size_t(i) * 16;
        if (Get32(entry) != tag)
            continue;
        offset = Get32(entry + 8);
        length = Get32(entry + 12);
        // A table that reaches past the resource is a malformed directory.
        if (offset > size || length > size - offset || length > 0x7FFFFFFF)
            return kSfntReadFailed;
        return 0;
    }
    return kSfntTableMissing;
}

// The first record of the 'name' table that matches; every field is checked
// against the table's bounds.
short FindNameRecord(const uint8_t* table, size_t size, short nameNumber, unsigned platform, unsigned script,
                     unsigned language, short maxLength, char* buffer, short* length)
{
    if (size < 6)
        return kSfntReadFailed;
    const size_t count = Get16(table + 2);
    const size_t storage = Get16(table + 4);
    if (count * 12 > size - 6)
        return kSfntReadFailed;
    auto matches = [](unsigned wanted, uint16_t field) { return wanted == kSfntAnyCode || wanted == field; };
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* record = table + 6 + i * 12;
        if (!matches(platform, Get16(record)) || !matches(script, Get16(record + 2)) ||
            !matches(language, Get16(record + 4)) || Get16(record + 6) != uint16_t(nameNumber))
            continue;
        const size_t recordLength = Get16(record + 8);
        const size_t start = storage + Get16(record + 10);
        if (start > size || recordLength > size - start)
            return kSfntReadFailed;
        if (length)
            *length = short(std::min<size_t>(recordLength, 0x7FFF));
        if (buffer && maxLength > 0)
            std::memcpy(buffer, table + start, std::min<size_t>(size_t(maxLength), recordLength));
        return 0;
    }
    return kSfntNameMissing;
}

// A Macintosh name record (Mac OS Roman bytes) as text; false when there is
// none or it is empty.
bool ReadClassicName(SfntResourceHandle sfnt, short number, unsigned script, TZkStringUTF8& out)
{
    char bytes[256];
    short length = 0;
    if (GetIndexedFontName(sfnt, false, number, kFontMacintoshPlatform, script, kSfntAnyCode, 255, bytes,
                           &length) != 0 ||
        length <= 0)
        return false;
    CFStringRef text =
        CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes),
                                std::min<CFIndex>(length, 255), kCFStringEncodingMacRoman, false);
    if (!text)
        return false;
    char utf8[255 * 3 + 1];
    bool converted = CFStringGetCString(text, utf8, sizeof utf8, kCFStringEncodingUTF8);
    CFRelease(text);
    TZkStringUTF8 name;
    if (!converted || !name.FromUTF8(utf8) || name.IsEmpty())
        return false;
    out = name;
    return true;
}

// One face of a classic family made from its 'sfnt' resource. True when it
// went into the list as a new element.
bool AddClassicFace(TFontList* list, const TZkStringUTF8& familyName, short familyNumber, short qdStyle,
                    SfntResourceHandle sfnt)
{
    TZkCountedPtr<TZkFont> font;
    if (TZkFont::Create(font.Slot()) != kZkNoErr)
        return false;
    SetFaceNames(*font, familyName, unsigned(FontToScript(1)),
                 [sfnt](FontNameCode code, unsigned script, TZkStringUTF8& text)
                 { return ReadClassicName(sfnt, short(code), script, text); });
    TZkStringUTF8 displayName;
    font->GetDisplayName(displayName);
    if (displayName.IsCharAt(0, '.') || displayName.IsCharAt(0, '%'))
        return false;
    // Classic 'sfnt' resources held TrueType outlines; an OpenType face with
    // PostScript outlines is listed as what it is.
    uint8_t version[4] = {0, 0, 0, 0};
    bool cubic = Platform::Fonts::ReadSfntResource(sfnt, 0, version, 4) == noErr &&
                 Get32(version) == kOpenTypeCFFVersion;
    font->SetFontNum(familyNumber);
    font->SetFontImp(kZkFontImpClassic);
    font->SetFontType(cubic ? kZkFontTypeCubic : kZkFontTypeQuadratic);
    font->SetFontStyle(MacStyle2ZkFontStyle(qdStyle));
    font->FillinStyleNameFromStyle();
    if (!list->InsertFontOrdered(font.Get()))
        return false;
    if (!list->DefaultFont() && (familyNumber == GetSysFont() || familyNumber == GetAppFont()))
        list->SetDefaultFont(font.Get());
    return true;
}

// The point size as the font manager takes it: truncated to a whole
// number, sizes beyond its 16 bits saturated rather than wrapped into
// negative ones, and a size that is no number asked for as 0.
short WholePointSize(float size)
{
    if (std::isnan(size))
        return 0;
    if (size >= 32767.0f)
        return 32767;
    if (size <= -32768.0f)
        return -32768;
    return short(size);
}

// Decodes Mac OS Roman character codes from 128 up, once.
uint16_t MacRomanToUnicode(uint8_t code)
{
    if (code < 0x80)
        return code;
    static const std::array<uint16_t, 128> table = []
    {
        std::array<uint16_t, 128> made{};
        for (unsigned i = 0; i < 128; ++i)
        {
            UInt8 byte = UInt8(0x80 + i);
            CFStringRef text = CFStringCreateWithBytes(nullptr, &byte, 1, kCFStringEncodingMacRoman, false);
            made[i] = text && CFStringGetLength(text) == 1 ? CFStringGetCharacterAtIndex(text, 0) : 0;
            if (text)
                CFRelease(text);
        }
        return made;
    }();
    return table[code - 0x80];
}
} // namespace

short GetSfntTablePtr(SfntResourceHandle sfnt, bool inMemory, uint32_t tag, Ptr* table, int32_t* length)
{
    if (!sfnt || !table)
        return paramErr;
    *table = nullptr;
    int32_t whole = 0x7FFFFFFF;
    short result = GetPartialSfntTablePtr(sfnt, inMemory, tag, 0, &whole, table);
    if (length)
        *length = result == 0 ? whole : 0;
    return result;
}

short GetPartialSfntTablePtr(SfntResourceHandle sfnt, bool inMemory, uint32_t tag, int32_t offset,
                             int32_t* length, Ptr* table)
{
    if (!sfnt || !table || !length || offset < 0 || *length < 0)
        return paramErr;
    *table = nullptr;
    uint32_t tableOffset = 0, tableLength = 0;
    short result = LocateTable(sfnt, inMemory, tag, tableOffset, tableLength);
    if (result != 0)
        return result;
    if (uint32_t(offset) > tableLength)
        return kSfntReadFailed;
    const uint32_t count = std::min(uint32_t(*length), tableLength - uint32_t(offset));
    const size_t start = size_t(tableOffset) + uint32_t(offset);
    if (inMemory)
    {
        size_t size = 0;
        const uint8_t* bytes = Platform::Fonts::SfntResourceBytes(sfnt, &size);
        *table = reinterpret_cast<Ptr>(const_cast<uint8_t*>(bytes + start));
        *length = int32_t(count);
        return 0;
    }
    Ptr block = NewPtr(Size(count));
    if (!block)
        return kSfntReadFailed;
    if (Platform::Fonts::ReadSfntResource(sfnt, start, block, count) != noErr)
    {
        DisposePtr(block);
        return kSfntReadFailed;
    }
    *table = block;
    *length = int32_t(count);
    return 0;
}

short GetIndexedFontName(SfntResourceHandle sfnt, bool inMemory, short nameNumber, unsigned platform,
                         unsigned script, unsigned language, short maxLength, char* buffer, short* length)
{
    if (!sfnt)
        return paramErr;
    Ptr table = nullptr;
    int32_t size = 0;
    short result = GetSfntTablePtr(sfnt, inMemory, kNameTableTag, &table, &size);
    if (result != 0)
        return result;
    result = FindNameRecord(reinterpret_cast<const uint8_t*>(table), size_t(size), nameNumber, platform,
                            script, language, maxLength, buffer, length);
    if (!inMemory)
        DisposePtr(table);
    return result;
}

FondResult DecodeFondAssociations(const uint8_t* fond, size_t size, std::vector<FondAssociation>& entries)
{
    entries.clear();
    if (!fond || size < 54)
        return FondResult::Malformed;
    const int count = int16_t(Get16(fond + 52)) + 1;
    if (count < 0 || size_t(count) * 6 > size - 54)
        return FondResult::Malformed;
    for (int i = 0; i < count; ++i)
    {
        const uint8_t* entry = fond + 54 + size_t(i) * 6;
        entries.push_back({int16_t(Get16(entry)), int16_t(Get16(entry + 2)), int16_t(Get16(entry + 4))});
    }
    return FondResult::Ok;
}

FondResult DecodeFondKerning(const uint8_t* fond, size_t size, short qdStyle,
                             std::vector<FondKerningPair>& pairs)
{
    pairs.clear();
    if (!fond || size < 24)
        return FondResult::Malformed;
    const int32_t tableOffset = int32_t(Get32(fond + 20));
    if (tableOffset <= 0)
        return FondResult::NoKerningTable;
    if (size_t(tableOffset) > size - 2)
        return FondResult::Malformed;
    const int entryCount = int16_t(Get16(fond + tableOffset)) + 1;
    if (entryCount <= 0)
        return FondResult::NoKerningTable;
    // Each entry: style, pair count k, then k pairs of 4 bytes.
    std::vector<SInt16> styles;
    std::vector<size_t> starts;
    size_t at = size_t(tableOffset) + 2;
    for (int i = 0; i < entryCount; ++i)
    {
        if (size - at < 4)
            return FondResult::Malformed;
        const size_t pairCount = Get16(fond + at + 2);
        if (pairCount * 4 > size - at - 4)
            return FondResult::Malformed;
        styles.push_back(SInt16(Get16(fond + at)));
        starts.push_back(at);
        at += 4 + pairCount * 4;
    }
    const int chosen = Platform::Fonts::ChooseStyleEntry(styles, qdStyle);
    if (chosen < 0)
        return FondResult::Ok;
    const size_t start = starts[size_t(chosen)];
    const size_t pairCount = Get16(fond + start + 2);
    pairs.reserve(pairCount);
    for (size_t i = 0; i < pairCount; ++i)
    {
        const uint8_t* pair = fond + start + 4 + i * 4;
        pairs.push_back({pair[0], pair[1], int16_t(Get16(pair + 2))});
    }
    return FondResult::Ok;
}

float FondKerningValue(uint16_t stored)
{
    // 0x9000 -> -0x1000 -> -1.0 em; 0xA000 -> -24576 -> -6.0 em
    const int value = (stored & 0xE000) == 0x8000 ? -int(stored & 0x7FFF) : int(int16_t(stored));
    return float(value) / 4096.0f;
}

void AddClassicFontFamilies(TFontList* list)
{
    if (!list)
        return;
    for (const std::string& name : Platform::Fonts::FamilyResourceNames())
    {
        unsigned char pascal[256];
        const size_t n = std::min<size_t>(name.size(), 255);
        pascal[0] = uint8_t(n);
        std::memcpy(pascal + 1, name.data(), n);
        short number = 0;
        GetFNum(pascal, &number);
        AddAllTrueTypeStyles(list, pascal, number);
    }
}

void AddAllTrueTypeStyles(TFontList* list, const unsigned char* familyName, short familyNumber)
{
    if (!list || !familyName)
        return;
    const std::string name(reinterpret_cast<const char*>(familyName + 1), familyName[0]);
    std::vector<uint8_t> fond;
    std::vector<FondAssociation> entries;
    if (!Platform::Fonts::GetFamilyResource(name, fond) ||
        DecodeFondAssociations(fond.data(), fond.size(), entries) != FondResult::Ok)
        return;
    const TZkStringUTF8 family(familyName);
    bool added = false;
    for (const FondAssociation& entry : entries)
    {
        if (entry.pointSize != 0 || entry.style > 127 || entry.style < 0)
            continue;
        SfntResourceHandle sfnt = Platform::Fonts::GetSfntResource(entry.number, false);
        if (!sfnt)
            continue;
        added |= AddClassicFace(list, family, familyNumber, entry.style, sfnt);
        Platform::Fonts::ReleaseSfntResource(sfnt);
    }
    if (added)
        return;
    // The resource named like the family: its style is the one its own
    // header declares (the 'head' table's macStyle has the QuickDraw bits).
    SfntResourceHandle sfnt = Platform::Fonts::GetNamedSfntResource(name, false);
    if (!sfnt)
        return;
    short style = 0;
    Ptr head = nullptr;
    int32_t length = 2;
    if (GetPartialSfntTablePtr(sfnt, false, kHeadTableTag, 44, &length, &head) == 0)
    {
        if (length == 2)
            style = short(Get16(reinterpret_cast<const uint8_t*>(head)) & 0x7F);
        DisposePtr(head);
    }
    AddClassicFace(list, family, familyNumber, style, sfnt);
    Platform::Fonts::ReleaseSfntResource(sfnt);
}

short ZkFontStyle2MacStyle(unsigned style)
{
    short mac = short(style & (kZkFontStyleBold | kZkFontStyleItalic | kZkFontStyleUnderline |
                               kZkFontStyleCondensed | kZkFontStyleExtended));
    if (style & kZkFontStyleShadow)
        mac |= shadow;
    if (style & kZkFontStyleOutline)
        mac |= outline;
    return mac;
}

unsigned MacStyle2ZkFontStyle(short style)
{
    unsigned word = unsigned(style) & (bold | italic | underline | condense | extend);
    if (style & shadow)
        word |= kZkFontStyleShadow;
    if (style & outline)
        word |= kZkFontStyleOutline;
    return word;
}

bool SysDepInitTrueType()
{
    return true;
}

void SysDepBuildFontList(TFontList* list, bool classicFallback, bool)
{
    if (list && !AddTextLayoutFonts(list) && classicFallback)
        AddClassicFontFamilies(list);
}

int32_t SysDepGetMetrics(TZkFont& font, ZkFontInfo& info)
{
    TZkStringUTF8 name;
    font.GetName(name);
    short family;
    if (name.IsEmpty())
        family = 0;
    else if (name == TZkStringUTF8("A"))
        family = 1;
    else
    {
        family = font.GetFontNum();
        if (family < 1)
        {
            unsigned char pascal[256];
            family = 0;
            if (name.ToPPtr(pascal))
                GetFNum(pascal, &family);
        }
    }
    FontInfo platform{};
    FetchFontInfo(family, WholePointSize(font.GetSize()), ZkFontStyle2MacStyle(font.GetFontStyle()), &platform);
    info.ascent = platform.ascent;
    info.descent = platform.descent;
    info.widMax = platform.widMax;
    info.leading = platform.leading;
    return 0;
}

TZkKerning* MakeTZkKerning(TZkFont* font)
{
    return new (std::nothrow) MacKerning(font);
}

void MacKerning::FindPlatformFace()
{
    ATSUFontID face = kATSUInvalidFontID;
    if (mFont &&
        ATSUFONDtoFontID(mFont->GetFontNum(), ZkFontStyle2MacStyle(mFont->GetFontStyle()), &face) == noErr)
        mFace = face;
}

FondResult MacKerning::LoadFamilyResource(const uint8_t* fond, size_t size)
{
    mLoaded = true;
    const short style = mFont ? ZkFontStyle2MacStyle(mFont->GetFontStyle()) : 0;
    FondResult result = DecodeFondKerning(fond, size, style, mPairs);
    mFromFamilyResource = result == FondResult::Ok;
    if (!mFromFamilyResource)
    {
        mPairs.clear();
        FindPlatformFace();
    }
    return result;
}

float MacKerning::FindKerning(unsigned short first, unsigned short second)
{
    if (first == 0 && second == 0)
        return mKerningOffset;
    if (!mLoaded)
    {
        // Once, whatever comes of it: the family resource's kerning table,
        // else the face's own pairs.
        mLoaded = true;
        std::vector<uint8_t> fond;
        if (mFont)
        {
            Str255 family;
            GetFontName(mFont->GetFontNum(), family);
            if (family[0] > 0 && Platform::Fonts::GetFamilyResource(
                                     std::string(reinterpret_cast<char*>(family + 1), family[0]), fond))
                LoadFamilyResource(fond.data(), fond.size());
            else
                FindPlatformFace();
        }
    }
    if (mFromFamilyResource)
    {
        // Pairs hold Mac OS Roman codes.
        for (const FondKerningPair& pair : mPairs)
            if (MacRomanToUnicode(pair.first) == first && MacRomanToUnicode(pair.second) == second)
                return FondKerningValue(uint16_t(pair.value)) + mKerningOffset;
        return mKerningOffset;
    }
    float value = 0.0f;
    if (mFace == kATSUInvalidFontID || !Platform::Fonts::GetKerningPair(mFace, first, second, &value))
        return mKerningOffset;
    return value + mKerningOffset;
}
