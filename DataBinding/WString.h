// The string-list element lives with the text forms, below the XML document.
#pragma once

#include "DataBinding/Conversion/WString.h"
