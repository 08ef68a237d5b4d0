#include "FileTypeMap.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace
{
struct ExtensionEntry
{
    const char* extension;
    OSType type;
};

constexpr ExtensionEntry kExtensions[] = {
    {"rif", FOUR_CHAR_CODE("RIFF")},  {"riff", FOUR_CHAR_CODE("RIFF")}, {"tif", FOUR_CHAR_CODE("TIFF")},
    {"tiff", FOUR_CHAR_CODE("TIFF")}, {"png", FOUR_CHAR_CODE("PNGf")},  {"psd", FOUR_CHAR_CODE("8BPS")},
    {"bmp", FOUR_CHAR_CODE("BMP ")},  {"pcx", FOUR_CHAR_CODE("PCX ")},  {"tga", FOUR_CHAR_CODE("TPIC")},
    {"gif", FOUR_CHAR_CODE("GIFf")},  {"jpg", FOUR_CHAR_CODE("JPEG")},  {"jpeg", FOUR_CHAR_CODE("JPEG")},
    {"eps", FOUR_CHAR_CODE("EPSF")},  {"pct", FOUR_CHAR_CODE("PICT")},  {"pict", FOUR_CHAR_CODE("PICT")},
    {"frm", FOUR_CHAR_CODE("JNJN")},  {"mov", FOUR_CHAR_CODE("MooV")},
};
} // namespace

bool GetFileTypeFromExt(const std::string& name, OSType& type)
{
    // A code the map knows stays.
    if (std::any_of(std::begin(kExtensions), std::end(kExtensions),
                    [&](const ExtensionEntry& e) { return e.type == type; }))
        return true;
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const auto* found = std::find_if(std::begin(kExtensions), std::end(kExtensions),
                                     [&](const ExtensionEntry& e) { return extension == e.extension; });
    if (found == std::end(kExtensions))
        return false;
    type = found->type;
    return true;
}
