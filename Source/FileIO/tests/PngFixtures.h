// Small PNG files made with libpng for the reader's tests.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <string>
#include <vector>

struct PngLayout
{
    uint32_t width = 1;
    uint32_t height = 1;
    int depth = 8;
    int color_type = PNG_COLOR_TYPE_GRAY;
    bool interlaced = false;
    // Packed rows as the file stores them.
    std::vector<std::vector<uint8_t>> rows;
    std::vector<png_color> palette;
    std::vector<uint8_t> palette_alpha; // tRNS of a palette image
    bool has_key = false;               // tRNS of a grey or RGB image
    png_color_16 key{};
    bool has_phys = false;
    uint32_t phys = 0;
    int phys_unit = PNG_RESOLUTION_METER;
    int compression_level = 6;
};

inline void AppendBytes(png_structp png, png_bytep data, size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

inline std::string MakePng(const PngLayout& layout)
{
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &bytes, AppendBytes, nullptr);
    png_set_compression_level(png, layout.compression_level);
    png_set_IHDR(png, info, layout.width, layout.height, layout.depth, layout.color_type,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty())
        png_set_PLTE(png, info, layout.palette.data(), int(layout.palette.size()));
    if (!layout.palette_alpha.empty())
        png_set_tRNS(png, info, layout.palette_alpha.data(), int(layout.palette_alpha.size()), nullptr);
    if (layout.has_key)
        png_set_tRNS(png, info, nullptr, 0, const_cast<png_color_16*>(&layout.key));
    if (layout.has_phys)
        png_set_pHYs(png, info, layout.phys, layout.phys, layout.phys_unit);
    png_write_info(png, info);
    if (layout.interlaced)
        png_set_interlace_handling(png);
    std::vector<png_bytep> rows;
    for (const auto& row : layout.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}
