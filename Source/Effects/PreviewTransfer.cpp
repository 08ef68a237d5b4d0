#include "PreviewTransfer.h"

bool unity_transfer = true;
