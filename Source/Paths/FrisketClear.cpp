#include "Frisket.h"

#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Picture/Picture.h"
#include "Source/Thumbnails/Cursor.h"
#include "Source/Workspace/DisplayNames.h"

#include "Platform/Memory/Memory.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <algorithm>
#include <string>

namespace
{
constexpr int16_t kClearTitleList = 80;
constexpr int16_t kClearTitleItem = 1;
constexpr uint32_t kUnselected = 0xFF000000u;
} // namespace

void clear_friskets(picture* target, Rect* rect, bool progress)
{
    if (!target || !rect)
        return;
    rect->top = std::max<int16_t>(rect->top, 0);
    rect->left = std::max<int16_t>(rect->left, 0);
    rect->bottom = std::min<int16_t>(rect->bottom, target->height);
    rect->right = std::min<int16_t>(rect->right, target->width);
    const int width = rect->right - rect->left;
    IPictureDatabase* db = target->pd.database();
    if (width <= 0 || !db || !target->pd.present())
        return;
    auto* row = reinterpret_cast<uint32_t*>(NewPtr(Size(width) * 4));
    if (!row)
        return;
    CCursor::set_cursor(CCursor::kBusy);
    if (progress)
    {
        TZkStringUTF8 title;
        GetIndexString(title, kClearTitleList, kClearTitleItem);
        wk_start(std::string(title.GetUTF8()));
    }
    const int rows = rect->bottom - rect->top;
    for (int y = rect->top; y < rect->bottom; ++y)
    {
        if (db->pb_get(short(y), rect->left, short(width), row))
        {
            for (int i = 0; i < width; ++i)
                row[i] |= kUnselected;
            db->pb_put(short(y), rect->left, short(width), row);
        }
        if (progress)
            wk_fraction(Fixed((int64_t(y - rect->top + 1) << 16) / rows), true);
    }
    if (progress)
        wk_done();
    DisposePtr(reinterpret_cast<Ptr>(row));
}
