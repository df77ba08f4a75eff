// Base of every window (not yet implemented).
#pragma once
