#include "PngFile.h"

#include "MemoryPrep.h"
#include "OpenHub.h"
#include "SaveHub.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/ColorManagement/ColorManagement.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/DocumentDialogs/FileType.h"
#include "Source/Layers/Combine/CompositedReads.h"
#include "Source/Layers/LayerNaming.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/PictureUtilities.h"

#include "TavrinRIPLib/IPictureDatabase.h"
#include "UXUtility/StringTable.h"

#include "Platform/Memory/ImageLimits.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace
{
constexpr double kMetresPerInch = 0.0254;
constexpr uint32_t kTransparentBlack = 0xFF000000;
// Whether a pixel word's bytes lie in memory as blue, green, red, mask.
constexpr bool kLittleEndianPixels = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// The structure whose rows the progress meter counts, and the count.
png_structp gPngStatus = nullptr;
uint32_t gRowCounter = 0;
uint32_t gRowTotal = 1;

void AdvanceMeter()
{
    wk_fraction(Fixed((uint64_t(gRowCounter) << 16) / (gRowTotal ? gRowTotal : 1)), true);
    ++gRowCounter;
}

void png_readwrite_row_status_fn(png_structp png, png_uint_32, int)
{
    if (png == gPngStatus)
        AdvanceMeter();
}

[[noreturn]] void OnPngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// A read past the end of the stream is an error: the rest of the buffer
// would otherwise be whatever it held.
void png_tavrin_read_data(png_structp png, png_bytep out, size_t count)
{
    auto* in = static_cast<IDataStream*>(png_get_io_ptr(png));
    in->read(out, count);
    if (in->fail())
        png_error(png, "PNG data ends early");
}

void png_tavrin_write_data(png_structp png, png_bytep data, size_t count)
{
    auto* out = static_cast<IDataStream*>(png_get_io_ptr(png));
    out->write(data, count);
    if (out->fail())
        png_error(png, "PNG data cannot be written");
}

void png_tavrin_flush_ptr(png_structp) {}

// The functions below that call into libpng hold only plain values, so the
// error callback's jump back to their setjmp skips no destructor.

bool ReadHeader(png_structp png, png_infop info, IDataStream* in)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_user_limits(png, Platform::kImageSideLimit, Platform::kImageSideLimit);
    png_set_read_fn(png, in, png_tavrin_read_data);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    return true;
}

// Sets the transformations; the number of passes, or 0 after an error.
int SetUpTransforms(png_structp png, png_infop info, bool direct, bool opaque)
{
    if (setjmp(png_jmpbuf(png)))
        return 0;
    if (png_get_bit_depth(png, info) == 16)
        png_set_strip_16(png);
    if (direct)
    {
        if (opaque)
            png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        else
            png_set_invert_alpha(png); // the top byte arrives as transparency
        png_set_bgr(png);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return passes;
}

// Decodes rows; *done counts the rows known to be whole. An interlaced
// image is whole only after its last pass.
bool DecodeRows(png_structp png, png_bytepp rows, uint32_t height, int passes, uint32_t* done)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    if (passes > 1)
    {
        png_read_image(png, rows);
        *done = height;
    }
    else
        for (uint32_t y = 0; y < height; ++y)
        {
            png_read_row(png, rows[y], nullptr);
            *done = y + 1;
        }
    png_read_end(png, nullptr);
    return true;
}

// Writes the header chunks, then each row as the composite gives it: the
// pixel word's bytes in memory are blue, green, red and the mask byte, so
// libpng takes them in BGR order, the mask inverted to alpha with
// transparency and set opaque without.
bool WriteImage(png_structp png, png_infop info, IDataStream* out, canvas* doc, bool transparency,
                uint32_t density, const char* profile_name, const png_byte* profile, uint32_t profile_length,
                uint32_t* row)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    const uint32_t width = uint32_t(doc->width);
    const uint32_t height = uint32_t(doc->height);
    png_set_write_fn(png, out, png_tavrin_write_data, png_tavrin_flush_ptr);
    png_set_write_status_fn(png, png_readwrite_row_status_fn);
    // The header first: libpng checks an RGB profile against the colour
    // type it already knows, and refuses it for the grey of an unset one.
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, density, density, PNG_RESOLUTION_METER);
    if (profile_length)
        png_set_iCCP(png, info, profile_name, PNG_COMPRESSION_TYPE_BASE, profile, profile_length);
    png_write_info(png, info);
    png_set_bgr(png);
    if (transparency)
        png_set_invert_alpha(png);
    composite_start();
    for (uint32_t y = 0; y < height; ++y)
    {
        pb_get_composited(doc, int16_t(y), 0, int16_t(width), row, false, transparency, !transparency);
        if (!transparency)
            set_buffer_alpha(row, 255, int(width));
        if (!kLittleEndianPixels)
            for (uint32_t x = 0; x < width; ++x)
                row[x] = __builtin_bswap32(row[x]);
        png_write_row(png, reinterpret_cast<png_bytep>(row));
        AdvanceMeter();
    }
    png_write_end(png, nullptr);
    return true;
}

