// Tests: the smallest JPEG and PNG files that declare a chosen size, built
// byte by byte, so that readers can be shown headers far larger than the
// data behind them.
#pragma once

#include <cstddef>
#include <cstdint>
// jpeglib.h needs FILE and size_t first.
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace CraftedImages
{
// The largest block a reader may take while refusing one of these files:
// its own tables and rows, never a picture.
constexpr size_t kRefusalBlockLimit = size_t(64) << 20;

inline void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

inline void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v >> 16);
    Put16(out, v & 0xFFFF);
}

// A JPEG of the given size whose every block is flat mid-grey: quantisation
// all 1, one-code Huffman tables (DC difference 0, end of block), and at
// most 64 zero bytes of scan data, which libjpeg pads to the end; complete,
// the scan data for every block (two bits a block). A progressive file
// carries only its DC scan.
inline std::vector<uint8_t> Jpeg(uint32_t width, uint32_t height, int components, bool progressive,
                                 bool complete = false)
{
    std::vector<uint8_t> out = {0xFF, 0xD8};
    out.insert(out.end(), {0xFF, 0xDB, 0x00, 0x43, 0x00});
    out.insert(out.end(), 64, 1);
    out.insert(out.end(), {0xFF, uint8_t(progressive ? 0xC2 : 0xC0)});
    Put16(out, uint32_t(8 + 3 * components));
    out.push_back(8);
    Put16(out, height);
    Put16(out, width);
    out.push_back(uint8_t(components));
    for (int c = 1; c <= components; ++c)
        out.insert(out.end(), {uint8_t(c), 0x11, 0x00});
    // DC table 0 and AC table 0: one code of one bit each, for symbol 0.
    for (uint8_t table : {uint8_t(0x00), uint8_t(0x10)})
    {
        out.insert(out.end(), {0xFF, 0xC4, 0x00, 0x14, table, 1});
        out.insert(out.end(), 15, 0);
        out.push_back(0);
    }
    out.insert(out.end(), {0xFF, 0xDA});
    Put16(out, uint32_t(6 + 2 * components));
    out.push_back(uint8_t(components));
    for (int c = 1; c <= components; ++c)
        out.insert(out.end(), {uint8_t(c), 0x00});
    out.insert(out.end(), {0x00, uint8_t(progressive ? 0 : 63), 0x00});
    size_t blocks = size_t((width + 7) / 8) * ((height + 7) / 8) * size_t(components);
    out.insert(out.end(), complete || blocks / 4 + 1 < 64 ? blocks / 4 + 1 : 64, 0x00);
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// A 16 x 16 grey progressive JPEG of exactly `scans` scans (1 to 896),
// each with one byte of zero data: the DC band first, then DC refinements
// and every AC coefficient as its own band refined bit by bit from Al = 13,
// the order a legal (if extravagant) scan script takes. Tables as above.
inline std::vector<uint8_t> JpegWithScans(int scans)
{
    std::vector<uint8_t> out = {0xFF, 0xD8};
    out.insert(out.end(), {0xFF, 0xDB, 0x00, 0x43, 0x00});
    out.insert(out.end(), 64, 1);
    out.insert(out.end(), {0xFF, 0xC2, 0x00, 0x0B, 8, 0x00, 16, 0x00, 16, 1, 1, 0x11, 0x00});
    for (uint8_t table : {uint8_t(0x00), uint8_t(0x10)})
    {
        out.insert(out.end(), {0xFF, 0xC4, 0x00, 0x14, table, 1});
        out.insert(out.end(), 15, 0);
        out.push_back(0);
    }
    int written = 0;
    for (int band = 0; band < 64 && written < scans; ++band)
        for (int al = 13; al >= 0 && written < scans; --al, ++written)
        {
            const int ah = al == 13 ? 0 : al + 1;
            out.insert(out.end(), {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0x00, uint8_t(band), uint8_t(band),
                                   uint8_t(ah << 4 | al), 0x00});
        }
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

inline uint32_t Crc32(const uint8_t* bytes, size_t count)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i)
    {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

inline void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data)
{
    Put32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, Crc32(out.data() + start, out.size() - start));
}

// An 8-bit RGBA PNG of the given size. With pixels, every pixel is
// (200, 100, 50, 255), stored in uncompressed deflate blocks; without, the
// image data is one empty block, far too little for the size declared.
inline std::vector<uint8_t> Png(uint32_t width, uint32_t height, bool pixels)
{
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    Put32(header, width);
    Put32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    PutChunk(out, "IHDR", header);
    std::vector<uint8_t> raw;
    if (pixels)
        for (uint32_t y = 0; y < height; ++y)
        {
            raw.push_back(0); // no filter
            for (uint32_t x = 0; x < width; ++x)
                raw.insert(raw.end(), {200, 100, 50, 255});
        }
    std::vector<uint8_t> zlib = {0x78, 0x01};
    size_t done = 0;
    do
    {
        size_t count = raw.size() - done < 65535 ? raw.size() - done : 65535;
        zlib.push_back(done + count == raw.size() ? 1 : 0);
        zlib.insert(zlib.end(), {uint8_t(count), uint8_t(count >> 8), uint8_t(~count), uint8_t(~count >> 8)});
        zlib.insert(zlib.end(), raw.begin() + long(done), raw.begin() + long(done + count));
        done += count;
    } while (done < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw)
        a = (a + byte) % 65521, b = (b + a) % 65521;
    Put32(zlib, (b << 16) | a);
    PutChunk(out, "IDAT", zlib);
    PutChunk(out, "IEND", {});
    return out;
}
inline void NoJpegMessages(j_common_ptr) {}

// Every row as libjpeg alone decodes a readable file, in the file's own
// colour space or in `space`: the reference the decoders are held to.
inline std::vector<std::vector<uint8_t>> PlainLibjpegRows(const std::vector<uint8_t>& jpeg, int space = -1)
{
    jpeg_decompress_struct d;
    jpeg_error_mgr e;
    d.err = jpeg_std_error(&e);
    e.output_message = NoJpegMessages;
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&d, TRUE);
    if (space >= 0)
        d.out_color_space = J_COLOR_SPACE(space);
    jpeg_start_decompress(&d);
    std::vector<std::vector<uint8_t>> rows;
    while (d.output_scanline < d.output_height)
    {
        rows.emplace_back(size_t(d.output_width) * size_t(d.output_components));
        JSAMPROW row = rows.back().data();
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return rows;
}
} // namespace CraftedImages
