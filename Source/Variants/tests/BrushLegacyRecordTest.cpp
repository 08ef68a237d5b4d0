// Legacy variant records: the conversion of the packed record and the
// upgrade by revision.
#include "Source/Variants/BrushLegacyRecord.h"

#include <gtest/gtest.h>

#include <cstring>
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
} // namespace
