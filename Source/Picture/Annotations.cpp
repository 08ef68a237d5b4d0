#include "Annotations.h"

#include "Picture.h"

#include "Platform/Memory/Memory.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace
{
constexpr size_t kPointBytes = 8;

void Put16(std::vector<uint8_t>& out, int16_t v)
{
    out.push_back(uint8_t(uint16_t(v) >> 8));
    out.push_back(uint8_t(v));
}

int16_t Get16(const uint8_t* p)
{
    return int16_t(uint16_t(p[0] << 8 | p[1]));
}

Handle ToHandle(const std::vector<uint8_t>& bytes)
{
    Handle h = NewHandle(Size(bytes.size()));
    if (h)
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

template <class PutText> Handle Pack(const picture* p, PutText&& putText)
{
    if (!p || emptyqueue(const_cast<queue*>(&p->annotations)))
        return nullptr;
    std::vector<uint8_t> out(2, 0);
    int16_t count = 0;
    for (const queue* q = p->annotations.next; q != &p->annotations && count < INT16_MAX;
         q = q->next, ++count)
    {
        const auto* a = reinterpret_cast<const annotation*>(q);
        Put16(out, a->source[0]);
        Put16(out, a->source[1]);
        Put16(out, a->destination[0]);
        Put16(out, a->destination[1]);
        putText(out, a->text);
        if (out.size() & 1)
            out.push_back(0);
    }
    out[0] = uint8_t(uint16_t(count) >> 8), out[1] = uint8_t(count);
    return ToHandle(out);
}

struct Parsed
{
    int16_t points[4];
    TZkStringUTF8 text;
};

// Every entry of a payload, or false when it does not hold its count.
template <class GetText>
bool Parse(const uint8_t* data, size_t bytes, std::vector<Parsed>& out, GetText&& getText)
{
    if (!data || bytes < 2)
        return false;
    const int16_t count = Get16(data);
    if (count < 0)
        return false;
    size_t at = 2;
    for (int16_t i = 0; i < count; ++i)
    {
        if (bytes - at < kPointBytes)
            return false;
        Parsed entry;
        for (int k = 0; k < 4; ++k)
            entry.points[k] = Get16(data + at + 2 * size_t(k));
        at += kPointBytes;
        if (!getText(data, bytes, at, entry.text))
            return false;
        // The last entry's padding may be missing.
        at = std::min(at + (at & 1), bytes);
        out.push_back(std::move(entry));
    }
    return true;
}
} // namespace

Handle pack_annotations(const picture* p)
{
    return Pack(p,
                [](std::vector<uint8_t>& out, const TZkStringUTF8& text)
                {
                    unsigned char pascal[256] = {};
                    text.ToPPtr(pascal);
                    out.insert(out.end(), pascal, pascal + 1 + pascal[0]);
                });
}

Handle pack_annotations_utf8(const picture* p)
{
    return Pack(p,
                [](std::vector<uint8_t>& out, const TZkStringUTF8& text)
                {
                    const std::string utf8 = text.GetUTF8();
                    const auto n = uint32_t(utf8.size());
                    for (int shift = 24; shift >= 0; shift -= 8)
                        out.push_back(uint8_t(n >> shift));
                    out.insert(out.end(), utf8.begin(), utf8.end());
                });
}

bool unpack_annotations(picture* p, const uint8_t* anno, size_t anno_bytes, const uint8_t* anou,
                        size_t anou_bytes)
{
    if (!p)
        return false;
    std::vector<Parsed> entries;
    const bool read = Parse(anno, anno_bytes, entries,
                            [](const uint8_t* data, size_t bytes, size_t& at, TZkStringUTF8& text)
                            {
                                if (at >= bytes || bytes - at < size_t(1) + data[at])
                                    return false;
                                // The text ends at its first zero byte, so
                                // that it writes back the same.
                                uint8_t pascal[256];
                                pascal[0] =
                                    uint8_t(strnlen(reinterpret_cast<const char*>(data + at + 1), data[at]));
                                std::memcpy(pascal + 1, data + at + 1, pascal[0]);
                                text.FromPPtr(pascal);
                                at += size_t(1) + data[at];
                                return true;
                            });
    if (!read)
        return false;
    // The UTF-8 texts replace the Pascal ones only when they describe the
    // same annotations.
    std::vector<Parsed> utf8;
    if (anou &&
        Parse(anou, anou_bytes, utf8,
              [](const uint8_t* data, size_t bytes, size_t& at, TZkStringUTF8& text)
              {
                  if (bytes - at < 4)
                      return false;
                  const uint32_t n = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 |
                                     uint32_t(data[at + 2]) << 8 | data[at + 3];
                  at += 4;
                  if (bytes - at < n)
                      return false;
                  text.FromUTF8(std::string(reinterpret_cast<const char*>(data + at), n).c_str());
                  at += n;
                  return true;
              }) &&
        utf8.size() == entries.size())
        for (size_t i = 0; i < entries.size(); ++i)
            entries[i].text = utf8[i].text;
    for (Parsed& entry : entries)
    {
        auto* a = new (std::nothrow) annotation();
        if (!a)
            return false;
        a->source[0] = entry.points[0], a->source[1] = entry.points[1];
        a->destination[0] = entry.points[2], a->destination[1] = entry.points[3];
        a->text = std::move(entry.text);
        insqueue(p->annotations.prev, &a->link);
    }
    return true;
}
