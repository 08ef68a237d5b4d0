// What the layer panel's own files share.
#pragma once

#include <cstdint>

class canvas;
class cruiser;

constexpr short kCompositeMethodParameter = 74;
constexpr short kDepthMethodParameter = 128;
constexpr short kFeatherToken = 97;
constexpr short kOpacityToken = 98;
constexpr short kMaskingToken = 99;
constexpr short kRestoreFrisketToken = 101;
constexpr short kFeatherUndoAlert = 249;
constexpr short kFeatherRefusedAlert = 348;
constexpr short kNoRestorablePathAlert = 359;
constexpr short kLineWidthToken = 213;

// Records a token carrying one 16.16 value (length 12).
void record_fixed_token(short token, int32_t value);
// Records token 99: flag bit 0 for the item form, then the mode (length 10).
void record_masking_token(bool item, short mode);

namespace layer_panel_detail
{
void Invalidate(cruiser* item);
void MarkChanged(canvas* document);
// Applies a composite method to the current layer as the method menu does
// and records parameter 74.
void ApplyMethod(canvas* document, cruiser* current, short method, short recorded_parameter);
void ApplyDepthMethod(canvas* document, cruiser* current, short method);
void ApplyOpacityToSelection(canvas* document);
void ApplyLineWidthToSelection(canvas* document);
} // namespace layer_panel_detail
