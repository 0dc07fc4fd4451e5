// The plain selection sort over the entry table, the reference the ordering
// test and the benchmark hold order_entries to: the list order every sort
// mode must give, equal keys included.
#pragma once

#include <stdint.h>
#include <vector>

// The list order that the plain selection sort gives for a sort mode (1 to
// 4; any other value leaves the listing's order), over the current entry
// table: each pass puts at position i the leftmost best key among positions
// i..end-1, swapped in from where it stands.
std::vector<int32_t> reference_order(uint8_t sort);
