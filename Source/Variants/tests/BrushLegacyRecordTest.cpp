// Legacy variant records: the conversion of the packed record and the
// upgrade by revision.
#include "Source/Variants/BrushLegacyRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A 452-byte record with a radius and a revision; little-endian fields.
class Record
{
public:
    explicit Record(int revision)
    {
        bytes.assign(kLegacyBrushRecordBytes, 0);
        S16(114, int16_t(revision));
        Number(6, 10.0); // radius
        Number(2, 5.0);  // min radius fraction (pixels before revision 6)
        Number(82, 1.0); // factor
        for (int at : {150, 151, 152, 153, 161, 175, 181, 189, 199, 201, 207, 209, 222, 223})
            bytes[size_t(at)] = 1; // animators "None"
        if (revision >= 6)
        {
            Float(162, 1.0f); // smoothing
            Float(166, 1.0f); // depth
            Float(426, 1.0f); // plow
            bytes[188] = 1;   // z-drawing-type
        }
    }
    void S16(int at, int16_t v)
    {
        bytes[size_t(at)] = uint8_t(v), bytes[size_t(at) + 1] = uint8_t(uint16_t(v) >> 8);
    }
    void S32(int at, int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[size_t(at + i)] = uint8_t(uint32_t(v) >> (8 * i));
    }
    void Float(int at, float f)
    {
        int32_t v;
        std::memcpy(&v, &f, 4);
        S32(at, v);
    }
    // A "both" row: 16.16 before revision 6, float bits from it.
    void Number(int at, double v)
    {
        if (revision() >= 6)
            Float(at, float(v));
        else
            S32(at, int32_t(v * 65536));
    }
    int revision() const { return int16_t(bytes[114] | bytes[115] << 8); }
    BrushDefinition Open()
    {
        BrushDefinition d;
        const unsigned char name[] = "\005Chalk";
        EXPECT_TRUE(open_resource(d, bytes.data(), bytes.size(), name));
        return d;
    }
    std::vector<uint8_t> bytes;
};

TEST(LegacyRecord, FactorZeroTakesTheSpeckleDefaultsAtEveryRevision)
{
    for (int revision : {0, 2, 5, 6, 9})
    {
        SCOPED_TRACE(revision);
        Record r(revision);
        r.Number(82, 0.0);
        BrushDefinition d = r.Open();
        EXPECT_EQ(d.factor, 0.25f);
        EXPECT_EQ(d.rand_rad, 0.5f);
        EXPECT_EQ(d.speckle_scale, 5.0f);
        EXPECT_EQ(d.scale_size, 0.0f);
    }
}

TEST(LegacyRecord, MethodsOfOldRevisionsAreRenumbered)
{
    struct Case
    {
        int revision;
        int16_t method;
        int16_t behaviour;
        int16_t expected;
    };
    const Case cases[] = {
        {0, 3, 0, 1},   {0, 3, 1, 9},   {0, 1, 0, 2},   {0, 5, 0, 5},   {0, 12, 0, 12},
        {6, 23, 0, 42}, {6, 22, 0, 41}, {6, 24, 0, 43}, {7, 23, 0, 23},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.revision << " / " << c.method);
        Record r(c.revision);
        r.S16(116, c.method);
        r.S16(118, c.behaviour);
        EXPECT_EQ(r.Open().pen_type, c.expected);
    }
}

