// The console's processor clock.
#pragma once

#include <stdint.h>

// Register value that sets the clock to at most mhz.
uint16_t clock_register_value(uint32_t mhz);
// Programs the processor PLL; does nothing where the register cannot be reached.
void set_cpu_clock(uint32_t mhz);
