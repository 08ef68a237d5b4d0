#include "Source/Variants/BrushDefinition.h"
#include "Source/Variants/BrushModule.h"
#include "Source/Variants/BrushRadiusGrid.h"
#include "VariantFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
std::string Write(BrushDefinition d, bool omit = false, bool stamp = true)
{
    std::ostringstream out;
    d.save_to_XML(out, omit, stamp);
    return out.str();
}

bool Read(BrushDefinition& d, const std::string& text)
{
    std::istringstream in(text);
    return d.open_from_XML(in, L"fixture");
}

// The document with one attribute line's value replaced, or the line
// removed when value is null.
std::string WithAttribute(const std::string& doc, const std::string& name, const char* value)
{
    std::string key = "\t\t" + name + "=\"";
    size_t at = doc.find(key);
    EXPECT_NE(at, std::string::npos) << name;
    if (at == std::string::npos)
        return doc;
    size_t end = doc.find('\n', at);
    std::string line = doc.substr(at, end - at);
    bool last = line.back() == '>';
    if (!value)
    {
        if (last)
        {
            // Close the start tag on the previous line instead.
            std::string before = doc.substr(0, at - 1) + ">\n";
            return before + doc.substr(end + 1);
        }
        return doc.substr(0, at) + doc.substr(end + 1);
    }
    return doc.substr(0, at) + key + value + (last ? "\">" : "\"") + doc.substr(end);
}

int ReadError(const std::string& doc, bool* result = nullptr)
{
    BrushDefinition d;
    bool ok = Read(d, doc);
    if (result)
        *result = ok;
    return d.error_code;
}
} // namespace

TEST(BrushDefinitionXML, FormatFloat)
{
    struct Case
    {
        float v;
        const char* format;
        const char* text;
    };
    const Case cases[] = {{0.25f, "%5.3f", "0.25"}, {1.0f, "%5.3f", "1.0"},    {10.0f, "%5.2f", "10.0"},
                          {0.0f, "%5.3f", "0.0"},   {12.5f, "%6.1f", "12.5"},  {100.0f, "%5.1f", "100.0"},
                          {-0.5f, "%5.3f", "-0.5"}, {0.005f, "%6.3f", "0.005"}};
    char buffer[64];
    for (const Case& c : cases)
        EXPECT_STREQ(format_float(c.v, c.format, buffer), c.text) << c.v;
}

TEST(BrushDefinitionXML, NumberGrammar)
{
    struct Case
    {
        const char* text;
        float value;
        int error;
    };
    const Case cases[] = {
        {"1E2", 0.01f, -1},    {"1e-2", 0.01f, -1}, {"-.5", -0.5f, -1}, {"5.", 5, -1},
        {"12.25", 12.25f, -1}, {".", 0, 51},        {"1e40", 0, 50},    {"1e", 0, 51},
        {"e1", 0, 51},         {"--1", 0, 51},      {"1-", 0, 51},      {"1.2.3", 0, 51},
        {"1e2e3", 0, 51},      {"", 0, 51},         {" 1", 0, 51},      {"1e99999999999999999999999", 0, 50}};
    for (const Case& c : cases)
    {
        BrushDefinition d;
        float v = 9;
        bool ok = d.string_to_float(v, c.text, false);
        EXPECT_EQ(ok, c.error == -1) << c.text;
        EXPECT_EQ(d.error_code, c.error) << c.text;
        if (ok)
        {
            EXPECT_FLOAT_EQ(v, c.value) << c.text;
        }
    }
    BrushDefinition d;
    float a = 0;
    EXPECT_TRUE(d.string_to_float(a, "90", true));
    EXPECT_FLOAT_EQ(a, 90 * 0.017453292f);

    // A text that fails leaves the field at 0 or at the digits read before
    // the fault, never at what it held.
    const Case partial[] = {{"12x", 12, 51},     {"1.5.3", 1.5f, 51}, {"x", 0, 51},
                            {"3e", 3, 51},       {"7e1e1", 7, 51},    {"25e36", 25, 50},
                            {"0.25-", 0.25f, 51}};
    for (const Case& c : partial)
    {
        BrushDefinition e;
        float v = 9;
        EXPECT_FALSE(e.string_to_float(v, c.text, false)) << c.text;
        EXPECT_EQ(e.error_code, c.error) << c.text;
        EXPECT_FLOAT_EQ(v, c.value) << c.text;
    }
}

TEST(BrushDefinitionXML, IntegerAndColourGrammars)
{
    struct Case
    {
        const char* text;
        int value;
        int error;
    };
    // The long run of digits must not overflow while it accumulates.
    const Case shorts[] = {{"32767", 32767, -1}, {"-32768", -32768, -1},
                           {"0", 0, -1},         {"32768", 7, 52},
                           {"-32769", 7, 52},    {"99999999999999999999999999", 7, 52},
                           {"-", 7, 53},         {"", 7, 53},
                           {"1-", 7, 53},        {"+1", 7, 53},
                           {"1 ", 7, 53}};
    for (const Case& c : shorts)
    {
        BrushDefinition d;
        int16_t v = 7;
        EXPECT_EQ(d.string_to_short(v, c.text), c.error == -1) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(d.error_code, c.error) << c.text;
    }
    const Case colours[] = {{"(255,0,128)", 0xFF0080, -1},
                            {"(256,0,0)", 0, 49},
                            {"( 1,2,3)", 0, 49},
                            {"(1,2,3) ", 0, 49},
                            {"(1,2)", 0, 49},
                            {"(1,2,3", 0, 49},
                            {"(99999999999999999999,0,0)", 0, 49}};
    for (const Case& c : colours)
    {
        BrushDefinition d;
        uint32_t v = 5;
        EXPECT_EQ(d.string_to_color(v, c.text), c.error == -1) << c.text;
        EXPECT_EQ(v, uint32_t(c.value)) << c.text;
        EXPECT_EQ(d.error_code, c.error) << c.text;
    }
}