TEST(LegacyRecord, ARevisionTwoRecordIsConvertedAndUpgraded)
{
    Record r(2);
    r.Number(120, 0.75); // grain
    r.bytes[161] = 6;    // grain animator
    r.S16(0, 0x8);       // dab flags: dab type 2
    r.bytes[170] = 1;    // jitter strokes: a Multi stroke
    BrushDefinition before;
    before.dm_roundness = 0.125f;
    BrushDefinition d = before;
    ASSERT_TRUE(
        open_resource(d, r.bytes.data(), r.bytes.size(), reinterpret_cast<const unsigned char*>("\002Ab")));
    EXPECT_EQ(d.radius, 10.0f);
    EXPECT_EQ(d.min_radius_fraction, 0.5f) << "pixels become a fraction of the radius";
    EXPECT_EQ(d.opacity, 0.75f) << "grain copied into opacity";
    EXPECT_EQ(d.opacity_animator, 7) << "copied, then raised past 4";
    EXPECT_EQ(d.stroke_type, 1);
    EXPECT_EQ(d.dab_type, 2);
    EXPECT_EQ(d.version_number, 6.0f);
    EXPECT_EQ(d.oil_profile, 8) << "digital oil values below revision 9";
    EXPECT_EQ(d.dm_roundness, 0.125f) << "values of revision 9 and above untouched";
    EXPECT_EQ(d.spread, 0.68f);
    EXPECT_EQ(d.variant_name[0], 2);
    EXPECT_EQ(d.variant_name[1], 'A');
}

TEST(LegacyRecord, OutOfRangeDepthSettingsAndAnimatorsAreReset)
{
    Record r(9);
    r.bytes[188] = 9; // z-drawing-type
    r.bytes[198] = 2; // z-drawing-mask
    r.Float(162, 0.5f);
    r.bytes[151] = 6;  // radius animator: kept (no range check)
    r.bytes[175] = 12; // graduation animator: out of range
    r.bytes[199] = 11; // rank 1: in range
    BrushDefinition d = r.Open();
    EXPECT_EQ(d.smoothing, 1.0f);
    EXPECT_EQ(d.depth, 1.0f);
    EXPECT_EQ(d.plow, 1.0f);
    EXPECT_EQ(d.z_drawing_type, 1);
    EXPECT_EQ(d.z_drawing_mask, 1);
    EXPECT_EQ(d.radius_animator, 6);
    EXPECT_EQ(d.graduation_animator, 1);
    EXPECT_EQ(d.rank1_animator, 11);
}

TEST(LegacyRecord, AnimatorsAboveFourAreRaisedBeforeRevisionSix)
{
    Record r(5);
    r.bytes[151] = 6;
    r.bytes[189] = 4;
    BrushDefinition d = r.Open();
    EXPECT_EQ(d.radius_animator, 7);
    EXPECT_EQ(d.angle_animator, 4);
}

TEST(LegacyRecord, ShortRecordsAndZeroRadiiAreSafe)
{
    Record r(2);
    BrushDefinition d;
    d.radius = 3.0f;
    for (size_t size : {size_t(0), size_t(1), size_t(451)})
    {
        EXPECT_FALSE(open_resource(d, r.bytes.data(), size, nullptr)) << size;
        EXPECT_EQ(d.radius, 3.0f) << "left unchanged";
    }
    EXPECT_FALSE(open_resource(d, nullptr, 452, nullptr));

    r.Number(6, 0.0); // radius 0
    d = r.Open();
    EXPECT_EQ(d.min_radius_fraction, 5.0f) << "kept, not divided by zero";
}

