// The text form of the depth composite methods: "dalg_ignore", "dalg_add",
// "dalg_subtract", "dalg_replace". Other values print as "dalg_ignore";
// other names read as 0.
#pragma once

#include "DataBinding/Conversion/PreferenceConversion.h"
#include "Platform/Renderer/DepthCombine.h"

namespace HlvPref::Detail
{
template <> class ConversionPolicy<Renderer::DepthCombine>
{
public:
    static std::wstring ToString(const Renderer::DepthCombine& value);
    static Renderer::DepthCombine FromString(const std::wstring& text);
};
} // namespace HlvPref::Detail
