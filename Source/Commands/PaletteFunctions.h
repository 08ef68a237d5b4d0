// Palette functions and named commands, run by name. A palette control runs
// its function through function_dispatcher, and the function reads the new
// value back from the control. The subsystems that own the functions and
// commands register them when they are set up. Main thread only.
#pragma once

#include <functional>
#include <string>

namespace Halvane::Tavrin::DataBinding
{
class IPaletteObject;
}

using PaletteFunction =
    std::function<void(Halvane::Tavrin::DataBinding::IPaletteObject* object, long value, short modifiers)>;
using NamedCommand = std::function<void(long value, short modifiers)>;

// Sets, or with an empty function clears, the palette function of a name.
void register_palette_function(const std::string& name, PaletteFunction function);
// Sets, or with an empty handler clears, the command of a name.
void register_named_command(const std::string& name, NamedCommand handler);

// Runs the palette function named by the Pascal string; a name that is no
// palette function runs the command of that name with the value and
// modifiers. An unknown name, and a null one, do nothing. True when
// something ran.
bool function_dispatcher(const unsigned char* name, Halvane::Tavrin::DataBinding::IPaletteObject* object,
                         long value, short modifiers);
