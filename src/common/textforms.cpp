// textforms (not yet implemented).
#include "common/textforms.h"
