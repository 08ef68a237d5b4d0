// The plug-in host's own members of the brush suite: registering a brush
// from its record, stroke tracking without a document or a tracking loop,
// the brush enables that are not available, and the two copies built
// once each, only after the engine installed its filling.
#include "FdkPluginInterface/AIBrushSuite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
int engineFills = 0;
void FillForTest(AIBrushSuite* suite)
{
    ++engineFills;
    EXPECT_EQ(suite->add_brush, &add_brush) << "the host's members come first";
}

std::string lastUnimplemented;

AddBrushData Record(const std::u32string& name, const std::string& identifier, uint32_t flags)
{
    AddBrushData d;
    std::memset(&d, 0, sizeof d);
    for (size_t i = 0; i < name.size() && i < 128; ++i)
        d.menu_name[i] = int32_t(name[i]);
    d.identifier[0] = uint8_t(identifier.size());
    std::memcpy(d.identifier + 1, identifier.data(), identifier.size());
    d.flags = flags;
    return d;
}

TEST(AIBrushSuiteTest, HostMembers)
{
    const size_t before = RegisteredPluginBrushes().size();
    AddBrushData full = Record(U"", "", 0);
    for (int32_t& c : full.menu_name)
        c = 'x';              // no null within the 128 characters
    full.identifier[0] = 255; // a length beyond the field
    const struct
    {
        const char* what;
        int32_t number;
        AddBrushData data;
        std::u32string name;
        std::string identifier;
        uint32_t flags;
    } cases[] = {
        {"a named brush", 2, Record(U"Réalisme", "real", 1), U"Réalisme", "real", 1},
        {"a name without its null", 3, full, std::u32string(128, U'x'), std::string(39, '\0'), 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(add_brush(c.number, &c.data), 0) << c.what;
        const RegisteredPluginBrush& b = RegisteredPluginBrushes().back();
        EXPECT_EQ(b.number, c.number) << c.what;
        EXPECT_EQ(b.menu_name, c.name) << c.what;
        EXPECT_EQ(b.identifier, c.identifier) << c.what;
        EXPECT_EQ(b.flags, c.flags) << c.what;
    }
    EXPECT_EQ(add_brush(4, nullptr), 0);
    EXPECT_EQ(RegisteredPluginBrushes().size(), before + 2);

    EXPECT_EQ(track(nullptr, nullptr, nullptr, nullptr, nullptr), kBrushSuiteNoDocument);
    canvas* someDocument = reinterpret_cast<canvas*>(uintptr_t(0x10)); // never read
    EXPECT_EQ(track(nullptr, someDocument, nullptr, nullptr, nullptr), kBrushSuiteNoDocument)
        << "no tracking loop installed";
    BrushSuiteHost::track_stroke = [](void*, canvas*, AIBrushProcs::TrackFirstPoint,
                                      AIBrushProcs::TrackNextPoint, AIBrushProcs::TrackEnd)
    { return int32_t(0); };
    EXPECT_EQ(track(nullptr, someDocument, nullptr, nullptr, nullptr), 0);
    BrushSuiteHost::track_stroke = nullptr;

    BrushSuiteHost::unimplemented = [](const char* function) { lastUnimplemented = function; };
    EXPECT_EQ(fdkSetBrushEnables(nullptr, 1), 0);
    EXPECT_EQ(lastUnimplemented, "SetBrushEnables");
    BrushSuiteHost::unimplemented = nullptr;
}

TEST(AIBrushSuiteTest, TwoCopiesEachBuiltOnce)
{
    BrushSuiteHost::engine_init = nullptr;
    EXPECT_EQ(fdkBrushInit(), nullptr) << "nothing before the engine installs its filling";
    BrushSuiteHost::engine_init = FillForTest;
    AIBrushSuite* native = fdkBrushInit();
    AIBrushSuite* older = fdkBrushInitCFM();
    ASSERT_NE(native, nullptr);
    ASSERT_NE(older, nullptr);
    EXPECT_NE(native, older);
    EXPECT_EQ(fdkBrushInit(), native);
    EXPECT_EQ(fdkBrushInitCFM(), older);
    EXPECT_EQ(engineFills, 2);
    EXPECT_EQ(native->track, &track);
    EXPECT_EQ(older->fdkSetBrushEnables, &fdkSetBrushEnables);
    BrushSuiteHost::engine_init = nullptr;
}
} // namespace
