// The log of a card's writes as the power cut test reads and replays it
// (support/write_log.h), on a log image made here entry by entry: writes
// of one and of several sectors, each with bytes of its own, one over
// another, a flush, a discard, a FUA write, a metadata write and marks.
// Every entry must be read as made, and the card replayed after each one
// must hold what that entry left.
#include "support/fixture.h"
#include "support/write_log.h"

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

namespace {

const uint32_t SECTOR_BYTES = 512;
const size_t CARD_SECTORS = 16;

// An entry as the log-writes target puts it in its log.
struct MadeEntry {
  uint64_t sector;
  uint64_t sectors;
  uint64_t flags;
  const char* mark; // a mark's name, else empty
  bool carries;     // the log holds the sectors' bytes
};

const MadeEntry made[] = {
    {2, 1, 0, "", true},                              // one sector
    {4, 3, 0, "", true},                              // three
    {0, 0, LOGGED_FLUSH, "", false},                  // a flush alone
    {5, 2, LOGGED_DISCARD, "", false},                // sectors named, no bytes
    {0, 0, LOGGED_MARK, "start", false},              // a mark
    {3, 2, LOGGED_FUA, "", true},                     // over the first of the three
    {4, 1, LOGGED_FLUSH | LOGGED_METADATA, "", true}, // a write with a flush before it
    {CARD_SECTORS - 1, 1, 0, "", true},               // the card's last sector
    {0, 0, LOGGED_MARK, "done", false},               // and another
    {0, 0, LOGGED_MARK, "dm-log-writes-end", false},  // the target's own at its removal
};
const size_t MADE_COUNT = sizeof made / sizeof made[0];

std::string bytes_of(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

// The bytes the entry i writes: its own.
std::string bytes_written(size_t i) {
  return made[i].carries ? bytes_of(static_cast<size_t>(made[i].sectors) * SECTOR_BYTES, 100 + static_cast<unsigned>(i))
                         : std::string();
}

std::string little_endian(uint64_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; i++) s += static_cast<char>((v >> (8 * i)) & 0xff);
  return s;
}

// The log image of the first entries of made, its super block counting
// counted of them.
std::string log_image(size_t entries, uint64_t counted) {
  std::string image = little_endian(0x6A736677736872ULL, 8) + little_endian(1, 8) + little_endian(counted, 8) +
                      little_endian(SECTOR_BYTES, 4);
  image.resize(SECTOR_BYTES, '\0');
  for (size_t i = 0; i < entries; i++) {
    const MadeEntry& e = made[i];
    std::string header = little_endian(e.sector, 8) + little_endian(e.sectors, 8) + little_endian(e.flags, 8) +
                         little_endian(strlen(e.mark), 8) + e.mark;
    header.resize(SECTOR_BYTES, '\0');
    image += header + bytes_written(i);
  }
  return image;
}

TEST(WriteLog, EveryEntryOfAHandMadeLogIsReadAndReplayedAsMade) {
  TempDir dir;
  write_file(dir.path + "log.img", log_image(MADE_COUNT, MADE_COUNT));
  WriteLog log;
  std::string why;
  ASSERT_TRUE(read_write_log(dir.path + "log.img", &log, &why)) << why;
  EXPECT_EQ(log.sector_size, SECTOR_BYTES);
  ASSERT_EQ(log.entries.size(), MADE_COUNT);

  // Each entry as made, with its own bytes and no other.
  size_t carried = 0;
  for (size_t i = 0; i < MADE_COUNT; i++) {
    SCOPED_TRACE("entry " + std::to_string(i));
    const LoggedWrite& w = log.entries[i];
    EXPECT_EQ(w.sector, made[i].sector);
    EXPECT_EQ(w.sectors, made[i].sectors);
    EXPECT_EQ(w.flags, made[i].flags);
    EXPECT_EQ(w.mark, made[i].mark);
    EXPECT_EQ(writes_bytes(w), made[i].carries);
    const std::string bytes = bytes_written(i);
    if (made[i].carries) {
      EXPECT_EQ(w.data, carried);
      EXPECT_TRUE(log.data.compare(w.data, bytes.size(), bytes) == 0) << "not the bytes the entry wrote";
    }
    carried += bytes.size();
  }
  EXPECT_EQ(log.data.size(), carried);
  EXPECT_EQ(logged_mark(log, "start"), 4);
  EXPECT_EQ(logged_mark(log, "done"), 8);
  EXPECT_EQ(logged_mark(log, "dm-log-writes-end"), 9);
  EXPECT_EQ(logged_mark(log, "end"), -1);

  // The card after each entry: the one before with that entry's bytes at
  // its sectors, nothing else changed.
  const std::string before = bytes_of(CARD_SECTORS * SECTOR_BYTES, 99);
  std::string replayed = before, expected = before;
  for (size_t i = 0; i < MADE_COUNT; i++) {
    const std::string previous = replayed;
    apply_logged_write(log, log.entries[i], &replayed);
    const std::string bytes = bytes_written(i);
    expected.replace(static_cast<size_t>(made[i].sector) * SECTOR_BYTES, bytes.size(), bytes);
    EXPECT_TRUE(replayed == expected) << "the card after entry " << i << " is not what it wrote";
    EXPECT_EQ(replayed != previous, made[i].carries) << "entry " << i;
  }
}

TEST(WriteLog, ALogIsReadAsFarAsItsSuperBlockCounts) {
  TempDir dir;
  WriteLog log;
  std::string why;
  // Entries past the count are not yet the log's (the target counts them
  // on marks, FUA writes and its removal).
  write_file(dir.path + "counted.img", log_image(MADE_COUNT, 5));
  ASSERT_TRUE(read_write_log(dir.path + "counted.img", &log, &why)) << why;
  EXPECT_EQ(log.entries.size(), 5u);
  EXPECT_EQ(log.entries.back().mark, "start");
  // More counted than the image holds.
  write_file(dir.path + "short.img", log_image(MADE_COUNT - 1, MADE_COUNT));
  EXPECT_FALSE(read_write_log(dir.path + "short.img", &log, &why));
  EXPECT_EQ(why, "the log image ends before its last entry");
  // The last write's bytes cut short.
  const std::string cut = log_image(8, 8);
  write_file(dir.path + "cut.img", cut.substr(0, cut.size() - 100));
  EXPECT_FALSE(read_write_log(dir.path + "cut.img", &log, &why));
  EXPECT_EQ(why, "the log image ends before its last entry");
  // No log at all.
  write_file(dir.path + "none.img", std::string(SECTOR_BYTES, '\0'));
  EXPECT_FALSE(read_write_log(dir.path + "none.img", &log, &why));
  EXPECT_EQ(why, "the log image holds no log (no super block)");
}

} // namespace
