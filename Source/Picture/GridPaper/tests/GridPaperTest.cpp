#include "Source/Picture/GridPaper/GridPaper.h"

#include "DataBinding/tests/TestServices.h"

#include "Source/Picture/PictureDatabaseHandle.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptList.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/tests/ScriptTestSupport.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace
{
grid_def Grid(int16_t type, float spacing, float thickness)
{
    grid_def g;
    g.grid_type = type;
    g.h_spacing = g.v_spacing = spacing;
    g.thickness = thickness;
    g.grid_color = 0x00FF0000;
    g.background_color = 0x00FFFFFF;
    return g;
}

// The columns of row 0 holding the grid colour.
std::vector<int> LineColumns(const std::vector<uint32_t>& row)
{
    std::vector<int> columns;
    for (size_t i = 0; i < row.size(); ++i)
        if (row[i] == 0x00FF0000)
            columns.push_back(int(i));
    return columns;
}
} // namespace

TEST(GridPaperRender, LineWidthFromThickness)
{
    const std::pair<float, int> cases[] = {{1.5f, 1}, {1.6f, 2}, {0.0f, 1}, {2.5f, 2}, {3.2f, 3}};
    uint32_t buffer[4];
    for (auto [thickness, width] : cases)
        EXPECT_EQ(render_grid_def(Grid(1, 12, thickness), buffer, {0, 0, 1, 4}), width) << thickness;
}

TEST(GridPaperRender, VerticalLinesKeepTheirPhase)
{
    std::vector<uint32_t> row(40);
    render_grid_def(Grid(2, 12, 1), row.data(), {0, 0, 1, 40});
    EXPECT_EQ(LineColumns(row), (std::vector<int>{11, 23, 35}));
    // Thickness 2 covers floor(p - 1) and the next: the line at 0 shows in column 0.
    render_grid_def(Grid(2, 12, 2), row.data(), {0, 0, 1, 40});
    EXPECT_EQ(LineColumns(row), (std::vector<int>{0, 11, 12, 23, 24, 35, 36}));
    // The same lines whatever the rectangle's left edge.
    render_grid_def(Grid(2, 12, 2), row.data(), {0, 5, 1, 45});
    EXPECT_EQ(LineColumns(row), (std::vector<int>{6, 7, 18, 19, 30, 31}));
    // Horizontal lines leave a row without a line untouched by the line colour.
    render_grid_def(Grid(3, 12, 1), row.data(), {0, 0, 1, 40});
    EXPECT_TRUE(LineColumns(row).empty());
    render_grid_def(Grid(3, 12, 1), row.data(), {11, 0, 12, 40});
    EXPECT_EQ(LineColumns(row).size(), 40u);
    // Dots: one pixel at each crossing.
    render_grid_def(Grid(4, 12, 1), row.data(), {11, 0, 12, 40});
    EXPECT_EQ(LineColumns(row), (std::vector<int>{11, 23, 35}));
}

TEST(GridPaperRender, HostileGridsEndAndStayInTheRow)
{
    // Values a played token or a stored grid may hold; each render ends and
    // covers what its lines reach.
    struct Case
    {
        const char* what;
        float offset, spacing, thickness;
        std::vector<int> columns; // empty: not checked beyond ending
        int width;
    } cases[] = {
        {"lines closer than a pixel fill every column", 0, 1e-30f, 1, {}, 1},
        {"half a pixel apart", 0, 0.5f, 1, {}, 1},
        {"a huge origin", 1e30f, 12, 1, {}, 0},
        {"no thickness: lines start on the grid", 0, 12, 0, {0, 12, 24, 36}, 1},
        {"not a number of thickness counts as none", 0, 12, std::nanf(""), {0, 12, 24, 36}, 1},
        {"a line wider than any rectangle", 0, 12, 1e30f, {}, 32767},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> row(40);
        grid_def g = Grid(2, c.spacing, c.thickness);
        g.h_offset = c.offset;
        const int m = render_grid_def(g, row.data(), {0, 0, 1, 40});
        if (c.width)
            EXPECT_EQ(m, c.width);
        if (!c.columns.empty())
            EXPECT_EQ(LineColumns(row), c.columns);
        if (c.spacing < 1)
            EXPECT_EQ(LineColumns(row).size(), 40u);
    }
}

