// The Unicode text-layout service of the original platform, as the font code
// calls it: styles carrying a font and a size, the list of fonts, their name
// records and curve kind, glyph look-up, ideal metrics and outline walks.
// Served from FreeType; every font identifier names one face.
#pragma once

#include "Platform/Fonts/Fonts.h"
#include "Platform/MacTypes/MacTypes.h"

#include <string>

typedef UInt32 ATSUFontID;
typedef UInt32 ATSUAttributeTag;
typedef UInt32 ByteCount;
typedef UInt32 ItemCount;
typedef UInt32 UniCharArrayOffset;
typedef UInt16 ATSCurveType;
typedef UInt16 GlyphID;
typedef void* ATSUAttributeValuePtr;
typedef UInt32 FontNameCode;
typedef UInt32 FontPlatformCode;
typedef UInt32 FontScriptCode;
typedef UInt32 FontLanguageCode;
typedef struct OpaqueATSUStyle* ATSUStyle;
typedef struct OpaqueATSUTextLayout* ATSUTextLayout;

constexpr ATSUFontID kATSUInvalidFontID = 0;
constexpr ATSUAttributeTag kATSUFontTag = 261;
constexpr ATSUAttributeTag kATSUSizeTag = 262;
constexpr ATSCurveType kATSCubicCurveType = 1;
constexpr ATSCurveType kATSQuadCurveType = 2;

// Name records: codes, platforms; kFontNo... (all bits set) matches any.
constexpr FontNameCode kFontFamilyName = 1;
constexpr FontNameCode kFontStyleName = 2;
constexpr FontNameCode kFontFullName = 4;
constexpr FontNameCode kFontPostscriptName = 6;
constexpr FontPlatformCode kFontUnicodePlatform = 0;
constexpr FontPlatformCode kFontMacintoshPlatform = 1;
constexpr FontPlatformCode kFontMicrosoftPlatform = 3;
constexpr FontPlatformCode kFontNoPlatformCode = FontPlatformCode(-1);
constexpr FontScriptCode kFontNoScriptCode = FontScriptCode(-1);
constexpr FontLanguageCode kFontNoLanguageCode = FontLanguageCode(-1);

enum : OSStatus
{
    kATSUInvalidTextLayoutErr = -8790,
    kATSUInvalidStyleErr = -8791,
    kATSUInvalidTextRangeErr = -8792,
    kATSUInvalidFontErr = -8796,
    kATSUInvalidAttributeValueErr = -8797,
    kATSUInvalidAttributeSizeErr = -8798,
    kATSUInvalidAttributeTagErr = -8799,
    kATSUNotSetErr = -8801,
    kATSULowLevelErr = -8804,
    kATSUOutputBufferTooSmallErr = -8903,
    kATSUNoFontNameErr = -8905
};

struct Float32Point
{
    float x;
    float y;
};

// Advances and side bearings of a glyph, y downwards.
struct ATSGlyphIdealMetrics
{
    Float32Point advance;
    Float32Point sideBearing;
    Float32Point otherSideBearing;
};

struct ATSLayoutRecord
{
    GlyphID glyphID;
    UInt32 flags;
    UniCharArrayOffset originalOffset;
    Fixed realPos;
};

struct ATSUGlyphInfo
{
    GlyphID glyphID;
    UInt16 reserved;
    UInt32 layoutFlags;
    UniCharArrayOffset charIndex;
    ATSUStyle style;
    float deltaY;
    float idealX;
    SInt16 screenX;
    SInt16 caretX;
};

struct ATSUGlyphInfoArray
{
    ATSUTextLayout layout;
    ItemCount numGlyphs;
    ATSUGlyphInfo glyphs[1];
};

// Outline walks. Points are in points at the style's size, relative to the
// glyph origin, y downwards. A callback answering non-zero stops the walk.
typedef OSStatus (*ATSCubicMoveToProcPtr)(const Float32Point* pt, void* callBackDataPtr);
typedef OSStatus (*ATSCubicLineToProcPtr)(const Float32Point* pt, void* callBackDataPtr);
typedef OSStatus (*ATSCubicCurveToProcPtr)(const Float32Point* pt1, const Float32Point* pt2,
                                           const Float32Point* pt3, void* callBackDataPtr);
typedef OSStatus (*ATSCubicClosePathProcPtr)(void* callBackDataPtr);
typedef OSStatus (*ATSQuadraticNewPathProcPtr)(void* callBackDataPtr);
typedef OSStatus (*ATSQuadraticLineProcPtr)(const Float32Point* pt1, const Float32Point* pt2,
                                            void* callBackDataPtr);
