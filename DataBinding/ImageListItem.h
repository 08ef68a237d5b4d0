// The items of image lists: a named, selectable entry with an icon. The
// lists hold pointers to them as keys; whoever fills a list owns its items.
#pragma once

#include <string>

namespace Halvane::Tavrin::Utility
{
class ImageBuffer;
}

namespace Halvane::Tavrin::DataBinding
{

class IImageListItem
{
public:
    virtual ~IImageListItem() = default;
    virtual void setName(const std::wstring& name) = 0;
    virtual std::wstring getName() const = 0;
    virtual bool isSelected() const = 0;
    virtual void setSelected(bool on) = 0;
    // The item's icon, owned by the item's source, or null.
    virtual Utility::ImageBuffer* getIcon(unsigned long size) = 0;
};

} // namespace Halvane::Tavrin::DataBinding
