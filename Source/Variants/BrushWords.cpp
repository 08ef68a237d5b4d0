// The words of the enumerated fields and of the flag words of a variant.
#include "BrushDefinition.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace
{
const char* const kDabTypes[] = {"Circular",
                                 "SinglePixel",
                                 "StaticBristle",
                                 "Captured",
                                 "Eraser",
                                 "CamelHair",
                                 "Flat",
                                 "PaletteKnife",
                                 "BristleSpray",
                                 "Airbrush",
                                 "PixelAirbrush",
                                 "LineAirbrush",
                                 "Projection",
                                 "Rendered",
                                 "LiquidInkCamelHair",
                                 "LiquidInkFlat",
                                 "LiquidInkPaletteKnife",
                                 "LiquidInkBristleSpray",
                                 "LiquidInkAirbrush",
                                 "WaterColorCamelHair",
                                 "WaterColorFlat",
                                 "WaterColorPaletteKnife",
                                 "WaterColorBristleSpray",
                                 "WaterColorAirbrush",
                                 "BlendCamelHair",
                                 "BlendFlat",
                                 "DigitalOilTool",
                                 "ComputedElliptic"};
// Index 0 is method 1; method 5 has no word of its own.
const char* const kMethods[] = {"FlatOverwrite",
                                "Opacity",
                                "Subtractive",
                                "GrainFlatOpacity",
                                nullptr,
                                "GrainPenSubtractive",
                                "GrainThresholdOverwrite",
                                "GrainBandpassOpacity",
                                "GrainBandpassSubtractive",
                                "BandpassSubtractive",
                                "CloneOpacity",
                                "GrainCloneOpacity",
                                "CloneFlatOverwrite",
                                "GrainCloneBandpassOpacity",
                                "Eraser",
                                "MaskColorize",
                                "Drop",
                                "CloneDrop",
                                "RemoveDensity",
                                "IncreaseDensity",
                                "GrainThresholdSubtractive",
                                "GrainWetSubtractive",
                                "WetRemoveDensity",
                                "WetDiffuseSubtractive",
                                "WetLBMBuildup",
                                "WetLBMCover",
                                "WetLBMReplace",
                                "WetLBMAddDriedBuildup",
                                "WetLBMAddDriedCover",
                                "WetLBMOil",
                                "GrainDrop",
                                "HardDrop",
                                "HardGrainDrop",
                                "Frisket",
                                "FlatFrisket",
                                "GrainBandpassOpacityMask",
                                "GrainThresholdOverwriteMask",
                                "GrainPenOpacityMask",
                                "Linoleum",
                                "GrainColorize",
                                "GrainDigitalWetSubtractive",
                                "DigitalWetRemoveDensity",
                                "DigitalWetDiffuseSubtractive",
                                "GrainMarkerSubtractive",
                                "GrainMarkerOpacity"};
const char* const kStrokeTypes[] = {"Single", "Multi", "Rake", "ImageHose"};
const char* const kBrushSources[] = {"Color",   "Gradient",        "GradientRepeat",
                                     "Pattern", "PatternWithMask", "PatternOpacity"};
// Index 0 is type 1.
const char* const kLiquidInkTypes[] = {
    "InkPlusColor",    "InkOnly", "ColorOnly", "SoftenInkPlusColor",     "SoftenInkOnly",
    "SoftenColorOnly", "Resist",  "Erase",     "PresoftenedInkPlusColor"};
const char* const kColorVariability[] = {"HSV", "RGB", "Gradient", "ColorSet"};
const char* const kZDrawingTypes[] = {"Default",        "Pen",       "PenLimit", "PenGrain",
                                      "PenOriginalLum", "PenWeaving"};
// Index 0 is profile 1.
const char* const kProfiles[] = {"Cusp",      "Cubic",  "Linear",    "Rounded",     "WaterColor",
                                 "Trapezoid", "Pencil", "SoftRound", "PointedRake", "FlatRake",
                                 "Flat",      "Chisel", "Wedge"};
// Index 0 is animator 1.
const char* const kAnimators[] = {"None",    "Velocity", "Angle", "Pressure", "Wheel",     "Tilt",
                                  "Bearing", "Rotation", "Clone", "Random",   "Sequential"};
const char* const kCloneTypes[] = {
    "NoOffsetClone0",     "NormalClone1",           "RotateScaleClone2", "ScaleClone2",      "RotateClone2",
    "RotateMirrorClone2", "RotateScaleShearClone3", "BilinearClone4",    "PerspectiveClone4"};

template <size_t N>
char* Word(const char* const (&table)[N], long code, long first, const char* otherwise, char* buffer)
{
    long i = code - first;
    const char* w = (i >= 0 && i < long(N) && table[i]) ? table[i] : otherwise;
    std::snprintf(buffer, 32, "%s", w);
    return buffer;
}

// Tries the codes lo..hi in order through the writer; the first whose word
// equals the text.
template <typename Format> bool Lookup(Format format, long lo, long hi, const char* text, long& code)
{
    char word[32];
    for (long c = lo; c <= hi; ++c)
        if (std::strcmp(format(c, word), text) == 0)
        {
            code = c;
            return true;
        }
    return false;
}

// "Plugin-" and decimal digits: 1 a bad character, 2 out of 0-100, 3 no
// prefix, 0 read.
int PluginNumber(const char* text, long& value)
{
    static const char kPrefix[] = "Plugin-";
    if (std::strncmp(text, kPrefix, sizeof kPrefix - 1) != 0)
        return 3;
    value = 0;
    for (const char* p = text + sizeof kPrefix - 1; *p; ++p)
    {
        if (*p < '0' || *p > '9')
            return 1;
        if (value <= 100)
            value = value * 10 + (*p - '0');
    }
    return value > 100 ? 2 : 0;
}
} // namespace