// Every row of the record at a revision that needs no upgrade, each with a
// value of its own, lands in its field.
TEST(LegacyRecord, EveryRowLandsInItsField)
{
    Record r(9);
    r.S16(0, -3);          // dab flags
    r.Float(2, 0.25f);     // min radius fraction
    r.Float(6, 12.5f);     // radius
    r.Float(10, 2.5f);     // radius log
    r.Float(14, 0.5f);     // base angle
    r.Float(18, 0.75f);    // thinness
    r.Float(22, 0.68f);    // spread
    r.Float(30, 300.0f);   // flow
    r.Float(34, 0.125f);   // min flow
    r.Float(38, 0.875f);   // mouse pressure
    r.Float(42, 0.375f);   // mouse tilt
    r.Float(46, 0.625f);   // mouse bearing
    r.Float(50, 0.0625f);  // mouse wheel
    r.S16(54, 9);          // profile
    r.Float(66, 1.5f);     // feature size
    r.Float(70, 0.3125f);  // damping
    r.Float(74, 0.2f);     // delta angle
    r.Float(78, 0.1f);     // min angle
    r.Float(82, 2.0f);     // factor
    r.Float(86, 0.4f);     // rand rad
    r.Float(90, 6.0f);     // speckle scale
    r.Float(94, 0.6f);     // scale size
    r.S32(98, 0x12345678); // brush control flags
    r.S32(102, -2);        // brush control flags 2
    r.S16(106, 26);        // dab type
    r.S16(108, 7);         // cubic intermediates
    r.Float(110, 1.25f);   // direction
    r.S16(116, 45);        // method
    r.S16(118, -32768);    // behaviour flags, sign-extended
    r.Float(120, 0.45f);   // grain
    r.Float(124, 0.05f);   // advance
    r.Float(128, 1.5f);    // min advance
    r.Float(132, 0.9f);    // jitter
    r.bytes[150] = 2;      // feature size animator
    r.bytes[151] = 3;      // radius animator
    r.bytes[152] = 4;      // flow animator
    r.bytes[153] = 5;      // jitter animator
    r.S16(154, 300);       // clone jitter amount
    r.S16(156, 400);       // clone jitter time threshold
    r.bytes[158] = 1;      // clone sample
    r.bytes[160] = 0xFF;   // brush source, sign-extended
    r.bytes[161] = 6;      // grain animator
    r.Float(162, 1.5f);    // smoothing
    r.Float(166, 2.5f);    // depth
    r.bytes[170] = 1;      // jitter strokes
    r.S16(172, 12);        // njitter
    r.bytes[174] = 2;      // colour variability type
    r.bytes[175] = 7;      // graduation animator
    r.S16(176, 16383);     // resat: (65535 - u) / 65536
    r.S16(178, 16384);     // bleed: u / 65536
    r.bytes[180] = 1;      // continuous time deposition
    r.bytes[181] = 8;      // opacity animator
    r.Float(182, 0.55f);   // opacity
    r.bytes[186] = 1;      // wet
    r.bytes[187] = 1;      // pressure radius
    r.bytes[188] = 3;      // z-drawing type
    r.bytes[189] = 9;      // angle animator
    r.Float(190, 0.15f);   // wet fringe
    r.S16(194, 3);         // post diffuse
    r.bytes[196] = 1;      // tapering resat
    r.bytes[198] = 0xF0;   // z-drawing mask, zero-extended
    r.bytes[199] = 10;     // rank 1 animator
    r.bytes[200] = 0x0A;   // behaviour bits 17 and 19
    r.bytes[201] = 11;     // rank 2 animator
    r.Float(202, 45.0f);   // contact angle
    r.bytes[206] = 4;      // clone type
    r.bytes[207] = 2;      // bleed animator
    r.bytes[208] = 5;      // clone flags
    r.bytes[209] = 3;      // resat animator
    r.Float(210, 1.75f);   // bristle scale
    r.Float(214, 0.35f);   // turn
    r.Float(218, 250.0f);  // resat taper distance
    r.bytes[222] = 4;      // depth animator
    r.bytes[223] = 5;      // rank 3 animator
    r.S16(224, 2);         // stroke type
    r.Float(138, 7.0f);    // h, s, v jitter here are replaced from 230 on
    r.S32(230, 0x4000);
    r.S32(234, 0x8000);
    r.S32(238, -0x10000);
    const unsigned char pf[] = "\004Blur";
    std::memcpy(&r.bytes[242], pf, 5);
    r.S32(274, 0x41424344); // 'ABCD' as a little-endian word
    for (int i = 0; i < 32; ++i)
        r.bytes[size_t(278 + i)] = uint8_t(i + 1);
    const unsigned char id[] = "\003Ink";
    std::memcpy(&r.bytes[322], id, 4);
    r.S32(354, 0x5758595A); // 'WXYZ'
    for (int i = 0; i < 32; ++i)
        r.bytes[size_t(358 + i)] = uint8_t(0x80 + i);
    r.Float(426, 0.5f); // plow
    r.S16(450, 0x0100); // pen control flags

    BrushDefinition before;
    std::memset(before.private_data + 32, 0x5A, sizeof before.private_data - 32);
    BrushDefinition d = before;
    ASSERT_TRUE(
        open_resource(d, r.bytes.data(), r.bytes.size(), reinterpret_cast<const unsigned char*>("\001V")));
    EXPECT_EQ(d.dab_flags, -3);
    EXPECT_EQ(d.min_radius_fraction, 0.25f);
    EXPECT_EQ(d.radius, 12.5f);
    EXPECT_EQ(d.radius_log, 2.5f);
    EXPECT_EQ(d.base_angle, 0.5f);
    EXPECT_EQ(d.thinness, 0.75f);
    EXPECT_EQ(d.spread, 0.68f);
    EXPECT_EQ(d.flow, 300.0f);
    EXPECT_EQ(d.min_flow, 0.125f);
    EXPECT_EQ(d.mouse_pressure, 0.875f);
    EXPECT_EQ(d.mouse_tilt, 0.375f);
    EXPECT_EQ(d.mouse_bearing, 0.625f);
    EXPECT_EQ(d.mouse_wheel, 0.0625f);
    EXPECT_EQ(d.profile, 9);
    EXPECT_EQ(d.feature_size, 1.5f);
    EXPECT_EQ(d.damping, 0.3125f);
    EXPECT_EQ(d.delta_angle, 0.2f);
    EXPECT_EQ(d.min_angle, 0.1f);
    EXPECT_EQ(d.factor, 2.0f);
    EXPECT_EQ(d.rand_rad, 0.4f);
    EXPECT_EQ(d.speckle_scale, 6.0f);
    EXPECT_EQ(d.scale_size, 0.6f);
    EXPECT_EQ(d.brush_control_flags, 0x12345678);
    EXPECT_EQ(d.brush_control_flags2, -2);
    EXPECT_EQ(d.dab_type, 26);
    EXPECT_EQ(d.ncubicintermediates, 7);
    EXPECT_EQ(d.direction, 1.25f);
    EXPECT_EQ(d.version_number, 9.0f);
    EXPECT_EQ(d.pen_type, 45);
    EXPECT_EQ(d.behavior_flags, int32_t(0xFFFF8000u & ~0xF0000u) | (1 << 17) | (1 << 19));
    EXPECT_EQ(d.grain, 0.45f);
    EXPECT_EQ(d.advance, 0.05f);
    EXPECT_EQ(d.min_advance, 1.5f);
    EXPECT_EQ(d.jitter, 0.9f);
    EXPECT_EQ(d.feature_size_animator, 2);
    EXPECT_EQ(d.radius_animator, 3);
    EXPECT_EQ(d.flow_animator, 4);
    EXPECT_EQ(d.jitter_animator, 5);
    EXPECT_EQ(d.clone_jitter_amount, 300);
    EXPECT_EQ(d.clone_jitter_time_threshold, 400);
    EXPECT_TRUE(d.clone_sample);
    EXPECT_EQ(d.brush_source, -1);
    EXPECT_EQ(d.grain_animator, 6);
    EXPECT_EQ(d.smoothing, 1.5f);
    EXPECT_EQ(d.depth, 2.5f);
    EXPECT_TRUE(d.jitter_strokes);
    EXPECT_EQ(d.njitter, 12);
    EXPECT_EQ(d.color_variability_type, 2);
    EXPECT_EQ(d.graduation_animator, 7);
    EXPECT_EQ(d.resat, float((65535 - 16383) / 65536.0));
    EXPECT_EQ(d.bleed, 0.25f);
    EXPECT_TRUE(d.continuous_time_deposition);
    EXPECT_EQ(d.opacity_animator, 8);
    EXPECT_EQ(d.opacity, 0.55f);
    EXPECT_TRUE(d.wet);
    EXPECT_TRUE(d.pressure_radius);
    EXPECT_EQ(d.z_drawing_type, 3);
    EXPECT_EQ(d.angle_animator, 9);
    EXPECT_EQ(d.wet_fringe, 0.15f);
    EXPECT_EQ(d.post_diffuse, 3);
    EXPECT_TRUE(d.tapering_resat);
    EXPECT_EQ(d.z_drawing_mask, 0xF0);
    EXPECT_EQ(d.rank1_animator, 10);
    EXPECT_EQ(d.rank2_animator, 11);
    EXPECT_EQ(d.contact_angle, 45.0f);
    EXPECT_EQ(d.clone_type, 4);
    EXPECT_EQ(d.bleed_animator, 2);
    EXPECT_EQ(d.clone_flags, 5);
    EXPECT_EQ(d.resat_animator, 3);
    EXPECT_EQ(d.bristle_scale, 1.75f);
    EXPECT_EQ(d.turn, 0.35f);
    EXPECT_EQ(d.resat_taper_dist, 250.0f);
    EXPECT_EQ(d.depth_animator, 4);
    EXPECT_EQ(d.rank3_animator, 5);
    EXPECT_EQ(d.stroke_type, 2);
    EXPECT_EQ(d.h_jitter, 0.25f);
    EXPECT_EQ(d.s_jitter, 0.5f);
    EXPECT_EQ(d.v_jitter, -1.0f);
    EXPECT_EQ(std::memcmp(d.pf_identifier, pf, 5), 0);
    EXPECT_EQ(std::memcmp(d.identifier, id, 4), 0);
    EXPECT_EQ(d.pf_res_type, 0x41424344u);
    EXPECT_EQ(d.res_type, 0x5758595Au);
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ(d.pf_private_data[i], i + 1) << i;
        EXPECT_EQ(d.private_data[i], 0x80 + i) << i;
    }
    EXPECT_EQ(std::memcmp(d.private_data + 32, before.private_data + 32, sizeof d.private_data - 32), 0)
        << "the rest of the block is left as it was";
    EXPECT_EQ(d.plow, 0.5f);
    EXPECT_EQ(d.pen_control_flags, 0x0100);
    EXPECT_EQ(d.variant_name[0], 1);
    EXPECT_EQ(d.variant_name[1], 'V');
}