TEST(BrushDefinitionXML, RoundTrip)
{
    BrushDefinition full = FullVariant();
    std::string doc = Write(full);
    BrushDefinition back;
    ASSERT_TRUE(Read(back, doc)) << back.error_code;
    EXPECT_EQ(back.error_code, -1);
    EXPECT_FALSE(back != full);
    EXPECT_EQ(back.parser, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.variant_name + 1), back.variant_name[0]),
              "Wet & Dry <\"1\">");
    EXPECT_NE(doc.find("variant-name=\"Wet &amp; Dry &lt;&quot;1&quot;>\""), std::string::npos);
    EXPECT_EQ(back.clone_jitter_time_threshold, -7);
    // And the second writing is the same text.
    EXPECT_EQ(Write(back), doc);
}

// Names are bytes (a legacy record's or a script's); whatever they hold, the
// written file reads back, keeping every byte XML can carry.
TEST(BrushDefinitionXML, AnyNameBytesWriteAFileThatReadsBack)
{
    struct Case
    {
        const char* what;
        std::string name;
        const char* readBack; // null: only that it reads
    } cases[] = {
        {"markup", "a&b<c>\"d'", "a&b<c>\"d'"},
        {"control bytes",
         std::string("a\x01"
                     "b\x1F"
                     "c\x7F",
                     6),
         "a?b?c\x7F"},
        {"a zero byte", std::string("a\0b", 3), "a?b"},
        {"white space", "a\tb\nc\rd", "a\tb\nc\rd"},
        {"high bytes", "\x80\xE9\xFF", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BrushDefinition d = FullVariant();
        d.variant_name[0] = uint8_t(c.name.size());
        std::memcpy(d.variant_name + 1, c.name.data(), c.name.size());
        BrushDefinition back;
        ASSERT_TRUE(Read(back, Write(d))) << back.error_code;
        if (c.readBack)
        {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.variant_name + 1), back.variant_name[0]),
                      c.readBack);
        }
    }
}

// A name is UTF-8 (the system encoding) and the file is read as Latin-1:
// one save and load gives the same bytes back, and so does the next.
TEST(BrushDefinitionXML, NonAsciiNamesComeBackUnchanged)
{
    const std::string names[] = {
        "Caf\xC3\xA9 Cr\xC3\xA8me", // é and è, two bytes each
        "\xE2\x82\xAC Pinsel",      // € (beyond Latin-1)
        "\xF0\x9F\x96\x8C brush",   // four bytes
        "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
        "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
        "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
        "\xC3\xA9"
        "a", // 61 bytes, the whole field but two
    };
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        ASSERT_LE(name.size(), 63u);
        BrushDefinition d = FullVariant();
        d.variant_name[0] = uint8_t(name.size());
        std::memcpy(d.variant_name + 1, name.data(), name.size());
        const std::string doc = Write(d);
        for (unsigned char c : doc)
            EXPECT_LT(c, 0x80) << "the file holds ASCII only";
        BrushDefinition back;
        ASSERT_TRUE(Read(back, doc)) << back.error_code;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.variant_name + 1), back.variant_name[0]),
                  name);
        EXPECT_EQ(Write(back), doc) << "a second round trip changes nothing";
    }
    // The stored form of a Latin-1 file reads as the same UTF-8 name.
    BrushDefinition d = FullVariant();
    const std::string e = "\xC3\xA9";
    d.variant_name[0] = 2;
    std::memcpy(d.variant_name + 1, e.data(), 2);
    std::string doc = Write(d);
    const size_t at = doc.find("&#233;");
    ASSERT_NE(at, std::string::npos);
    doc.replace(at, 6, "\xE9");
    BrushDefinition latin;
    ASSERT_TRUE(Read(latin, doc));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(latin.variant_name + 1), latin.variant_name[0]), e);
}

// A name longer than the field is cut before a character, never inside one.
TEST(BrushDefinitionXML, ALongNameIsCutBetweenCharacters)
{
    BrushDefinition d = FullVariant();
    std::string doc = Write(d);
    const size_t start = doc.find("variant-name=\"") + 14;
    const size_t end = doc.find('"', start);
    // 62 ASCII bytes, then an é that would straddle the 63-byte limit.
    doc.replace(start, end - start, std::string(62, 'a') + "&#233;b");
    BrushDefinition back;
    ASSERT_TRUE(Read(back, doc));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.variant_name + 1), back.variant_name[0]),
              std::string(62, 'a'));
}

TEST(BrushDefinitionXML, WrittenDocumentMatchesTheStoredOne)
{
    std::ifstream in("tests/data/full-variant.xml", std::ios::binary);
    ASSERT_TRUE(in) << "tests/data/full-variant.xml";
    std::stringstream stored;
    stored << in.rdbuf();
    EXPECT_EQ(Write(FullVariant()), stored.str());
}

