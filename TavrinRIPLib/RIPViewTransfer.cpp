// Least form of the view transfer set-up, until the tile-to-view transfers
// replace this file.
#include "IRIP.h"

#include <cstdint>

uint8_t _transfer_table_red[1024];
uint8_t* _transfer_table_green = nullptr;
uint8_t* _transfer_table_blue = nullptr;
uint8_t* _transfer_table_alpha = nullptr;

bool RIP_setup_transfer_tables()
{
    _transfer_table_green = _transfer_table_red + 256;
    _transfer_table_blue = _transfer_table_red + 512;
    _transfer_table_alpha = _transfer_table_red + 768;
    return true;
}

RIPTileToViewProc IRIP::get_view_tracing(int16_t) { return nullptr; }
