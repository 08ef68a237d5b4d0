// Comparison of two variants and the recording of their differences as
// parameter-change tokens.
#include "BrushDefinition.h"
#include "VariantTokens.h"
#include "Utility/FixedMath.h"

#include <cmath>
#include <cstring>

namespace
{
VariantTokenWriters gWriters;

// Floats differ by more than the float nearest 1e-5; a NaN difference is
// no difference.
bool FloatsDiffer(float a, float b)
{
    double d = std::fabs(double(b - a));
    return d > 9.999999747378752e-06;
}

#define TAVRIN_COMPARED_FLOATS(X)                                                                             \
    X(radius)                                                                                                 \
    X(min_radius_fraction)                                                                                    \
    X(radius_log)                                                                                             \
    X(base_angle) X(delta_angle) X(min_angle) X(thinness) X(min_x_squeeze) X(min_y_squeeze) X(                \
        max_x_squeeze) X(max_y_squeeze) X(squeeze_log) X(transition_start) X(transition_finish) X(spread)     \
        X(feature_size) X(min_feature_size) X(wet_fringe) X(factor) X(rand_rad) X(speckle_scale) X(           \
            scale_size) X(bristle_fraction) X(random_size) X(bristle_random_size) X(opacity) X(grain)         \
            X(min_grain) X(max_grain) X(depth) X(smoothing) X(plow) X(smoothness) X(volume) X(min_volume) X(  \
                random_volume) X(bristle_random_volume) X(wetness) X(pickup) X(dry_rate)                      \
                X(evaporation_threshold) X(diffusion_amount) X(capillary_factor) X(grain_soak_in) X(          \
                    diffuse_direction) X(diffuse_direction_amount) X(oil_load) X(oil_viscosity) X(oil_blend)  \
                    X(oil_bristling) X(oil_clumpiness) X(oil_wetness) X(oil_trailoff) X(boost) X(advance) X(  \
                        min_advance) X(direction) X(flow) X(min_flow) X(jitter) X(damping) X(contact_angle)   \
                        X(bristle_scale) X(turn) X(h_jitter) X(s_jitter) X(v_jitter) X(                       \
                            clone_jitter_amount) X(clone_jitter_time_threshold) X(resat) X(bleed)             \
                            X(resat_taper_dist) X(radius_jitter) X(angle_jitter) X(feature_size_jitter) X(    \
                                flow_jitter) X(opacity_jitter) X(grain_jitter) X(graduation_jitter)           \
                                X(depth_jitter) X(min_feature_size_fraction) X(min_opacity_fraction) X(       \
                                    min_grain_fraction) X(min_bleed_fraction) X(min_resat_fraction)           \
                                    X(min_depth_fraction) X(mouse_pressure)                                   \
                                        X(mouse_tilt) X(mouse_bearing) X(mouse_rotation) X(mouse_wheel) X(    \
                                            velocity_bias) X(dm_fanness) X(dm_roundness)                      \
                                            X(dm_profile) X(dm_length) X(dm_rigidity) X(dm_friction) X(       \
                                                dm_height_min) X(direction_angle) X(direction_bleed)          \
                                                X(direction_color) X(direction_depth) X(direction_feature) X( \
                                                    direction_flow) X(direction_grain) X(direction_jitter)    \
                                                    X(direction_opacity) X(direction_rank) X(                 \
                                                        direction_resaturation)                               \
                                                        X(direction_size) X(direction_volume) X(              \
                                                            brush_tracking_vscale) X(brush_tracking_vpower)   \
                                                            X(brush_tracking_pscale) X(                       \
                                                                brush_tracking_ppower) X(stroke_opacity)      \
                                                                X(dab_opacity) X(hardness) X(relaxation) X(   \
                                                                    lbm_wetness) X(paper_roughness)           \
                                                                    X(paper_permeability) X(evaporation) X(   \
                                                                        paper_absorption) X(viscosity)        \
                                                                        X(granulation) X(fixture_rate)        \
                                                                            X(pigment_weight) X(pickup_rate)  \
                                                                                X(concentration)              \
                                                                                    X(animation_step)         \
                                                                                        X(blend_rate)

// Integers, words, flag words and colours: exact; bools by their stored byte.
#define TAVRIN_COMPARED_EXACT(X)                                                                             \
    X(dab_type)                                                                                              \
    X(dab_flags)                                                                                             \
    X(brush_source)                                                                                          \
    X(stroke_type) X(pen_type) X(liquid_ink_type) X(behavior_flags) X(pen_control_flags) X(profile)          \
        X(oil_profile) X(z_drawing_type) X(z_drawing_mask) X(post_diffuse) X(ncubicintermediates) X(njitter) \
            X(color_variability_type) X(foreground_color) X(background_color) X(clone_type) X(clone_flags)   \
                X(radius_animator) X(angle_animator) X(feature_size_animator) X(flow_animator)               \
                    X(jitter_animator) X(opacity_animator) X(grain_animator) X(graduation_animator)          \
                        X(bleed_animator) X(resat_animator) X(depth_animator) X(rank1_animator)              \
                            X(rank2_animator) X(rank3_animator) X(volume_animator) X(brush_control_flags)    \
                                X(brush_control_flags2) X(substitution_table) X(substitution_index)          \
                                    X(merge_mode)

#define TAVRIN_COMPARED_BOOLS(X)                                                                             \
    X(use_feature_scaling)                                                                                   \
    X(fixed_opacity)                                                                                         \
    X(wet)                                                                                                   \
    X(diffuse_accurate) X(delayed_diffuse) X(oil_subtractive) X(oil_dirty_mode)                              \
        X(continuous_time_deposition) X(jitter_strokes) X(pressure_radius) X(ignore_color_set_variability)   \
            X(clone_sample) X(tapering_resat) X(use_brush_tracking) X(use_stroke_attributes)                 \
                X(use_flowmap_as_source) X(use_multicore)

template <typename T> uint8_t Byte(const T& field)
{
    static_assert(sizeof(T) == 1, "a one-byte flag");
    uint8_t b;
    std::memcpy(&b, &field, 1);
    return b;
}
} // namespace