TEST(BrushDefinitionXML, VersionAndPluginBlocks)
{
    BrushDefinition d = FullVariant();
    d.version_number = 7.0f;
    std::string doc = Write(d, true, false);
    EXPECT_EQ(doc.rfind("<!-- Tavrin Brush Definition -->\n", 0), 0u);
    EXPECT_NE(doc.find("version-number=\"7.0\""), std::string::npos);
    // No plug-in method: the brush block is written empty.
    SetPascal(d.identifier, "Pen");
    d.private_data[3] = 0x7F;
    doc = Write(d);
    EXPECT_NE(doc.find("\t\tidentifier=\"\"\n"), std::string::npos);
    EXPECT_NE(doc.find("\t\tres-type=\"    \"\n"), std::string::npos);
    EXPECT_NE(doc.find("\t\tprivate-data=\"" + std::string(88, '0') + "\">"), std::string::npos);
    EXPECT_NE(doc.find("version-number=\"13.0\""), std::string::npos);
}

TEST(BrushDefinitionXML, ValidationDefaultsAndRequired)
{
    std::string doc = Write(FullVariant());
    {
        BrushDefinition d;
        ASSERT_TRUE(Read(d, WithAttribute(doc, "dm-fanness", nullptr)));
        EXPECT_FLOAT_EQ(d.dm_fanness, 0.1f);
    }
    {
        BrushDefinition d;
        d.velocity_bias = 42;
        d.dm_fanness = 43;
        EXPECT_FALSE(
            Read(d, WithAttribute(WithAttribute(doc, "mouse-wheel", nullptr), "velocity-bias", nullptr)));
        EXPECT_EQ(d.error_code, 54);
        // Optional attributes above the missing one keep what they held.
        EXPECT_EQ(d.velocity_bias, 42);
    }
    {
        BrushDefinition old = FullVariant();
        old.version_number = 7.0f;
        old.dab_type = kDabFlat;
        old.angle_animator = 1;
        BrushDefinition d;
        ASSERT_TRUE(Read(d, Write(old, false, false)));
        EXPECT_EQ(d.angle_animator, 7);
    }
    {
        // Missing use-multicore takes the rule's value.
        BrushDefinition d;
        ASSERT_TRUE(Read(d, WithAttribute(doc, "use-multicore", nullptr)));
        EXPECT_EQ(d.use_multicore, FullVariant().get_default_multicore());
    }
}

TEST(BrushDefinitionXML, ErrorFamilies)
{
    const std::string doc = Write(FullVariant());
    struct Case
    {
        const char* what;
        std::string text;
        int error;
        bool result;
    };
    const Case cases[] = {
        {"not XML", "<tavrin-brush-definition>", 0, false},
        {"empty", "", 0, false},
        {"no section", "<tavrin-brush-definition></tavrin-brush-definition>", 4, false},
        {"bool", WithAttribute(doc, "wet", "true"), 5, true},
        {"colour", WithAttribute(doc, "foreground-color", "(256,0,0)"), 49, true},
        {"float exponent", WithAttribute(doc, "opacity", "1e40"), 50, true},
        {"float", WithAttribute(doc, "opacity", "."), 51, true},
        {"integer range", WithAttribute(doc, "njitter", "32768"), 52, true},
        {"integer", WithAttribute(doc, "njitter", "-"), 53, true},
        {"dab type word", WithAttribute(doc, "dab-type", "circular"), 17, true},
        {"flag words", WithAttribute(doc, "behavior-flags", "|Grain"), 29, true},
        {"hex", WithAttribute(doc, "private-data", "zz"), 41, true},
    };
    for (const Case& c : cases)
    {
        bool result = false;
        EXPECT_EQ(ReadError(c.text, &result), c.error) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
    }
    // Unknown attributes report their section's code and are skipped.
    std::string unknown = doc;
    unknown.replace(unknown.find("\t\tturn="), 0, "\t\tturning=\"1\"\n");
    EXPECT_EQ(ReadError(unknown), 10);
    unknown = doc;
    unknown.replace(unknown.find("\t\tviscosity="), 0, "\t\tsomething=\"1\"\n");
    EXPECT_EQ(ReadError(unknown), 2);
}

TEST(BrushDefinitionXML, StructureTolerance)
{
    const std::string doc = Write(FullVariant());
    // An empty element between two sections ends the reading of the rest.
    std::string stray = doc;
    stray.replace(stray.find("\t<stroke-path-parameters"), 0, "\t<unknown/>\n");
    EXPECT_EQ(ReadError(stray), 54);
    // The accentuation attribute ends its element's attributes.
    BrushDefinition d;
    std::string acc = doc;
    acc.replace(acc.find("\t\tdiffuse-direction-amount="), 0, "\t\tdiffuse-direction-accentuation=\"1\"\n");
    ASSERT_TRUE(Read(d, acc));
    EXPECT_FLOAT_EQ(d.diffuse_direction_amount, 0);
    EXPECT_FLOAT_EQ(d.oil_load, 0.35f);
    EXPECT_TRUE(d.diffuse_accurate);
}