namespace
{
class GridPaperEffect : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        TestServices::Install();
        PictureRasterTest::SetUp();
        database = RIP_instance()->CreatePictureDatabase(30, 30, 0x00000000, tile_data_pixels, 0, 0);
        ASSERT_TRUE(database && database->valid);
        arguments.target_database = database;
        arguments.grid = Grid(1, 10, 1);
    }
    void TearDown() override
    {
        end_database();
        PictureRasterTest::TearDown();
    }
    void end_database()
    {
        if (database)
            end_picture_database(database);
        database = nullptr;
    }
    uint32_t At(int row, int column)
    {
        uint32_t v = 0;
        database->pb_get(int16_t(row), int16_t(column), 1, &v);
        return v;
    }

    IPictureDatabase* database = nullptr;
    GridPaperArguments arguments;
};
} // namespace

TEST_F(GridPaperEffect, AnImageOfKnownLines)
{
    ASSERT_TRUE(do_grid_paper(&arguments, {0, 0, 30, 30}, true));
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 30; ++c)
        {
            const bool line = r % 10 == 9 || c % 10 == 9;
            ASSERT_EQ(At(r, c), line ? 0x00FF0000u : 0x00FFFFFFu) << r << ", " << c;
        }
    // A layer placed 3 pixels right: the lines follow the picture's grid.
    arguments.target_h = 3;
    ASSERT_TRUE(do_grid_paper(&arguments, {0, 0, 1, 30}, true));
    std::vector<uint32_t> row(30);
    database->pb_get(0, 0, 30, row.data());
    EXPECT_EQ(LineColumns(row), (std::vector<int>{6, 16, 26}));
}

TEST_F(GridPaperEffect, TransparencyDecidesWithoutFill)
{
    const uint32_t pixels[4] = {0x00000000, 0xFF123456, 0x80000000, 0xFF000000};
    database->pb_put(9, 0, 4, pixels);
    arguments.grid.transparent_background = 1;
    ASSERT_TRUE(do_grid_paper(&arguments, {9, 0, 10, 4}, false));
    EXPECT_EQ(At(9, 0), 0x00FF0000u) << "opaque takes the line";
    EXPECT_EQ(At(9, 1), 0xFF123456u) << "fully transparent stays, colour and all";
    EXPECT_EQ(At(9, 2), 0x807F0000u) << "half transparent blends toward the line";

    arguments.grid.transparent_background = 0;
    const uint32_t between = 0x00ABCDEF;
    database->pb_put(0, 0, 1, &between);
    ASSERT_TRUE(do_grid_paper(&arguments, {0, 0, 1, 1}, false));
    EXPECT_EQ(At(0, 0), 0x00FFFFFFu) << "an opaque background fills between the lines";
}

namespace
{
class GridPaperToken : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        bind_grid_paper_script_handlers();
        ASSERT_TRUE(initialize_scripts());
    }
    void TearDown() override
    {
        unbind_script_handlers();
        GridPaperHost::script_effect = nullptr;
        ScriptTest::TearDown();
    }
    static std::string Print(const std::vector<uint8_t>& bytes)
    {
        char* out = nullptr;
        size_t size = 0;
        FILE* f = open_memstream(&out, &size);
        EXPECT_TRUE(session_to_text_file(bytes.data(), uint32_t(bytes.size()), f, false));
        std::fclose(f);
        std::string text(out, size);
        std::free(out);
        return text;
    }
    static std::vector<uint8_t> Import(const std::string& text)
    {
        session_channel* channel = token_start(kMemoryChannel, 0);
        FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
        EXPECT_TRUE(text_stream_to_session(channel, f));
        std::fclose(f);
        std::vector<uint8_t> bytes = Written(channel);
        token_end(channel);
        session_free(channel);
        return bytes;
    }
};

