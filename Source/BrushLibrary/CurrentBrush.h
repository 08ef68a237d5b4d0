// The current brush library, category and variant, selected over the brush
// folders by name, and the installing of the selected variant's settings
// into bdef: read its settings file, apply its stored colours, rebuild the
// dab. The engine, the current colour, the spooler and the recorder are
// above this library and reach it through BrushLibraryHost.
#pragma once

#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>
#include <string>

struct BrushDefinition;

// The selected category and the key of the variant whose settings are
// current (empty when none), and what the last install left.
extern TZkStringUTF8 current_brush_category;
extern std::wstring variantKey;
extern TZkStringUTF8 installed_category, installed_variant;

// "pen-control-flags": the variant carries its own main and additional
// colours.
constexpr int32_t kPenControlSaveColors = 1 << 1;

struct BrushLibraryHost
{
    // The engine's dab builder over the current dab picture; its result.
    int16_t (*build_dab)(bool withCaption) = nullptr;
    // The current main and additional colours (0x00RRGGBB).
    void (*set_fg_bg_colors)(uint32_t main, uint32_t additional) = nullptr;
    // The current main and additional colours, read.
    void (*current_colors)(uint32_t* main, uint32_t* additional) = nullptr;
    // The stylus pressure table, rebuilt from a 16.16 scale and power; both
    // 0: from the global brush-tracking calibration.
    void (*pressure_table)(int32_t scale, int32_t power) = nullptr;
    // The engine's procedures for the method.
    void (*set_pen_type)() = nullptr;
    // Records the complete current variant into the script being recorded.
    void (*record_variant)() = nullptr;
    // Shows an alert of the brush library (a stop alert number).
    void (*alert)(short number) = nullptr;
    // What applying a method also brings in line: the impasto draw-to
    // popup, the cloning control group, the plug-in brush's state stored
    // into bdef and the brush caution icon.
    void (*impasto_drawto_popup_check)() = nullptr;
    void (*enable_disable_clone_controls)(bool enable, bool redraw) = nullptr;
    void (*plugin_brush_variant_save)() = nullptr;
    void (*display_brush_caution_icon)() = nullptr;
};
extern BrushLibraryHost brush_library_host;

// The library folder exists in the user's or the application's brushes
// folder; it becomes brush_library_name.
bool select_library(const TZkStringUTF8& library, bool alert);
bool select_category(const TZkStringUTF8& category, bool alert);
// The variant's settings file exists in the current category; it becomes
// the current variant and is installed.
bool select_variant(const TZkStringUTF8& category, const TZkStringUTF8& variant, bool alert);
// Library, category and variant by name; true when the variant was
// selected and installed.
bool address_variant(const TZkStringUTF8& library, const TZkStringUTF8& category,
                     const TZkStringUTF8& variant, bool alert);

// Reads the variant's settings of the current library (the cache copy,
// then the user's file, then the application's). False when none reads.
bool open_variant_file(const TZkStringUTF8& category, const TZkStringUTF8& variant, BrushDefinition& into);

// Makes the engine match bdef: stored colours (unless kept), the method's
// procedures, the dab, the pressure table. The dab build's result.
int16_t build_current_variant(bool refresh, bool forceDab, bool keepColours);
// Reads the current variant's file into bdef again and builds it.
void restore_current_variant(bool forceDab, bool keepColours);
int16_t build_brush(bool withCaption);