TEST(BrushDefinitionXML, RadiusOnTheSizeGridOnlyWhenPositive)
{
    static BrushDefinition* inEffect = nullptr;
    set_brush_in_effect_query([] { return inEffect; });
    const std::string doc = Write(FullVariant());
    BrushDefinition d;
    inEffect = &d;
    pdw_max_radius_log = 12345;
    ASSERT_TRUE(Read(d, doc));
    EXPECT_NE(pdw_max_radius_log, 12345);
    EXPECT_NEAR(d.radius, 12.5f, 0.01f);

    // A radius of 0 or below has no logarithm: kept, and the grid untouched.
    for (const char* r : {"0.0", "-3.0"})
    {
        BrushDefinition z;
        inEffect = &z;
        pdw_max_radius_log = 777;
        ASSERT_TRUE(Read(z, WithAttribute(doc, "radius", r)));
        EXPECT_EQ(pdw_max_radius_log, 777) << r;
        EXPECT_EQ(z.radius, float(std::atof(r))) << r;
    }
    set_brush_in_effect_query(nullptr);

    // Without a substitution the current variant is the brush in effect.
    bdef = BrushDefinition();
    pdw_max_radius_log = 0;
    ASSERT_TRUE(Read(bdef, doc));
    EXPECT_EQ(pdw_max_radius_log, 165526); // ln 12.5 in 16.16
    BrushDefinition other;
    pdw_max_radius_log = 5;
    ASSERT_TRUE(Read(other, doc));
    EXPECT_EQ(pdw_max_radius_log, 5);
    bdef = BrushDefinition();
}

TEST(BrushDefinitionXML, AttributesOutsideTheWrittenSetByNameAndSection)
{
    const std::string doc = Write(FullVariant());
    // The document with a line added as the first attribute of a section.
    auto withFirst = [&](const char* section, const std::string& line)
    {
        std::string text = doc;
        const std::string tag = std::string("\t<") + section + "\n";
        size_t at = text.find(tag);
        EXPECT_NE(at, std::string::npos) << section;
        if (at != std::string::npos)
            text.insert(at + tag.size(), "\t\t" + line + "\n");
        return text;
    };
    struct Case
    {
        const char* section;
        const char* line;
        int error; // -1: accepted
    };
    const Case cases[] = {
        {"format-control-parameters", "bogus=\"1\"", 6},
        {"brush-type-parameters", "bogus=\"1\"", 7},
        {"physical-brush-parameters", "bogus=\"1\"", 8},
        {"dab-application-parameters", "bogus=\"1\"", 9},
        {"stroke-path-parameters", "bogus=\"1\"", 10},
        {"color-parameters", "bogus=\"1\"", 11},
        {"cloning-parameters", "bogus=\"1\"", 12},
        {"well-parameters", "bogus=\"1\"", 13},
        {"realtime-expression-parameters", "bogus=\"1\"", 14},
        {"LBM-watercolor-parameters", "bogus=\"1\"", 2},
        {"plugin-parameters", "bogus=\"1\"", 15},
        {"interface-customization-parameters", "bogus=\"1\"", 16},
        // Names read but never written, and names accepted and ignored,
        // each only in its own section.
        {"physical-brush-parameters", "use-feature-map=\"x\"", -1},
        {"physical-brush-parameters", "max-feature-rad=\"x\"", -1},
        {"dab-application-parameters", "use-feature-map=\"1\"", 9},
        {"realtime-expression-parameters", "volume-jitter=\"x\"", -1},
        {"LBM-watercolor-parameters", "selected-flowmap-id=\"x\"", -1},
        {"stroke-path-parameters", "direction=\"2.5\"", -1},
        {"dab-application-parameters", "oil-subtractive=\"True\"", -1},
        {"physical-brush-parameters", "direction=\"2.5\"", 8},
    };
    for (const Case& c : cases)
    {
        bool result = false;
        EXPECT_EQ(ReadError(withFirst(c.section, c.line), &result), c.error) << c.section << " " << c.line;
        EXPECT_TRUE(result) << c.section << " " << c.line;
    }

    BrushDefinition d;
    ASSERT_TRUE(Read(d, withFirst("stroke-path-parameters", "direction=\"2.5\"")));
    EXPECT_FLOAT_EQ(d.direction, 2.5f);
    ASSERT_TRUE(Read(d, withFirst("dab-application-parameters", "oil-subtractive=\"True\"")));
    EXPECT_TRUE(d.oil_subtractive);

    // The thirteenth section knows "brush-hash" alone.
    std::string classic = doc;
    const std::string end = "</tavrin-brush-definition>";
    classic.insert(classic.find(end),
                   "\t<tavrin-classic\n\t\tbrush-hash=\"0123abcd\">\n\t</tavrin-classic>\n");
    bool result = false;
    EXPECT_EQ(ReadError(classic, &result), -1);
    EXPECT_TRUE(result);
    classic.replace(classic.find("brush-hash"), 10, "brush-hush");
    EXPECT_EQ(ReadError(classic, &result), 16);
    EXPECT_TRUE(result);
}

TEST(BrushDefinitionXML, AnglesAreWrittenInDegreesAndReadAsRadians)
{
    struct Case
    {
        float radians;
        const char* written;
    };
    const Case cases[] = {{0.5f, "28.6"}, {3.1415927f, "180.0"}, {-1.0f, "-57.3"}, {0.0f, "0.0"}};
    for (const Case& c : cases)
    {
        BrushDefinition d = FullVariant();
        d.base_angle = c.radians;
        const std::string doc = Write(d);
        EXPECT_NE(doc.find(std::string("\t\tbase-angle=\"") + c.written + "\"\n"), std::string::npos)
            << c.written;
        BrushDefinition back;
        ASSERT_TRUE(Read(back, doc));
        EXPECT_FLOAT_EQ(back.base_angle, float(std::atof(c.written)) * 0.017453292f) << c.written;
    }
    // Without the stamp the stored version is printed with "%5.1f".
    BrushDefinition d = FullVariant();
    d.version_number = 9.25f;
    EXPECT_NE(Write(d, false, false).find("\t\tversion-number=\"9.2\"\n"), std::string::npos);
    EXPECT_NE(Write(d, false, true).find("\t\tversion-number=\"13.0\"\n"), std::string::npos);
    EXPECT_EQ(Write(d, true).rfind("<!-- Tavrin Brush Definition -->\n<tavrin-brush-definition>\n", 0), 0u);
}

