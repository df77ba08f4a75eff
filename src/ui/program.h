// The window runtime (not yet implemented).
#pragma once
