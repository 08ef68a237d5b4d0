#include "FontDatabase_p.h"

#include <fontconfig/fontconfig.h>
#include FT_FONT_FORMATS_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <algorithm>
#include <map>
#include <set>

namespace Platform::Fonts
{
namespace
{
std::vector<std::string> gOnlyFiles;
std::string gSystemFamilyOverride;
FontDatabase* gDatabase = nullptr;

void AppendUTF8(std::string& out, uint32_t c)
{
    if (c < 0x80)
        out.push_back(char(c));
    else if (c < 0x800)
    {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
    else if (c < 0x10000)
    {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
    else
    {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// UTF-16 big-endian name bytes to UTF-8; unpaired surrogates become '?'.
std::string FromUTF16BE(const FT_Byte* bytes, FT_UInt length)
{
    std::string out;
    for (FT_UInt i = 0; i + 1 < length; i += 2)
    {
        uint32_t u = (uint32_t(bytes[i]) << 8) | bytes[i + 1];
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < length)
        {
            uint32_t low = (uint32_t(bytes[i + 2]) << 8) | bytes[i + 3];
            if (low >= 0xDC00 && low < 0xE000)
            {
                AppendUTF8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendUTF8(out, (u >= 0xD800 && u < 0xE000) ? uint32_t('?') : u);
    }
    return out;
}

// The face's name with this number: Unicode records first (US English
// preferred), then Macintosh Roman records of plain ASCII.
std::string SfntName(FT_Face face, FT_UShort nameID)
{
    int bestRank = 0;
    std::string best;
    FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i)
    {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != nameID || name.string_len == 0)
            continue;
        int rank = 0;
        std::string text;
        if (name.platform_id == TT_PLATFORM_MICROSOFT &&
            (name.encoding_id == TT_MS_ID_UNICODE_CS || name.encoding_id == TT_MS_ID_UCS_4))
        {
            rank = name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES ? 4 : 3;
            text = FromUTF16BE(name.string, name.string_len);
        }
        else if (name.platform_id == TT_PLATFORM_APPLE_UNICODE)
        {
            rank = 2;
            text = FromUTF16BE(name.string, name.string_len);
        }
        else if (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN)
        {
            bool ascii =
                std::all_of(name.string, name.string + name.string_len, [](FT_Byte b) { return b < 0x80; });
            if (!ascii)
                continue;
            rank = 1;
            text.assign(reinterpret_cast<const char*>(name.string), name.string_len);
        }
        if (rank > bestRank && !text.empty())
        {
            bestRank = rank;
            best = text;
        }
    }
    return best;
}

uint32_t HashName(const std::string& name)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : name)
    {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

constexpr FMFontFamily kFirstFamilyNumber = 256;

bool ReadFace(FT_Library library, const std::string& file, int index, FaceRecord& record)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), index, &face) != 0)
        return false;
    bool usable = FT_IS_SCALABLE(face) && face->units_per_EM > 0;
    const char* format = FT_Get_Font_Format(face);
    if (usable && format)
    {
        std::string kind = format;
        if (kind == "TrueType" || kind == "Type 42")
            record.curveType = kATSQuadCurveType;
        else if (kind == "CFF" || kind == "Type 1" || kind == "CID Type 1")
            record.curveType = kATSCubicCurveType;
        else
            usable = false;
    }
    if (usable)
    {
        record.file = file;
        record.index = index;
        record.sfnt = FT_IS_SFNT(face);
        std::string ftFamily = face->family_name ? face->family_name : "";
        std::string ftStyle = face->style_name ? face->style_name : "Regular";
        if (FT_IS_SFNT(face))
        {
            record.family = SfntName(face, TT_NAME_ID_FONT_FAMILY);
            record.style = SfntName(face, TT_NAME_ID_FONT_SUBFAMILY);
            record.fullName = SfntName(face, TT_NAME_ID_FULL_NAME);
            record.postscriptName = SfntName(face, TT_NAME_ID_PS_NAME);
        }
        if (record.family.empty())
            record.family = ftFamily;
        if (record.style.empty())
            record.style = ftStyle;
        if (record.fullName.empty())
            record.fullName = record.style == "Regular" ? record.family : record.family + " " + record.style;
        if (record.postscriptName.empty())
        {
            const char* ps = FT_Get_Postscript_Name(face);
            record.postscriptName = ps ? ps : "";
        }
        record.qdStyle = FMFontStyle(((face->style_flags & FT_STYLE_FLAG_BOLD) ? bold : 0) |
                                     ((face->style_flags & FT_STYLE_FLAG_ITALIC) ? italic : 0));
        usable = !record.family.empty();
    }
    FT_Done_Face(face);
    return usable;
}
} // namespace

int ChooseStyleEntry(const std::vector<SInt16>& candidateStyles, SInt16 wanted)
{
    int best = -1;
    int bestScore = 0;
    for (size_t i = 0; i < candidateStyles.size(); ++i)
    {
        unsigned agree = ~unsigned(candidateStyles[i] ^ wanted) & 0xFF;
        int score = __builtin_popcount(agree);
        if (score > bestScore)
        {
            bestScore = score;
            best = int(i);
        }
    }
    return best;
}

void UseOnlyFontFiles(const std::vector<std::string>& paths, const std::string& systemFamily)
{
    FontDatabase::Reset(paths, systemFamily);
}

std::recursive_mutex& FontDatabase::Lock()
{
    static std::recursive_mutex mutex;
    return mutex;
}

FontDatabase& FontDatabase::Instance()
{
    std::lock_guard<std::recursive_mutex> hold(Lock());
    if (!gDatabase)
    {
        gDatabase = new FontDatabase;
        gDatabase->Build();
    }
    return *gDatabase;
}

