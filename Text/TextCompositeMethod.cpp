#include "TextCompositeMethod.h"

int16_t convert_composite_method(int16_t method)
{
    switch (method)
    {
    case 1:  // dye absorption
    case 4:  // multiply down
    case 11: // multiply
    case 25: // gel cover
        return 6;
    case 2:
        return 1;
    case 3:
        return 2;
    case 5:
        return 3;
    case 6:
        return 4;
    case 9:
        return 5;
    case 12:
        return 7;
    case 13:
        return 8;
    case 14:
        return 9;
    case 15:
        return 10;
    case 17:
        return 11;
    case 18:
        return 12;
    case 19:
        return 13;
    case 21:
        return 14;
    case 22:
        return 15;
    case 23:
        return 16;
    case 24:
        return 17;
    default:
        return 0;
    }
}
