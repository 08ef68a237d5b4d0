// The brush variant record: the parameter set of one brush variant, by the
// attribute names of the variant files ("dab-type" is dab_type). This holds
// the fields the brush engine reads so far; the variant file format, the
// comparison and change recording live beside it.
#pragma once

#include <cstdint>

// "dab-type"
enum BrushDabType : int32_t
{
    kDabCircular = 0,
    kDabSinglePixel = 1,
    kDabStaticBristle = 2,
    kDabCaptured = 3,
    kDabEraser = 4,
    kDabCamelHair = 5,
    kDabFlat = 6,
    kDabPaletteKnife = 7,
    kDabBristleSpray = 8,
    kDabAirbrush = 9,
    kDabPixelAirbrush = 10,
    kDabLineAirbrush = 11,
    kDabProjection = 12,
    kDabRendered = 13,
    kDabLiquidInkCamelHair = 14,
    kDabLiquidInkFlat = 15,
    kDabLiquidInkPaletteKnife = 16,
    kDabLiquidInkBristleSpray = 17,
    kDabLiquidInkAirbrush = 18,
    kDabWaterColorCamelHair = 19,
    kDabWaterColorFlat = 20,
    kDabWaterColorPaletteKnife = 21,
    kDabWaterColorBristleSpray = 22,
    kDabWaterColorAirbrush = 23,
    kDabBlendCamelHair = 24,
    kDabBlendFlat = 25,
    kDabDigitalOilTool = 26,
    kDabComputedElliptic = 27
};

// "stroke-type"
enum BrushStrokeType : int16_t
{
    kStrokeRake = 2,
    kStrokeImageHose = 3
};

// "profile"
enum BrushProfile : int32_t
{
    kProfileCusp = 1,
    kProfileCubic = 2,
    kProfileLinear = 3,
    kProfileRounded = 4,
    kProfileWaterColor = 5,
    kProfileTrapezoid = 6,
    kProfilePencil = 7
};

// One stroke sample.
struct BrushSavePnt
{
    int32_t x, y;     // 16.16 pixels
    int32_t time;     // ticks
    int32_t pressure; // 16.16, 0 to 1
    int32_t tilt;     // 16.16, a fraction of a right angle
    int32_t bearing;  // 16.16, one whole is a full turn
    int32_t wheel;    // 16.16
    int32_t rotation; // 16.16, one whole is a full turn
};

struct BrushDefinition
{
    float version_number = 0;
    char variant_name[64] = {};
    int32_t dab_type = kDabCircular;
    int32_t dab_flags = 0;
    int16_t brush_source = 0;
    int16_t stroke_type = 0;
    int16_t pen_type = 0; // the method code
    int32_t behavior_flags = 0;
    int32_t pen_control_flags = 0;
    int32_t profile = kProfileCubic;
    int16_t z_drawing_type = 0;
    int16_t z_drawing_mask = 0;
    bool wet = false;
    int16_t post_diffuse = 0;
    uint8_t clone_type = 0;
    uint8_t clone_flags = 0; // bit 0 obey the source's selection, bit 1 copy it
    float clone_jitter_amount = 0;
    float clone_jitter_time_threshold = 0; // ticks
    bool use_multicore = true;

    // Size, angle and squeeze steps of the pens.
    float radius = 4.0f;
    float min_radius_fraction = 1.0f;
    float radius_log = 1.01f;
    float base_angle = 0;
    float delta_angle = 0;
    float min_angle = 0;
    float thinness = 1.0f;
    float min_x_squeeze = 1.0f;
    float min_y_squeeze = 1.0f;
    float max_x_squeeze = 1.0f;
    float max_y_squeeze = 1.0f;
    float squeeze_log = 1.01f;

    // Dab shapes.
    float hardness = 1.0f;
    float dab_opacity = 1.0f;
    float speckle_scale = 1.0f;
    float scale_size = 1.0f;
    float factor = 1.0f;
    float rand_rad = 0;
    float mouse_bearing = 0;
    // Object brushes: the size of a feature (bristle spacing, spatter);
    // the water a watercolour deposit lays down at full weight
    // ("LBM-watercolor-parameters" "wetness").
    float feature_size = 1.0f;
    float lbm_wetness = 0;

