// readings (not yet implemented).
#include "common/readings.h"
