#include "BrushLegacyRecord.h"

#include <algorithm>
#include <cstring>

namespace
{
// Multi-byte fields are little-endian as stored.
uint16_t U16(const uint8_t* r, int at)
{
    return uint16_t(r[at] | r[at + 1] << 8);
}
int16_t S16(const uint8_t* r, int at)
{
    return int16_t(U16(r, at));
}
int32_t S32(const uint8_t* r, int at)
{
    return int32_t(uint32_t(U16(r, at)) | uint32_t(U16(r, at + 2)) << 16);
}
float Bits(const uint8_t* r, int at)
{
    const uint32_t u = uint32_t(S32(r, at));
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}
float Fixed16(const uint8_t* r, int at)
{
    return float(S32(r, at) / 65536.0);
}

void Raise(int8_t& animator)
{
    if (animator > 4)
        ++animator;
}

bool Within(float v, float lo, float hi)
{
    return v >= lo && v <= hi;
}

bool Outside(int v, int lo, int hi)
{
    return v < lo || v > hi;
}
} // namespace

void convert_unaligned_to_aligned(const uint8_t* r, BrushDefinition& d)
{
    const int revision = S16(r, 114);
    const bool floats = revision >= 6;
    // Rows read as 16.16 before revision 6 and as float bits from it.
    auto both = [&](int at) { return floats ? Bits(r, at) : Fixed16(r, at); };

    d.dab_flags = S16(r, 0);
    d.min_radius_fraction = both(2);
    d.radius = both(6);
    d.radius_log = both(10);
    d.base_angle = both(14);
    d.thinness = both(18);
    if (floats)
    {
        d.spread = Bits(r, 22);
        d.flow = Bits(r, 30);
        d.min_flow = Bits(r, 34);
        d.mouse_pressure = Bits(r, 38);
        d.mouse_tilt = Bits(r, 42);
        d.mouse_bearing = Bits(r, 46);
        d.mouse_wheel = Bits(r, 50);
        d.feature_size = Bits(r, 66);
        d.damping = Bits(r, 70);
        d.smoothing = Bits(r, 162);
        d.depth = Bits(r, 166);
        d.plow = Bits(r, 426);
    }
    d.profile = S16(r, 54);
    // Offsets 56 to 65 are the dab-shape globals of the writer; reading a
    // record leaves the engine's own as they are.
    d.delta_angle = both(74);
    d.min_angle = both(78);
    d.factor = both(82);
    d.rand_rad = both(86);
    d.speckle_scale = both(90);
    d.scale_size = both(94);
    d.brush_control_flags = S32(r, 98);
    d.brush_control_flags2 = S32(r, 102);
    d.dab_type = S16(r, 106);
    d.ncubicintermediates = int16_t(U16(r, 108));
    d.direction = both(110);
    d.version_number = float(revision);
    d.pen_type = S16(r, 116);
    d.behavior_flags = S16(r, 118);
    d.grain = both(120);
    d.advance = both(124);
    d.min_advance = both(128);
    d.jitter = both(132);
    d.h_jitter = both(138);
    d.s_jitter = both(142);
    d.v_jitter = both(146);
    d.feature_size_animator = int8_t(r[150]);
    d.radius_animator = int8_t(r[151]);
    d.flow_animator = int8_t(r[152]);
    d.jitter_animator = int8_t(r[153]);
    d.clone_jitter_amount = U16(r, 154);
    d.clone_jitter_time_threshold = U16(r, 156);
    d.clone_sample = r[158] != 0;
    d.brush_source = int8_t(r[160]);
    d.grain_animator = int8_t(r[161]);
    d.jitter_strokes = r[170] != 0;
    d.njitter = int16_t(U16(r, 172));
    d.color_variability_type = int8_t(r[174]);
    d.graduation_animator = int8_t(r[175]);
    d.resat = float((65535 - U16(r, 176)) / 65536.0);
    d.bleed = float(U16(r, 178) / 65536.0);
    d.continuous_time_deposition = r[180] != 0;
    d.opacity_animator = int8_t(r[181]);
    d.opacity = both(182);
    d.wet = r[186] != 0;
    d.pressure_radius = r[187] != 0;
    d.z_drawing_type = int8_t(r[188]);
    d.angle_animator = int8_t(r[189]);
    d.wet_fringe = both(190);
    d.post_diffuse = int16_t(U16(r, 194));
    d.tapering_resat = r[196] != 0;
    d.z_drawing_mask = r[198];
    d.rank1_animator = int8_t(r[199]);
    d.behavior_flags = int32_t(uint32_t(d.behavior_flags) & ~0xF0000u) | int32_t((r[200] & 0xFu) << 16);
    d.rank2_animator = int8_t(r[201]);
    d.contact_angle = both(202);
    d.clone_type = r[206];
    d.bleed_animator = int8_t(r[207]);
    d.clone_flags = r[208];
    d.resat_animator = int8_t(r[209]);
    d.bristle_scale = both(210);
    d.turn = both(214);
    d.resat_taper_dist = both(218);
    d.depth_animator = int8_t(r[222]);
    d.rank3_animator = int8_t(r[223]);
    d.stroke_type = S16(r, 224);
    d.pen_control_flags = S16(r, 450);
}