TEST(LegacyRecord, RevisionFourChoosesStrokeAndDabTypesFromItsFlags)
{
    struct Case
    {
        int16_t dabFlags, behaviour;
        uint8_t jitterStrokes;
        int16_t stroke;
        int32_t dab;
    };
    const Case cases[] = {
        {0x10, 0x2, 1, 3, 0}, {0x0, 0x2, 1, 2, 0}, {0x0, 0x0, 1, 1, 0}, {0x0, 0x0, 0, 0, 0},
        {0x1, 0x0, 0, 0, 1},  {0x8, 0x0, 0, 0, 2}, {0x4, 0x0, 0, 0, 3}, {0xD, 0x0, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.dabFlags << " / " << c.behaviour << " / " << int(c.jitterStrokes));
        Record r(4);
        r.S16(0, c.dabFlags);
        r.S16(118, c.behaviour);
        r.bytes[170] = c.jitterStrokes;
        r.bytes[206] = 3; // clone type, reset
        BrushDefinition d = r.Open();
        EXPECT_EQ(d.stroke_type, c.stroke);
        EXPECT_EQ(d.dab_type, c.dab);
        EXPECT_EQ(d.clone_type, 0);
        EXPECT_EQ(d.behavior_flags, c.behaviour & 0x37);
        EXPECT_EQ(d.version_number, 6.0f);
    }
    Record r(4);
    r.S16(118, -1);
    r.bytes[200] = 0xF;
    EXPECT_EQ(r.Open().behavior_flags, 0x37) << "only the bits 0x37 survive";
}

