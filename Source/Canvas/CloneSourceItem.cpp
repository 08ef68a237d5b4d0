#include "CloneSourceItem.h"

#include "Canvas.h"
#include "CloneSources.h"

namespace Halvane::Tavrin
{

void CloneSourceItem::setName(const std::wstring& name)
{
    const TZkStringUTF8 wanted(name);
    if (canvas* document = canvas_main_buffer)
    {
        if (!document->RenameCurrentCloneSource(wanted) && !(wanted == mName) &&
            document->CloneSourceImageFind(wanted))
            return;
    }
    mName = wanted;
}

void CloneSourceItem::setSelected(bool on)
{
    mSelected = on;
    canvas* document = canvas_main_buffer;
    if (!on || !document || document->clone_source_prefs.current_source_name == mName)
        return;
    document->clone_source_prefs.current_source_name = mName;
    document->SetCurrentCloneSource();
}

Utility::ImageBuffer* CloneSourceItem::getIcon(unsigned long)
{
    canvas* document = canvas_main_buffer;
    if (!document)
        return nullptr;
    CloneSourceImage* image = document->CloneSourceImageFind(mName);
    return image ? image->icon : nullptr;
}

} // namespace Halvane::Tavrin
