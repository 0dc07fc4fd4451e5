// The configuration file "vorpex.ini": read into the Settings record at
// start-up, written back by the settings screen.
#pragma once

void load_settings();
void save_settings();
