// Golden images of the pixel tests: PAM (P7) files, RGB_ALPHA, holding a
// 32-bit pixel's red, green, blue and its top byte.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace GoldenImage
{
inline std::string PamHeader(int width, int height)
{
    std::ostringstream header;
    header << "P7\nWIDTH " << width << "\nHEIGHT " << height << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\n";
    return header.str();
}

inline bool WritePam(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels)
{
    std::ofstream out(path, std::ios::binary);
    out << PamHeader(width, height) << "ENDHDR\n";
    for (uint32_t p : pixels)
    {
        const char rgba[4] = {char(p >> 16), char(p >> 8), char(p), char(p >> 24)};
        out.write(rgba, 4);
    }
    return bool(out);
}

// False when the file is missing, is of another size or is cut short.
inline bool ReadPam(const std::string& path, int width, int height, std::vector<uint32_t>& pixels)
{
    std::ifstream in(path, std::ios::binary);
    std::string line, header;
    while (std::getline(in, line) && line != "ENDHDR")
        header += line + "\n";
    if (header != PamHeader(width, height))
        return false;
    pixels.assign(size_t(width) * size_t(height), 0);
    for (uint32_t& p : pixels)
    {
        unsigned char rgba[4];
        if (!in.read(reinterpret_cast<char*>(rgba), 4))
            return false;
        p = uint32_t(rgba[3]) << 24 | uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
    }
    return true;
}
} // namespace GoldenImage