const uint8_t kRecorded[kGridPaperTokenBytes] = {
    0x00, 0x4A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2E, // token 74, 46 bytes
    0x3F, 0xC0, 0x00, 0x00,                         // offset x 1.5
    0xC0, 0x20, 0x00, 0x00,                         // offset y -2.5
    0x41, 0x40, 0x00, 0x00,                         // spacing x 12
    0x41, 0x80, 0x00, 0x00,                         // spacing y 16
    0x40, 0x00, 0x00, 0x00,                         // thickness 2
    0x00, 0x11, 0x22, 0x33,                         // grid colour
    0x00, 0xFE, 0xDC, 0xBA,                         // background colour
    0x00, 0x04, 0x00, 0x02, 0x00, 0x03, 0x00, 0x01, // kind 4, units 2, 3, 1
    0x00, 0x01,                                     // transparent
};
} // namespace

TEST_F(GridPaperToken, RecordsFortySixBytesAndPrintsAndParsesBack)
{
    session_channel* channel = BroadcastMemoryChannel();
    GridPaperArguments arguments;
    arguments.grid.h_offset = 1.5f;
    arguments.grid.v_offset = -2.5f;
    arguments.grid.h_spacing = 12;
    arguments.grid.v_spacing = 16;
    arguments.grid.thickness = 2;
    arguments.grid.grid_color = 0x00112233;
    arguments.grid.background_color = 0x00FEDCBA;
    arguments.grid.grid_type = 4;
    arguments.grid.h_unit = 2;
    arguments.grid.v_unit = 3;
    arguments.grid.thickness_unit = 1;
    arguments.grid.transparent_background = 1;
    rec_grid_paper(arguments);
    const std::vector<uint8_t> bytes = Written(channel);
    EXPECT_EQ(bytes, std::vector<uint8_t>(kRecorded, kRecorded + kGridPaperTokenBytes));

    const std::string text = Print(bytes);
    EXPECT_EQ(
        text,
        "grid_paper kind 4 offset x    1.500 y   -2.500 spacing x   12.000 y   16.000 thickness    2.000 "
        "units x 2 y 3 thickness 1 transparent\n"
        "grid_paper2 color red 17 green 34 blue 51 background_color red 254 green 220 blue 186\n");
    EXPECT_EQ(Import(text), bytes);

    // Without the flag the word is not printed, and the line still parses.
    std::vector<uint8_t> opaque = bytes;
    opaque[45] = 0;
    const std::string plain = Print(opaque);
    EXPECT_EQ(plain.find("transparent"), std::string::npos);
    EXPECT_EQ(Import(plain), opaque);
}

TEST_F(GridPaperToken, PlaybackRunsTheEffectByName)
{
    static std::string name;
    static grid_def played;
    GridPaperHost::script_effect = [](const char* effect, IEffectArguments* arguments, short token)
    {
        name = effect;
        played = static_cast<GridPaperArguments*>(arguments)->grid;
        return token == kGridPaperToken && arguments->target_database == nullptr;
    };
    session_channel* reader = session_init(kMemoryChannel, kRecorded, kGridPaperTokenBytes);
    ASSERT_NE(reader, nullptr);
    token_header header{};
    ASSERT_EQ(session_get_bytes(reader, &header, sizeof header, kFieldHeader), 0);
    EXPECT_TRUE(proc_grid_paper(3, reader, &header, nullptr, false));
    EXPECT_EQ(name, "GridPaper");
    EXPECT_EQ(played.v_offset, -2.5f);
    EXPECT_EQ(played.background_color, 0x00FEDCBAu);
    EXPECT_EQ(played.transparent_background, 1);
    session_term(reader);
    session_free(reader);

    // A cut-off payload fails the read.
    session_channel* cut = session_init(kMemoryChannel, kRecorded, 20);
    token_header h2{};
    ASSERT_EQ(session_get_bytes(cut, &h2, sizeof h2, kFieldHeader), 0);
    EXPECT_FALSE(proc_grid_paper(3, cut, &h2, nullptr, false));
    session_term(cut);
    session_free(cut);
}

