// The variant file: one XML document of twelve sections, one attribute per
// field, written by save_to_XML and read with expat by open_from_XML.
#include "BrushDefinition.h"
#include "BrushModule.h"
#include "BrushRadiusGrid.h"
#include "Utility/FixedMath.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>

int32_t pdw_max_radius_log = 0;

namespace
{
BrushInEffectQuery gBrushInEffect = nullptr;

enum class Kind : uint8_t
{
    Float,
    Degrees,
    Radius,
    Version,
    Short,
    ShortIntoFloat, // an integer attribute kept in a float field
    Bool,
    Color,
    Text,
    ResType,
    HexData,
    DabType,
    PenType,
    StrokeType,
    BrushSource,
    LiquidInk,
    ColorVariability,
    ZDrawingType,
    Profile,
    Animator,
    CloneType,
    BrushControlFlags,
    BrushControlFlags2,
    CloneFlags,
    ZDrawingMask,
    PenControlFlags,
    BehaviorFlags,
    DabFlags,
    Ignored,  // 185: accepted, nothing read
    Classic,  // 133: accepted, nothing read, not set
    StopHere, // -1: ends the element's attributes
};

constexpr double kRequired = NAN;
constexpr double kByRule = INFINITY;

struct Attribute
{
    int8_t section;
    int16_t number;
    const char* name;
    Kind kind;
    size_t offset; // of the field; unused for the kinds without one
    const char* format;
    double fallback; // the default of a missing attribute; kRequired, kByRule
    bool written;
};

#define F(field) offsetof(BrushDefinition, field)
const char* const k53 = "%5.3f";
// Sections in the order written; within each, attributes in the order
// written, then the names only the reader knows.
const Attribute kAttributes[] = {
    {0, 143, "substitution-table", Kind::Short, F(substitution_table), nullptr, -1, true},
    {0, 144, "substitution-index", Kind::Short, F(substitution_index), nullptr, -1, true},
    {0, 0, "version-number", Kind::Version, F(version_number), "%5.1f", kRequired, true},
    {0, 1, "variant-name", Kind::Text, F(variant_name), nullptr, kRequired, true},

    {1, 2, "dab-type", Kind::DabType, F(dab_type), nullptr, kRequired, true},
    {1, 3, "dab-flags", Kind::DabFlags, F(dab_flags), nullptr, kRequired, true},
    {1, 4, "brush-source", Kind::BrushSource, F(brush_source), nullptr, kRequired, true},
    {1, 5, "stroke-type", Kind::StrokeType, F(stroke_type), nullptr, kRequired, true},
    {1, 6, "pen-type", Kind::PenType, F(pen_type), nullptr, kRequired, true},
    {1, 7, "liquid-ink-type", Kind::LiquidInk, F(liquid_ink_type), nullptr, kRequired, true},
    {1, 8, "behavior-flags", Kind::BehaviorFlags, F(behavior_flags), nullptr, kRequired, true},
    {1, 9, "pen-control-flags", Kind::PenControlFlags, F(pen_control_flags), nullptr, kRequired, true},

    {2, 10, "radius", Kind::Radius, F(radius), "%5.2f", kRequired, true},
    {2, 11, "min-radius-fraction", Kind::Float, F(min_radius_fraction), k53, kRequired, true},
    {2, 12, "radius-log", Kind::Float, F(radius_log), k53, kRequired, true},
    {2, 13, "base-angle", Kind::Degrees, F(base_angle), "%6.1f", kRequired, true},
    {2, 14, "delta-angle", Kind::Degrees, F(delta_angle), "%6.1f", kRequired, true},
    {2, 15, "min-angle", Kind::Degrees, F(min_angle), "%6.1f", kRequired, true},
    {2, 16, "thinness", Kind::Float, F(thinness), k53, kRequired, true},
    {2, 145, "min-x-squeeze", Kind::Float, F(min_x_squeeze), k53, 1, true},
    {2, 146, "min-y-squeeze", Kind::Float, F(min_y_squeeze), k53, 1, true},
    {2, 147, "max-x-squeeze", Kind::Float, F(max_x_squeeze), k53, 1, true},
    {2, 148, "max-y-squeeze", Kind::Float, F(max_y_squeeze), k53, 1, true},
    {2, 149, "squeeze-log", Kind::Float, F(squeeze_log), k53, 2, true},
    {2, 17, "spread", Kind::Float, F(spread), "%6.1f", kRequired, true},
    {2, 18, "feature-size", Kind::Float, F(feature_size), "%5.1f", kRequired, true},
    {2, 19, "min-feature-size", Kind::Float, F(min_feature_size), k53, kRequired, true},
    {2, 182, "use-feature-scaling", Kind::Bool, F(use_feature_scaling), nullptr, 1, true},
    {2, 20, "profile", Kind::Profile, F(profile), nullptr, kRequired, true},
    {2, 135, "oil-profile", Kind::Profile, F(oil_profile), nullptr, 8, true},
    {2, 21, "wet-fringe", Kind::Float, F(wet_fringe), k53, kRequired, true},
    {2, 22, "factor", Kind::Float, F(factor), k53, kRequired, true},
    {2, 23, "rand-rad", Kind::Float, F(rand_rad), k53, kRequired, true},
    {2, 24, "speckle-scale", Kind::Float, F(speckle_scale), "%5.1f", kRequired, true},
    {2, 25, "scale-size", Kind::Float, F(scale_size), k53, kRequired, true},
    {2, 108, "random-size", Kind::Float, F(random_size), k53, kRequired, true},
    {2, 110, "bristle-fraction", Kind::Float, F(bristle_fraction), k53, kRequired, true},
    {2, 111, "bristle-random-size", Kind::Float, F(bristle_random_size), k53, kRequired, true},
    {2, 181, "use-multicore", Kind::Bool, F(use_multicore), nullptr, kByRule, true},
    {2, 136, "dm-fanness", Kind::Float, F(dm_fanness), k53, 0.1, true},
    {2, 137, "dm-roundness", Kind::Float, F(dm_roundness), k53, 1, true},
    {2, 138, "dm-profile", Kind::Float, F(dm_profile), k53, 1, true},
    {2, 139, "dm-length", Kind::Float, F(dm_length), k53, 3, true},
    {2, 140, "dm-rigidity", Kind::Float, F(dm_rigidity), k53, 0.5, true},
    {2, 141, "dm-friction", Kind::Float, F(dm_friction), k53, 0.5, true},
    {2, 142, "dm-height_min", Kind::Float, F(dm_height_min), k53, 0.5, true},
    {2, 165, "hardness", Kind::Float, F(hardness), k53, 1, true},
    {2, 164, "dab-opacity", Kind::Float, F(dab_opacity), k53, 1, true},
    {2, 185, "use-feature-map", Kind::Ignored, 0, nullptr, 0, false},
    {2, 185, "min-feature-map", Kind::Ignored, 0, nullptr, 0, false},
    {2, 185, "max-feature-map", Kind::Ignored, 0, nullptr, 0, false},
    {2, 185, "min-feature-rad", Kind::Ignored, 0, nullptr, 0, false},
    {2, 185, "max-feature-rad", Kind::Ignored, 0, nullptr, 0, false},

    {3, 26, "opacity", Kind::Float, F(opacity), k53, kRequired, true},
    {3, 160, "fixed-opacity", Kind::Bool, F(fixed_opacity), nullptr, 0, true},
    {3, 27, "grain", Kind::Float, F(grain), k53, kRequired, true},
    {3, 152, "min-grain", Kind::Float, F(min_grain), k53, 0, true},
    {3, 153, "max-grain", Kind::Float, F(max_grain), k53, 1, true},
    {3, 28, "z-drawing-type", Kind::ZDrawingType, F(z_drawing_type), nullptr, kRequired, true},
    {3, 29, "z-drawing-mask", Kind::ZDrawingMask, F(z_drawing_mask), nullptr, kRequired, true},
    {3, 30, "depth", Kind::Float, F(depth), k53, kRequired, true},
    {3, 31, "smoothing", Kind::Float, F(smoothing), k53, kRequired, true},
    {3, 32, "plow", Kind::Float, F(plow), k53, kRequired, true},
    {3, 33, "wet", Kind::Bool, F(wet), nullptr, kRequired, true},
    {3, 34, "post-diffuse", Kind::Short, F(post_diffuse), nullptr, kRequired, true},
    {3, 35, "smoothness", Kind::Float, F(smoothness), k53, kRequired, true},
    {3, 36, "volume", Kind::Float, F(volume), k53, kRequired, true},
    {3, 37, "min-volume", Kind::Float, F(min_volume), k53, kRequired, true},
    {3, 109, "random-volume", Kind::Float, F(random_volume), k53, kRequired, true},
    {3, 112, "bristle-random-volume", Kind::Float, F(bristle_random_volume), k53, kRequired, true},
    {3, 113, "wetness", Kind::Float, F(wetness), "%6.1f", 38, true},
    {3, 114, "pickup", Kind::Float, F(pickup), k53, 0, true},
    {3, 115, "dry-rate", Kind::Float, F(dry_rate), k53, 0.03, true},
    {3, 116, "evaporation-threshold", Kind::Float, F(evaporation_threshold), k53, 0.53, true},
    {3, 117, "diffusion-amount", Kind::Float, F(diffusion_amount), "%7.2f", 0.87, true},
    {3, 118, "capillary-factor", Kind::Float, F(capillary_factor), "%6.3f", 0.005, true},
    {3, 119, "grain-soak-in", Kind::Float, F(grain_soak_in), k53, 0, true},
    {3, 120, "diffuse-direction", Kind::Degrees, F(diffuse_direction), "%6.1f", 4.712389, true},
    {3, 121, "diffuse-direction-amount", Kind::Float, F(diffuse_direction_amount), k53, 0, true},
    {3, 122, "diffuse-accurate", Kind::Bool, F(diffuse_accurate), nullptr, 1, true},
    {3, 123, "delayed-diffuse", Kind::Bool, F(delayed_diffuse), nullptr, 1, true},
    {3, 134, "boost", Kind::Float, F(boost), k53, 0, true},
    {3, 150, "transition-start", Kind::Float, F(transition_start), k53, 0, true},
    {3, 151, "transition-finish", Kind::Float, F(transition_finish), k53, 1.571, true},
    {3, 124, "oil-load", Kind::Float, F(oil_load), k53, 0.35, true},
    {3, 125, "oil-viscosity", Kind::Float, F(oil_viscosity), k53, 0.2, true},
    {3, 126, "oil-blend", Kind::Float, F(oil_blend), k53, 0.25, true},
    {3, 127, "oil-bristling", Kind::Float, F(oil_bristling), k53, 1, true},
    {3, 128, "oil-clumpiness", Kind::Float, F(oil_clumpiness), k53, 0.25, true},
    {3, 129, "oil-trailoff", Kind::Float, F(oil_trailoff), k53, 0.5, true},
    {3, 130, "oil-wetness", Kind::Float, F(oil_wetness), k53, 0.5, true},
    {3, 132, "oil-dirty-mode", Kind::Bool, F(oil_dirty_mode), nullptr, 0, true},
    {3, 161, "use-stroke-attributes", Kind::Bool, F(use_stroke_attributes), nullptr, 0, true},
    {3, 162, "merge-mode", Kind::Short, F(merge_mode), nullptr, 0, true},
    {3, 163, "stroke-opacity", Kind::Float, F(stroke_opacity), k53, 1, true},
    {3, 131, "oil-subtractive", Kind::Bool, F(oil_subtractive), nullptr, 0, false},
    {3, -1, "diffuse-direction-accentuation", Kind::StopHere, 0, nullptr, 0, false},

    {4, 38, "advance", Kind::Float, F(advance), k53, kRequired, true},
    {4, 39, "min-advance", Kind::Float, F(min_advance), "%5.1f", kRequired, true},
    {4, 41, "continuous-time-deposition", Kind::Bool, F(continuous_time_deposition), nullptr, kRequired,
     true},
    {4, 42, "flow", Kind::Float, F(flow), "%5.1f", kRequired, true},
    {4, 43, "min-flow", Kind::Float, F(min_flow), "%5.1f", kRequired, true},
    {4, 44, "jitter", Kind::Float, F(jitter), k53, kRequired, true},
    {4, 45, "damping", Kind::Float, F(damping), k53, kRequired, true},
    {4, 46, "ncubicintermediates", Kind::Short, F(ncubicintermediates), nullptr, kRequired, true},
    {4, 47, "jitter-strokes", Kind::Bool, F(jitter_strokes), nullptr, kRequired, true},
    {4, 48, "njitter", Kind::Short, F(njitter), nullptr, kRequired, true},
    {4, 49, "pressure-radius", Kind::Bool, F(pressure_radius), nullptr, kRequired, true},
    {4, 50, "contact-angle", Kind::Float, F(contact_angle), "%5.1f", kRequired, true},
    {4, 51, "bristle-scale", Kind::Float, F(bristle_scale), k53, kRequired, true},
    {4, 52, "turn", Kind::Float, F(turn), k53, kRequired, true},
    {4, 40, "direction", Kind::Float, F(direction), k53, 0, false},

    {5, 53, "color-variability-type", Kind::ColorVariability, F(color_variability_type), nullptr, kRequired,
     true},
    {5, 54, "h-jitter", Kind::Float, F(h_jitter), k53, kRequired, true},
    {5, 55, "s-jitter", Kind::Float, F(s_jitter), k53, kRequired, true},
    {5, 56, "v-jitter", Kind::Float, F(v_jitter), k53, kRequired, true},
    {5, 184, "ignore-color-set-variability", Kind::Bool, F(ignore_color_set_variability), nullptr, 1, true},
    {5, 57, "foreground-color", Kind::Color, F(foreground_color), nullptr, kRequired, true},
    {5, 58, "background-color", Kind::Color, F(background_color), nullptr, kRequired, true},

    {6, 59, "clone-sample", Kind::Bool, F(clone_sample), nullptr, kRequired, true},
    {6, 60, "clone-jitter-amount", Kind::ShortIntoFloat, F(clone_jitter_amount), nullptr, kRequired, true},
    {6, 61, "clone-jitter-time-threshold", Kind::ShortIntoFloat, F(clone_jitter_time_threshold), nullptr,
     kRequired, true},
    {6, 62, "clone-type", Kind::CloneType, F(clone_type), nullptr, kRequired, true},
    {6, 63, "clone-flags", Kind::CloneFlags, F(clone_flags), nullptr, kRequired, true},

    {7, 64, "resat", Kind::Float, F(resat), k53, kRequired, true},
    {7, 65, "bleed", Kind::Float, F(bleed), k53, kRequired, true},
    {7, 66, "resat-taper-dist", Kind::Float, F(resat_taper_dist), "%7.1f", kRequired, true},
    {7, 67, "tapering-resat", Kind::Bool, F(tapering_resat), nullptr, kRequired, true},

    {8, 68, "radius-animator", Kind::Animator, F(radius_animator), nullptr, kRequired, true},
    {8, 69, "angle-animator", Kind::Animator, F(angle_animator), nullptr, kRequired, true},
    {8, 70, "feature-size-animator", Kind::Animator, F(feature_size_animator), nullptr, kRequired, true},
    {8, 71, "flow-animator", Kind::Animator, F(flow_animator), nullptr, kRequired, true},
    {8, 72, "jitter-animator", Kind::Animator, F(jitter_animator), nullptr, kRequired, true},
    {8, 73, "opacity-animator", Kind::Animator, F(opacity_animator), nullptr, kRequired, true},
    {8, 74, "grain-animator", Kind::Animator, F(grain_animator), nullptr, kRequired, true},
    {8, 75, "graduation-animator", Kind::Animator, F(graduation_animator), nullptr, kRequired, true},
    {8, 76, "bleed-animator", Kind::Animator, F(bleed_animator), nullptr, kRequired, true},
    {8, 77, "resat-animator", Kind::Animator, F(resat_animator), nullptr, kRequired, true},
    {8, 78, "depth-animator", Kind::Animator, F(depth_animator), nullptr, kRequired, true},
    {8, 79, "rank1-animator", Kind::Animator, F(rank1_animator), nullptr, kRequired, true},
    {8, 80, "rank2-animator", Kind::Animator, F(rank2_animator), nullptr, kRequired, true},
    {8, 81, "rank3-animator", Kind::Animator, F(rank3_animator), nullptr, kRequired, true},
    {8, 82, "volume-animator", Kind::Animator, F(volume_animator), nullptr, kRequired, true},
    {8, 186, "radius-jitter", Kind::Float, F(radius_jitter), k53, 0, true},
    {8, 187, "angle-jitter", Kind::Float, F(angle_jitter), k53, 0, true},
    {8, 188, "feature-size-jitter", Kind::Float, F(feature_size_jitter), k53, 0, true},
    {8, 189, "flow-jitter", Kind::Float, F(flow_jitter), k53, 0, true},
    {8, 190, "opacity-jitter", Kind::Float, F(opacity_jitter), k53, 0, true},
    {8, 191, "grain-jitter", Kind::Float, F(grain_jitter), k53, 0, true},
    {8, 192, "graduation-jitter", Kind::Float, F(graduation_jitter), k53, 0, true},
    {8, 193, "depth-jitter", Kind::Float, F(depth_jitter), k53, 0, true},
    {8, 194, "min-feature-size-fraction", Kind::Float, F(min_feature_size_fraction), k53, 0, true},
    {8, 195, "min-opacity-fraction", Kind::Float, F(min_opacity_fraction), k53, 0, true},
    {8, 196, "min-grain-fraction", Kind::Float, F(min_grain_fraction), k53, 0, true},
    {8, 197, "min-bleed-fraction", Kind::Float, F(min_bleed_fraction), k53, 0, true},
    {8, 198, "min-resat-fraction", Kind::Float, F(min_resat_fraction), k53, 0, true},
    {8, 199, "min-depth-fraction", Kind::Float, F(min_depth_fraction), k53, 0, true},
    {8, 155, "use-brush-tracking", Kind::Bool, F(use_brush_tracking), nullptr, 0, true},
    {8, 156, "brush-tracking-vscale", Kind::Float, F(brush_tracking_vscale), k53, 4, true},
    {8, 157, "brush-tracking-vpower", Kind::Float, F(brush_tracking_vpower), k53, 1.39, true},
    {8, 158, "brush-tracking-pscale", Kind::Float, F(brush_tracking_pscale), k53, 0.28, true},
    {8, 159, "brush-tracking-ppower", Kind::Float, F(brush_tracking_ppower), k53, 2.23, true},
    {8, 83, "direction-angle", Kind::Float, F(direction_angle), k53, 0, true},
    {8, 84, "direction-bleed", Kind::Float, F(direction_bleed), k53, 0, true},
    {8, 85, "direction-color", Kind::Float, F(direction_color), k53, 0, true},
    {8, 86, "direction-depth", Kind::Float, F(direction_depth), k53, 0, true},
    {8, 87, "direction-feature", Kind::Float, F(direction_feature), k53, 0, true},
    {8, 88, "direction-flow", Kind::Float, F(direction_flow), k53, 0, true},
    {8, 89, "direction-grain", Kind::Float, F(direction_grain), k53, 0, true},
    {8, 90, "direction-jitter", Kind::Float, F(direction_jitter), k53, 0, true},
    {8, 91, "direction-opacity", Kind::Float, F(direction_opacity), k53, 0, true},
    {8, 92, "direction-rank", Kind::Float, F(direction_rank), k53, 0, true},
    {8, 93, "direction-resaturation", Kind::Float, F(direction_resaturation), k53, 0, true},
    {8, 94, "direction-size", Kind::Float, F(direction_size), k53, 0, true},
    {8, 95, "direction-volume", Kind::Float, F(direction_volume), k53, 0, true},
    {8, 96, "mouse-pressure", Kind::Float, F(mouse_pressure), k53, kRequired, true},
    {8, 97, "mouse-tilt", Kind::Float, F(mouse_tilt), k53, kRequired, true},
    {8, 98, "mouse-bearing", Kind::Float, F(mouse_bearing), k53, kRequired, true},
    {8, 183, "mouse-rotation", Kind::Float, F(mouse_rotation), k53, 0, true},
    {8, 99, "mouse-wheel", Kind::Float, F(mouse_wheel), k53, kRequired, true},
    {8, 154, "velocity-bias", Kind::Float, F(velocity_bias), k53, 1, true},
    {8, 185, "bleed-jitter", Kind::Ignored, 0, nullptr, 0, false},
    {8, 185, "resat-jitter", Kind::Ignored, 0, nullptr, 0, false},
    {8, 185, "rank1-jitter", Kind::Ignored, 0, nullptr, 0, false},
    {8, 185, "rank2-jitter", Kind::Ignored, 0, nullptr, 0, false},
    {8, 185, "rank3-jitter", Kind::Ignored, 0, nullptr, 0, false},
    {8, 185, "volume-jitter", Kind::Ignored, 0, nullptr, 0, false},

    {9, 166, "wetness", Kind::Float, F(lbm_wetness), k53, 0.5, true},
    {9, 172, "viscosity", Kind::Float, F(viscosity), k53, 0.1, true},
    {9, 167, "relaxation", Kind::Float, F(relaxation), k53, 0.25, true},
    {9, 169, "paper-permeability", Kind::Float, F(paper_permeability), k53, 1, true},
    {9, 168, "paper-roughness", Kind::Float, F(paper_roughness), k53, 0.5, true},
    {9, 170, "evaporation", Kind::Float, F(evaporation), k53, 0.25, true},
    {9, 171, "paper-absorption", Kind::Float, F(paper_absorption), k53, 0.25, true},
    {9, 173, "granulation", Kind::Float, F(granulation), k53, 0, true},
    {9, 174, "fixture-rate", Kind::Float, F(fixture_rate), k53, 0.5, true},
    {9, 175, "pigment-weight", Kind::Float, F(pigment_weight), k53, 0.95, true},
    {9, 179, "blend-rate", Kind::Float, F(blend_rate), k53, 0.75, true},
    {9, 176, "pickup-rate", Kind::Float, F(pickup_rate), k53, 0.2, true},
    {9, 177, "concentration", Kind::Float, F(concentration), k53, 1, true},
    {9, 178, "animation-step", Kind::Float, F(animation_step), k53, 3, true},
    {9, 180, "use-flowmap-as-source", Kind::Bool, F(use_flowmap_as_source), nullptr, 0, true},
    {9, 185, "selected-flowmap-id", Kind::Ignored, 0, nullptr, 0, false},

    {10, 100, "pf-identifier", Kind::Text, F(pf_identifier), nullptr, kRequired, true},
    {10, 101, "pf-res-type", Kind::ResType, F(pf_res_type), nullptr, kRequired, true},
    {10, 102, "pf-private-data", Kind::HexData, F(pf_private_data), nullptr, kRequired, true},
    {10, 103, "identifier", Kind::Text, F(identifier), nullptr, kRequired, true},
    {10, 104, "res-type", Kind::ResType, F(res_type), nullptr, kRequired, true},
    {10, 105, "private-data", Kind::HexData, F(private_data), nullptr, kRequired, true},

    {11, 106, "brush-control-flags", Kind::BrushControlFlags, F(brush_control_flags), nullptr, kRequired,
     true},
    {11, 107, "brush-control-flags2", Kind::BrushControlFlags2, F(brush_control_flags2), nullptr, kRequired,
     true},

    {12, 133, "brush-hash", Kind::Classic, 0, nullptr, 0, false},
};
#undef F

const char* const kSections[] = {"format-control-parameters",
                                 "brush-type-parameters",
                                 "physical-brush-parameters",
                                 "dab-application-parameters",
                                 "stroke-path-parameters",
                                 "color-parameters",
                                 "cloning-parameters",
                                 "well-parameters",
                                 "realtime-expression-parameters",
                                 "LBM-watercolor-parameters",
                                 "plugin-parameters",
                                 "interface-customization-parameters",
                                 "tavrin-classic"};
constexpr int kWrittenSections = 12;

// The attribute of a number (the first one with it; 185 has several).
const Attribute* ByNumber(int number)
{
    for (const Attribute& a : kAttributes)
        if (a.number == number)
            return &a;
    return nullptr;
}

template <typename T> T& At(BrushDefinition& d, size_t offset)
{
    return *reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(&d) + offset);
}