char* BrushDefinition::format_dab_type(int32_t code, char* buffer)
{
    return Word(kDabTypes, code, 0, "", buffer);
}

bool BrushDefinition::string_to_dab_type(int32_t& field, const char* text)
{
    long code;
    if (Lookup([](long c, char* b) { return format_dab_type(int32_t(c), b); }, 0, 27, text, code))
    {
        field = int32_t(code);
        return true;
    }
    if (*text == 0)
    {
        field = kDabBlendCamelHair;
        return true;
    }
    error(17);
    return false;
}

char* BrushDefinition::format_pen_type(int16_t code, char* buffer)
{
    if (code >= 1 && code <= 45 && kMethods[code - 1])
        std::snprintf(buffer, 32, "%s", kMethods[code - 1]);
    else
        std::snprintf(buffer, 32, "Plugin-%d", code - 100);
    return buffer;
}

bool BrushDefinition::string_to_pen_type(int16_t& field, const char* text)
{
    long code;
    if (Lookup([](long c, char* b) { return format_pen_type(int16_t(c), b); }, 1, 45, text, code))
    {
        field = int16_t(code);
        return true;
    }
    static const int kErrors[] = {0, 24, 25, 26};
    int r = PluginNumber(text, code);
    if (r)
    {
        error(kErrors[r]);
        return false;
    }
    field = int16_t(code + 100);
    return true;
}

char* BrushDefinition::format_stroke_type(int16_t code, char* buffer)
{
    if (code >= 0 && code <= 3)
        std::snprintf(buffer, 32, "%s", kStrokeTypes[code]);
    else
        std::snprintf(buffer, 32, "Plugin-%d", code - 10);
    return buffer;
}

