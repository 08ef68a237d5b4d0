// The deformable brush head of one stroke copy as the stroke driver drives
// it: made at the copy's first point from the variant's head values, told
// of every sample, ended before it is deleted. How the head deforms and
// paints is the deformable-media subsystem's own.
#pragma once

#include <cstdint>

struct BrushTrackingState;

// The variant's head values ("oil-profile" and the seven "dm-" values).
struct DeformableHeadValues
{
    int32_t dabType = 0;
    int32_t oilProfile = 0;
    float fanness = 0, roundness = 0, profile = 0, length = 0, rigidity = 0, friction = 0, heightMin = 0;
};

class CDeformableBitmapBrush
{
public:
    virtual ~CDeformableBitmapBrush() = default;
    virtual void Initialize(int32_t dabType, int32_t oilProfile, float fanness, float roundness,
                            float profile, float length, float rigidity, float friction, float heightMin);
    // One sample of the stroke; first for the copy's first point.
    virtual void UpdateDeformableMedia(const BrushTrackingState* state, bool first);
    virtual void Terminate();

    const DeformableHeadValues& Values() const { return values; }
    int32_t Updates() const { return updates; }
    bool Terminated() const { return terminated; }

private:
    DeformableHeadValues values;
    int32_t updates = 0;
    bool terminated = false;
};
