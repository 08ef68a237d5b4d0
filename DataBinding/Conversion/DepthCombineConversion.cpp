#include "DepthCombineConversion.h"

#include "NamedValues.h"

namespace HlvPref::Detail
{
namespace
{
constexpr NamedValue<Renderer::DepthCombine> kDepthMethods[] = {
    {Renderer::kDepthIgnore, L"dalg_ignore"},
    {Renderer::kDepthAdd, L"dalg_add"},
    {Renderer::kDepthSubtract, L"dalg_subtract"},
    {Renderer::kDepthReplace, L"dalg_replace"},
};
} // namespace

std::wstring ConversionPolicy<Renderer::DepthCombine>::ToString(const Renderer::DepthCombine& value)
{
    return NameOf(kDepthMethods, value, L"dalg_ignore");
}

Renderer::DepthCombine ConversionPolicy<Renderer::DepthCombine>::FromString(const std::wstring& text)
{
    return ValueOf(kDepthMethods, text, Renderer::kDepthIgnore);
}
} // namespace HlvPref::Detail
