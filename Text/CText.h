// The text object of a text layer, as far as the document needs it: its
// characters, its colour and shadow colour (0x00RRGGBB) and whether its
// rendering is out of date.
#pragma once

#include <cstdint>
#include <string>

class CText
{
public:
    CText();
    virtual ~CText();

    // Set a colour and lay the text out again.
    void ColorChange(uint32_t color);
    void ShadowColorChange(uint32_t color);
    void TotalUpdate() { ++renders; }
    bool Empty() const { return characters.empty(); }

    uint32_t GetColor() const { return color; }
    uint32_t GetShadowColor() const { return shadow_color; }

    std::u16string characters;
    // How many times the text was laid out and rendered.
    int renders = 0;

private:
    uint32_t color = 0;
    uint32_t shadow_color = 0;
};
