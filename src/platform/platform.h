// The one place where the console and a desktop differ: the card's mount
// point, the display, the buttons, the clock, the clock register and the
// hand-over to another program. Nothing outside this folder knows which
// machine it runs on.
#pragma once

#include <SDL.h>
#include <stdint.h>

// The console's screen: every picture the program draws is this size.
const int SCREEN_W = 320;
const int SCREEN_H = 240;

// Mount point of the memory card, ending in "/" ("/mnt/sd/" on the console).
const char* platform_card_root();
// Points the card somewhere else (the desktop preview's demo card, a test's
// fixture folder). The text is copied.
void platform_set_card_root(const char* path);

// The 320x240 16-bit surface that all drawing uses and every push shows:
// the one platform_open_display made (a tool or test may set its own).
extern SDL_Surface* screen;

// Sets the 320x240 16-bit video mode and makes screen the surface that all
// drawing uses, which it also returns (NULL when the mode cannot be set). On
// a desktop the window shows it scaled; the surface stays 320x240.
SDL_Surface* platform_open_display();
// Pushes a rectangle of the screen to the display; (0, 0, 0, 0) is the whole
// screen. Each frame loop pushes exactly once per frame.
void platform_update_rect(SDL_Surface* surface, int x, int y, int w, int h);

// Takes at most one console event from the queue into *record and returns 1;
// returns 0 and leaves *record as it was when none is pending. Only joystick
// button events reach the caller: a desktop translates its keys into them
// and drops everything else. Closing the desktop window ends the program.
int platform_poll_event(SDL_Event* record);

// Milliseconds since start, for notices.
uint32_t platform_ticks();

// The processor time this process has taken so far, user and system
// together, in microseconds (Linux 2.4 counts it in ticks of 10 ms).
long long platform_cpu_time();
// The cycles of the console's processor that a second of processor time
// here stands for. On the console: the clock in force, read back from its
// register. On a desktop: measured the first time it is asked, by timing a
// reference work whose count of instructions is known, one instruction
// here standing for one cycle of the console's ARM920T; so the speed of the
// machine, and the slow-down of an emulator or of a checker the program
// runs under, are in it.
long long platform_console_hz();
// The bytes of the heap in use, as the C library's allocator counts them
// (0 where another allocator keeps its own books: the sanitizers').
long platform_heap_in_use();

// Changes to dir (unless it is empty) and replaces the process with the
// program at path, with the argument list argv (ending in NULL). Returns only
// when that failed; then nothing has been run. Names are never cut short.
void platform_exec(const char* dir, const char* path, char* const argv[]);

// Opens path as open(2) does and marks the descriptor close-on-exec (with
// fcntl after the open: the console's Linux 2.4 has no flag for it in
// open), so that no program started later inherits it. Returns the
// descriptor, or -1.
int platform_open(const char* path, int flags, unsigned mode);

// Total and free bytes of the card's file system; 0 on failure.
int platform_card_space(uint64_t* block_size, uint64_t* free_blocks, uint64_t* total_blocks);

// The clock register block of the console's system-on-chip. open returns a
// descriptor (-1 on failure); map returns the 64 KiB register block at
// physical 0xC0000000, or NULL. A desktop has no such hardware: it keeps the
// block in memory so that the last value written can be read back.
int platform_open_clock_device();
volatile uint16_t* platform_map_clock_registers(int fd);
