// An entry of the Clone Source panel's image list: it stands for the
// current document's clone-source image of its name, and finds the image
// again by that name whenever it needs it.
#pragma once

#include "DataBinding/ImageListItem.h"

#include "ZkCore/TZkStringUTF8.h"

namespace Halvane::Tavrin
{

class CloneSourceItem : public DataBinding::IImageListItem
{
public:
    explicit CloneSourceItem(const TZkStringUTF8& name) : mName(name) {}

    // Renames the current document's current image. When another image
    // already has the name the item keeps its own, so that it still stands
    // for the image it showed.
    void setName(const std::wstring& name) override;
    std::wstring getName() const override { return std::wstring(mName); }
    bool isSelected() const override { return mSelected; }
    // Selecting makes the item's image the current clone source (once).
    void setSelected(bool on) override;
    Utility::ImageBuffer* getIcon(unsigned long size) override;

private:
    TZkStringUTF8 mName;
    bool mSelected = false;
};

} // namespace Halvane::Tavrin
