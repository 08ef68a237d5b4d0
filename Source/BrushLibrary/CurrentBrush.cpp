#include "CurrentBrush.h"

#include "BrushPaths.h"
#include "CurrentVariant.h"
#include "MethodMenus.h"

#include "Source/Cloning/CloneSetup.h"
#include "Source/Variants/BrushDefinition.h"
#include "Source/Variants/BrushRadiusGrid.h"

#include <filesystem>
#include <fstream>
#include <system_error>

TZkStringUTF8 current_brush_category;
std::wstring variantKey;
TZkStringUTF8 installed_category, installed_variant;
BrushLibraryHost brush_library_host;

namespace
{
bool IsFolder(const TZkStringUTF8& path)
{
    std::error_code e;
    return std::filesystem::is_directory(std::filesystem::path(path.GetFileSystemUTF8()), e);
}

bool ReadVariant(const TZkStringUTF8& path, const TZkStringUTF8& variant, BrushDefinition& into)
{
    std::ifstream in(path.GetFileSystemUTF8(), std::ios::binary);
    if (!in)
        return false;
    BrushDefinition read = into;
    if (!read.open_from_XML(in, std::wstring(variant)))
        return false;
    into = read;
    // Read into a copy, so that a broken file changes nothing; the size
    // grid of the brush in effect then follows the copy's radius.
    put_radius_on_size_grid(into);
    return true;
}

void Alert(bool alert, short number)
{
    if (alert && brush_library_host.alert)
        brush_library_host.alert(number);
}

// Brush tracking values 16.16: value x 65536 + 0.5, truncated.
int32_t ToFixed(float v)
{
    return int32_t(double(v) * 65536.0 + 0.5);
}
} // namespace

// Stop alerts of the selection.
constexpr short kLibraryCannotOpenAlert = 198;
constexpr short kNoSuchCategoryAlert = 199;
constexpr short kNoSuchVariantAlert = 344;

bool select_library(const TZkStringUTF8& library, bool alert)
{
    // The open library asked for in another letter case stays as it is.
    if (!brush_library_name.IsEmpty())
    {
        TZkStringUTF8 asked = library, open = brush_library_name;
        asked.ToLower();
        open.ToLower();
        if (asked == open)
            return true;
    }
    TZkStringUTF8 user, application;
    if (!compute_library_path(library, user, kUserContent) ||
        !compute_library_path(library, application, kApplicationContent) ||
        (!IsFolder(user) && !IsFolder(application)))
    {
        Alert(alert, kLibraryCannotOpenAlert);
        return false;
    }
    if (brush_library_name != library)
    {
        brush_library_name = library;
        current_brush_category.Empty();
        variantKey.clear();
    }
    return true;
}

bool select_category(const TZkStringUTF8& category, bool alert)
{
    TZkStringUTF8 user, application;
    if (!compute_library_category_path(brush_library_name, category, user, kUserContent) ||
        !compute_library_category_path(brush_library_name, category, application, kApplicationContent) ||
        (!IsFolder(user) && !IsFolder(application)))
    {
        Alert(alert, kNoSuchCategoryAlert);
        return false;
    }
    if (current_brush_category != category)
    {
        current_brush_category = category;
        variantKey.clear();
    }
    return true;
}

bool open_variant_file(const TZkStringUTF8& category, const TZkStringUTF8& variant, BrushDefinition& into)
{
    TZkStringUTF8 path;
    if (compute_cached_variant_path(category, variant, path) && ReadVariant(path, variant, into))
        return true;
    for (ContentDomain domain : {kUserContent, kApplicationContent})
        if (compute_base_variant_path(category, variant, path, domain) && ReadVariant(path, variant, into))
            return true;
    return false;
}

bool select_variant(const TZkStringUTF8& category, const TZkStringUTF8& variant, bool alert)
{
    bool result = true;
    if (!variant.IsEmpty())
    {
        unsigned char c[256], v[256];
        if (category != current_brush_category || !category.ToPPtr(c) || !variant.ToPPtr(v) ||
            !test_variant_exists(brush_library_name, c, v))
        {
            Alert(alert, kNoSuchVariantAlert);
            result = false;
        }
        else
            variantKey = std::wstring(variant);
    }
    if (result)
        restore_current_variant(false, false);
    return result;
}

bool address_variant(const TZkStringUTF8& library, const TZkStringUTF8& category,
                     const TZkStringUTF8& variant, bool alert)
{
    if (!select_library(library, alert))
        return false;
    select_category(category, alert);
    const bool result = select_variant(category, variant, alert);
    // The method choices follow the variant, before and after its clone
    // type, which can change the method.
    for (int pass = 0; pass < 2; ++pass)
    {
        short methodCategory = 0, subcategory = 0;
        type_to_method_indexes(bdef.pen_type, methodCategory, subcategory);
        set_brush_method(methodCategory);
        set_brush_submethod(subcategory);
        if (pass == 0)
            set_clone_type(bdef.clone_type, true, true);
    }
    method_popups_enable();
    if (result && brush_library_host.record_variant)
        brush_library_host.record_variant();
    installed_category = current_brush_category;
    installed_variant = TZkStringUTF8(variantKey);
    return result;
}

int16_t build_brush(bool withCaption)
{
    return brush_library_host.build_dab ? brush_library_host.build_dab(withCaption) : 0;
}

int16_t build_current_variant(bool refresh, bool forceDab, bool keepColours)
{
    if (!keepColours && (bdef.pen_control_flags & kPenControlSaveColors) &&
        brush_library_host.set_fg_bg_colors)
        brush_library_host.set_fg_bg_colors(bdef.foreground_color, bdef.background_color);
    if (brush_library_host.set_pen_type)
        brush_library_host.set_pen_type();
    int16_t result = 0;
    if ((bdef.dab_type < 5 || bdef.dab_type == 27) && bdef.stroke_type != 3 &&
        (forceDab || bdef != built_bdef))
        result = build_brush(refresh);
    if (brush_library_host.pressure_table)
    {
        if (bdef.use_brush_tracking)
            brush_library_host.pressure_table(ToFixed(bdef.brush_tracking_pscale),
                                              ToFixed(bdef.brush_tracking_ppower));
        else
            brush_library_host.pressure_table(0, 0); // the global calibration
    }
    return result;
}

void restore_current_variant(bool forceDab, bool keepColours)
{
    if (current_brush_category.IsEmpty() || variantKey.empty())
        return;
    if (!open_variant_file(current_brush_category, TZkStringUTF8(variantKey), bdef))
        return;
    build_current_variant(true, forceDab, keepColours);
    installed_category = current_brush_category;
    installed_variant = TZkStringUTF8(variantKey);
}
