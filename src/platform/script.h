// Scripted button input for the desktop build: the replay tool and the tests
// drive the real frame loops with it. A script is a list of steps consumed by
// the polls of the frame loops: a press or a release is delivered by one
// poll; an idle step makes that many polls deliver nothing (each ends a
// frame); a snapshot keeps a copy of the screen as the last frame left it.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

void script_clear();
void script_press(int button);
void script_release(int button);
// press, then idle for frames, then release
void script_tap(int button, int held_frames = 0);
void script_idle(int frames);
void script_snapshot();
// Moves the notice clock forward.
void script_advance_ms(uint32_t ms);
// Writes the screen as a PNG file when the step is reached.
void script_save_png(const std::string& path);
// Ends the program with status 0 when reached (the replay tool's last line).
void script_end();
// Steps not yet consumed.
int script_pending();
// Once the script has run out, this many further polls end the process with
// a message on standard error (a loop that never returns is a failure, not a
// hang). 0 turns the guard off.
void script_set_idle_limit(long polls);

// Copies of the screen taken by snapshot steps, 320x240 16-bit pixels.
int script_snapshot_count();
uint16_t script_snapshot_pixel(int shot, int x, int y);

// Writes a surface of the screen's kind as an RGB PNG file; false when the
// file cannot be written.
struct SDL_Surface;
bool save_surface_png(SDL_Surface* surface, const std::string& path);

// Used by the platform layer.
int script_poll(void* sdl_event);
uint32_t script_clock_skew();
