// The Settings record.
#include "core/settings_record.h"

Settings settings;
