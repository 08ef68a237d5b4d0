// The XML document is a library of its own, below data binding.
#pragma once

#include "UXUtility/XML/XML.h"
