#include "LegacyPaper.h"

#include "ContentItems.h"

#include "Platform/Memory/Memory.h"
#include "Utility/BigEndianReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace Halvane::Tavrin::Content
{
namespace
{
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, uint16_t(v >> 16));
    Put16(out, uint16_t(v));
}

void PutFloat(std::vector<uint8_t>& out, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    Put32(out, bits);
}

void PutText(std::vector<uint8_t>& out, const std::wstring& text)
{
    const size_t n = std::min<size_t>(text.size(), INT16_MAX);
    Put16(out, uint16_t(n));
    for (size_t i = 0; i < n; ++i)
        Put32(out, uint32_t(text[i]));
}

struct Reader : BigEndianReader
{
    bool GetFloat(float& v)
    {
        uint32_t bits;
        if (!Get32(bits))
            return false;
        std::memcpy(&v, &bits, 4);
        return std::isfinite(v);
    }
    bool GetText(std::wstring& text)
    {
        int16_t n;
        if (!Get16(n) || n < 0 || size_t(n) > (bytes - at) / 4)
            return false;
        for (int16_t i = 0; i < n; ++i)
        {
            uint32_t c;
            Get32(c);
            if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
                return false;
            text.push_back(wchar_t(c));
        }
        return true;
    }
};
} // namespace

Handle LegacyPaperConverter::CreateHandle(const Paper& paper)
{
    std::vector<uint8_t> out;
    Put16(out, uint16_t(paper.Width()));
    Put16(out, uint16_t(paper.Height()));
    PutFloat(out, paper.scale);
    PutFloat(out, paper.contrast);
    PutFloat(out, paper.brightness);
    PutText(out, paper.GetUniqueId());
    PutText(out, paper.GetName());
    out.insert(out.end(), paper.Grain().begin(), paper.Grain().end());
    Handle h = NewHandle(Size(out.size()));
    if (h)
        std::memcpy(*h, out.data(), out.size());
    return h;
}

bool LegacyPaperConverter::GetData(const uint8_t* record, size_t bytes, Paper& paper)
{
    if (!record)
        return false;
    Reader in{{record, bytes}};
    int16_t width, height;
    float scale, contrast, brightness;
    std::wstring id, name;
    if (!in.Get16(width) || !in.Get16(height) || width < 0 || height < 0 || !in.GetFloat(scale) ||
        !in.GetFloat(contrast) || !in.GetFloat(brightness) || !in.GetText(id) || !in.GetText(name))
        return false;
    const size_t grain = size_t(width) * size_t(height);
    if (bytes - in.at < grain)
        return false;
    Paper made(std::move(id), std::move(name), width, height,
               std::vector<uint8_t>(record + in.at, record + in.at + grain));
    made.scale = scale;
    made.contrast = contrast;
    made.brightness = brightness;
    paper = made;
    return true;
}
} // namespace Halvane::Tavrin::Content