template <typename T> const T& At(const BrushDefinition& d, size_t offset)
{
    return *reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(&d) + offset);
}

// A Pascal field's capacity in text bytes.
int Capacity(size_t offset)
{
    return offset == offsetof(BrushDefinition, variant_name) ? 63 : 31;
}

// Length of the UTF-8 sequence at text[i] (at most length - i bytes), or 0
// when the bytes there are no valid sequence.
size_t Utf8Sequence(const unsigned char* text, size_t i, size_t length, uint32_t& code)
{
    const unsigned char lead = text[i];
    size_t more = lead >= 0xC2 && lead <= 0xDF   ? 1
                  : lead >= 0xE0 && lead <= 0xEF ? 2
                  : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                 : 0;
    if (more == 0 || i + more >= length)
        return 0;
    code = lead & (more == 1 ? 0x1F : more == 2 ? 0x0F : 0x07);
    for (size_t k = 1; k <= more; ++k)
    {
        if ((text[i + k] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (text[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode are no text.
    static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (code < kLeast[more] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return more + 1;
}

// Text bytes as an attribute value that reads back. The file is read as
// Latin-1, so every character past ASCII goes out as a character reference:
// the UTF-8 of the name as itself, a byte that starts no UTF-8 character as
// its Latin-1 character (what a raw byte would read as). Control bytes XML
// cannot hold are written as '?', and the white space an attribute would
// fold as character references.
void WriteEscaped(std::ostream& out, const char* text, size_t length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char b = bytes[i];
        if (b >= 0x80)
        {
            uint32_t code = b;
            if (size_t n = Utf8Sequence(bytes, i, length, code))
                i += n - 1;
            else
                code = b;
            char reference[16];
            std::snprintf(reference, sizeof reference, "&#%u;", unsigned(code));
            out << reference;
            continue;
        }
        switch (b)
        {
        case '&':
            out << "&amp;";
            break;
        case '<':
            out << "&lt;";
            break;
        case '"':
            out << "&quot;";
            break;
        case '\t':
            out << "&#9;";
            break;
        case '\n':
            out << "&#10;";
            break;
        case '\r':
            out << "&#13;";
            break;
        default:
            out << (b < 0x20 ? '?' : char(b));
            break;
        }
    }
}

int16_t SaturatedShort(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 32767.0f)
        return 32767;
    if (v <= -32768.0f)
        return -32768;
    return int16_t(v);
}
} // namespace

void set_brush_in_effect_query(BrushInEffectQuery query)
{
    gBrushInEffect = query;
}

BrushDefinition* brush_in_effect()
{
    // Without a substitution the brush in effect is the current variant.
    return gBrushInEffect ? gBrushInEffect() : &bdef;
}

void put_radius_on_size_grid(BrushDefinition& d)
{
    if (brush_in_effect() == &d && d.radius > 0 && std::isfinite(d.radius))
    {
        int32_t L = TruncateToInt32(std::log(double(d.radius)) * 65536.0 + 0.5);
        pdw_max_radius_log = L;
        d.radius = float(FixExp(L)) * (1.0f / 65536.0f);
    }
}

// ---- Text forms ----

char* format_float(float value, const char* format, char* buffer)
{
    char text[128];
    std::snprintf(text, sizeof text, format, double(value));
    const char* start = text;
    while (*start == ' ')
        ++start;
    size_t n = std::strlen(start);
    std::memmove(buffer, start, n + 1);
    if (std::strchr(buffer, '.'))
    {
        while (n >= 2 && buffer[n - 1] == '0' && buffer[n - 2] == '0')
            buffer[--n] = 0;
        if (n >= 2 && buffer[n - 1] == '0' && buffer[n - 2] != '.')
            buffer[--n] = 0;
    }
    return buffer;
}

char* format_bool(bool value, char* buffer)
{
    std::strcpy(buffer, value ? "True" : "False");
    return buffer;
}

char* format_pascal_string(const unsigned char* text, char* buffer)
{
    std::memcpy(buffer, text + 1, text[0]);
    buffer[text[0]] = 0;
    return buffer;
}

std::string format_wstring(const std::wstring& text)
{
    std::string out;
    for (wchar_t wc : text)
    {
        uint32_t c = uint32_t(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
        {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
        else
        {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace
{
// The number grammar; 0 read, else the error code. value holds the partial
// result on failure.
int ParseFloat(float& value, const char* text)
{
    value = 0;
    bool negative = false, dot = false, digits = false, exponent = false, expNegative = false,
         expDigits = false;
    float place = 1;
    int exp = 0;
    for (const char* p = text; *p; ++p)
    {
        char c = *p;
        if (c >= '0' && c <= '9')
        {
            if (exponent)
            {
                expDigits = true;
                if (exp <= 35)
                    exp = exp * 10 + (c - '0');
            }
            else if (dot)
            {
                place *= 0.1f;
                value += float(c - '0') * place;
                digits = true;
            }
            else
            {
                value = value * 10.0f + float(c - '0');
                digits = true;
            }
        }
        else if (c == '-' && !exponent && !negative && !digits && !dot)
            negative = true;
        else if (c == '-' && exponent && !expNegative && !expDigits)
            expNegative = true;
        else if (c == '.' && !dot && !exponent)
            dot = true;
        else if ((c == 'E' || c == 'e') && !exponent && digits)
            exponent = true;
        else
            return 51;
    }
    if (!digits || (exponent && !expDigits))
        return 51;
    if (negative)
        value = -value;
    if (exp > 35)
        return 50;
    // The exponent always scales down, signed or not.
    for (int i = 0; i < exp; ++i)
        value *= 0.1f;
    return 0;
}
} // namespace

bool string_to_float(float& value, const char* text)
{
    return ParseFloat(value, text) == 0;
}

bool BrushDefinition::string_to_float(float& field, const char* text, bool degrees)
{
    float v = 0;
    int r = ParseFloat(v, text);
    if (r)
    {
        field = v;
        error(r);
        return false;
    }
    field = degrees ? v * 0.017453292f : v;
    return true;
}

bool BrushDefinition::string_to_short(int16_t& field, const char* text)
{
    const char* p = text;
    bool negative = *p == '-';
    if (negative)
        ++p;
    if (*p == 0)
    {
        error(53);
        return false;
    }
    // Accumulates no further than just past the range, so that a long run
    // of digits cannot overflow.
    int32_t v = 0;
    for (; *p; ++p)
    {
        if (*p < '0' || *p > '9')
        {
            error(53);
            return false;
        }
        if (v <= 32768)
            v = v * 10 + (*p - '0');
    }
    if (negative)
        v = -v;
    if (v < -32768 || v > 32767)
    {
        error(52);
        return false;
    }
    field = int16_t(v);
    return true;
}

bool BrushDefinition::string_to_color(uint32_t& field, const char* text)
{
    const char* p = text;
    uint32_t parts[3] = {};
    bool ok = *p++ == '(';
    for (int i = 0; ok && i < 3; ++i)
    {
        if (*p < '0' || *p > '9')
            ok = false;
        uint32_t v = 0;
        while (ok && *p >= '0' && *p <= '9')
        {
            v = v * 10 + uint32_t(*p++ - '0');
            if (v > 255)
                ok = false;
        }
        parts[i] = v;
        if (ok)
            ok = *p++ == (i < 2 ? ',' : ')');
    }
    if (!ok || *p != 0)
    {
        field = 0;
        error(49);
        return false;
    }
    field = (parts[0] << 16) | (parts[1] << 8) | parts[2];
    return true;
}

bool BrushDefinition::string_to_bool(bool& field, const char* text)
{
    if (std::strcmp(text, "True") == 0)
        field = true;
    else if (std::strcmp(text, "False") == 0)
        field = false;
    else
    {
        error(5);
        return false;
    }
    return true;
}

bool BrushDefinition::string_to_bool(uint8_t& field, const char* text)
{
    if (std::strcmp(text, "True") == 0)
        field = 1;
    else if (std::strcmp(text, "False") == 0)
        field = 0;
    else
    {
        field = field ? 1 : 0;
        error(5);
        return false;
    }
    return true;
}

bool BrushDefinition::string_to_wstring(std::wstring& out, const char* text)
{
    // UTF-8 to code points; a broken sequence becomes U+FFFD.
    out.clear();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p)
    {
        uint32_t c = *p++;
        int more = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c >= 0x80 && more == 0)
        {
            out += wchar_t(0xFFFD);
            continue;
        }
        c &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
        bool broken = false;
        for (int i = 0; i < more; ++i)
        {
            if ((*p & 0xC0) != 0x80)
            {
                broken = true;
                break;
            }
            c = (c << 6) | (*p++ & 0x3F);
        }
        out += wchar_t(broken ? 0xFFFD : c);
    }
    return true;
}

char* BrushDefinition::format_color(uint32_t color, char* buffer)
{
    std::snprintf(buffer, 16, "(%u,%u,%u)", (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
    return buffer;
}

char* BrushDefinition::format_pascal_string(const unsigned char* text, char* buffer)
{
    return ::format_pascal_string(text, buffer);
}

char* BrushDefinition::format_wide_string(const std::wstring& text, char* buffer, size_t size)
{
    std::string u = format_wstring(text);
    if (size == 0)
        return buffer;
    size_t n = std::min(u.size(), size - 1);
    std::memcpy(buffer, u.data(), n);
    buffer[n] = 0;
    return buffer;
}

// ---- Writing ----

std::ostream& BrushDefinition::save_to_XML(std::ostream& out, bool omitDeclaration, bool stampVersion)
{
    if (!omitDeclaration)
        out << "<?xml version=\"1.0\"?>\n";
    out << "<!-- Tavrin Brush Definition -->\n<tavrin-brush-definition>\n";
    for (int section = 0; section < kWrittenSections; ++section)
    {
        const Attribute* last = nullptr;
        for (const Attribute& a : kAttributes)
            if (a.section == section && a.written)
                last = &a;
        out << "\t<" << kSections[section] << "\n";
        for (const Attribute& a : kAttributes)
        {
            if (a.section != section || !a.written)
                continue;
            if (a.number == 100)
                zero_pcf_plugin_floater();
            if (a.number == 103)
                zero_pcf_plugin_brush();
            char value[512];
            const char* text = value;
            size_t textLength = 0;
            bool escape = false;
            switch (a.kind)
            {
            case Kind::Version:
                if (stampVersion)
                    std::strcpy(value, "13.0");
                else
                    format_float(version_number, a.format, value);
                break;
            case Kind::Float:
            case Kind::Radius:
                format_float(At<float>(*this, a.offset), a.format, value);
                break;
            case Kind::Degrees:
                format_float(At<float>(*this, a.offset) * 180.0f / 3.1415927f, a.format, value);
                break;
            case Kind::Short:
                std::snprintf(value, sizeof value, "%d", At<int16_t>(*this, a.offset));
                break;
            case Kind::ShortIntoFloat:
                std::snprintf(value, sizeof value, "%d", SaturatedShort(At<float>(*this, a.offset)));
                break;
            case Kind::Bool:
                format_bool(At<uint8_t>(*this, a.offset) != 0, value);
                break;
            case Kind::Color:
                format_color(At<uint32_t>(*this, a.offset), value);
                break;
            case Kind::Text:
            {
                const unsigned char* p = &At<unsigned char>(*this, a.offset);
                text = reinterpret_cast<const char*>(p + 1);
                textLength = std::min<int>(p[0], Capacity(a.offset));
                escape = true;
                break;
            }
            case Kind::ResType:
                format_res_type(At<uint32_t>(*this, a.offset), value);
                escape = true;
                break;
            case Kind::HexData:
                format_hex_data(&At<unsigned char>(*this, a.offset), 44, value);
                break;
            case Kind::DabType:
                format_dab_type(dab_type, value);
                break;
            case Kind::PenType:
                format_pen_type(pen_type, value);
                break;
            case Kind::StrokeType:
                format_stroke_type(stroke_type, value);
                break;
            case Kind::BrushSource:
                format_brush_source(brush_source, value);
                break;
            case Kind::LiquidInk:
                format_liquid_ink_type(liquid_ink_type, value);
                break;
            case Kind::ColorVariability:
                format_color_variability_type(color_variability_type, value);
                break;
            case Kind::ZDrawingType:
                format_z_drawing_type(z_drawing_type, value);
                break;
            case Kind::Profile:
                format_profile(At<int32_t>(*this, a.offset), value);
                break;
            case Kind::Animator:
                format_animator(At<int8_t>(*this, a.offset), value);
                break;
            case Kind::CloneType:
                format_clone_type(clone_type, value);
                break;
            case Kind::BrushControlFlags:
                format_brush_control_flags(brush_control_flags, value);
                break;
            case Kind::BrushControlFlags2:
                format_brush_control_flags2(brush_control_flags2, value);
                break;
            case Kind::CloneFlags:
                format_clone_flags(clone_flags, value);
                break;
            case Kind::ZDrawingMask:
                format_z_drawing_mask(z_drawing_mask, value);
                break;
            case Kind::PenControlFlags:
                format_pen_control_flags(pen_control_flags, value);
                break;
            case Kind::BehaviorFlags:
                format_behavior_flags(behavior_flags, value);
                break;
            case Kind::DabFlags:
                format_dab_flags(dab_flags, value);
                break;
            case Kind::Ignored:
            case Kind::Classic:
            case Kind::StopHere:
                value[0] = 0;
                break;
            }
            if (a.kind != Kind::Text)
                textLength = std::strlen(text);
            out << "\t\t" << a.name << "=\"";
            if (escape)
                WriteEscaped(out, text, textLength);
            else
                out.write(text, std::streamsize(textLength));
            out << (&a == last ? "\">\n" : "\"\n");
        }
        out << "\t</" << kSections[section] << ">\n";
    }
    out << "</tavrin-brush-definition>\n";
    return out;
}

// ---- Reading ----

bool BrushDefinition::string_to_sub_element_number(const char* name, short& section)
{
    for (int i = 0; i <= kWrittenSections; ++i)
        if (std::strcmp(name, kSections[i]) == 0)
        {
            section = short(i);
            return true;
        }
    return false;
}

bool BrushDefinition::string_to_attribute_number(const char* name, short section, short& number)
{
    for (const Attribute& a : kAttributes)
        if (a.section == section && std::strcmp(a.name, name) == 0)
        {
            number = a.number;
            return true;
        }
    if (section <= 8)
        error(6 + section);
    else if (section == 9)
        error(2);
    else if (section == 10)
        error(15);
    else
        error(16);
    return false;
}

bool BrushDefinition::set_attribute(short number, const char* text)
{
    if (number < 0 || number > 199 || number == 133)
        return false;
    if (number == 185)
        return true;
    const Attribute* a = ByNumber(number);
    if (!a)
        return false;
    switch (a->kind)
    {
    case Kind::Version:
    case Kind::Float:
        return string_to_float(At<float>(*this, a->offset), text, false);
    case Kind::Degrees:
        return string_to_float(At<float>(*this, a->offset), text, true);
    case Kind::Radius:
    {
        if (!string_to_float(radius, text, false))
            return false;
        // The brush in effect keeps its radius on the logarithmic size grid.
        // A radius of 0 or below has no logarithm: it stays as read and
        // the grid is left alone.
        put_radius_on_size_grid(*this);
        return true;
    }
    case Kind::Short:
        return string_to_short(At<int16_t>(*this, a->offset), text);
    case Kind::ShortIntoFloat:
    {
        int16_t v = SaturatedShort(At<float>(*this, a->offset));
        bool ok = string_to_short(v, text);
        At<float>(*this, a->offset) = v;
        return ok;
    }
    case Kind::Bool:
        return string_to_bool(At<uint8_t>(*this, a->offset), text);
    case Kind::Color:
        return string_to_color(At<uint32_t>(*this, a->offset), text);
    case Kind::Text:
    {
        unsigned char* p = &At<unsigned char>(*this, a->offset);
        const size_t whole = std::strlen(text);
        size_t n = std::min<size_t>(whole, size_t(Capacity(a->offset)));
        // Cut before a character, never inside one.
        while (n < whole && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
        p[0] = static_cast<unsigned char>(n);
        std::memcpy(p + 1, text, n);
        return true;
    }
    case Kind::ResType:
        return string_to_res_type(At<uint32_t>(*this, a->offset), text);
    case Kind::HexData:
        return string_to_hex_data(&At<unsigned char>(*this, a->offset), 44, text);
    case Kind::DabType:
        return string_to_dab_type(dab_type, text);
    case Kind::PenType:
        return string_to_pen_type(pen_type, text);
    case Kind::StrokeType:
        return string_to_stroke_type(stroke_type, text);
    case Kind::BrushSource:
        return string_to_brush_source(brush_source, text);
    case Kind::LiquidInk:
        return string_to_liquid_ink_type(liquid_ink_type, text);
    case Kind::ColorVariability:
        return string_to_color_variability_type(color_variability_type, text);
    case Kind::ZDrawingType:
        return string_to_z_drawing_type(z_drawing_type, text);
    case Kind::Profile:
        return string_to_profile(At<int32_t>(*this, a->offset), text);
    case Kind::Animator:
        return string_to_animator(At<int8_t>(*this, a->offset), text);
    case Kind::CloneType:
        return string_to_clone_type(clone_type, text);
    case Kind::BrushControlFlags:
        return string_to_brush_control_flags(brush_control_flags, text);
    case Kind::BrushControlFlags2:
        return string_to_brush_control_flags2(brush_control_flags2, text);
    case Kind::CloneFlags:
        return string_to_clone_flags(clone_flags, text);
    case Kind::ZDrawingMask:
        return string_to_z_drawing_mask(z_drawing_mask, text);
    case Kind::PenControlFlags:
        return string_to_pen_control_flags(pen_control_flags, text);
    case Kind::BehaviorFlags:
        return string_to_behavior_flags(behavior_flags, text);
    case Kind::DabFlags:
        return string_to_dab_flags(dab_flags, text);
    case Kind::Ignored:
        return true;
    case Kind::Classic:
    case Kind::StopHere:
        return false;
    }
    return false;
}

void brush_definition_start(void* user, const char* name, const char** attributes)
{
    auto* state = static_cast<TBrushDefinitionParserState*>(user);
    BrushDefinition* d = state->definition;
    if (state->level == 0)
    {
        if (std::strcmp(name, "tavrin-brush-definition") == 0)
            state->level = 1;
        return;
    }
    if (state->level != 1)
        return;
    short section;
    if (!BrushDefinition::string_to_sub_element_number(name, section))
        return;
    state->section = section;
    state->level = 2;
    state->has_section = true;
    for (const char** a = attributes; a[0] && a[1]; a += 2)
    {
        short number;
        if (!d->string_to_attribute_number(a[0], section, number))
            continue;
        if (number == -1)
            break;
        state->attribute = number;
        d->set_attribute(number, a[1]);
        if (number >= 0 && number < 200)
            state->present[number / 8] |= uint8_t(1u << (number % 8));
    }
}

void brush_definition_end(void* user, const char*)
{
    auto* state = static_cast<TBrushDefinitionParserState*>(user);
    // Every end tag steps down, also those of ignored elements; kept from
    // wrapping on a document of many stray end tags.
    if (state->level > INT8_MIN)
        --state->level;
}

bool BrushDefinition::initialize_XML(TBrushDefinitionParserState& state, const std::wstring& name,
                                     XML_ParserStruct* given)
{
    std::string utf8 = format_wstring(name);
    size_t n = std::min<size_t>(utf8.size(), 256);
    std::memcpy(state.name, utf8.data(), n);
    state.name[n] = 0;
    state.definition = this;
    XML_Parser p = given;
    if (!p)
    {
        p = XML_ParserCreate("ISO-8859-1");
        if (!p)
            return false;
        XML_SetElementHandler(p, brush_definition_start, brush_definition_end);
    }
    parser = p;
    XML_SetUserData(p, &state);
    std::memset(state.present, 0, sizeof state.present);
    state.level = 0;
    state.has_section = false;
    return true;
}

bool BrushDefinition::validate_XML(TBrushDefinitionParserState& state)
{
    if (!state.has_section)
    {
        error(4);
        return false;
    }
    for (int n = 0; n < 200; ++n)
    {
        if (state.present[n / 8] & (1u << (n % 8)))
            continue;
        if (n == 133 || n == 185)
            continue;
        const Attribute* a = ByNumber(n);
        if (!a)
            continue;
        if (std::isnan(a->fallback))
        {
            error(54);
            return false;
        }
        if (std::isinf(a->fallback))
        {
            use_multicore = get_default_multicore();
            continue;
        }
        switch (a->kind)
        {
        case Kind::Bool:
            At<uint8_t>(*this, a->offset) = a->fallback != 0;
            break;
        case Kind::Short:
            At<int16_t>(*this, a->offset) = int16_t(a->fallback);
            break;
        case Kind::Profile:
            At<int32_t>(*this, a->offset) = int32_t(a->fallback);
            break;
        case Kind::Float:
        case Kind::Degrees:
            At<float>(*this, a->offset) = float(a->fallback);
            break;
        default:
            break;
        }
    }
    if (version_number < 8.0f && (dab_type == 6 || dab_type == 15 || dab_type == 20 || dab_type == 25) &&
        angle_animator == 1)
        angle_animator = 7;
    return true;
}

bool BrushDefinition::open_from_XML(std::istream& in, const std::wstring& name)
{
    TBrushDefinitionParserState state;
    if (!initialize_XML(state, name))
        return false;
    bool parsed = true;
    for (;;)
    {
        void* buffer = XML_GetBuffer(parser, 1024);
        if (!buffer)
        {
            parsed = false;
            error(0);
            break;
        }
        in.read(static_cast<char*>(buffer), 1024);
        std::streamsize got = in.gcount();
        bool last = !in;
        if (XML_ParseBuffer(parser, int(got), last) == XML_STATUS_ERROR)
        {
            parsed = false;
            error(0);
            break;
        }
        if (last)
            break;
    }
    bool ok = parsed && validate_XML(state);
    XML_ParserFree(parser);
    parser = nullptr;
    return ok;
}
