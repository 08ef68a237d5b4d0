#include "PaletteFunctions.h"

#include <map>

namespace
{
std::map<std::string, PaletteFunction>& Functions()
{
    static auto* functions = new std::map<std::string, PaletteFunction>;
    return *functions;
}

std::map<std::string, NamedCommand>& Commands()
{
    static auto* commands = new std::map<std::string, NamedCommand>;
    return *commands;
}
} // namespace

void register_palette_function(const std::string& name, PaletteFunction function)
{
    if (function)
        Functions()[name] = std::move(function);
    else
        Functions().erase(name);
}

void register_named_command(const std::string& name, NamedCommand handler)
{
    if (handler)
        Commands()[name] = std::move(handler);
    else
        Commands().erase(name);
}

bool function_dispatcher(const unsigned char* name, Halvane::Tavrin::DataBinding::IPaletteObject* object,
                         long value, short modifiers)
{
    if (!name)
        return false;
    // The text up to the first zero byte, as a C string would end.
    std::string text(reinterpret_cast<const char*>(name + 1), name[0]);
    text = text.substr(0, text.find('\0'));
    // Copies: a function may register or remove functions while it runs.
    auto function = Functions().find(text);
    if (function != Functions().end())
    {
        PaletteFunction run = function->second;
        run(object, value, modifiers);
        return true;
    }
    auto command = Commands().find(text);
    if (command != Commands().end())
    {
        NamedCommand run = command->second;
        run(value, modifiers);
        return true;
    }
    return false;
}
