#include "BrushModule.h"

#include "DataBinding/DataSource.h"

#include <cstdio>
#include <cstring>

using Halvane::Tavrin::DataBinding::DataSource;
using Halvane::Tavrin::DataBinding::IDataListener;
using Halvane::Tavrin::DataBinding::IDataSource;

BrushDefinition bdef;

namespace
{
// Copies a switch's value into its field of bdef whenever the switch changes.
class BdefSwitchListener : public IDataListener
{
public:
    BdefSwitchListener(DataSource<bool>& source, bool BrushDefinition::*field)
        : mSource(source), mField(field)
    {
        setDataSource(nullptr);
        source.registerForChangeNotifications(this, true);
    }
    ~BdefSwitchListener() override
    {
        if (getDataSource())
            mSource.unregisterForChangeNotifications(this);
    }
    void onSourceChanged(const IDataSource*) override { bdef.*mField = mSource.getValue(); }

private:
    DataSource<bool>& mSource;
    bool BrushDefinition::*mField;
};
} // namespace

DataSource<bool> sBrushMultiCore("brush-use-multicore", false, false);
class Absolutely_Random_ClassName_750sBrushMultiCore : public BdefSwitchListener
{
public:
    Absolutely_Random_ClassName_750sBrushMultiCore()
        : BdefSwitchListener(sBrushMultiCore, &BrushDefinition::use_multicore)
    {
    }
};
static Absolutely_Random_ClassName_750sBrushMultiCore Absolutely_Random_Name_750sBrushMultiCore;

DataSource<bool> g_UsesFeatureScaling("uses-feature-scaling", false, false);

DataSource<bool> g_bdef_ScaleFeatureToSize("bdef-scale-feature-to-size", true, false);
class Absolutely_Random_ClassName_757g_bdef_ScaleFeatureToSize : public BdefSwitchListener
{
public:
    Absolutely_Random_ClassName_757g_bdef_ScaleFeatureToSize()
        : BdefSwitchListener(g_bdef_ScaleFeatureToSize, &BrushDefinition::use_feature_scaling)
    {
    }
};
static Absolutely_Random_ClassName_757g_bdef_ScaleFeatureToSize
    Absolutely_Random_Name_757g_bdef_ScaleFeatureToSize;
uint8_t layer_needs_gel = 0;
uint8_t layer_needs_lerp = 0;

float get_brush_area(const BrushDefinition& d)
{
    double r = d.radius;
    switch (d.profile)
    {
    case 1:
        r *= 0.25;
        break;
    case 2:
    case 3:
        r *= 0.5;
        break;
    case 4:
        r *= 0.75;
        break;
    default:
        break;
    }
    return float(3.141592653589793 * double(float(r)) * double(float(r)) * double(d.thinness));
}

float get_brush_area()
{
    return get_brush_area(bdef);
}

int16_t get_brush_profile()
{
    return int16_t(uint16_t(uint32_t(bdef.profile)));
}

int32_t get_brush_control_flags()
{
    return bdef.brush_control_flags;
}

void set_brush_control_flags(int32_t flags)
{
    bdef.brush_control_flags = flags;
}

int32_t get_brush_size_flags()
{
    return bdef.brush_control_flags2;
}

void set_brush_size_flags(int32_t flags)
{
    bdef.brush_control_flags2 = flags;
}

void int_report_proc(int value, unsigned char* text, bool)
{
    // Nearest integer of the 16.16 value, halves upward; in 64 bits so that
    // values near the top do not overflow.
    int64_t rounded = (int64_t(value) + 0x8000) >> 16;
    char digits[32];
    int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(rounded));
    if (n > 255)
        n = 255;
    text[0] = static_cast<unsigned char>(n);
    std::memcpy(text + 1, digits, size_t(n));
}

namespace
{
bool SubtractiveMethod(int m)
{
    return m == 3 || m == 6 || m == 9 || m == 10 || (m >= 19 && m <= 24) || (m >= 41 && m <= 45);
}
} // namespace

bool brush_is_subtractive(const BrushDefinition& d)
{
    if (d.stroke_type == kStrokeImageHose)
        return false;
    if (!(d.dab_type < 5 || d.dab_type == 27 || (d.dab_type == 13 && d.brush_source == 5)))
        return false;
    return SubtractiveMethod(d.pen_type);
}

bool brush_is_subtractive()
{
    return brush_is_subtractive(bdef);
}

void setup_brush_buildup_cover_flags(const BrushDefinition& d)
{
    // Rendered dabs take the method here unless they paint pattern opacity.
    if (d.stroke_type == kStrokeImageHose ||
        !(d.dab_type < 5 || d.dab_type == 27 || (d.dab_type == 13 && d.brush_source != 5)))
    {
        layer_needs_gel = 0;
        layer_needs_lerp = 1;
        return;
    }
    int m = d.pen_type;
    if (m == 3 || m == 6 || m == 9 || m == 10 || (m >= 19 && m <= 29) || (m >= 41 && m <= 45))
    {
        layer_needs_gel = 1;
        layer_needs_lerp = 0;
    }
    else if (m == 2 || m == 4 || m == 5 || m == 7 || m == 8 || m == 11 || m == 12 || m == 14)
    {
        layer_needs_gel = 0;
        layer_needs_lerp = 1;
    }
    else
    {
        layer_needs_gel = 0;
        layer_needs_lerp = 0;
    }
}

void setup_brush_buildup_cover_flags()
{
    setup_brush_buildup_cover_flags(bdef);
}
