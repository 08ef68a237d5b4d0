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

namespace
{
constexpr int16_t kPackVersion = 11;
constexpr size_t kPackHeaderBytes = 2 + 16 + 4 + 4 + 4;

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
} // namespace

std::vector<uint8_t> CText::PackData_v11() const
{
    std::vector<uint8_t> out;
    out.reserve(kPackHeaderBytes + characters.size() * 2);
    out.push_back(0);
    out.push_back(uint8_t(kPackVersion));
    for (int32_t v : box)
        Put32(out, uint32_t(v));
    Put32(out, color);
    Put32(out, shadow_color);
    Put32(out, uint32_t(characters.size()));
    for (char16_t c : characters)
    {
        out.push_back(uint8_t(c >> 8));
        out.push_back(uint8_t(c));
    }
    return out;
}

bool CText::UnpackData_v11(const uint8_t* data, size_t length)
{
    if (!data || length < kPackHeaderBytes || (data[0] << 8 | data[1]) != kPackVersion)
        return false;
    const uint32_t count = Get32(data + kPackHeaderBytes - 4);
    if ((length - kPackHeaderBytes) / 2 != count || (length - kPackHeaderBytes) % 2 != 0)
        return false;
    for (int i = 0; i < 4; ++i)
        box[i] = int32_t(Get32(data + 2 + 4 * i));
    color = Get32(data + 18) & 0x00FFFFFF;
    shadow_color = Get32(data + 22) & 0x00FFFFFF;
    characters.resize(count);
    const uint8_t* p = data + kPackHeaderBytes;
    for (uint32_t i = 0; i < count; ++i)
        characters[i] = char16_t(p[2 * i] << 8 | p[2 * i + 1]);
    TotalUpdate();
    return true;
}