void set_variant_token_writers(const VariantTokenWriters& writers)
{
    gWriters = writers;
}

bool BrushDefinition::operator!=(const BrushDefinition& other) const
{
    if (variant_name[0] != other.variant_name[0] ||
        std::memcmp(variant_name + 1, other.variant_name + 1, variant_name[0]) != 0)
        return true;
#define X(f)                                                                                                 \
    if (FloatsDiffer(f, other.f))                                                                            \
        return true;
    TAVRIN_COMPARED_FLOATS(X)
#undef X
#define X(f)                                                                                                 \
    if (f != other.f)                                                                                        \
        return true;
    TAVRIN_COMPARED_EXACT(X)
#undef X
#define X(f)                                                                                                 \
    if (Byte(f) != Byte(other.f))                                                                            \
        return true;
    TAVRIN_COMPARED_BOOLS(X)
#undef X
    return false;
}

void BrushDefinition::encode_modified_fields(const BrushDefinition& other, session_channel* channel) const
{
    if (!gWriters.long_change || !gWriters.short_change)
        return;
    auto longTok = [&](short p, int32_t v) { gWriters.long_change(channel, p, v); };
    auto shortTok = [&](short p, int v) { gWriters.short_change(channel, p, short(v)); };
    // Floats here differ on any change, NaN included.
    auto changed = [](float a, float b) { return !(a == b); };
    auto fixed = [](float v) { return FixedFromPlain(double(v)); };
    auto exactly = [](int v) { return int32_t(uint32_t(v) << 16); };
    auto bit = [](int32_t w, int b) { return (uint32_t(w) >> b) & 1; };
    auto boolByte = [](uint8_t b) { return b ? 1 : 0; };

    bool dab = false;
    auto dabLong = [&](short p, float v, bool differs)
    {
        if (differs)
        {
            longTok(p, fixed(v));
            dab = true;
        }
    };
    bool radiusChanged =
        changed(radius, other.radius) || changed(min_radius_fraction, other.min_radius_fraction);
    dabLong(105, radius, radiusChanged);
    dabLong(106, min_radius_fraction, radiusChanged);
    dabLong(28, base_angle, changed(base_angle, other.base_angle));
    dabLong(31, thinness, changed(thinness, other.thinness));
    if (profile != other.profile)
    {
        shortTok(32, profile);
        dab = true;
    }
    if (oil_profile != other.oil_profile)
    {
        shortTok(178, oil_profile);
        dab = true;
    }
    dabLong(29, delta_angle, changed(delta_angle, other.delta_angle));
    dabLong(30, min_angle, changed(min_angle, other.min_angle));
    dabLong(60, rand_rad, changed(rand_rad, other.rand_rad));
    dabLong(59, factor, changed(factor, other.factor));
    dabLong(61, speckle_scale, changed(speckle_scale, other.speckle_scale));
    dabLong(62, scale_size, changed(scale_size, other.scale_size));
    if (dab)
        shortTok(33, 0);

#define FLOAT_ROW(p, f)                                                                                      \
    if (changed(f, other.f))                                                                                 \
        longTok(p, fixed(f));
#define SHORT_ROW(p, f)                                                                                      \
    if (f != other.f)                                                                                        \
        shortTok(p, f);
#define BOOL_ROW(p, f)                                                                                       \
    if (Byte(f) != Byte(other.f))                                                                            \
        shortTok(p, boolByte(Byte(f)));
#define EXACT_ROW(p, f)                                                                                      \
    if (f != other.f)                                                                                        \
        longTok(p, exactly(f));
#define BIT_ROW(p, w, b)                                                                                     \
    if (bit(w, b) != bit(other.w, b))                                                                        \
        shortTok(p, int(bit(w, b)));
// An old animator outside 1..top counts as 1 ("None").
#define ANIMATOR_ROW(p, f, top)                                                                              \
    if (f != ((other.f >= 1 && other.f <= top) ? other.f : 1))                                               \
        shortTok(p, f);

    FLOAT_ROW(95, spread)
    FLOAT_ROW(97, flow)
    FLOAT_ROW(98, min_flow)
    FLOAT_ROW(99, mouse_pressure)
    FLOAT_ROW(100, mouse_tilt)
    FLOAT_ROW(101, mouse_bearing)
    FLOAT_ROW(206, mouse_rotation)
    FLOAT_ROW(102, mouse_wheel)
    FLOAT_ROW(103, feature_size)
    FLOAT_ROW(104, damping)
    if (pen_type != other.pen_type)
    {
        if (pen_type < 100)
            shortTok(3, pen_type);
        else
        {
            const unsigned char* id =
                gWriters.current_plugin_brush ? gWriters.current_plugin_brush() : nullptr;
            if (id && gWriters.pascal_string)
            {
                unsigned char copy[256];
                std::memcpy(copy, id, size_t(id[0]) + 1);
                gWriters.pascal_string(channel, 287, copy);
            }
            else
                shortTok(3, 2);
        }
    }
    SHORT_ROW(58, stroke_type)
    SHORT_ROW(57, dab_type)
    SHORT_ROW(107, brush_source)
    SHORT_ROW(108, color_variability_type)
    SHORT_ROW(78, clone_type)
    BIT_ROW(79, clone_flags, 0)
    BIT_ROW(80, clone_flags, 1)
    BIT_ROW(81, clone_flags, 2)
    BIT_ROW(46, behavior_flags, 4)
    BIT_ROW(45, behavior_flags, 2)
    BIT_ROW(39, behavior_flags, 5)
    FLOAT_ROW(1, grain)
    FLOAT_ROW(9, advance)
    FLOAT_ROW(10, min_advance)
    BOOL_ROW(109, continuous_time_deposition)
    FLOAT_ROW(8, jitter)
    FLOAT_ROW(35, h_jitter)
    FLOAT_ROW(36, s_jitter)
    FLOAT_ROW(34, v_jitter)
    BOOL_ROW(18, clone_sample)
    EXACT_ROW(11, njitter)
    FLOAT_ROW(12, resat)
    FLOAT_ROW(13, bleed)
    FLOAT_ROW(44, resat_taper_dist)
    BIT_ROW(166, behavior_flags, 21)
    BIT_ROW(84, behavior_flags, 6)
    FLOAT_ROW(2, opacity)
    BOOL_ROW(38, pressure_radius)
    FLOAT_ROW(16, wet_fringe)
    FLOAT_ROW(41, contact_angle)
    FLOAT_ROW(42, bristle_scale)
    FLOAT_ROW(43, turn)
    EXACT_ROW(49, post_diffuse)
    FLOAT_ROW(152, direction_angle)
    FLOAT_ROW(153, direction_bleed)
    FLOAT_ROW(154, direction_color)
    FLOAT_ROW(155, direction_depth)
    FLOAT_ROW(156, direction_feature)
    FLOAT_ROW(157, direction_flow)
    FLOAT_ROW(158, direction_grain)
    FLOAT_ROW(159, direction_jitter)
    FLOAT_ROW(160, direction_opacity)
    FLOAT_ROW(161, direction_rank)
    FLOAT_ROW(162, direction_resaturation)
    FLOAT_ROW(163, direction_size)
    FLOAT_ROW(164, direction_volume)
    FLOAT_ROW(113, smoothing)
    FLOAT_ROW(112, depth)
    FLOAT_ROW(123, plow)
    EXACT_ROW(111, ncubicintermediates)
    SHORT_ROW(120, z_drawing_type)
    SHORT_ROW(119, z_drawing_mask)
    FLOAT_ROW(142, wetness)
    FLOAT_ROW(143, pickup)
    FLOAT_ROW(144, dry_rate)
    FLOAT_ROW(145, evaporation_threshold)
    FLOAT_ROW(146, diffusion_amount)
    FLOAT_ROW(147, capillary_factor)
    FLOAT_ROW(148, grain_soak_in)
    FLOAT_ROW(149, diffuse_direction_amount)
    BOOL_ROW(150, diffuse_accurate)
    BOOL_ROW(167, delayed_diffuse)
    FLOAT_ROW(175, boost)
    FLOAT_ROW(168, oil_load)
    FLOAT_ROW(169, oil_viscosity)
    FLOAT_ROW(170, oil_blend)
    FLOAT_ROW(171, oil_bristling)
    FLOAT_ROW(172, oil_clumpiness)
    FLOAT_ROW(173, oil_trailoff)
    FLOAT_ROW(174, oil_wetness)
    BOOL_ROW(177, oil_dirty_mode)
    BOOL_ROW(176, oil_subtractive)
    SHORT_ROW(19, radius_animator)
    BIT_ROW(85, behavior_flags, 3)
    SHORT_ROW(20, jitter_animator)
    BIT_ROW(86, behavior_flags, 7)
    if (clone_jitter_amount != other.clone_jitter_amount)
        longTok(14, fixed(clone_jitter_amount));
    if (clone_jitter_time_threshold != other.clone_jitter_time_threshold)
        longTok(15, fixed(clone_jitter_time_threshold));
    SHORT_ROW(21, grain_animator)
    BIT_ROW(88, behavior_flags, 9)
    ANIMATOR_ROW(23, graduation_animator, 10)
    BIT_ROW(89, behavior_flags, 10)
    SHORT_ROW(22, opacity_animator)
    BIT_ROW(87, behavior_flags, 8)
    ANIMATOR_ROW(24, angle_animator, 10)
    BIT_ROW(90, behavior_flags, 11)
    ANIMATOR_ROW(47, resat_animator, 10)
    BIT_ROW(91, behavior_flags, 12)
    ANIMATOR_ROW(48, bleed_animator, 10)
    BIT_ROW(92, behavior_flags, 13)
    ANIMATOR_ROW(82, feature_size_animator, 10)
    BIT_ROW(93, behavior_flags, 14)
    ANIMATOR_ROW(83, flow_animator, 10)
    BIT_ROW(94, behavior_flags, 15)
    ANIMATOR_ROW(114, depth_animator, 10)
    BIT_ROW(115, behavior_flags, 16)
    FLOAT_ROW(218, radius_jitter)
    FLOAT_ROW(219, angle_jitter)
    FLOAT_ROW(220, feature_size_jitter)
    FLOAT_ROW(221, flow_jitter)
    FLOAT_ROW(222, opacity_jitter)
    FLOAT_ROW(223, grain_jitter)
    FLOAT_ROW(224, graduation_jitter)
    FLOAT_ROW(225, depth_jitter)
    FLOAT_ROW(226, min_feature_size_fraction)
    FLOAT_ROW(227, min_opacity_fraction)
    FLOAT_ROW(228, min_grain_fraction)
    FLOAT_ROW(229, min_bleed_fraction)
    FLOAT_ROW(230, min_resat_fraction)
    FLOAT_ROW(231, min_depth_fraction)
    ANIMATOR_ROW(52, rank1_animator, 11)
    BIT_ROW(116, behavior_flags, 17)
    ANIMATOR_ROW(53, rank2_animator, 11)
    BIT_ROW(117, behavior_flags, 18)
    ANIMATOR_ROW(54, rank3_animator, 11)
    BIT_ROW(118, behavior_flags, 19)
    BIT_ROW(179, behavior_flags, 22)
    FLOAT_ROW(180, dm_fanness)
    FLOAT_ROW(181, dm_roundness)
    FLOAT_ROW(182, dm_profile)
    FLOAT_ROW(183, dm_length)
    FLOAT_ROW(184, dm_rigidity)
    FLOAT_ROW(185, dm_friction)
    FLOAT_ROW(186, dm_height_min)
    BOOL_ROW(207, use_stroke_attributes)
    SHORT_ROW(208, merge_mode)
    FLOAT_ROW(209, stroke_opacity)
    FLOAT_ROW(210, dab_opacity)
    FLOAT_ROW(211, hardness)
    FLOAT_ROW(194, lbm_wetness)
    FLOAT_ROW(195, paper_roughness)
    FLOAT_ROW(196, paper_permeability)
    FLOAT_ROW(197, evaporation)
    FLOAT_ROW(198, paper_absorption)
    FLOAT_ROW(199, viscosity)
    FLOAT_ROW(200, granulation)
    FLOAT_ROW(201, fixture_rate)
    FLOAT_ROW(202, pigment_weight)
    FLOAT_ROW(203, pickup_rate)
    FLOAT_ROW(204, concentration)
    FLOAT_ROW(205, blend_rate)
    BOOL_ROW(212, use_flowmap_as_source)
#undef FLOAT_ROW
#undef SHORT_ROW
#undef BOOL_ROW
#undef EXACT_ROW
#undef BIT_ROW
#undef ANIMATOR_ROW
}
