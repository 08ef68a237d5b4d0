// One face of an installed font family: its names, how the platform serves
// it, a size, and its metrics, kerning and glyph outlines.
#pragma once

#include "ZkCore/TZkCountedObject.h"
#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>

// Outline kind.
typedef uint8_t ZkFontType;
constexpr ZkFontType kZkFontTypeQuadratic = 0; // TrueType
constexpr ZkFontType kZkFontTypeCubic = 1;     // PostScript
constexpr ZkFontType kZkFontTypeAny = 255;     // undetermined; any kind in a look-up

// How the platform serves the face.
typedef uint8_t ZkFontImp;
constexpr ZkFontImp kZkFontImpNone = 0;
constexpr ZkFontImp kZkFontImpTextLayout = 2; // the only one with outlines
constexpr ZkFontImp kZkFontImpClassic = 3;

// The style word.
enum : uint32_t
{
    kZkFontStyleBold = 0x1,
    kZkFontStyleItalic = 0x2,
    kZkFontStyleUnderline = 0x4,
    kZkFontStyleShadow = 0x8,
    kZkFontStyleOutline = 0x10,
    kZkFontStyleCondensed = 0x20,
    kZkFontStyleExtended = 0x40,
    kZkFontStyleExtraLight = 0x100,
    kZkFontStyleLight = 0x200,
    kZkFontStyleMedium = 0x400,
    kZkFontStyleSemiBold = 0x800,
    kZkFontStyleExtraBold = 0x1000,
    kZkFontStyleHeavy = 0x2000,
    kZkFontStyleThin = 0x4000,
    kZkFontStyleMadeUpName = 0x20000000,      // the style name was made up from the bits
    kZkFontStyleNonRegularPlain = 0x40000000, // a plain face that is not its family's regular one
    kZkFontStyleNotSet = 0x80000000           // a new font; any style in a look-up
};

// Outline building results.
constexpr ZkResult kZkErrFontUnavailable = ZkResult(0x80010041u); // no face for the family and style
constexpr ZkResult kZkErrFontNoOutline = ZkResult(0x80010042u);

// A point of a glyph outline: points at the font's size, y up.
struct TOutlinePoint
{
    float x;
    float y;
};

// The outline callbacks; their results are ignored.
typedef int (*ZkBeginPathProc)(const TOutlinePoint& start, bool cubic, void* user);
typedef int (*ZkLineToProc)(const TOutlinePoint& to, void* user);
typedef int (*ZkCurveToProc)(const TOutlinePoint& control, const TOutlinePoint& to, void* user);
typedef int (*ZkBezierToProc)(const TOutlinePoint& c1, const TOutlinePoint& c2, const TOutlinePoint& to,
                              void* user);
typedef int (*ZkEndPathProc)(void* user);

// A glyph's metrics in points at the font's size, y down.
struct TZkCharacterMetrics
{
    float leftSideBearing;
    float advanceX;
    float advanceY;
};

// A face's metrics in points at the font's size.
struct ZkFontInfo
{
    int32_t ascent;
    int32_t descent;
    int32_t widMax;
    int32_t leading;
};

class TZkFont;

// A face's kerning pairs, loaded on first use.
class TZkKerning
{
public:
    explicit TZkKerning(TZkFont* font);
    virtual ~TZkKerning() = default;
    // The kerning of the pair as a fraction of the em, plus the offset.
    virtual float FindKerning(unsigned short first, unsigned short second) = 0;

protected:
    bool mLoaded = false;
    TZkFont* mFont;
    float mKerningOffset;
};

class IZkFont : public IZkUnknown
{
public:
    virtual void GetName(TZkStringUTF8& out) const = 0;
    virtual void GetDisplayName(TZkStringUTF8& out) const = 0;
    virtual void GetStyleName(TZkStringUTF8& out) const = 0;
    virtual void GetPostscriptName(TZkStringUTF8& out) const = 0;
    virtual short GetFontNum() const = 0;
    virtual ZkFontType GetFontType() const = 0;
    virtual ZkFontImp GetFontImp() const = 0;
    virtual unsigned GetFontStyle() const = 0;
    virtual float GetSize() const = 0;
    virtual unsigned GetWeight() const = 0;
    // The platform's metrics; 0.
    virtual int32_t GetFontInfo(ZkFontInfo& info) = 0;
    virtual void SetName(const TZkStringUTF8& name) = 0;
    virtual void SetDisplayName(const TZkStringUTF8& name) = 0;
    virtual void SetStyleName(const TZkStringUTF8& name) = 0;
    virtual void SetPostscriptName(const TZkStringUTF8& name) = 0;
    virtual void SetFontNum(short number) = 0;
    virtual void SetFontType(ZkFontType type) = 0;
    virtual void SetFontImp(ZkFontImp imp) = 0;
    virtual void SetFontStyle(unsigned style) = 0;
    virtual void SetSize(float size) = 0;
    virtual void SetWeight(unsigned weight) = 0;
    virtual ZkResult Clone(IZkFont** out) const = 0;
    // Assigns this font's definition to the font behind the target.
    virtual void CopyData(IZkFont* target) const = 0;
    // Stores the callbacks, builds the character's outline, clears them.
    virtual ZkResult BuildOutline(ZkBeginPathProc begin, ZkLineToProc lineTo, ZkCurveToProc curveTo,
                                  ZkBezierToProc bezierTo, ZkEndPathProc endPath, unsigned short character,
                                  TZkCharacterMetrics& metrics, void* user) = 0;
};