// Values at the ends of the float range read, write, compare and reach the
// module's questions without an undefined conversion on the way.
TEST(BrushDefinitionXML, ExtremeValuesAreHandledSafely)
{
    const std::string doc = Write(FullVariant());
    for (const char* huge :
         {"340000000000000000000000000000000000000", "-340000000000000000000000000000000000000",
          "0.00000000000000000000000000000000000000000001"})
    {
        // Every plain number of the document replaced by the extreme one;
        // the whole numbers among them are refused (52) and keep their values.
        std::string text;
        size_t at = 0;
        for (size_t q; (q = doc.find("=\"", at)) != std::string::npos;)
        {
            const size_t start = q + 2, end = doc.find('"', start);
            const std::string value = doc.substr(start, end - start);
            const bool number =
                !value.empty() && value.find_first_not_of("-0123456789.") == std::string::npos;
            text += doc.substr(at, start - at) + (number ? huge : value);
            at = end;
        }
        text += doc.substr(at);
        BrushDefinition d;
        ASSERT_TRUE(Read(d, text)) << huge;
        BrushDefinition twice;
        ASSERT_TRUE(Read(twice, Write(d))) << huge;
        EXPECT_TRUE(d != FullVariant()) << huge;
        EXPECT_FALSE(std::isnan(get_brush_area(d))) << huge;
        EXPECT_EQ(brush_is_subtractive(d), brush_is_subtractive(FullVariant())) << huge;
    }
}

