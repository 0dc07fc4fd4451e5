// A process short of memory, as the console's 64 MiB make it: an
// address-space limit set in a forked child, a little above what the child
// has mapped already.
#pragma once

#include <string>

// Why such a limit cannot work in this test run ("" when it can): under
// AddressSanitizer the process reserves address space beyond any limit,
// and the emulator of scripts/cross-check does not pass the limit on (it is
// tried in a child).
std::string memory_limit_unusable();

// In a process that ran other tests before (the test program run whole),
// the heap they freed is room that the limit does not count: such a test
// runs again in a new process of the test program, alone. Whether this one
// must, and whether the test passed there.
bool needs_a_process_of_its_own();
bool passes_in_a_process_of_its_own();

// Limits this process to what it has mapped now plus extra bytes; false
// when the limit cannot be set.
bool limit_memory_to_now_plus(long long extra);

// A one-coloured picture of side x side pixels of 24 bits (3 bytes a pixel
// once decoded), as a PNG of a few kilobytes.
bool write_plain_png(const std::string& path, int side, int r, int g, int b);
