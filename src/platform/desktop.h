// What the desktop build keeps in place of the console's hardware, for
// inspection.
#pragma once

#include <stdint.h>

// Times the clock device was opened.
int platform_clock_device_opens();
// Last value stored at a byte offset of the register block.
uint16_t platform_clock_register(unsigned offset);
// The rectangle of the last push to the display ((0, 0, 0, 0) = whole
// screen; each of them NO_PUSH before the first push).
const int NO_PUSH = -1;
void platform_last_update(int* x, int* y, int* w, int* h);
