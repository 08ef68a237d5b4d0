#include "LayerCombineConversion.h"

namespace HlvPref::Detail
{
namespace
{
using Renderer::MergeModes::LayerCombine;

struct NamedMethod
{
    LayerCombine value;
    const wchar_t* name;
};

constexpr NamedMethod kMethods[] = {
    {Renderer::MergeModes::kOpacity, L"alg_opacity"},
    {Renderer::MergeModes::kDyeAbsorption, L"alg_dye_absorption"},
    {Renderer::MergeModes::kReplaceChroma, L"alg_replace_chroma"},
    {Renderer::MergeModes::kReverseOut, L"alg_reverse_out"},
    {Renderer::MergeModes::kMultiplyDown, L"alg_multiply_down"},
    {Renderer::MergeModes::kZBuffer, L"alg_z_buffer"},
    {Renderer::MergeModes::kPseudocolor, L"alg_pseudocolor"},
    {Renderer::MergeModes::kNormal, L"alg_normal"},
    {Renderer::MergeModes::kDissolve, L"alg_dissolve"},
    {Renderer::MergeModes::kMultiply, L"alg_multiply"},
    {Renderer::MergeModes::kScreen, L"alg_screen"},
    {Renderer::MergeModes::kOverlay, L"alg_overlay"},
    {Renderer::MergeModes::kSoftLight, L"alg_soft_light"},
    {Renderer::MergeModes::kHardLight, L"alg_hard_light"},
    {Renderer::MergeModes::kDarken, L"alg_darken"},
    {Renderer::MergeModes::kLighten, L"alg_lighten"},
    {Renderer::MergeModes::kDifference, L"alg_difference"},
    {Renderer::MergeModes::kHue, L"alg_hue"},
    {Renderer::MergeModes::kSaturation, L"alg_saturation"},
    {Renderer::MergeModes::kColor, L"alg_color"},
    {Renderer::MergeModes::kLuminosity, L"alg_luminosity"},
    {Renderer::MergeModes::kGelCover, L"alg_gelcover"},
};
} // namespace

std::wstring ConversionPolicy<LayerCombine>::ToString(const LayerCombine& value)
{
    for (const NamedMethod& method : kMethods)
        if (method.value == value)
            return method.name;
    return kMethods[0].name;
}

LayerCombine ConversionPolicy<LayerCombine>::FromString(const std::wstring& text)
{
    for (const NamedMethod& method : kMethods)
        if (text == method.name)
            return method.value;
    return Renderer::MergeModes::kOpacity;
}

} // namespace HlvPref::Detail