class TZkFont : public TZkCountedObject, public IZkFont
{
public:
    TZkFont();
    // Takes what assignment copies; the rest as in a new font.
    TZkFont(const TZkFont& source);
    ~TZkFont() override;
    // Copies number, implementation, kind, size, style, weight, match key,
    // name, display name and field word; drops this font's kerning table.
    // Style name, PostScript name, kerning offset, flag and callbacks stay.
    TZkFont& operator=(const TZkFont& source);

    ZkResult QueryInterface(const ZkGUID& iid, void** object) override;
    int32_t AddRef() override;
    int32_t Release() override;

    static ZkResult Create(TZkFont** out);
    static ZkResult Create(const TZkFont& source, TZkFont** out);

    void GetName(TZkStringUTF8& out) const override { out = mName; }
    void GetDisplayName(TZkStringUTF8& out) const override { out = mDisplayName; }
    void GetStyleName(TZkStringUTF8& out) const override { out = mStyleName; }
    void GetPostscriptName(TZkStringUTF8& out) const override { out = mPostscriptName; }
    short GetFontNum() const override { return mFontNum; }
    ZkFontType GetFontType() const override { return mFontType; }
    ZkFontImp GetFontImp() const override { return mFontImp; }
    unsigned GetFontStyle() const override { return mFontStyle; }
    float GetSize() const override { return mSize; }
    unsigned GetWeight() const override { return mWeight; }
    int32_t GetFontInfo(ZkFontInfo& info) override;
    void SetName(const TZkStringUTF8& name) override { mName = name; }
    void SetDisplayName(const TZkStringUTF8& name) override { mDisplayName = name; }
    void SetStyleName(const TZkStringUTF8& name) override { mStyleName = name; }
    void SetPostscriptName(const TZkStringUTF8& name) override { mPostscriptName = name; }
    void SetFontNum(short number) override { mFontNum = number; }
    void SetFontType(ZkFontType type) override { mFontType = type; }
    void SetFontImp(ZkFontImp imp) override { mFontImp = imp; }
    void SetFontStyle(unsigned style) override { mFontStyle = style; }
    void SetSize(float size) override { mSize = size; }
    void SetWeight(unsigned weight) override { mWeight = weight; }
    ZkResult Clone(IZkFont** out) const override;
    void CopyData(IZkFont* target) const override;
    ZkResult BuildOutline(ZkBeginPathProc begin, ZkLineToProc lineTo, ZkCurveToProc curveTo,
                          ZkBezierToProc bezierTo, ZkEndPathProc endPath, unsigned short character,
                          TZkCharacterMetrics& metrics, void* user) override;

    // Copies name, display name, number, implementation, kind and field word.
    void CopyFontDef(TZkFont& target) const;
    void SetCallBacks(ZkBeginPathProc begin, ZkLineToProc lineTo, ZkCurveToProc curveTo,
                      ZkBezierToProc bezierTo, ZkEndPathProc endPath);
    // Builds with the stored callbacks, which stay stored.
    ZkResult BuildOutline(unsigned short character, TZkCharacterMetrics& metrics, void* user);
    // Kerning of the pair in points at the font's size; 0 without a table.
    float FindKerning(unsigned short first, unsigned short second);
    // Makes a style name from the style bits when there is none.
    void FillinStyleNameFromStyle();
    // The system font's name, found once and kept.
    static const TZkStringUTF8& GetSystemFontName();

    uint32_t GetMatchKey() const { return mMatchKey; }
    void SetMatchKey(uint32_t key) { mMatchKey = key; }
    float GetKerningOffset() const { return mKerningOffset; }
    void SetKerningOffset(float offset) { mKerningOffset = offset; }

    ZkBeginPathProc BeginPathProc() const { return mBeginPath; }
    ZkLineToProc LineToProc() const { return mLineTo; }
    ZkCurveToProc CurveToProc() const { return mCurveTo; }
    ZkBezierToProc BezierToProc() const { return mBezierTo; }
    ZkEndPathProc EndPathProc() const { return mEndPath; }

private:
    friend class TFontList;

    TZkStringUTF8 mName;
    TZkStringUTF8 mDisplayName;
    TZkStringUTF8 mStyleName;
    TZkStringUTF8 mPostscriptName;
    short mFontNum = 0;
    ZkFontType mFontType = kZkFontTypeAny;
    ZkFontImp mFontImp = kZkFontImpNone;
    unsigned mFontStyle = kZkFontStyleNotSet;
    float mSize = 72.0f;
    unsigned mWeight = 400;
    uint32_t mMatchKey = 0;
    float mKerningOffset = 0.0f;
    uint8_t mFlag = 0;
    uint32_t mWord = 0;
    TZkKerning* mKerning = nullptr;
    ZkBeginPathProc mBeginPath = nullptr;
    ZkLineToProc mLineTo = nullptr;
    ZkCurveToProc mCurveTo = nullptr;
    ZkBezierToProc mBezierTo = nullptr;
    ZkEndPathProc mEndPath = nullptr;

    static TZkStringUTF8* sSystemFontName;
};
