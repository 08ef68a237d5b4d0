#include "PicBuffers.h"

#include "DisplaySettings.h"
#include "Picture.h"

#include "Platform/Memory/Memory.h"
#include "Platform/Resources/Resources.h"
#include "Source/DialogUtilities/PixMaps.h"
#include "Source/Resampling/ResizePic.h"
#include "Utility/Bounds.h"
#include "Utility/Picture.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/ITileManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

int32_t max_quick_pic = 314984;
bool quick_pic_in_use = false;

namespace
{
Handle quick_pic = nullptr;

constexpr size_t kHeaderBytes = 8;

Rect Header(Handle pic)
{
    Rect r;
    std::memcpy(&r, *pic, sizeof r);
    return r;
}

void WriteHeader(Handle pic, int16_t height, int16_t width)
{
    const Rect r = {0, 0, height, width};
    std::memcpy(*pic, &r, sizeof r);
}

int16_t Height(Handle pic)
{
    return Header(pic).bottom;
}
int16_t Width(Handle pic)
{
    return Header(pic).right;
}

bool PrepareMemory(uint64_t bytes)
{
    ITileManager* manager = ITileManager::instance();
    return !manager || manager->memory_prep(bytes);
}

Handle MakeBlock(int16_t height, int16_t width, size_t pixel_bytes, bool zeroed)
{
    if (height < 0 || width < 0)
        return nullptr;
    const size_t bytes = size_t(height) * size_t(width) * pixel_bytes + kHeaderBytes;
    if (!PrepareMemory(bytes))
        return nullptr;
    Handle pic = zeroed ? NewHandleClear(Size(bytes)) : NewHandle(Size(bytes));
    if (pic)
        WriteHeader(pic, height, width);
    resume_mem_with_mainbuf();
    return pic;
}

bool Inside(Handle pic, const Rect& r)
{
    return r.top >= 0 && r.left >= 0 && r.bottom <= Height(pic) && r.right <= Width(pic);
}

// The pair rule of every copy and blend.
bool ValidPair(Handle source, const Rect* source_rect, Handle destination, const Rect* destination_rect)
{
    if (!source || !*source || !destination || !*destination || !source_rect || !destination_rect)
        return false;
    const Rect& s = *source_rect;
    const Rect& d = *destination_rect;
    return Inside(source, s) && Inside(destination, d) && s.right - s.left == d.right - d.left &&
           s.bottom - s.top == d.bottom - d.top && s.bottom - s.top > 0 && s.right > s.left;
}

// Calls visit(source element, destination pixel) over a valid pair.
template <typename SourceElement, typename Visit>
void ForPair(Handle source, const Rect* sr, Handle destination, const Rect* dr, Visit visit)
{
    if (!ValidPair(source, sr, destination, dr))
        return;
    const int source_width = Width(source);
    const int destination_width = Width(destination);
    auto* s = reinterpret_cast<SourceElement*>(*source + kHeaderBytes);
    uint32_t* d = pic_pixels(destination);
    const int rows = sr->bottom - sr->top;
    const int columns = sr->right - sr->left;
    for (int y = 0; y < rows; ++y)
    {
        SourceElement* from = s + size_t(sr->top + y) * size_t(source_width) + sr->left;
        uint32_t* to = d + size_t(dr->top + y) * size_t(destination_width) + dr->left;
        for (int x = 0; x < columns; ++x)
            visit(from[x], to[x]);
    }
}

// d + floor(((s - d)·w + 16384) / 32768) in each colour channel; mask 0.
uint32_t Blend(uint32_t s, uint32_t d, int w)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int sc = int(s >> shift & 0xFF);
        const int dc = int(d >> shift & 0xFF);
        out |= uint32_t(dc + (((sc - dc) * w + 16384) >> 15)) << shift;
    }
    return out;
}

int Transparency(uint32_t m)
{
    return 32767 - int(m * 257 / 2);
}

