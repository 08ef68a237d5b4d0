#include "ATSUnicode.h"
#include "FontDatabase_p.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

using Platform::Fonts::FaceRecord;
using Platform::Fonts::FontDatabase;

struct OpaqueATSUStyle
{
    ATSUFontID font = kATSUInvalidFontID;
    float size = 12.0f;
};

struct OpaqueATSUTextLayout
{
    std::u16string text;
    ATSUStyle style = nullptr;
};

namespace
{
typedef std::lock_guard<std::recursive_mutex> Hold;

SInt16 RoundToShort(double v)
{
    double r = std::lround(v);
    return SInt16(std::clamp(r, -32768.0, 32767.0));
}

// The style's face, opened; null when it has none.
FT_Face StyleFace(ATSUStyle style, FaceRecord** recordOut = nullptr)
{
    if (!style)
        return nullptr;
    FaceRecord* record = FontDatabase::Instance().Face(style->font);
    if (!record)
        return nullptr;
    if (recordOut)
        *recordOut = record;
    return FontDatabase::Instance().OpenFace(*record);
}

// One contour segment of a walk, in the service's space (points, y down).
struct Segment
{
    enum Kind
    {
        Line,
        Conic,
        Cubic
    } kind;
    Float32Point c1, c2, to;
};

struct Contour
{
    Float32Point start;
    std::vector<Segment> segments;
};

// The contours of a glyph outline as FreeType holds them, scaled to points
// and turned y down. A contour's closing straight line is left out; closing
// curves are kept. False for a malformed outline.
bool CollectContours(const FT_Outline& outline, float scale, std::vector<Contour>& contours)
{
    auto at = [&](int i) {
        return Float32Point{float(outline.points[i].x) * scale, -float(outline.points[i].y) * scale};
    };
    auto tagAt = [&](int i) { return FT_CURVE_TAG(outline.tags[i]); };
    auto mid = [](Float32Point a, Float32Point b) {
        return Float32Point{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
    };
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c)
    {
        int last = outline.contours[c];
        if (last < first || last >= outline.n_points)
            return false;
        Contour contour;
        int limit = last;
        int p = first;
        Float32Point start = at(first);
        if (tagAt(first) == FT_CURVE_TAG_CUBIC)
            return false;
        if (tagAt(first) == FT_CURVE_TAG_CONIC)
        {
            if (tagAt(last) == FT_CURVE_TAG_ON)
            {
                start = at(last);
                --limit;
            }
            else
                start = mid(start, at(last));
            --p;
        }
        contour.start = start;
        bool closedByCurve = false;
        Float32Point current = start;
        while (p < limit && !closedByCurve)
        {
            ++p;
            char tag = tagAt(p);
            if (tag == FT_CURVE_TAG_ON)
            {
                current = at(p);
                contour.segments.push_back({Segment::Line, {}, {}, current});
                continue;
            }
            if (tag == FT_CURVE_TAG_CONIC)
            {
                Float32Point control = at(p);
                for (;;)
                {
                    if (p < limit)
                    {
                        ++p;
                        Float32Point next = at(p);
                        char nextTag = tagAt(p);
                        if (nextTag == FT_CURVE_TAG_ON)
                        {
                            current = next;
                            contour.segments.push_back({Segment::Conic, control, {}, current});
                            break;
                        }
                        if (nextTag != FT_CURVE_TAG_CONIC)
                            return false;
                        current = mid(control, next);
                        contour.segments.push_back({Segment::Conic, control, {}, current});
                        control = next;
                        continue;
                    }
                    contour.segments.push_back({Segment::Conic, control, {}, start});
                    closedByCurve = true;
                    break;
                }
                continue;
            }
            // Cubic: two control points, then an end point or the start.
            if (p + 1 > limit || tagAt(p + 1) != FT_CURVE_TAG_CUBIC)
                return false;
            Float32Point c1 = at(p), c2 = at(p + 1);
            p += 2;
            if (p <= limit)
            {
                current = at(p);
                contour.segments.push_back({Segment::Cubic, c1, c2, current});
                continue;
            }
            contour.segments.push_back({Segment::Cubic, c1, c2, start});
            closedByCurve = true;
        }
        contours.push_back(std::move(contour));
        first = last + 1;
    }
    return true;
}

OSStatus LoadContours(ATSUStyle style, GlyphID glyph, ATSCurveType kind, std::vector<Contour>& contours)
{
    FaceRecord* record = nullptr;
    FT_Face face = StyleFace(style, &record);
    if (!face)
        return style ? OSStatus(kATSUInvalidFontErr) : OSStatus(kATSUInvalidStyleErr);
    if (record->curveType != kind)
        return kATSUInvalidFontErr;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return kATSULowLevelErr;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return noErr;
    float scale = style->size / float(face->units_per_EM);
    return CollectContours(face->glyph->outline, scale, contours) ? OSStatus(noErr)
                                                                  : OSStatus(kATSULowLevelErr);
}
} // namespace

