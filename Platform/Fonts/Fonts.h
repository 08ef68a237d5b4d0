// The font manager of the original platform, as the font code calls it,
// served from fontconfig and FreeType.
//
// A font family is what the original called a 'FOND': the faces that share
// one legacy family name (name record 1), told apart by their QuickDraw
// style. Family numbers are derived from the family name, so they stay the
// same from run to run on one set of fonts. Family number 0 stands for the
// system font and 1 for the application font, as on the original platform.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <string>
#include <vector>

typedef SInt16 FMFontFamily;
typedef SInt16 FMFontStyle;
typedef SInt16 ScriptCode;

// QuickDraw style bits.
enum : SInt16
{
    normal = 0,
    bold = 0x1,
    italic = 0x2,
    underline = 0x4,
    outline = 0x8,
    shadow = 0x10,
    condense = 0x20,
    extend = 0x40
};

enum : OSStatus
{
    kFMInvalidFontFamilyErr = -985,
    kFMInvalidFontErr = -986
};

constexpr ScriptCode smRoman = 0;

// Ascent, descent, widest character width and leading of a family at a size
// and style, in whole points.
struct FontInfo
{
    SInt16 ascent;
    SInt16 descent;
    SInt16 widMax;
    SInt16 leading;
};

// The family's name as a Pascal string (UTF-8, at most 255 bytes); an empty
// name for an unknown number.
void GetFontName(SInt16 familyID, Str255 name);
// The number of the family with this Pascal name; 0 when there is none.
void GetFNum(ConstStr255Param name, SInt16* familyID);
// Every family here is written in the Roman script.
ScriptCode FontToScript(SInt16 fontNumber);
// The family numbers of the system font and of the application font.
SInt16 GetSysFont();
SInt16 GetAppFont();
// Metrics of the family's face that best matches the style, at the size.
// An unknown family gives all zero.
void FetchFontInfo(SInt16 fontID, SInt16 fontSize, SInt16 fontStyle, FontInfo* info);

namespace Platform::Fonts
{
// Which of several faces of one family serves a QuickDraw style: each
// candidate scores the number of the low 8 bits in which its style and the
// wanted style agree; the first with the highest score wins, and a score of
// 0 is never chosen. Answers the index, or -1.
int ChooseStyleEntry(const std::vector<SInt16>& candidateStyles, SInt16 wanted);

// Replaces the fonts the program sees by exactly these font files (each
// scanned by fontconfig), and names the family that serves as system and
// application font. Tests use it to be independent of the machine's fonts;
// it must run before the first font call. An empty list goes back to the
// fonts fontconfig finds on the machine.
void UseOnlyFontFiles(const std::vector<std::string>& paths, const std::string& systemFamily);
} // namespace Platform::Fonts