// Releases libpng's read structures on every way out.
struct ReadStructs
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStructs()
    {
        if (gPngStatus == png)
            gPngStatus = nullptr;
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

struct WriteStructs
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteStructs()
    {
        if (gPngStatus == png)
            gPngStatus = nullptr;
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

bool Signature(IDataStream* in)
{
    png_byte signature[8];
    in->read(signature, sizeof signature);
    return !in->fail() && png_sig_cmp(signature, 0, sizeof signature) == 0;
}

bool CreateRead(ReadStructs& s)
{
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (!s.png)
        return false;
    s.info = png_create_info_struct(s.png);
    return s.info != nullptr;
}

std::string ProgressTitle(short item)
{
    const std::wstring text = GetListText(400, item);
    return std::string(TZkStringUTF8(text.c_str()).GetUTF8());
}

// The name of the written iCCP chunk from the string table. libpng takes
// only 1 to 79 printable Latin-1 characters without a blank at either end,
// so a missing or unusable text gives a plain one instead of a failed save.
std::string ProfileChunkName()
{
    bool found = false;
    const std::wstring text =
        Halvane::Tavrin::Utility::String::Table::instance()->getString(L"Color Management", L"PNG Chunk Name", found);
    std::string name;
    for (wchar_t c : text)
    {
        if (!((c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFF)))
            return "ICC Profile";
        name += char(c);
    }
    if (!found || name.empty() || name.size() > 79 || name.front() == ' ' || name.back() == ' ' ||
        name.find("  ") != std::string::npos)
        return "ICC Profile";
    return name;
}

// Blends a palette entry's colour over white by its transparency a:
// v = a * c + (255 - a) * 255 + 128, then (v + v / 256) / 256, the exact
// rounding of the blend to 0..255.
png_byte OverWhite(png_byte c, png_byte a)
{
    const unsigned v = unsigned(a) * c + (255u - a) * 255u + 128u;
    return png_byte((v + v / 256) / 256);
}
} // namespace

uint8_t getColor(const uint8_t* row, uint32_t i, int depth, bool scale)
{
    if (depth < 1 || depth > 8)
        return 0;
    const uint32_t per_byte = 8u / uint32_t(depth);
    const unsigned shift = unsigned(8 - depth * int(i % per_byte + 1));
    const unsigned value = (row[i / per_byte] >> shift) & ((1u << depth) - 1u);
    if (!scale)
        return uint8_t(value);
    return uint8_t(value * 255.0 / double((1u << depth) - 1u) + 0.5);
}

layer* create_layer_hide_canvas(canvas* doc)
{
    doc->flags |= kCruiserHidden;
    layer* l =
        make_picture_scrap(new (std::nothrow) layer(), doc->height, doc->width, kTransparentBlack, false);
    if (!l)
        return nullptr;
    l->kind = kCruiserPixels;
    // As a new layer is made: shown at full opacity through its own
    // transparency, or an image with alpha would open invisible.
    l->level = 1;
    l->opacity = 0xFFFF;
    l->transparency_masked = 1;
    l->origin_v = 0;
    l->origin_h = 0;
    l->bounds = Rect{0, 0, doc->height, doc->width};
    insqueue(doc->members.prev, l);
    name_this_layer(l, doc);
    l->selected = 1;
    doc->set_selected_cruiser(l);
    return l;
}

canvas* open_PNG(IDataStream* in, const TZkStringUTF8& path, bool revert, bool, bool, bool)
{
    if (!in || !Signature(in))
        return nullptr;
    ReadStructs s;
    if (!CreateRead(s) || !ReadHeader(s.png, s.info, in))
        return nullptr;
    png_set_read_status_fn(s.png, png_readwrite_row_status_fn);
    const uint32_t width = png_get_image_width(s.png, s.info);
    const uint32_t height = png_get_image_height(s.png, s.info);
    // Refused before anything of the declared size is made.
    if (width == 0 || height == 0 || width > uint32_t(kMaxPictureSide) ||
        height > uint32_t(kMaxPictureSide) || !Platform::ImageSizeAllowed(width, height))
        return nullptr;
    // The tile manager gives back what it can before the image is decoded.
    RIP_memory_prep(uint64_t(width) * height * 4);
    const int color_type = png_get_color_type(s.png, s.info);
    const bool direct = png_get_channels(s.png, s.info) >= 3;
    const bool opaque = (color_type & PNG_COLOR_MASK_ALPHA) == 0;
    const int passes = SetUpTransforms(s.png, s.info, direct, opaque);
    if (passes == 0)
        return nullptr;
    const size_t row_bytes = png_get_rowbytes(s.png, s.info);
    const int depth = png_get_bit_depth(s.png, s.info);
    const int channels = png_get_channels(s.png, s.info);
    if (row_bytes < (size_t(width) * size_t(channels) * size_t(depth) + 7) / 8 ||
        (direct && row_bytes < width * 4u))
        return nullptr;

    std::vector<png_byte> image;
    std::vector<png_bytep> rows;
    std::vector<uint32_t> working;
    try
    {
        image.resize(row_bytes * height);
        rows.resize(height);
        working.resize(width);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    for (uint32_t y = 0; y < height; ++y)
        rows[y] = image.data() + size_t(y) * row_bytes;

    const uint32_t paper = new_picture_paper_color() & 0x00FFFFFF;
    canvas* doc = nullptr;
    if (revert)
    {
        doc = revert_picture(int16_t(height), int16_t(width), false);
        if (doc && !opaque)
            for (int16_t y = 0; y < int16_t(height); ++y)
            {
                std::fill(working.begin(), working.end(), paper);
                doc->pd.database()->pb_put(y, 0, int16_t(width), working.data());
            }
    }
    else
        doc = make_picture(int16_t(height), int16_t(width), path, paper, true, true);
    if (!doc)
        return nullptr;

    wk_start(ProgressTitle(244));
    picture* target = doc;
    if (!opaque && direct)
        target = create_layer_hide_canvas(doc);
    gRowCounter = 0;
    gRowTotal = passes > 1 ? height * 3 : height * 2;
    gPngStatus = s.png;

    uint32_t decoded = 0;
    DecodeRows(s.png, rows.data(), height, passes, &decoded);
    gPngStatus = nullptr;

    // The single-channel path: a palette (blended over white by tRNS), a
    // transparent grey key, or grey with alpha.
    png_colorp palette = nullptr;
    int palette_count = 0;
    png_color blended[256];
    bool key_mode = false;
    unsigned key_value = 0;
    if (!direct)
    {
        if (png_get_PLTE(s.png, s.info, &palette, &palette_count) != 0 && palette)
        {
            palette_count = std::min(palette_count, 256);
            std::memcpy(blended, palette, sizeof(png_color) * size_t(palette_count));
            palette = blended;
        }
        png_bytep alphas = nullptr;
        int alpha_count = 0;
        png_color_16p key = nullptr;
        if (png_get_tRNS(s.png, s.info, &alphas, &alpha_count, &key) != 0)
        {
            if (palette && alphas)
                for (int i = 0; i < std::min(alpha_count, palette_count); ++i)
                {
                    blended[i].red = OverWhite(blended[i].red, alphas[i]);
                    blended[i].green = OverWhite(blended[i].green, alphas[i]);
                    blended[i].blue = OverWhite(blended[i].blue, alphas[i]);
                }
            else if (!palette && key && channels == 1)
            {
                key_mode = true;
                key_value = key->gray;
            }
        }
        if (key_mode || channels == 2)
            target = create_layer_hide_canvas(doc);
    }
    if (!target)
    {
        wk_done();
        // The current document of a revert stays; a new one goes.
        if (!revert)
            dispose_picture(doc);
        return nullptr;
    }

    // Rows never decoded show the paper, opaque.
    const uint32_t undecoded = target != doc ? paper : (direct ? 0xFF000000u | paper : paper);
    IPictureDatabase* db = target->pd.database();
    for (uint32_t y = 0; y < height; ++y)
    {
        const png_byte* row = rows[y];
        if (y >= decoded)
            std::fill(working.begin(), working.end(), undecoded);
        else if (direct)
            for (uint32_t x = 0; x < width; ++x)
            {
                const png_byte* p = row + size_t(x) * 4;
                working[x] =
                    uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
            }
        else
            for (uint32_t x = 0; x < width; ++x)
            {
                if (channels == 2)
                {
                    const uint32_t grey = getColor(row, 2 * x, depth, true);
                    const uint32_t alpha = getColor(row, 2 * x + 1, depth, true);
                    working[x] = grey << 16 | grey << 8 | grey | (255u - alpha) << 24;
                }
                else if (palette)
                {
                    const unsigned index = getColor(row, x, depth, false);
                    const png_color c = int(index) < palette_count ? palette[index] : png_color{0, 0, 0};
                    working[x] = uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
                }
                else if (key_mode && getColor(row, x, depth, false) == key_value)
                    working[x] = kTransparentBlack;
                else
                {
                    const uint32_t grey = getColor(row, x, depth, true);
                    working[x] = grey << 16 | grey << 8 | grey;
                }
            }
        db->pb_put(int16_t(int32_t(y) + target->origin_v), target->origin_h, int16_t(width), working.data());
        AdvanceMeter();
    }
    wk_done();

    png_uint_32 x_density = 0, y_density = 0;
    int unit = 0;
    doc->resolution = 72.0f;
    if (png_get_pHYs(s.png, s.info, &x_density, &y_density, &unit) != 0 && unit == PNG_RESOLUTION_METER)
        doc->resolution = float(double(x_density) * kMetresPerInch);

    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profile_length = 0;
    if (doc->cm_document &&
        png_get_iCCP(s.png, s.info, &name, &compression, &profile, &profile_length) != 0 && profile &&
        profile_length)
    {
        // A profile that is no usable RGB profile ends the open.
        if (!doc->cm_document->setProfileContent(
                std::string(reinterpret_cast<const char*>(profile), profile_length)))
        {
            if (!revert)
                dispose_picture(doc);
            return nullptr;
        }
        doc->cm_document->setEmbedProfile(true);
    }
    return doc;
}

void read_PNG_size(IDataStream* in, int16_t& height, int16_t& width)
{
    if (!in || !Signature(in))
        return;
    ReadStructs s;
    if (!CreateRead(s) || !ReadHeader(s.png, s.info, in))
        return;
    height = int16_t(png_get_image_height(s.png, s.info));
    width = int16_t(png_get_image_width(s.png, s.info));
}

int16_t create_PNG(canvas* doc, bool keep_transparency, bool)
{
    if (!doc || doc->height <= 0 || doc->width <= 0)
        return 1;
    IDataStream* out =
        hsave_open(doc, int32_t(doc->height) * doc->width * 2, FOUR_CHAR_CODE("PNGf"), kTavrinCreator);
    if (!out)
        return 1;
    int16_t result = 1;
    {
        WriteStructs s;
        s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
        if (s.png)
            s.info = png_create_info_struct(s.png);
        static std::string iccProfileChunkName;
        if (iccProfileChunkName.empty())
            iccProfileChunkName = ProfileChunkName();
        std::vector<uint32_t> row;
        bool allocated = false;
        try
        {
            row.resize(size_t(doc->width) + 1);
            allocated = true;
        }
        catch (const std::bad_alloc&)
        {
        }
        if (s.png && s.info && allocated)
        {
            const bool transparency = (doc->flags & kCruiserHidden) && keep_transparency;
            std::string profile;
            if (doc->cm_document && doc->cm_document->embedProfile())
                profile = doc->cm_document->getProfileContent();
            const auto density = uint32_t(double(doc->resolution) / kMetresPerInch);

            wk_start(ProgressTitle(243));
            gRowCounter = 0;
            gRowTotal = uint32_t(doc->height) * 2;
            gPngStatus = s.png;
            if (WriteImage(s.png, s.info, out, doc, transparency, density, iccProfileChunkName.c_str(),
                           reinterpret_cast<const png_byte*>(profile.data()), uint32_t(profile.size()),
                           row.data()) &&
                !out->fail())
                result = 0;
            gPngStatus = nullptr;
            wk_done();
        }
    }
    if (result == 0 && !static_cast<CFileDataStream*>(out)->flush_to_disk())
        result = 1;
    out->release();
    return result;
}
