// The per-user settings store (not yet implemented).
#include "settings/settingsstore.h"
