// The variant tokens: their text and stream forms, the selection of a
// recorded variant over the brush folders, and the legacy variant bodies
// that become variant files.
#include "Source/Scripts/tests/ScriptTestSupport.h"

#include "DataBinding/tests/TestServices.h"
#include "Source/BrushLibrary/BrushPaths.h"
#include "Source/BrushLibrary/CurrentBrush.h"
#include "Source/BrushLibrary/CurrentVariant.h"
#include "Source/BrushLibrary/MethodMenus.h"
#include "Source/BrushLibrary/VariantScriptTokens.h"
#include "Source/Cloning/CloneSetup.h"
#include "Source/Picture/Picture.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Scripts/Playback.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptList.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Variants/BrushLegacyRecord.h"
#include "Source/Variants/BrushRadiusGrid.h"
#include "Source/Workspace/ContentsManager.h"
#include "Utility/FixedMath.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/xattr.h>

namespace
{
namespace fs = std::filesystem;
using Halvane::Tavrin::ContentsManager;

// A radius read into the brush in effect lies on the logarithmic size grid.
float OnGrid(float radius)
{
    return radius > 0 ? float(FixExp(int32_t(std::log(double(radius)) * 65536.0 + 0.5))) * (1.0f / 65536.0f)
                      : radius;
}

class VariantTokens : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        InstallTestServices<TestServices>();
        char pattern[] = "/tmp/varianttokensXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        ContentsManager::SetContentRoot(0, TZkStringUTF8((root + "/app").c_str()));
        ContentsManager::SetContentRoot(3, TZkStringUTF8((root + "/user").c_str()));
        brushes = ContentsManager::GetDefaultFileName(ContentsManager::kBrushesFolder, 0).GetUTF8();
        if (brushes.empty())
            brushes = "Brushes";
        bind_variant_token_handlers();
        ASSERT_TRUE(initialize_scripts());
        saved = bdef;
        brush_library_name.Empty();
        current_brush_category.Empty();
        variantKey.clear();
        lost.clear();
        variant_lost_item = [](short kind, const TZkStringUTF8& text)
        {
            lost.push_back(std::to_string(kind) + " " + text.GetUTF8());
            return true;
        };
    }
    void TearDown() override
    {
        variant_lost_item = nullptr;
        brush_library_host = BrushLibraryHost();
        bdef = saved;
        brush_library_name.Empty();
        current_brush_category.Empty();
        variantKey.clear();
        aborted = false;
        unbind_script_handlers();
        ContentsManager::SetContentRoot(0, TZkStringUTF8());
        ContentsManager::SetContentRoot(3, TZkStringUTF8());
        fs::remove_all(root);
        ScriptTest::TearDown();
    }

    // A variant file whose radius tells it apart.
    void Variant(const std::string& domain, const std::string& library, const std::string& category,
                 const std::string& name, float radius)
    {
        const fs::path folder = fs::path(root) / domain / brushes / library / category;
        fs::create_directories(folder);
        BrushDefinition d;
        d.radius = radius;
        std::ofstream out(folder / (name + ".xml"));
        d.save_to_XML(out, false, true);
    }

    std::vector<uint8_t> Import(const std::string& text, bool* ok = nullptr)
    {
        session_channel* ch = token_start(kMemoryChannel, 0);
        FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
        const bool read = text_stream_to_session(ch, f);
        std::fclose(f);
        if (ok)
            *ok = read;
        std::vector<uint8_t> bytes = Written(ch);
        token_end(ch);
        session_free(ch);
        return bytes;
    }

    static std::string Print(const std::vector<uint8_t>& bytes, bool* whole = nullptr)
    {
        char* out = nullptr;
        size_t size = 0;
        FILE* f = open_memstream(&out, &size);
        const bool ok = session_to_text_file(bytes.data(), uint32_t(bytes.size()), f, false);
        std::fclose(f);
        std::string text(out, size);
        std::free(out);
        if (whole)
            *whole = ok;
        return text;
    }

    // Plays the token at the start of bytes under a playback state.
    bool Play(const std::vector<uint8_t>& bytes, short version = 0)
    {
        session_channel* ch = session_init(kMemoryChannel, bytes.data(), int32_t(bytes.size()));
        token_header h;
        EXPECT_EQ(session_get_bytes(ch, &h, sizeof h, kFieldHeader), 0);
        playback_state pbs{};
        pbs.script_version = version;
        const bool ok = to_table[h.token].handler(3, ch, &h, reinterpret_cast<char**>(&pbs), false);
        session_term(ch);
        session_free(ch);
        return ok;
    }

    static std::vector<std::string> lost;
    std::string root, brushes;
    BrushDefinition saved;
};
std::vector<std::string> VariantTokens::lost;

