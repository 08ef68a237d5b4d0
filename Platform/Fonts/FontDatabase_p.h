// The faces behind the font calls: listed by fontconfig once, opened with
// FreeType on first use, kept for the rest of the run.
#pragma once

#include "ATSUnicode.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>
#include <string>
#include <vector>

namespace Platform::Fonts
{
struct FaceRecord
{
    std::string file;
    int index = 0;
    std::string family;         // name record 1: the legacy family
    std::string style;          // 2
    std::string fullName;       // 4
    std::string postscriptName; // 6
    FMFontFamily familyNumber = 0;
    FMFontStyle qdStyle = 0;
    ATSCurveType curveType = 0;
    bool sfnt = false;      // carries sfnt tables (TrueType, OpenType)
    FT_Face face = nullptr; // opened on demand
};

class FontDatabase
{
public:
    // The one database; built on first use. Callers hold Lock() while they
    // use records or faces.
    static FontDatabase& Instance();
    static std::recursive_mutex& Lock();

    // Faces in identifier order: identifier i + 1 is faces[i].
    std::vector<FaceRecord> faces;
    FMFontFamily systemFamily = 0;

    FaceRecord* Face(ATSUFontID id);
    // The face opened at design units; null when FreeType can't open it.
    FT_Face OpenFace(FaceRecord& record);
    // The family's number for a name; 0 when unknown. Numbers 0 and 1 stand
    // for the system font.
    FMFontFamily FamilyNumber(const std::string& name) const;
    FMFontFamily ResolveFamily(FMFontFamily family) const;
    const std::string* FamilyName(FMFontFamily family) const;
    ATSUFontID FaceForStyle(FMFontFamily family, FMFontStyle style) const;

    static void Reset(const std::vector<std::string>& files, const std::string& systemFamily);

private:
    FontDatabase() = default;
    void Build();
    ~FontDatabase();

    FT_Library mLibrary = nullptr;
};

// The glyph of a character in a face: the Unicode map, then the symbol
// area of symbol fonts.
FT_UInt GlyphForCharacter(FT_Face face, uint32_t character);
} // namespace Platform::Fonts
