// Temporary: replaced by the dialogs, the file operations, the launcher and
// the settings screen.
#include "device/launcher.h"
#include "fileops/fileops.h"
#include "settings/settings_screen.h"
#include "ui/dialog.h"

void launch_program_dialog(int32_t) {}
void open_with_dialog(int32_t) {}
void open_associated_dialog(const char*, const char*) {}
void run_settings_screen() {}
