// Temporary: replaced by the dialogs, the file operations, the launcher and
// the settings screen.
#include "device/launcher.h"
#include "fileops/fileops.h"
#include "settings/settings_screen.h"
#include "ui/dialog.h"

void draw_tile_box(SDL_Surface*, SDL_Surface*, int, int, int, int) {}
int confirm_overwrite(const char*, const char*) { return 0; }
int confirm_quit() { return 1; }
int paste_copy_dialog() { return 0; }
int paste_move_dialog() { return 0; }
int delete_dialog(int32_t) { return 0; }
int new_folder_dialog() { return 0; }
int rename_dialog(int32_t) { return 0; }
void launch_program_dialog(int32_t) {}
void open_with_dialog(int32_t) {}
void open_associated_dialog(const char*, const char*) {}
void run_settings_screen() {}