TEST_F(VariantTokens, NamesArePaddedAndReadBack)
{
    const std::string long255(255, 'n');
    struct Case
    {
        std::string library, category, variant;
        size_t payload;
    };
    const Case cases[] = {
        {"", "", "", 6},                   // three empty names: 00 00 each
        {"Lib", "Cat", "V", 4 + 4 + 2},    // odd sizes stay, even ones take a pad
        {long255, "a", "bb", 256 + 2 + 4}, // 255 bytes take 256
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.payload);
        const std::string line =
            "variant \"" + c.library + "\" \"" + c.category + "\" \"" + c.variant + "\"\n";
        if (line.size() > kScriptLineLimit)
        {
            // Too long for a text line: the stream form is checked directly.
            unsigned char names[3][256];
            std::vector<uint8_t> payload = {255};
            payload.insert(payload.end(), long255.begin(), long255.end());
            payload.insert(payload.end(), {1, 'a', 2, 'b', 'b', 0});
            size_t used = 0;
            ASSERT_TRUE(split_padded_names(payload.data(), payload.size(), 3, names, &used));
            EXPECT_EQ(used, c.payload);
            EXPECT_EQ(names[0][0], 255);
            continue;
        }
        bool ok = false;
        std::vector<uint8_t> bytes = Import(line, &ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(bytes.size(), 8 + c.payload);
        EXPECT_EQ(Print(bytes), line);
    }
}

TEST_F(VariantTokens, NameLengthsPastThePayloadAreRefused)
{
    // header {4, 0, 14}: "\003Lib" then a length byte claiming 200 bytes.
    std::vector<uint8_t> bytes = {0, 4, 0, 0, 0, 0, 0, 14, 3, 'L', 'i', 'b', 200, 'x'};
    bool whole = true;
    Print(bytes, &whole);
    EXPECT_FALSE(whole);
    EXPECT_FALSE(Play(bytes));
    unsigned char names[3][256];
    const uint8_t cut[] = {3, 'L', 'i'};
    EXPECT_FALSE(split_padded_names(cut, sizeof cut, 1, names, nullptr));
}