// Font manager

void GetFontName(SInt16 familyID, Str255 name)
{
    if (!name)
        return;
    Hold hold(FontDatabase::Lock());
    name[0] = 0;
    const std::string* family = FontDatabase::Instance().FamilyName(familyID);
    if (!family)
        return;
    size_t n = std::min<size_t>(family->size(), 255);
    // Never cut a UTF-8 sequence.
    while (n > 0 && n < family->size() && (uint8_t((*family)[n]) & 0xC0) == 0x80)
        --n;
    name[0] = uint8_t(n);
    std::memcpy(name + 1, family->data(), n);
}

void GetFNum(ConstStr255Param name, SInt16* familyID)
{
    if (!familyID)
        return;
    *familyID = 0;
    if (!name)
        return;
    Hold hold(FontDatabase::Lock());
    *familyID =
        FontDatabase::Instance().FamilyNumber(std::string(reinterpret_cast<const char*>(name + 1), name[0]));
}

ScriptCode FontToScript(SInt16)
{
    return smRoman;
}

SInt16 GetSysFont()
{
    Hold hold(FontDatabase::Lock());
    return FontDatabase::Instance().systemFamily;
}

SInt16 GetAppFont()
{
    return GetSysFont();
}

void FetchFontInfo(SInt16 fontID, SInt16 fontSize, SInt16 fontStyle, FontInfo* info)
{
    if (!info)
        return;
    *info = FontInfo{0, 0, 0, 0};
    Hold hold(FontDatabase::Lock());
    FontDatabase& database = FontDatabase::Instance();
    FaceRecord* record = database.Face(database.FaceForStyle(fontID, fontStyle));
    FT_Face face = record ? database.OpenFace(*record) : nullptr;
    if (!face)
        return;
    double scale = double(fontSize) / face->units_per_EM;
    info->ascent = RoundToShort(face->ascender * scale);
    info->descent = RoundToShort(-face->descender * scale);
    info->widMax = RoundToShort(face->max_advance_width * scale);
    info->leading = RoundToShort((face->height - face->ascender + face->descender) * scale);
}

// Styles

OSStatus ATSUCreateStyle(ATSUStyle* style)
{
    if (!style)
        return paramErr;
    *style = new OpaqueATSUStyle;
    return noErr;
}

OSStatus ATSUClearStyle(ATSUStyle style)
{
    if (!style)
        return kATSUInvalidStyleErr;
    *style = OpaqueATSUStyle{};
    return noErr;
}

OSStatus ATSUDisposeStyle(ATSUStyle style)
{
    if (!style)
        return kATSUInvalidStyleErr;
    delete style;
    return noErr;
}

OSStatus ATSUSetAttributes(ATSUStyle style, ItemCount count, const ATSUAttributeTag tags[],
                           const ByteCount sizes[], const ATSUAttributeValuePtr values[])
{
    if (!style)
        return kATSUInvalidStyleErr;
    if (count > 0 && (!tags || !sizes || !values))
        return paramErr;
    Hold hold(FontDatabase::Lock());
    for (ItemCount i = 0; i < count; ++i)
    {
        if (tags[i] != kATSUFontTag && tags[i] != kATSUSizeTag)
            return kATSUInvalidAttributeTagErr;
        if (sizes[i] != 4)
            return kATSUInvalidAttributeSizeErr;
        if (!values[i])
            return kATSUInvalidAttributeValueErr;
        if (tags[i] == kATSUFontTag)
        {
            ATSUFontID font;
            std::memcpy(&font, values[i], 4);
            if (!FontDatabase::Instance().Face(font))
                return kATSUInvalidFontErr;
            style->font = font;
        }
        else
        {
            Fixed size;
            std::memcpy(&size, values[i], 4);
            if (size <= 0)
                return kATSUInvalidAttributeValueErr;
            style->size = float(size) / 65536.0f;
        }
    }
    return noErr;
}

