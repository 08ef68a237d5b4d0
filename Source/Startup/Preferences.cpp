#include "Preferences.h"

preferences_record prefs;
