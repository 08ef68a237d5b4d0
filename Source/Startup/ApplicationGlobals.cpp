#include "ApplicationGlobals.h"

uint8_t preserve_transparency = 0;
uint8_t pick_up_underlying_color = 0;
int16_t main_rsrcid = 0;
int16_t application_rsrcid = 0;
bool has_emmx = true;
bool emmx = true;
