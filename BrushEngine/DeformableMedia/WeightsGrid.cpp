#include "WeightsGrid.h"

CWeightsGrid glbDeformableMedia;