TEST_F(VariantTokens, RecordedNamesAreConvertedAndLookedUp)
{
    Variant("app", "Oils Brushes", "Flat-Wide", "Thick-Thin", 7.0f);
    Variant("user", "Ver 5", "Chalk", "Soft", 9.0f);
    Variant("app", "Pastels", "Chalk", "Soft", 11.0f);
    struct Case
    {
        const char* line;
        short version;
        bool played;
        float radius;            // of the selected variant; 0: unchanged
        const char* libraryName; // the library selected
        const char* lostItem;    // "" when found
    };
    const Case cases[] = {
        {"variant \"Oils.lib\" \"Flat/Wide\" \"Thick/Thin\"\n", 7, true, 7.0f, "Oils Brushes", ""},
        {"variant \"Pastels\" \"Chalk\" \"Soft\"\n", 0, true, 9.0f, "Ver 5", ""},
        {"variant \"Pastels\" \"Chalk\" \"Soft\"\n", 7, true, 11.0f, "Pastels", ""},
        {"variant \"Pastels\" \"Chalk\" \"Missing\"\n", 7, true, 0, "", "10 Pastels"},
        {"variant \"..\" \"..\" \"Soft\"\n", 7, true, 0, "", "10 .."},
        {"variant \"Pastels\" \"../../..\" \"Soft\"\n", 7, true, 0, "", "10 Pastels"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        lost.clear();
        bdef = BrushDefinition();
        brush_library_name.Empty();
        bool ok = false;
        std::vector<uint8_t> bytes = Import(c.line, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(Play(bytes, c.version), c.played);
        EXPECT_EQ(bdef.radius, OnGrid(c.radius));
        EXPECT_EQ(std::string(brush_library_name.GetUTF8()), c.libraryName);
        EXPECT_EQ(lost.empty() ? std::string() : lost[0], c.lostItem);
    }
    // Without a version the legacy libraries are tried newest first.
    Variant("user", "Ver 6", "Chalk", "Soft", 5.0f);
    Variant("user", "Old", "Chalk", "Soft", 3.0f);
    bdef = BrushDefinition();
    ASSERT_TRUE(Play(Import("variant \"Pastels\" \"Chalk\" \"Soft\"\n"), 0));
    EXPECT_EQ(bdef.radius, OnGrid(5.0f));
    EXPECT_EQ(std::string(brush_library_name.GetUTF8()), "Ver 6");

    // A missing variant with "stop" chosen ends the playback.
    variant_lost_item = [](short, const TZkStringUTF8&) { return false; };
    EXPECT_FALSE(Play(Import("variant \"Pastels\" \"Chalk\" \"Gone\"\n"), 7));
    EXPECT_TRUE(aborted);
}

TEST_F(VariantTokens, SelectingAVariantRecordsItAndAppliesItsStoredColours)
{
    {
        const fs::path folder = fs::path(root) / "app" / brushes / "Inks" / "Pens";
        fs::create_directories(folder);
        BrushDefinition d;
        d.radius = 6;
        d.pen_control_flags = kPenControlSaveColors;
        d.foreground_color = 0x00112233, d.background_color = 0x00445566;
        std::ofstream out(folder / "Fine.xml");
        d.save_to_XML(out, false, true);
    }
    static uint32_t colours[2];
    colours[0] = colours[1] = 0;
    brush_library_host.set_fg_bg_colors = [](uint32_t main, uint32_t additional)
    { colours[0] = main, colours[1] = additional; };
    brush_library_host.record_variant = rec_current_variant_complete;

    session_channel* ch = BroadcastMemoryChannel();
    ASSERT_TRUE(address_variant("Inks", "Pens", "Fine", true));
    const std::vector<uint8_t> bytes = Written(ch);
    token_end(ch);
    session_free(ch);
    EXPECT_EQ(bdef.radius, OnGrid(6.0f));
    EXPECT_EQ(colours[0], 0x00112233u);
    EXPECT_EQ(colours[1], 0x00445566u);
    EXPECT_EQ(Print(bytes), "variant \"Inks\" \"Pens\" \"Fine\"\n");

    // Keeping the colours leaves them alone.
    colours[0] = 0;
    build_current_variant(true, false, true);
    EXPECT_EQ(colours[0], 0u);
    // A variant the folders do not hold is not selected.
    EXPECT_FALSE(address_variant("Inks", "Pens", "Missing", false));
    EXPECT_FALSE(address_variant("Inks", "..", "Fine", false));
}

TEST_F(VariantTokens, LibraryNamesAreCutToSixtyThreeCharacters)
{
    const std::string stem(70, 'L');
    Variant("app", stem.substr(0, 63), "C", "V", 5.0f);
    EXPECT_TRUE(Play(Import("variant \"" + stem + "\" \"C\" \"V\"\n"), 7));
    EXPECT_EQ(bdef.radius, OnGrid(5.0f));
}

TEST_F(VariantTokens, BodiesPrintAsHexLinesOfSixtyFourBytes)
{
    for (int size : {64, 65})
    {
        SCOPED_TRACE(size);
        std::string text = "variant_body \"L\" \"C\" \"V\" size " + std::to_string(size) + "\n";
        std::string hex;
        for (int i = 0; i < size; ++i)
        {
            if (i % 64 == 0)
                hex += (i ? "\n" : "") + std::string("  hex_data  ");
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02X", i);
            hex += pair;
        }
        text += hex + "\n";
        bool ok = false;
        std::vector<uint8_t> bytes = Import(text, &ok);
        ASSERT_TRUE(ok);
        const std::string printed = Print(bytes);
        if (size % 2 == 0)
            EXPECT_EQ(printed, text);
        else
        {
            // The stream keeps token lengths even: a zero byte pads the body.
            EXPECT_NE(printed.find("size 66\n"), std::string::npos) << printed;
            EXPECT_NE(printed.find("\n  hex_data  4000\n"), std::string::npos) << printed;
        }
        size_t lines = 0;
        for (char ch : printed)
            lines += ch == '\n';
        EXPECT_EQ(lines, size == 64 ? 2u : 3u);
    }
}

std::string BodyScript(const std::string& library, const std::string& category, const std::string& variant,
                       const std::vector<uint8_t>& body)
{
    std::string text = "variant_body \"" + library + "\" \"" + category + "\" \"" + variant + "\" size " +
                       std::to_string(body.size()) + "\n";
    for (size_t i = 0; i < body.size(); ++i)
    {
        if (i % 64 == 0)
            text += (i ? "\n" : "") + std::string("  hex_data  ");
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", body[i]);
        text += pair;
    }
    return text + "\n";
}

// A revision-6 record in the stream's byte order with a radius of 12.
std::vector<uint8_t> StreamRecord()
{
    std::vector<uint8_t> r(kLegacyBrushRecordBytes, 0);
    auto put32 = [&](int at, float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        for (int i = 0; i < 4; ++i)
            r[size_t(at + i)] = uint8_t(u >> (24 - 8 * i));
    };
    r[115] = 6; // revision, big-endian
    put32(6, 12.0f);
    put32(82, 1.0f);
    return r;
}

TEST_F(VariantTokens, BodiesBecomeVariantFilesOnlyWhereNoneIsAndOnlyWhole)
{
    const fs::path written = fs::path(root) / "user" / brushes / "Lib" / "Cat" / "New.xml";
    ASSERT_TRUE(Play(Import(BodyScript("Lib", "Cat", "New", StreamRecord()))));
    ASSERT_TRUE(fs::exists(written));
    brush_library_name = "Lib";
    current_brush_category = "Cat";
    BrushDefinition d;
    ASSERT_TRUE(open_variant_file("Cat", "New", d));
    EXPECT_EQ(d.radius, 12.0f);
    // The new file is a variant file of the program, where codes are kept.
    char code[4];
    if (getxattr(written.c_str(), "user.mac.type", code, 4) == 4)
    {
        EXPECT_EQ(std::string(code, 4), "XML ");
        ASSERT_EQ(getxattr(written.c_str(), "user.mac.creator", code, 4), 4);
        EXPECT_EQ(std::string(code, 4), "JNPC");
    }
    else
    {
        // Either the file system keeps no codes, or the step is missing.
        EXPECT_NE(setxattr(written.c_str(), "user.probe", "x", 1, 0), 0) << "codes were not stored";
    }

    // An existing file is left alone.
    Variant("app", "Lib", "Cat", "Old", 3.0f);
    ASSERT_TRUE(Play(Import(BodyScript("Lib", "Cat", "Old", StreamRecord()))));
    EXPECT_FALSE(fs::exists(fs::path(root) / "user" / brushes / "Lib" / "Cat" / "Old.xml"));

    // A short body is refused; playback goes on.
    std::vector<uint8_t> shortBody = StreamRecord();
    shortBody.resize(100);
    EXPECT_TRUE(Play(Import(BodyScript("Lib", "Cat", "Short", shortBody))));
    EXPECT_FALSE(fs::exists(fs::path(root) / "user" / brushes / "Lib" / "Cat" / "Short.xml"));

    // Names that would leave the brush folders write nothing anywhere.
    struct Escape
    {
        const char *library, *category, *variant;
    };
    const Escape escapes[] = {{"..", "..", "Escaped"},
                              {"Lib", "../../..", "Escaped"},
                              {"Lib", "Cat", "../Escaped"},
                              {"/tmp", "x", "Escaped"}};
    for (const Escape& e : escapes)
    {
        SCOPED_TRACE(std::string(e.library) + "|" + e.category + "|" + e.variant);
        EXPECT_TRUE(Play(Import(BodyScript(e.library, e.category, e.variant, StreamRecord()))));
    }
    for (const auto& entry : fs::recursive_directory_iterator(root))
        EXPECT_EQ(entry.path().filename().string().find("Escaped"), std::string::npos) << entry.path();
    EXPECT_FALSE(fs::exists(fs::path(root) / "user" / "Escaped.xml"));
    EXPECT_FALSE(fs::exists(fs::path(root) / "Escaped.xml"));
}
} // namespace

namespace
{
struct EditorEntry
{
    int32_t offset, size;
    int16_t kind;
};
std::vector<EditorEntry> editorEntries;

// The editor entries of the token at the start of bytes (mode 4), and
// whether the handler read it whole.
bool Describe(const std::vector<uint8_t>& bytes)
{
    editorEntries.clear();
    sl_elt_proc = [](const script_list_element& e, int32_t) {
        editorEntries.push_back({e.offset, e.size, e.kind});
    };
    session_channel* ch = session_init(kMemoryChannel, bytes.data(), int32_t(bytes.size()));
    token_header h;
    EXPECT_EQ(session_get_bytes(ch, &h, sizeof h, kFieldHeader), 0);
    const bool ok = to_table[h.token].handler(4, ch, &h, nullptr, false);
    session_term(ch);
    session_free(ch);
    sl_elt_proc = nullptr;
    return ok;
}

// The editor shows the three names of "variant" and "variant_body" as
// Pascal-string entries at their offsets, each padded to an even length;
// "variant_body"'s start 2 bytes further, after N.
TEST_F(VariantTokens, EditorEntriesAreTheThreeNamesAtTheirOffsets)
{
    bool ok = false;
    std::vector<uint8_t> bytes = Import("variant \"Lib\" \"Category\" \"V\"\n", &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(Describe(bytes));
    ASSERT_EQ(editorEntries.size(), 3u);
    const EditorEntry names[3] = {{8, 4, 16}, {12, 10, 16}, {22, 2, 16}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(editorEntries[i].offset, names[i].offset) << i;
        EXPECT_EQ(editorEntries[i].size, names[i].size) << i;
        EXPECT_EQ(editorEntries[i].kind, names[i].kind) << i;
    }

    bytes = Import("variant_body \"Lib\" \"Category\" \"V\" size 2\n  hex_data  ABCD\n", &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(Describe(bytes));
    ASSERT_EQ(editorEntries.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(editorEntries[i].offset, names[i].offset + 2) << i;

    // A length byte past the payload describes nothing.
    const std::vector<uint8_t> bad = {0, 4, 0, 0, 0, 0, 0, 14, 3, 'L', 'i', 'b', 200, 'x'};
    EXPECT_FALSE(Describe(bad));
    EXPECT_TRUE(editorEntries.empty());
}
} // namespace

// A played variant brings its clone type into force; played onto another
// rectangle, its size follows the horizontal scale and the dab is rebuilt.
TEST_F(VariantTokens, PlayedVariantsSetTheCloneTypeAndFollowARemapping)
{
    {
        const fs::path folder = fs::path(root) / "app" / brushes / "Cloners" / "Soft";
        fs::create_directories(folder);
        BrushDefinition d;
        d.radius = 10;
        d.clone_type = 2;
        std::ofstream out(folder / "Two.xml");
        d.save_to_XML(out, false, true);
    }
    static std::vector<bool> builds;
    builds.clear();
    brush_library_host.build_dab = [](bool caption)
    {
        builds.push_back(caption);
        return int16_t(0);
    };
    const std::vector<uint8_t> bytes = Import("variant \"Cloners\" \"Soft\" \"Two\"\n");
    picture* const had = clone_source;
    clone_source = reinterpret_cast<picture*>(&builds); // never dereferenced
    set_clone_type(0);

    struct Case
    {
        uint8_t remap;
        Fixed scale;
        float radius;
    };
    const Case cases[] = {{0, 0x20000, 10.0f}, {1, 0x10000, 10.0f}, {1, 0x20000, 20.0f}, {1, 0x8000, 5.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.remap) << " " << c.scale);
        builds.clear();
        session_channel* ch = session_init(kMemoryChannel, bytes.data(), int32_t(bytes.size()));
        token_header h;
        ASSERT_EQ(session_get_bytes(ch, &h, sizeof h, kFieldHeader), 0);
        playback_state pbs{};
        pbs.script_version = 7;
        pbs.remap = c.remap;
        pbs.scale_x = pbs.scale_y = c.scale;
        EXPECT_TRUE(to_table[h.token].handler(3, ch, &h, reinterpret_cast<char**>(&pbs), false));
        session_term(ch);
        session_free(ch);
        EXPECT_NEAR(bdef.radius, c.radius, 0.006f);
        // The size logarithm follows the selected variant's radius.
        EXPECT_NEAR(pdw_max_radius_log, std::log(double(c.radius)) * 65536.0, 40.0);
        EXPECT_EQ(clone_max, 2);
        if (c.remap)
            EXPECT_EQ(builds.back(), true) << "rebuilt with its caption";
    }
    clone_source = had;
    set_clone_type(0);
}

// A missing variant of the current library is reported by category and
// variant (kind 11); continuing keeps the current variant.
TEST_F(VariantTokens, AMissingVariantOfTheCurrentLibraryNamesItsCategory)
{
    Variant("app", "Pastels", "Chalk", "Soft", 11.0f);
    ASSERT_TRUE(address_variant("Pastels", "Chalk", "Soft", false));
    lost.clear();
    EXPECT_TRUE(Play(Import("variant \"Pastels\" \"Chalk\" \"Hard\"\n"), 7));
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0], "11 Chalk/Hard");
    EXPECT_EQ(bdef.radius, OnGrid(11.0f));
    EXPECT_FALSE(aborted);
}

// Addressing a variant: the stop alerts of a missing library, category and
// variant; the open library found again in another letter case; the method
// choices and the clone type of the variant.
TEST_F(VariantTokens, AddressingAVariantAlertsChoosesItsMethodAndCloneType)
{
    {
        const fs::path folder = fs::path(root) / "app" / brushes / "Inks" / "Pens";
        fs::create_directories(folder);
        BrushDefinition d;
        d.radius = 4;
        d.pen_type = 31;
        d.clone_type = 2;
        std::ofstream out(folder / "Drop.xml");
        d.save_to_XML(out, false, true);
    }
    static std::vector<short> alerts;
    alerts.clear();
    brush_library_host.alert = [](short number) { alerts.push_back(number); };
    set_clone_type(0);

    EXPECT_FALSE(address_variant("Nope", "Pens", "Drop", true));
    EXPECT_EQ(alerts, std::vector<short>{198});
    alerts.clear();
    EXPECT_FALSE(address_variant("Inks", "Brushes", "Drop", true));
    EXPECT_EQ(alerts, (std::vector<short>{199, 344}));
    alerts.clear();

    ASSERT_TRUE(address_variant("Inks", "Pens", "Drop", true));
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(bdef.pen_type, 31);
    EXPECT_EQ(get_methods_category(), 3);
    EXPECT_EQ(get_methods_subcategory(), 2);
    EXPECT_EQ(clone_max, 2);

    EXPECT_TRUE(select_library("INKS", true));
    EXPECT_EQ(std::string(brush_library_name.GetUTF8()), "Inks") << "nothing reopened";
    EXPECT_EQ(std::string(current_brush_category.GetUTF8()), "Pens");
    EXPECT_TRUE(alerts.empty());
    set_clone_type(0);
}
