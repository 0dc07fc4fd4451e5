// What the benchmark and its quick check share: the random entry table and
// folders and files made for the measurements; the reference ordering and
// the removal of a folder come from the shared library (tools/shared/).
#pragma once

#include "shared/files.h"
#include "shared/reference_order.h"

#include <stdint.h>
#include <string>
#include <vector>

// Fills the entry table with ENTRY_CAPACITY entries as a scan would ("." and
// ".." first): names drawn from a small pool, so that many are equal, and
// kinds and sizes drawn from small sets, so that equal keys abound.
void fill_random_table(uint32_t seed);

// Index of the first list position where display_order differs from
// expected, or -1 when they are the same.
int first_difference(const std::vector<int32_t>& expected);

// A fresh folder under base; its path ends in "/". Empty on failure.
std::string make_temp_folder(const std::string& base);
bool write_text(const std::string& path, const std::string& text);
// A folder holding count files whose names are 5 to 60 bytes long (all
// different); some hold a few bytes.
bool make_folder_of_files(const std::string& folder, int count, uint32_t seed);
// A folder holding the first count files of another in strcmp order (the
// order of the names a full folder shows first), of the same sizes.
bool make_folder_of_first_names(const std::string& folder, const std::string& from, int count);
// A file of bytes pseudo-random bytes, on the disk when it returns true.
bool write_random_file(const std::string& path, uint64_t bytes, uint32_t seed);
bool same_bytes(const std::string& a, const std::string& b);
