// A process short of memory, as the console's 64 MiB make it: an
// address-space limit set in a forked child, a little above what the child
// has mapped already.
#pragma once

#include <string>

// Why such a limit cannot work in this test run ("" when it can): under
// AddressSanitizer the process reserves address space beyond any limit,
// the emulator of scripts/cross-check does not pass the limit on, and in a
// process that ran other tests before (the test program run whole) the
// heap they freed is room the limit does not count.
std::string memory_limit_unusable();

// Limits this process to what it has mapped now plus extra bytes; false
// when the limit cannot be set.
bool limit_memory_to_now_plus(long long extra);

// A one-coloured picture of side x side pixels of 24 bits (3 bytes a pixel
// once decoded), as a PNG of a few kilobytes.
bool write_plain_png(const std::string& path, int side, int r, int g, int b);
