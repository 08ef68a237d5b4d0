// PNG and JPEG decoding and encoding.
#include "CoreGraphics_p.h"
#include "ImageIO.h"

#include "Platform/Files/PosixFile.h"
#include "Platform/Memory/ImageLimits.h"

#include <png.h>
// jpeglib.h needs FILE and size_t first.
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <string>

using namespace CGPrivate;

const char* const kUTTypePNG = "public.png";
const char* const kUTTypeJPEG = "public.jpeg";

namespace
{
struct PngBytes
{
    const uint8_t* bytes;
    size_t size;
    size_t offset;
};

void PngReadBytes(png_structp png, png_bytep out, size_t count)
{
    auto* source = static_cast<PngBytes*>(png_get_io_ptr(png));
    if (count > source->size - source->offset)
        png_error(png, "PNG data ends early");
    std::memcpy(out, source->bytes + source->offset, count);
    source->offset += count;
}

void PngFail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngQuiet(png_structp, png_const_charp) {}

// True when the header declares a size the program may hold. libpng checks
// the sides itself (png_set_user_limits) while it reads the header; the area
// is checked here, all before the simplified reader is asked for anything.
// Only trivially destructible locals live across the jump.
bool PngSizeAllowed(const uint8_t* bytes, size_t size)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngBytes source{bytes, size, 0};
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_user_limits(png, Platform::kImageSideLimit, Platform::kImageSideLimit);
    png_set_read_fn(png, &source, PngReadBytes);
    png_read_info(png, info);
    bool allowed =
        Platform::ImageSizeAllowed(png_get_image_width(png, info), png_get_image_height(png, info));
    png_destroy_read_struct(&png, &info, nullptr);
    return allowed;
}

bool DecodePNG(const uint8_t* bytes, size_t size, size_t& width, size_t& height, std::vector<uint8_t>& rgba)
{
    if (!bytes || size == 0 || !PngSizeAllowed(bytes, size))
        return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size))
        return false;
    image.format = PNG_FORMAT_RGBA;
    width = image.width;
    height = image.height;
    if (!SizeIsSane(width, height, width * 4))
    {
        png_image_free(&image);
        return false;
    }
    rgba.assign(width * height * 4, 0);
    if (!png_image_finish_read(&image, nullptr, rgba.data(), png_int_32(width * 4), nullptr))
    {
        png_image_free(&image);
        return false;
    }
    return true;
}

struct JpegError
{
    jpeg_error_mgr manager;
    jmp_buf jump;
    // Set when the scan data ended (see JpegNoteEnd), with the output row
    // being made at that moment.
    bool dataEnded;
    JDIMENSION endedAtRow;
};

void JpegFail(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void JpegQuiet(j_common_ptr, int) {}

// Whether the warning just raised means the scan gets no more data: the
// source ran out (it then hands out an end marker of its own), or the
// entropy decoder met a marker it never reads past. Without restart
// intervals that is any marker; with them, libjpeg goes on at a restart
// marker and scans past those below SOF0 for one, so only the others count.
bool JpegEndsTheData(j_decompress_ptr info)
{
    const int code = info->err->msg_code;
    const int marker = info->unread_marker;
    const bool restart = marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7;
    return code == JWRN_JPEG_EOF ||
           (code == JWRN_HIT_MARKER && (info->restart_interval == 0 || (marker >= 0xC0 && !restart)));
}

void JpegNoteEnd(j_common_ptr info, int level)
{
    JpegError* error = reinterpret_cast<JpegError*>(info->err);
    if (level < 0 && info->is_decompressor && !error->dataEnded &&
        JpegEndsTheData(reinterpret_cast<j_decompress_ptr>(info)))
    {
        error->dataEnded = true;
        error->endedAtRow = reinterpret_cast<j_decompress_ptr>(info)->output_scanline;
    }
}

// The most scans a progressive file may have: each scan walks every block
// of its components, so a small file of many empty scans declaring a large
// image would cost minutes; encoders write about ten.
constexpr int kMaxJpegScans = 500;

void JpegLimitScans(j_common_ptr info)
{
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans)
        JpegFail(info);
}

