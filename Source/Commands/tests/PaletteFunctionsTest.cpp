#include "Source/Commands/PaletteFunctions.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
unsigned char* Pascal(std::string text, unsigned char (&buffer)[256])
{
    buffer[0] = static_cast<unsigned char>(text.size());
    std::copy(text.begin(), text.end(), buffer + 1);
    return buffer;
}
} // namespace

TEST(FunctionDispatcher, PaletteFunctionFirstThenCommandOfTheName)
{
    int functionRuns = 0, commandRuns = 0;
    long lastValue = 0;
    short lastModifiers = 0;
    register_palette_function("Set Grad Type",
                              [&](auto*, long value, short modifiers)
                              {
                                  ++functionRuns;
                                  lastValue = value;
                                  lastModifiers = modifiers;
                              });
    register_named_command("Set Grad Type", [&](long, short) { ++commandRuns; });
    register_named_command("Zoom In",
                           [&](long value, short modifiers)
                           {
                               ++commandRuns;
                               lastValue = value;
                               lastModifiers = modifiers;
                           });
    unsigned char buffer[256];
    EXPECT_TRUE(function_dispatcher(Pascal("Set Grad Type", buffer), nullptr, 4, 0x100));
    EXPECT_EQ(functionRuns, 1);
    EXPECT_EQ(commandRuns, 0);
    EXPECT_EQ(lastValue, 4);
    EXPECT_EQ(lastModifiers, 0x100);
    EXPECT_TRUE(function_dispatcher(Pascal("Zoom In", buffer), nullptr, 9, 2));
    EXPECT_EQ(commandRuns, 1);
    EXPECT_EQ(lastValue, 9);
    EXPECT_FALSE(function_dispatcher(Pascal("No Such Function", buffer), nullptr, 0, 0));
    EXPECT_FALSE(function_dispatcher(nullptr, nullptr, 0, 0));
    // A zero byte ends the name.
    EXPECT_TRUE(function_dispatcher(Pascal(std::string("Zoom In\0junk", 12), buffer), nullptr, 0, 0));
    EXPECT_EQ(commandRuns, 2);
    register_palette_function("Set Grad Type", nullptr);
    register_named_command("Set Grad Type", nullptr);
    register_named_command("Zoom In", nullptr);
    EXPECT_FALSE(function_dispatcher(Pascal("Zoom In", buffer), nullptr, 0, 0));
}
