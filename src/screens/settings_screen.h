// The settings screen.
#pragma once

void run_settings_screen();