// Fonts

OSStatus ATSUFontCount(ItemCount* count)
{
    if (!count)
        return paramErr;
    Hold hold(FontDatabase::Lock());
    *count = ItemCount(FontDatabase::Instance().faces.size());
    return noErr;
}

OSStatus ATSUGetFontIDs(ATSUFontID fontIDs[], ItemCount arraySize, ItemCount* count)
{
    Hold hold(FontDatabase::Lock());
    ItemCount total = ItemCount(FontDatabase::Instance().faces.size());
    if (fontIDs)
        for (ItemCount i = 0; i < std::min(arraySize, total); ++i)
            fontIDs[i] = i + 1;
    if (count)
        *count = total;
    return noErr;
}

OSStatus ATSUGetNativeCurveType(ATSUStyle style, ATSCurveType* curveType)
{
    if (!style)
        return kATSUInvalidStyleErr;
    if (!curveType)
        return paramErr;
    Hold hold(FontDatabase::Lock());
    FaceRecord* record = FontDatabase::Instance().Face(style->font);
    if (!record)
        return kATSUNotSetErr;
    *curveType = record->curveType;
    return noErr;
}

OSStatus ATSUFontIDtoFOND(ATSUFontID font, FMFontFamily* family, FMFontStyle* style)
{
    Hold hold(FontDatabase::Lock());
    FaceRecord* record = FontDatabase::Instance().Face(font);
    if (!record)
        return kATSUInvalidFontErr;
    if (family)
        *family = record->familyNumber;
    if (style)
        *style = record->qdStyle;
    return noErr;
}

OSStatus ATSUFONDtoFontID(FMFontFamily family, FMFontStyle style, ATSUFontID* font)
{
    if (!font)
        return paramErr;
    Hold hold(FontDatabase::Lock());
    *font = FontDatabase::Instance().FaceForStyle(family, style);
    return *font == kATSUInvalidFontID ? OSStatus(kATSUInvalidFontErr) : OSStatus(noErr);
}

OSStatus ATSUFindFontName(ATSUFontID font, FontNameCode code, FontPlatformCode platform, FontScriptCode,
                          FontLanguageCode, ByteCount maxLength, Ptr name, ByteCount* actualLength,
                          ItemCount* index)
{
    Hold hold(FontDatabase::Lock());
    FaceRecord* record = FontDatabase::Instance().Face(font);
    if (!record)
        return kATSUInvalidFontErr;
    if (platform != kFontNoPlatformCode && platform != kFontMacintoshPlatform &&
        platform != kFontMicrosoftPlatform)
        return kATSUNoFontNameErr;
    const std::string* text = nullptr;
    switch (code)
    {
    case kFontFamilyName:
        text = &record->family;
        break;
    case kFontStyleName:
        text = &record->style;
        break;
    case kFontFullName:
        text = &record->fullName;
        break;
    case kFontPostscriptName:
        text = &record->postscriptName;
        break;
    default:
        return kATSUNoFontNameErr;
    }
    if (text->empty())
        return kATSUNoFontNameErr;
    if (name)
        std::memcpy(name, text->data(), std::min<size_t>(maxLength, text->size()));
    if (actualLength)
        *actualLength = ByteCount(text->size());
    if (index)
        *index = code;
    return noErr;
}

// Layouts and glyphs

OSStatus ATSUCreateTextLayoutWithTextPtr(const UniChar* text, UniCharArrayOffset offset, UniCharCount length,
                                         UniCharCount totalLength, ItemCount numberOfRuns,
                                         const UniCharCount*, ATSUStyle styles[], ATSUTextLayout* layout)
{
    if (!layout || !text || offset + length > totalLength)
        return paramErr;
    if (numberOfRuns > 0 && (!styles || !styles[0]))
        return kATSUInvalidStyleErr;
    auto* made = new OpaqueATSUTextLayout;
    made->text.assign(reinterpret_cast<const char16_t*>(text + offset), length);
    made->style = numberOfRuns > 0 ? styles[0] : nullptr;
    *layout = made;
    return noErr;
}

