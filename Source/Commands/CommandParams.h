// The parameter record handed to a command handler.
#pragma once

#include <cstdint>
#include <string>

struct CMDParams
{
    int16_t menu_id = 0;
    int16_t menu_item = 0;
    uint32_t modifiers = 0;
    bool flag = false;
    std::wstring strings[3];
};
