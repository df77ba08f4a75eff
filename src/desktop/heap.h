// How the program's heap gives memory back to the system.
#pragma once

namespace desktop {

// Keeps the C library's threshold for large blocks where it starts (128 KiB): left to itself, it
// rises to the largest block freed so far, and the images and buffers of a closed window then stay
// in the heap, between the blocks that outlive them, rather than going back to the system when
// freed. Call once, first thing in main().
void keepLargeBlocksOutOfTheHeap();

// Hands the heap's free pages back to the system. The C library keeps freed memory for reuse and
// gives back only the free space at the heap's end; a window's blocks freed in between stay
// counted against the program. Costs a walk of the heap's free lists: call it once after windows
// were destroyed, not every second.
void giveBackFreeHeap();

} // namespace desktop
