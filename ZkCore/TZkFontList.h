// The one list of installed font faces: built once, on first request,
// sorted by family name with duplicates merged; looked up by name, family
// number and position.
#pragma once

#include "ZkCore/TZkCountedPtrArray.h"
#include "ZkCore/TZkFont.h"

class TZkFile;

class IZkFontList : public IZkUnknown
{
public:
    virtual unsigned GetFontCount() = 0;
    // Each of these first releases and clears *out, then stores its result
    // with a new reference (nothing when there is none).
    // 0, or -1 when the index is not below the count.
    virtual int GetFont(unsigned index, IZkFont** out) = 0;
    // 0, or -1 without a default font.
    virtual int GetDefaultFont(IZkFont** out) = 0;
    virtual int GetSystemFont(IZkFont** out) = 0;
    // The face's position plus one; -1 (and the default font) when none matches.
    virtual int FindFont(const TZkStringUTF8& name, IZkFont** out) = 0;
    virtual int FindFont(const TZkStringUTF8& name, ZkFontType type, unsigned style, unsigned key,
                         IZkFont** out, int unused) = 0;
    // The face's position; 0 (and the default font) when no face has the number.
    virtual int FindFontByNum(short number, IZkFont** out) = 0;
};

class TFontList : public TZkCountedObject, public IZkFontList
{
public:
    TFontList() = default;
    ~TFontList() override;

    ZkResult QueryInterface(const ZkGUID& iid, void** object) override;
    int32_t AddRef() override;
    int32_t Release() override;

    unsigned GetFontCount() override { return CountFonts(); }
    int GetFont(unsigned index, IZkFont** out) override;
    int GetDefaultFont(IZkFont** out) override;
    // The face found for the name; its position plus one, or -1 when the
    // default stays.
    int SetPreferedDefaultFont(const TZkStringUTF8& name);
    int GetSystemFont(IZkFont** out) override;
    int FindFont(const TZkStringUTF8& name, IZkFont** out) override;
    int FindFont(const TZkStringUTF8& name, ZkFontType type, unsigned style, unsigned key, IZkFont** out,
                 int unused) override;
    int FindFontByNum(short number, IZkFont** out) override;

    // The one list, built on first use.
    static TFontList* GetFontList();
    static void BuildFontList(bool unused);
    static void InitPlatformFonts();
    static void ShutDown();

    void LoadFonts();
    // True when the face went in as a new element; false when it merged into
    // an equal face or was dropped.
    bool InsertFontOrdered(TZkFont* font);
    int FindFont(const TZkStringUTF8& name, ZkFontType type, unsigned style, int key, TZkFont*& out,
                 int unused);
    int FindFontNum(short number, TZkFont*& out);
    unsigned CountFonts() const { return mFonts.GetElemCount(); }
    // No reference added and no range check.
    TZkFont* At(int index) const { return mFonts.GetElem(uint32_t(index)); }
    TZkFont* DefaultFont() const { return mDefaultFont.Get(); }
    void SetDefaultFont(TZkFont* font) { mDefaultFont = font; }
    // Fonts kept in files are not served.
    void AddFontsInFile(const TZkFile& file, TZkCountedPtrArray<TZkFont>& fonts);

    static TFontList* sFontList;
    static bool sTrueTypeInstalled;

private:
    TZkCountedPtrArray<TZkFont> mFonts;
    TZkCountedPtr<TZkFont> mDefaultFont;
    static bool sInFindFontNum;
};
