#include "FdkHostCallbacks.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"

void fdkTouchCanvas()
{
    if (canvas_main_buffer)
        canvas_main_buffer->changed = true;
}

int16_t fdkGetPictureSize(picture* target, int16_t* height, int16_t* width)
{
    if (!target)
        return -50;
    if (height)
        *height = target->height;
    if (width)
        *width = target->width;
    return 0;
}