void update_old_revision_brush(BrushDefinition& d)
{
    float v = d.version_number;
    if (v <= 0)
    {
        int k = d.pen_type + 4 * (d.behavior_flags & 1);
        static const int kMap[] = {0, 2, 3, 1, 1, 5, 6, 9, 8};
        if (k >= 1 && k <= 8)
            k = kMap[k];
        d.pen_type = int16_t(k);
        d.version_number = v = 1;
    }
    if (v < 3)
    {
        d.opacity_animator = d.grain_animator;
        d.opacity = d.grain;
    }
    if (d.factor == 0)
    {
        d.factor = 0.25f, d.rand_rad = 0.5f, d.speckle_scale = 5.0f, d.scale_size = 0;
        v = d.version_number;
    }
    if (v < 5)
    {
        d.stroke_type = (d.dab_flags & 0x10) ? 3 : (d.behavior_flags & 0x2) ? 2 : d.jitter_strokes ? 1 : 0;
        d.clone_type = 0;
        d.version_number = v = 5;
    }
    if (v < 6)
    {
        d.mouse_pressure = 1, d.mouse_wheel = 1, d.feature_size = 1, d.damping = 0.5f;
        d.behavior_flags &= 0x37;
        d.spread = 0.68f, d.feature_size_animator = 1, d.flow_animator = 1, d.flow = 400, d.min_flow = 0;
        d.mouse_tilt = 0, d.mouse_bearing = 0;
        d.version_number = v = 6;
        d.dab_type = (d.dab_flags & 0x1) ? 1 : (d.dab_flags & 0x8) ? 2 : (d.dab_flags & 0x4) ? 3 : 0;
        d.smoothing = 1;
        // The fraction was a size in pixels; a record without a radius
        // keeps it rather than dividing by zero.
        if (d.radius != 0)
            d.min_radius_fraction /= d.radius;
        d.depth = 1, d.plow = 1, d.z_drawing_type = 1, d.z_drawing_mask = 1, d.brush_source = 0;
        d.color_variability_type = 0, d.continuous_time_deposition = false, d.ncubicintermediates = 0;
        d.direction = 0;
        for (int8_t* a : {&d.radius_animator, &d.jitter_animator, &d.grain_animator, &d.graduation_animator,
                          &d.opacity_animator, &d.angle_animator, &d.rank1_animator, &d.rank2_animator,
                          &d.bleed_animator, &d.resat_animator, &d.depth_animator, &d.rank3_animator})
            Raise(*a);
    }
    if (v < 7)
    {
        d.min_volume = 1, d.min_feature_size = 1, d.liquid_ink_type = 1, d.volume = 1.2f,
        d.smoothness = 1.42f;
        d.random_size = 0.3f, d.bristle_random_size = 0.7f, d.random_volume = 0.3f,
        d.bristle_random_volume = 0.6f;
        d.bristle_fraction = 0.42f;
        Raise(d.volume_animator);
        d.wetness = 38, d.pickup = 0, d.grain_soak_in = 0, d.dry_rate = 0.03f, d.diffuse_direction_amount = 0;
        d.evaporation_threshold = 0.53f, d.diffusion_amount = 0.87f, d.capillary_factor = 0.005f;
        d.diffuse_direction = 4.712389f, d.diffuse_accurate = true;
        if (d.pen_type == 22)
            d.pen_type = 41;
        else if (d.pen_type == 23)
            d.pen_type = 42;
        else if (d.pen_type == 24)
            d.pen_type = 43;
        v = d.version_number;
    }
    if (v < 8)
    {
        for (float* f : {&d.direction_angle, &d.direction_size, &d.direction_feature, &d.direction_flow,
                         &d.direction_jitter, &d.direction_opacity, &d.direction_grain, &d.direction_color,
                         &d.direction_bleed, &d.direction_resaturation, &d.direction_depth, &d.direction_rank,
                         &d.direction_volume})
            *f = d.direction;
        d.delayed_diffuse = true;
        v = d.version_number;
    }
    if (v < 9)
    {
        d.oil_blend = 0.25f, d.oil_bristling = 1, d.oil_clumpiness = 0.25f, d.oil_trailoff = 0.5f;
        d.oil_wetness = 0.5f, d.oil_subtractive = false, d.oil_dirty_mode = false, d.boost = 0;
        d.oil_load = 0.35f, d.oil_viscosity = 0.2f, d.oil_profile = 8;
    }
    else
    {
        d.dm_roundness = 1, d.dm_profile = 1, d.dm_rigidity = 0.5f, d.dm_friction = 0.5f,
        d.dm_height_min = 0.5f;
        d.min_x_squeeze = d.min_y_squeeze = d.max_x_squeeze = d.max_y_squeeze = 1;
        d.max_grain = 1, d.velocity_bias = 1, d.stroke_opacity = 1, d.dab_opacity = 1, d.hardness = 1;
        d.lbm_wetness = 0.5f, d.evaporation = 0.25f, d.paper_permeability = 1, d.paper_absorption = 0.25f;
        d.paper_roughness = 0.5f, d.relaxation = 0.25f, d.fixture_rate = 0.5f, d.concentration = 1;
        d.squeeze_log = 2, d.dm_length = 3, d.brush_tracking_vscale = 4, d.dm_fanness = 0.1f;
        d.brush_tracking_vpower = 1.39f, d.min_grain = 0, d.use_brush_tracking = 0, d.fixed_opacity = false;
        d.brush_tracking_pscale = 0.28f, d.use_stroke_attributes = false, d.merge_mode = 0,
        d.viscosity = 0.1f;
        d.brush_tracking_ppower = 2.23f, d.granulation = 0, d.animation_step = 3,
        d.use_flowmap_as_source = false;
        d.use_multicore = false, d.pigment_weight = 0.95f, d.use_feature_scaling = true, d.mouse_rotation = 0;
        d.pickup_rate = 0.2f, d.ignore_color_set_variability = true, d.blend_rate = 0.75f;
    }
    // A value that is no number lies outside every range.
    if (!Within(d.smoothing, 0, 2) || !Within(d.depth, 0, 3) || Outside(d.z_drawing_type, 1, 5) ||
        !Within(d.plow, 0, 1))
    {
        d.smoothing = d.depth = d.plow = 1;
        d.z_drawing_type = d.z_drawing_mask = 1;
    }
    for (int8_t* a : {&d.graduation_animator, &d.angle_animator, &d.bleed_animator, &d.resat_animator,
                      &d.feature_size_animator, &d.flow_animator, &d.depth_animator})
        if (Outside(*a, 1, 10))
            *a = 1;
    for (int8_t* a : {&d.rank1_animator, &d.rank2_animator, &d.rank3_animator})
        if (Outside(*a, 1, 11))
            *a = 1;
}