// The rectangle cut to the buffer; false when nothing is left.
bool Clip(Handle pic, const Rect* rect, Rect& out)
{
    if (!pic || !*pic || !rect)
        return false;
    out.top = std::max<int16_t>(rect->top, 0);
    out.left = std::max<int16_t>(rect->left, 0);
    out.bottom = std::min<int16_t>(rect->bottom, Height(pic));
    out.right = std::min<int16_t>(rect->right, Width(pic));
    return out.top < out.bottom && out.left < out.right;
}

template <typename Change> void ForRect(Handle pic, const Rect& r, Change change)
{
    uint32_t* p = pic_pixels(pic);
    const int width = Width(pic);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
        {
            uint32_t& pixel = p[size_t(y) * size_t(width) + size_t(x)];
            pixel = change(pixel);
        }
}

// Non-negative remainder.
int Wrap(int value, int size)
{
    return ((value % size) + size) % size;
}

template <typename Colour>
void FillWithPattern(Handle pic, int16_t h_offset, int16_t v_offset, Handle pattern, Colour colour)
{
    if (!pic || !*pic || !pattern || !*pattern)
        return;
    const int pattern_height = Height(pattern);
    const int pattern_width = Width(pattern);
    if (pattern_height <= 0 || pattern_width <= 0)
        return;
    uint32_t* p = pic_pixels(pic);
    const int height = Height(pic);
    const int width = Width(pic);
    for (int y = 0; y < height; ++y)
    {
        const int pattern_row = Wrap(y + v_offset, pattern_height);
        for (int x = 0; x < width; ++x)
        {
            uint32_t& pixel = p[size_t(y) * size_t(width) + size_t(x)];
            pixel = (pixel & 0xFF000000) | colour(pattern, size_t(pattern_row) * size_t(pattern_width) +
                                                               Wrap(x + h_offset, pattern_width));
        }
    }
}
} // namespace

Handle make_new_pic(int16_t height, int16_t width)
{
    return MakeBlock(height, width, 4, false);
}

Handle make_new_pic8(int16_t height, int16_t width)
{
    return MakeBlock(height, width, 1, true);
}

Handle quick_make_new_pic(int16_t height, int16_t width)
{
    if (height < 0 || width < 0)
        return nullptr;
    const int64_t bytes = int64_t(height) * width * 4 + int64_t(kHeaderBytes);
    if (quick_pic_in_use || bytes > max_quick_pic)
        return nullptr;
    if (!quick_pic)
    {
        for (;;)
        {
            resume_mem_with_mainbuf();
            PrepareMemory(uint64_t(max_quick_pic));
            quick_pic = NewHandle(Size(max_quick_pic));
            if (quick_pic)
                break;
            if (max_quick_pic < 10000)
                return nullptr;
            max_quick_pic /= 2;
        }
        resume_mem_with_mainbuf();
        if (bytes > max_quick_pic)
            return nullptr;
    }
    quick_pic_in_use = true;
    WriteHeader(quick_pic, height, width);
    return quick_pic;
}

void dispose_quick_pic()
{
    quick_pic_in_use = false;
}

Handle buffer_to_pic(picture* source)
{
    if (!source || !source->pd.present())
        return nullptr;
    const Rect b = source->bounds;
    const int height = b.bottom - b.top, width = b.right - b.left;
    if (height <= 0 || width <= 0)
        return nullptr;
    Handle pic = make_new_pic(int16_t(height), int16_t(width));
    if (!pic)
        return nullptr;
    for (int y = 0; y < height; ++y)
        source->pd.database()->pb_get(int16_t(b.top + y - source->origin_v),
                                      int16_t(b.left - source->origin_h), int16_t(width),
                                      pic_pixels(pic) + size_t(y) * size_t(width));
    return pic;
}