typedef OSStatus (*ATSQuadraticCurveProcPtr)(const Float32Point* pt1, const Float32Point* controlPt,
                                             const Float32Point* pt2, void* callBackDataPtr);
typedef OSStatus (*ATSQuadraticClosePathProcPtr)(void* callBackDataPtr);

OSStatus ATSUCreateStyle(ATSUStyle* style);
// Takes the style back to no font and 12 points.
OSStatus ATSUClearStyle(ATSUStyle style);
OSStatus ATSUDisposeStyle(ATSUStyle style);
// Font (an ATSUFontID, 4 bytes) and size (16.16 Fixed points, 4 bytes,
// above 0) are the attributes known here.
OSStatus ATSUSetAttributes(ATSUStyle style, ItemCount count, const ATSUAttributeTag tags[],
                           const ByteCount sizes[], const ATSUAttributeValuePtr values[]);

OSStatus ATSUFontCount(ItemCount* count);
// Up to arraySize identifiers, family by family with the plain face first;
// count receives how many there are in all.
OSStatus ATSUGetFontIDs(ATSUFontID fontIDs[], ItemCount arraySize, ItemCount* count);
// The outline kind of the style's font: cubic (CFF, Type 1) or quadratic
// (TrueType).
OSStatus ATSUGetNativeCurveType(ATSUStyle style, ATSCurveType* curveType);
OSStatus ATSUFontIDtoFOND(ATSUFontID font, FMFontFamily* family, FMFontStyle* style);
// The face of the family that serves the style (see ChooseStyleEntry).
OSStatus ATSUFONDtoFontID(FMFontFamily family, FMFontStyle style, ATSUFontID* font);
// A name record of the face in UTF-8 (the system encoding). Each face offers
// its family, style, full and PostScript names once each, for the Macintosh
// and Microsoft platforms, in any script and language. Copies at most
// maxLength bytes; actualLength receives the whole length.
OSStatus ATSUFindFontName(ATSUFontID font, FontNameCode code, FontPlatformCode platform,
                          FontScriptCode script, FontLanguageCode language, ByteCount maxLength, Ptr name,
                          ByteCount* actualLength, ItemCount* index);

// A layout holds the text and its one style; glyphs map one to one from
// characters through the face's Unicode character map (0 when the face has
// no glyph for a character).
OSStatus ATSUCreateTextLayoutWithTextPtr(const UniChar* text, UniCharArrayOffset offset, UniCharCount length,
                                         UniCharCount totalLength, ItemCount numberOfRuns,
                                         const UniCharCount runLengths[], ATSUStyle styles[],
                                         ATSUTextLayout* layout);
OSStatus ATSUDisposeTextLayout(ATSUTextLayout layout);
// The glyph records of a range; bufferSize gives the room at info and
// receives the room needed.
OSStatus ATSUGetGlyphInfo(ATSUTextLayout layout, UniCharArrayOffset offset, UniCharCount length,
                          ByteCount* bufferSize, ATSUGlyphInfoArray* info);
OSStatus ATSUGlyphGetIdealMetrics(ATSUStyle style, ItemCount numberOfGlyphs, const GlyphID glyphs[],
                                  ByteCount strideBytes, ATSGlyphIdealMetrics metrics[]);
// Cubic walks serve cubic fonts only, quadratic walks quadratic fonts only;
// the other kind answers kATSUInvalidFontErr. A contour's closing straight
// line back to its start is not passed: the close-path call stands for it.
// callbackResult receives the status of a callback that stopped the walk.
OSStatus ATSUGlyphGetCubicPaths(ATSUStyle style, GlyphID glyph, ATSCubicMoveToProcPtr moveTo,
                                ATSCubicLineToProcPtr lineTo, ATSCubicCurveToProcPtr curveTo,
                                ATSCubicClosePathProcPtr closePath, void* callBackDataPtr,
                                OSStatus* callbackResult);
OSStatus ATSUGlyphGetQuadraticPaths(ATSUStyle style, GlyphID glyph, ATSQuadraticNewPathProcPtr newPath,
                                    ATSQuadraticLineProcPtr lineProc, ATSQuadraticCurveProcPtr curveProc,
                                    ATSQuadraticClosePathProcPtr closePath, void* callBackDataPtr,
                                    OSStatus* callbackResult);

namespace Platform::Fonts
{
// Kerning of a character pair in the face, as a fraction of the em
// (negative moves the pair closer); 0 without a pair. False for an unknown
// face.
bool GetKerningPair(ATSUFontID font, UniChar first, UniChar second, float* emValue);
// The width of the text (advances plus kerning) and the height of one line
// (ascent, descent and line gap) at the size in points.
bool MeasureText(ATSUFontID font, float size, const std::u32string& text, float* width, float* height);
} // namespace Platform::Fonts
