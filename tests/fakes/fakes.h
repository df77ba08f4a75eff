// Test doubles for the ui services: clock and second timers, pickers, message box, beep.
#pragma once

#include "fakes/fakeclock.h"
#include "fakes/fakedialogs.h"
#include "fakes/fakeservicesscope.h"