Handle mask_to_pic8(picture* source)
{
    if (!source || !source->pd.present())
        return nullptr;
    const Rect b = source->bounds;
    const int height = b.bottom - b.top, width = b.right - b.left;
    if (height <= 0 || width <= 0)
        return nullptr;
    Handle pic = make_new_pic8(int16_t(height), int16_t(width));
    if (!pic)
        return nullptr;
    std::vector<uint32_t> row;
    try
    {
        row.resize(size_t(width));
    }
    catch (const std::bad_alloc&)
    {
        DisposeHandle(pic);
        return nullptr;
    }
    for (int y = 0; y < height; ++y)
    {
        source->pd.database()->pb_get(int16_t(b.top + y - source->origin_v),
                                      int16_t(b.left - source->origin_h), int16_t(width), row.data());
        uint8_t* out = pic8_values(pic) + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x)
            out[x] = uint8_t(row[size_t(x)] >> 24);
    }
    return pic;
}

void get_rect_from_pic(Handle pic, Rect* rect)
{
    if (pic && *pic && rect)
        *rect = Header(pic);
}

uint32_t* pic_pixels(Handle pic)
{
    return pic && *pic ? reinterpret_cast<uint32_t*>(*pic + kHeaderBytes) : nullptr;
}

uint8_t* pic8_values(Handle pic)
{
    return pic && *pic ? reinterpret_cast<uint8_t*>(*pic + kHeaderBytes) : nullptr;
}

void unmasked_pic_to_pic_general(Handle source, const Rect* source_rect, Handle destination,
                                 const Rect* destination_rect)
{
    ForPair<uint32_t>(source, source_rect, destination, destination_rect,
                      [](uint32_t s, uint32_t& d) { d = s; });
}

void unmasked_pic8_to_pic8_general(Handle source, const Rect* source_rect, Handle destination,
                                   const Rect* destination_rect)
{
    if (!ValidPair(source, source_rect, destination, destination_rect))
        return;
    const int rows = source_rect->bottom - source_rect->top;
    const int columns = source_rect->right - source_rect->left;
    for (int y = 0; y < rows; ++y)
        std::memcpy(pic8_values(destination) +
                        size_t(destination_rect->top + y) * size_t(Width(destination)) +
                        size_t(destination_rect->left),
                    pic8_values(source) + size_t(source_rect->top + y) * size_t(Width(source)) +
                        size_t(source_rect->left),
                    size_t(columns));
}

void masked_pic_to_pic_general(Handle source, const Rect* source_rect, Handle destination,
                               const Rect* destination_rect)
{
    ForPair<uint32_t>(source, source_rect, destination, destination_rect,
                      [](uint32_t s, uint32_t& d)
                      {
                          const uint32_t m = s >> 24;
                          if (m == 0)
                              d = s;
                          else if (m < 255)
                              d = Blend(s, d, Transparency(m));
                      });
}

void ghosted_unmasked_pic_to_pic_general(Handle source, const Rect* source_rect, Handle destination,
                                         const Rect* destination_rect, uint16_t opacity)
{
    const int w = opacity / 2;
    ForPair<uint32_t>(source, source_rect, destination, destination_rect,
                      [w](uint32_t s, uint32_t& d) { d = Blend(s, d, w); });
}

void ghosted_masked_pic_to_pic_general(Handle source, const Rect* source_rect, Handle destination,
                                       const Rect* destination_rect, uint16_t opacity)
{
    ForPair<uint32_t>(source, source_rect, destination, destination_rect,
                      [opacity](uint32_t s, uint32_t& d)
                      {
                          const uint32_t m = s >> 24;
                          if (m < 255)
                              d = Blend(s, d, int(int64_t(opacity) * Transparency(m) / 65536));
                      });
}

void shadow_to_pic_general(Handle source, const Rect* source_rect, Handle destination,
                           const Rect* destination_rect, uint16_t opacity)
{
    ForPair<uint8_t>(source, source_rect, destination, destination_rect,
                     [opacity](uint8_t u, uint32_t& d)
                     {
                         if (u == 255)
                             return;
                         // floor((d·w + 16384) / 32768) per channel, w the light let through.
                         const int w = 32767 - int(int64_t(opacity) * Transparency(u) / 65536);
                         uint32_t out = 0;
                         for (int shift = 0; shift < 24; shift += 8)
                             out |= uint32_t((int(d >> shift & 0xFF) * w + 16384) >> 15) << shift;
                         d = out;
                     });
}

