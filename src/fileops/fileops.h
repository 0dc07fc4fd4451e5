// The tools that change the file system, each with its dialog. Each returns
// 1 when the file system changed, 0 otherwise.
#pragma once

#include <stdint.h>
#include <string>

constexpr int COPY_CHUNK = 4096;

int paste_copy_dialog();
int paste_move_dialog();
int delete_dialog(int32_t entry);
int new_folder_dialog();
int rename_dialog(int32_t entry);

// Whether anything, of any kind, is at path (a link counts, even a broken
// one): what a rename or a copy would replace.
bool path_exists(const std::string& path);
// Copies the bytes of a regular file; the destination is created or
// emptied. Returns 1 when every byte reached the card; otherwise nothing
// is left of a destination it created or emptied, and it returns 0.
int copy_file(const std::string& source, const std::string& destination);
