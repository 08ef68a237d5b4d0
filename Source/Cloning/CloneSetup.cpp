#include "CloneSetup.h"

double clone_src[2 * kMaxClonePoints] = {};
double clone_dest[2 * kMaxClonePoints] = {};
int16_t clone_org_h[kMaxClonePoints] = {}, clone_org_v[kMaxClonePoints] = {};
int16_t clone_dest_h[kMaxClonePoints] = {}, clone_dest_v[kMaxClonePoints] = {};
int16_t clone_awaiting = 0;
int16_t clone_delta_h = 0, clone_delta_v = 0, master_clone_delta_h = 0, master_clone_delta_v = 0;
int16_t clone_cnt = 0, clone_max = 0;
int16_t penpic_nrows = 0, penpic_ncols = 0;

int16_t clone_points_needed(int type)
{
    static constexpr int16_t kNeeded[] = {0, 1, 2, 2, 2, 2, 3, 4, 4};
    if (type < 0 || type >= int(sizeof kNeeded / sizeof kNeeded[0]))
        return 0;
    return kNeeded[type];
}

void set_clone_type(int type)
{
    clone_max = clone_points_needed(type);
    if (clone_cnt > clone_max)
        clone_cnt = clone_max;
    if (clone_awaiting > clone_max)
        clone_awaiting = clone_max;
}

void set_clone_type(int type, bool, bool)
{
    set_clone_type(type);
}

void add_clone_dest_cp(Point pt)
{
    if (clone_awaiting <= 0)
        return;
    // The awaited points are the last clone_awaiting of the clone_max.
    int index = clone_max - clone_awaiting;
    if (index < 0 || index >= kMaxClonePoints)
    {
        clone_awaiting = 0;
        return;
    }
    clone_dest[2 * index] = pt.h;
    clone_dest[2 * index + 1] = pt.v;
    clone_dest_h[index] = pt.h;
    clone_dest_v[index] = pt.v;
    --clone_awaiting;
}
