// The brush variant record: the parameter set of one brush variant, by the
// attribute names of the variant files ("dab-type" is dab_type), with its
// predicates, its words (BrushWords.cpp), its XML file (BrushDefinitionXML.cpp)
// and its comparison and change recording (BrushCompare.cpp).
//
// Every field has a defined value after default construction (radius 0, so
// that operator! tells an unfilled record; error_code -1): copies, the
// comparison and the change recording read all of them.
#pragma once

#include "BrushSavePnt.h"

#include <cstdint>
#include <iosfwd>
#include <string>

struct XML_ParserStruct;
struct session_channel;
struct TBrushDefinitionParserState;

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

struct BrushDefinition
{
    float version_number = 0;
    unsigned char variant_name[64] = {}; // Pascal string of up to 63 bytes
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
    float radius = 0; // 0: an unfilled record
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

    // The rest of the record, in the order of the variant file's sections.
    int16_t liquid_ink_type = 0;
    float transition_start = 0, transition_finish = 0;
    // feature_size: the size of an object brush's feature (bristle spacing,
    // spatter).
    float spread = 0, feature_size = 1.0f, min_feature_size = 0;
    bool use_feature_scaling = false;
    int32_t oil_profile = 0;
    float wet_fringe = 0, bristle_fraction = 0, random_size = 0, bristle_random_size = 0;
    // The dab's opacity, grain and depth before their expressions.
    float opacity = 1.0f;
    bool fixed_opacity = false;
    float grain = 1.0f, depth = 0;
    bool diffuse_accurate = false;
    float smoothness = 0, volume = 0, min_volume = 0, random_volume = 0, bristle_random_volume = 0;
    float wetness = 0, pickup = 0, dry_rate = 0, evaporation_threshold = 0, diffusion_amount = 0;
    float capillary_factor = 0, grain_soak_in = 0, diffuse_direction = 0, diffuse_direction_amount = 0;
    bool delayed_diffuse = false;
    float oil_load = 0, oil_viscosity = 0, oil_blend = 0, oil_bristling = 0, oil_clumpiness = 0;
    float oil_wetness = 0, oil_trailoff = 0;
    bool oil_subtractive = false, oil_dirty_mode = false;
    // Scales the distance object brushes wait between samples.
    float boost = 1.0f;
    float direction = 0;
    bool continuous_time_deposition = false;
    float flow = 0, min_flow = 0, damping = 0;
    int16_t ncubicintermediates = 0, njitter = 0;
    bool jitter_strokes = false, pressure_radius = false;
    float contact_angle = 0, bristle_scale = 0, turn = 0;
    bool ignore_color_set_variability = false;
    uint32_t foreground_color = 0, background_color = 0; // 0x00RRGGBB
    bool clone_sample = false;
    float resat_taper_dist = 0;
    bool tapering_resat = false;
    float mouse_pressure = 0, mouse_tilt = 0, mouse_rotation = 0, mouse_wheel = 0;
    uint32_t pf_res_type = 0, res_type = 0; // four-character codes
    int32_t brush_control_flags = 0, brush_control_flags2 = 0;
    float dm_fanness = 0, dm_roundness = 0, dm_profile = 0, dm_length = 0, dm_rigidity = 0;
    float dm_friction = 0, dm_height_min = 0;
    int16_t substitution_table = 0, substitution_index = 0;
    float brush_tracking_pscale = 0, brush_tracking_ppower = 0;
    bool use_stroke_attributes = false;
    int16_t merge_mode = 0;
    float stroke_opacity = 0;
    float relaxation = 0, lbm_wetness = 0, paper_roughness = 0, paper_permeability = 0;
    float evaporation = 0, paper_absorption = 0, viscosity = 0, granulation = 0, fixture_rate = 0;
    float pigment_weight = 0, pickup_rate = 0, concentration = 0, animation_step = 0, blend_rate = 0;
    bool use_flowmap_as_source = false;

    // The expat parser while this record is being read, else null.
    XML_ParserStruct* parser = nullptr;
    // The last reading error, -1 when none.
    int32_t error_code = -1;

    // True when the record is unfilled (radius exactly 0).
    bool operator!() const { return radius == 0.0f; }
    void error(int code) { error_code = code; }

    bool get_default_multicore() const;
    void zero_pcf_plugin_brush();
    void zero_pcf_plugin_floater();

    bool uses_stroke_type() const;
    bool uses_methods() const;
    bool uses_brush_source() const;
    bool is_eraser_method() const;
    bool is_drop_method() const;
    bool is_clone_method() const;
    bool uses_stroke_attributes() const;
    bool uses_grain() const;
    bool is_impasto_paper_or_original_luminance_or_weaving_luminance() const;
    bool is_impasto_erase_depth() const;
    bool is_impasto_color_and_depth() const;
    bool is_impasto_depth_only() const;
    bool is_LBM() const;
    bool is_deformable_brush() const;
    bool uses_jitter() const;
    bool is_eraser() const;
    bool is_water_color_brush() const;
    bool is_liquid_ink_brush() const;

