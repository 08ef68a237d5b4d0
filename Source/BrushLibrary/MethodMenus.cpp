#include "MethodMenus.h"

#include "CurrentBrush.h"
#include "CurrentVariant.h"

#include "Source/UIUpdate/ControlGroups.h"
#include "Source/UIUpdate/UpdateTable.h"

#include <iterator>

void (*record_method_change)(short method) = nullptr;

namespace
{
int16_t methods_subcategory = 0;

const short buildup_method_to_type[] = {3, 6, 21, 9, 10};
const short cover_method_to_type[] = {1, 2, 4, 5, 7, 8};
const short eraser_method_to_type[] = {15, 19, 20, 16, 40};
const short drip_method_to_type[] = {17, 32, 31, 33};
const short mask_method_to_type[] = {35, 34, 36, 37, 38, 39};
const short cloner_method_to_type[] = {13, 11, 14, 12, 18};
const short wet_method_to_type[] = {22, 24, 23, 25, 26, 27, 28, 29, 30};
const short digital_wet_method_to_type[] = {41, 43, 42};
const short marker_method_to_type[] = {44, 45};

// The cover sub-category each mask method shows as.
const short mask_to_cover_subcategory[] = {0, 1, 5, 4, 3, 0};

struct Table
{
    const short* methods;
    short count;
};

template <size_t N> constexpr Table Of(const short (&t)[N])
{
    return {t, short(N)};
}

// Categories 0 to 8 as looked up: category 4 searches the mask table.
const Table lookup_tables[] = {
    Of(buildup_method_to_type), Of(cover_method_to_type),       Of(eraser_method_to_type),
    Of(drip_method_to_type),    Of(mask_method_to_type),        Of(cloner_method_to_type),
    Of(wet_method_to_type),     Of(digital_wet_method_to_type), Of(marker_method_to_type)};
constexpr short kMaskCategory = 4;
constexpr short kCoverCategory = 1;
} // namespace

int16_t get_methods_subcategory()
{
    return methods_subcategory;
}

void set_methods_subcategory(int16_t subcategory)
{
    methods_subcategory = subcategory;
}

void set_brush_method(short category)
{
    set_methods_category(category);
    update_short_dispatcher(kBrushMethodUpdate, category, true);
}

void set_brush_submethod(short subcategory)
{
    methods_subcategory = subcategory;
    update_short_dispatcher(kBrushSubmethodUpdate, subcategory, true);
}

void type_to_method_indexes(short method, short& category, short& subcategory)
{
    if (method >= 100)
    {
        category = kPluginMethodsCategory;
        subcategory = short(method - 100);
        return;
    }
    for (short c = 0; c < short(std::size(lookup_tables)); ++c)
        for (short i = 0; i < lookup_tables[c].count; ++i)
            if (lookup_tables[c].methods[i] == method)
            {
                if (c == kMaskCategory)
                {
                    category = kCoverCategory;
                    subcategory = mask_to_cover_subcategory[i];
                }
                else
                {
                    category = c;
                    subcategory = i;
                }
                return;
            }
    category = kUnknownMethodCategory;
    subcategory = lookup_tables[std::size(lookup_tables) - 1].count;
}

short method_of_choice(short category, short subcategory, short current)
{
    if (category == kPluginMethodsCategory)
        return subcategory >= 0 && subcategory <= 0x7FFF - 100 ? short(100 + subcategory) : current;
    if (category < 0 || category > 8 || subcategory < 0)
        return current;
    // Choosing never yields a mask method: category 4 picks from the cover
    // table.
    const Table t = category == kMaskCategory ? Of(cover_method_to_type) : lookup_tables[category];
    return subcategory < t.count ? t.methods[subcategory] : current;
}

void method_popups_enable()
{
    const bool uses = bdef.uses_methods();
    update_short_dispatcher(kBrushMethodUpdate, get_methods_category(), true);
    enable_disable_objects_in_updt_cat(kBrushMethodUpdate, uses, true);
    update_short_dispatcher(kBrushSubmethodUpdate, methods_subcategory, true);
    enable_disable_objects_in_updt_cat(kBrushSubmethodUpdate, uses, true);
}

// The cloning methods.
constexpr short kCloningCategory = 5;

void method_controls_enable()
{
    const BrushDefinition& v = bdef;
    // Wet controls: a wet variant or a watercolour dab, but not a simple
    // dab laying one of the lattice-Boltzmann methods.
    const bool simpleDab = (v.dab_type >= 0 && v.dab_type <= 3) || v.dab_type == 27;
    const bool latticeMethod = v.pen_type >= 25 && v.pen_type <= 30;
    const bool wet = (v.wet || (v.dab_type >= 19 && v.dab_type <= 23)) && !(simpleDab && latticeMethod);
    enable_disable_wet_controls(wet, true);
    if (brush_library_host.enable_disable_clone_controls)
        brush_library_host.enable_disable_clone_controls(
            get_methods_category() == kCloningCategory || v.clone_sample, false);
    // Grain controls: expression grain and its inversion, direction grain
    // under the Angle animator, the brush grain and its randomness.
    const bool grain = v.uses_grain();
    enable_disable_objects_in_updt_cat(167, grain, true);
    enable_disable_objects_in_updt_cat(168, grain, true);
    enable_disable_objects_in_updt_cat(32, grain && v.grain_animator == 3, true);
    enable_disable_objects_in_updt_cat(48, grain, true);
    enable_disable_objects_in_updt_cat(47, grain, true);
    // Nozzle rank inversions for image-hose strokes.
    const bool hose = v.stroke_type == 3;
    for (short id : {short(237), short(239), short(241)})
        enable_disable_objects_in_updt_cat(id, hose, true);
}

void methods_respond_proc()
{
    bdef.pen_type = method_of_choice(get_methods_category(), methods_subcategory, bdef.pen_type);
    if (brush_library_host.set_pen_type)
        brush_library_host.set_pen_type();
    if (!IsDoingStrokePreview() && record_method_change)
        record_method_change(bdef.pen_type);
    if (brush_library_host.impasto_drawto_popup_check)
        brush_library_host.impasto_drawto_popup_check();
    method_controls_enable();
    if (brush_library_host.plugin_brush_variant_save)
        brush_library_host.plugin_brush_variant_save();
    if (brush_library_host.display_brush_caution_icon)
        brush_library_host.display_brush_caution_icon();
}

void methods_respond_proc_2()
{
    set_brush_submethod(0);
    update_short_dispatcher(kBrushMethodUpdate, get_methods_category(), true);
    methods_respond_proc();
}

void inval_method_popup()
{
    short category = 0, subcategory = 0;
    type_to_method_indexes(bdef.pen_type, category, subcategory);
    set_brush_method(category);
    set_brush_submethod(subcategory);
    method_popups_enable();
    methods_respond_proc();
}