void FontDatabase::Reset(const std::vector<std::string>& files, const std::string& systemFamily)
{
    std::lock_guard<std::recursive_mutex> hold(Lock());
    gOnlyFiles = files;
    gSystemFamilyOverride = systemFamily;
    delete gDatabase;
    gDatabase = nullptr;
}

FontDatabase::~FontDatabase()
{
    for (FaceRecord& record : faces)
        if (record.face)
            FT_Done_Face(record.face);
    if (mLibrary)
        FT_Done_FreeType(mLibrary);
}

void FontDatabase::Build()
{
    if (FT_Init_FreeType(&mLibrary) != 0)
    {
        mLibrary = nullptr;
        return;
    }
    FcConfig* config = nullptr;
    if (!gOnlyFiles.empty())
    {
        config = FcConfigCreate();
        for (const std::string& file : gOnlyFiles)
            FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()));
    }
    else
    {
        FcInit();
        config = FcConfigReference(nullptr);
    }
    std::vector<std::pair<std::string, int>> found;
    if (config)
    {
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
        FcFontSet* set = FcFontList(config, pattern, objects);
        if (set)
        {
            for (int i = 0; i < set->nfont; ++i)
            {
                FcChar8* file = nullptr;
                int index = 0;
                if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                    continue;
                FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
                // Named instances of variable fonts are served by their default instance.
                if (index < 0 || index >= 0x10000)
                    continue;
                found.emplace_back(reinterpret_cast<const char*>(file), index);
            }
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (const auto& [file, index] : found)
    {
        FaceRecord record;
        if (ReadFace(mLibrary, file, index, record))
            faces.push_back(std::move(record));
    }
    // Family by family, the plain face first.
    std::stable_sort(faces.begin(), faces.end(),
                     [](const FaceRecord& a, const FaceRecord& b)
                     {
                         if (a.family != b.family)
                             return a.family < b.family;
                         return a.qdStyle < b.qdStyle;
                     });

    // Family numbers from the family names, in name order so that the rare
    // collision is settled the same way on every run.
    std::set<std::string> names;
    for (const FaceRecord& record : faces)
        names.insert(record.family);
    std::map<std::string, FMFontFamily> numbers;
    std::set<FMFontFamily> taken;
    constexpr uint32_t kRange = 32767 - kFirstFamilyNumber + 1;
    for (const std::string& name : names)
    {
        uint32_t slot = HashName(name) % kRange;
        while (taken.count(FMFontFamily(kFirstFamilyNumber + slot)))
            slot = (slot + 1) % kRange;
        FMFontFamily number = FMFontFamily(kFirstFamilyNumber + slot);
        taken.insert(number);
        numbers[name] = number;
    }
    for (FaceRecord& record : faces)
        record.familyNumber = numbers[record.family];

    // The system font: the named family, else fontconfig's sans-serif.
    if (!gSystemFamilyOverride.empty())
        systemFamily = FamilyNumber(gSystemFamilyOverride);
    else if (config)
    {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcChar8* file = nullptr;
        int index = 0;
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            for (const FaceRecord& record : faces)
                if (record.file == reinterpret_cast<const char*>(file) && record.index == (index & 0xFFFF))
                {
                    systemFamily = record.familyNumber;
                    break;
                }
        }
        if (match)
            FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    if (systemFamily == 0 && !faces.empty())
        systemFamily = faces.front().familyNumber;
    if (config)
        FcConfigDestroy(config);
}

FaceRecord* FontDatabase::Face(ATSUFontID id)
{
    if (id == kATSUInvalidFontID || id > faces.size())
        return nullptr;
    return &faces[id - 1];
}

FT_Face FontDatabase::OpenFace(FaceRecord& record)
{
    if (!record.face && mLibrary)
    {
        if (FT_New_Face(mLibrary, record.file.c_str(), record.index, &record.face) != 0)
            record.face = nullptr;
        else if (FT_Select_Charmap(record.face, FT_ENCODING_UNICODE) != 0)
            FT_Select_Charmap(record.face, FT_ENCODING_MS_SYMBOL);
    }
    return record.face;
}

FMFontFamily FontDatabase::FamilyNumber(const std::string& name) const
{
    for (const FaceRecord& record : faces)
        if (record.family == name)
            return record.familyNumber;
    return 0;
}

FMFontFamily FontDatabase::ResolveFamily(FMFontFamily family) const
{
    return (family == 0 || family == 1) ? systemFamily : family;
}

const std::string* FontDatabase::FamilyName(FMFontFamily family) const
{
    family = ResolveFamily(family);
    for (const FaceRecord& record : faces)
        if (record.familyNumber == family)
            return &record.family;
    return nullptr;
}

ATSUFontID FontDatabase::FaceForStyle(FMFontFamily family, FMFontStyle style) const
{
    family = ResolveFamily(family);
    std::vector<SInt16> styles;
    std::vector<ATSUFontID> ids;
    for (size_t i = 0; i < faces.size(); ++i)
        if (faces[i].familyNumber == family)
        {
            styles.push_back(faces[i].qdStyle);
            ids.push_back(ATSUFontID(i + 1));
        }
    int chosen = ChooseStyleEntry(styles, style);
    return chosen < 0 ? kATSUInvalidFontID : ids[size_t(chosen)];
}

FT_UInt GlyphForCharacter(FT_Face face, uint32_t character)
{
    if (!face)
        return 0;
    FT_UInt glyph = FT_Get_Char_Index(face, character);
    if (glyph == 0 && face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL && character < 0x100)
        glyph = FT_Get_Char_Index(face, 0xF000 + character);
    return glyph;
}
} // namespace Platform::Fonts
