#include "DocumentChannels.h"

#include "Canvas.h"

#include "Source/Workspace/DisplayNames.h"

#include "ZkCore/TZkStringUTF8.h"

bool make_first_channel(canvas* document)
{
    if (!document || !DocumentChannels::new_mask)
        return false;
    TZkStringUTF8 name;
    GetIndexString(name, kFirstChannelNameList, kFirstChannelNameEntry);
    mask_entry* first = DocumentChannels::new_mask(document, document, 0, name, nullptr);
    if (!first)
        return false;
    if (DocumentChannels::select_mask)
        DocumentChannels::select_mask(document, first, false);
    return true;
}