bool BrushDefinition::string_to_stroke_type(int16_t& field, const char* text)
{
    long code;
    if (Lookup([](long c, char* b) { return format_stroke_type(int16_t(c), b); }, 0, 3, text, code))
    {
        field = int16_t(code);
        return true;
    }
    static const int kErrors[] = {0, 21, 22, 23};
    int r = PluginNumber(text, code);
    if (r)
    {
        error(kErrors[r]);
        return false;
    }
    field = int16_t(code + 10);
    return true;
}

#define TAVRIN_SIMPLE_VOCABULARY(Name, Type, Table, First, Otherwise, Error)                                 \
    char* BrushDefinition::format_##Name(Type code, char* buffer)                                            \
    {                                                                                                        \
        return Word(Table, code, First, Otherwise, buffer);                                                  \
    }                                                                                                        \
    bool BrushDefinition::string_to_##Name(Type& field, const char* text)                                    \
    {                                                                                                        \
        long code;                                                                                           \
        if (Lookup([](long c, char* b) { return format_##Name(Type(c), b); }, First,                         \
                   First + long(sizeof Table / sizeof Table[0]) - 1, text, code))                            \
        {                                                                                                    \
            field = Type(code);                                                                              \
            return true;                                                                                     \
        }                                                                                                    \
        error(Error);                                                                                        \
        return false;                                                                                        \
    }

TAVRIN_SIMPLE_VOCABULARY(brush_source, int16_t, kBrushSources, 0, "", 20)
TAVRIN_SIMPLE_VOCABULARY(liquid_ink_type, int16_t, kLiquidInkTypes, 1, "InkPlusColor", 27)
TAVRIN_SIMPLE_VOCABULARY(color_variability_type, int16_t, kColorVariability, 0, "", 36)
TAVRIN_SIMPLE_VOCABULARY(z_drawing_type, int16_t, kZDrawingTypes, 0, "", 33)
TAVRIN_SIMPLE_VOCABULARY(profile, int32_t, kProfiles, 1, "", 32)
TAVRIN_SIMPLE_VOCABULARY(animator, int8_t, kAnimators, 1, "None", 37)
TAVRIN_SIMPLE_VOCABULARY(clone_type, uint8_t, kCloneTypes, 0, "", 38)
#undef TAVRIN_SIMPLE_VOCABULARY

char* BrushDefinition::format_res_type(uint32_t code, char* buffer)
{
    char* out = buffer;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        unsigned char c = (code >> shift) & 0xFF;
        if (c < 0x20 || c > 0x7E)
            c = ' ';
        if (c == '"' || c == '\'' || c == '\\')
            *out++ = '\\';
        *out++ = char(c);
    }
    *out = 0;
    return buffer;
}

bool BrushDefinition::string_to_res_type(uint32_t& field, const char* text)
{
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i)
    {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c > 0x7E)
        {
            error(43);
            return false;
        }
        code = (code << 8) | c;
    }
    if (text[4] != 0)
    {
        error(44);
        return false;
    }
    field = code;
    return true;
}

char* BrushDefinition::format_hex_data(const unsigned char* bytes, int count, char* buffer)
{
    static const char kDigits[] = "0123456789ABCDEF";
    char* out = buffer;
    for (int i = 0; i < count; ++i)
    {
        *out++ = kDigits[bytes[i] >> 4];
        *out++ = kDigits[bytes[i] & 15];
    }
    *out = 0;
    return buffer;
}

bool BrushDefinition::string_to_hex_data(unsigned char* bytes, int count, const char* text)
{
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    const char* p = text;
    for (int i = 0; i < count; ++i)
    {
        int hi = *p ? digit(p[0]) : -1;
        int lo = hi >= 0 && p[1] ? digit(p[1]) : -1;
        if (hi < 0 || lo < 0)
        {
            error(41);
            return false;
        }
        bytes[i] = static_cast<unsigned char>(hi * 16 + lo);
        p += 2;
    }
    if (*p)
    {
        error(42);
        return false;
    }
    return true;
}

