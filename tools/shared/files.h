// Files and folders for the tests, the benchmark, the fuzz targets and the
// tools: one way to remove a folder's tree and to ask what a path is.
#pragma once

#include <string>

// Removes the path and, for a folder, everything in it; links are removed,
// not followed. What cannot be removed stays.
void remove_tree(const std::string& path);
// Whether the entry at path is a folder itself (a link to one is not).
bool is_folder(const std::string& path);
// Whether the path leads to a folder, through links too.
bool leads_to_folder(const std::string& path);
