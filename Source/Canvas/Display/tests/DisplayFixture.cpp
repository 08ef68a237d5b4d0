#include "DisplayFixture.h"