OSStatus ATSUDisposeTextLayout(ATSUTextLayout layout)
{
    if (!layout)
        return kATSUInvalidTextLayoutErr;
    delete layout;
    return noErr;
}

OSStatus ATSUGetGlyphInfo(ATSUTextLayout layout, UniCharArrayOffset offset, UniCharCount length,
                          ByteCount* bufferSize, ATSUGlyphInfoArray* info)
{
    if (!layout)
        return kATSUInvalidTextLayoutErr;
    if (!bufferSize)
        return paramErr;
    if (offset > layout->text.size() || length > layout->text.size() - offset)
        return kATSUInvalidTextRangeErr;
    Hold hold(FontDatabase::Lock());
    FT_Face face = StyleFace(layout->style);
    if (!face)
        return kATSUNotSetErr;
    std::vector<ATSUGlyphInfo> glyphs;
    for (UniCharCount i = offset; i < offset + length; ++i)
    {
        uint32_t c = layout->text[i];
        UniCharArrayOffset at = UniCharArrayOffset(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < offset + length)
        {
            uint32_t low = layout->text[i + 1];
            if (low >= 0xDC00 && low < 0xE000)
            {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        ATSUGlyphInfo glyph{};
        glyph.glyphID = GlyphID(Platform::Fonts::GlyphForCharacter(face, c));
        glyph.charIndex = at;
        glyph.style = layout->style;
        glyphs.push_back(glyph);
    }
    const ByteCount header = ByteCount(offsetof(ATSUGlyphInfoArray, glyphs));
    ByteCount needed = header + ByteCount(glyphs.size() * sizeof(ATSUGlyphInfo));
    if (!info)
    {
        *bufferSize = needed;
        return noErr;
    }
    if (*bufferSize < header + (glyphs.empty() ? 0 : sizeof(ATSUGlyphInfo)))
        return kATSUOutputBufferTooSmallErr;
    size_t fits = std::min(glyphs.size(), size_t((*bufferSize - header) / sizeof(ATSUGlyphInfo)));
    info->layout = layout;
    info->numGlyphs = ItemCount(fits);
    for (size_t i = 0; i < fits; ++i)
        info->glyphs[i] = glyphs[i];
    *bufferSize = needed;
    return noErr;
}

OSStatus ATSUGlyphGetIdealMetrics(ATSUStyle style, ItemCount numberOfGlyphs, const GlyphID glyphs[],
                                  ByteCount strideBytes, ATSGlyphIdealMetrics metrics[])
{
    if (!style)
        return kATSUInvalidStyleErr;
    if (numberOfGlyphs > 0 && (!glyphs || !metrics))
        return paramErr;
    Hold hold(FontDatabase::Lock());
    FT_Face face = StyleFace(style);
    if (!face)
        return kATSUNotSetErr;
    float scale = style->size / float(face->units_per_EM);
    for (ItemCount i = 0; i < numberOfGlyphs; ++i)
    {
        GlyphID glyph =
            *reinterpret_cast<const GlyphID*>(reinterpret_cast<const char*>(glyphs) + i * strideBytes);
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
            return kATSULowLevelErr;
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        ATSGlyphIdealMetrics& out = metrics[i];
        out.advance = {float(m.horiAdvance) * scale, 0.0f};
        out.sideBearing = {float(m.horiBearingX) * scale, -float(m.horiBearingY) * scale};
        out.otherSideBearing = {float(m.horiAdvance - m.horiBearingX - m.width) * scale,
                                float(m.height - m.horiBearingY) * scale};
    }
    return noErr;
}

OSStatus ATSUGlyphGetCubicPaths(ATSUStyle style, GlyphID glyph, ATSCubicMoveToProcPtr moveTo,
                                ATSCubicLineToProcPtr lineTo, ATSCubicCurveToProcPtr curveTo,
                                ATSCubicClosePathProcPtr closePath, void* data, OSStatus* callbackResult)
{
    if (!style)
        return kATSUInvalidStyleErr;
    if (!moveTo || !lineTo || !curveTo || !closePath)
        return paramErr;
    std::vector<Contour> contours;
    {
        Hold hold(FontDatabase::Lock());
        OSStatus status = LoadContours(style, glyph, kATSCubicCurveType, contours);
        if (status != noErr)
            return status;
    }
    OSStatus result = noErr;
    for (const Contour& contour : contours)
    {
        if ((result = moveTo(&contour.start, data)) != noErr)
            break;
        for (const Segment& s : contour.segments)
        {
            if (s.kind == Segment::Line)
                result = lineTo(&s.to, data);
            else if (s.kind == Segment::Cubic)
                result = curveTo(&s.c1, &s.c2, &s.to, data);
            else
                result = kATSULowLevelErr; // a cubic font holds no conics
            if (result != noErr)
                break;
        }
        if (result != noErr || (result = closePath(data)) != noErr)
            break;
    }
    if (callbackResult)
        *callbackResult = result;
    return noErr;
}

OSStatus ATSUGlyphGetQuadraticPaths(ATSUStyle style, GlyphID glyph, ATSQuadraticNewPathProcPtr newPath,
                                    ATSQuadraticLineProcPtr lineProc, ATSQuadraticCurveProcPtr curveProc,
                                    ATSQuadraticClosePathProcPtr closePath, void* data,
                                    OSStatus* callbackResult)
{
    if (!style)
        return kATSUInvalidStyleErr;
    if (!newPath || !lineProc || !curveProc || !closePath)
        return paramErr;
    std::vector<Contour> contours;
    {
        Hold hold(FontDatabase::Lock());
        OSStatus status = LoadContours(style, glyph, kATSQuadCurveType, contours);
        if (status != noErr)
            return status;
    }
    OSStatus result = noErr;
    for (const Contour& contour : contours)
    {
        if ((result = newPath(data)) != noErr)
            break;
        Float32Point from = contour.start;
        for (const Segment& s : contour.segments)
        {
            if (s.kind == Segment::Line)
                result = lineProc(&from, &s.to, data);
            else if (s.kind == Segment::Conic)
                result = curveProc(&from, &s.c1, &s.to, data);
            else
                result = kATSULowLevelErr; // a quadratic font holds no cubics
            if (result != noErr)
                break;
            from = s.to;
        }
        if (result != noErr || (result = closePath(data)) != noErr)
            break;
    }
    if (callbackResult)
        *callbackResult = result;
    return noErr;
}

namespace Platform::Fonts
{
bool GetKerningPair(ATSUFontID font, UniChar first, UniChar second, float* emValue)
{
    Hold hold(FontDatabase::Lock());
    FontDatabase& database = FontDatabase::Instance();
    FaceRecord* record = database.Face(font);
    FT_Face face = record ? database.OpenFace(*record) : nullptr;
    if (!face)
        return false;
    float value = 0.0f;
    if (FT_HAS_KERNING(face))
    {
        FT_Vector kern{0, 0};
        if (FT_Get_Kerning(face, GlyphForCharacter(face, first), GlyphForCharacter(face, second),
                           FT_KERNING_UNSCALED, &kern) == 0)
            value = float(kern.x) / float(face->units_per_EM);
    }
    if (emValue)
        *emValue = value;
    return true;
}

bool MeasureText(ATSUFontID font, float size, const std::u32string& text, float* width, float* height)
{
    Hold hold(FontDatabase::Lock());
    FontDatabase& database = FontDatabase::Instance();
    FaceRecord* record = database.Face(font);
    FT_Face face = record ? database.OpenFace(*record) : nullptr;
    if (!face)
        return false;
    double scale = double(size) / face->units_per_EM;
    double advance = 0.0;
    FT_UInt previous = 0;
    for (char32_t c : text)
    {
        FT_UInt glyph = GlyphForCharacter(face, c);
        if (previous && FT_HAS_KERNING(face))
        {
            FT_Vector kern{0, 0};
            if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNSCALED, &kern) == 0)
                advance += kern.x;
        }
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
            advance += face->glyph->metrics.horiAdvance;
        previous = glyph;
    }
    if (width)
        *width = float(advance * scale);
    if (height)
        *height = float(face->height * scale);
    return true;
}
} // namespace Platform::Fonts
