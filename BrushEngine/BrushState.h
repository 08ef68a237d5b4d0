// The brush state every dab reads: colours, grain and opacity with their
// precomputed 16-bit factors, depth, smoothing, mask mode and the position
// of the dab being stored. The host owns the record (its BSR, context slot
// 62); the engine reaches it through pBSR.
#pragma once

#include <cstdint>

struct BrushStateRec
{
    uint32_t cur_color = 0; // during a dab, the varied colour of that dab
    uint32_t bkg_color = 0;
    uint32_t paper_color = 0;
    int32_t grain = 0; // 16.16
    uint16_t grain_k16447 = 0;
    uint16_t grain_k516 = 0;
    uint16_t grain_k258 = 0;
    uint16_t grain_u16 = 0; // grain limited to 0xFFFF
    uint16_t grain_k257 = 0;
    uint16_t opacity_k16447 = 0;
    uint16_t opacity_k516 = 0;
    uint16_t opacity_k258 = 0;
    uint16_t opacity_u16 = 0;
    uint16_t opacity_k257 = 0;
    int32_t opacity = 0;   // 16.16
    int32_t depth = 0;     // 16.16
    int32_t smoothing = 0; // 16.16
    uint16_t depth_8_8 = 0;
    uint16_t smoothing_8_8 = 0;
    uint8_t z_drawing_type = 0;
    uint8_t z_drawing_mask = 0;
    // The rendering framework's pigment tables, put here by load_colormix_tables.
    const int16_t* absorbance_table = nullptr; // 256 signed absorbances, by channel value
    const uint8_t* density_table = nullptr;    // channel value, by absorbance
    uint32_t* mask_table = nullptr;            // 256 colours, background to current colour
    uint8_t mask_mode = 1;                     // 1 no mask, 2 limited by the mask, 3 by the inverted mask
    uint8_t wet_mode = 0;
    uint8_t pick_up_underlying = 0;
    uint8_t clone_sample = 0;
    uint8_t behavior_bit4 = 0;
    uint8_t layer_alpha = 0;
    uint8_t masked_target = 0;
    int32_t dab_x = 0; // 16.16
    int32_t dab_y = 0;
    int16_t mask_step = 4;
    int16_t mask_offset = 0;
};

extern BrushStateRec* pBSR;

// Points pBSR at record and tells the colour operations where its table
// fields are (load_colormix_tables fills them through pBSR). BEInit calls it
// with the record of context slot 62.
void InstallBrushStateRec(BrushStateRec* record);

// round(value x k / 65536) as the engine keeps it: (trunc(k x value) +
// 0x8000) >> 16 as an unsigned 32-bit quantity, kept in 16 bits.
uint16_t BrushStateFactor(int32_t value, int32_t k);

void set_brush_state_cur_color(uint32_t pixel);
void set_brush_state_bkg_color(uint32_t pixel);
// grain (16.16, 0 to 0x10000) mapped into the variant's "min-grain" to
// "max-grain", then the grain block.
void set_brush_state_grain(int32_t grain);
// The opacity block from opacity itself (16.16), without a range.
void set_brush_state_opacity(int32_t opacity);
// The grain block without the range mapping (the direct dab entry's way).
void set_brush_state_grain_direct(int32_t grain);

// After a change of the current colour: the mask table of the colorize
// methods, the object brushes' colour, the mixer wells.
void brush_color_change();
