// The platform half of the fonts: filling the font list, metrics, kerning
// tables and glyph outlines, over the platform's font services.
#pragma once

#include "ZkCore/TZkFont.h"

class TFontList;

// Always true.
bool SysDepInitTrueType();
// Fills the list from the installed faces. The flags are kept for callers;
// the classic resource fallback they allowed does not exist here.
void SysDepBuildFontList(TFontList* list, bool classicFallback, bool second);
int32_t SysDepGetMetrics(TZkFont& font, ZkFontInfo& info);
TZkKerning* MakeTZkKerning(TZkFont* font);
ZkResult SysDepBuildOutline(unsigned short character, const TZkFont& font, ZkBeginPathProc begin,
                            ZkLineToProc lineTo, ZkCurveToProc curveTo, ZkBezierToProc bezierTo,
                            ZkEndPathProc endPath, TZkCharacterMetrics& metrics, void* user);

// Between the style word and the platform's 8-bit style (shadow and outline
// exchange places); other bits are dropped.
short ZkFontStyle2MacStyle(unsigned style);
unsigned MacStyle2ZkFontStyle(short style);

// The kerning of a face, from the platform's kerning pairs.
class MacKerning : public TZkKerning
{
public:
    explicit MacKerning(TZkFont* font) : TZkKerning(font) {}
    float FindKerning(unsigned short first, unsigned short second) override;

private:
    uint32_t mFace = 0; // the platform face, found on first use; 0 for none
};