    // Predicates the brush parameters and the controls ask.
    // An object-brush dab: above Eraser and not ComputedElliptic.
    bool is_computed_brush() const { return dab_type > kDabEraser && dab_type != kDabComputedElliptic; }
    bool uses_hard_media() const;
    bool uses_squeeze() const;
    bool use_deformable_media() const;
    bool uses_angle_variance() const;
    bool uses_resat() const;
    bool uses_feature_size() const;
    bool uses_airbrush_controls() const;
    bool is_bristle_spray_brush() const;
    bool is_palette_knife() const;
    bool is_computed_bristle_brush() const;
    bool uses_head_rotation() const;
    bool is_digital_oil_brush() const;
    bool is_digital_wet_brush() const;
    bool is_liquid_ink_bristle_brush() const;

    // Comparison and change recording.
    bool operator!=(const BrushDefinition& other) const;
    void encode_modified_fields(const BrushDefinition& other, session_channel* channel) const;

    // Words of the enumerated fields. Writers fill a buffer of at least 32
    // bytes (89 for private data); readers store the code or an error code.
    static char* format_dab_type(int32_t code, char* buffer);
    bool string_to_dab_type(int32_t& field, const char* text);
    static char* format_pen_type(int16_t code, char* buffer);
    bool string_to_pen_type(int16_t& field, const char* text);
    static char* format_stroke_type(int16_t code, char* buffer);
    bool string_to_stroke_type(int16_t& field, const char* text);
    static char* format_brush_source(int16_t code, char* buffer);
    bool string_to_brush_source(int16_t& field, const char* text);
    static char* format_liquid_ink_type(int16_t code, char* buffer);
    bool string_to_liquid_ink_type(int16_t& field, const char* text);
    static char* format_color_variability_type(int16_t code, char* buffer);
    bool string_to_color_variability_type(int16_t& field, const char* text);
    static char* format_z_drawing_type(int16_t code, char* buffer);
    bool string_to_z_drawing_type(int16_t& field, const char* text);
    static char* format_profile(int32_t code, char* buffer);
    bool string_to_profile(int32_t& field, const char* text);
    static char* format_animator(int8_t code, char* buffer);
    bool string_to_animator(int8_t& field, const char* text);
    static char* format_clone_type(uint8_t code, char* buffer);
    bool string_to_clone_type(uint8_t& field, const char* text);
    static char* format_res_type(uint32_t code, char* buffer);
    bool string_to_res_type(uint32_t& field, const char* text);
    static char* format_hex_data(const unsigned char* bytes, int count, char* buffer);
    bool string_to_hex_data(unsigned char* bytes, int count, const char* text);

    // Flag words: the words of the set bits joined by "|". Buffers hold at
    // least 402 bytes.
    static char* format_brush_control_flags(int32_t value, char* buffer);
    bool string_to_brush_control_flags(int32_t& field, const char* text);
    static char* format_brush_control_flags2(int32_t value, char* buffer);
    bool string_to_brush_control_flags2(int32_t& field, const char* text);
    static char* format_clone_flags(uint8_t value, char* buffer);
    bool string_to_clone_flags(uint8_t& field, const char* text);
    static char* format_z_drawing_mask(int16_t value, char* buffer);
    bool string_to_z_drawing_mask(int16_t& field, const char* text);
    static char* format_pen_control_flags(int32_t value, char* buffer);
    bool string_to_pen_control_flags(int32_t& field, const char* text);
    static char* format_behavior_flags(int32_t value, char* buffer);
    bool string_to_behavior_flags(int32_t& field, const char* text);
    static char* format_dab_flags(int32_t value, char* buffer);
    bool string_to_dab_flags(int32_t& field, const char* text);

    // The variant file.
    std::ostream& save_to_XML(std::ostream& out, bool omitDeclaration, bool stampVersion);
    bool open_from_XML(std::istream& in, const std::wstring& name);
    bool initialize_XML(TBrushDefinitionParserState& state, const std::wstring& name,
                        XML_ParserStruct* given = nullptr);
    bool validate_XML(TBrushDefinitionParserState& state);
    static bool string_to_sub_element_number(const char* name, short& section);
    bool string_to_attribute_number(const char* name, short section, short& number);
    bool set_attribute(short number, const char* text);
    bool string_to_short(int16_t& field, const char* text);
    bool string_to_float(float& field, const char* text, bool degrees);
    bool string_to_color(uint32_t& field, const char* text);
    bool string_to_bool(bool& field, const char* text);
    bool string_to_bool(uint8_t& field, const char* text);
    static bool string_to_wstring(std::wstring& out, const char* text);
    static char* format_color(uint32_t color, char* buffer);
    static char* format_pascal_string(const unsigned char* text, char* buffer);
    static char* format_wide_string(const std::wstring& text, char* buffer, size_t size);
};

// The state of one reading, the user data of the expat parser.
struct TBrushDefinitionParserState
{
    int8_t level = 0;
    int16_t section = 0;
    int16_t attribute = 0;
    bool has_section = false;
    char name[257] = {};
    BrushDefinition* definition = nullptr;
    uint8_t present[25] = {};
};

// expat handlers with the state as user data.
void brush_definition_start(void* state, const char* name, const char** attributes);
void brush_definition_end(void* state, const char* name);

// The text forms the variant file uses, shared with other writers.
char* format_float(float value, const char* format, char* buffer);
char* format_bool(bool value, char* buffer);
char* format_pascal_string(const unsigned char* text, char* buffer);
std::string format_wstring(const std::wstring& text);
bool string_to_float(float& value, const char* text);

// Token routines of the flag words.
bool getid(const char*& cursor, char* buffer);
void test_append_mask(char* text, int32_t value, int32_t mask, const char* word);
