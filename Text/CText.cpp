#include "CText.h"

#include "Source/Layers/OwnedPart.h"

#include <new>

namespace
{
void Release(CText* text)
{
    delete text;
}
} // namespace

CText::CText()
{
    // A text layer owns its text object and frees it through this.
    OwnedPartRelease<CText>::Install(Release);
}

CText::CText(int32_t left, int32_t top, int32_t right, int32_t bottom) : CText()
{
    box[0] = left;
    box[1] = top;
    box[2] = right;
    box[3] = bottom;
}

CText::~CText() = default;

CText* make_text(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return new (std::nothrow) CText(left, top, right, bottom);
}

void CText::ColorChange(uint32_t c)
{
    color = c & 0x00FFFFFF;
    TotalUpdate();
}

void CText::ShadowColorChange(uint32_t c)
{
    shadow_color = c & 0x00FFFFFF;
    TotalUpdate();
}
