#include "CText.h"

#include "Source/Layers/OwnedPart.h"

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

CText::~CText() = default;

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