TEST(LegacyRecord, RevisionSevenSpreadsItsDirectionAndNineTakesTheNewerDefaults)
{
    Record seven(7);
    seven.Float(110, 0.75f);
    BrushDefinition d = seven.Open();
    for (float v :
         {d.direction_angle, d.direction_bleed, d.direction_color, d.direction_depth, d.direction_feature,
          d.direction_flow, d.direction_grain, d.direction_jitter, d.direction_opacity, d.direction_rank,
          d.direction_resaturation, d.direction_size, d.direction_volume})
        EXPECT_EQ(v, 0.75f);
    EXPECT_TRUE(d.delayed_diffuse);
    EXPECT_EQ(d.oil_load, 0.35f);
    EXPECT_EQ(d.oil_profile, 8);

    Record nine(9);
    nine.Float(110, 0.75f);
    BrushDefinition before;
    before.direction_size = 2;
    before.oil_load = 3;
    d = before;
    ASSERT_TRUE(open_resource(d, nine.bytes.data(), nine.bytes.size(), nullptr));
    EXPECT_EQ(d.direction_size, 2.0f) << "a direction of its own from revision 8";
    EXPECT_EQ(d.oil_load, 3.0f) << "no digital-oil defaults from revision 9";
    EXPECT_EQ(d.dm_fanness, 0.1f);
    EXPECT_EQ(d.dm_length, 3.0f);
    EXPECT_EQ(d.min_x_squeeze, 1.0f);
    EXPECT_EQ(d.max_y_squeeze, 1.0f);
    EXPECT_EQ(d.squeeze_log, 2.0f);
    EXPECT_EQ(d.velocity_bias, 1.0f);
    EXPECT_EQ(d.brush_tracking_vpower, 1.39f);
    EXPECT_EQ(d.brush_tracking_ppower, 2.23f);
    EXPECT_EQ(d.pigment_weight, 0.95f);
    EXPECT_EQ(d.blend_rate, 0.75f);
    EXPECT_EQ(d.animation_step, 3.0f);
    EXPECT_FALSE(d.use_multicore);
    EXPECT_TRUE(d.use_feature_scaling);
    EXPECT_TRUE(d.ignore_color_set_variability);
}
} // namespace

