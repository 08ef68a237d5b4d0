// The text form of the layer composite methods: their names in the
// preferences file and in list item files. Unknown names read as the
// opacity method (0) and unknown values print as it; neither throws.
#pragma once

#include "DataBinding/Conversion/PreferenceConversion.h"
#include "Platform/Renderer/MergeModes.h"

namespace HlvPref::Detail
{

template <> class ConversionPolicy<Renderer::MergeModes::LayerCombine>
{
public:
    static std::wstring ToString(const Renderer::MergeModes::LayerCombine& value);
    static Renderer::MergeModes::LayerCombine FromString(const std::wstring& text);
};

} // namespace HlvPref::Detail
