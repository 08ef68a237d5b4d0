#include "DeformableBitmapBrush.h"

void CDeformableBitmapBrush::Initialize(int32_t dabType, int32_t oilProfile, float fanness, float roundness,
                                        float profile, float length, float rigidity, float friction,
                                        float heightMin)
{
    values = {dabType, oilProfile, fanness, roundness, profile, length, rigidity, friction, heightMin};
    updates = 0;
    terminated = false;
}

void CDeformableBitmapBrush::UpdateDeformableMedia(const BrushTrackingState*, bool first)
{
    updates = first ? 1 : updates + 1;
}

void CDeformableBitmapBrush::Terminate()
{
    terminated = true;
}
