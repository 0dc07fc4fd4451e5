// The configuration file "vorpex.ini": read into the Settings record at
// start-up, written back by the settings screen.
#pragma once

#include <string>

void load_settings();
void save_settings();

// A path named in a settings file, made whole: a relative one names a place
// below the start directory.
std::string path_from_start_dir(const std::string& path);
