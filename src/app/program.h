// The program: start-up, the browser's frame loop and the hand-over to the
// menu program at shutdown.
#pragma once

#include "app/browser.h"

// Start-up steps 1 to 17 (everything before the first frame).
void start_up();
// Draws the browser and pushes it: the whole screen after a rescan or a
// tool change, otherwise the list area.
void show_browser_frame();
// One turn of the browser loop: draw, push, poll, handle. Returns false once
// the user has confirmed quitting.
bool browser_frame();
// Hands the machine to the menu program; returns only if that failed.
void shut_down();
// The program: start-up, frames until quitting, shutdown.
int run_program();
