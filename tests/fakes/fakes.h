// Test doubles (not yet implemented).
#pragma once