bool getid(const char*& cursor, char* buffer)
{
    auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
    if (!wordChar(*cursor))
        return false;
    int n = 0;
    while (wordChar(*cursor))
    {
        if (n < 63)
            buffer[n++] = *cursor;
        ++cursor;
    }
    buffer[n] = 0;
    return true;
}

void test_append_mask(char* text, int32_t value, int32_t mask, const char* word)
{
    if ((value & mask) == 0)
        return;
    if (*text)
        std::strcat(text, "|");
    std::strcat(text, word);
}

namespace
{
struct FlagWord
{
    int bit;
    const char* word;
};

const FlagWord kBrushControlFlags[] = {{31, "SpacingSize"},
                                       {30, "MinSpacing"},
                                       {29, "BristlesNo"},
                                       {28, "DabLocPlacement"},
                                       {27, "CloneLocVar"},
                                       {26, "CloneLocTime"},
                                       {25, "RandBrushGrain"},
                                       {24, "RandCloneSrc"},
                                       {23, "BristleThickness"},
                                       {22, "BristleClumpiness"},
                                       {21, "BristleHairScale"},
                                       {20, "BristleScaleSize"},
                                       {19, "RakeContactAngle"},
                                       {18, "RakeBrushScale"},
                                       {17, "RakeTurnAmount"},
                                       {16, "RakeSpreadBristle"},
                                       {15, "RakeSoftenBrEdge"},
                                       {14, "Resaturation"},
                                       {13, "Bleed"},
                                       {12, "Dryout"},
                                       {11, "Diffusion"},
                                       {10, "WetFringe"},
                                       {9, "HCVar"},
                                       {8, "SCVar"},
                                       {7, "VCVar"},
                                       {6, "UseCloneColor"},
                                       {5, "NozzleScale"},
                                       {4, "UseBrushGrid"},
                                       {3, "AddToMask"},
                                       {2, "CloneType"},
                                       {1, "UseCloneSel"},
                                       {0, "CopyCloneSel"}};
const FlagWord kBrushControlFlags2[] = {{31, "Size"},
                                        {30, "PlusMinusSize"},
                                        {29, "SizeStep"},
                                        {28, "Squeeze"},
                                        {27, "Angle"},
                                        {26, "AngRng"},
                                        {25, "AngStep"},
                                        {24, "4PointCloning"},
                                        {23, "BrushLoading"},
                                        {22, "Damping"},
                                        {21, "ContinuousTimeDeposition"},
                                        {20, "Source"},
                                        {19, "MinSize"},
                                        {18, "Feature"},
                                        {17, "ImpastoDrawTo"},
                                        {16, "ImpastoDrawMethod"},
                                        {15, "ImpastoInvert"},
                                        {14, "ImpastoNegativeDepth"},
                                        {13, "ImpastoDepth"},
                                        {12, "ImpastoSmoothing"},
                                        {11, "ImpastoPlow"},
                                        {10, "AirbrushSpread"},
                                        {9, "AitbrushFlow"},
                                        {8, "AirbrushMinFlow"}};
const FlagWord kCloneFlags[] = {
    {0, "CloneObeySourceSelection"}, {1, "CloneCopySourceSelection"}, {2, "Clone4PtTiling"}};
const FlagWord kZDrawingMask[] = {{3, "Subtract"}, {2, "Invert"}, {1, "DrawDepth"}, {0, "DrawColor"}};
const FlagWord kPenControlFlags[] = {
    {9, "PluginFloater"}, {8, "PluginBrush"}, {1, "SaveColors"}, {0, "CurrentVariant"}};
const FlagWord kBehaviorFlags[] = {{0, "Grain"},
                                   {1, "BristleModel"},
                                   {2, "RandomGrainLookup"},
                                   {3, "SizeInvert"},
                                   {4, "RandomCloneLookup"},
                                   {5, "FullEdge"},
                                   {21, "MultiColorBrush"},
                                   {6, "TwoDimensionalWell"},
                                   {7, "JitterInvert"},
                                   {8, "OpacityInvert"},
                                   {9, "GrainInvert"},
                                   {10, "ColorInvert"},
                                   {11, "AngleInvert"},
                                   {12, "ResaturationInvert"},
                                   {13, "BleedInvert"},
                                   {14, "FeatureSizeInvert"},
                                   {15, "FlowInvert"},
                                   {16, "DepthInvert"},
                                   {17, "Rank1Invert"},
                                   {18, "Rank2Invert"},
                                   {19, "Rank3Invert"},
                                   {22, "DeformableBrush"}};
const FlagWord kDabFlags[] = {{0, "SinglePixel"},
                              {1, "NewFormat"},
                              {2, "PenPicture"},
                              {3, "PenSpeckle"},
                              {4, "PenStructuredClone"},
                              {5, "SaveRestoreDamping"},
                              {6, "SaveRestoreMouseParams"}};

template <size_t N> char* FormatFlags(const FlagWord (&table)[N], uint32_t value, char* buffer)
{
    buffer[0] = 0;
    for (const FlagWord& f : table)
        test_append_mask(buffer, int32_t(value), int32_t(uint32_t(1) << f.bit), f.word);
    return buffer;
}

// Parses a word list into bits of a set `width` bits wide; errors through
// the record. Words are looked up by formatting each single bit.
template <size_t N>
bool ParseFlags(const FlagWord (&table)[N], int width, uint32_t& bits, const char* text, BrushDefinition& d,
                int unknownWord, int unreadable)
{
    bits = 0;
    const char* p = text;
    char word[64];
    char scratch[402];
    if (getid(p, word))
    {
        for (;;)
        {
            bool found = false;
            for (int i = 0; i < width && !found; ++i)
                if (std::strcmp(FormatFlags(table, uint32_t(1) << i, scratch), word) == 0)
                {
                    bits |= uint32_t(1) << i;
                    found = true;
                }
            if (!found)
                d.error(unknownWord);
            if (*p != '|')
                break;
            ++p;
            if (!getid(p, word))
                break;
        }
    }
    if (*p == 0)
        return true;
    d.error(unreadable);
    return false;
}
} // namespace

