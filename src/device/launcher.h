// The launcher dialogs: start a program at a chosen clock by replacing this
// process with it. They return only when the user cancels.
#pragma once

#include <stdint.h>

void launch_program_dialog(int32_t entry);
void open_with_dialog(int32_t entry);
void open_associated_dialog(const char* name, const char* program);
