// The tools that change the file system, each with its dialog. Each returns
// 1 when the file system changed, 0 otherwise.
#pragma once

#include <stdint.h>

int paste_copy_dialog();
int paste_move_dialog();
int delete_dialog(int32_t entry);
int new_folder_dialog();
int rename_dialog(int32_t entry);