bool open_resource(BrushDefinition& d, const uint8_t* r, size_t size, const unsigned char* name,
                   PluginBrushRenumber renumber)
{
    if (!r || size < kLegacyBrushRecordBytes)
        return false;
    convert_unaligned_to_aligned(r, d);
    const size_t n = name ? std::min<size_t>(name[0], 63) : 0;
    std::memset(d.variant_name, 0, sizeof d.variant_name);
    d.variant_name[0] = uint8_t(n);
    if (n)
        std::memcpy(d.variant_name + 1, name + 1, n);
    // The plug-in's code is given at registration and may differ from the
    // one recorded; the identifier names the brush for good.
    if (renumber && (d.pen_control_flags & 0x100) && r[322] != 0)
    {
        unsigned char identifier[32];
        std::memcpy(identifier, r + 322, sizeof identifier);
        identifier[0] = uint8_t(std::min<int>(identifier[0], 31));
        renumber(identifier, d);
    }
    update_old_revision_brush(d);
    d.h_jitter = float(S32(r, 230) / 65536.0);
    d.s_jitter = float(S32(r, 234) / 65536.0);
    d.v_jitter = float(S32(r, 238) / 65536.0);
    std::memcpy(d.pf_identifier, r + 242, 32);
    d.pf_identifier[0] = uint8_t(std::min<int>(d.pf_identifier[0], 31));
    d.pf_res_type = uint32_t(S32(r, 274));
    std::memcpy(d.pf_private_data, r + 278, 32);
    std::memcpy(d.identifier, r + 322, 32);
    d.identifier[0] = uint8_t(std::min<int>(d.identifier[0], 31));
    d.res_type = uint32_t(S32(r, 354));
    std::memcpy(d.private_data, r + 358, 32);
    return true;
}

void flip_legacy_brush_record(uint8_t* r, size_t size)
{
    static const int k16[] = {0,   54,  56,  62,  64,  106, 108, 114, 116,
                              118, 154, 156, 172, 176, 178, 194, 224, 450};
    static const int k32[] = {2,   6,   10,  14,  18,  22,  30,  34,  38,  42,  46,  50,  58,  66,  70,
                              74,  78,  82,  86,  90,  94,  98,  102, 110, 120, 124, 128, 132, 138, 142,
                              146, 162, 166, 182, 190, 202, 210, 214, 218, 230, 234, 238, 274, 354, 426};
    if (!r)
        return;
    for (int at : k16)
        if (size_t(at) + 2 <= size)
            std::swap(r[at], r[at + 1]);
    for (int at : k32)
        if (size_t(at) + 4 <= size)
        {
            std::swap(r[at], r[at + 3]);
            std::swap(r[at + 1], r[at + 2]);
        }
}
