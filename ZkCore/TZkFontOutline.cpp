// Glyph outlines: the text-layout service's paths, quadratic or cubic, turned
// into the font callbacks' one vocabulary, y up.
#include "TZkFontSysDep.h"

#include "Platform/Fonts/ATSUnicode.h"
#include "Platform/Memory/Memory.h"

namespace
{
// The build in progress. One build at a time, on one thread.
ZkBeginPathProc lBeginPathProc = nullptr;
ZkLineToProc lLineToProc = nullptr;
ZkCurveToProc lCurveToProc = nullptr;
ZkBezierToProc lBezierToProc = nullptr;
ZkEndPathProc lEndPathProc = nullptr;
bool myFirstPoint = false;
TOutlinePoint firstVertex{0, 0};
TOutlinePoint lastVertex{0, 0};

// The service's points are y down.
TOutlinePoint Flip(const Float32Point& p)
{
    return TOutlinePoint{p.x, -p.y};
}

OSStatus QuadraticNewPath(void*)
{
    myFirstPoint = true;
    return noErr;
}

OSStatus QuadraticLine(const Float32Point* from, const Float32Point* to, void* user)
{
    if (myFirstPoint)
    {
        myFirstPoint = false;
        if (lBeginPathProc)
            lBeginPathProc(Flip(*from), false, user);
    }
    if (lLineToProc)
        lLineToProc(Flip(*to), user);
    return noErr;
}

OSStatus QuadraticCurve(const Float32Point* from, const Float32Point* control, const Float32Point* to,
                        void* user)
{
    if (myFirstPoint)
    {
        myFirstPoint = false;
        if (lBeginPathProc)
            lBeginPathProc(Flip(*from), false, user);
    }
    if (lCurveToProc)
        lCurveToProc(Flip(*control), Flip(*to), user);
    return noErr;
}

OSStatus QuadraticClosePath(void* user)
{
    if (lEndPathProc)
        lEndPathProc(user);
    return noErr;
}

OSStatus CubicMoveTo(const Float32Point* p, void* user)
{
    firstVertex = lastVertex = Flip(*p);
    if (lBeginPathProc)
        lBeginPathProc(firstVertex, true, user);
    return noErr;
}

OSStatus CubicLineTo(const Float32Point* p, void* user)
{
    lastVertex = Flip(*p);
    if (lLineToProc)
        lLineToProc(lastVertex, user);
    return noErr;
}

OSStatus CubicCurveTo(const Float32Point* c1, const Float32Point* c2, const Float32Point* p, void* user)
{
    lastVertex = Flip(*p);
    if (lBezierToProc)
        lBezierToProc(Flip(*c1), Flip(*c2), lastVertex, user);
    return noErr;
}

OSStatus CubicClosePath(void* user)
{
    // Cubic contours are closed explicitly. A NaN compares as different.
    if (!(firstVertex.x == lastVertex.x) || !(firstVertex.y == lastVertex.y))
    {
        if (lLineToProc)
            lLineToProc(firstVertex, user);
    }
    if (lEndPathProc)
        lEndPathProc(user);
    return noErr;
}

// The first glyph the layout gives for the character; false without one.
bool GlyphOf(ATSUStyle style, unsigned short character, GlyphID& glyph)
{
    UniChar text = character;
    UniCharCount run = 1;
    ATSUTextLayout layout = nullptr;
    if (ATSUCreateTextLayoutWithTextPtr(&text, 0, 1, 1, 1, &run, &style, &layout) != noErr)
        return false;
    alignas(8) char buffer[128];
    ByteCount size = sizeof buffer;
    auto* info = reinterpret_cast<ATSUGlyphInfoArray*>(buffer);
    OSStatus status = ATSUGetGlyphInfo(layout, 0, 1, &size, info);
    ATSUDisposeTextLayout(layout);
    if (status != noErr || info->numGlyphs == 0)
        return false;
    glyph = info->glyphs[0].glyphID;
    return true;
}

// Checks the curve kind the service reports for a font once per font
// number, by walking the space character's paths.
class CurveTypeAnalyzer
{
public:
    CurveTypeAnalyzer()
    {
        SInt32 version = 0;
        mCheckEnabled = Gestalt(FOUR_CHAR_CODE("sysv"), &version) == noErr && version > 0x102F;
    }
    virtual ~CurveTypeAnalyzer() = default;

    OSStatus GetNativeCurveType(ATSUStyle style, unsigned short* kind, short fontNumber)
    {
        ATSCurveType reported = 0;
        OSStatus status = ATSUGetNativeCurveType(style, &reported);
        *kind = reported;
        if (status == noErr && mCheckEnabled)
            *kind = CheckNativeCurveType(style, reported, fontNumber);
        return status;
    }

private:
    unsigned short CheckNativeCurveType(ATSUStyle style, unsigned short reported, short fontNumber)
    {
        if (fontNumber == mFontNumber)
            return mKind;
        mFontNumber = fontNumber;
        mKind = reported;
        int result = Enumerate(style, reported);
        if (result != 0 && (reported == kATSCubicCurveType || reported == kATSQuadCurveType))
        {
            unsigned short other = reported == kATSCubicCurveType ? kATSQuadCurveType : kATSCubicCurveType;
            if (Enumerate(style, other) == 0)
                mKind = other;
        }
        return mKind;
    }