namespace
{
std::vector<std::string> gRenumbered;
bool RenumberTo120(const unsigned char* identifier, BrushDefinition& d)
{
    gRenumbered.emplace_back(reinterpret_cast<const char*>(identifier + 1), identifier[0]);
    d.pen_type = 120;
    return true;
}
} // namespace

// A plug-in brush is renumbered by its identifier before the upgrade, only
// when the record says it uses one.
TEST(LegacyRecord, PluginBrushesAreRenumberedByIdentifier)
{
    struct Case
    {
        int16_t flags;
        const char* identifier; // Pascal string
        bool renumbered;
    };
    const Case cases[] = {
        {0x100, "\005Brush", true},
        {0x300, "\005Brush", true},
        {0x200, "\005Brush", false}, // the floater's bit only
        {0x100, "", false},          // no identifier
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        gRenumbered.clear();
        Record r(9);
        r.S16(116, 101);
        r.S16(450, c.flags);
        std::memcpy(r.bytes.data() + 322, c.identifier, std::strlen(c.identifier));
        BrushDefinition d;
        ASSERT_TRUE(open_resource(d, r.bytes.data(), r.bytes.size(), nullptr, RenumberTo120));
        EXPECT_EQ(d.pen_type, c.renumbered ? 120 : 101);
        if (c.renumbered)
            EXPECT_EQ(gRenumbered, std::vector<std::string>{"Brush"});
        else
            EXPECT_TRUE(gRenumbered.empty());
    }
    // An identifier longer than its field is cut to 31 bytes.
    gRenumbered.clear();
    Record r(9);
    r.S16(450, 0x100);
    r.bytes[322] = 200;
    std::memset(r.bytes.data() + 323, 'x', 31);
    BrushDefinition d;
    ASSERT_TRUE(open_resource(d, r.bytes.data(), r.bytes.size(), nullptr, RenumberTo120));
    ASSERT_EQ(gRenumbered.size(), 1u);
    EXPECT_EQ(gRenumbered[0], std::string(31, 'x'));
}

// Float rows that hold no number are outside their ranges.
TEST(LegacyRecord, DepthSettingsThatAreNoNumberAreReset)
{
    for (int at : {162, 166, 426})
    {
        SCOPED_TRACE(at);
        Record r(9);
        r.S32(at, 0x7FC00000); // a quiet NaN
        BrushDefinition d = r.Open();
        EXPECT_EQ(d.smoothing, 1.0f);
        EXPECT_EQ(d.depth, 1.0f);
        EXPECT_EQ(d.plow, 1.0f);
    }
}