void fill_pic_rect(Handle pic, const Rect* rect, uint32_t colour)
{
    Rect r;
    if (Clip(pic, rect, r))
        ForRect(pic, r, [colour](uint32_t) { return colour; });
}

void transparent_fill_pic_rect(Handle pic, const Rect* rect, uint32_t colour, uint16_t opacity)
{
    Rect r;
    if (!Clip(pic, rect, r))
        return;
    ForRect(pic, r,
            [colour, opacity](uint32_t d)
            {
                // d + floor(a·(c - d) / 65536) per channel, the mask byte kept.
                uint32_t out = d & 0xFF000000;
                for (int shift = 0; shift < 24; shift += 8)
                {
                    const int c = int(colour >> shift & 0xFF);
                    const int dc = int(d >> shift & 0xFF);
                    out |= uint32_t(dc + ((int(opacity) * (c - dc)) >> 16)) << shift;
                }
                return out;
            });
}

void fill_pic_with_pic_pattern(Handle pic, int16_t h_offset, int16_t v_offset, Handle pattern)
{
    FillWithPattern(pic, h_offset, v_offset, pattern,
                    [](Handle p, size_t i) { return pic_pixels(p)[i] & 0x00FFFFFF; });
}

void fill_pic_with_pic8_pattern(Handle pic, int16_t h_offset, int16_t v_offset, Handle pattern)
{
    FillWithPattern(pic, h_offset, v_offset, pattern,
                    [](Handle p, size_t i)
                    {
                        const uint32_t g = pic8_values(p)[i];
                        return g << 16 | g << 8 | g;
                    });
}

void remove_mask_from_pic(Handle source, const Rect* source_rect, Handle destination,
                          const Rect* destination_rect)
{
    if (!source || !*source || !destination || !*destination || !source_rect || !destination_rect ||
        source_rect->top >= source_rect->bottom || destination_rect->top >= destination_rect->bottom)
        return;
    // Only where both rectangles lie inside their buffers.
    const int rows =
        std::min(source_rect->bottom - source_rect->top, destination_rect->bottom - destination_rect->top);
    const int columns =
        std::min(source_rect->right - source_rect->left, destination_rect->right - destination_rect->left);
    const uint32_t* s = pic_pixels(source);
    uint32_t* d = pic_pixels(destination);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
        {
            const int sy = source_rect->top + y, sx = source_rect->left + x;
            const int dy = destination_rect->top + y, dx = destination_rect->left + x;
            if (sy < 0 || sx < 0 || sy >= Height(source) || sx >= Width(source) || dy < 0 || dx < 0 ||
                dy >= Height(destination) || dx >= Width(destination))
                continue;
            if (s[size_t(sy) * size_t(Width(source)) + size_t(sx)] >> 24)
                d[size_t(dy) * size_t(Width(destination)) + size_t(dx)] = 0x00FFFFFF;
        }
}

Handle resize_pic(Handle pic, int16_t height, int16_t width)
{
    if (!pic || !*pic || height <= 0 || width <= 0)
        return nullptr;
    const int16_t old_height = Height(pic), old_width = Width(pic);
    if (old_height == height && old_width == width)
        return pic;
    if (old_height <= 0 || old_width <= 0)
        return nullptr;
    Handle resized = make_new_pic(height, width);
    if (!resized)
        return nullptr;
    pic_traversal from{pic_pixels(pic), old_width};
    pic_traversal to{pic_pixels(resized), width};
    const int result = resizepic(
        old_height, old_width, height, width,
        [](void* context, uint32_t* row) { return getpicscan(static_cast<pic_traversal*>(context), row); },
        &from,
        [](void* context, uint32_t* row) { return putpicscan(static_cast<pic_traversal*>(context), row); },
        &to, resize_tile32);
    if (result != 0)
    {
        DisposeHandle(resized);
        return nullptr;
    }
    return resized;
}

