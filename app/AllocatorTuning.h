// How the game asks the C library's allocator to hand memory back: set once at start, before any thread.
#pragma once

namespace nubo {

// Blocks of 128 KiB and more (decoded pictures, renderer copies, stretched copies) get pages of their
// own, returned to the system the moment they are freed, and the heap's free top is trimmed past
// 1 MiB. Left to itself the allocator raises that limit after the first large free and keeps tens of
// megabytes of freed pictures resident. Does nothing where the C library offers no such settings.
void tuneAllocator();

}  // namespace nubo