// Whether every row after the one just read equals it: once the data ran
// out, a single-scan Huffman-coded image decodes from all-zero blocks, and
// from three MCU rows past the one the data ended in (decoding runs an MCU
// row ahead of the output; smooth upsampling reaches into the row group
// above) nothing else is left. Arithmetic decoding goes on making
// coefficients from zero bytes, and the rows of a multi-scan file still hold
// the earlier scans, so neither is copied.
bool JpegRestRepeats(jpeg_decompress_struct& info, const JpegError& error, const uint8_t* row)
{
    if (!error.dataEnded || info.arith_code || jpeg_has_multiple_scans(&info) ||
        info.output_scanline >= info.output_height)
        return false;
    const JDIMENSION mcuRow = JDIMENSION(info.max_v_samp_factor * info.min_DCT_scaled_size);
    if (mcuRow == 0 || info.output_scanline < (error.endedAtRow / mcuRow + 3) * mcuRow)
        return false;
    const size_t components = size_t(info.output_components);
    for (size_t i = components; i < size_t(info.output_width) * components; ++i)
        if (row[i] != row[i - components])
            return false;
    return true;
}

// Decodes into out (width x height x 4, RGBX); no C++ objects with
// destructors live across the jumps.
bool DecodeJPEG(const uint8_t* bytes, size_t size, size_t& width, size_t& height, std::vector<uint8_t>& out)
{
    if (!bytes || size == 0)
        return false;
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    error.manager.emit_message = JpegNoteEnd;
    error.dataEnded = false;
    error.endedAtRow = 0;
    jpeg_progress_mgr progress;
    progress.progress_monitor = JpegLimitScans;
    // Set after setjmp and read after the jump: volatile, or a register copy
    // from before the allocation is what the handler would free.
    JSAMPROW volatile row = nullptr;
    if (setjmp(error.jump))
    {
        jpeg_destroy_decompress(&info);
        std::free(row);
        return false;
    }
    jpeg_create_decompress(&info);
    info.progress = &progress;
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    // The declared size is checked, against the limit and against the data
    // there is, before the codec allocates for it, and the codec's own
    // buffers (the coefficients of a progressive file) are bounded too: past
    // the bound it fails instead of growing.
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
        !Platform::ImageSizeAllowed(info.image_width, info.image_height) ||
        size < Platform::JpegLeastFileBytes(info.image_width, info.image_height))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.mem->max_memory_to_use = long(Platform::ImageCodecMemoryLimit());
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    width = info.output_width;
    height = info.output_height;
    if (!SizeIsSane(width, height, width * 4) || info.output_components != 4)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    out.assign(width * height * 4, 0);
    row = static_cast<JSAMPROW>(std::malloc(width * 4));
    if (!row)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height)
    {
        size_t y = info.output_scanline;
        uint8_t* dst = out.data() + y * width * 4;
        // Colour rows land in place, their alpha made opaque by libjpeg (no
        // pass over the pixels of a large image); CMYK rows are converted.
        JSAMPROW target = cmyk ? row : dst;
        jpeg_read_scanlines(&info, &target, 1);
        if (cmyk)
            for (size_t x = 0; x < width; ++x)
            {
                // Adobe writes CMYK inverted: each byte is 255 - ink.
                const uint8_t* p = row + x * 4;
                dst[x * 4 + 0] = uint8_t(p[0] * p[3] / 255);
                dst[x * 4 + 1] = uint8_t(p[1] * p[3] / 255);
                dst[x * 4 + 2] = uint8_t(p[2] * p[3] / 255);
                dst[x * 4 + 3] = 0xFF;
            }
        if (JpegRestRepeats(info, error, target))
        {
            for (size_t rest = y + 1; rest < height; ++rest)
                std::memcpy(out.data() + rest * width * 4, dst, width * 4);
            jpeg_skip_scanlines(&info, info.output_height - info.output_scanline);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::free(row);
    return true;
}

bool EncodeJPEG(const std::vector<uint8_t>& rgba, size_t width, size_t height, std::vector<uint8_t>& out)
{
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    error.manager.emit_message = JpegQuiet;
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    if (setjmp(error.jump))
    {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(rgba.data() + size_t(info.next_scanline) * width * 4);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    out.assign(buffer, buffer + length);
    std::free(buffer);
    return true;
}

bool EncodePNG(const std::vector<uint8_t>& rgba, size_t width, size_t height, std::vector<uint8_t>& out)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, rgba.data(), png_int_32(width * 4), nullptr))
        return false;
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), png_int_32(width * 4), nullptr))
        return false;
    out.resize(size);
    return true;
}
} // namespace

CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat*, bool,
                                            CGColorRenderingIntent)
{
    if (!source)
        return nullptr;
    size_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    if (!DecodePNG(source->bytes, source->size, width, height, rgba))
        return nullptr;
    return MakeImage(width, height, std::move(rgba), kCGImageAlphaLast);
}

CGImageRef CGImageCreateWithJPEGDataProvider(CGDataProviderRef source, const CGFloat*, bool,
                                             CGColorRenderingIntent)
{
    if (!source)
        return nullptr;
    size_t width = 0, height = 0;
    std::vector<uint8_t> rgbx;
    if (!DecodeJPEG(source->bytes, source->size, width, height, rgbx))
        return nullptr;
    return MakeImage(width, height, std::move(rgbx), kCGImageAlphaNoneSkipLast);
}

struct CGImageDestination
{
    bool jpeg = false;
    std::string path;
    std::vector<uint8_t>* data = nullptr;
    CGImageRef image = nullptr;
    size_t count = 0;
};

namespace
{
CGImageDestinationRef MakeDestination(const char* type, size_t count)
{
    if (!type || count != 1)
        return nullptr;
    bool jpeg = std::strcmp(type, kUTTypeJPEG) == 0;
    if (!jpeg && std::strcmp(type, kUTTypePNG) != 0)
        return nullptr;
    auto* destination = new (std::nothrow) CGImageDestination;
    if (destination)
        destination->jpeg = jpeg;
    return destination;
}
} // namespace

CGImageDestinationRef CGImageDestinationCreateWithFilename(const char* path, const char* type, size_t count)
{
    if (!path || !*path)
        return nullptr;
    CGImageDestinationRef destination = MakeDestination(type, count);
    if (destination)
        destination->path = path;
    return destination;
}

CGImageDestinationRef CGImageDestinationCreateWithData(std::vector<uint8_t>* data, const char* type,
                                                       size_t count)
{
    if (!data)
        return nullptr;
    CGImageDestinationRef destination = MakeDestination(type, count);
    if (destination)
        destination->data = data;
    return destination;
}

void CGImageDestinationAddImage(CGImageDestinationRef destination, CGImageRef image, const void*)
{
    if (!destination || !image || destination->image)
        return;
    destination->image = CGImageRetain(image);
}

bool CGImageDestinationFinalize(CGImageDestinationRef destination)
{
    if (!destination || !destination->image)
        return false;
    CGImageRef image = destination->image;
    std::vector<uint8_t> rgba;
    if (!ReadStraightRGBA(image, rgba))
        return false;
    std::vector<uint8_t> encoded;
    bool encodedOk = destination->jpeg ? EncodeJPEG(rgba, image->width, image->height, encoded)
                                       : EncodePNG(rgba, image->width, image->height, encoded);
    if (!encodedOk)
        return false;
    if (destination->data)
    {
        *destination->data = std::move(encoded);
        return true;
    }
    // A failed write (a full disk) must not cost the file it replaces.
    return Platform::ReplaceFileContents(destination->path, encoded.data(), encoded.size()) == noErr;
}

void CGImageDestinationRelease(CGImageDestinationRef destination)
{
    if (!destination)
        return;
    CGImageRelease(destination->image);
    delete destination;
}
