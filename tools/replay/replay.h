// The script player of vorpex-replay (replay.cpp): a replay script's
// commands queued as scripted buttons, then the program run with them.
#pragma once

// Plays a script with the program; returns its exit status.
// The script is read from the file script_path, or from the text
// script_text when there is no file (the sheet's built-in tour).
int replay(const char* script_path, const char* script_text);
