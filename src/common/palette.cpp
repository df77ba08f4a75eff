// palette (not yet implemented).
#include "common/palette.h"
