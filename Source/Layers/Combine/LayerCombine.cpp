#include "LayerCombine.h"

#include "Source/Picture/Picture.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/RIPCombineKernels.h"

void float_combine_setup(layer* l, bool keep_alpha, bool ignore_view_mask)
{
    if (!l)
        return;
    IRIP::float_combine_setup(l->opacity, l->view_mask != 0, l->composite_method, l->transparency_masked != 0,
                              l->transparency_inverted != 0, l->mask_used != 0, l->mask_inverted != 0,
                              keep_alpha, ignore_view_mask);
}

void float_combine_setup_shapes(shape* s, bool stroke)
{
    if (!s)
        return;
    if (stroke)
        IRIP::float_combine_setup_shapes(s->stroke_opacity, int16_t((s->flags >> 26) & 0x3F));
    else
        IRIP::float_combine_setup_shapes(s->fill_opacity, int16_t((s->flags >> 20) & 0x3F));
}

void fc_max_mask_flat(uint32_t* d, uint32_t* s, int16_t count)
{
    RIP_fc_max_mask_flat(d, s, count);
}
void fc_max_mask_norm(uint32_t* d, uint32_t* s, int16_t count)
{
    RIP_fc_max_mask_norm(d, s, count);
}
void fc_max_mask_inv(uint32_t* d, uint32_t* s, int16_t count)
{
    RIP_fc_max_mask_inv(d, s, count);
}
void fc_opacity_mask_flat(uint32_t* d, uint32_t* s, int16_t count)
{
    RIP_fc_opacity_mask_flat(d, s, count);
}
void fc_opacity_mask_norm(uint32_t* d, uint32_t* s, int16_t count)
{
    RIP_fc_opacity_mask_norm(d, s, count);
}
void fc_opacity_mask_inv(uint32_t* d, uint32_t* s, int16_t count)
{
    RIP_fc_opacity_mask_inv(d, s, count);
}