// Every optional attribute left out of a document takes its default, whatever
// the definition held before.
TEST(BrushDefinitionXML, MissingOptionalAttributesTakeTheirDefaults)
{
    const std::pair<const char*, const char*> removed[] = {
        {"physical-brush-parameters", "min-x-squeeze"},
        {"physical-brush-parameters", "min-y-squeeze"},
        {"physical-brush-parameters", "max-x-squeeze"},
        {"physical-brush-parameters", "max-y-squeeze"},
        {"physical-brush-parameters", "squeeze-log"},
        {"dab-application-parameters", "transition-start"},
        {"dab-application-parameters", "transition-finish"},
        {"physical-brush-parameters", "use-feature-scaling"},
        {"physical-brush-parameters", "oil-profile"},
        {"dab-application-parameters", "fixed-opacity"},
        {"dab-application-parameters", "min-grain"},
        {"dab-application-parameters", "max-grain"},
        {"dab-application-parameters", "diffuse-accurate"},
        {"dab-application-parameters", "wetness"},
        {"dab-application-parameters", "pickup"},
        {"dab-application-parameters", "dry-rate"},
        {"dab-application-parameters", "evaporation-threshold"},
        {"dab-application-parameters", "diffusion-amount"},
        {"dab-application-parameters", "capillary-factor"},
        {"dab-application-parameters", "grain-soak-in"},
        {"dab-application-parameters", "diffuse-direction"},
        {"dab-application-parameters", "diffuse-direction-amount"},
        {"dab-application-parameters", "delayed-diffuse"},
        {"dab-application-parameters", "oil-load"},
        {"dab-application-parameters", "oil-viscosity"},
        {"dab-application-parameters", "oil-blend"},
        {"dab-application-parameters", "oil-bristling"},
        {"dab-application-parameters", "oil-clumpiness"},
        {"dab-application-parameters", "oil-wetness"},
        {"dab-application-parameters", "oil-trailoff"},
        {"dab-application-parameters", "oil-subtractive"},
        {"dab-application-parameters", "oil-dirty-mode"},
        {"dab-application-parameters", "boost"},
        {"stroke-path-parameters", "direction"},
        {"color-parameters", "ignore-color-set-variability"},
        {"realtime-expression-parameters", "radius-jitter"},
        {"realtime-expression-parameters", "angle-jitter"},
        {"realtime-expression-parameters", "feature-size-jitter"},
        {"realtime-expression-parameters", "flow-jitter"},
        {"realtime-expression-parameters", "opacity-jitter"},
        {"realtime-expression-parameters", "grain-jitter"},
        {"realtime-expression-parameters", "graduation-jitter"},
        {"realtime-expression-parameters", "depth-jitter"},
        {"realtime-expression-parameters", "min-feature-size-fraction"},
        {"realtime-expression-parameters", "min-opacity-fraction"},
        {"realtime-expression-parameters", "min-grain-fraction"},
        {"realtime-expression-parameters", "min-bleed-fraction"},
        {"realtime-expression-parameters", "min-resat-fraction"},
        {"realtime-expression-parameters", "min-depth-fraction"},
        {"realtime-expression-parameters", "mouse-rotation"},
        {"realtime-expression-parameters", "velocity-bias"},
        {"physical-brush-parameters", "dm-fanness"},
        {"physical-brush-parameters", "dm-roundness"},
        {"physical-brush-parameters", "dm-profile"},
        {"physical-brush-parameters", "dm-length"},
        {"physical-brush-parameters", "dm-rigidity"},
        {"physical-brush-parameters", "dm-friction"},
        {"physical-brush-parameters", "dm-height_min"},
        {"realtime-expression-parameters", "direction-angle"},
        {"realtime-expression-parameters", "direction-bleed"},
        {"realtime-expression-parameters", "direction-color"},
        {"realtime-expression-parameters", "direction-depth"},
        {"realtime-expression-parameters", "direction-feature"},
        {"realtime-expression-parameters", "direction-flow"},
        {"realtime-expression-parameters", "direction-grain"},
        {"realtime-expression-parameters", "direction-jitter"},
        {"realtime-expression-parameters", "direction-opacity"},
        {"realtime-expression-parameters", "direction-rank"},
        {"realtime-expression-parameters", "direction-resaturation"},
        {"realtime-expression-parameters", "direction-size"},
        {"realtime-expression-parameters", "direction-volume"},
        {"format-control-parameters", "substitution-table"},
        {"format-control-parameters", "substitution-index"},
        {"realtime-expression-parameters", "use-brush-tracking"},
        {"realtime-expression-parameters", "brush-tracking-vscale"},
        {"realtime-expression-parameters", "brush-tracking-vpower"},
        {"realtime-expression-parameters", "brush-tracking-pscale"},
        {"realtime-expression-parameters", "brush-tracking-ppower"},
        {"dab-application-parameters", "use-stroke-attributes"},
        {"dab-application-parameters", "merge-mode"},
        {"dab-application-parameters", "stroke-opacity"},
        {"physical-brush-parameters", "dab-opacity"},
        {"physical-brush-parameters", "hardness"},
        {"LBM-watercolor-parameters", "relaxation"},
        {"LBM-watercolor-parameters", "wetness"},
        {"LBM-watercolor-parameters", "paper-roughness"},
        {"LBM-watercolor-parameters", "paper-permeability"},
        {"LBM-watercolor-parameters", "evaporation"},
        {"LBM-watercolor-parameters", "paper-absorption"},
        {"LBM-watercolor-parameters", "viscosity"},
        {"LBM-watercolor-parameters", "granulation"},
        {"LBM-watercolor-parameters", "fixture-rate"},
        {"LBM-watercolor-parameters", "pigment-weight"},
        {"LBM-watercolor-parameters", "pickup-rate"},
        {"LBM-watercolor-parameters", "concentration"},
        {"LBM-watercolor-parameters", "animation-step"},
        {"LBM-watercolor-parameters", "blend-rate"},
        {"LBM-watercolor-parameters", "use-flowmap-as-source"},
    };
    // The document line by line, without the removed attributes; a section
    // whose last line goes closes its start tag on the line before.
    std::istringstream in(Write(FullVariant()));
    std::vector<std::string> lines;
    std::string section;
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("\t<", 0) == 0 && line.rfind("\t</", 0) != 0)
            section = line.substr(2);
        bool drop = false;
        for (auto [s, name] : removed)
            drop = drop || (section == s && line.rfind(std::string("\t\t") + name + "=\"", 0) == 0);
        if (!drop)
            lines.push_back(line);
        else if (line.back() == '>')
            lines.back() += ">";
    }
    std::string doc;
    for (const std::string& line : lines)
        doc += line + "\n";

    for (const char* gone : {"\t\tdm-fanness=", "\t\tsubstitution-table=", "\t\tblend-rate=", "\t\twetness="})
        EXPECT_EQ(doc.find(gone), std::string::npos) << gone;

    BrushDefinition d = FullVariant();
    d.min_x_squeeze = d.transition_finish = d.wetness = d.dm_length = d.blend_rate = 77.0f;
    d.substitution_table = d.substitution_index = 5;
    d.diffuse_accurate = d.delayed_diffuse = false;
    d.oil_subtractive = true;
    d.direction = 3;
    ASSERT_TRUE(Read(d, doc)) << d.error_code;
    EXPECT_FLOAT_EQ(d.min_x_squeeze, 1.0f) << "min-x-squeeze";
    EXPECT_FLOAT_EQ(d.min_y_squeeze, 1.0f) << "min-y-squeeze";
    EXPECT_FLOAT_EQ(d.max_x_squeeze, 1.0f) << "max-x-squeeze";
    EXPECT_FLOAT_EQ(d.max_y_squeeze, 1.0f) << "max-y-squeeze";
    EXPECT_FLOAT_EQ(d.squeeze_log, 2.0f) << "squeeze-log";
    EXPECT_FLOAT_EQ(d.transition_start, 0.0f) << "transition-start";
    EXPECT_FLOAT_EQ(d.transition_finish, 1.571f) << "transition-finish";
    EXPECT_EQ(d.use_feature_scaling != 0, true) << "use-feature-scaling";
    EXPECT_EQ(d.oil_profile, 8) << "oil-profile";
    EXPECT_EQ(d.fixed_opacity != 0, false) << "fixed-opacity";
    EXPECT_FLOAT_EQ(d.min_grain, 0.0f) << "min-grain";
    EXPECT_FLOAT_EQ(d.max_grain, 1.0f) << "max-grain";
    EXPECT_EQ(d.diffuse_accurate != 0, true) << "diffuse-accurate";
    EXPECT_FLOAT_EQ(d.wetness, 38.0f) << "wetness";
    EXPECT_FLOAT_EQ(d.pickup, 0.0f) << "pickup";
    EXPECT_FLOAT_EQ(d.dry_rate, 0.03f) << "dry-rate";
    EXPECT_FLOAT_EQ(d.evaporation_threshold, 0.53f) << "evaporation-threshold";
    EXPECT_FLOAT_EQ(d.diffusion_amount, 0.87f) << "diffusion-amount";
    EXPECT_FLOAT_EQ(d.capillary_factor, 0.005f) << "capillary-factor";
    EXPECT_FLOAT_EQ(d.grain_soak_in, 0.0f) << "grain-soak-in";
    EXPECT_FLOAT_EQ(d.diffuse_direction, 4.712389f) << "diffuse-direction";
    EXPECT_FLOAT_EQ(d.diffuse_direction_amount, 0.0f) << "diffuse-direction-amount";
    EXPECT_EQ(d.delayed_diffuse != 0, true) << "delayed-diffuse";
    EXPECT_FLOAT_EQ(d.oil_load, 0.35f) << "oil-load";
    EXPECT_FLOAT_EQ(d.oil_viscosity, 0.2f) << "oil-viscosity";
    EXPECT_FLOAT_EQ(d.oil_blend, 0.25f) << "oil-blend";
    EXPECT_FLOAT_EQ(d.oil_bristling, 1.0f) << "oil-bristling";
    EXPECT_FLOAT_EQ(d.oil_clumpiness, 0.25f) << "oil-clumpiness";
    EXPECT_FLOAT_EQ(d.oil_wetness, 0.5f) << "oil-wetness";
    EXPECT_FLOAT_EQ(d.oil_trailoff, 0.5f) << "oil-trailoff";
    EXPECT_EQ(d.oil_subtractive != 0, false) << "oil-subtractive";
    EXPECT_EQ(d.oil_dirty_mode != 0, false) << "oil-dirty-mode";
    EXPECT_FLOAT_EQ(d.boost, 0.0f) << "boost";
    EXPECT_FLOAT_EQ(d.direction, 0.0f) << "direction";
    EXPECT_EQ(d.ignore_color_set_variability != 0, true) << "ignore-color-set-variability";
    EXPECT_FLOAT_EQ(d.radius_jitter, 0.0f) << "radius-jitter";
    EXPECT_FLOAT_EQ(d.angle_jitter, 0.0f) << "angle-jitter";
    EXPECT_FLOAT_EQ(d.feature_size_jitter, 0.0f) << "feature-size-jitter";
    EXPECT_FLOAT_EQ(d.flow_jitter, 0.0f) << "flow-jitter";
    EXPECT_FLOAT_EQ(d.opacity_jitter, 0.0f) << "opacity-jitter";
    EXPECT_FLOAT_EQ(d.grain_jitter, 0.0f) << "grain-jitter";
    EXPECT_FLOAT_EQ(d.graduation_jitter, 0.0f) << "graduation-jitter";
    EXPECT_FLOAT_EQ(d.depth_jitter, 0.0f) << "depth-jitter";
    EXPECT_FLOAT_EQ(d.min_feature_size_fraction, 0.0f) << "min-feature-size-fraction";
    EXPECT_FLOAT_EQ(d.min_opacity_fraction, 0.0f) << "min-opacity-fraction";
    EXPECT_FLOAT_EQ(d.min_grain_fraction, 0.0f) << "min-grain-fraction";
    EXPECT_FLOAT_EQ(d.min_bleed_fraction, 0.0f) << "min-bleed-fraction";
    EXPECT_FLOAT_EQ(d.min_resat_fraction, 0.0f) << "min-resat-fraction";
    EXPECT_FLOAT_EQ(d.min_depth_fraction, 0.0f) << "min-depth-fraction";
    EXPECT_FLOAT_EQ(d.mouse_rotation, 0.0f) << "mouse-rotation";
    EXPECT_FLOAT_EQ(d.velocity_bias, 1.0f) << "velocity-bias";
    EXPECT_FLOAT_EQ(d.dm_fanness, 0.1f) << "dm-fanness";
    EXPECT_FLOAT_EQ(d.dm_roundness, 1.0f) << "dm-roundness";
    EXPECT_FLOAT_EQ(d.dm_profile, 1.0f) << "dm-profile";
    EXPECT_FLOAT_EQ(d.dm_length, 3.0f) << "dm-length";
    EXPECT_FLOAT_EQ(d.dm_rigidity, 0.5f) << "dm-rigidity";
    EXPECT_FLOAT_EQ(d.dm_friction, 0.5f) << "dm-friction";
    EXPECT_FLOAT_EQ(d.dm_height_min, 0.5f) << "dm-height_min";
    EXPECT_FLOAT_EQ(d.direction_angle, 0.0f) << "direction-angle";
    EXPECT_FLOAT_EQ(d.direction_bleed, 0.0f) << "direction-bleed";
    EXPECT_FLOAT_EQ(d.direction_color, 0.0f) << "direction-color";
    EXPECT_FLOAT_EQ(d.direction_depth, 0.0f) << "direction-depth";
    EXPECT_FLOAT_EQ(d.direction_feature, 0.0f) << "direction-feature";
    EXPECT_FLOAT_EQ(d.direction_flow, 0.0f) << "direction-flow";
    EXPECT_FLOAT_EQ(d.direction_grain, 0.0f) << "direction-grain";
    EXPECT_FLOAT_EQ(d.direction_jitter, 0.0f) << "direction-jitter";
    EXPECT_FLOAT_EQ(d.direction_opacity, 0.0f) << "direction-opacity";
    EXPECT_FLOAT_EQ(d.direction_rank, 0.0f) << "direction-rank";
    EXPECT_FLOAT_EQ(d.direction_resaturation, 0.0f) << "direction-resaturation";
    EXPECT_FLOAT_EQ(d.direction_size, 0.0f) << "direction-size";
    EXPECT_FLOAT_EQ(d.direction_volume, 0.0f) << "direction-volume";
    EXPECT_EQ(d.substitution_table, -1) << "substitution-table";
    EXPECT_EQ(d.substitution_index, -1) << "substitution-index";
    EXPECT_EQ(d.use_brush_tracking != 0, false) << "use-brush-tracking";
    EXPECT_FLOAT_EQ(d.brush_tracking_vscale, 4.0f) << "brush-tracking-vscale";
    EXPECT_FLOAT_EQ(d.brush_tracking_vpower, 1.39f) << "brush-tracking-vpower";
    EXPECT_FLOAT_EQ(d.brush_tracking_pscale, 0.28f) << "brush-tracking-pscale";
    EXPECT_FLOAT_EQ(d.brush_tracking_ppower, 2.23f) << "brush-tracking-ppower";
    EXPECT_EQ(d.use_stroke_attributes != 0, false) << "use-stroke-attributes";
    EXPECT_EQ(d.merge_mode, 0) << "merge-mode";
    EXPECT_FLOAT_EQ(d.stroke_opacity, 1.0f) << "stroke-opacity";
    EXPECT_FLOAT_EQ(d.dab_opacity, 1.0f) << "dab-opacity";
    EXPECT_FLOAT_EQ(d.hardness, 1.0f) << "hardness";
    EXPECT_FLOAT_EQ(d.relaxation, 0.25f) << "relaxation";
    EXPECT_FLOAT_EQ(d.lbm_wetness, 0.5f) << "wetness";
    EXPECT_FLOAT_EQ(d.paper_roughness, 0.5f) << "paper-roughness";
    EXPECT_FLOAT_EQ(d.paper_permeability, 1.0f) << "paper-permeability";
    EXPECT_FLOAT_EQ(d.evaporation, 0.25f) << "evaporation";
    EXPECT_FLOAT_EQ(d.paper_absorption, 0.25f) << "paper-absorption";
    EXPECT_FLOAT_EQ(d.viscosity, 0.1f) << "viscosity";
    EXPECT_FLOAT_EQ(d.granulation, 0.0f) << "granulation";
    EXPECT_FLOAT_EQ(d.fixture_rate, 0.5f) << "fixture-rate";
    EXPECT_FLOAT_EQ(d.pigment_weight, 0.95f) << "pigment-weight";
    EXPECT_FLOAT_EQ(d.pickup_rate, 0.2f) << "pickup-rate";
    EXPECT_FLOAT_EQ(d.concentration, 1.0f) << "concentration";
    EXPECT_FLOAT_EQ(d.animation_step, 3.0f) << "animation-step";
    EXPECT_FLOAT_EQ(d.blend_rate, 0.75f) << "blend-rate";
    EXPECT_EQ(d.use_flowmap_as_source != 0, false) << "use-flowmap-as-source";
}

