// The platform half of the fonts: filling the font list, metrics, kerning
// tables and glyph outlines, over the platform's font services.
#pragma once

#include "ZkCore/TZkFont.h"

#include "Platform/Fonts/FontResources.h"
#include "Platform/MacTypes/MacTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TFontList;

// Always true.
bool SysDepInitTrueType();
// Fills the list from the installed faces. When that accepts no face and
// classicFallback is set, the faces come from the classic family resources
// instead; the second flag has no effect.
void SysDepBuildFontList(TFontList* list, bool classicFallback, bool second);
// The fallback: every family resource through AddAllTrueTypeStyles.
void AddClassicFontFamilies(TFontList* list);
// Adds the outline faces of one classic family (a Pascal name) to the list.
void AddAllTrueTypeStyles(TFontList* list, const unsigned char* familyName, short familyNumber);
int32_t SysDepGetMetrics(TZkFont& font, ZkFontInfo& info);
TZkKerning* MakeTZkKerning(TZkFont* font);
ZkResult SysDepBuildOutline(unsigned short character, const TZkFont& font, ZkBeginPathProc begin,
                            ZkLineToProc lineTo, ZkCurveToProc curveTo, ZkBezierToProc bezierTo,
                            ZkEndPathProc endPath, TZkCharacterMetrics& metrics, void* user);

// Between the style word and the platform's 8-bit style (shadow and outline
// exchange places); other bits are dropped.
short ZkFontStyle2MacStyle(unsigned style);
unsigned MacStyle2ZkFontStyle(short style);

// Reading the tables of an 'sfnt' resource. Results: 0, or
enum : short
{
    kSfntTableMissing = -1, // the resource has no such table
    kSfntNameMissing = -2,  // no name record matches
    kSfntReadFailed = -3    // the resource can't be read, or its bytes are malformed
};
constexpr unsigned kSfntAnyCode = 0xFFFFFFFFu; // a name record's platform, script or language: any

// The name record with this number, platform, script (encoding) and language
// (each kSfntAnyCode for any). length receives the record's length and
// min(maxLength, length) bytes go to buffer (when given). 0, or one of the
// results above; paramErr for a null resource.
short GetIndexedFontName(SfntResourceHandle sfnt, bool inMemory, short nameNumber, unsigned platform,
                         unsigned script, unsigned language, short maxLength, char* buffer, short* length);
// The table with the tag. In memory, *table points into the resource's bytes;
// otherwise it is a new block (NewPtr) of the table that the caller frees
// with DisposePtr. *length receives the table's length.
short GetSfntTablePtr(SfntResourceHandle sfnt, bool inMemory, uint32_t tag, Ptr* table, int32_t* length);
// Part of the table: from offset, *length bytes asked for and received, cut
// at the table's end; an offset beyond the end fails (kSfntReadFailed).
// The block is as for GetSfntTablePtr.
short GetPartialSfntTablePtr(SfntResourceHandle sfnt, bool inMemory, uint32_t tag, int32_t offset,
                             int32_t* length, Ptr* table);

// The 'FOND' family resource, read in its published big-endian layout.
struct FondAssociation
{
    int16_t pointSize; // 0: an outline face
    int16_t style;     // QuickDraw style
    int16_t number;    // the face's resource number
};
struct FondKerningPair
{
    uint8_t first;
    uint8_t second;
    int16_t value; // 1/4096 em, sign and magnitude when the top bits are 100
};
enum class FondResult
{
    Ok,
    NoKerningTable, // kerning offset not above 0, or no entries
    Malformed       // a count or offset points outside the bytes
};
FondResult DecodeFondAssociations(const uint8_t* fond, size_t size, std::vector<FondAssociation>& entries);
// The pairs of the kerning entry that best fits the QuickDraw style: each
// entry scores the number of low 8 bits in which its style and the wanted
// one agree; the first with the highest score wins, a score of 0 never.
// No entry chosen: Ok with no pairs.
FondResult DecodeFondKerning(const uint8_t* fond, size_t size, short qdStyle,
                             std::vector<FondKerningPair>& pairs);
// A stored kerning value in em: 100 in the top three bits marks sign and
// magnitude (-(v & 0x7FFF)), otherwise two's complement; over 4096.
float FondKerningValue(uint16_t stored);

// The kerning of a face: the pairs of its family resource's kerning table
// when it carries one, else the kerning pairs of the face's own font file.
class MacKerning : public TZkKerning
{
public:
    explicit MacKerning(TZkFont* font) : TZkKerning(font) {}
    float FindKerning(unsigned short first, unsigned short second) override;

    // Loads the pairs from these family-resource bytes, as loading does with
    // the platform's; the table counts as loaded whatever the result.
    FondResult LoadFamilyResource(const uint8_t* fond, size_t size);

private:
    // The face of the font's family that serves its style, for the font
    // file's own pairs.
    void FindPlatformFace();

    bool mFromFamilyResource = false; // the family resource's pairs serve
    std::vector<FondKerningPair> mPairs;
    uint32_t mFace = 0; // the platform face, found on first use; 0 for none
};
