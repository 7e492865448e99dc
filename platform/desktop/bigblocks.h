#pragma once

// Has the C library's allocator give every block of a quarter megabyte or more a mapping of
// its own, which goes back to the system when the block is freed. By default the allocator
// raises that threshold as such blocks are freed, up to 32 MB, and blocks below it then come
// from its heaps, which keep them once freed: after a refresh of a big file, read in parts
// of 16 MB, hundreds of megabytes would stay held through the next refresh's peak. Where the
// allocator has no such setting, nothing happens. Safe to call again.
void mapBigBlocksApart();
