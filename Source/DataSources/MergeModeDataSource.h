// The selected entries of the two composite-method lists the layer controls
// show: "layer-merge-modes" (layer methods 0 to 25, by the keys of
// CompositeMethodKeys.h; 7, 10, 16 and 20 show as "alg_opacity") and the
// depth methods 0 to 3 ("dalg_ignore", "dalg_add", "dalg_subtract",
// "dalg_replace").
#pragma once

#include <cstdint>
#include <string_view>

namespace Halvane::Tavrin::DataSources
{
class MergeModeDataSource
{
public:
    static MergeModeDataSource& instance();
    // False, with the selection kept, outside 0 to 25.
    bool setMergeMode(int16_t method);
    int16_t mergeMode() const { return mMethod; }
    std::string_view selectedKey() const;

private:
    int16_t mMethod = 0;
};

class DepthMergeModeDataSource
{
public:
    static DepthMergeModeDataSource& instance();
    // False, with the selection kept, outside 0 to 3.
    bool setDepthMode(int16_t method);
    int16_t depthMode() const { return mMethod; }
    std::string_view selectedKey() const;

private:
    int16_t mMethod = 0;
};
} // namespace Halvane::Tavrin::DataSources
