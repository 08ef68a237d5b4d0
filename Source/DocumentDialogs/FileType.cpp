#include "FileType.h"

#include "Source/DialogUtilities/FileTypeMap.h"

#include <cctype>
#include <string>

namespace
{
constexpr OSType kUnknownType = FOUR_CHAR_CODE("????");
constexpr OSType kFrameStackType = FOUR_CHAR_CODE("JNJN");

struct FormatEntry
{
    OSType type;
    const char* extension;
};

// Formats 1 to 11 in number order.
constexpr FormatEntry kFormats[] = {
    {FOUR_CHAR_CODE("RIFF"), ".rif"}, {FOUR_CHAR_CODE("TIFF"), ".tif"}, {FOUR_CHAR_CODE("PNGf"), ".png"},
    {FOUR_CHAR_CODE("8BPS"), ".psd"}, {FOUR_CHAR_CODE("BMP "), ".bmp"}, {FOUR_CHAR_CODE("PCX "), ".pcx"},
    {FOUR_CHAR_CODE("TPIC"), ".tga"}, {FOUR_CHAR_CODE("GIFf"), ".gif"}, {FOUR_CHAR_CODE("JPEG"), ".jpg"},
    {FOUR_CHAR_CODE("EPSF"), ".eps"}, {FOUR_CHAR_CODE("PICT"), ".pct"},
};
constexpr int16_t kFormatCount = int16_t(sizeof kFormats / sizeof kFormats[0]);
constexpr int16_t kFrameStackFormat = 30;
} // namespace

TZkStringUTF8 (*TvrnFileType::application_default)(const char* key, bool& present) = nullptr;
void (*TvrnFileType::set_window_proxy)(Halvane::Tavrin::Document::DocWindow*, OSType, OSType) = nullptr;

TvrnFileType::TvrnFileType()
{
    std::string value;
    bool present = false;
    if (application_default)
    {
        const TZkStringUTF8 text = application_default("file-format", present);
        if (present)
        {
            // One word, up to the first white space.
            const std::string all = text.GetUTF8();
            size_t start = 0;
            while (start < all.size() && std::isspace(static_cast<unsigned char>(all[start])))
                ++start;
            size_t end = start;
            while (end < all.size() && !std::isspace(static_cast<unsigned char>(all[end])))
                ++end;
            value = all.substr(start, end - start);
        }
    }
    OSType code = 0;
    file_type = GetFileTypeFromExt(value, code) ? type2sot(code) : int16_t(1);
}

void TvrnFileType::SetFileType(int16_t type)
{
    file_type = type;
    if (window && set_window_proxy)
        set_window_proxy(window, kTavrinCreator, sot2type(type));
}

void TvrnFileType::SetWindow(Halvane::Tavrin::Document::DocWindow* new_window)
{
    window = new_window;
    if (window && set_window_proxy)
        set_window_proxy(window, kTavrinCreator, sot2type(file_type));
}

TZkStringUTF8 TvrnFileType::GetExtension() const
{
    return TZkStringUTF8(sot2ext(file_type));
}

OSType TvrnFileType::sot2type(int16_t type)
{
    return type >= 1 && type <= kFormatCount ? kFormats[type - 1].type : kUnknownType;
}

int16_t TvrnFileType::type2sot(OSType code)
{
    for (int16_t i = 0; i < kFormatCount; ++i)
        if (kFormats[i].type == code)
            return int16_t(i + 1);
    return code == kFrameStackType ? kFrameStackFormat : int16_t(-1);
}

const char* TvrnFileType::sot2ext(int16_t type)
{
    if (type >= 1 && type <= kFormatCount)
        return kFormats[type - 1].extension;
    return type == kFrameStackFormat ? ".frm" : "";
}