    // The walk's status when it fails, else 1 when any path call came, else 0.
    int Enumerate(ATSUStyle style, unsigned short kind)
    {
        quadraticCallbackCount = cubicCallbackCount = 0;
        GlyphID glyph = 0;
        GlyphOf(style, mTestCharacter, glyph);
        OSStatus callbackResult = noErr;
        OSStatus status;
        if (kind == kATSQuadCurveType)
            status = ATSUGlyphGetQuadraticPaths(style, glyph, CountQuadNewPath, CountQuadLine, CountQuadCurve,
                                                CountQuadClose, nullptr, &callbackResult);
        else if (kind == kATSCubicCurveType)
            status = ATSUGlyphGetCubicPaths(style, glyph, CountCubicMove, CountCubicLine, CountCubicCurve,
                                            CountCubicClose, nullptr, &callbackResult);
        else
            return -1;
        if (status != noErr)
            return status;
        return (quadraticCallbackCount + cubicCallbackCount) > 0 ? 1 : 0;
    }

    static OSStatus CountQuadNewPath(void*) { return ++quadraticCallbackCount, noErr; }
    static OSStatus CountQuadLine(const Float32Point*, const Float32Point*, void*)
    {
        return ++quadraticCallbackCount, noErr;
    }
    static OSStatus CountQuadCurve(const Float32Point*, const Float32Point*, const Float32Point*, void*)
    {
        return ++quadraticCallbackCount, noErr;
    }
    static OSStatus CountQuadClose(void*) { return ++quadraticCallbackCount, noErr; }
    static OSStatus CountCubicMove(const Float32Point*, void*) { return ++cubicCallbackCount, noErr; }
    static OSStatus CountCubicLine(const Float32Point*, void*) { return ++cubicCallbackCount, noErr; }
    static OSStatus CountCubicCurve(const Float32Point*, const Float32Point*, const Float32Point*, void*)
    {
        return ++cubicCallbackCount, noErr;
    }
    static OSStatus CountCubicClose(void*) { return ++cubicCallbackCount, noErr; }

    static inline int quadraticCallbackCount = 0;
    static inline int cubicCallbackCount = 0;

    bool mCheckEnabled = false;
    unsigned short mTestCharacter = 32;
    short mFontNumber = 0;
    unsigned short mKind = 0;
};

CurveTypeAnalyzer cta;
} // namespace

ZkResult SysDepBuildOutline(unsigned short character, const TZkFont& font, ZkBeginPathProc begin,
                            ZkLineToProc lineTo, ZkCurveToProc curveTo, ZkBezierToProc bezierTo,
                            ZkEndPathProc endPath, TZkCharacterMetrics& metrics, void* user)
{
    if (font.GetFontImp() != kZkFontImpTextLayout)
        return kZkErrFontNoOutline;
    lBeginPathProc = begin;
    lLineToProc = lineTo;
    lCurveToProc = curveTo;
    lBezierToProc = bezierTo;
    lEndPathProc = endPath;

    ATSUStyle style = nullptr;
    if (ATSUCreateStyle(&style) != noErr)
        return kZkErrMemoryFull;
    ATSUFontID id = kATSUInvalidFontID;
    if (ATSUFONDtoFontID(font.GetFontNum(), ZkFontStyle2MacStyle(font.GetFontStyle()), &id) != noErr)
    {
        ATSUDisposeStyle(style);
        return kZkErrFontUnavailable;
    }
    Fixed size = Fixed(double(font.GetSize()) * 65536.0);
    ATSUAttributeTag tags[] = {kATSUFontTag, kATSUSizeTag};
    ByteCount sizes[] = {4, 4};
    ATSUAttributeValuePtr values[] = {&id, &size};
    GlyphID glyph = 0;
    ATSGlyphIdealMetrics ideal{};
    if (ATSUSetAttributes(style, 2, tags, sizes, values) != noErr || !GlyphOf(style, character, glyph) ||
        ATSUGlyphGetIdealMetrics(style, 1, &glyph, sizeof(GlyphID), &ideal) != noErr)
    {
        ATSUDisposeStyle(style);
        return kZkErrFontNoOutline;
    }
    metrics.leftSideBearing = ideal.sideBearing.x;
    metrics.advanceX = ideal.advance.x;
    metrics.advanceY = ideal.advance.y;

    unsigned short kind = 0;
    OSStatus status = cta.GetNativeCurveType(style, &kind, font.GetFontNum());
    ZkResult result;
    OSStatus callbackResult = noErr;
    if (status != noErr)
        result = kZkErrFontNoOutline;
    else if (kind == kATSCubicCurveType)
        result = ATSUGlyphGetCubicPaths(style, glyph, CubicMoveTo, CubicLineTo, CubicCurveTo, CubicClosePath,
                                        user, &callbackResult);
    else if (kind == kATSQuadCurveType)
        result = ATSUGlyphGetQuadraticPaths(style, glyph, QuadraticNewPath, QuadraticLine, QuadraticCurve,
                                            QuadraticClosePath, user, &callbackResult);
    else
        result = kZkErrFontNoOutline;
    ATSUDisposeStyle(style);
    return result;
}
