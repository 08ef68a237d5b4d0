// The text object of a text layer, as far as the document needs it: its
// characters, its colour and shadow colour (0x00RRGGBB), whether its
// rendering is out of date, and its text box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CText
{
public:
    CText();
    // left, top, right, bottom, 16.16 document coordinates.
    CText(int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual ~CText();

    // Set a colour and lay the text out again.
    void ColorChange(uint32_t color);
    void ShadowColorChange(uint32_t color);
    void TotalUpdate() { ++renders; }
    bool Empty() const { return characters.empty(); }

    uint32_t GetColor() const { return color; }
    uint32_t GetShadowColor() const { return shadow_color; }

    // point: x, y in 16.16. The box holds its left and top edges, not its
    // right and bottom ones.
    bool PointInsideTextBox(const int32_t point[2]) const
    {
        return point[0] >= box[0] && point[0] < box[2] && point[1] >= box[1] && point[1] < box[3];
    }

    // The packed form native files store, version 11: the int16 version,
    // the box (four int32, 16.16), the colour and the shadow colour (uint32),
    // the uint32 count of UTF-16 code units and the units, all big-endian.
    std::vector<uint8_t> PackData_v11() const;
    // False, with the text unchanged, for data of another version or whose
    // count does not match its length.
    bool UnpackData_v11(const uint8_t* data, size_t length);
    void GetText(std::u16string& out) const { out = characters; }
    void ChangeText(const std::u16string& text)
    {
        characters = text;
        TotalUpdate();
    }

    std::u16string characters;
    int32_t box[4] = {0, 0, 0, 0};
    // How many times the text was laid out and rendered.
    int renders = 0;

private:
    uint32_t color = 0;
    uint32_t shadow_color = 0;
};

// A new text engine object for a text layer with that box, or null.
CText* make_text(int32_t left, int32_t top, int32_t right, int32_t bottom);
