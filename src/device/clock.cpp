// The processor clock: the PLL register at 0xC0000910 takes the multiplier m
// (minus 8) in its high byte and the divider selection 0x04 in its low byte;
// the clock is m x 7.3728 MHz / 3 from the console's crystal.
#include "device/clock.h"

#include "platform/platform.h"

namespace {
const int NOT_OPENED = -2; // before the first open; a failed open (-1) is kept
int memory_device = NOT_OPENED;
} // namespace

uint16_t clock_register_value(uint32_t mhz) {
  uint32_t m = static_cast<uint32_t>(static_cast<uint64_t>(mhz) * 3000000u / 7372800u);
  return static_cast<uint16_t>((((m - 8) & 0xFF) << 8) | 0x04);
}

void set_cpu_clock(uint32_t mhz) {
  if (memory_device == NOT_OPENED) memory_device = platform_open_clock_device();
  volatile uint16_t* registers = platform_map_clock_registers(memory_device);
  if (!registers) return;
  registers[0x910 / 2] = clock_register_value(mhz);
}
