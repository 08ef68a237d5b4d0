#include "QuickDraw.h"

void SetRect(Rect* r, int left, int top, int right, int bottom)
{
    if (!r)
        return;
    r->left = int16_t(left);
    r->top = int16_t(top);
    r->right = int16_t(right);
    r->bottom = int16_t(bottom);
}
