// The memory figures read from statistics text, and the card's space.
#include "device/stats.h"
#include "platform/platform.h"
#include "support/fixture.h"

#include <gtest/gtest.h>
#include <sys/statfs.h>

namespace {

TEST(Statistics, MemoryLinesFromStatisticsText) {
  TempDir dir;
  struct Case {
    const char* statm;
    const char* meminfo;
    const char* printed;
  } table[] = {
      {"2048 100 50 1 0 80 0\n", "MemTotal: 64000 kB\nMemFree:      12345 kB\n",
       "Memory used: 8 Mo\nmemfree = 12345 kB\n"},
      {"garbage", "MemTotal: 1 kB\nBuffers: 2 kB\n", ""},
      {"", "MemFree", ""},
      {"1073741824\n", "xxMemFree:\t77 kB\n", "Memory used: 0 Mo\nmemfree = 77 kB\n"},
  };
  for (const Case& c : table) {
    write_file(dir.path + "statm", c.statm);
    write_file(dir.path + "meminfo", c.meminfo);
    testing::internal::CaptureStdout();
    print_memory_used_from((dir.path + "statm").c_str());
    print_memory_free_from((dir.path + "meminfo").c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.statm;
  }
}

TEST(Statistics, MissingFiles) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  print_memory_used_from("/nonexistent/statm");
  print_memory_free_from("/nonexistent/meminfo");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("/nonexistent/meminfo"), std::string::npos);
}

// Each reading of the card's space: the figures it takes from a card that
// can be read, and what it does when the card cannot be read (the figures
// stay as they were; only the start says so).
TEST(Statistics, CardSpaceReadings) {
  TempDir dir;
  struct statfs fs;
  ASSERT_EQ(statfs(dir.path.c_str(), &fs), 0);
  const uint64_t total = static_cast<uint64_t>(fs.f_bsize) * fs.f_blocks / 1048576;
  const uint64_t free_now = static_cast<uint64_t>(fs.f_bsize) * fs.f_bfree / 1048576;
  const uint64_t kept = 5, kept_total = 7;
  struct Case {
    CardSpaceReading reading;
    bool reads_total;
    const char* said_without_card;
  } table[] = {
      {CARD_SPACE_AT_START, true, "analyse SD impossible\n"},
      {CARD_FREE_SPACE_AGAIN, false, ""},
      {CARD_SPACE_AGAIN, true, ""},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.reading);
    platform_set_card_root(dir.path.c_str());
    card_free_mb = kept;
    card_total_mb = kept_total;
    testing::internal::CaptureStdout();
    read_card_space(c.reading);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(card_total_mb, c.reads_total ? total : kept_total);
    EXPECT_NEAR(static_cast<double>(card_free_mb), static_cast<double>(free_now), 64);

    platform_set_card_root("/nonexistent/card/");
    card_free_mb = kept;
    card_total_mb = kept_total;
    testing::internal::CaptureStdout();
    read_card_space(c.reading);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.said_without_card);
    EXPECT_EQ(card_free_mb, kept);
    EXPECT_EQ(card_total_mb, kept_total);
  }
  card_free_mb = card_total_mb = 0;
}

// A file fits when it is no larger than the free megabytes, at every size
// up to what 64 bits count.
TEST(Statistics, AFileFitsTheFreeSpaceUpToItsLastByte) {
  const uint64_t mb = 1048576, most = ~uint64_t(0);
  struct Case {
    uint64_t free_mb, bytes;
    bool fits;
  } table[] = {
      {0, 0, true},
      {0, 1, false},
      {1, mb, true},
      {1, mb + 1, false},
      {5120, 5 * (uint64_t(1) << 30), true},
      {uint64_t(1) << 31, uint64_t(1) << 51, true}, // 2 PiB free: past a 32-bit count of megabytes
      {most / mb, most, false},
      {most / mb, most - mb + 1, true},
      {most, most, true},
  };
  for (const Case& c : table) {
    card_free_mb = c.free_mb;
    EXPECT_EQ(card_has_room_for(c.bytes), c.fits) << c.free_mb << " MiB free, " << c.bytes << " bytes";
  }
  card_free_mb = 0;
}

} // namespace
