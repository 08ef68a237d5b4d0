// 'pic' buffers: small pictures for the user interface held in one movable
// block, a Rect header (0, 0, height, width; int16, native order) followed
// by height × width 32-bit pixels row by row (colour in the low 24 bits,
// mask on top). A 'pic8' buffer holds 8-bit values after the same header.
//
// Copies and blends take a source and a destination rectangle (bottom and
// right exclusive). A pair is done only when both buffers exist, both
// rectangles lie inside their buffers, have the same size and a positive
// height; anything else does nothing. Every operation accepts null handles
// and rectangles and then does nothing.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include "Platform/QuickDraw/QuickDraw.h"

#include <cstdint>

class CPicture;
class picture;

// The shared quick pic's capacity in bytes (first 314,984; halved while
// memory is short) and whether it is handed out.
extern int32_t max_quick_pic;
extern bool quick_pic_in_use;

// Null when the tile manager cannot make room or the block cannot be had;
// pixels undefined.
Handle make_new_pic(int16_t height, int16_t width);
// Zeroed.
Handle make_new_pic8(int16_t height, int16_t width);
// The shared block sized for the request; null while it is handed out or
// when the request is larger than its capacity.
Handle quick_make_new_pic(int16_t height, int16_t width);
// Hands the shared block back; it stays for the next request.
void dispose_quick_pic();

void get_rect_from_pic(Handle pic, Rect* rect);

// The same handle when the size is unchanged; else a new buffer holding the
// old pixels resampled to the new size (the old one stays the caller's), or
// null when it cannot be had.
Handle resize_pic(Handle pic, int16_t height, int16_t width);
// One row of a buffer walked top to bottom: where the next row starts and
// how many pixels a row has.
struct pic_traversal
{
    uint32_t* pixels;
    int32_t count;
};
// Copy one row out of (get) or into (put) the traversal and step to the
// next; 0.
int getpicscan(pic_traversal* traversal, uint32_t* destination);
int putpicscan(pic_traversal* traversal, const uint32_t* source);
// Brings a purgeable resource's block back: true when it is loaded (already,
// or now); false when the tile manager cannot free its size or it cannot be
// loaded.
bool load_pic(Handle resource);
// The current pattern (held by the clone source picture) as a buffer; null
// when there is none.
Handle current_pattern_to_pic();
// Describes the buffer's pixels without copying them; a null or emptied
// handle leaves the picture as it was.
void pic_to_CPicture(Handle pic, CPicture& out);

// The picture's pixels over its bounds (document rows and columns, read at
// the picture's own position through its origin); null when it has no
// pixels or no memory.
Handle buffer_to_pic(picture* source);
// The mask byte of each of those pixels in a 'pic8' buffer.
Handle mask_to_pic8(picture* source);
// The first pixel (or 8-bit value) of a buffer; null for null.
uint32_t* pic_pixels(Handle pic);
uint8_t* pic8_values(Handle pic);

void unmasked_pic_to_pic_general(Handle source, const Rect* source_rect, Handle destination,
                                 const Rect* destination_rect);
void unmasked_pic8_to_pic8_general(Handle source, const Rect* source_rect, Handle destination,
                                   const Rect* destination_rect);
// Mask byte m of each source pixel: 0 copies it, 255 leaves the
// destination, between blends (w = 32767 - (m·257)/2).
void masked_pic_to_pic_general(Handle source, const Rect* source_rect, Handle destination,
                               const Rect* destination_rect);
// Every source pixel blended over the destination by the opacity (0..65535).
void ghosted_unmasked_pic_to_pic_general(Handle source, const Rect* source_rect, Handle destination,
                                         const Rect* destination_rect, uint16_t opacity);
// Source pixels with m < 255, by the opacity scaled by m's transparency.
void ghosted_masked_pic_to_pic_general(Handle source, const Rect* source_rect, Handle destination,
                                       const Rect* destination_rect, uint16_t opacity);
// Darkens the destination wherever the 'pic8' source is below 255.
void shadow_to_pic_general(Handle source, const Rect* source_rect, Handle destination,
                           const Rect* destination_rect, uint16_t opacity);

// The rectangle, cut to the buffer, set to the colour.
void fill_pic_rect(Handle pic, const Rect* rect, uint32_t colour);
// Each pixel of the rectangle moved toward the colour by the opacity, its
// mask byte kept.
void transparent_fill_pic_rect(Handle pic, const Rect* rect, uint32_t colour, uint16_t opacity);
// The pattern tiled over the whole buffer from (v_offset mod height,
// h_offset mod width), negative offsets wrapping; each pixel keeps its mask
// byte and takes the pattern's colour (a 'pic8' value g as grey g).
void fill_pic_with_pic_pattern(Handle pic, int16_t h_offset, int16_t v_offset, Handle pattern);
void fill_pic_with_pic8_pattern(Handle pic, int16_t h_offset, int16_t v_offset, Handle pattern);
// Destination pixels over source pixels with a mask become 0x00FFFFFF.
void remove_mask_from_pic(Handle source, const Rect* source_rect, Handle destination,
                          const Rect* destination_rect);

// Drawing into the current port (Platform::GetPortPixMap; nothing when it
// has none).
// An empty pixmap over the buffer's pixels; null for null.
PixMapHandle make_pic_pixmap(Handle pic);
// Disposes the buffer (when given), then the pixmap without its pixels.
void free_pic_pixmap(PixMapHandle map, Handle pic);
// The whole buffer to the port's rectangle (dithered copy, scaled to it).
void draw_pic(Handle pic, Rect destination);
// A buffer (or a pixmap when is_pixmap) to the port's rectangle: through
// the mask buffer when there is one (disposed after when asked), else a
// plain copy.
void draw_masked_pic(void* pic_or_pixmap, bool is_pixmap, const Rect* destination, Handle mask,
                     bool dispose_mask);

// The window background colour (0x00RRGGBB) the user-interface framework
// gives; installed with the framework. Without it, the grey the document
// windows start with.
struct PicBufferHost
{
    static inline uint32_t (*framework_background_color)() = nullptr;
};
constexpr uint32_t kDefaultWindowBackground = 0x00606060;
uint32_t GetBackgroundColor();
