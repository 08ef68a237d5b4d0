#include "CText.h"

#include "Source/Layers/OwnedPart.h"

#include <cstring>
#include <new>
#include <utility>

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

namespace
{
constexpr size_t kCurveHeaderBytes = 12;
constexpr size_t kCurvePieceBytes = 28;

void PutBE(uint8_t* out, uint32_t v)
{
    out[0] = uint8_t(v >> 24);
    out[1] = uint8_t(v >> 16);
    out[2] = uint8_t(v >> 8);
    out[3] = uint8_t(v);
}

uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

float BitsFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
} // namespace

int32_t CText::GetPackedCurveSize() const
{
    return int32_t(kCurveHeaderBytes + kCurvePieceBytes * curve.size());
}

void CText::PackCurveData(uint8_t* out) const
{
    PutBE(out, uint32_t(curve.size()));
    PutBE(out + 4, FloatBits(curve_angle));
    PutBE(out + 8, FloatBits(text_offset));
    uint8_t* p = out + kCurveHeaderBytes;
    for (const TextBezier& b : curve)
    {
        const float values[6] = {b.control_1[0], b.control_1[1], b.control_2[0],
                                 b.control_2[1], b.end[0],       b.end[1]};
        for (float v : values)
        {
            PutBE(p, FloatBits(v));
            p += 4;
        }
        PutBE(p, uint32_t(b.type));
        p += 4;
    }
}

bool CText::UnpackCurveData(const uint8_t* data, size_t length)
{
    if (!data || length < kCurveHeaderBytes)
        return false;
    const int32_t count = int32_t(Get32(data));
    if (count < 0 || count > kMostCurvePieces ||
        length != kCurveHeaderBytes + kCurvePieceBytes * size_t(count))
        return false;
    std::vector<TextBezier> pieces(static_cast<size_t>(count));
    const uint8_t* p = data + kCurveHeaderBytes;
    for (TextBezier& b : pieces)
    {
        float* fields[6] = {&b.control_1[0], &b.control_1[1], &b.control_2[0],
                            &b.control_2[1], &b.end[0],       &b.end[1]};
        for (float* f : fields)
        {
            *f = BitsFloat(Get32(p));
            p += 4;
        }
        b.type = int32_t(Get32(p));
        p += 4;
    }
    curve = std::move(pieces);
    curve_angle = BitsFloat(Get32(data + 4));
    text_offset = BitsFloat(Get32(data + 8));
    TotalUpdate();
    return true;
}