int getpicscan(pic_traversal* traversal, uint32_t* destination)
{
    std::memcpy(destination, traversal->pixels, size_t(traversal->count) * 4);
    traversal->pixels += traversal->count;
    return 0;
}

int putpicscan(pic_traversal* traversal, const uint32_t* source)
{
    std::memcpy(traversal->pixels, source, size_t(traversal->count) * 4);
    traversal->pixels += traversal->count;
    return 0;
}

bool load_pic(Handle resource)
{
    if (!resource)
        return false;
    if (*resource)
        return true;
    const long size = GetResourceSizeOnDisk(resource);
    if (size < 0 || !PrepareMemory(uint64_t(size)))
        return false;
    LoadResource(resource);
    return *resource != nullptr;
}

Handle current_pattern_to_pic()
{
    return clone_source ? buffer_to_pic(clone_source) : nullptr;
}

void pic_to_CPicture(Handle pic, CPicture& out)
{
    if (!pic || !*pic)
        return;
    const int16_t height = Height(pic), width = Width(pic);
    CPicture whole;
    whole.baseAddress = reinterpret_cast<char*>(pic_pixels(pic));
    whole.width = width;
    whole.height = std::abs(int(height));
    whole.rowBytes = int32_t(width) * 4;
    whole.topDown = 1;
    whole.ComputeDerivedFields();
    whole.valid = 1;
    // A view of the whole: out gives back a block of its own first.
    CRect frame;
    frame.right = whole.width;
    frame.bottom = whole.height;
    whole.SubSlice(&frame, &frame, &out);
}

PixMapHandle make_pic_pixmap(Handle pic)
{
    if (!pic || !*pic)
        return nullptr;
    PixMapHandle map = make_empty_pixmap();
    if (map)
        dummy_up_pixmap(map, Height(pic), Width(pic), pic_pixels(pic));
    return map;
}

void free_pic_pixmap(PixMapHandle map, Handle pic)
{
    if (pic)
        DisposeHandle(pic);
    if (!map)
        return;
    (*map)->baseAddr = nullptr; // the pixels were the buffer's
    free_pixmap(map);
}

void draw_pic(Handle pic, Rect destination)
{
    PixMap* port = Platform::GetPortPixMap();
    if (!pic || !*pic || !port)
        return;
    PixMapHandle map = make_pic_pixmap(pic);
    if (!map)
        return;
    const Rect source = Header(pic);
    CopyBits(*map, port, &source, &destination, ditherCopy);
    free_pic_pixmap(map, nullptr);
}

void draw_masked_pic(void* pic_or_pixmap, bool is_pixmap, const Rect* destination, Handle mask,
                     bool dispose_mask)
{
    PixMap* port = Platform::GetPortPixMap();
    PixMapHandle map = nullptr;
    bool own_map = false;
    if (is_pixmap)
        map = static_cast<PixMapHandle>(pic_or_pixmap);
    else if (pic_or_pixmap)
    {
        map = make_pic_pixmap(static_cast<Handle>(pic_or_pixmap));
        own_map = true;
    }
    if (map && port && destination)
    {
        const Rect source = (*map)->bounds;
        PixMapHandle mask_map = mask ? make_pic_pixmap(mask) : nullptr;
        if (mask_map)
        {
            const Rect mask_rect = (*mask_map)->bounds;
            CopyMask(*map, *mask_map, port, &source, &mask_rect, destination);
            free_pic_pixmap(mask_map, nullptr);
        }
        else if (!mask)
            CopyBits(*map, port, &source, destination, srcCopy);
    }
    if (mask && dispose_mask)
        DisposeHandle(mask);
    if (own_map)
        free_pic_pixmap(map, nullptr);
}

uint32_t GetBackgroundColor()
{
    return PicBufferHost::framework_background_color
               ? PicBufferHost::framework_background_color() & 0x00FFFFFF
               : kDefaultWindowBackground;
}
