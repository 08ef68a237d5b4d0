// The text forms live below the XML document, which reads and writes them.
#pragma once

#include "DataBinding/Conversion/PreferenceConversion.h"
