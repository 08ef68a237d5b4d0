#include "TestBrushHost.h"
