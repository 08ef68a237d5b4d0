#include "Source/Layers/LayerNaming.h"

#include "Source/Layers/Cruiser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// A document group holding named layers at its top level and one nested
// group.
struct NamedTree
{
    NamedTree(const std::vector<std::string>& top, const std::vector<std::string>& nested)
    {
        document.reset(make_empty_cruiser_group());
        for (const auto& n : top)
            Add(document.get(), n);
        if (!nested.empty())
        {
            cruiser_group* group = make_empty_cruiser_group();
            group->name = "Group";
            insqueue(document->members.prev, static_cast<queue*>(group));
            for (const auto& n : nested)
                Add(group, n);
        }
    }
    static void Add(cruiser_group* into, const std::string& name)
    {
        // Pixel layers are groups underneath (they may hold floating items).
        cruiser_group* c = make_empty_cruiser_group();
        c->kind = kCruiserPixels;
        c->name = name.c_str();
        insqueue(into->members.prev, static_cast<queue*>(c));
    }
    std::unique_ptr<cruiser_group> document;
};

std::string Numbered(cruiser_group* group, const char* name_template, const char* before = "unchanged")
{
    TZkStringUTF8 out(before);
    set_cruiser_name_to_highest_number(group, TZkStringUTF8(name_template), out);
    return out.GetUTF8();
}

TEST(LayerNaming, NextNumberFromEveryDepth)
{
    const struct
    {
        const char* what;
        std::vector<std::string> top, nested;
        const char* name_template;
        const char* expected;
    } cases[] = {
        {"nested layer holds the largest", {"Item 1", "Item 7"}, {"Item 9"}, "Item %d", "Item 10"},
        {"no match starts at 1", {"Layer 4"}, {}, "Item %d", "Item 1"},
        {"minus one wraps to 1", {"Item 5", "Item -1"}, {}, "Item %d", "Item 1"},
        {"minus three counts as the largest", {"Item 5", "Item -3"}, {}, "Item %d", "Item -2"},
        {"suffix must end the name",
         {"Item 4 copy", "Item 8", "Item 6 copy x", "Other 9 copy"},
         {},
         "Item %d copy",
         "Item 5 copy"},
        {"marker at the start", {"3 apples", "12 apples"}, {}, "%d apples", "13 apples"},
        {"every marker replaced", {"A2"}, {}, "A%d-%d", "A1-1"},
        {"prefix and suffix overlap in a short name", {"Item copy"}, {}, "Item %d copy", "Item 1 copy"},
        {"group's own name counts", {}, {"x"}, "Group%d", "Group1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        NamedTree tree(c.top, c.nested);
        EXPECT_EQ(Numbered(tree.document.get(), c.name_template), c.expected);
    }
}

TEST(LayerNaming, TemplateWithoutMarkerLeavesTheName)
{
    NamedTree tree({"Item 1"}, {});
    EXPECT_EQ(Numbered(tree.document.get(), "Item"), "unchanged");
}

TEST(LayerNaming, NullGroupNumbersOne)
{
    EXPECT_EQ(Numbered(nullptr, "Item %d"), "Item 1");
    EXPECT_EQ(Numbered(nullptr, "Plain"), "Plain");
}

TEST(LayerNaming, NameThisLayerLeavesOtherKindsAlone)
{
    NamedTree tree({"Layer 1"}, {});
    cruiser shapeLike;
    shapeLike.kind = kCruiserShape;
    shapeLike.name = "kept";
    name_this_layer(&shapeLike, tree.document.get());
    EXPECT_STREQ(shapeLike.name.GetUTF8(), "kept");
    cruiser pixels;
    pixels.name = "kept";
    name_this_layer(&pixels, nullptr);
    EXPECT_STREQ(pixels.name.GetUTF8(), "kept");
}
} // namespace
