// The processor clock: the PLL value written into the register block for a
// clock, and the one opening of the clock device for every setting.
#include "device/clock.h"

#include "platform/desktop.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

namespace {

constexpr unsigned PLL = 0x910; // byte offset of the PLL register

TEST(CpuClock, WritesTheMultiplierAndDividerForEachClock) {
  struct Case {
    uint32_t mhz;
    uint16_t value;
  } table[] = {
      {66, 0x1204},  {100, 0x2004}, {133, 0x2E04},
      {200, 0x4904}, {300, 0x7204}, {1, 0xF804}, // a multiplier below 8 wraps within the byte
  };
  for (const Case& c : table) {
    set_cpu_clock(c.mhz);
    EXPECT_EQ(platform_clock_register(PLL), c.value) << c.mhz;
    EXPECT_EQ(platform_clock_register(PLL - 2), 0) << c.mhz;
    EXPECT_EQ(platform_clock_register(PLL + 2), 0) << c.mhz;
  }
}

// The device stays open for the rest of the run: the first call opens it,
// in this test or in any that ran before it in the same process, and no
// later call opens it again.
TEST(CpuClock, OpensTheDeviceOnlyOnTheFirstCall) {
  EXPECT_LE(platform_clock_device_opens(), 1);
  set_cpu_clock(133);
  EXPECT_EQ(platform_clock_device_opens(), 1);
  set_cpu_clock(200);
  EXPECT_EQ(platform_clock_device_opens(), 1);
  EXPECT_EQ(platform_clock_register(PLL), 0x4904);
}

TEST(CpuClock, StartUpSetsTheClockOfTheSettingAndLaterCallsReuseTheDevice) {
  TempDir dir;
  start_in(dir, "speed: 133\n");
  EXPECT_EQ(platform_clock_register(PLL), 0x2E04);
  EXPECT_EQ(platform_clock_device_opens(), 1);
  set_cpu_clock(300);
  set_cpu_clock(66);
  EXPECT_EQ(platform_clock_register(PLL), 0x1204);
  EXPECT_EQ(platform_clock_device_opens(), 1);
}

} // namespace