#define TAVRIN_FLAG_WORDS(Name, Type, Table, Width, Unknown, Unreadable)                                     \
    char* BrushDefinition::format_##Name(Type value, char* buffer)                                           \
    {                                                                                                        \
        return FormatFlags(Table, uint32_t(value) & (Width == 32 ? 0xFFFFFFFFu : ((1u << Width) - 1)),       \
                           buffer);                                                                          \
    }                                                                                                        \
    bool BrushDefinition::string_to_##Name(Type& field, const char* text)                                    \
    {                                                                                                        \
        uint32_t bits = 0;                                                                                   \
        bool ok = ParseFlags(Table, Width, bits, text, *this, Unknown, Unreadable);                          \
        field = Type(bits);                                                                                  \
        return ok;                                                                                           \
    }

TAVRIN_FLAG_WORDS(brush_control_flags, int32_t, kBrushControlFlags, 32, 45, 46)
TAVRIN_FLAG_WORDS(brush_control_flags2, int32_t, kBrushControlFlags2, 32, 47, 48)
TAVRIN_FLAG_WORDS(clone_flags, uint8_t, kCloneFlags, 8, 39, 40)
TAVRIN_FLAG_WORDS(z_drawing_mask, int16_t, kZDrawingMask, 16, 34, 35)
TAVRIN_FLAG_WORDS(pen_control_flags, int32_t, kPenControlFlags, 32, 30, 31)
TAVRIN_FLAG_WORDS(behavior_flags, int32_t, kBehaviorFlags, 32, 28, 29)
TAVRIN_FLAG_WORDS(dab_flags, int32_t, kDabFlags, 32, 18, 19)
#undef TAVRIN_FLAG_WORDS