// Each written attribute left out: the numbers 0-39, 41-82 and 96-112 are
// required (54, false), every other one is not.
TEST(BrushDefinitionXML, EachRequiredAttributeIsMissedAndNoOther)
{
    const std::string doc = Write(FullVariant());
    std::istringstream in(doc);
    short section = -1;
    int checked = 0, required = 0;
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("\t<", 0) == 0 && line.rfind("\t</", 0) != 0)
        {
            ASSERT_TRUE(BrushDefinition::string_to_sub_element_number(line.substr(2).c_str(), section)) << line;
            continue;
        }
        if (line.rfind("\t\t", 0) != 0)
            continue;
        const std::string name = line.substr(2, line.find('=') - 2);
        BrushDefinition lookup;
        short number = -1;
        ASSERT_TRUE(lookup.string_to_attribute_number(name.c_str(), section, number)) << name;
        // The name may be written twice ("wetness"): remove the line itself.
        const size_t at = doc.find(line + "\n");
        ASSERT_NE(at, std::string::npos);
        std::string without = doc;
        if (line.back() == '>')
            without = doc.substr(0, at - 1) + ">\n" + doc.substr(at + line.size() + 1);
        else
            without.erase(at, line.size() + 1);
        const bool must = (number >= 0 && number <= 39) || (number >= 41 && number <= 82) ||
                          (number >= 96 && number <= 112);
        bool result = true;
        const int error = ReadError(without, &result);
        EXPECT_EQ(result, !must) << name << " " << number;
        EXPECT_EQ(error, must ? 54 : -1) << name << " " << number;
        ++checked;
        required += must;
    }
    EXPECT_EQ(checked, 4 + 8 + 36 + 42 + 14 + 7 + 5 + 4 + 53 + 15 + 6 + 2);
    EXPECT_GT(required, 0);
}

// Flat dabs of documents before version 8 without an angle expression get
// the bearing; other dabs, later versions and set expressions keep theirs.
TEST(BrushDefinitionXML, OldFlatDabsTakeTheBearingAsAngleExpression)
{
    struct Case
    {
        float version;
        int32_t dab;
        int8_t animator, expected;
    };
    const Case cases[] = {
        {7.0f, 6, 1, 7},  {7.0f, 15, 1, 7}, {7.0f, 20, 1, 7}, {7.0f, 25, 1, 7}, {7.9f, 6, 1, 7},
        {8.0f, 6, 1, 1},  {7.0f, 5, 1, 1},  {7.0f, 24, 1, 1}, {7.0f, 6, 4, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.dab << " " << int(c.animator));
        BrushDefinition old = FullVariant();
        old.version_number = c.version;
        old.dab_type = c.dab;
        old.angle_animator = c.animator;
        BrushDefinition d;
        ASSERT_TRUE(Read(d, Write(old, false, false)));
        EXPECT_EQ(d.angle_animator, c.expected);
    }
}
