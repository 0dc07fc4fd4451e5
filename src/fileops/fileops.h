// The tools that change the file system, each with its dialog. Each returns
// 1 when the file system changed, 0 otherwise.
#pragma once

#include <stdint.h>
#include <string>

const int COPY_CHUNK_BYTES = 4096; // what copy_file reads and writes at a time

int paste_copy_dialog();
int paste_move_dialog();
int delete_dialog(int32_t entry);
int new_folder_dialog();
int rename_dialog(int32_t entry);

// Whether anything, of any kind, is at path (a link counts, even a broken
// one): what a rename or a copy would replace.
bool path_exists(const std::string& path);
// Whether both paths name the same entry (same device and inode, links not
// followed): on FAT a name in another letter case finds the entry itself.
bool same_entry(const std::string& a, const std::string& b);
// Copies the bytes of a regular file. A new name is created and written;
// an existing file (or the file a link leads to) is replaced only once the
// whole copy is on the card. Returns 1 when every byte reached the card;
// otherwise nothing is left of what it wrote, an existing file keeps its
// bytes, and it returns 0.
int copy_file(const std::string& source, const std::string& destination);
