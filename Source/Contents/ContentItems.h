// Content items a document keeps a copy of or refers to: the paper it was
// made with (a grain texture) and the flow map it uses, each known by a
// unique id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Halvane::Tavrin::Content
{
class Paper
{
public:
    Paper() = default;
    Paper(std::wstring uniqueId, std::wstring name, int16_t width, int16_t height,
          std::vector<uint8_t> grain);
    Paper(const Paper&) = default;
    Paper& operator=(const Paper&) = default;
    virtual ~Paper() = default;

    const std::wstring& GetUniqueId() const { return unique_id; }
    const std::wstring& GetName() const { return name; }
    int16_t Width() const { return width; }
    int16_t Height() const { return height; }
    // The grain height at (x, y), the texture repeating in both directions;
    // 0 for a paper without grain.
    uint8_t GrainAt(int x, int y) const;

    // The current paper's grain for a run of a row at a picture position
    // (PaperGrain.h); whether the selected paper has directional grain.
    static void GetGrain(int16_t row, int16_t column, int16_t count, uint8_t* out);
    static bool GetDirectionalGrain();

    float scale = 1.0f;
    float contrast = 1.0f;
    float brightness = 0.5f;

private:
    std::wstring unique_id;
    std::wstring name;
    int16_t width = 0;
    int16_t height = 0;
    std::vector<uint8_t> grain; // width x height
};

class FlowMap
{
public:
    explicit FlowMap(std::wstring uniqueId = L"") : unique_id(std::move(uniqueId)) {}
    virtual ~FlowMap() = default;
    const std::wstring& GetUniqueId() const { return unique_id; }

private:
    std::wstring unique_id;
};
} // namespace Halvane::Tavrin::Content