TEST_F(GridPaperToken, ValuesOutOfRangeAreClamped)
{
    const std::vector<uint8_t> bytes = Import(
        "grid_paper kind 11 offset x -5 y 0 spacing x 200000 y 12 thickness 1 units x 1 y 1 thickness 1\n"
        "grid_paper2 color red 0 green 0 blue 0 background_color red 1 green 1 blue 1\n");
    ASSERT_EQ(bytes.size(), size_t(kGridPaperTokenBytes));
    EXPECT_EQ(bytes[36] << 8 | bytes[37], 10) << "kind at most 10";
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 12),
              (std::vector<uint8_t>{0xC0, 0xA0, 0x00, 0x00}))
        << "offsets are not clamped";
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 16, bytes.begin() + 20),
              (std::vector<uint8_t>{0x47, 0xC3, 0x50, 0x00}))
        << "spacing at most 100,000";
}

TEST_F(GridPaperToken, LinesMissingAKeywordFail)
{
    session_channel* channel = token_start(kMemoryChannel, 0);
    const char* bad[] = {
        "grid_paper kind 1 offset x 0 y 0 spacing x 12 y 12 units x 1 y 1 thickness 1\n"
        "grid_paper2 color red 0 green 0 blue 0 background_color red 1 green 1 blue 1\n",
        "grid_paper kind 1 offset x 0 y 0 spacing x 12 y 12 thickness 1 units x 1 y 1 thickness 1\n"
        "grid_paper2 color red 0 green 0 blue 0\n",
    };
    for (const char* text : bad)
    {
        CaughtAlerts alerts;
        FILE* f = fmemopen(const_cast<char*>(text), std::strlen(text), "rb");
        EXPECT_FALSE(text_stream_to_session(channel, f)) << text;
        std::fclose(f);
    }
    token_end(channel);
    session_free(channel);
}

TEST_F(GridPaperToken, DescribesItsFieldsInPayloadOrder)
{
    static std::vector<script_list_element> described;
    described.clear();
    sl_elt_proc = [](const script_list_element& e, int32_t) { described.push_back(e); };
    session_channel* reader = session_init(kMemoryChannel, kRecorded, kGridPaperTokenBytes);
    ASSERT_NE(reader, nullptr);
    token_header header{};
    ASSERT_EQ(session_get_bytes(reader, &header, sizeof header, kFieldHeader), 0);
    EXPECT_TRUE(proc_grid_paper(4, reader, &header, nullptr, false));
    session_term(reader);
    session_free(reader);
    sl_elt_proc = nullptr;

    struct Expected
    {
        int16_t kind;
        int32_t offset, size;
        double minimum, maximum;
        int16_t menu;
    } expected[] = {
        {13, 8, 4, 1, 0, 0},       {13, 12, 4, 1, 0, 0},
        {13, 16, 4, 1, 100000, 0}, {13, 20, 4, 1, 100000, 0},
        {13, 24, 4, 1, 10000, 0},  {15, 28, 4, 0, 0, 0},
        {15, 32, 4, 0, 0, 0},      {4, 36, 2, 0, 0, 120},
        {4, 38, 2, 0, 0, 117},     {4, 40, 2, 0, 0, 118},
        {4, 42, 2, 0, 0, 119},     {1, 45, 1, 0, 0, 0}, // the low byte of the 16-bit flag
    };
    ASSERT_EQ(described.size(), std::size(expected));
    for (size_t i = 0; i < described.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(described[i].kind, expected[i].kind);
        EXPECT_EQ(described[i].offset, expected[i].offset);
        EXPECT_EQ(described[i].size, expected[i].size);
        EXPECT_EQ(described[i].double_min, expected[i].minimum);
        EXPECT_EQ(described[i].double_max, expected[i].maximum);
        if (expected[i].kind == 4)
            EXPECT_EQ(described[i].short_min, expected[i].menu);
    }
    EXPECT_EQ(kRecorded[described.back().offset], 1) << "the check box sees the flag";

    // A cut-off payload fails the read.
    session_channel* cut = session_init(kMemoryChannel, kRecorded, 30);
    token_header h2{};
    ASSERT_EQ(session_get_bytes(cut, &h2, sizeof h2, kFieldHeader), 0);
    EXPECT_FALSE(proc_grid_paper(4, cut, &h2, nullptr, false));
    session_term(cut);
    session_free(cut);
}
