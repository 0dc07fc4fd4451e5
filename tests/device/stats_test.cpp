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
      {"2048 100 50 1 0 80 0\n", "MemTotal: 64000 kB\nMemFree:      12345 kB\n", "Memory used: 8 Mo\nmemfree = 12345 kB\n"},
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
    // Both printers write into one capture, used memory first. 2048 × 4096 bytes is 8 Mo;
    // 1073741824 × 4096 is 2^42, whose low 32 bits are zero, hence the 0.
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

TEST(Statistics, CardSpace) {
  TempDir dir;
  platform_set_card_root(dir.path.c_str());
  // Neither figure can be -1 after a successful reading, so a stale value cannot pass.
  card_free_mb = card_total_mb = -1;
  read_card_space();
  struct statfs fs;
  ASSERT_EQ(statfs(dir.path.c_str(), &fs), 0);
  EXPECT_EQ(card_total_mb, static_cast<int32_t>(static_cast<uint64_t>(fs.f_bsize) * fs.f_blocks / 1048576));
  // Free space may change between the two readings, hence the margin of 64.
  EXPECT_NEAR(card_free_mb, static_cast<double>(static_cast<uint64_t>(fs.f_bsize) * fs.f_bfree / 1048576), 64);

  platform_set_card_root("/nonexistent/card/");
  card_free_mb = card_total_mb = 0;
  testing::internal::CaptureStdout();
  read_card_space();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "analyse SD impossible\n");
  EXPECT_EQ(card_free_mb, 0);
  // With the root still missing, a refresh has to keep the last figure.
  card_free_mb = 5;
  refresh_card_space();
  EXPECT_EQ(card_free_mb, 5);
}

} // namespace
