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
