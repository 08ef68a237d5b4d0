#include "MergeModeDataSource.h"

#include "CompositeMethodKeys.h"

#include <array>

namespace Halvane::Tavrin::DataSources
{
namespace
{
constexpr std::array<std::string_view, 4> kDepthKeys = {"dalg_ignore", "dalg_add", "dalg_subtract",
                                                        "dalg_replace"};
} // namespace

MergeModeDataSource& MergeModeDataSource::instance()
{
    static MergeModeDataSource source;
    return source;
}

bool MergeModeDataSource::setMergeMode(int16_t method)
{
    if (method < 0 || method > 25)
        return false;
    mMethod = method;
    return true;
}

std::string_view MergeModeDataSource::selectedKey() const
{
    // The numbers without a key of their own show as the first entry.
    return KeyOfCompositeMethod(mMethod).value_or("alg_opacity");
}

DepthMergeModeDataSource& DepthMergeModeDataSource::instance()
{
    static DepthMergeModeDataSource source;
    return source;
}

bool DepthMergeModeDataSource::setDepthMode(int16_t method)
{
    if (method < 0 || method > 3)
        return false;
    mMethod = method;
    return true;
}

std::string_view DepthMergeModeDataSource::selectedKey() const
{
    return kDepthKeys[size_t(mMethod)];
}
} // namespace Halvane::Tavrin::DataSources
