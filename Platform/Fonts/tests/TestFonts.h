// The fonts every font test sees, whatever the machine has installed: the
// DejaVu faces of fonts-dejavu-core (quadratic outlines) and two Cantarell
// faces of fonts-cantarell (cubic outlines). DejaVu Sans is the system font.
#pragma once

#include "Platform/Fonts/Fonts.h"

#include <string>
#include <vector>

namespace TestFonts
{
inline const std::string kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";
inline const std::string kCantarellFolder = "/usr/share/fonts/opentype/cantarell/";

inline std::vector<std::string> Files()
{
    return {kDejaVuFolder + "DejaVuSans.ttf",           kDejaVuFolder + "DejaVuSans-Bold.ttf",
            kDejaVuFolder + "DejaVuSansMono.ttf",       kDejaVuFolder + "DejaVuSansMono-Bold.ttf",
            kDejaVuFolder + "DejaVuSerif.ttf",          kDejaVuFolder + "DejaVuSerif-Bold.ttf",
            kCantarellFolder + "Cantarell-Regular.otf", kCantarellFolder + "Cantarell-Bold.otf"};
}

// Call before the first font call of a test program.
inline void Use()
{
    Platform::Fonts::UseOnlyFontFiles(Files(), "DejaVu Sans");
}
} // namespace TestFonts
