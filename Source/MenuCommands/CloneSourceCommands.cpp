#include "CloneSourceCommands.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CanvasHost.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Canvas/SourceImagePalette.h"
#include "Source/Commands/CommandParams.h"
#include "Source/Commands/WindowsMenu.h"
#include "Source/Layers/Operations/LayerDialogs.h"
#include "Source/Picture/PictureUtilities.h"

#include "Platform/Ostrand/AppServices.h"
#include "Platform/Ostrand/FilePanel.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "UXUtility/ImageBuffer.h"
#include "UXUtility/StringTable.h"

#include <string>
#include <vector>

TZkStringUTF8 clone_sources_folder;

namespace
{
std::wstring LocalText(const wchar_t* category, const wchar_t* key)
{
    using Halvane::Tavrin::Framework::AppServicesInstalled;
    const auto* strings =
        AppServicesInstalled() ? Halvane::Tavrin::Utility::String::Table::instance() : nullptr;
    return strings ? strings->getString(category, key) : std::wstring(L"?") + key + L"?";
}

// An image pixel (red in the low byte, straight alpha on top) as a document
// pixel: colour 0x00RRGGBB under a mask byte that counts transparency.
uint32_t DocumentPixel(uint32_t rgba)
{
    const uint32_t r = rgba & 0xFF, g = (rgba >> 8) & 0xFF, b = (rgba >> 16) & 0xFF, a = rgba >> 24;
    return (255 - a) << 24 | r << 16 | g << 8 | b;
}
} // namespace

canvas* open_image_document(const TZkStringUTF8& path)
{
    Halvane::Tavrin::Utility::ImageBuffer image;
    if (!image.fromFile(path))
        return nullptr;
    const unsigned width = image.getWidth(), height = image.getHeight();
    if (width < 1 || height < 1 || width > unsigned(kMaxPictureSide) || height > unsigned(kMaxPictureSide))
        return nullptr;
    const std::string full = path.GetUTF8();
    const size_t slash = full.find_last_of('/');
    canvas* document = make_picture(int16_t(height), int16_t(width), path, 0x00FFFFFF, false, false);
    if (!document)
        return nullptr;
    document->file_name = slash == std::string::npos ? full : full.substr(slash + 1);
    document->paper_color = 0xFFFFFF;
    std::vector<uint32_t> row(width);
    const unsigned* pixels = image.getPixels();
    for (unsigned y = 0; y < height; ++y)
    {
        for (unsigned x = 0; x < width; ++x)
            row[x] = DocumentPixel(pixels[size_t(y) * width + x]);
        if (!document->pd.database()->pb_put(short(y), 0, short(width), row.data()))
        {
            dispose_picture(document);
            return nullptr;
        }
    }
    return document;
}

void CMDSourceImageSelectImage(const CMDParams&)
{
    canvas* document = canvas_main_buffer;
    if (!document)
        return;
    std::wstring chosen;
    if (!Halvane::Tavrin::Framework::RunOpenFilePanel(LocalText(L"Clone-Source-Panel", L"Open Source Image"),
                                                      std::wstring(clone_sources_folder), chosen))
        return;
    const size_t slash = chosen.find_last_of(L'/');
    if (slash != std::wstring::npos)
        clone_sources_folder = TZkStringUTF8(chosen.substr(0, slash + 1));
    canvas* image = open_image_document(TZkStringUTF8(chosen));
    if (!image)
        return;
    document->EmbedCloneSourceFromCanvas(image);
    dispose_picture(image);
}

void CMDSourceImageDeleteImage(const CMDParams&)
{
    if (canvas* document = canvas_main_buffer)
        document->RemoveCurrentCloneSource(true);
}

void CMDGetInfo(const CMDParams&)
{
    get_picture_info();
}

void install_clone_source_commands()
{
    source_image_palette_host.select_image_command = [] { CMDSourceImageSelectImage(CMDParams()); };
    source_image_palette_host.delete_image_command = [] { CMDSourceImageDeleteImage(CMDParams()); };
    // The panel's flyout lists the Window menu's documents.
    source_image_palette_host.window_count = [] { return int(windows_on_menu.size()); };
    source_image_palette_host.window_document = [](int index) -> canvas*
    {
        if (index < 0 || size_t(index) >= windows_on_menu.size() || !canvas_host.edit_area_document)
            return nullptr;
        return canvas_host.edit_area_document(windows_on_menu[size_t(index)]);
    };
    source_image_palette_host.window_is_current = [](int index)
    {
        const WindowsMenuHooks& hooks = windows_menu_hooks();
        return index >= 0 && size_t(index) < windows_on_menu.size() && windows_on_menu[size_t(index)] &&
               hooks.current && windows_on_menu[size_t(index)] == hooks.current();
    };
}