    // The paint wells: "resat" pulls the well toward the brush colour (1.0:
    // no well of pixels), "bleed" toward the canvas picked up, "plow" the
    // depth well toward the depth picked up; "smoothing" smooths depth.
    float resat = 1.0f;
    float bleed = 0;
    float plow = 0;
    float smoothing = 0;

    // The expressions: for each property its input ("-animator", a
    // BrushAnimators code, 1 "None"), the direction it is compared with
    // (radians), its random jitter and its minimum (0 to 1).
    int8_t radius_animator = 1, angle_animator = 1, feature_size_animator = 1, flow_animator = 1;
    int8_t jitter_animator = 1, opacity_animator = 1, grain_animator = 1, graduation_animator = 1;
    int8_t bleed_animator = 1, resat_animator = 1, depth_animator = 1, rank1_animator = 1;
    int8_t rank2_animator = 1, rank3_animator = 1, volume_animator = 1;
    float direction_size = 0, direction_angle = 0, direction_feature = 0, direction_flow = 0;
    float direction_jitter = 0, direction_opacity = 0, direction_grain = 0, direction_color = 0;
    float direction_bleed = 0, direction_resaturation = 0, direction_depth = 0, direction_rank = 0;
    float direction_volume = 0;
    float radius_jitter = 0, angle_jitter = 0, feature_size_jitter = 0, flow_jitter = 0;
    float opacity_jitter = 0, grain_jitter = 0, graduation_jitter = 0, depth_jitter = 0;
    float min_feature_size_fraction = 0, min_opacity_fraction = 0, min_grain_fraction = 0;
    float min_bleed_fraction = 0, min_resat_fraction = 0, min_depth_fraction = 0;
    // Dab spacing along the stroke: "advance" in dab radii, at least
    // "min-advance" (16.16 pixels once fixed).
    float advance = 0.25f;
    float min_advance = 0;

    // Colour and location variability: "jitter" in dab radii, the kind of
    // colour variability (0 HSV, 1 RGB, 2 gradient, 3 colour set) and its
    // three amounts (0 to 1).
    float jitter = 0;
    int16_t color_variability_type = 0;
    float h_jitter = 0, s_jitter = 0, v_jitter = 0;
    // Velocity: the variant's own tracking scale and power when
    // "use-brush-tracking" is set, else the host's.
    uint8_t use_brush_tracking = 0;
    float brush_tracking_vscale = 1.0f;
    float brush_tracking_vpower = 1.0f;
    float velocity_bias = 1.0f;

    // The dab's grain, opacity and depth before their expressions, and the
    // clone colour ("clone-sample": the dab takes the clone source's colour).
    float grain = 1.0f;
    float opacity = 1.0f;
    float depth = 0;
    uint8_t clone_sample = 0;
    // The stroke: "continuous-time-deposition" paints while the pen rests;
    // "tapering-resat" lets resaturation fall to 0 over "resat-taper-dist"
    // pixels; "boost" scales the distance object brushes wait between
    // samples.
    uint8_t continuous_time_deposition = 0;
    uint8_t tapering_resat = 0;
    float resat_taper_dist = 0;
    float boost = 1.0f;
    // The deformable head: "oil-profile" and the "dm-" values.
    int32_t oil_profile = 0;
    float dm_fanness = 0, dm_roundness = 0, dm_profile = 0, dm_length = 0, dm_rigidity = 0, dm_friction = 0,
          dm_height_min = 0;

    // The grain range the grain control maps into.
    float min_grain = 0;
    float max_grain = 1.0f;

    // A plug-in brush the variant names ("identifier", a Pascal name) and
    // its state ("private-data", a Pascal string); plugin_flags 0x100 says
    // the variant names one. A plug-in layer the same way: "pf-identifier",
    // "pf-private-data", plugin_flags 0x200.
    uint16_t plugin_flags = 0;
    unsigned char identifier[32] = {};
    unsigned char private_data[44] = {};
    unsigned char pf_identifier[32] = {};
    unsigned char pf_private_data[44] = {};
};
