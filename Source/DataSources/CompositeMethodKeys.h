// The keys by which the composite-method lists name the layer composite
// methods ("alg_normal", "alg_gelcover", ...) and the method numbers the
// raster core composites by. A list item's key is parsed into its number when
// the list is read, and a number is shown by its key. The numbers 7, 10, 16
// and 20, negatives and 26 and above have no key.
#pragma once

#include "Platform/Renderer/MergeModes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace Halvane::Tavrin::DataSources
{
struct CompositeMethodKey
{
    std::string_view key;
    Renderer::MergeModes::LayerCombine method;
};

// Every key with its method, in method order.
std::span<const CompositeMethodKey> CompositeMethodKeys();

// The method a key names; nothing when the key names none (keys are matched
// exactly, case included).
std::optional<Renderer::MergeModes::LayerCombine> CompositeMethodFromKey(std::string_view key);

// The key of a method number; nothing when the number has no key.
std::optional<std::string_view> KeyOfCompositeMethod(int16_t method);
} // namespace Halvane::Tavrin::DataSources
