// Files and folders for the tests, the benchmark, the fuzz targets and the
// tools: one way to remove a folder's tree, to ask what a path is and to
// name it to a shell.
#pragma once

#include <string>

// Removes the path and, for a folder, everything in it; links are removed,
// not followed. What cannot be removed stays.
void remove_tree(const std::string& path);
// Whether the entry at path is a folder itself (a link to one is not).
bool is_folder(const std::string& path);
// Whether the path leads to a folder, through links too.
bool leads_to_folder(const std::string& path);
// A word for sh -c: in single quotes, each quote of its own written '\''.
std::string shell_word(const std::string& word);
