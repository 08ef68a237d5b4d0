// The text object of a text layer, as far as the document needs it: its
// characters, its colour and shadow colour (0x00RRGGBB), whether its
// rendering is out of date, and its text box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CFont;

// One piece of a text layer's baseline curve: two control points and the
// end point, relative to the curve's origin, and the piece's type.
struct TextBezier
{
    float control_1[2] = {0, 0};
    float control_2[2] = {0, 0};
    float end[2] = {0, 0};
    int32_t type = 0;
};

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

    // The layout parameters; each setter lays the text out again.
    void GetCenter(float& x, float& y) const
    {
        x = center[0];
        y = center[1];
    }
    void SetCenter(float x, float y)
    {
        center[0] = x;
        center[1] = y;
        TotalUpdate();
    }
    CFont* GetFont() const { return font; }
    void ChangeFont(CFont* f) { Set(font, f); }
    void SetJustification(int32_t v) { Set(justification, v); }
    void SetPointSize(float v) { Set(point_size, v); }
    void SetRatio(float v) { Set(ratio, v); }
    void SetAngle(float v) { Set(angle, v); }
    void SetSlant(float v) { Set(slant, v); }
    void SetTracking(float v) { Set(tracking, v); }
    void SetLeading(float v) { Set(leading, v); }
    void SetShadowMethod(int32_t v) { Set(shadow_method, v); }
    void SetCurveMode(int32_t v) { Set(curve_mode, v); }
    float GetTextOffset() const { return text_offset; }
    void SetTextOffset(float v) { Set(text_offset, v); }
    void SetOpacity(float v) { Set(opacity, v); }
    void SetCompositeMethod(int16_t v) { Set(composite_method, v); }
    void SetBlurAmount(float v) { Set(blur_amount, v); }
    void SetBlurMethod(int32_t v) { Set(blur_method, v); }
    void SetBlurDirection(float v) { Set(blur_direction, v); }
    void SetShadowOpacity(float v) { Set(shadow_opacity, v); }
    void SetShadowCompositeMethod(int16_t v) { Set(shadow_composite_method, v); }
    void SetShadowBlurAmount(float v) { Set(shadow_blur_amount, v); }
    void SetShadowBlurMethod(int32_t v) { Set(shadow_blur_method, v); }
    void SetShadowBlurDirection(float v) { Set(shadow_blur_direction, v); }
    void GetShadowOffset(float& x, float& y) const
    {
        x = shadow_offset[0];
        y = shadow_offset[1];
    }
    void SetShadowOffset(float x, float y)
    {
        shadow_offset[0] = x;
        shadow_offset[1] = y;
        TotalUpdate();
    }

    // The baseline curve's packed form: the int32 count of pieces, the
    // curve's angle and the text offset along it (floats), then per piece
    // six floats and its int32 type, all big-endian: 12 + 28 x count bytes.
    int32_t GetPackedCurveSize() const;
    void PackCurveData(uint8_t* out) const;
    // False, with the curve unchanged, for a block whose count is negative,
    // above kMostCurvePieces or not what its length holds.
    bool UnpackCurveData(const uint8_t* data, size_t length);
    static constexpr int32_t kMostCurvePieces = 4096;

    std::u16string characters;
    int32_t box[4] = {0, 0, 0, 0};
    std::vector<TextBezier> curve;
    float curve_angle = 0;
    float center[2] = {0, 0};
    CFont* font = nullptr;
    int32_t justification = 0;
    float point_size = 12;
    float ratio = 1;
    float angle = 0;
    float slant = 0;
    float tracking = 0;
    float leading = 0;
    int32_t shadow_method = 0;
    int32_t curve_mode = 0;
    float text_offset = 0;
    float opacity = 1;
    int16_t composite_method = 0;
    float blur_amount = 0;
    int32_t blur_method = 0;
    float blur_direction = 0;
    float shadow_opacity = 1;
    int16_t shadow_composite_method = 0;
    float shadow_blur_amount = 0;
    int32_t shadow_blur_method = 0;
    float shadow_blur_direction = 0;
    float shadow_offset[2] = {0, 0};
    // How many times the text was laid out and rendered.
    int renders = 0;

private:
    template <class T> void Set(T& field, T value)
    {
        field = value;
        TotalUpdate();
    }
    uint32_t color = 0;
    uint32_t shadow_color = 0;
};

// A new text engine object for a text layer with that box, or null.
CText* make_text(int32_t left, int32_t top, int32_t right, int32_t bottom);
