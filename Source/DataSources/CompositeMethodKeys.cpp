#include "CompositeMethodKeys.h"

#include <array>

namespace Halvane::Tavrin::DataSources
{
namespace
{
using namespace Renderer::MergeModes;

constexpr std::array<CompositeMethodKey, 22> kKeys = {{
    {"alg_opacity", kOpacity},
    {"alg_dye_absorption", kDyeAbsorption},
    {"alg_replace_chroma", kReplaceChroma},
    {"alg_reverse_out", kReverseOut},
    {"alg_multiply_down", kMultiplyDown},
    {"alg_z_buffer", kZBuffer},
    {"alg_pseudocolor", kPseudocolor},
    {"alg_normal", kNormal},
    {"alg_dissolve", kDissolve},
    {"alg_multiply", kMultiply},
    {"alg_screen", kScreen},
    {"alg_overlay", kOverlay},
    {"alg_soft_light", kSoftLight},
    {"alg_hard_light", kHardLight},
    {"alg_darken", kDarken},
    {"alg_lighten", kLighten},
    {"alg_difference", kDifference},
    {"alg_hue", kHue},
    {"alg_saturation", kSaturation},
    {"alg_color", kColor},
    {"alg_luminosity", kLuminosity},
    {"alg_gelcover", kGelCover},
}};
} // namespace

std::span<const CompositeMethodKey> CompositeMethodKeys()
{
    return kKeys;
}

std::optional<LayerCombine> CompositeMethodFromKey(std::string_view key)
{
    for (const CompositeMethodKey& entry : kKeys)
        if (entry.key == key)
            return entry.method;
    return std::nullopt;
}

std::optional<std::string_view> KeyOfCompositeMethod(int16_t method)
{
    for (const CompositeMethodKey& entry : kKeys)
        if (entry.method == method)
            return entry.key;
    return std::nullopt;
}
} // namespace Halvane::Tavrin::DataSources
